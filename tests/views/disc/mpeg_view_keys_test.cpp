// The disc view's keys: each handler by state, origin, hold, parking brake, playing list type, media
// type, keypad and mini window; the rear-zone keys; the strips, notices and video events; the video
// flags and the parental-code relay.
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/os/utf16.h"
#include "tests/views/disc/fake_sleep_clock.h"
#include "tests/views/disc/mpeg_view_fixture.h"

namespace {

using Msgs = std::vector<DiscMessage>;
using U32s = std::vector<uint32_t>;

class MpegViewKeysTest : public MpegViewFixture {
protected:
    // The base set-up has to run first: it attaches the library and so creates the CMPEG that
    // LoadSmall fills. Every test then starts with a ready catalogue on media type 2, with nothing
    // played until it calls Play.
    void SetUp() override {
        MpegViewFixture::SetUp();
        LoadSmall();
    }
};

// What a key leads to.
struct Outcome {
    // The defaults stand for nothing happening, so a row that ends in {} demands silence on all
    // four outputs.
    std::optional<DecoderKey> decoder = std::nullopt;
    // In each message the second number is the key and the third how it came: 1 for a press, 2 for
    // a short release, 6 for a hold and 7 for a release after a hold. A held 20 or 21 arrives as
    // 22 or 23, and 63 arrives as 30.
    Msgs layout = {};  // 5407
    U32s strips = {};
    U32s dvdKeys = {};
};

// One fixture serves the whole table, so the loop writes every input of Given again before each
// key; otherwise a row would inherit the state of the one before. A new input needs a default here
// and an assignment in the loop.
TEST_F(MpegViewKeysTest, KeysByStateOriginHoldAndVideo) {
    struct Given {
        // As the row names show, 1 is the list, 2 the picture, 3 the video and 5 the audio screen.
        uint8_t ui = 3;
        // Going by the rows, 0 is the touch screen, 1 the wheel and 3 the panel; 2 serves as some
        // other origin.
        uint8_t origin = 0;
        // Counts half seconds: the rows give 2 for 1 s, 5 for 2.5 s and 6 for 3 s. On a release it
        // tells a short key from a held one: 20 from the panel on a parked video sends next at 0,
        // but plays on with 17 at 8.
        uint16_t repeat = 0;
        bool parked = false;
        // A zero-based index into LoadSmall's files, so 1 is a.mp3 (audio), 3 is c.jpg (a picture)
        // and 4 is the film.
        uint16_t playing = 4;  // d.avi, a video
        // The rows for DVD video use 1 and 3; the default 2 is a file device, where the same key
        // can act differently: 52 opens a menu on 1 and does nothing on 2.
        uint8_t media = 2;
        bool keypad = false;
        bool miniWin = false;
        uint8_t menu = 0;
        bool touchBit = false;
    };
    struct Case {
        const char* name;
        KeyCode key;
        KeyState state;
        // Designated initialisers must follow the order of the fields in Given, so moving a field
        // there breaks the rows that name it.
        Given given;
        Outcome then;
    };
    // The middle number, arg, is fixed at 0, so each row that sends a key also checks that it
    // carries no arg.
    auto K = [](uint32_t key, uint32_t value = 0) {
        return std::optional<DecoderKey>(DecoderKey{key, 0, value});
    };
    // Lets a row leave the decoder key empty and still list the outputs that come after it.
    const std::nullopt_t none = std::nullopt;
    // clang-format off
    const Case cases[] = {
        {"17 press from the panel while driving goes to the layout", 17, kKeyPress, {.origin = 3}, {none, {{5407, 17, 1}}}},
        {"17 short release from the panel while driving only to the layout", 17, kKeyRelease, {.origin = 3}, {none, {{5407, 17, 2}}}},
        {"17 short release from the panel while parked toggles with value 2", 17, kKeyRelease, {.origin = 3, .parked = true}, {K(17, 2)}},
        {"17 release from another origin toggles", 17, kKeyRelease, {.origin = 2}, {K(17)}},
        {"17 held 1 s with decoder touch stops", 17, kKeyHeldOneSecond, {.origin = 2, .touchBit = true}, {K(19)}},
        {"17 held 1 s without decoder touch", 17, kKeyHeldOneSecond, {.origin = 2}, {}},
        {"17 on the audio screen with the mini window toggles", 17, kKeyRelease, {.ui = 5, .playing = 1, .miniWin = true}, {K(17)}},
        {"17 on the audio screen goes to the layout", 17, kKeyRelease, {.ui = 5, .playing = 1}, {none, {{5407, 17, 2}}}},
        {"17 held on the audio screen does nothing", 17, kKeyHeldOneSecond, {.ui = 5, .playing = 1}, {}},
        {"19 on release in any state", 19, kKeyRelease, {.ui = 0}, {K(19)}},
        {"19 pressed does nothing", 19, kKeyPress, {.ui = 3}, {}},
        {"20 from the wheel while parked: next and its strip", 20, kKeyRelease, {.origin = 1, .parked = true}, {K(20), {}, {20}}},
        {"20 from the wheel while driving goes to the layout", 20, kKeyPress, {.origin = 1}, {none, {{5407, 20, 1}}}},
        {"21 short release from the panel while driving", 21, kKeyRelease, {.origin = 3}, {none, {{5407, 21, 2}}}},
        {"20 held 1 s from the panel while parked winds", 20, kKeyHeldOneSecond, {.origin = 3, .repeat = 2, .parked = true}, {K(22)}},
        {"20 held at 2.5 s does nothing", 20, kKeyHeldTwoSeconds, {.origin = 3, .repeat = 5, .parked = true}, {}},
        {"21 held 3 s from the panel while parked winds back", 21, kKeyHeldTwoSeconds, {.origin = 3, .repeat = 6, .parked = true}, {K(23)}},
        {"20 held from the panel while driving", 20, kKeyHeldTwoSeconds, {.origin = 3, .repeat = 6}, {none, {{5407, 22, 6}}}},
        {"20 released after a hold while parked plays on", 20, kKeyRelease, {.origin = 3, .repeat = 8, .parked = true}, {K(17)}},
        {"20 released after a hold while driving", 20, kKeyRelease, {.origin = 3, .repeat = 8}, {none, {{5407, 22, 7}}}},
        {"20 short release from the panel while parked", 20, kKeyRelease, {.origin = 3, .parked = true}, {K(20), {}, {20}}},
        {"20 from the touch screen: strip and key on every call", 20, kKeyPress, {.origin = 0, .parked = true}, {K(20), {}, {20}}},
        {"20 on a picture while driving is no video over a moving car", 20, kKeyRelease, {.ui = 2, .origin = 3, .playing = 3}, {K(20)}},
        {"20 in the list from the panel held 2 s", 20, kKeyHeldTwoSeconds, {.ui = 1, .origin = 3, .repeat = 4}, {none, {{5407, 22, 6}}}},
        {"20 in the list from the panel short", 20, kKeyRelease, {.ui = 1, .origin = 3}, {none, {{5407, 20, 2}}}},
        {"21 in the list from the panel after a hold", 21, kKeyRelease, {.ui = 1, .origin = 3, .repeat = 5}, {none, {{5407, 23, 7}}}},
        {"20 in the list from the touch screen", 20, kKeyPress, {.ui = 1, .origin = 0}, {K(20)}},
        {"22 on the video while parked", 22, kKeyRelease, {.parked = true}, {K(22)}},
        {"22 on the video while driving", 22, kKeyRelease, {}, {none, {{5407, 22, 2}}}},
        {"24 in the list", 24, kKeyPress, {.ui = 1}, {none, {{5407, 24, 1}}}},
        {"25 on the picture", 25, kKeyRelease, {.ui = 2}, {K(25)}},
        {"63 in the list reaches the layout as 30", 63, kKeyPress, {.ui = 1}, {none, {{5407, 30, 1}}}},
        {"64 on the video is 29", 64, kKeyRelease, {}, {K(29)}},
        {"64 on DVD video does nothing", 64, kKeyRelease, {.media = 1}, {}},
        {"27 on DVD video", 27, kKeyRelease, {.media = 3}, {K(27)}},
        {"53 on the video", 53, kKeyRelease, {}, {K(53)}},
        {"56 in the list does nothing", 56, kKeyRelease, {.ui = 1}, {}},
        {"47 in the list", 47, kKeyRelease, {.ui = 1}, {K(47)}},
        {"48 on DVD video outside menu and zoom", 48, kKeyRelease, {.media = 1}, {}},
        {"48 in a DVD menu", 48, kKeyRelease, {.media = 1, .menu = 1}, {K(48)}},
        {"49 on the audio screen goes to the layout", 49, kKeyRelease, {.ui = 5}, {none, {{5407, 49, 2}}}},
        {"49 in a DVD menu plays", 49, kKeyRelease, {.media = 1, .menu = 1}, {K(17)}},
        {"49 with the keypad goes to the DVD bar", 49, kKeyRelease, {.media = 1, .keypad = true}, {none, {}, {}, {49}}},
        {"50 without the keypad goes to the layout", 50, kKeyRelease, {}, {none, {{5407, 50, 2}}}},
        {"50 with the keypad goes to the DVD bar", 50, kKeyRelease, {.keypad = true}, {none, {}, {}, {50}}},
        {"59 with the keypad does nothing", 59, kKeyRelease, {.keypad = true}, {}},
        {"44 on DVD video while parked goes to the DVD bar", 44, kKeyRelease, {.parked = true, .media = 1}, {none, {}, {}, {44}}},
        {"44 on DVD video while driving", 44, kKeyRelease, {.media = 1}, {}},
        {"35 on DVD video with the keypad", 35, kKeyRelease, {.media = 3, .keypad = true}, {none, {}, {}, {35}}},
        {"35 in the list", 35, kKeyRelease, {.ui = 1}, {none, {{5407, 35, 2}}}},
        {"51 with the keypad on DVD video", 51, kKeyRelease, {.media = 1, .keypad = true}, {none, {}, {}, {51}}},
        {"51 on the video without the keypad", 51, kKeyRelease, {}, {K(51)}},
        {"52 on DVD video opens the menu", 52, kKeyRelease, {.media = 1}, {K(52)}},
        {"52 on a file video does nothing", 52, kKeyRelease, {}, {}},
        {"18 in the list goes to the layout", 18, kKeyRelease, {.ui = 1}, {none, {{5407, 18, 2}}}},
        {"18 on the video does nothing", 18, kKeyRelease, {}, {}},
        {"70 on the audio screen goes to the layout", 70, kKeyPress, {.ui = 5}, {none, {{5407, 70, 1}}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Given& g = c.given;
        Play(g.playing);
        M().m_byMediaType = g.media;
        M().m_byMenuState = g.menu;
        Bit(M().m_dwStatusFlags, kMpegTouchActive, g.touchBit);
        SetParked(g.parked);
        V().m_byUIState = g.ui;
        m_host.keySource = g.origin;
        m_host.repeatCount = g.repeat;
        m_host.keypadShown = g.keypad;
        m_host.miniWinShown = g.miniWin;
        m_host.Clear();
        // Drops a key still pending, so the one read after the call can only come from this row.
        TakeKey();

        // The answer is 1 even in rows where nothing is sent, so it does not tell whether the key
        // had an effect.
        EXPECT_EQ(V().KeyHandle(c.key, c.state), 1);

        // TakeKey unpacks one word: key in the top byte, arg in the next, value in the low 16
        // bits. K(17, 2) therefore matches 0x11000002.
        EXPECT_EQ(TakeKey(), c.then.decoder);
        // Only key messages are compared here; a message with another id would not fail the row.
        EXPECT_EQ(m_host.Of(kMpegMsgKey), c.then.layout);
        EXPECT_EQ(m_host.strips, c.then.strips);
        EXPECT_EQ(m_host.dvdKeys, c.then.dvdKeys);
    }
}

// Follows one long hold from press to release, where the table checks single moments. A wind goes
// out at 2, 6, 10 and 14 half seconds, one every four counts, and the calls in between must stay
// silent.
TEST_F(MpegViewKeysTest, HoldingNextOnAParkedVideoWindsEveryTwoSecondsThenPlays) {
    Play(4);
    SetParked(true);
    V().m_byUIState = 3;
    m_host.keySource = 3;
    std::vector<std::pair<uint16_t, uint32_t>> sent;
    // Takes the key after each call, so a wind is noted once, under the count that caused it. Code
    // 0 means no key was posted and adds no entry.
    auto step = [&](KeyState state, uint16_t repeat) {
        m_host.repeatCount = repeat;
        V().KeyHandle(20, state);
        if (uint32_t k = TakeKeyCode()) sent.emplace_back(repeat, k);
    };
    step(kKeyPress, 0);
    step(kKeyHeldHalfSecond, 1);
    step(kKeyHeldOneSecond, 2);
    for (uint16_t r = 4; r <= 15; ++r) step(kKeyHeldTwoSeconds, r);
    // The count is still 15, which makes this the end of a hold: the expected key is 17, to play
    // on, and not 20 for the next file.
    step(kKeyRelease, 15);
    EXPECT_EQ(sent,
              (std::vector<std::pair<uint16_t, uint32_t>>{{2, 22}, {6, 22}, {10, 22}, {14, 22}, {15, 17}}));
}

TEST_F(MpegViewKeysTest, KeysRefusedUnderTelephoneAudioAreDroppedSilently) {
    // This bit is the condition under test; it stays set to the end, so the stop key is tried
    // under it as well.
    S().dwMpuStatus |= kMpuTelAudio;
    Play(1);
    // The origin stays at the fake's default 0, the touch screen, from which the table expects a
    // press of 20 in the list to reach the decoder.
    V().m_byUIState = 1;
    for (KeyCode key : {20, 21}) {
        V().KeyHandle(key, kKeyRelease);
        EXPECT_EQ(TakeKey(), std::nullopt) << int(key);
    }
    V().m_byUIState = 3;
    // Parked, so that the parking brake cannot be the reason why 22 is dropped.
    SetParked(true);
    V().KeyHandle(22, kKeyRelease);
    EXPECT_EQ(TakeKey(), std::nullopt);
    // Compares all messages and not just those of the key id, since a key dropped silently may
    // neither reach the layout nor raise a notice.
    EXPECT_EQ(m_host.messages, Msgs{});
    EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{});
    V().KeyHandle(19, kKeyRelease);
    EXPECT_EQ(TakeKeyCode(), 19u) << "stop still goes";
}

TEST_F(MpegViewKeysTest, TheGotoKeyInTheListMakesItTheListState) {
    // Starts on the audio screen so that the change to 1 can be seen. The fake host only records,
    // so the view itself has to write the new state.
    V().m_byUIState = 5;
    V().KeyHandle(44, kKeyRelease);
    EXPECT_EQ(V().m_byUIState, 1);
    EXPECT_EQ(m_host.Of(kMpegMsgKey), (Msgs{{5407, 44, 2}}));
}

TEST_F(MpegViewKeysTest, TheDiscKeyWithADiscShowsTheDecodersState) {
    Play(1);
    M().m_byDiscState = 3;  // the display code of kind 1 for state 3 is 14
    // Key 31 comes with data that the view reads through the host. The disc bit that
    // SetDiscPresent would change is not touched by this test.
    m_host.keyData = 1;
    V().KeyHandle(31, kKeyRelease);
    // The display code has to appear twice: stored in the decoder object and as the last number of
    // the state message.
    EXPECT_EQ(M().m_byErrorStatus, 14);
    EXPECT_EQ(m_host.Of(kMpegMsgState), (Msgs{{5400, 4, 14}}));
}

// The rear source decides the answer and the key decides what is sent. Sources 1, 3 and 4 are
// answered with 1, while 0 and 2 are answered with 0 and send nothing. Keys 70, 71 and 72 are
// translated to 17, 21 and 20; 45 and 56 go through unchanged.
TEST_F(MpegViewKeysTest, RearZoneKeysGoToTheDecodersRearRemote) {
    struct Case {
        uint8_t rear;
        KeyCode key;
        KeyState state;
        // 1 does not mean that a request went out: key 50, and 70 on a press, are answered with 1
        // and send nothing.
        BOOL answer;
        int sent;  // -1 nothing
    };
    for (const Case& c :
         {Case{2, 70, kKeyRelease, 0, -1}, Case{0, 45, kKeyRelease, 0, -1}, Case{3, 70, kKeyRelease, 1, 17},
          Case{4, 71, kKeyRelease, 1, 21}, Case{1, 72, kKeyRelease, 1, 20}, Case{1, 45, kKeyRelease, 1, 45},
          Case{1, 56, kKeyRelease, 1, 56}, Case{1, 50, kKeyRelease, 1, -1}, Case{1, 70, kKeyPress, 1, -1}}) {
        SCOPED_TRACE(testing::Message() << "rear " << int(c.rear) << " key " << int(c.key));
        S().byRearSource = c.rear;
        // Empties the link queue, so the count below covers this key alone.
        TakeLinkRequests();
        EXPECT_EQ(V().RearKeyHandle(c.key, c.state), c.answer);
        const auto requests = TakeLinkRequests();
        if (c.sent < 0) {
            EXPECT_TRUE(requests.empty());
        } else {
            // ASSERT leaves the test when the list is empty, before the next line would index into
            // it.
            ASSERT_EQ(requests.size(), 1u);
            // The request is command 5, the translated key and three zero bytes; key 70 gives {5,
            // 17, 0, 0, 0}.
            EXPECT_EQ(requests[0], (std::vector<uint8_t>{5, uint8_t(c.sent), 0, 0, 0}));
        }
    }
}

// Some codes pass straight through, such as 44, and others pick a strip from the argument or the
// decoder's state. For code 1, arguments 2 to 4 give 17 to 19, while 6 and 7 add the play
// sub-state to 21 and 25: argument 6 with sub-state 4 gives 25.
TEST_F(MpegViewKeysTest, ShowInfoStripMapsItsCodes) {
    struct Case {
        uint32_t code, arg;
        // Each of these matters only to some codes: sub to code 1 with argument 6 or 7, zoom to
        // code 3 (3 gives 37, 9 gives 39), media and menu to code 4, and media alone to code 11,
        // where 4 and 5 give 12 instead of 11.
        uint8_t media = 2, sub = 0, zoom = 0, menu = 0;
        // An empty list means that the host is not asked at all. 255 is different: it is handed to
        // the host like any other strip and answered with 1.
        U32s strip;
    };
    // clang-format off
    const Case cases[] = {
        {1, 2, 2, 0, 0, 0, {17}}, {1, 3, 2, 0, 0, 0, {18}}, {1, 4, 2, 0, 0, 0, {19}},
        {1, 6, 2, 1, 0, 0, {22}}, {1, 6, 2, 4, 0, 0, {25}}, {1, 7, 2, 1, 0, 0, {26}}, {1, 7, 2, 4, 0, 0, {29}},
        {1, 6, 2, 5, 0, 0, {255}}, {1, 9, 2, 0, 0, 0, {255}},
        {3, 0, 2, 0, 0, 0, {34}}, {3, 0, 2, 0, 3, 0, {37}}, {3, 0, 2, 0, 4, 0, {38}}, {3, 0, 2, 0, 9, 0, {39}},
        {4, 0, 1, 0, 0, 1, {32}}, {4, 0, 3, 0, 0, 0, {33}}, {4, 0, 2, 0, 0, 1, {255}},
        {10, 0, 2, 0, 0, 0, {10}}, {16, 0, 2, 0, 0, 0, {16}}, {20, 0, 2, 0, 0, 0, {20}}, {21, 0, 2, 0, 0, 0, {21}},
        {44, 0, 2, 0, 0, 0, {44}}, {51, 0, 2, 0, 0, 0, {51}},
        {11, 0, 4, 0, 0, 0, {12}}, {11, 0, 5, 0, 0, 0, {12}}, {11, 0, 2, 0, 0, 0, {11}},
        {0, 0, 2, 0, 0, 0, {}}, {2, 0, 2, 0, 0, 0, {}}, {17, 0, 2, 0, 0, 0, {}}, {43, 0, 2, 0, 0, 0, {}},
        {52, 0, 2, 0, 0, 0, {}},
    };
    // clang-format on
    SetParked(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "code " << c.code << " arg " << c.arg << " media " << int(c.media));
        M().m_byMediaType = c.media;
        M().m_byPlaySubState = c.sub;
        M().m_byZoom = c.zoom;
        M().m_byMenuState = c.menu;
        m_host.Clear();
        // The expected answer is derived from the strip list, so a row cannot claim a strip and a
        // refusal at once.
        EXPECT_EQ(V().ShowInfoStrip(c.code, c.arg), c.strip.empty() ? 0 : 1);
        EXPECT_EQ(m_host.strips, c.strip);
    }
}

// The first row meets every condition and each later row changes just one, so a refusal can be
// traced to a single cause. Rear source 4 is the odd one: RearKeyHandle accepts it just as it does
// 1 and 3, yet it does not block strips.
TEST_F(MpegViewKeysTest, ShowInfoStripRefusals) {
    struct Case {
        const char* name;
        uint8_t rear;
        bool parked;
        BOOL overlay;
        bool navi;
        BOOL shown;
    };
    for (const Case& c :
         {Case{"shown", 0, true, 1, false, 1}, Case{"rear disc", 1, true, 1, false, 0},
          Case{"rear USB 3", 3, true, 1, false, 0}, Case{"rear USB 4 is not refused", 4, true, 1, false, 1},
          Case{"driving", 0, false, 1, false, 0}, Case{"no overlay", 0, true, 0, false, 0},
          Case{"navigation in front", 0, true, 1, true, 0}}) {
        SCOPED_TRACE(c.name);
        S().byRearSource = c.rear;
        SetParked(c.parked);
        // Navigation is put in front through the system status bit; the host's own naviInFront
        // stays 0 throughout.
        Bit(S().dwSysStatus, kSysNaviOnTop, c.navi);
        m_host.overlay = c.overlay;
        m_host.Clear();
        EXPECT_EQ(V().ShowInfoStrip(45, 0), c.shown);
        EXPECT_EQ(m_host.strips.size(), c.shown ? 1u : 0u);
    }
}

// The low bits of the mode hold the repeat setting, and bits 3 and 4 are switches of their own.
// The answer names the part that changed: 2 for repeat, 3 or 4 for those bits, 255 for no change.
// Going from 0 to 0x19 changes all three parts, and only bit 4 is reported.
TEST_F(MpegViewKeysTest, PlayModeChangesGiveNoticesStripsAndFlags) {
    struct Case {
        const char* name;
        uint8_t mode, previous;
        uint16_t playing;
        bool parked;
        // Used for one case only: switching repeat off gives strip 48 for module 2 in area 4, and
        // no strip in the other rows.
        uint8_t module = 0, area = 0;
        uint8_t kind;
        // The last number of a notice is the whole new mode byte and not just the part that
        // changed, hence 0x19 in the bit 4 row.
        Msgs notices;
        U32s strips;
        int flag;  // the video flag raised, -1 none
    };
    // clang-format off
    const Case cases[] = {
        {"repeat on audio", 1, 0, 1, false, 0, 0, 2, {{5410, 2, 1}}, {}, -1},
        {"bit 3 on audio", 0x08, 0, 1, false, 0, 0, 3, {{5410, 3, 8}}, {}, -1},
        {"bit 4 wins over the others", 0x19, 0, 1, false, 0, 0, 4, {{5410, 4, 0x19}}, {}, -1},
        {"nothing changed", 2, 2, 1, false, 0, 0, 255, {}, {}, -1},
        {"repeat 2 on a parked video", 2, 0, 4, true, 0, 0, 2, {}, {11}, 0},
        {"repeat 4 on a parked video", 4, 0, 4, true, 0, 0, 2, {}, {49}, 0},
        {"repeat 7 on a parked video", 7, 0, 4, true, 0, 0, 2, {}, {12}, 0},
        {"repeat off shows nothing", 0, 1, 4, true, 0, 0, 2, {}, {}, 0},
        {"repeat off for model 2 in area 4", 0, 1, 4, true, 2, 4, 2, {}, {48}, 0},
        {"repeat off for model 2 elsewhere", 0, 1, 4, true, 2, 3, 2, {}, {}, 0},
        {"bit 3 on", 0x08, 0, 4, true, 0, 0, 3, {}, {13}, 5},
        {"bit 3 off", 0, 0x08, 4, true, 0, 0, 3, {}, {14}, 5},
        {"bit 4 on", 0x10, 0, 4, true, 0, 0, 4, {}, {15}, -1},
        {"a video while driving", 2, 0, 4, false, 0, 0, 2, {}, {}, -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play(c.playing);
        SetParked(c.parked);
        pSystemData->m_byModule = c.module;
        pSystemData->m_byArea = c.area;
        // Flags stay raised until cleared, so one from the row before would otherwise be counted
        // here.
        V().ClearVideoFlags();
        m_host.Clear();
        // The kind is returned even where nothing is shown, as for a video while driving.
        EXPECT_EQ(V().OnPlayModeChange(c.mode, c.previous), c.kind);
        EXPECT_EQ(m_host.Of(kMpegMsgNotice), c.notices);
        EXPECT_EQ(m_host.strips, c.strips);
        // Goes through the whole set, so a flag raised by mistake fails the row as surely as a
        // missing one. A parked video raises 0 for repeat and 5 for bit 3, while bit 4 raises
        // none.
        for (uint32_t i = 0; i < kMpegVideoFlagCount; ++i)
            EXPECT_EQ(V().GetVideoFlag(i), int(i) == c.flag ? 1 : 0) << "flag " << i;
    }
}

TEST_F(MpegViewKeysTest, DecoderNoticeIsAStripOverAParkedVideoElseAMessage) {
    // The strip needs both a video and the parking brake; the second and third rows each take one
    // of them away and get the message instead.
    for (auto [playing, parked, strips, notices] : {std::tuple<uint16_t, bool, U32s, Msgs>{4, true, {45}, {}},
                                                    {4, false, {}, {{5410, 5, 0}}},
                                                    {1, true, {}, {{5410, 5, 0}}}}) {
        Play(playing);
        SetParked(parked);
        M().m_bPlayNotice = 1;
        m_host.Clear();
        V().OnDecoderNotice();
        EXPECT_EQ(m_host.strips, strips);
        EXPECT_EQ(m_host.Of(kMpegMsgNotice), notices);
        // The request is used up whichever way it was shown, which is why each row has to set it
        // again.
        EXPECT_EQ(M().m_bPlayNotice, 0);
    }
}

// The same eight events are polled twice, first parked and then driving, to show which are shown,
// which are turned into a message and which are held back.
TEST_F(MpegViewKeysTest, VideoEventsRaiseFlagsAndStrips) {
    Play(4);
    // A poll clears events it has handled, so they must all be raised again before the second one.
    auto raiseAll = [&] {
        M().m_bSubtitleChanged = M().m_bAudioChanged = M().m_bAngleChanged = 1;
        M().m_bMenuChanged = M().m_bZoomChanged = 1;
        M().m_bAudioUnsupported = M().m_bFrameRateUnsupported = M().m_bResolutionUnsupported = 1;
        M().m_byZoom = 2;
    };
    SetParked(true);
    raiseAll();
    V().PollVideoEvents();
    // The order counts as well. Media type 2 makes the menu event 255, and zoom 2 gives 36, in
    // line with the strips that ShowInfoStrip picks for codes 4 and 3.
    EXPECT_EQ(m_host.strips, (U32s{255, 36, 47, 45, 46}))
        << "43 has no strip; the menu outside DVD video is sticky; zoom 2";
    for (uint32_t i : {1u, 3u, 4u, 8u}) EXPECT_EQ(V().GetVideoFlag(i), 1) << i;
    // All three were raised as 1, so a sum of 0 shows that the poll took them back.
    EXPECT_EQ(M().m_bMenuChanged + M().m_bZoomChanged + M().m_bAudioUnsupported, 0);

    // Without this, flag 8 would still be up from the parked half and the check below could not
    // tell who raised it.
    V().ClearVideoFlags();
    m_host.Clear();
    SetParked(false);
    raiseAll();
    V().PollVideoEvents();
    // Three unsupported-format events are pending, yet the moving car gets a single message.
    EXPECT_EQ(m_host.messages, (Msgs{{5412, 3, 0}}));
    EXPECT_EQ(m_host.strips, U32s{});
    EXPECT_EQ(V().GetVideoFlag(8), 0);
    EXPECT_EQ(M().m_bMenuChanged, 1) << "kept for the parked car";
}

TEST_F(MpegViewKeysTest, VideoFlagsOutsideTheSetDoNothing) {
    // Every index is answered with 1, even far outside the set, so the answer does not show
    // whether a flag was written.
    for (uint32_t i = 0; i < 300; ++i) EXPECT_EQ(V().SetVideoFlag(i, 7), 1);
    // The 7 written above is stored as 1. Indexes 2 and 7 lie inside the array but belong to no
    // flag, so they stay 0.
    for (uint32_t i = 0; i < kMpegVideoFlagCount; ++i)
        EXPECT_EQ(V().m_VideoFlags[i], (i == 2 || i == 7) ? 0 : 1) << i;
    // Reading follows the same rule: the two gaps and any of these larger indexes give 0 and do
    // not reach past the array.
    for (uint32_t i : {2u, 7u, 9u, 255u, 0xFFFFFFFFu}) EXPECT_EQ(V().GetVideoFlag(i), 0);
    EXPECT_EQ(V().m_bRegionError, 0) << "nothing beyond the set was written";
    EXPECT_EQ(V().ClearVideoFlags(), 1);
    for (uint32_t i = 0; i < kMpegVideoFlagCount; ++i) EXPECT_EQ(V().GetVideoFlag(i), 0);
}

// Only the last four decimal digits are sent, each as key 32 plus the digit: 12345 becomes 2, 3,
// 4, 5 and so 34 to 37. A shorter code is padded with zeros, so 7 becomes 32, 32, 32, 39.
TEST_F(MpegViewKeysTest, AParentalCodeIsRelayedAsFourDigitsAndEnterAndNeverLogged) {
    pSystemData->m_logEnable = 1;
    platform::os::StrCopy(pSystemData->m_logPath, std::size(pSystemData->m_logPath), u"\\AppLog.txt");
    // Must exist before a code is submitted: its constructor installs it as the clock, and the
    // four waits of 600 ms then pass without real time. At each wait it also takes the pending
    // key, which frees the request for the next digit.
    FakeSleepClock clock(&M());
    V().OpenView();  // a line in the log, so that the log is known to be written
    EXPECT_EQ(V().SubmitParentalCode(12345), 1);
    EXPECT_EQ(clock.waits, (std::vector<FakeSleepClock::Wait>{{600, 34}, {600, 35}, {600, 36}, {600, 37}}));
    // Enter is posted after the last wait, so the clock has not taken it and it is still pending
    // here.
    EXPECT_EQ(TakeKeyCode(), 49u);
    clock.waits.clear();
    V().SubmitParentalCode(7);
    EXPECT_EQ(clock.waits, (std::vector<FakeSleepClock::Wait>{{600, 32}, {600, 32}, {600, 32}, {600, 39}}));

    std::ifstream in(m_device->RootPath() + "/AppLog.txt");
    std::stringstream log;
    log << in.rdbuf();
    // Shows that the log was written and read; with an empty or unopened file the search below
    // would pass without proving anything.
    EXPECT_NE(log.str().find("MpegView::OpenView"), std::string::npos);
    // Looks for the code as entered, for the four digits sent and for the padded form of 7.
    for (const char* secret : {"12345", "2345", "0007"}) EXPECT_EQ(log.str().find(secret), std::string::npos);
}

TEST_F(MpegViewKeysTest, GotoChapterQueuesTheRequest) {
    // Whatever set-up may have queued is dropped, so the comparison covers this request alone.
    TakeLinkRequests();
    EXPECT_EQ(V().GotoChapter(3, 12), 1);
    // Command 27 is followed by the two arguments in call order, one byte each.
    EXPECT_EQ(TakeLinkRequests(), (std::vector<std::vector<uint8_t>>{{27, 3, 12}}));
}

}  // namespace
