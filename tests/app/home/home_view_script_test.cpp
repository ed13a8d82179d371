// The script object "HomeView" as the layout calls it: through the engine, by name and console
// arguments.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/script/script_object_registry.h"
#include "tests/app/home/home_view_fixture.h"

namespace {

using platform::uiengine::UIEngine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Calls the script object through lines of text handed to the UI engine, so name lookup, argument
// counts and number conversion are exercised along with HomeView itself. Set-up registers the
// script objects on top of the base fixture and then starts the UI; tear-down unregisters them
// before the base fixture goes. Answers are compared as text, "ok" with a number or "fail", and
// Take shows what a call caused while emptying the journal for the next check.
class HomeViewScriptTest : public home_test::HomeViewTest {
protected:
    void SetUp() override {
        HomeViewTest::SetUp();
        ScriptObjectRegistry::Instance().RegisterAll();
        ASSERT_TRUE(ScriptObjectRegistry::Instance().IsRegistered(u"HomeView"));
        StartUI();
    }
    void TearDown() override {
        ScriptObjectRegistry::Instance().UnregisterAll();
        HomeViewTest::TearDown();
    }
    static std::string Call(const std::string& line) {
        const std::optional<std::string> answer = UIEngine::Instance().ExecuteLine("call " + line);
        return answer.value_or("(no answer)");
    }
};

TEST_F(HomeViewScriptTest, EveryMethodRefusesAnotherArgumentCount) {
    struct Case {
        const char* name;
        int arguments;
    };
    const Case cases[] = {
        {"GetProgramTotal", 1},    {"GetIDByIndex", 1},        {"GetIdxByID", 1},
        {"SaveHomePos", 2},        {"SaveShortCutPos", 2},     {"GetFocusPro", 1},
        {"GetFocusPage", 0},       {"GetDeviceValid", 2},      {"GetHomeBTStatus", 1},
        {"OpenProgram", 2},        {"ShortCutEntrySource", 1}, {"IsFrontUsbiPod", 0},
        {"IsRearUsbiPod", 0},      {"IsfUSBChannel", 0},       {"SourceStart", 0},
        {"GetOsdLanguageCode", 0}, {"InitializeWallpaper", 1},
    };
    ASSERT_EQ(std::size(cases), 17u);
    const HOME_LAYOUT_RECORD before = HomeView::Layout();
    // The count one below and the count one above the accepted one are tried; a method without
    // arguments has only the upper case, as -1 is skipped.
    for (const Case& c : cases) {
        for (int n : {c.arguments - 1, c.arguments + 1}) {
            if (n < 0) continue;
            std::string line = c.name;
            for (int i = 0; i < n; ++i) line += " 68";
            EXPECT_EQ(Call(line), "fail") << line;
        }
    }
    EXPECT_EQ(HomeView::Layout(), before);
    EXPECT_THAT(Take(), IsEmpty()) << "a refused call does nothing";
}

TEST_F(HomeViewScriptTest, TheLayoutReadsTheMenu) {
    EXPECT_EQ(Call("GetProgramTotal 0"), "ok 14");
    EXPECT_EQ(Call("GetProgramTotal 3"), "ok 5");
    EXPECT_EQ(Call("GetIDByIndex 1"), "ok 18");
    EXPECT_EQ(Call("GetIDByIndex 1.9"), "ok 18");
    EXPECT_EQ(Call("GetIDByIndex -1"), "ok 0");
    EXPECT_EQ(Call("GetIDByIndex 50"), "ok 0");
    EXPECT_EQ(Call("GetIdxByID 94"), "ok 13");
    // 350 cut to a byte is 350 - 256 = 94, so this finds the same slot as the call before.
    EXPECT_EQ(Call("GetIdxByID 350"), "ok 13") << "an id is a byte";
    EXPECT_EQ(Call("GetIdxByID 71"), "ok -1");
    EXPECT_EQ(Call("GetFocusPage"), "ok 2");
    EXPECT_EQ(Call("OpenProgram 67 0"), "ok 1");
    EXPECT_EQ(Call("GetFocusPage"), "ok 5");
    // 71 is the first custom id, in slot 30. The rear page counts from slot 20, so the id that was
    // not found on the front page now has index 10.
    EXPECT_EQ(Call("GetIdxByID 71"), "ok 10");
}

TEST_F(HomeViewScriptTest, TheLayoutMovesIconsAndEditsTheShortCuts) {
    // The front page ends at slot 19, so 25 is cut to 19 and swapped with slot 0: the empty slot
    // moves to the front and 5 lands in slot 19.
    EXPECT_EQ(Call("SaveHomePos 25 0"), "ok 1");
    EXPECT_EQ(Call("GetIDByIndex 0"), "ok 0");
    EXPECT_EQ(Call("GetIDByIndex 19"), "ok 5");
    EXPECT_EQ(Call("SaveShortCutPos 2 72"), "ok 1");
    EXPECT_EQ(Call("GetIDByIndex 42"), "ok 72");
    ASSERT_TRUE(Stored().has_value());
    EXPECT_EQ(*Stored(), HomeView::Layout());
}

TEST_F(HomeViewScriptTest, TheLayoutAsksForProgramsAndTheirState) {
    Settings().dwDeviceStatus = kDevDiscInserted;
    Settings().byFrontSource = 3;
    EXPECT_EQ(Call("GetDeviceValid 1 0"), "ok 1");
    EXPECT_EQ(Call("GetDeviceValid 1 1"), "ok 0");
    EXPECT_EQ(Call("GetDeviceValid 257 0"), "ok 1");
    // 3 answers 2 as the current source although no front USB flag is set; the disc is usable but
    // not playing (1), and there is no SD card (0).
    EXPECT_EQ(Call("GetHomeBTStatus 3"), "ok 2");
    EXPECT_EQ(Call("GetHomeBTStatus 1"), "ok 1");
    EXPECT_EQ(Call("GetHomeBTStatus 2"), "ok 0");
    EXPECT_EQ(Call("GetFocusPro 0"), "ok 3");
    EXPECT_EQ(Call("GetFocusPro 1"), "ok 68");

    EXPECT_EQ(Call("OpenProgram 1 1"), "ok 1");
    EXPECT_THAT(Take("source"), ElementsAre("source 1 0"));
    EXPECT_EQ(Call("OpenProgram 2 1"), "ok 0");
    EXPECT_EQ(Call("ShortCutEntrySource 261"), "ok 1") << "the id is a byte: 5";
    EXPECT_THAT(Take("source"), ElementsAre("source 5 0"));
}

TEST_F(HomeViewScriptTest, DeviceQueries) {
    EXPECT_EQ(Call("IsFrontUsbiPod"), "ok 0");
    EXPECT_EQ(Call("IsRearUsbiPod"), "ok 0");
    EXPECT_EQ(Call("IsfUSBChannel"), "ok 1");
    Settings().dwDeviceStatus = kDevFrontUsb | 2u << kDevFrontKindShift | 2u << kDevRearKindShift | 1u << 5;
    EXPECT_EQ(Call("IsFrontUsbiPod"), "ok 1");
    EXPECT_EQ(Call("IsRearUsbiPod"), "ok 1");
    EXPECT_EQ(Call("IsfUSBChannel"), "ok 0");
    // Two letters packed high byte first: 100 * 256 + 101 = 25701.
    Settings().wOsdLanguage = 'd' * 256 + 'e';
    EXPECT_EQ(Call("GetOsdLanguageCode"), "ok " + std::to_string('d' * 256 + 'e'));
    EXPECT_EQ(Call("InitializeWallpaper 3"), "ok 0");
}

TEST_F(HomeViewScriptTest, SourceStartHandsTheInitPowerStatusOverAgain) {
    m_root->m_pProtocol->m_byMcuInitInfo2 = 0;
    EXPECT_EQ(Call("SourceStart"), "ok 0");
    EXPECT_THAT(Take(), ElementsAre("cmd 5")) << "source start report";
    m_root->m_pProtocol->m_byMcuInitInfo2 = 0x11;  // reset, OSD language screen
    EXPECT_EQ(Call("SourceStart"), "ok 0");
    // The prefix drops the other lines, so only the two UI events are compared, in queue order.
    EXPECT_THAT(Take("event"), ElementsAre("event 2 1", "event 0 65"));
}

}  // namespace
