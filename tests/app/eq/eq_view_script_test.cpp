// The script object "EQView": stored bytes to answers, and each setter's bytes and requests, for
// every processor type and filter type, as the engine calls them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/eq/eq_view_fixture.h"

namespace {

// One of the sources with an EQ record. It is not 0, so a handler that ignored the source and used
// the first record would be noticed.
constexpr uint8_t kSource = 5;
constexpr uint8_t kFar = 30;  // a source beyond the 25 EQ records
// Band bytes of mode 2: [3 + 26], [7 + 26], [11 + 26].
constexpr unsigned kBand0 = 29, kBand1 = 33, kBand2 = 37;

// For example 125 at offset 10, since 10 * 37 + 11 = 381 and 381 - 256 = 125. It does not hold for
// the processor type, source, filter type and mode bytes, which Pattern overwrites after filling.
uint8_t P(size_t at) {  // the fixture's pattern
    return static_cast<uint8_t>(at * 37 + 11);
}
// The offset belongs to kSource's record, so cases of a far source list no Rec bytes.
size_t Rec(unsigned i) {
    return RecordAt(kSource, i);
}

// One getter call with the settings it starts from. Where stored is empty, the answer comes from
// the other fields of the case or is the method's fallback.
struct GetCase {
    const char* what;
    uint8_t chip;
    uint8_t filterType;
    uint8_t source;
    // Pattern has no mode byte to write for a source past the last record, so GetEQMode must
    // answer 0 there although the case says 6.
    uint8_t mode;
    uint32_t options;  // dwAudioOptions
    // The user EQ of type 2 sits in groups of four bytes from 107: band b has param 1 at 107 + 4 *
    // b, param 2 at 108 + 4 * b and param 0, the frequency, at 109 + 4 * b, which makes band 3's
    // frequency byte 121. Type 1 keeps the same order from byte 43, for three bands and without
    // code tables.
    std::vector<ByteAt> stored;
    const char16_t* method;
    std::vector<int32_t> args;
    // Fallbacks differ by method: GetSpeakerDelay gives 255 for index 6, GetSpeakerGain gives 0
    // for index 3. A frequency also depends on the band's table: code 39 is position 31 for band 0
    // but position 20 for band 4.
    int32_t answer;
};

// Group7Frame writes zeros for the fields beside the audio options, so its frames are right only
// while those fields are zero. SetUp checks them through one OR, which is 0 only if each of them
// is.
class EQViewScriptTest : public EQViewFixture {
protected:
    void SetUp() override {
        // The base has to run first, because Settings() goes through the pointers that attaching
        // the library sets up.
        EQViewFixture::SetUp();
        // Group 7 carries only the audio options in these tests.
        ASSERT_EQ(Settings().dwVideoOptions | Settings().byVideoItem1 | Settings().dwCameraOptions |
                      Settings().bySoundItem1 | Settings().dwOtherOptions | Settings().bySoundItem12,
                  0u);
    }
};

// A band byte holds the level in bits 0 to 4 and the frequency in bits 5 to 7: 0x75 gives level
// 0x15 for item 0 and frequency 3 for item 4. Modes are 13 bytes apart, so band 0 of mode 8 is
// byte 3 + 13 * 8 = 107, while mode 9 reads 0. Item 256 reads 0 as well; cut to a byte it would be
// item 0 and give 0x15.
TEST_F(EQViewScriptTest, StoredBytesGiveTheAnswers) {
    // In the crossover cases channel c has three filter bytes from 1 + 3 * c. The first two hold
    // the codes of params 0 and 2, read through a table that depends on the filter type. The third
    // holds param 1 in bits 0 and 1, param 3 in bits 2 and 3, and param 4, which is 1 when the
    // high four bits are zero. So 0x08 in FilterAt(6) answers 2 for (1, 3), and 0x1F answers 0 for
    // (1, 4). 255 answers a combination that the filter type does not offer, such as (0, 1) with
    // type 0.
    const std::vector<GetCase> cases = {
        {"mode", 0, 0, kSource, 6, 0, {}, u"GetEQMode", {}, 6},
        {"mode of a far source", 0, 0, kFar, 6, 0, {}, u"GetEQMode", {}, 0},
        {"level band 0", 0, 0, kSource, 2, 0, {{Rec(kBand0), 0x75}}, u"GetEQValue", {0}, 0x15},
        {"frequency band 0", 0, 0, kSource, 2, 0, {{Rec(kBand0), 0x75}}, u"GetEQValue", {4}, 3},
        {"level band 1", 1, 0, kSource, 2, 0, {{Rec(kBand1), 0xFF}}, u"GetEQValue", {1}, 31},
        {"frequency band 1", 1, 0, kSource, 2, 0, {{Rec(kBand1), 0xFF}}, u"GetEQValue", {5}, 7},
        {"level band 2", 2, 0, kSource, 2, 0, {{Rec(kBand2), 0x40}}, u"GetEQValue", {2}, 0},
        {"frequency band 2", 2, 0, kSource, 2, 0, {{Rec(kBand2), 0x40}}, u"GetEQValue", {6}, 2},
        {"level of mode 8", 0, 0, kSource, 8, 0, {{Rec(3 + 13 * 8), 0x2A}}, u"GetEQValue", {0}, 10},
        {"level of mode 9", 0, 0, kSource, 9, 0, {}, u"GetEQValue", {0}, 0},
        {"frequency of mode 9", 0, 0, kSource, 9, 0, {}, u"GetEQValue", {6}, 0},
        {"level of a far source", 0, 0, kFar, 0, 0, {}, u"GetEQValue", {0}, 0},
        {"item 3", 0, 0, kSource, 2, 0, {{kFadItem0At, 17}}, u"GetEQValue", {3}, 17},
        {"item 3 of a far source", 0, 0, kFar, 2, 0, {{kFadItem0At, 17}}, u"GetEQValue", {3}, 17},
        {"item 7", 1, 0, kSource, 2, 0, {{FadItemAt(0), 21}}, u"GetEQValue", {7}, 21},
        {"item 8", 1, 0, kSource, 2, 0, {{FadItemAt(1), 22}}, u"GetEQValue", {8}, 22},
        {"item 9", 1, 0, kSource, 2, 0, {{FadItemAt(2), 23}}, u"GetEQValue", {9}, 23},
        {"item 9 of type 2", 2, 0, kSource, 2, 0, {{FadItemAt(2), 23}}, u"GetEQValue", {9}, 255},
        {"item 10", 2, 0, kSource, 2, 0, {{FadItemAt(3), 24}}, u"GetEQValue", {10}, 24},
        {"item 11 on", 0, 0, kFar, 2, 2, {}, u"GetEQValue", {11}, 1},
        {"item 11 off", 0, 0, kSource, 2, 0xFD, {}, u"GetEQValue", {11}, 0},
        {"item 12", 0, 0, kSource, 2, 0xFF, {}, u"GetEQValue", {12}, 0},
        {"item beyond a byte", 0, 0, kSource, 2, 0, {{Rec(kBand0), 0x75}}, u"GetEQValue", {256}, 0},
        {"type level 2", 1, 0, kSource, 0, 0, {{Rec(28), 55}}, u"GetEQTypeLevel", {2}, 55},
        {"type level 0", 1, 0, kSource, 0, 0, {{Rec(2), 56}}, u"GetEQTypeLevel", {0}, 56},
        {"type level 3", 1, 0, kSource, 0, 0, {}, u"GetEQTypeLevel", {3}, 0},
        {"type level of a far source", 1, 0, kFar, 0, 0, {}, u"GetEQTypeLevel", {0}, 0},
        {"DBB on", 0, 0, kSource, 0, 1, {}, u"GetDBBMode", {}, 1},
        {"DBB off", 0, 0, kSource, 0, 2, {}, u"GetDBBMode", {}, 0},
        {"fader and balance",
         0,
         0,
         kSource,
         0,
         0,
         {{FaderBalanceAt(0), 1}, {FaderBalanceAt(1), 2}, {FaderBalanceAt(2), 3}, {FaderBalanceAt(3), 4}},
         u"GetFadeBanlance",
         {},
         0x04030201},
        {"filter type", 2, 2, kSource, 0, 0, {}, u"GetEQFilterType", {}, 2},
        // The user EQ of type 2: tables F and G for the frequency, H for the third parameter.
        {"type 2 band 3 frequency", 2, 0, kSource, 0, 0, {{Rec(121), 19}}, u"GetCustomEQParamVal", {3, 0}, 1},
        {"type 2 band 0 frequency",
         2,
         0,
         kSource,
         0,
         0,
         {{Rec(109), 39}},
         u"GetCustomEQParamVal",
         {0, 0},
         31},
        {"type 2 band 4 frequency",
         2,
         0,
         kSource,
         0,
         0,
         {{Rec(125), 39}},
         u"GetCustomEQParamVal",
         {4, 0},
         20},
        {"type 2 band 1 param 2", 2, 0, kSource, 0, 0, {{Rec(112), 7}}, u"GetCustomEQParamVal", {1, 2}, 4},
        {"type 2 param 2 unknown code",
         2,
         0,
         kSource,
         0,
         0,
         {{Rec(112), 2}},
         u"GetCustomEQParamVal",
         {1, 2},
         0},
        {"type 2 band 2 param 1", 2, 0, kSource, 0, 0, {{Rec(115), 88}}, u"GetCustomEQParamVal", {2, 1}, 88},
        {"type 2 band 5", 2, 0, kSource, 0, 0, {{Rec(129 - 4), 19}}, u"GetCustomEQParamVal", {5, 0}, 0},
        {"type 2 param 3", 2, 0, kSource, 0, 0, {}, u"GetCustomEQParamVal", {0, 3}, 0},
        {"type 2 far source", 2, 0, kFar, 0, 0, {}, u"GetCustomEQParamVal", {3, 0}, 0},
        {"type 1 band 0 param 0", 1, 0, kSource, 0, 0, {{Rec(45), 12}}, u"GetCustomEQParamVal", {0, 0}, 12},
        {"type 1 band 2 param 1", 1, 0, kSource, 0, 0, {{Rec(51), 13}}, u"GetCustomEQParamVal", {2, 1}, 13},
        {"type 1 band 1 param 2", 1, 0, kSource, 0, 0, {{Rec(48), 14}}, u"GetCustomEQParamVal", {1, 2}, 14},
        {"type 1 band 3", 1, 0, kSource, 0, 0, {}, u"GetCustomEQParamVal", {3, 0}, 0},
        {"type 0 user EQ", 0, 0, kSource, 0, 0, {{Rec(45), 12}}, u"GetCustomEQParamVal", {0, 0}, 0},
        // The crossover, by filter type.
        {"ch 0 p 0 type 1", 2, 1, kSource, 0, 0, {{FilterAt(1), 10}}, u"GetSpkOverParam", {0, 0}, 5},
        {"ch 0 p 0 type 0", 2, 0, kSource, 0, 0, {{FilterAt(1), 14}}, u"GetSpkOverParam", {0, 0}, 2},
        {"ch 0 p 1 type 2", 2, 2, kSource, 0, 0, {{FilterAt(3), 0x0B}}, u"GetSpkOverParam", {0, 1}, 3},
        {"ch 0 p 1 type 0", 2, 0, kSource, 0, 0, {{FilterAt(3), 0x0B}}, u"GetSpkOverParam", {0, 1}, 255},
        {"ch 0 p 2 type 1", 2, 1, kSource, 0, 0, {{FilterAt(2), 11}}, u"GetSpkOverParam", {0, 2}, 255},
        {"ch 0 p 2 type 0", 2, 0, kSource, 0, 0, {{FilterAt(2), 11}}, u"GetSpkOverParam", {0, 2}, 255},
        {"ch 0 p 3 type 2", 2, 2, kSource, 0, 0, {{FilterAt(3), 0x0C}}, u"GetSpkOverParam", {0, 3}, 255},
        {"ch 0 p 4 low", 2, 2, kSource, 0, 0, {{FilterAt(3), 0x0F}}, u"GetSpkOverParam", {0, 4}, 1},
        {"ch 0 p 4 set", 0, 0, kSource, 0, 0, {{FilterAt(3), 0x10}}, u"GetSpkOverParam", {0, 4}, 0},
        {"ch 1 p 0 type 2", 2, 2, kSource, 0, 0, {{FilterAt(4), 35}}, u"GetSpkOverParam", {1, 0}, 26},
        {"ch 1 p 0 type 0", 2, 0, kSource, 0, 0, {{FilterAt(4), 11}}, u"GetSpkOverParam", {1, 0}, 1},
        {"ch 1 p 2 type 1", 1, 1, kSource, 0, 0, {{FilterAt(5), 26}}, u"GetSpkOverParam", {1, 2}, 3},
        {"ch 1 p 2 type 0", 1, 0, kSource, 0, 0, {{FilterAt(5), 26}}, u"GetSpkOverParam", {1, 2}, 255},
        {"ch 1 p 3 type 2", 2, 2, kSource, 0, 0, {{FilterAt(6), 0x08}}, u"GetSpkOverParam", {1, 3}, 2},
        {"ch 1 p 3 type 0", 2, 0, kSource, 0, 0, {{FilterAt(6), 0x08}}, u"GetSpkOverParam", {1, 3}, 255},
        {"ch 1 p 4", 2, 2, kSource, 0, 0, {{FilterAt(6), 0x1F}}, u"GetSpkOverParam", {1, 4}, 0},
        {"ch 2 p 0 type 2", 2, 2, kSource, 0, 0, {{FilterAt(7), 19}}, u"GetSpkOverParam", {2, 0}, 12},
        {"ch 2 p 0 type 0", 2, 0, kSource, 0, 0, {{FilterAt(7), 19}}, u"GetSpkOverParam", {2, 0}, 255},
        {"ch 2 p 1 type 1", 1, 1, kSource, 0, 0, {{FilterAt(9), 0x06}}, u"GetSpkOverParam", {2, 1}, 2},
        {"ch 2 p 2 type 0", 2, 0, kSource, 0, 0, {{FilterAt(8), 8}}, u"GetSpkOverParam", {2, 2}, 0},
        {"ch 2 p 2 type 1", 2, 1, kSource, 0, 0, {{FilterAt(8), 4}}, u"GetSpkOverParam", {2, 2}, 1},
        {"ch 2 p 3 type 2", 2, 2, kSource, 0, 0, {{FilterAt(9), 0x0C}}, u"GetSpkOverParam", {2, 3}, 3},
        {"ch 3", 2, 2, kSource, 0, 0, {}, u"GetSpkOverParam", {3, 0}, 255},
        {"p 5", 2, 2, kSource, 0, 0, {}, u"GetSpkOverParam", {0, 5}, 255},
        {"delay 0", 2, 2, kSource, 0, 0, {{SpeakerAt(3), 7}}, u"GetSpeakerDelay", {0}, 7},
        {"delay 5", 2, 2, kSource, 0, 0, {{SpeakerAt(8), 9}}, u"GetSpeakerDelay", {5}, 9},
        {"delay 6", 2, 2, kSource, 0, 0, {}, u"GetSpeakerDelay", {6}, 255},
        {"gain 2", 2, 2, kSource, 0, 0, {{SpeakerAt(2), 5}}, u"GetSpeakerGain", {2}, 5},
        {"gain 3", 2, 2, kSource, 0, 0, {}, u"GetSpeakerGain", {3}, 0},
    };
    for (const GetCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewrites the whole of AUDIO_SETTINGS, so no case sees bytes of the one before. The
        // stored bytes must be laid on after it, or the pattern would cover them.
        Pattern(c.chip, c.filterType, c.source, c.mode);
        // The options lie outside AUDIO_SETTINGS, where Pattern does not reach, and would
        // otherwise keep the previous case's value.
        Settings().dwAudioOptions = c.options;
        for (const ByteAt& b : c.stored) Bytes()[b.at] = b.value;
        // Eq gives an empty optional when the handler fails, so a failed call cannot pass for one
        // of the many answers of 0.
        EXPECT_EQ(Eq(c.method, c.args), c.answer);
    }
    // One look at the queue covers the whole loop, since SetUp emptied it before the first case.
    EXPECT_TRUE(TakeRequests().empty()) << "the getters send nothing";
}

// Names a request without its bytes. The test turns the name into a frame only after the call,
// when the settings hold their new values.
enum class Sent : uint8_t { Eq, Fad, Filter, Speaker, Group7, Beep, Reset };

// One setter call with its three effects: the bytes it changes, the requests it queues and its
// answer.
struct SetCase {
    const char* what;
    uint8_t chip;
    uint8_t filterType;
    uint8_t source;
    // The mode before the call. kBand0 to kBand2 fit mode 2 only, which is why the mode 8 case
    // works out its own offset.
    uint8_t mode;
    const char16_t* method;
    std::vector<int32_t> args;
    // Listed by ascending offset, because Changes reports in that order and the vectors are
    // compared element by element. A byte that is not listed must keep its pattern value.
    std::vector<ByteAt> changes;
    // In queue order: where there is a beep, it follows the settings request. An empty list means
    // that nothing may be sent, not even the beep.
    std::vector<Sent> sent;
    // 1 does not mean that something was stored: setters called for a far source answer it too.
    // SetSpeakerDelay with index 6 is the one case here that answers 0.
    int32_t answer = 1;
};

// Storing and sending are separate decisions, and the cases pin both. On processor type 0 the
// crossover setter stores its byte but sends nothing, while channel 3 stores nothing and the
// filter frame still goes out. SetFadeBanlance with the values already stored does neither and
// does not beep.
TEST_F(EQViewScriptTest, SettersStoreTheirBytesAndSendTheirRequests) {
    // The level setter must keep the frequency in the top three bits and cut the level to five: on
    // a byte of 0x75, level 12 gives 0x6C, and level 63 is stored as 31.
    const auto low = [](size_t at, uint8_t level) {
        return ByteAt{at, uint8_t((P(at) & 0xE0) | (level & 0x1F))};
    };
    // The counterpart for the top three bits, with the level kept: on 0x75, frequency 5 gives
    // 0xB5, and frequency 9 is cut to 1 and gives 0x35.
    const auto freq = [](size_t at, uint8_t f) { return ByteAt{at, uint8_t((P(at) & 0x1F) | (f & 7) << 5)}; };
    // Two bits inside a channel's third filter byte, at shift 0 for param 1 and shift 2 for param
    // 3. Value 6 is cut to 2, so 0x75 becomes 0x79 at shift 2 and the other six bits stay.
    const auto bits = [](size_t at, unsigned shift, uint8_t v) {
        return ByteAt{at, uint8_t((P(at) & ~(3u << shift)) | (v & 3u) << shift)};
    };
    // SetCustomEQParamVal also turns the mode byte to 3, even where the processor type has no byte
    // for the band, as in the type 0 case. For type 2 it stores codes, not positions: position 1
    // of band 3 becomes 19, position 40 of band 0 lies outside its table and becomes 0, and
    // position 9 of param 2 becomes the fallback 1. Crossover param 4 is stored inverted: value 0
    // puts 1 into the high four bits and value 1 clears them.
    const std::vector<SetCase> cases = {
        {"mode 4", 0, 0, kSource, 2, u"SetEQMode", {4}, {{Rec(0), 4}}, {Sent::Eq, Sent::Beep}},
        {"mode 9", 2, 0, kSource, 2, u"SetEQMode", {9}, {{Rec(0), 9}}, {Sent::Eq, Sent::Beep}},
        {"mode of a far source", 0, 0, kFar, 2, u"SetEQMode", {4}, {}, {Sent::Beep}},
        {"EQ value (0, 12)",
         0,
         0,
         kSource,
         2,
         u"SetEQValue",
         {0, 12},
         {low(Rec(kBand0), 12)},
         {Sent::Eq, Sent::Beep}},
        {"EQ value (4, 5)",
         0,
         0,
         kSource,
         2,
         u"SetEQValue",
         {4, 5},
         {freq(Rec(kBand0), 5)},
         {Sent::Eq, Sent::Beep}},
        {"EQ value (2, 63)",
         1,
         0,
         kSource,
         2,
         u"SetEQValue",
         {2, 63},
         {low(Rec(kBand2), 63)},
         {Sent::Eq, Sent::Beep}},
        {"EQ value (6, 9)",
         2,
         0,
         kSource,
         2,
         u"SetEQValue",
         {6, 9},
         {freq(Rec(kBand2), 9)},
         {Sent::Eq, Sent::Beep}},
        {"EQ value (5, 2) of mode 8",
         2,
         0,
         kSource,
         8,
         u"SetEQValue",
         {5, 2},
         {freq(Rec(7 + 13 * 8), 2)},
         {Sent::Eq, Sent::Beep}},
        {"EQ value of mode 9", 0, 0, kSource, 9, u"SetEQValue", {0, 12}, {}, {Sent::Beep}},
        {"EQ value of a far source", 0, 0, kFar, 2, u"SetEQValue", {0, 12}, {}, {Sent::Beep}},
        {"EQ value (3, 77)",
         0,
         0,
         kSource,
         2,
         u"SetEQValue",
         {3, 77},
         {{kFadItem0At, 77}},
         {Sent::Fad, Sent::Beep}},
        {"EQ value (3, 77) of a far source",
         0,
         0,
         kFar,
         2,
         u"SetEQValue",
         {3, 77},
         {{kFadItem0At, 77}},
         {Sent::Fad, Sent::Beep}},
        {"EQ value (9, 66)",
         2,
         0,
         kSource,
         2,
         u"SetEQValue",
         {9, 66},
         {{FadItemAt(2), 66}},
         {Sent::Fad, Sent::Beep}},
        {"EQ value (10, 67)",
         1,
         0,
         kSource,
         2,
         u"SetEQValue",
         {10, 67},
         {{FadItemAt(3), 67}},
         {Sent::Fad, Sent::Beep}},
        {"EQ value (12, 5)", 0, 0, kSource, 2, u"SetEQValue", {12, 5}, {}, {Sent::Beep}},
        {"EQ value (256, 5)", 0, 0, kSource, 2, u"SetEQValue", {256, 5}, {}, {Sent::Beep}},
        {"type level (1, 20)",
         1,
         0,
         kSource,
         2,
         u"SetEQTypeLevel",
         {1, 20},
         {{Rec(0), 1}, {Rec(15), 20}},
         {Sent::Eq}},
        {"type level (3, 20)", 1, 0, kSource, 2, u"SetEQTypeLevel", {3, 20}, {}, {}},
        {"type level of a far source", 1, 0, kFar, 2, u"SetEQTypeLevel", {0, 20}, {}, {}},
        {"fader and balance",
         0,
         0,
         kSource,
         2,
         u"SetFadeBanlance",
         {0x01020304},
         {{FaderBalanceAt(0), 4}, {FaderBalanceAt(1), 3}, {FaderBalanceAt(2), 2}, {FaderBalanceAt(3), 1}},
         {Sent::Fad, Sent::Beep}},
        {"fader and balance unchanged",
         0,
         0,
         kSource,
         2,
         u"SetFadeBanlance",
         {int32_t(uint32_t(P(FaderBalanceAt(0))) | uint32_t(P(FaderBalanceAt(1))) << 8 |
                  uint32_t(P(FaderBalanceAt(2))) << 16 | uint32_t(P(FaderBalanceAt(3))) << 24)},
         {},
         {}},
        {"reset", 0, 0, kSource, 2, u"ResetEQvalue", {}, {}, {Sent::Reset, Sent::Beep}},
        {"type 2 user EQ (3, 0, 1)",
         2,
         0,
         kSource,
         2,
         u"SetCustomEQParamVal",
         {3, 0, 1},
         {{Rec(0), 3}, {Rec(121), 19}},
         {Sent::Eq}},
        {"type 2 user EQ (1, 2, 4)",
         2,
         0,
         kSource,
         2,
         u"SetCustomEQParamVal",
         {1, 2, 4},
         {{Rec(0), 3}, {Rec(112), 7}},
         {Sent::Eq}},
        {"type 2 user EQ (0, 2, 9)",
         2,
         0,
         kSource,
         2,
         u"SetCustomEQParamVal",
         {0, 2, 9},
         {{Rec(0), 3}, {Rec(108), 1}},
         {Sent::Eq}},
        {"type 2 user EQ (0, 0, 40)",
         2,
         0,
         kSource,
         2,
         u"SetCustomEQParamVal",
         {0, 0, 40},
         {{Rec(0), 3}, {Rec(109), 0}},
         {Sent::Eq}},
        {"type 2 user EQ (2, 1, 99)",
         2,
         0,
         kSource,
         2,
         u"SetCustomEQParamVal",
         {2, 1, 99},
         {{Rec(0), 3}, {Rec(115), 99}},
         {Sent::Eq}},
        {"type 2 user EQ (4, 0, 20)",
         2,
         0,
         kSource,
         2,
         u"SetCustomEQParamVal",
         {4, 0, 20},
         {{Rec(0), 3}, {Rec(125), 39}},
         {Sent::Eq}},
        {"type 1 user EQ (1, 0, 7)",
         1,
         0,
         kSource,
         2,
         u"SetCustomEQParamVal",
         {1, 0, 7},
         {{Rec(0), 3}, {Rec(49), 7}},
         {Sent::Eq}},
        {"type 1 user EQ (2, 1, 8)",
         1,
         0,
         kSource,
         2,
         u"SetCustomEQParamVal",
         {2, 1, 8},
         {{Rec(0), 3}, {Rec(51), 8}},
         {Sent::Eq}},
        {"type 1 user EQ band 3",
         1,
         0,
         kSource,
         2,
         u"SetCustomEQParamVal",
         {3, 0, 1},
         {{Rec(0), 3}},
         {Sent::Eq}},
        {"type 0 user EQ", 0, 0, kSource, 2, u"SetCustomEQParamVal", {0, 0, 1}, {{Rec(0), 3}}, {Sent::Eq}},
        {"user EQ of a far source", 2, 0, kFar, 2, u"SetCustomEQParamVal", {3, 0, 1}, {}, {}},
        {"crossover (1, 4, 0)",
         2,
         2,
         kSource,
         0,
         u"SetSpkOverParam",
         {1, 4, 0},
         {{FilterAt(6), uint8_t((P(FilterAt(6)) & 0x0F) | 0x10)}},
         {Sent::Filter}},
        {"crossover (1, 4, 1)",
         2,
         2,
         kSource,
         0,
         u"SetSpkOverParam",
         {1, 4, 1},
         {{FilterAt(6), uint8_t(P(FilterAt(6)) & 0x0F)}},
         {Sent::Filter}},
        {"crossover (1, 4, 0) of type 0 processor",
         0,
         0,
         kSource,
         0,
         u"SetSpkOverParam",
         {1, 4, 0},
         {{FilterAt(6), uint8_t((P(FilterAt(6)) & 0x0F) | 0x10)}},
         {}},
        {"crossover (0, 0, 5) type 1",
         1,
         1,
         kSource,
         0,
         u"SetSpkOverParam",
         {0, 0, 5},
         {{FilterAt(1), 10}},
         {Sent::Filter}},
        {"crossover (0, 0, 2) type 0",
         2,
         0,
         kSource,
         0,
         u"SetSpkOverParam",
         {0, 0, 2},
         {{FilterAt(1), 14}},
         {Sent::Filter}},
        {"crossover (0, 2, 1) type 1", 2, 1, kSource, 0, u"SetSpkOverParam", {0, 2, 1}, {}, {Sent::Filter}},
        {"crossover (0, 2, 1) type 0",
         2,
         0,
         kSource,
         0,
         u"SetSpkOverParam",
         {0, 2, 1},
         {{FilterAt(2), 11}},
         {Sent::Filter}},
        {"crossover (1, 2, 3) type 2",
         2,
         2,
         kSource,
         0,
         u"SetSpkOverParam",
         {1, 2, 3},
         {{FilterAt(5), 26}},
         {Sent::Filter}},
        {"crossover (1, 2, 3) type 0",
         2,
         0,
         kSource,
         0,
         u"SetSpkOverParam",
         {1, 2, 3},
         {{FilterAt(5), 0}},
         {Sent::Filter}},
        {"crossover (2, 0, 2) type 0",
         2,
         0,
         kSource,
         0,
         u"SetSpkOverParam",
         {2, 0, 2},
         {{FilterAt(7), 14}},
         {Sent::Filter}},
        {"crossover (2, 0, 6) type 1",
         1,
         1,
         kSource,
         0,
         u"SetSpkOverParam",
         {2, 0, 6},
         {{FilterAt(7), 9}},
         {Sent::Filter}},
        {"crossover (2, 2, 1) type 2",
         2,
         2,
         kSource,
         0,
         u"SetSpkOverParam",
         {2, 2, 1},
         {{FilterAt(8), 4}},
         {Sent::Filter}},
        {"crossover (0, 1, 7)",
         1,
         1,
         kSource,
         0,
         u"SetSpkOverParam",
         {0, 1, 7},
         {bits(FilterAt(3), 0, 7)},
         {Sent::Filter}},
        {"crossover (0, 3, 1) type 0",
         2,
         0,
         kSource,
         0,
         u"SetSpkOverParam",
         {0, 3, 1},
         {bits(FilterAt(3), 2, 1)},
         {Sent::Filter}},
        {"crossover (2, 3, 6)",
         2,
         2,
         kSource,
         0,
         u"SetSpkOverParam",
         {2, 3, 6},
         {bits(FilterAt(9), 2, 6)},
         {Sent::Filter}},
        {"crossover channel 3", 2, 2, kSource, 0, u"SetSpkOverParam", {3, 0, 1}, {}, {Sent::Filter}},
        {"crossover param 5", 2, 2, kSource, 0, u"SetSpkOverParam", {0, 5, 1}, {}, {Sent::Filter}},
        {"delay 5", 2, 2, kSource, 0, u"SetSpeakerDelay", {5, 9}, {{SpeakerAt(8), 9}}, {Sent::Speaker}},
        {"delay 6", 2, 2, kSource, 0, u"SetSpeakerDelay", {6, 9}, {}, {}, 0},
        {"gain 2", 2, 2, kSource, 0, u"SetSpeakerGain", {2, 9}, {{SpeakerAt(2), 9}}, {Sent::Speaker}},
        {"gain 5", 2, 2, kSource, 0, u"SetSpeakerGain", {5, 1}, {}, {Sent::Speaker}},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.what);
        Pattern(c.chip, c.filterType, c.source, c.mode);
        // Taken between the pattern and the call, so that the differences found later come from
        // the setter.
        const std::vector<uint8_t> before = Snapshot();
        EXPECT_EQ(Eq(c.method, c.args), c.answer);
        std::vector<ByteAt> expected;
        for (const ByteAt& b : c.changes) {
            // A new value may happen to equal the pattern's byte. Changes cannot see such a write,
            // so it is dropped from the expectation as well.
            if (before[b.at] != b.value) expected.push_back(b);
        }
        // Compares the whole of AUDIO_SETTINGS, so a setter that also writes a neighbouring byte
        // or another source's record fails.
        EXPECT_EQ(Changes(before), expected);
        // The expected frames are built from the settings as the call left them. They check which
        // request goes out and how it is laid out; that the values are right is settled by the
        // byte comparison above.
        std::vector<EqRequest> sent;
        for (Sent s : c.sent) {
            switch (s) {
                case Sent::Eq:
                    // EqFrame indexes the records by source without a range check, so Sent::Eq
                    // must not be listed for a far source.
                    sent.push_back(EqFrame(c.source));
                    break;
                case Sent::Fad:
                    // Items 3, 9 and 10 share this frame with the fader and balance, so changing
                    // one of them sends the others again.
                    sent.push_back(FadFrame());
                    break;
                case Sent::Filter:
                    // For processor type 1 the frame ends after three filter bytes. A change at
                    // FilterAt(3) or FilterAt(7) is then not in the request, and only the byte
                    // comparison shows it.
                    sent.push_back(FilterFrame());
                    break;
                case Sent::Speaker:
                    // The frame carries the six delays before the three gains, although the gains
                    // come first in the settings.
                    sent.push_back(SpeakerFrame());
                    break;
                case Sent::Group7:
                    sent.push_back(Group7Frame());
                    break;
                case Sent::Beep:
                    sent.push_back(BeepFrame());
                    break;
                case Sent::Reset:
                    // A reset is sent as key 164 with value 2 and leaves the stored settings
                    // alone, so its case lists no changed bytes.
                    sent.push_back(KeyFrame(164, 2));
                    break;
            }
        }
        // The comparison is ordered, and taking the requests empties the queue for the next case.
        EXPECT_EQ(TakeRequests(), sent);
    }
}

// These setters have a test of their own because the options lie outside the bytes that Changes
// compares, and because the result depends on the value before the call.
TEST_F(EQViewScriptTest, TheAudioOptionsGoOutWithSettingsGroup7) {
    Pattern(0, 0, kSource, 2);
    // Bit 3 is set from the start to show that the setters leave it alone. It travels as bit 7 of
    // the options byte in the frame, so 0x8 goes out as 0x80 and 0x9 as 0x81.
    Settings().dwAudioOptions = 0x8;
    // SetDBBMode takes no argument and flips bit 0, so the first call switches it on.
    EXPECT_EQ(Eq(u"SetDBBMode"), 1);
    EXPECT_EQ(Settings().dwAudioOptions, 0x9u);
    EXPECT_EQ(TakeRequests(), (std::vector<EqRequest>{Group7Frame(), BeepFrame()}));
    // The same call again must switch it off, which relies on the 0x9 left by the first.
    EXPECT_EQ(Eq(u"SetDBBMode"), 1);
    EXPECT_EQ(Settings().dwAudioOptions, 0x8u);
    EXPECT_EQ(TakeRequests(), (std::vector<EqRequest>{Group7Frame(), BeepFrame()}));

    // Item 11 takes the lowest bit of the value into bit 1, for any source.
    Pattern(0, 0, kFar, 2);
    // Starts from the 0x8 left above, since Pattern does not touch the options. The lowest bit of
    // 3 is set, so the result is 0x8 | 0x2 = 0xA, sent as 0x82.
    EXPECT_EQ(Eq(u"SetEQValue", {11, 3}), 1);
    EXPECT_EQ(Settings().dwAudioOptions, 0xAu);
    EXPECT_EQ(TakeRequests(), (std::vector<EqRequest>{Group7Frame(), BeepFrame()}));
    // 2 is not zero, but its lowest bit is, so the item is switched off; a plain test for non-zero
    // would leave it on.
    EXPECT_EQ(Eq(u"SetEQValue", {11, 2}), 1);
    EXPECT_EQ(Settings().dwAudioOptions, 0x8u);
    EXPECT_EQ(TakeRequests(), (std::vector<EqRequest>{Group7Frame(), BeepFrame()}));
}

TEST_F(EQViewScriptTest, CallsWithTheWrongArgumentCountFailAndDoNothing) {
    // With this processor type, filter type and source, setters called with the right count do
    // store and send, as the table above shows, so the lack of any effect here comes from the
    // count.
    Pattern(2, 2, kSource, 2);
    const std::vector<uint8_t> before = Snapshot();
    // Holds both too few and too many arguments: SetSpeakerGain takes two and gets three,
    // SetEQValue takes two and gets one.
    const struct {
        const char16_t* method;
        std::vector<int32_t> args;
    } calls[] = {
        {u"GetEQMode", {1}},       {u"SetEQMode", {}},        {u"SetEQValue", {0}},
        {u"SetFadeBanlance", {}},  {u"ResetEQvalue", {1}},    {u"SetCustomEQParamVal", {3, 0}},
        {u"SetSpkOverParam", {1}}, {u"SetSpeakerDelay", {1}}, {u"SetSpeakerGain", {1, 2, 3}},
    };
    // An empty optional stands for a failed call and differs from 0, which a setter can give as an
    // ordinary answer.
    for (const auto& c : calls)
        EXPECT_EQ(Eq(c.method, c.args), std::nullopt) << platform::os::ToUtf8(c.method);
    // Checked once after the loop, so a stray byte fails the test without telling which call wrote
    // it.
    EXPECT_TRUE(Changes(before).empty());
    // The beep is a queued request too, so an empty queue also shows that a call with the wrong
    // count does not beep.
    EXPECT_TRUE(TakeRequests().empty());
}

}  // namespace
