/*
 * Drives the Bluetooth settings page through its script methods and follows each call to its
 * effects: the stored settings, the group 1 frame that is sent, and the journal of a fake
 * Bluetooth library or the level of a board line. The fixture points the program folder at the
 * fake before the pages are set up, then picks the module type whose microphone goes through the
 * library. The tests cover the switch items, the getter and the pair code, including values that
 * are refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bluetooth/fake_bluetooth_controls.h"
#include "platform/board/board.h"
#include "platform/os/program_folder.h"
#include "protocol/bt/bt_data.h"
#include "tests/app/settings/settings_page_fixture.h"

namespace {

using namespace settings_test;

constexpr uint32_t kMicLine = 0x20019;

// Puts the group number in front of the data bytes, so {0x15, 0} becomes {1, 0x15, 0}.
std::vector<uint8_t> Group1(std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), 1);
    return bytes;
}

// The settings pages over a root whose Bluetooth face talks to the library's test fake.
class BTSettingTest : public SettingsPageTest {
protected:
    void SetUp() override {
        // Back to the default first, because the path below is built from the current folder.
        platform::os::SetProgramFolder("");
        const std::string folder = platform::os::ProgramFolder() + "fake_bluetooth/all/";
        ASSERT_TRUE(m_fake.Load(folder + "Bluetooth.so")) << folder;
        // Has to come before the base SetUp, so that the root finds the fake library when it is
        // set up; the two asserts after it confirm that.
        platform::os::SetProgramFolder(folder);
        SettingsPageTest::SetUp();
        ASSERT_NE(m_root->m_pBTData, nullptr);
        ASSERT_TRUE(m_root->m_pBTData->Has(CBTData::kSendPINCodeCmd));
        m_fake.FakeBluetoothReset(true, 0, u"fake");
        // The module type that switches its microphone through the library.
        m_root->m_pBTData->m_byModuleType = 2;
    }
    // The pages go first, while the folder they were set up with is still in force.
    void TearDown() override {
        SettingsPageTest::TearDown();
        platform::os::SetProgramFolder("");
    }
    // Without a value when the method refuses the argument count, otherwise the method's own
    // answer.
    std::optional<int32_t> Get(int32_t item) { return Call(u"BTSetting", u"GetBTSeleted", {Int(item)}); }
    std::optional<int32_t> Set(int32_t item, int32_t value) {
        return Call(u"BTSetting", u"SetBTSeleted", {Int(item), Int(value)});
    }
    std::string Journal() { return m_fake.FakeBluetoothJournal(); }
    std::string PinText() {
        uint32_t size = 0;
        // The record comes with its size, which sets the length of the text. No record gives an
        // empty string.
        const uint8_t* p = m_fake.FakeBluetoothRecord("SendPINCodeCmd", &size);
        return p ? std::string(reinterpret_cast<const char*>(p), size) : "";
    }

    platform::bluetooth::FakeBluetoothControls m_fake;
};

TEST_F(BTSettingTest, EachItemStoresItsBitsSendsGroupOneAndTellsTheLibrary) {
    struct Case {
        const char* what;
        // The whole word is given before and after, so a change to a neighbouring bit fails the
        // case too.
        uint16_t before;
        int32_t item;
        int32_t value;
        uint16_t after;  // wBTSettings
        std::string journal;
    };
    // Items 0 to 3 use the bits of their own number, items 6 and 7 use bits 4 and 5 inverted.
    // Switching item 0 off in 0x3F leaves 0x3E, and item 6 set to 0 stores 0x10. The journal for
    // item 7 shows the stored bit: value 1 clears 0x20 and the library is told 0. Item 6 has no
    // call to the library.
    const Case cases[] = {
        {"power-on", 0, 0, 1, 0x01, "SetPowerOnSetting 1\n"},
        {"power-on off", 0x3F, 0, 0, 0x3E, "SetPowerOnSetting 0\n"},
        {"auto connect from any non-zero value", 0, 1, 7, 0x02, "SetAutoConnectSetting 1\n"},
        {"auto answer", 0x04, 2, 0, 0x00, "SetAutoAnswerSetting 0\n"},
        {"microphone takes the lowest bit", 0x08, 3, 2, 0x00, "SetMicrophoneSetting 0\n"},
        {"microphone on", 0, 3, 3, 0x08, "SetMicrophoneSetting 1\n"},
        {"item 6 stored inverted", 0, 6, 0, 0x10, ""},
        {"item 6 on clears the bit", 0x10, 6, 1, 0x00, ""},
        {"ring tone stored inverted, the library gets the stored bit", 0x20, 7, 1, 0x00,
         "SetToneSelectSetting 0\n"},
        {"ring tone", 0, 7, 0, 0x20, "SetToneSelectSetting 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings().wBTSettings = c.before;
        // Starts an empty journal, so the comparison below sees the calls of this case only.
        m_fake.FakeBluetoothReset(true, 0, u"fake");
        EXPECT_EQ(Set(c.item, c.value), 1);
        EXPECT_EQ(Settings().wBTSettings, c.after);
        // A change of one item sends the whole group, with the settings word as its first data
        // byte.
        const std::vector<Request> expected = {{24, Group1({static_cast<uint8_t>(c.after), 0, 0, 0, 0})}};
        EXPECT_EQ(Take(), expected);
        EXPECT_EQ(Journal(), c.journal);
    }
}

TEST_F(BTSettingTest, OtherModulesSwitchTheMicrophoneThroughTheBoardLine) {
    m_root->m_pBTData->m_byModuleType = 1;
    // 3 has its lowest bit set and therefore drives the line to 1, as 1 does.
    for (int32_t value : {1, 0, 3}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(Set(3, value), 1);
        EXPECT_EQ(platform::board::GpioLevel(kMicLine), static_cast<uint32_t>(value & 1));
    }
    // The library hears nothing, yet each of the three calls still sends its frame.
    EXPECT_EQ(Journal(), "");
    EXPECT_EQ(Take().size(), 3u);
}

TEST_F(BTSettingTest, GetterAnswersBitsBytesAndInvertedBits) {
    Settings().wBTSettings = 0x15;  // bits 0, 2, 4
    Settings().byBTItem4 = 9;
    Settings().byBTItem5 = 200;
    // From 0x15, items 0 to 3 read 1, 0, 1, 0. Items 4 and 5 are whole bytes. Item 6 reads 0
    // because bit 4 is set, item 7 reads 1 because bit 5 is clear.
    const int32_t answers[] = {1, 0, 1, 0, 9, 200, 0, 1};
    for (int32_t item = 0; item < 8; ++item) EXPECT_EQ(Get(item), answers[item]) << item;
    EXPECT_EQ(Get(8), 0);
    EXPECT_EQ(Get(-1), 0);
    EXPECT_EQ(Set(8, 1), 0);
    // Cut to a byte, 0x1FF is stored as 0xFF. This is the only call here that sends, as item 8 was
    // refused.
    EXPECT_EQ(Set(4, 0x1FF), 1);
    EXPECT_EQ(Settings().byBTItem4, 0xFF);
    const std::vector<Request> expected = {{24, Group1({0x15, 0, 0, 0xFF, 200})}};
    EXPECT_EQ(Take(), expected);
}

TEST_F(BTSettingTest, PairCodeIsStoredAsFourBcdDigitsAndHandedOnAsText) {
    struct Case {
        int32_t code;
        uint8_t bcd0, bcd1;
        const char* text;
    };
    // Each byte holds two decimal digits, the higher pair first: 1234 becomes 0x12 and 0x34, 73
    // becomes 0x00 and 0x73.
    const Case cases[] = {
        {7, 0x00, 0x07, "0007"},    {73, 0x00, 0x73, "0073"}, {1234, 0x12, 0x34, "1234"},
        {9999, 0x99, 0x99, "9999"}, {0, 0x00, 0x00, "0000"},  {1000, 0x10, 0x00, "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        m_fake.FakeBluetoothReset(true, 0, u"fake");
        EXPECT_EQ(Call(u"BTSetting", u"SetBTPairCode", {Int(c.code)}), 1);
        EXPECT_EQ(Settings().abyBTPairCode[0], c.bcd0);
        EXPECT_EQ(Settings().abyBTPairCode[1], c.bcd1);
        const std::vector<Request> expected = {{24, Group1({0, c.bcd0, c.bcd1, 0, 0})}};
        EXPECT_EQ(Take(), expected);
        // The library gets four characters with leading zeros, while the getter turns the digits
        // back into a number: 7 is "0007" here and 7 below.
        EXPECT_EQ(PinText(), c.text);
        EXPECT_EQ(Call(u"BTSetting", u"GetBTPairCode"), c.code);
    }
}

TEST_F(BTSettingTest, PairCodeWithoutFourDigitsIsRefused) {
    ASSERT_EQ(Call(u"BTSetting", u"SetBTPairCode", {Int(42)}), 1);
    // Drops the frame and journal of the accepted code 42, so anything found later would come from
    // a refused one.
    Take();
    m_fake.FakeBluetoothReset(true, 0, u"fake");
    // -9999 has four digits but is refused for its sign; the stored 42 must survive each attempt.
    for (int32_t code : {10000, -1, -9999, 123456}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Call(u"BTSetting", u"SetBTPairCode", {Int(code)}), 0);
        EXPECT_EQ(Call(u"BTSetting", u"GetBTPairCode"), 42);
    }
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Journal(), "");
    // A wrong argument count yields no value at all, unlike a refused code, which answers 0.
    EXPECT_FALSE(Call(u"BTSetting", u"SetBTPairCode", {}).has_value());
    EXPECT_FALSE(Call(u"BTSetting", u"SetBTSeleted", {Int(1)}).has_value());
}

}  // namespace
