// The tuner view's commands (RadioKeyProc) and keys (KeyHandle): what reaches the MCU, the beeps and
// the messages.
#include "views/radio/radio_view.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/views/radio/radio_view_fixture.h"

namespace {

// Short names keep each table row readable. An empty beep list in a row means that no beep may
// sound.
constexpr uint8_t N = kRadioBeepNormal;
constexpr uint8_t E = kRadioBeepError;

// The tuner as a case finds it.
struct Tuner {
    uint8_t band = 0;
    uint8_t preset = 0;
    // This goes to the system data's m_byArea, not to the byRadioArea setting that the information
    // panel uses. Value 4 selects the band cycle with long wave.
    uint8_t saleArea = 0;
    uint8_t tunerStatus = 0;
    uint8_t rdsInfo = 0;
};

class RadioViewCommandTest : public RadioViewFixture {
protected:
    // Writes every field for each case, also those a row leaves at 0, so nothing carries over from
    // the row before.
    void Prepare(const Tuner& t) {
        Tune(t.band, 0, t.preset);
        pSystemData->m_byArea = t.saleArea;
        Radio().m_byTunerStatus = t.tunerStatus;
        Radio().m_byRdsInfo = t.rdsInfo;
    }
};

// One command with its two parameters, the tuner it starts from and what must come out. Each sent
// entry is an MCU code and its parameter; an empty list means nothing may be sent.
struct CommandCase {
    const char* name;
    uint32_t index;
    uint32_t p1;
    uint32_t p2;
    Tuner tuner;
    std::vector<KeyRequest> sent;
    std::vector<uint8_t> beeps;
};

TEST_F(RadioViewCommandTest, CommandTableSendsTheMcuCodeAndBeeps) {
    // The index is not the MCU code: index 5 sends 11 and index 7 sends 10. Presets count from 1
    // in the command and from 0 on the line, so recalling preset 3 sends 2. FM frequencies are
    // divided by ten, so 98350 and 98359 both send 9835, while 999 on AM goes as it is. A stop
    // sends the code of what is running, such as 3 for a seek up, and when two are running the
    // seek down comes before the auto store.
    const CommandCase cases[] = {
        {"band 0 -> 1", 0, 0, 0, {.band = 0}, {{0, 1}}, {N}},
        {"band 1 -> 2", 0, 0, 0, {.band = 1}, {{0, 2}}, {N}},
        {"band 3 -> 0", 0, 0, 0, {.band = 3}, {{0, 0}}, {N}},
        {"band 4 -> 0", 0, 0, 0, {.band = 4}, {{0, 0}}, {N}},
        {"long-wave area: band 1 -> 3", 0, 0, 0, {.band = 1, .saleArea = 4}, {{0, 3}}, {N}},
        {"long-wave area: band 2 -> 3", 0, 0, 0, {.band = 2, .saleArea = 4}, {{0, 3}}, {N}},
        {"long-wave area: band 3 -> 4", 0, 0, 0, {.band = 3, .saleArea = 4}, {{0, 4}}, {N}},
        {"long-wave area: band 4 -> 0", 0, 0, 0, {.band = 4, .saleArea = 4}, {{0, 0}}, {N}},
        {"no such band: cycle starts again", 0, 0, 0, {.band = 9}, {{0, 0}}, {N}},
        {"up", 1, 0, 0, {}, {{1, 0}}, {N}},
        {"down", 2, 0, 0, {}, {{2, 0}}, {N}},
        {"seek up", 3, 0, 0, {}, {{3, 0}}, {N}},
        {"seek down", 4, 0, 0, {}, {{4, 0}}, {N}},
        {"index 5", 5, 0, 0, {}, {{11, 0}}, {N}},
        {"index 6 does nothing", 6, 0, 0, {}, {}, {}},
        {"index 11 does nothing", 11, 0, 0, {}, {}, {}},
        {"index 12 does nothing", 12, 0, 0, {}, {}, {}},
        {"index 13 does nothing", 13, 0, 0, {}, {}, {}},
        {"index 15 does nothing", 15, 0, 0, {}, {}, {}},
        {"recall preset 3", 7, 3, 0, {}, {{10, 2}}, {N}},
        {"recall without a preset number", 7, 0, 0, {}, {}, {E}},
        {"store preset 6", 8, 6, 0, {}, {{9, 5}}, {N}},
        {"store without a preset number", 8, 0, 0, {}, {}, {E}},
        {"auto store", 9, 0, 0, {}, {{5, 0}}, {N}},
        {"frequency on FM: the 10 kHz word", 10, 98350, 0, {.band = 0}, {{7, 9835}}, {N}},
        {"frequency on FM: remainder dropped", 10, 98359, 0, {.band = 2}, {{7, 9835}}, {N}},
        {"frequency on AM: as given", 10, 999, 0, {.band = 3}, {{7, 999}}, {N}},
        {"frequency 0: beep only", 10, 0, 0, {}, {}, {N}},
        {"stop seek up", 14, 0, 0, {.tunerStatus = kTunerSeekUp}, {{3, 0}}, {N}},
        {"stop seek down", 14, 0, 0, {.tunerStatus = kTunerSeekDown}, {{4, 0}}, {N}},
        {"stop preset scan", 14, 0, 0, {.tunerStatus = kTunerPresetScan}, {{12, 0}}, {N}},
        {"stop auto store", 14, 0, 0, {.tunerStatus = kTunerAutoStore}, {{5, 0}}, {N}},
        {"stop: the first running one",
         14,
         0,
         0,
         {.tunerStatus = kTunerSeekDown | kTunerAutoStore},
         {{4, 0}},
         {N}},
        {"stop with nothing running", 14, 0, 0, {.tunerStatus = kTunerStereo}, {}, {E}},
        {"index 17", 17, 0, 0, {}, {{18, 0}}, {N}},
        {"index 18", 18, 0, 0, {}, {{17, 0}}, {N}},
        {"index 19", 19, 0, 0, {}, {{21, 0}}, {N}},
        {"index 20", 20, 0, 0, {}, {{19, 0}}, {N}},
        {"index 21", 21, 0, 0, {}, {{16, 0}}, {N}},
        {"index 22", 22, 0, 0, {}, {{20, 0}}, {N}},
        {"index 23 carries p1", 23, 0x01020304, 0, {}, {{22, 0x01020304}}, {N}},
        {"PS display on", 25, 0, 0, {.rdsInfo = 0}, {{25, 1}}, {N}},
        {"PS display off", 25, 0, 0, {.rdsInfo = kRdsInfoPsDisplay}, {{25, 0}}, {N}},
        {"preset scan", 26, 0, 0, {}, {{12, 0}}, {N}},
        {"index 27", 27, 0, 0, {}, {{6, 0}}, {N}},
        {"index 28 does nothing", 28, 0, 0, {}, {}, {}},
        {"index 256 is not index 0", 256, 0, 0, {}, {}, {}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c.tuner);
        m_host.Clear();
        // The answer is 1 even for an index that does nothing or ends in an error beep, so it
        // doesn't tell whether anything was sent.
        EXPECT_EQ(View().RadioKeyProc(c.index, c.p1, c.p2), 1);
        // Taking the requests empties the queue, so the next row starts with none.
        EXPECT_EQ(TakeKeyRequests(), c.sent);
        EXPECT_EQ(m_host.beeps, c.beeps);
        EXPECT_TRUE(m_host.messages.empty());
    }
}

TEST_F(RadioViewCommandTest, KeyRequestIsTheFrameTheMcuExpects) {
    View().RadioKeyProc(3);
    const std::vector<McuRequest> requests = TakeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].cmd, 12);
    // The code comes first, then four bytes for the parameter, which leaves room for a whole
    // 32-bit value such as the one index 23 carries.
    EXPECT_EQ(requests[0].data, (std::vector<uint8_t>{3, 0, 0, 0, 0}));
}

TEST_F(RadioViewCommandTest, NothingGoesOutBeforeTheStartUpDataIsComplete) {
    // With this bit cleared the command still answers 1, but its request is dropped on the way to
    // the MCU.
    Settings().dwSysStatus &= ~kSysStartupDone;
    EXPECT_EQ(View().RadioKeyProc(3), 1);
    EXPECT_TRUE(TakeRequests().empty());
}

TEST_F(RadioViewCommandTest, StoringAPresetKeepsThePsNameOnFmWithRds) {
    SetRds(true);
    SetPs(u"SIM NEWS");
    Tune(1, 8810);
    View().RadioKeyProc(8, 2);
    // Preset 2 goes out as index 1, and the name is kept under that same index for band 1, the
    // band tuned above.
    EXPECT_EQ(TakeKeyRequests(), (std::vector<KeyRequest>{{9, 1}}));
    EXPECT_EQ(Radio().GetPresetName(1, 1), u"SIM NEWS");
    // The store also marks the preset list as changed.
    EXPECT_NE(Radio().m_dwChangeMask & kRadioChangePresetList, 0u);

    // A preset number beyond a byte must not wrap onto preset 1 (index 0).
    View().RadioKeyProc(8, 257);
    // The number is sent whole, as 256. Cut to a byte it would be 0, and the name would land on
    // the first preset.
    EXPECT_EQ(TakeKeyRequests(), (std::vector<KeyRequest>{{9, 256}}));
    EXPECT_EQ(Radio().GetPresetName(1, 0), u"");
}

// One key event, given to command 16 with the key as its first parameter and the state as its
// second.
struct HardwareCase {
    const char* name;
    uint32_t key;
    uint32_t state;
    Tuner tuner;
    std::vector<KeyRequest> sent;
    std::vector<uint8_t> beeps;
};

TEST_F(RadioViewCommandTest, HardwareKeysActOnTheirStateOnly) {
    // Presets wrap within 1 to 6: after 6 comes index 0, before 1 comes index 5, and with none
    // chosen both directions give index 0. Key 62 ignores the long-wave area, so band 1 goes to 2
    // where command 0 would go to 3. Among these keys only the auto store beeps. 48 + 256 has the
    // low byte 48 but must match no key.
    const HardwareCase cases[] = {
        {"next preset after 2", 48, kKeyRelease, {.preset = 2}, {{10, 2}}, {}},
        {"next preset after none", 66, kKeyRelease, {.preset = 0}, {{10, 0}}, {}},
        {"next preset after 6 wraps", 48, kKeyRelease, {.preset = 6}, {{10, 0}}, {}},
        {"previous preset of none", 47, kKeyRelease, {.preset = 0}, {{10, 0}}, {}},
        {"previous preset of 1 wraps", 65, kKeyRelease, {.preset = 1}, {{10, 5}}, {}},
        {"previous preset of 4", 47, kKeyRelease, {.preset = 4}, {{10, 2}}, {}},
        {"next preset on press: nothing", 48, kKeyPress, {.preset = 2}, {}, {}},
        {"20 seek up", 20, kKeyRelease, {}, {{3, 0}}, {}},
        {"21 seek down", 21, kKeyRelease, {}, {{4, 0}}, {}},
        {"45 held half a second: seek up", 45, kKeyHeldHalfSecond, {}, {{3, 0}}, {}},
        {"45 released: up", 45, kKeyRelease, {}, {{1, 0}}, {}},
        {"45 held a second: nothing", 45, kKeyHeldOneSecond, {}, {}, {}},
        {"46 held half a second: seek down", 46, kKeyHeldHalfSecond, {}, {{4, 0}}, {}},
        {"46 released: down", 46, kKeyRelease, {}, {{2, 0}}, {}},
        {"49 auto store with beep", 49, kKeyRelease, {}, {{5, 0}}, {N}},
        {"131 auto store with beep", 131, kKeyRelease, {}, {{5, 0}}, {N}},
        {"62 plain cycle: band 4 -> 0 in the long-wave area",
         62,
         kKeyRelease,
         {.band = 4, .saleArea = 4},
         {{0, 0}},
         {}},
        {"62 plain cycle: band 1 -> 2 in the long-wave area",
         62,
         kKeyRelease,
         {.band = 1, .saleArea = 4},
         {{0, 2}},
         {}},
        {"62 on no such band", 62, kKeyRelease, {.band = 9}, {{0, 0}}, {}},
        {"unlisted key", 99, kKeyRelease, {}, {}, {}},
        {"key beyond a byte is not key 48", 48 + 256, kKeyRelease, {.preset = 2}, {}, {}},
    };
    for (const HardwareCase& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c.tuner);
        m_host.Clear();
        // Each row is a single event without the press before it, so the state alone decides what
        // happens.
        EXPECT_EQ(View().RadioKeyProc(16, c.key, c.state), 1);
        EXPECT_EQ(TakeKeyRequests(), c.sent);
        EXPECT_EQ(m_host.beeps, c.beeps);
    }
}

// What command 24 must do in one area and band: the message it sends, its answer, the beep, and
// the number of updates after which the panel closes.
struct PanelCase {
    const char* name;
    uint8_t area;
    uint8_t band;
    SentMessage message;
    BOOL answer;
    uint8_t beep;
    uint8_t timeout;
};

TEST_F(RadioViewCommandTest, InformationPanelByAreaAndBand) {
    // The answer alone doesn't tell a refusal: the USA rows answer 0 like the refused ones, but
    // with the normal beep, a last message field of 1 and no timeout. A refused row has the error
    // beep, a last field of 0 and a timeout of 60.
    const PanelCase cases[] = {
        {"area 3, AM", 3, 3, {kRadioMsgInfoPanel, 2, 0}, 0, E, 60},
        {"area 5, AM", 5, 4, {kRadioMsgInfoPanel, 2, 0}, 0, E, 60},
        {"area 4, FM", 4, 0, {kRadioMsgInfoPanel, 1, 1}, 1, N, 0},
        {"USA, FM", 0, 1, {kRadioMsgInfoPanel, 1, 1}, 0, N, 0},
        {"USA, AM", 0, 3, {kRadioMsgInfoPanel, 1, 1}, 0, N, 0},
        {"area 1", 1, 0, {kRadioMsgInfoPanel, 1, 0}, 0, E, 60},
        {"area 2, AM", 2, 4, {kRadioMsgInfoPanel, 1, 0}, 0, E, 60},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().byRadioArea = c.area;
        Tune(c.band, 0);
        // A refused row leaves 60 here, which would otherwise still stand in the next row.
        Radio().m_byInfoTimeout = 0;
        m_host.Clear();
        EXPECT_EQ(View().RadioKeyProc(24), c.answer);
        EXPECT_EQ(m_host.messages, std::vector<SentMessage>{c.message});
        EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{c.beep});
        EXPECT_EQ(Radio().m_byInfoTimeout, c.timeout);
        EXPECT_TRUE(TakeRequests().empty());
    }
}

TEST_F(RadioViewCommandTest, InformationPanelClosesAfterSixtyUpdates) {
    Settings().byRadioArea = 1;
    View().m_byRadioArea = 1;  // the view has seen the area already
    View().RadioKeyProc(24);
    m_host.Clear();
    // The timeout counts UpdateView calls, not time. The first 59 send nothing, the 60th sends the
    // closing message, and one more must not send it again.
    for (int tick = 1; tick < 60; ++tick) View().UpdateView();
    EXPECT_TRUE(m_host.messages.empty());
    View().UpdateView();
    EXPECT_EQ(m_host.messages, (std::vector<SentMessage>{{kRadioMsgInfoPanel, 0, 0}}));
    View().UpdateView();
    EXPECT_EQ(m_host.messages.size(), 1u);
}

TEST_F(RadioViewCommandTest, OpeningTheViewClosesTheInformationPanelAtOnce) {
    Settings().byRadioArea = 2;
    View().RadioKeyProc(24);
    m_host.Clear();
    // Opening doesn't wait for the count to run down: it sends the closing message and sets the
    // timeout to 0, which is why the second opening sends nothing.
    View().OpenView();
    EXPECT_EQ(m_host.messages, (std::vector<SentMessage>{{kRadioMsgInfoPanel, 0, 0}}));
    EXPECT_EQ(Radio().m_byInfoTimeout, 0);
    m_host.Clear();
    View().OpenView();  // nothing open any more
    EXPECT_TRUE(m_host.messages.empty());
}

// --- KeyHandle ------------------------------------------------------------------------------

using KeyEvent = std::pair<KeyCode, KeyState>;

// A whole sequence of key events and everything it must cause together, so an action that ran
// twice shows as an extra entry.
struct KeyCase {
    const char* name;
    uint8_t preset;
    std::vector<KeyEvent> events;
    std::vector<KeyRequest> sent;
    std::vector<SentMessage> messages;
    std::vector<uint8_t> beeps;
};

TEST_F(RadioViewCommandTest, KeysPressHoldAndRelease) {
    const KeyState P = kKeyPress, R = kKeyRelease, H05 = kKeyHeldHalfSecond, H1 = kKeyHeldOneSecond,
                   H2 = kKeyHeldTwoSeconds;
    // Keys 20 and 21 seek once when held for a second; the later hold steps and the release then
    // do nothing. Keys 22 and 23 act only on release, even after a hold. Digits start at key 33
    // for preset 1, so key 35 recalls index 2; they store at two seconds, and a shorter hold still
    // recalls on release. In the row with two presses, preset 4 is still current because no MCU
    // report has changed it, so the next one is index 4.
    const KeyCase cases[] = {
        {"next, short: next preset", 2, {{20, P}, {20, R}}, {{10, 2}}, {{kRadioMsgKey, 20, R}}, {}},
        {"next held 1 s: one seek up, the release changes nothing",
         2,
         {{20, P}, {20, H05}, {20, H1}, {20, H2}, {20, H2}, {20, R}},
         {{3, 0}},
         {{kRadioMsgKey, 20, H1}},
         {N}},
        {"previous, short: previous preset", 1, {{21, P}, {21, R}}, {{10, 5}}, {{kRadioMsgKey, 21, R}}, {}},
        {"previous held 1 s: seek down",
         3,
         {{21, P}, {21, H1}, {21, R}},
         {{4, 0}},
         {{kRadioMsgKey, 21, H1}},
         {N}},
        {"up", 0, {{22, P}, {22, R}}, {{1, 0}}, {{kRadioMsgKey, 22, R}}, {N}},
        {"down", 0, {{23, P}, {23, H1}, {23, R}}, {{2, 0}}, {{kRadioMsgKey, 23, R}}, {N}},
        {"digit 3, short: recall", 0, {{35, P}, {35, R}}, {{10, 2}}, {}, {N}},
        {"digit 1 held 2 s: one store, no recall",
         0,
         {{33, P}, {33, H05}, {33, H1}, {33, H2}, {33, H2}, {33, H2}, {33, R}},
         {{9, 0}},
         {},
         {N}},
        {"digit 6 held only 1 s: recall on release", 0, {{38, P}, {38, H1}, {38, R}}, {{10, 5}}, {}, {N}},
        {"band", 0, {{62, P}, {62, R}}, {{0, 1}}, {}, {N}},
        {"a press after a hold starts afresh",
         4,
         {{20, P}, {20, H1}, {20, R}, {20, P}, {20, R}},
         {{3, 0}, {10, 4}},
         {{kRadioMsgKey, 20, H1}, {kRadioMsgKey, 20, R}},
         {N}},
        {"other keys: error beep in every state", 0, {{99, P}, {99, H1}, {99, R}}, {}, {}, {E, E, E}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tune(0, 8750, c.preset);
        // The hold flag is global, so a row that failed to end its hold would otherwise make the
        // next row ignore its release.
        g_bRadioKeyHeld = 0;
        m_host.Clear();
        // Events are fed in order, since the release acts by what the hold before it has done. The
        // answer is 1 even for keys that only give the error beep.
        for (const auto& [key, state] : c.events) EXPECT_EQ(View().KeyHandle(key, state), 1);
        EXPECT_EQ(TakeKeyRequests(), c.sent);
        EXPECT_EQ(m_host.messages, c.messages);
        EXPECT_EQ(m_host.beeps, c.beeps);
        EXPECT_EQ(g_bRadioKeyHeld, 0) << "every release ends the hold";
    }
}

TEST_F(RadioViewCommandTest, HoldingADigitStoresThePresetWithItsPsName) {
    SetRds(true);
    SetPs(u"SIM JAZZ");
    Tune(0, 10050);
    View().KeyHandle(35, kKeyPress);
    View().KeyHandle(35, kKeyHeldTwoSeconds);
    View().KeyHandle(35, kKeyRelease);
    // A single store and no recall: the release after the two-second step must add nothing, or the
    // list would hold a second entry with code 10.
    EXPECT_EQ(TakeKeyRequests(), (std::vector<KeyRequest>{{9, 2}}));
    // The key path keeps the name just as command 8 does, under the index that was sent: digit 3
    // is index 2 of band 0.
    EXPECT_EQ(Radio().GetPresetName(0, 2), u"SIM JAZZ");
}

}  // namespace
