// The anti-theft lock screen: the password check with its failure count, master code and limiter,
// switching the lock on and off, and the key guard of the UI manager while the screen is up.
#include "app/antitheft/pwd_lock_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/program.h"
#include "app/ui/key_globals.h"
#include "platform/ini/ini_file.h"
#include "platform/os/fake_clock.h"
#include "tests/app/settings/settings_page_fixture.h"

namespace {

using namespace settings_test;

constexpr uint8_t kSourceStart = 5;
constexpr uint8_t kKeyRequest = 12;
constexpr uint8_t kSetSetting = 24;
constexpr uint32_t kLockOn = 1u << 5;
constexpr char16_t kSystemIni[] = u"\\FlashDisk\\TK58\\system.ini";

const Request kGoodBeep{kKeyRequest, {165, 0, 0, 0, 0}};
const Request kErrorBeep{kKeyRequest, {165, 1, 0, 0, 0}};

// Runs the real lock view on a fake clock, so limiter waits pass by advancing m_clock. The factory
// hands out a plain ViewBase for every other kind, which keeps other screens out of the results.
class PwdLockViewTest : public SettingsPageTest {
protected:
    void SetUp() override {
        SettingsPageTest::SetUp();
        m_screen.emplace(m_device->Path(), u"LockTestWindow");
        ASSERT_TRUE(m_screen->Ok());
        m_ui = std::make_unique<UI>([this](ViewKind kind) -> std::unique_ptr<ViewBase> {
            if (kind == ViewKind::Lock) return std::make_unique<PwdLockView>(&m_clock);
            return std::make_unique<ViewBase>();
        });
        g_pUI = m_ui.get();
        g_bBeepGate = 1;
        // Drops whatever set-up queued, so that QueuedEvents reports only what the test caused.
        m_root->m_pEventQueue->QueueFlush();
    }
    void TearDown() override {
        g_bBeepGate = 0;
        SettingsPageTest::TearDown();
    }

    PwdLockView& View() { return *dynamic_cast<PwdLockView*>(m_ui->m_pPwdLockView); }
    std::optional<int32_t> Lock(const char16_t* method, std::vector<ScriptValue> args) {
        return Call(u"PwdLockView", method, std::move(args));
    }
    // With unlock 1 a right entry passes the screen and the lock stays on; with 0 it switches the
    // lock off. The length is checked too: the right digits with length 3 are refused.
    std::optional<int32_t> Compare(int32_t unlock, int32_t password, int32_t length = 4) {
        return Lock(u"GaftPwdCompare", {Int(unlock), Int(password), Int(length)});
    }
    // Writes the settings directly, so no request is sent and the view does not learn of it.
    void Locked(uint16_t password, uint8_t failures = 0) {
        Settings().dwGeneralFlags |= kLockOn;
        Settings().wAntiTheftPassword = password;
        Settings().byAntiTheftFailCount = failures;
    }
    // Settings group 3 as the MCU gets it: B4 bit 5 the lock, B5 B6 the password, B7 the failures.
    Request Group3() {
        // Built from the settings at the time of the call, so call it after the step under test.
        // The password goes high byte first: 1234 is 0x04D2 and gives 04 D2.
        const SYSTEM_SETTINGS& s = Settings();
        return {kSetSetting,
                {3, 0, 0, 0, static_cast<uint8_t>((s.dwGeneralFlags & kLockOn) ? 0x20 : 0),
                 static_cast<uint8_t>(s.wAntiTheftPassword >> 8), static_cast<uint8_t>(s.wAntiTheftPassword),
                 s.byAntiTheftFailCount}};
    }
    // Reading empties the queue, so a second call returns only newer events.
    std::vector<uint8_t> QueuedEvents() {
        std::vector<uint8_t> codes;
        uint8_t event[kUIEventSize];
        while (m_root->m_pEventQueue->QueueOutCopy(event, sizeof event)) codes.push_back(event[kUIEventCode]);
        return codes;
    }

    platform::os::FakeClock m_clock{1000};
};

TEST_F(PwdLockViewTest, CheckCountsFailuresAndLetsThePasswordOrTheMasterCodeThrough) {
    ASSERT_TRUE(platform::ini::WritePrivateString(u"Service", u"AntiTheftMasterCode", u"8642", kSystemIni));
    // The table shows the layout of the failure byte: the low seven bits count and stop at 127,
    // and 0x80 marks a passed entry. So 3 becomes 0x83 on a pass, 0x85 becomes 0x86 on a failure,
    // and 0xFF stays. Processor type 2 sets no mark and queues an event instead of sending the
    // start report.
    struct Case {
        const char* what;
        uint8_t chip;
        uint8_t failuresBefore;
        int32_t unlock, password, length;
        int32_t answer;
        uint8_t failuresAfter;
        bool lockAfter;
        bool startReport;
        bool menuEvent;
    } cases[] = {
        {"right digits, length 3", 1, 0, 1, 1234, 3, 0, 1, true, false, false},
        {"wrong password", 1, 4, 1, 1111, 4, 0, 5, true, false, false},
        {"only the low 16 bits match", 1, 0, 1, 65536 + 1234, 4, 0, 1, true, false, false},
        {"negative entry", 1, 0, 1, -1, 4, 0, 1, true, false, false},
        {"126 failures", 1, 126, 1, 1, 4, 0, 127, true, false, false},
        {"127 failures stay", 1, 127, 1, 1, 4, 0, 127, true, false, false},
        {"failures beside the passed mark", 1, 0x85, 1, 1, 4, 0, 0x86, true, false, false},
        {"0xFF stays", 1, 0xFF, 1, 1, 4, 0, 0xFF, true, false, false},
        {"password passes", 1, 3, 1, 1234, 4, 1, 0x83, true, true, false},
        {"master code passes", 0, 0, 1, 8642, 4, 1, 0x80, true, true, false},
        {"processor type 2 opens screen 95", 2, 0, 1, 1234, 4, 1, 0, true, false, true},
        {"unlock 0 switches the lock off", 1, 2, 0, 1234, 4, 1, 2, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings().Audio.byAspChipType = c.chip;
        Settings().dwGeneralFlags = 0;
        Locked(1234, c.failuresBefore);
        EXPECT_EQ(Compare(c.unlock, c.password, c.length), c.answer);
        EXPECT_EQ(Settings().byAntiTheftFailCount, c.failuresAfter);
        EXPECT_EQ((Settings().dwGeneralFlags & kLockOn) != 0, c.lockAfter);

        // The order matters: start report first, then group 3, then the beep. Group 3 is expected
        // even where the count stays at 127.
        std::vector<Request> want;
        if (c.startReport) want.push_back({kSourceStart, {0}});
        want.push_back(Group3());
        want.push_back(c.answer ? kGoodBeep : kErrorBeep);
        const auto got = Take();
        EXPECT_EQ(got, want) << Describe(got);
        EXPECT_EQ(QueuedEvents(), c.menuEvent ? std::vector<uint8_t>{kViewAfterLock} : std::vector<uint8_t>{});
        // Each case starts with a fresh limiter record: one success clears the failures.
        Settings().dwGeneralFlags |= kLockOn;
        ASSERT_EQ(Compare(1, 1234), 1);
        Take();
        QueuedEvents();
    }
}

TEST_F(PwdLockViewTest, WithoutAConfiguredMasterCodeNoFixedNumberPasses) {
    Locked(1234);
    // Three wrong entries stay below the five that start a wait, so each one is really compared
    // and not just refused by the limiter.
    for (int32_t code : {0, 8642, 9999}) EXPECT_EQ(Compare(1, code), 0) << code;
    ASSERT_TRUE(platform::ini::WritePrivateString(u"Service", u"AntiTheftMasterCode", u"123456", kSystemIni));
    // An hour rules out a limiter wait as the reason for the refusal that follows.
    m_clock.Advance(60 * 60 * 1000);
    EXPECT_EQ(Compare(1, 123456), 0) << "a master code of more than four digits is none";
}

TEST_F(PwdLockViewTest, GuessingWaitsAfterFiveFailuresAndTheWaitDoubles) {
    Locked(1234);
    // Tries 1000 to 1004, none of which is the password; the fifth failure starts a wait of 30 s.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Compare(1, 1000 + i), 0);
    EXPECT_EQ(Settings().byAntiTheftFailCount, 5);
    Take();

    EXPECT_EQ(Compare(1, 1234), 0) << "during the wait even the password fails";
    EXPECT_EQ(Settings().byAntiTheftFailCount, 5) << "and is not counted";
    // The count did not change, so no settings group goes out, only the error beep.
    EXPECT_EQ(Take(), std::vector<Request>{kErrorBeep});

    m_clock.Advance(30'000);
    // The first wait has just ended, so this entry is compared again, and its failure starts the
    // second wait.
    EXPECT_EQ(Compare(1, 1), 0);
    m_clock.Advance(59'999);
    EXPECT_EQ(Compare(1, 1234), 0) << "the second wait is 60 s";
    // Completes exactly 60,000 ms. The password passing here also shows that the refused try one
    // millisecond earlier did not restart the wait.
    m_clock.Advance(1);
    EXPECT_EQ(Compare(1, 1234), 1);
    EXPECT_EQ(Compare(0, 1), 0) << "a pass ends the waits";
}

TEST_F(PwdLockViewTest, LockGoesOnOnlyWhenOffAndOffOnlyWithThePassword) {
    ASSERT_TRUE(platform::ini::WritePrivateString(u"Service", u"AntiTheftMasterCode", u"8642", kSystemIni));
    // 10000 is the first number with five digits, and 65536 + 1234 would turn into 1234 if it were
    // cut to 16 bits before the range check.
    for (int32_t bad : {-1, 10000, 65536 + 1234}) EXPECT_EQ(Lock(u"SetGaftPwdLock", {Int(bad)}), 0) << bad;
    EXPECT_TRUE(Take().empty());

    EXPECT_EQ(Lock(u"SetGaftPwdLock", {Int(1234)}), 1);
    EXPECT_EQ(Settings().wAntiTheftPassword, 1234);
    auto sent = Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Request{kSetSetting, {3, 0, 0, 0, 0x20, 0x04, 0xD2, 0}}));

    EXPECT_EQ(Lock(u"SetGaftPwdLock", {Int(5555)}), 0) << "a lock that is on keeps its password";
    EXPECT_EQ(Settings().wAntiTheftPassword, 1234);
    // In turn: wrong digits, a short length, the master code, which passes the screen but does not
    // switch the lock off, and a number whose low 16 bits alone match.
    const struct {
        int32_t password, length;
    } refused[] = {{1111, 4}, {1234, 3}, {8642, 4}, {65536 + 1234, 4}};
    for (const auto& r : refused)
        EXPECT_EQ(Lock(u"ClearGaftPwdLock", {Int(r.password), Int(r.length)}), 0) << r.password;
    EXPECT_TRUE(Take().empty()) << "a refused switch-off sends nothing";
    EXPECT_NE(Settings().dwGeneralFlags & kLockOn, 0u);

    EXPECT_EQ(Lock(u"ClearGaftPwdLock", {Int(1234), Int(4)}), 1);
    EXPECT_EQ(Settings().dwGeneralFlags & kLockOn, 0u);
    EXPECT_EQ(Take(), std::vector<Request>{Group3()});
}

TEST_F(PwdLockViewTest, ScreenHoldsTheKeysUntilAnEntryPasses) {
    View().OpenView();
    EXPECT_NE(Settings().dwMpuStatus & kMpuAntiTheft, 0u);
    // The press gets 0, the answer that leaves a key to the global handling, while the release
    // gets 1.
    EXPECT_EQ(View().KeyHandle(16, kKeyPress), 0);
    EXPECT_EQ(View().KeyHandle(16, kKeyRelease), 1);

    // HoldsKeys needs three things at once: this screen showing, the lock on, and no passed entry
    // since OpenView. The steps below change one at a time.
    m_ui->ViewID = kViewPwdLock;
    EXPECT_FALSE(View().HoldsKeys()) << "lock off";
    Locked(1234);
    EXPECT_TRUE(View().HoldsKeys());
    m_ui->ViewID = 70;
    EXPECT_FALSE(View().HoldsKeys()) << "another screen";
    m_ui->ViewID = kViewPwdLock;

    // A held key does nothing: the panel's Home key would have left the screen.
    g_byKeySource = 1;
    // Goes through the UI manager instead of the view, because the guard under test sits there.
    m_ui->KeyProc(16, kKeyRelease);
    g_byKeySource = 0;
    EXPECT_EQ(m_ui->ViewID, kViewPwdLock);
    EXPECT_TRUE(Take().empty());

    ASSERT_EQ(Compare(0, 1234), 1);
    // The call above cleared the lock flag; without setting it again HoldsKeys would be false for
    // that reason alone.
    Locked(1234);
    EXPECT_TRUE(View().HoldsKeys()) << "unlock 0 switches the lock off but leaves the screen holding";
    // A pass with unlock 1 leaves the lock on, so the next check sees the effect of the pass
    // itself.
    ASSERT_EQ(Compare(1, 1234), 1);
    EXPECT_FALSE(View().HoldsKeys());
    View().OpenView();
    EXPECT_TRUE(View().HoldsKeys()) << "a new lock screen holds again";
}

}  // namespace
