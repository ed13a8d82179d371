/*
 * Drives the general settings page through its script methods, mostly by two tables indexed by
 * item number. The getter table fills the settings block and expects a stored value, 255 for an
 * item that is not shown, or 0. The setter table expects an answer, the exact frames sent and a
 * look at the block afterwards. Both loops clear the block before each case, so no case depends on
 * another. The remaining tests follow effects outside the block: layout messages, the backlight,
 * the microphone line, and calls without a block.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/board/board.h"
#include "platform/uiengine/ui_engine.h"
#include "tests/app/settings/settings_page_fixture.h"

namespace {

using namespace settings_test;

using Prepare = void (*)(SYSTEM_SETTINGS&);
// Leaves the block all zero. Being a real function, it lets the loops call prepare without a null
// check.
void Nothing(SYSTEM_SETTINGS&) {}

// Shorthands for the two item methods. Both give no value when the argument count is refused,
// which differs from an answer of 0.
class GeneralSettingTest : public SettingsPageTest {
protected:
    std::optional<int32_t> Get(int32_t item) {
        return Call(u"GeneralSetting", u"GetGeneralSeleted", {Int(item)});
    }
    std::optional<int32_t> Set(int32_t item, int32_t value) {
        return Call(u"GeneralSetting", u"SetGeneralSeleted", {Int(item), Int(value)});
    }
};

struct GetCase {
    const char* what;
    Prepare prepare;
    // Module and area decide whether item 5 is shown: module 2 answers 0 in area 3 and 255 in area
    // 4. The other cases leave both at 0.
    uint8_t module;
    uint8_t area;
    int32_t item;
    int32_t answer;
};

TEST_F(GeneralSettingTest, GetterAnswersTheStoredBitsOr255OrZero) {
    // Hidden items answer 255 even when their field is set, as with colour 3 or item 13 holding 9.
    // Item 4 picks its level by the mode in bits 11 and 12 of the flags: mode 2 reads the night
    // level 3, mode 0 the day level 7. For item 18 the neighbouring bits 10 and 13 are set as
    // well, and the answer must still be 3. Item 11 reads bit 6 inverted. Items outside 0 to 19
    // answer 0, not 255.
    const GetCase cases[] = {
        {"colour is not shown", [](SYSTEM_SETTINGS& s) { s.byUIColor = 3; }, 0, 0, 0, 255},
        {"area", [](SYSTEM_SETTINGS& s) { s.byRadioArea = 4; }, 0, 0, 1, 4},
        {"tuner bit hidden", [](SYSTEM_SETTINGS& s) { s.byTunerFlags = 1; }, 0, 0, 2, 255},
        {"screen off delay", [](SYSTEM_SETTINGS& s) { s.byScreenOffDelay = 2; }, 0, 0, 3, 2},
        {"dimmer day level", [](SYSTEM_SETTINGS& s) { s.byDimmerDay = 7, s.byDimmerNight = 3; }, 0, 0, 4, 7},
        {"dimmer night level",
         [](SYSTEM_SETTINGS& s) { s.byDimmerDay = 7, s.byDimmerNight = 3, s.dwGeneralFlags = 2u << 11; }, 0,
         0, 4, 3},
        {"illumination shown", Nothing, 2, 3, 5, 0},
        {"illumination hidden for module 2 in area 4", Nothing, 2, 4, 5, 255},
        {"bit 0", [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags = 1; }, 0, 0, 6, 1},
        {"item 7 is always 0", [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags = 0xFFFFFFFF; }, 0, 0, 7, 0},
        {"item 8 is always 0", [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags = 0xFFFFFFFF; }, 0, 0, 8, 0},
        {"item 9 hidden", Nothing, 0, 0, 9, 255},
        {"item 10 hidden", Nothing, 0, 0, 10, 255},
        {"option bar: 1 while bit 6 is clear", [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags = ~(1u << 6); }, 0,
         0, 11, 1},
        {"option bar: 0 while bit 6 is set", [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags = 1u << 6; }, 0, 0, 11,
         0},
        {"bit 7", [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags = 1u << 7; }, 0, 0, 12, 1},
        {"item 13 hidden", [](SYSTEM_SETTINGS& s) { s.byGeneralItem13 = 9; }, 0, 0, 13, 255},
        {"bit 8", [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags = 1u << 8; }, 0, 0, 14, 1},
        {"bit 9 clear", [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags = ~(1u << 9); }, 0, 0, 15, 0},
        {"item 16 hidden", [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags = 1u << 10; }, 0, 0, 16, 255},
        {"lock switch", [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags = 1u << 5; }, 0, 0, 17, 1},
        {"dimmer mode", [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags = 3u << 11 | 1u << 10 | 1u << 13; }, 0, 0,
         18, 3},
        {"item 19 hidden", Nothing, 0, 0, 19, 255},
        {"outside the table", [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags = 0xFFFFFFFF; }, 0, 0, 20, 0},
        {"negative item", Nothing, 0, 0, -1, 0},
    };
    for (const GetCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears whatever the case before it prepared, so an answer can only come from this case's
        // own bits.
        Settings() = SYSTEM_SETTINGS{};
        c.prepare(Settings());
        // These two belong to the root and not to the block, so the reset above does not touch
        // them.
        m_root->m_byModule = c.module;
        m_root->m_byArea = c.area;
        EXPECT_EQ(Get(c.item), c.answer);
    }
    // Asked once for the whole table: no getter call may send a frame.
    EXPECT_TRUE(Take().empty());
}

// One setter call with all it may change. A case that expects no frame lists an empty vector, so
// an unwanted frame fails it.
struct SetCase {
    const char* what;
    Prepare prepare;
    int32_t item;
    int32_t value;
    // 1 for a value taken, also when nothing had to be sent; 0 for an item or value that is
    // refused.
    int32_t answer;
    std::vector<Request> requests;  // the group frames (a group is its number then its bytes)
    // May be null where the answer and the frame say enough.
    std::function<void(const SYSTEM_SETTINGS&)> check;
};

// Builds the expected bytes of a frame for any group: Group(4, {0, 200}) gives {4, 0, 200}.
std::vector<uint8_t> Group(uint8_t n, std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), n);
    return bytes;
}

TEST_F(GeneralSettingTest, SetterStoresCutToTheFieldAndSendsItsGroup) {
    // Values are cut to the width of their field: colour 0x85 to 5, area 0x13 to 3, delay 5 to 1,
    // mode 6 to 2. The frame packs bits differently from the block. In group 3 the delay starts at
    // bit 3 of the first data byte, so 2 becomes 0x10, and flag bit 0 becomes 0x02 there. Flag
    // bits 6, 7 and 8 become 0x01, 0x02 and 0x04 of the fourth byte, but flag bit 5 becomes 0x20.
    // Mode 2 lands there as 0x80. An unchanged area sends nothing, and the lock can be switched on
    // here but not off.
    const SetCase cases[] = {
        {"colour",
         Nothing,
         0,
         5,
         1,
         {{24, Group(3, {0, 0, 5, 0, 0, 0, 0})}},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.byUIColor, 5); }},
        {"colour cut to seven bits",
         Nothing,
         0,
         0x85,
         1,
         {{24, Group(3, {0, 0, 5, 0, 0, 0, 0})}},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.byUIColor, 5); }},
        {"new area",
         [](SYSTEM_SETTINGS& s) { s.byRadioArea = 1; },
         1,
         3,
         1,
         {{24, Group(5, {3, 0, 0, 0, 0, 0})}},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.byRadioArea, 3); }},
        {"same area sends nothing",
         [](SYSTEM_SETTINGS& s) { s.byRadioArea = 3; },
         1,
         3,
         1,
         {},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.byRadioArea, 3); }},
        {"area cut to four bits equals the stored one",
         [](SYSTEM_SETTINGS& s) { s.byRadioArea = 3; },
         1,
         0x13,
         1,
         {},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.byRadioArea, 3); }},
        {"tuner bit stored inverted",
         [](SYSTEM_SETTINGS& s) { s.byTunerFlags = 1; },
         2,
         1,
         1,
         {{24, Group(5, {0, 0, 0, 0, 0, 0})}},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.byTunerFlags, 0); }},
        {"tuner bit set by 0",
         Nothing,
         2,
         0,
         1,
         {{24, Group(5, {0, 0, 0, 0, 0, 1})}},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.byTunerFlags, 1); }},
        {"screen off delay",
         Nothing,
         3,
         2,
         1,
         {{24, Group(3, {0x10, 0, 0, 0, 0, 0, 0})}},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.byScreenOffDelay, 2); }},
        {"screen off delay 5 keeps what the MCU gets",
         Nothing,
         3,
         5,
         1,
         {{24, Group(3, {0x08, 0, 0, 0, 0, 0, 0})}},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.byScreenOffDelay, 1); }},
        {"dimmer",
         Nothing,
         4,
         9,
         1,
         {{24, Group(8, {0, 0, 0, 0, 0, 9, 0})}},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.byDimmerDay, 9); }},
        {"illumination screen", Nothing, 5, 1, 1, {{24, Group(3, {0, 0, 0, 0, 0, 0, 0})}}, nullptr},
        {"bit 0",
         Nothing,
         6,
         7,
         1,
         {{24, Group(3, {0x02, 0, 0, 0, 0, 0, 0})}},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.dwGeneralFlags, 1u); }},
        {"item 7 answers 0",
         Nothing,
         7,
         1,
         0,
         {},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.dwGeneralFlags, 0u); }},
        {"item 8 answers 0", Nothing, 8, 1, 0, {}, nullptr},
        {"item 9 answers 0", Nothing, 9, 1, 0, {}, nullptr},
        {"item 10 answers 0", Nothing, 10, 1, 0, {}, nullptr},
        {"option bar inverted",
         Nothing,
         11,
         0,
         1,
         {{24, Group(3, {0, 0, 0, 0x01, 0, 0, 0})}},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.dwGeneralFlags, 1u << 6); }},
        {"bit 7",
         Nothing,
         12,
         1,
         1,
         {{24, Group(3, {0, 0, 0, 0x02, 0, 0, 0})}},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.dwGeneralFlags, 1u << 7); }},
        {"item 13",
         Nothing,
         13,
         200,
         1,
         {{24, Group(4, {0, 200})}},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.byGeneralItem13, 200); }},
        {"bit 8", Nothing, 14, 1, 1, {{24, Group(3, {0, 0, 0, 0x04, 0, 0, 0})}}, nullptr},
        {"bit 9 cleared",
         [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags = 1u << 9 | 1u; },
         15,
         0,
         1,
         {{24, Group(3, {0x02, 0, 0, 0, 0, 0, 0})}},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.dwGeneralFlags, 1u); }},
        {"bit 10", Nothing, 16, 1, 1, {{24, Group(3, {0, 0, 0, 0x10, 0, 0, 0})}}, nullptr},
        {"lock switched on",
         Nothing,
         17,
         1,
         1,
         {{24, Group(3, {0, 0, 0, 0x20, 0, 0, 0})}},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.dwGeneralFlags, 1u << 5); }},
        {"lock not switched off without the password",
         [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags = 1u << 5; },
         17,
         0,
         0,
         {},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.dwGeneralFlags, 1u << 5); }},
        {"dimmer mode",
         Nothing,
         18,
         6,
         1,
         {{24, Group(3, {0, 0, 0, 0x80, 0, 0, 0})}},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.dwGeneralFlags, 2u << 11); }},
        {"microphone bit inverted",
         Nothing,
         19,
         0,
         1,
         {{24, Group(1, {0x08, 0, 0, 0, 0})}},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.wBTSettings, 1u << 3); }},
        {"outside the table",
         Nothing,
         20,
         1,
         0,
         {},
         [](const SYSTEM_SETTINGS& s) { EXPECT_EQ(s.dwGeneralFlags, 0u); }},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.what);
        Settings() = SYSTEM_SETTINGS{};
        // The reset above wipes the status too, so the startup mark is set again for each case. It
        // precedes prepare, which has the last word on the block.
        Settings().dwSysStatus = kSysStartupDone;
        c.prepare(Settings());
        EXPECT_EQ(Set(c.item, c.value), c.answer);
        // Taken once and kept, since the list is needed both for the comparison and for the text
        // of a failure.
        const auto requests = Take();
        EXPECT_EQ(requests, c.requests) << Describe(requests);
        if (c.check) c.check(Settings());
    }
}

TEST_F(GeneralSettingTest, AWidthCutValueReadsBackAsTheMcuKeepsIt) {
    const struct {
        int32_t item;
        int32_t value;
        // Delay and mode keep two bits: 5 is binary 101 and reads back as 1, 7 as 3. The area
        // keeps four bits, so 0x25 reads back as 5.
        int32_t answer;
    } cases[] = {{3, 5, 1}, {3, 7, 3}, {1, 0x25, 5}, {18, 5, 1}};
    for (const auto& c : cases) {
        // Starts from another area than the one being set, so the 5 read back is the work of this
        // call.
        Settings().byRadioArea = 0;
        ASSERT_EQ(Set(c.item, c.value), 1);
        EXPECT_EQ(Get(c.item), c.answer) << "item " << c.item << " value " << c.value;
    }
}

TEST_F(GeneralSettingTest, ColourChangeTellsTheLayoutOnlyWhenItChanged) {
    // The layout has to exist before its element can be looked up by name below.
    MakeUi();
    auto& engine = platform::uiengine::UIEngine::Instance();
    std::vector<std::string> lines;
    // Collects the engine's output lines in a local vector, which the lambda holds by reference.
    engine.SetOutputSink([&](const std::string& line) { lines.push_back(line); });
    // One element is registered for both message numbers, so a colour change shows up as two lines
    // and their order can be checked.
    ASSERT_EQ(UI::RegisteMsgElement(8006, engine.ElementByName("colour")), 1);
    ASSERT_EQ(UI::RegisteMsgElement(8007, engine.ElementByName("colour")), 1);
    Settings().byUIColor = 2;
    EXPECT_EQ(Set(0, 2), 1);
    EXPECT_TRUE(lines.empty());
    // Setting the same colour again still sends its frame, unlike the area; only the layout
    // messages are left out.
    EXPECT_EQ(Take().size(), 1u);
    EXPECT_EQ(Set(0, 4), 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"msg @colour 8006 0 0 0", "msg @colour 8007 0 0 0"}));
    // The sink refers to the local vector and must be removed before that goes out of scope.
    engine.SetOutputSink(nullptr);
}

TEST_F(GeneralSettingTest, DimmerSetsTheBacklightAtOnce) {
    // The mode bits are not set here, so item 4 writes and reads the day level. The backlight
    // takes the same 12 without any further step.
    ASSERT_EQ(Set(4, 12), 1);
    EXPECT_EQ(platform::board::BackLight(), 12u);
    EXPECT_EQ(Get(4), 12);
}

// Item 19 is stored inverted in bit 3 of the Bluetooth settings, and the line follows the stored
// bit: value 0 raises it to 1, value 1 lowers it to 0.
TEST_F(GeneralSettingTest, TheMicrophoneSettingReachesTheBluetoothModule) {
    ASSERT_NE(m_root->m_pBTData, nullptr);
    constexpr uint32_t kMicLine = 0x20019;
    EXPECT_EQ(Set(19, 0), 1);
    EXPECT_EQ(platform::board::GpioLevel(kMicLine), 1u);
    EXPECT_EQ(Set(19, 1), 1);
    EXPECT_EQ(platform::board::GpioLevel(kMicLine), 0u);
}

TEST_F(GeneralSettingTest, MethodsRefuseAnotherArgumentCountAndAnswerTheModel) {
    // The sale area answered below comes from this member of the root, not from the settings
    // block.
    m_root->m_byArea = 6;
    EXPECT_EQ(Call(u"GeneralSetting", u"GetModelSaleArea"), 6);
    EXPECT_EQ(Call(u"GeneralSetting", u"GetCurModelType"), 1);
    Settings().byUIColor = 9;
    EXPECT_EQ(Call(u"GeneralSetting", u"GetUIColor"), 9);
    EXPECT_FALSE(Call(u"GeneralSetting", u"GetGeneralSeleted", {}).has_value());
    // Item 3 is the screen off delay, which is why the zero delay checked at the end shows that
    // neither refused setter call stored anything.
    EXPECT_FALSE(Call(u"GeneralSetting", u"SetGeneralSeleted", {Int(3)}).has_value());
    EXPECT_FALSE(Call(u"GeneralSetting", u"SetGeneralSeleted", {Int(3), Int(1), Int(0)}).has_value());
    EXPECT_FALSE(Call(u"GeneralSetting", u"GetUIColor", {Int(0)}).has_value());
    // Methods that take no argument refuse one as well.
    EXPECT_FALSE(Call(u"GeneralSetting", u"CalibrationStart", {Int(0)}).has_value());
    EXPECT_EQ(Settings().byScreenOffDelay, 0);
    EXPECT_TRUE(Take().empty());
}

TEST_F(GeneralSettingTest, WithoutTheSettingsBlockNothingIsTouched) {
    // Detaches the page from the block. Settings() still reaches the fixture's own block
    // afterwards, so the test can see that it stayed unchanged.
    SettingsPage::SetSettings(nullptr);
    // With the right argument count but no block, both methods answer 0: the call is taken, but
    // there is nothing to read or store.
    EXPECT_EQ(Set(3, 2), 0);
    EXPECT_EQ(Get(1), 0);
    EXPECT_EQ(Settings().byScreenOffDelay, 0);
    EXPECT_TRUE(Take().empty());
}

}  // namespace
