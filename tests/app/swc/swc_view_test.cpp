// The steering-wheel learning screen: the poll of the MCU's learning steps, the script methods over
// the key table in the settings block, and the requests they send.
#include "app/swc/swc_view.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/uiengine/ui_engine.h"
#include "tests/app/settings/settings_page_fixture.h"

namespace {

using namespace settings_test;

constexpr uint8_t kSetSwc = 35;
constexpr uint8_t kSwcMode = 36;
constexpr uint8_t kDeviceReport = 3;
constexpr uint8_t kKeyRequest = 12;

class SwcViewTest : public SettingsPageTest {
protected:
    // The order matters: the window and the UI build on the device the base fixture sets up, and
    // the elements are registered last, once the engine can resolve "swc" by name. The
    // registration is what makes the expected output lines start with "msg @swc".
    void SetUp() override {
        SettingsPageTest::SetUp();
        m_screen.emplace(m_device->Path(), u"SwcTestWindow");
        ASSERT_TRUE(m_screen->Ok());
        // Only the learning screen gets its real class; the other view kinds are plain ViewBase
        // objects, so the tests exercise no other screen's code.
        m_ui = std::make_unique<UI>([](ViewKind kind) -> std::unique_ptr<ViewBase> {
            if (kind == ViewKind::Swc) return std::make_unique<SwcView>();
            return std::make_unique<ViewBase>();
        });
        // The global only borrows the object; m_ui remains the owner.
        g_pUI = m_ui.get();
        auto& engine = platform::uiengine::UIEngine::Instance();
        engine.SetOutputSink([this](const std::string& line) { m_lines.push_back(line); });
        ASSERT_EQ(UI::RegisteMsgElement(kSwcMsgStep, engine.ElementByName("swc")), 1);
        ASSERT_EQ(UI::RegisteMsgElement(kSwcMsgKey, engine.ElementByName("swc")), 1);
    }
    void TearDown() override {
        // The engine is a singleton that outlives the fixture, and the sink holds this fixture's
        // pointer, so it must be detached before the fixture goes away.
        platform::uiengine::UIEngine::Instance().SetOutputSink(nullptr);
        SettingsPageTest::TearDown();
    }

    SwcView& View() { return *dynamic_cast<SwcView*>(m_ui->m_pSwcView); }
    uint8_t* Table() { return Settings().SwcKeyTable.abyData; }
    // An entry takes two bytes, the learned flag and then the function code, so entry 3 lives in
    // bytes 6 and 7. This writes straight into the settings block: it sends no request and leaves
    // the view's positions as they were until a script method recomputes them.
    void Learn(size_t entry, uint8_t learned, uint8_t code) {
        Table()[2 * entry] = learned;
        Table()[2 * entry + 1] = code;
    }
    // An empty result means that the call itself was refused, which differs from a method that ran
    // and answered 0.
    std::optional<int32_t> Swc(const char16_t* method, std::vector<ScriptValue> args = {}) {
        return Call(u"SwcView", method, std::move(args));
    }
    // Swapping empties the store, so each call returns only the lines written since the one
    // before.
    std::vector<std::string> TakeLines() {
        std::vector<std::string> out;
        out.swap(m_lines);
        return out;
    }
    std::vector<uint8_t> WholeTable() { return std::vector<uint8_t>(Table(), Table() + sizeof(SWC_KEY_TABLE)); }

    std::vector<std::string> m_lines;
};

TEST_F(SwcViewTest, PollTakesEachStepOnceAndClearsOnlyEntriesOfTheTable) {
    // With bit 7 set, the low seven bits name the rejected entry counted from one: 0x83 gives 3,
    // which is index 2. 0x80 gives 0 and 0x92 gives 18, both outside the sixteen entries, so
    // nothing may be cleared. Without bit 7, as in 0x05, no entry is touched either.
    struct Case {
        const char* what;
        uint8_t event;
        int cleared;  // entry whose flag and code go, -1 none
    } cases[] = {
        {"entry 3 rejected", 0x83, 2},       {"entry 16 rejected", 0x90, 15}, {"bit 7 without an entry", 0x80, -1},
        {"entry 18 is no entry", 0x92, -1},  {"0xFF is no entry", 0xFF, -1},  {"a finished step", 0x05, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings() = SYSTEM_SETTINGS{};
        for (size_t i = 0; i < kSwcEntryCount; ++i) Learn(i, 1, static_cast<uint8_t>(10 + i));
        // Byte 32 follows the last entry. It and the two fields below get marks so that a clear
        // running outside the entries shows up in the comparison of the whole block.
        Table()[32] = 0x5A;
        Settings().wGroup0Flags = 0x1234;
        Settings().wOsdLanguage = 0x656E;
        // The copy is taken while the event byte is still 0, so the comparison after the poll also
        // requires the event to be consumed.
        SYSTEM_SETTINGS before = Settings();
        if (c.cleared >= 0) {
            before.SwcKeyTable.abyData[2 * c.cleared] = 0;
            before.SwcKeyTable.abyData[2 * c.cleared + 1] = 0;
        }
        Settings().bySwcEvent = c.event;

        View().UpdateView();
        // The layout gets the same step message in every case, whether or not an entry was
        // cleared.
        EXPECT_EQ(TakeLines(), std::vector<std::string>{"msg @swc 9001 1 0 0"});
        EXPECT_EQ(Settings().bySwcEvent, 0);
        EXPECT_EQ(std::memcmp(&Settings(), &before, sizeof before), 0) << "only the named entry changes";

        View().UpdateView();
        EXPECT_TRUE(TakeLines().empty()) << "the next poll has nothing new";
    }
    EXPECT_TRUE(Take().empty());
}

TEST_F(SwcViewTest, OpeningReportsLearningAndRecomputesPositions) {
    Learn(0, 1, 21);   // position 1
    Learn(1, 1, 128);  // position 7
    Learn(2, 1, 32);   // the last function, position 44
    Learn(3, 0, 7);    // not learned: forgotten
    Learn(4, 1, 99);   // a code of no function
    Learn(5, 1, 0);    // learned without a function

    // Opening sets the learning bit, reports it to the MCU in one request and derives each entry's
    // position from its stored code. Entries written by Learn get their positions here.
    ASSERT_EQ(Swc(u"SwcOpenView", {Int(1)}), 1);
    EXPECT_NE(Settings().dwMpuStatus & kMpuSwcLearning, 0u);
    const auto sent = Take();
    ASSERT_EQ(sent.size(), 1u) << Describe(sent);
    EXPECT_EQ(sent[0].cmd, kDeviceReport);
    EXPECT_EQ(sent[0].data[2] & 0x02, 0x02) << "D2 bit 1: learning";

    // Position 0 stands for "no function": an unknown code (entry 4), code 0 (entry 5) and an
    // unlearned entry (entry 3) all end there, as does an index outside the table.
    const int32_t positions[] = {1, 7, 44, 0, 0, 0, 0};
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(Swc(u"GetSwcSeleted", {Int(i)}), positions[i]) << "entry " << i;
    EXPECT_EQ(Table()[7], 0) << "an unlearned entry loses its code";
    EXPECT_EQ(Swc(u"GetSwcSeleted", {Int(16)}), 0);
    EXPECT_EQ(Swc(u"GetSwcSeleted", {Int(-1)}), 0);

    // Closing sends a report of its own, so the MCU hears about both ends of the learning state.
    ASSERT_EQ(Swc(u"SwcOpenView", {Int(0)}), 1);
    EXPECT_EQ(Settings().dwMpuStatus & kMpuSwcLearning, 0u);
    EXPECT_EQ(Take().size(), 1u);
    EXPECT_EQ(Swc(u"GetSwcSeleted", {Int(1)}), 7) << "closing keeps the positions";
}

TEST_F(SwcViewTest, FunctionAndLearnedFlagSendTheTableOnlyForLearnedEntries) {
    Learn(0, 1, 0);
    // The method takes a position and stores the function code that belongs to it: position 7
    // becomes code 128, the reverse of the lookup made on opening. Entry 0 is already learned, so
    // the whole table goes out at once.
    EXPECT_EQ(Swc(u"SetSwcKeyID", {Int(0), Int(7)}), 1);
    EXPECT_EQ(Table()[1], 128);
    EXPECT_EQ(Swc(u"GetSwcSeleted", {Int(0)}), 7);
    auto sent = Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Request{kSetSwc, WholeTable()}));

    // Position 1 puts code 21 into byte 9, the code byte of entry 4. The selection of entry 4
    // further down relies on this code being there.
    EXPECT_EQ(Swc(u"SetSwcKeyID", {Int(4), Int(1)}), 1);
    EXPECT_EQ(Table()[9], 21) << "an unlearned entry keeps its code";
    EXPECT_TRUE(Take().empty()) << "and nothing is sent";

    // Each pair is one step outside a valid range: entries run from 0 to 15 and positions from 0
    // to 45.
    const struct {
        int32_t entry, position;
    } refused[] = {{16, 1}, {-1, 1}, {0, 46}, {0, -1}};
    for (const auto& r : refused) EXPECT_EQ(Swc(u"SetSwcKeyID", {Int(r.entry), Int(r.position)}), 0);
    EXPECT_EQ(Table()[1], 128);
    EXPECT_EQ(Swc(u"SetSwcKeyID", {Int(0), Int(45)}), 1) << "the last position is no function";
    EXPECT_EQ(Table()[1], 0);
    // Drops whatever the calls above sent, so that the next check for an empty queue is about
    // SetSwcSeleted alone.
    Take();

    // SetSwcSeleted answers 0 whether it changes the flag or not, so its effect has to be read
    // from the table and the requests.
    EXPECT_EQ(Swc(u"SetSwcSeleted", {Int(3), Int(1)}), 0);
    EXPECT_EQ(Table()[6], 0) << "an entry without a code stays unlearned";
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Swc(u"SetSwcSeleted", {Int(4), Int(1)}), 0);
    EXPECT_EQ(Table()[8], 1);
    sent = Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Request{kSetSwc, WholeTable()}));
    EXPECT_EQ(Swc(u"SetSwcSeleted", {Int(16), Int(1)}), 0);
    EXPECT_TRUE(Take().empty());
}

TEST_F(SwcViewTest, StepsNumberEntriesFromOneAndModeZeroForgetsUnlearnedCodes) {
    // The script counts entries from 0 and the MCU from 1, so entry 4 goes out as 5, behind the
    // mode byte.
    EXPECT_EQ(Swc(u"StartSwcPin", {Int(2), Int(4)}), 1);
    EXPECT_EQ(Take(), (std::vector<Request>{{kSwcMode, {2, 5}}}));

    Learn(0, 1, 21);
    Learn(1, 0, 20);
    // Gives the unlearned entry 1 a position as well as a code, so the end of the test can show
    // that mode 0 drops both while learned entry 0 keeps its code.
    ASSERT_EQ(Swc(u"SetSwcKeyID", {Int(1), Int(2)}), 1);
    Take();
    EXPECT_EQ(Swc(u"StartSwcPin", {Int(0), Int(1)}), 1);
    EXPECT_EQ(Take(), (std::vector<Request>{{kSwcMode, {0, 2}}}));
    EXPECT_EQ(Table()[1], 21);
    EXPECT_EQ(Table()[3], 0);
    EXPECT_EQ(Swc(u"GetSwcSeleted", {Int(1)}), 0);
}

TEST_F(SwcViewTest, ResetClearsEventAndEntriesAndTellsTheMcu) {
    Settings().bySwcEvent = 3;
    for (size_t i = 0; i < kSwcEntryCount; ++i) Learn(i, 1, 21);
    Table()[32] = 0x77;
    Settings().wGroup0Flags = 0xBEEF;
    EXPECT_EQ(Swc(u"ResetSwcSimple"), 1);
    EXPECT_EQ(Settings().bySwcEvent, 0);
    EXPECT_EQ(std::vector<uint8_t>(Table(), Table() + 32), std::vector<uint8_t>(32, 0));
    // The cleared range is the event byte plus the 32 bytes of the sixteen entries, so byte 32 of
    // the table must survive.
    EXPECT_EQ(Table()[32], 0x77) << "33 bytes from the event byte";
    EXPECT_EQ(Settings().wGroup0Flags, 0xBEEF);
    EXPECT_EQ(Take(), (std::vector<Request>{{kKeyRequest, {164, 3, 0, 0, 0}}}));
    EXPECT_EQ(Swc(u"GetSwcModule"), 0);
}

TEST_F(SwcViewTest, KeysFortyFiveToFortyNineReachTheLayoutOnRelease) {
    // The cases sit on both sides of each limit: 45 and 49 are the outermost keys that pass, 44
    // and 50 the first that don't. Keys 47 and 46 are in range but not released.
    const struct {
        KeyCode key;
        KeyState state;
        bool sent;
    } cases[] = {{45, kKeyRelease, true}, {49, kKeyRelease, true},  {47, kKeyPress, false},
                 {44, kKeyRelease, false}, {50, kKeyRelease, false}, {46, kKeyHeldOneSecond, false}};
    for (const auto& c : cases) {
        // The answer is 1 even for keys that send nothing, so only the output lines tell the cases
        // apart.
        EXPECT_EQ(View().KeyHandle(c.key, c.state), 1);
        const auto lines = TakeLines();
        const std::vector<std::string> want =
            c.sent ? std::vector<std::string>{"msg @swc 9002 " + std::to_string(c.key) + " 0 0"}
                   : std::vector<std::string>{};
        EXPECT_EQ(lines, want) << "key " << int(c.key) << " state " << int(c.state);
    }
}

TEST_F(SwcViewTest, WrongArgumentCountsAreRefused) {
    // Both too few and too many arguments must fail before the method acts, hence the empty
    // request queue at the end.
    EXPECT_EQ(Swc(u"SwcOpenView"), std::nullopt);
    EXPECT_EQ(Swc(u"SetSwcKeyID", {Int(0)}), std::nullopt);
    EXPECT_EQ(Swc(u"StartSwcPin", {Int(0), Int(1), Int(2)}), std::nullopt);
    EXPECT_EQ(Swc(u"ResetSwcSimple", {Int(0)}), std::nullopt);
    EXPECT_TRUE(Take().empty());
}

}  // namespace
