/*
 * Checks the script object OtherSetting, whose items are small bit fields inside shared option
 * words. A set masks the value, stores it in place and queues the settings group that carries the
 * word; a get shifts the bits back out or answers 255 for a hidden item. The last test adds a UI
 * manager and follows the side effects on the layout and the MCU queue.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uiengine/ui_engine.h"
#include "tests/app/settings/settings_page_fixture.h"

namespace {

using namespace settings_test;

// The group number leads the payload, followed by the packed bytes, and the result is cut to the
// packed length.
std::vector<uint8_t> GroupOf(const SYSTEM_SETTINGS& s, uint8_t group) {
    uint8_t bytes[settings_layout::kMaxGroupBytes + 1] = {group};
    const size_t n = settings_layout::PackGroup(s, group, bytes + 1);
    return std::vector<uint8_t>(bytes, bytes + 1 + n);
}

class OtherSettingTest : public SettingsPageTest {
protected:
    std::optional<int32_t> Get(int32_t item) {
        return Call(u"OtherSetting", u"GetOtherSelected", {Int(item)});
    }
    std::optional<int32_t> Set(int32_t item, int32_t value) {
        return Call(u"OtherSetting", u"SetOtherSelected", {Int(item), Int(value)});
    }
};

TEST_F(OtherSettingTest, SetterStoresTheMaskedBitsAndSendsTheirGroup) {
    struct Case {
        const char* what;
        int32_t item;
        int32_t value;
        uint32_t SYSTEM_SETTINGS::*field;
        uint32_t before;
        uint32_t after;
        uint8_t group;
    };
    // The starting values have neighbouring bits set, so a mask that is too wide shows up. For
    // item 1, value 6 (binary 110) keeps its low two bits, 10, which move to bits 3 and 4 as 0x10;
    // with bit 0 kept, 0x01 becomes 0x11. The group belongs to the item and not to the word:
    // camera options go out in group 3 for item 0 and in group 7 for item 1.
    const Case cases[] = {
        {"camera item stored inverted", 0, 1, &SYSTEM_SETTINGS::dwCameraOptions, 0x01, 0x00, 3},
        {"camera item off sets bit 0", 0, 0, &SYSTEM_SETTINGS::dwCameraOptions, 0x18, 0x19, 3},
        {"camera bits 3 and 4", 1, 6, &SYSTEM_SETTINGS::dwCameraOptions, 0x01, 0x11, 7},
        {"camera bits 3 and 4 replaced", 1, 0, &SYSTEM_SETTINGS::dwCameraOptions, 0x19, 0x01, 7},
        {"other bits 0 and 1", 2, 7, &SYSTEM_SETTINGS::dwOtherOptions, 0x0C, 0x0F, 7},
        {"other bits 2 and 3", 3, 1, &SYSTEM_SETTINGS::dwOtherOptions, 0x0E, 0x06, 7},
        {"navigation prompt bits 2 and 3", 4, 2, &SYSTEM_SETTINGS::dwVolumeOptions, 0x03, 0x0B, 9},
        {"voice mixing bits 0 and 1", 5, 6, &SYSTEM_SETTINGS::dwVolumeOptions, 0x0C, 0x0E, 9},
        {"Pandora takes the lowest bit", 6, 3, &SYSTEM_SETTINGS::dwGeneralFlags, 0x00, 0x04, 3},
        {"Pandora off", 6, 2, &SYSTEM_SETTINGS::dwGeneralFlags, 0x05, 0x01, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings().*c.field = c.before;
        EXPECT_EQ(Set(c.item, c.value), 1);
        EXPECT_EQ(Settings().*c.field, c.after);
        EXPECT_EQ(Take(), (std::vector<Request>{{24, GroupOf(Settings(), c.group)}}));
        // A row sets only its own field, so the field is cleared to keep its bits out of the
        // groups packed for later rows.
        Settings().*c.field = 0;
    }
}

TEST_F(OtherSettingTest, GetterAnswersTheBitsOrHidesThem) {
    struct Case {
        const char* what;
        uint8_t module, area;
        int32_t item;
        uint32_t camera, other, volume, general;
        int32_t answer;
    };
    // Items 1 and 3 answer 255 even though their bits are set. For item 4, 0x0B is binary 1011,
    // and bits 2 and 3 give 2. Item 6 reads bit 2 and is hidden according to module and area. An
    // item outside the table answers 0, not 255.
    const Case cases[] = {
        {"camera: 1 while bit 0 is clear", 0, 0, 0, 0x1E, 0, 0, 0, 1},
        {"camera: 0 while bit 0 is set", 0, 0, 0, 0x01, 0, 0, 0, 0},
        {"item 1 hidden", 0, 0, 1, 0x18, 0, 0, 0, 255},
        {"other bits 0 and 1", 0, 0, 2, 0, 0x0E, 0, 0, 2},
        {"item 3 hidden", 0, 0, 3, 0, 0x0C, 0, 0, 255},
        {"navigation prompt", 0, 0, 4, 0, 0, 0x0B, 0, 2},
        {"voice mixing", 0, 0, 5, 0, 0, 0x0E, 0, 2},
        {"Pandora on module 1 area 0", 1, 0, 6, 0, 0, 0, 0x04, 1},
        {"Pandora off on module 2 area 0", 2, 0, 6, 0, 0, 0, 0x03, 0},
        {"Pandora on module 3 in any area", 3, 4, 6, 0, 0, 0, 0x04, 1},
        {"no Pandora on module 1 area 1", 1, 1, 6, 0, 0, 0, 0x04, 255},
        {"no Pandora on module 0", 0, 0, 6, 0, 0, 0, 0x04, 255},
        {"outside the table", 0, 0, 7, 0xFF, 0xFF, 0xFF, 0xFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_root->m_byModule = c.module;
        m_root->m_byArea = c.area;
        Settings().dwCameraOptions = c.camera;
        Settings().dwOtherOptions = c.other;
        Settings().dwVolumeOptions = c.volume;
        Settings().dwGeneralFlags = c.general;
        EXPECT_EQ(Get(c.item), c.answer);
    }
    EXPECT_TRUE(Take().empty());
}

TEST_F(OtherSettingTest, AnItemOutsideTheTableAnswersOneAndSendsNothing) {
    // The answer 1 is the same as for a stored value, so only the empty queue and the untouched
    // flags show that nothing happened.
    for (int32_t item : {7, 9, -1}) EXPECT_EQ(Set(item, 1), 1) << item;
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Settings().dwGeneralFlags, 0u);
    // With the value argument left out the handler itself fails, which Call reports as no answer.
    EXPECT_FALSE(Call(u"OtherSetting", u"SetOtherSelected", {Int(9)}).has_value());
}

TEST_F(OtherSettingTest, PandoraTellsTheHomeMenuAndNavigationItemsReachTheUiManager) {
    MakeUi();
    auto& engine = platform::uiengine::UIEngine::Instance();
    std::vector<std::string> lines;
    engine.SetOutputSink([&](const std::string& line) { lines.push_back(line); });
    // The message needs a registered receiver, and the expected line names this element.
    ASSERT_EQ(UI::RegisteMsgElement(10501, engine.ElementByName("home")), 1);
    EXPECT_EQ(Set(6, 1), 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"msg @home 10501 22 0 0"}));
    lines.clear();
    // With the UI manager there, its navigation voice handlers run (and tell the layout nothing).
    EXPECT_EQ(Set(4, 2), 1);
    EXPECT_EQ(Set(5, 2), 1);
    // Item 4 puts 2 into bits 2 and 3 (0x08) and item 5 puts 2 into bits 0 and 1 (0x02), so both
    // survive in the shared word.
    EXPECT_EQ(Settings().dwVolumeOptions, 0x0Au);
    EXPECT_TRUE(lines.empty());
    engine.SetOutputSink(nullptr);
    // Pandora's group 3, group 9 twice, then the mixing handler raised and dropped the navigation
    // voice flag around its volume change (two device status reports).
    const std::vector<Request> sent = Take();
    // Nothing was taken from the queue between the three calls, so their requests appear here in
    // call order. The size is asserted because the lines below index into the vector.
    ASSERT_EQ(sent.size(), 5u) << Describe(sent);
    EXPECT_EQ(sent[0].data.at(0), 3);
    EXPECT_EQ(sent[2].data, GroupOf(Settings(), 9));
    EXPECT_EQ(sent[3].cmd, 3);
    EXPECT_EQ(sent[4].cmd, 3);
    // The first report must differ from the second, whose four bytes are all zero: the flag is up
    // in one and down again in the other.
    EXPECT_NE(sent[3].data, sent[4].data);
    EXPECT_EQ(sent[4].data, std::vector<uint8_t>(4, 0));
}

}  // namespace
