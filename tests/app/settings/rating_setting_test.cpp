/*
 * Drives the script object RatingSetting together with the ParentalPassword instance behind it, on
 * a fake clock. The password bytes and the flag that one is set live in the settings block and go
 * out in group 0, while the failure count is kept in ParentalPassword. Replacing or clearing a
 * password needs a successful VerifyPassword shortly before, so several tests are sequences in
 * which each call depends on the ones before it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings/parental_password.h"
#include "platform/os/device_path.h"
#include "platform/os/fake_clock.h"
#include "platform/uiengine/ui_engine.h"
#include "tests/app/settings/settings_page_fixture.h"

namespace {

using namespace settings_test;

// The clock counts milliseconds.
constexpr uint32_t kSecond = 1000;

// With the group number at index 0, index 10 of the result is the byte the tests below call B10.
std::vector<uint8_t> Group0(const SYSTEM_SETTINGS& s) {
    uint8_t bytes[settings_layout::kMaxGroupBytes + 1] = {0};
    const size_t n = settings_layout::PackGroup(s, 0, bytes + 1);
    return std::vector<uint8_t>(bytes, bytes + 1 + n);
}

class RatingSettingTest : public SettingsPageTest {
protected:
    // ParentalPassword is one instance shared by the tests, so a proof or failure count left by
    // one would change the next. It is reset after the base has built the settings block and again
    // before the base takes it down.
    void SetUp() override {
        SettingsPageTest::SetUp();
        ParentalPassword::Instance().Reset();
    }
    void TearDown() override {
        ParentalPassword::Instance().Reset();
        SettingsPageTest::TearDown();
    }
    std::optional<int32_t> Rating(const char16_t* method, std::vector<ScriptValue> args = {}) {
        return Call(u"RatingSetting", method, std::move(args));
    }
    // The device path resolves to a host file, whose folders are created first. Mode "w" replaces
    // the earlier text, so a test can write several variants in turn. A failed ASSERT leaves only
    // this helper, not the calling test.
    void WriteSystemIni(const std::string& text) {
        const auto host = platform::os::ResolveDevicePath(std::string_view("\\FlashDisk\\TK58\\system.ini"));
        ASSERT_TRUE(host);
        std::filesystem::create_directories(std::filesystem::path(*host).parent_path());
        FILE* f = std::fopen(host->c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    // A password set from no password (no proof needed).
    void SetFirstPassword(int32_t digits) {
        // The leading 1 of a six-digit argument means "set", so 1234 is passed as 101234;
        // arguments from 0 to 99999 clear instead. Take then drops the request, so that tests
        // count only their own.
        ASSERT_EQ(Rating(u"SetPassword", {Int(100000 + digits)}), 1);
        Take();
    }
    // Bit 2 tells whether a password is set, separately from the stored digits.
    bool PasswordFlag() { return (Settings().wGroup0Flags & 4u) != 0; }

    platform::os::ScopedFakeClock m_clock{5000};
};

TEST_F(RatingSettingTest, ItemsStoreWhatGroupZeroCarriesAndEveryItemSendsIt) {
    struct Case {
        const char* what;
        int32_t item;
        int32_t value;
        int32_t answer;  // of the getter afterwards
    };
    // The value 0x8D loses its top bit and is stored as 0x0D, and the getter answers only the low
    // three bits of that, 5. Item 9 changes nothing, yet it answers 1 and queues group 0 like the
    // others.
    const Case cases[] = {
        {"rating level", 1, 5, 5},      {"rating level cut to the seven bits group 0 carries", 1, 0x8D, 5},
        {"system number", 3, 200, 200}, {"item 4 takes the lowest bit", 4, 3, 1},
        {"item 4 off", 4, 2, 0},        {"an item outside the table still sends", 9, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Rating(u"SetRatingSeleted", {Int(c.item), Int(c.value)}), 1);
        const std::vector<Request> expected = {{24, Group0(Settings())}};
        EXPECT_EQ(Take(), expected);
        EXPECT_EQ(Rating(u"GetRatingSeleted", {Int(c.item)}), c.answer);
    }
    EXPECT_EQ(Settings().byRatingLevel, 0x0D);  // the seven bits, not the whole value
    // The top bit of this byte is the password flag. No password is set here, so the byte equals
    // the rating level.
    EXPECT_EQ(Group0(Settings())[10], 0x0D);
    // Item 4's bit is not carried by group 0.
    ASSERT_EQ(Rating(u"SetRatingSeleted", {Int(4), Int(1)}), 1);
    EXPECT_EQ(Settings().wGroup0Flags, 1u << 4);
    EXPECT_EQ(Take().at(0).data, Group0(SYSTEM_SETTINGS{Settings()}));
    // 0x7E ends in binary 110, so the getter answers 6.
    Settings().byRatingLevel = 0x7E;
    EXPECT_EQ(Rating(u"GetRatingSeleted", {Int(1)}), 6);
}

TEST_F(RatingSettingTest, GetPasswordTellsOnlyWhetherOneIsSet) {
    // The answer is 10000 without a password and 110000 with one; the digits themselves are not
    // given out.
    EXPECT_EQ(Rating(u"GetPassword"), 10000);
    SetFirstPassword(1234);
    // Two decimal digits are packed per byte, so 1234 becomes 0x12 and 0x34, and the third byte
    // stays 0.
    EXPECT_EQ(Settings().abyParentalPassword[0], 0x12);
    EXPECT_EQ(Settings().abyParentalPassword[1], 0x34);
    EXPECT_EQ(Settings().abyParentalPassword[2], 0);
    EXPECT_TRUE(PasswordFlag());
    EXPECT_EQ(Rating(u"GetPassword"), 110000);
    EXPECT_EQ(Rating(u"GetSuperPassword"), -1);
    // The stored bytes are what group 0 carries in B10 to B12.
    const std::vector<uint8_t> group = Group0(Settings());
    // B10 is shared: the top bit is the password flag and the lower seven bits are the rating
    // level.
    EXPECT_EQ(group[10] & 0x80, 0x80);
    EXPECT_EQ(group[11], 0x12);
    EXPECT_EQ(group[12], 0x34);
}

TEST_F(RatingSettingTest, ASetPasswordChangesOnlyWithinTheProofWindowAndTheProofIsUsedUp) {
    SetFirstPassword(1234);
    struct Step {
        const char* what;
        uint32_t advance;
        const char16_t* method;
        int32_t arg;
        int32_t answer;
        bool sends;
    };
    // The steps share one password and one clock, so their order matters. A proof holds for 120
    // seconds inclusive: a change after 119 or 120 seconds is accepted and one after 121 is
    // refused. An accepted change uses the proof up, which is why clearing right after setting
    // 7777 fails until 7777 is verified.
    const Step steps[] = {
        {"clearing without proof", 0, u"SetPassword", 0, 0, false},
        {"replacing without proof", 0, u"SetPassword", 105555, 0, false},
        {"a wrong password is no proof", 0, u"VerifyPassword", 4321, 0, false},
        {"still no proof", 0, u"SetPassword", 0, 0, false},
        {"the right password", 0, u"VerifyPassword", 1234, 1, false},
        {"clears within the window", 119 * kSecond, u"SetPassword", 0, 1, true},
        {"no password: setting the first needs none", 0, u"SetPassword", 107777, 1, true},
        {"the proof was used up", 0, u"SetPassword", 0, 0, false},
        {"the new password", 0, u"VerifyPassword", 7777, 1, false},
        {"the window has passed", 121 * kSecond, u"SetPassword", 0, 0, false},
        {"verified again", 0, u"VerifyPassword", 7777, 1, false},
        {"at the end of the window", 120 * kSecond, u"SetPassword", 108888, 1, true},
        {"the old password no longer passes", 0, u"VerifyPassword", 7777, 0, false},
        {"the new one does", 0, u"VerifyPassword", 8888, 1, false},
        {"a negative argument", 0, u"SetPassword", -1, 0, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The clock moves before the call, so the advance is the time since the previous step.
        m_clock->Advance(s.advance);
        EXPECT_EQ(Rating(s.method, {Int(s.arg)}), s.answer);
        // Verifying and refused changes queue nothing. Taking the requests here also empties the
        // queue for the next step.
        EXPECT_EQ(Take().size(), s.sends ? 1u : 0u);
    }
    EXPECT_TRUE(PasswordFlag());
    // The password is still 8888, so the negative argument neither cleared nor replaced it.
    EXPECT_EQ(Settings().abyParentalPassword[0], 0x88);
}

TEST_F(RatingSettingTest, ClearingKeepsTheDigitsAndRaisesNoFlag) {
    SetFirstPassword(4567);
    ASSERT_EQ(Rating(u"VerifyPassword", {Int(4567)}), 1);
    // 99999 is the largest argument that clears. The flag drops, but the digits 4567 stay in the
    // block as 0x45 and 0x67, so code must look at the flag and not at the bytes to learn whether
    // a password is set.
    ASSERT_EQ(Rating(u"SetPassword", {Int(99999)}), 1);
    EXPECT_FALSE(PasswordFlag());
    EXPECT_EQ(Settings().abyParentalPassword[0], 0x45);
    EXPECT_EQ(Settings().abyParentalPassword[1], 0x67);
    EXPECT_EQ(Rating(u"GetPassword"), 10000);
    const std::vector<Request> expected = {{24, Group0(Settings())}};
    EXPECT_EQ(Take(), expected);
    EXPECT_EQ(Group0(Settings())[10] & 0x80, 0);
    // Without a set password the kept digits pass nothing.
    EXPECT_EQ(Rating(u"VerifyPassword", {Int(4567)}), 0);
}

TEST_F(RatingSettingTest, VerificationIsLimitedAfterFiveFailures) {
    SetFirstPassword(2468);
    // The guesses run from 1111 to 1115, and the fifth failure starts a wait of 30 seconds.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Rating(u"VerifyPassword", {Int(1111 + i)}), 0) << i;
    // During the wait the right password fails without being checked.
    EXPECT_EQ(Rating(u"VerifyPassword", {Int(2468)}), 0);
    // The attempts made during the wait do not prolong it: the password is refused at 29 seconds
    // and passes at 30.
    m_clock->Advance(29 * kSecond);
    EXPECT_EQ(Rating(u"VerifyPassword", {Int(2468)}), 0);
    m_clock->Advance(1 * kSecond);
    EXPECT_EQ(Rating(u"VerifyPassword", {Int(2468)}), 1);
    // Out-of-range entries count as wrong guesses.
    for (int32_t wrong : {-1, 10000, 102468, 1111, 2222})
        EXPECT_EQ(Rating(u"VerifyPassword", {Int(wrong)}), 0);
    // The count is five and not ten, because the earlier failures no longer count once the
    // password has passed. The fifth new failure starts a full wait again.
    EXPECT_EQ(ParentalPassword::Instance().Limiter().Failures(), 5u);
    EXPECT_EQ(ParentalPassword::Instance().Limiter().WaitLeftMs(), 30 * kSecond);
}

TEST_F(RatingSettingTest, TheMasterNumberPassesOnlyWhenTheUnitConfiguresOne) {
    SetFirstPassword(1357);
    struct Case {
        const char* ini;
        int32_t typed;
        int32_t answer;
    };
    // A configured number passes beside the password and does not replace it. Leading zeros are
    // accepted in the file, so 0042 matches a typed 42. A value with five digits or with a letter
    // gives no master number at all, not a shortened one.
    const Case cases[] = {
        {"", 4321, 0},
        {"[Service]\nParentalMasterCode=4321\n", 4321, 1},
        {"[Service]\nParentalMasterCode=4321\n", 1357, 1},  // the password still passes
        {"[Service]\nParentalMasterCode=4321\n", 4322, 0},
        {"[Service]\nParentalMasterCode=0042\n", 42, 1},
        {"[Service]\nParentalMasterCode=43210\n", 4321, 0},  // not four digits: no master number
        {"[Service]\nParentalMasterCode=43a1\n", 4301, 0},
        {"[Service]\nParentalMasterCode=\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        WriteSystemIni(c.ini);
        // The file is in place before the reset, so the check that follows works with this row's
        // text and with no failures left from earlier rows.
        ParentalPassword::Instance().Reset();
        EXPECT_EQ(Rating(u"VerifyPassword", {Int(c.typed)}), c.answer);
    }
}

TEST_F(RatingSettingTest, ResetDestroysTheScreensRestoresAndAsksTheMcu) {
    MakeUi();
    m_ui->DefaultView = 5;
    auto& engine = platform::uiengine::UIEngine::Instance();
    std::vector<std::string> lines;
    engine.SetOutputSink([&](const std::string& line) { lines.push_back(line); });
    ASSERT_NE(m_root->m_pEventQueue, nullptr);
    uint8_t slot[kQueueSlotSize];
    // Events queued before the call are thrown away, so a reset event found below must come from
    // ResetSetting.
    while (m_root->m_pEventQueue->QueueOutCopy(slot, sizeof slot)) {
    }
    EXPECT_EQ(Rating(u"ResetSetting"), 1);
    engine.SetOutputSink(nullptr);
    // The window of the default view, 5, is destroyed first, then window 70.
    EXPECT_EQ(lines, (std::vector<std::string>{"layout DestroyWindow 5", "layout DestroyWindow 70"}));
    // The MCU is asked last to restore its settings.
    const std::vector<Request> sent = Take();
    ASSERT_FALSE(sent.empty());
    // Only the last request is compared, since others may be queued ahead of it.
    EXPECT_EQ(sent.back(), (Request{12, {164, 0, 0, 0, 0}}));
    // The library reset its sources' data and posted the reset event 0.
    bool resetPosted = false;
    // The queue is searched to its end because the reset event need not be the first one in it.
    while (m_root->m_pEventQueue->QueueOutCopy(slot, sizeof slot)) {
        resetPosted = resetPosted || (slot[0] == kDefaultResetEvent && slot[1] == 0);
    }
    EXPECT_TRUE(resetPosted);
}

}  // namespace
