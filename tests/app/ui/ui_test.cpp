/*
 * Builds, uses and destroys the UI manager and reads what happened from a journal that the fake
 * views and the layout write to. Take hands over the lines gathered so far and empties the
 * journal, so each check sees just the steps since the last one. Tests that need their own views
 * clear g_pUI, destroy the fixture's manager and construct another with a factory, which the
 * constructor calls with a ViewKind for each view.
 */
#include "app/ui/ui.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <optional>

#include "platform/board/board.h"
#include "platform/board/board_test_controls.h"
#include "tests/app/ui/ui_fixture.h"

namespace {

using ::testing::ElementsAreArray;
using ui_test::FakeJournalView;
using ui_test::Lines;

class UILifeTest : public ui_test::UITest {};

// A fresh manager has no screen and no source to leave: its first switch only enters and opens. It
// knows no dimmer mode yet, so its first dimmer check sets the backlight whatever the mode.
TEST_F(UILifeTest, AFreshManagerHasNothingToLeaveAndSetsTheBacklightOnce) {
    // The predicate decides for each kind whether a view is made; answering true for every kind
    // gives a manager with a full set of fakes.
    MakeUI([](ViewKind) { return true; });
    EXPECT_EQ(Ui().KeyProc(20, kKeyRelease), 1);
    EXPECT_TRUE(Take().empty()) << "no screen takes a key yet";

    Ui().OpenUIView(5);
    const Lines journal = Take();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "tuner ViewEnter");
    for (const std::string& line : journal) {
        EXPECT_EQ(line.find("CloseView"), std::string::npos) << line;
        EXPECT_EQ(line.find("ViewExit"), std::string::npos) << line;
        EXPECT_EQ(line.find("DestroyWindow"), std::string::npos) << line;
    }
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "tuner OpenView"), 1);

    Settings().byDimmerDay = 9;
    Settings().dwGeneralFlags = 0;  // automatic, no illumination: day
    Settings().dwDeviceStatus &= ~kDevIllumination;
    // ResetBoard forgets any level set so far, so the 9 read below can come only from this
    // ApplyDimmerMode call.
    platform::board::ResetBoard();
    Ui().ApplyDimmerMode();
    EXPECT_EQ(platform::board::BackLight(), std::optional<uint32_t>(9));
}

TEST_F(UILifeTest, CreatesEachViewIntoItsFieldInOrder) {
    std::vector<ViewKind> made;
    // The global is cleared before the manager it points to is destroyed, so it is not left
    // pointing at a dead object.
    g_pUI = nullptr;
    m_ui.reset();
    m_ui = std::make_unique<UI>([&](ViewKind kind) {
        made.push_back(kind);
        return std::make_unique<FakeJournalView>(ui_test::ViewName(kind), &m_journal);
    });
    // This must be an ASSERT: the loop below indexes made up to kViewKindCount and would read past
    // its end if fewer views had been asked for.
    ASSERT_EQ(made.size(), kViewKindCount);
    for (unsigned i = 0; i < kViewKindCount; ++i) EXPECT_EQ(made[i], static_cast<ViewKind>(i));

    const std::pair<ViewBase * UI::*, const char*> fields[] = {
        {&UI::m_pPwdLockView, "lock"},
        {&UI::m_pEQView, "eq"},
        {&UI::m_pHomeView, "home"},
        {&UI::m_pRadioView, "tuner"},
        {&UI::m_pOsdLanguageView, "osdlang"},
        {&UI::m_pFactoryView, "factory"},
        {&UI::m_pSwcView, "swc"},
        {&UI::m_pNaviView, "navi"},
        {&UI::m_pUpgradeView, "upgrade"},
        {&UI::m_pSetupView, "setup"},
        {&UI::m_pBTView, "bt"},
        {&UI::m_pMediaView, "media"},
        {&UI::m_pAuxView, "av"},
        {&UI::m_pMpegView, "disc"},
        {&UI::m_pTvView, "tv"},
        {&UI::m_piPodView, "ipod"},
        {&UI::m_pPndrView, "pandora"},
        {&UI::m_pLightView, "light"},
        {&UI::m_pWallpaperView, "wallpaper"},
        {&UI::m_pSxmView, "sxm"},
        {&UI::m_pDabView, "dab"},
        {&UI::m_pHdRadioView, "hdradio"},
    };
    // Each fake carries the name of the kind it was made for, so a view stored in the wrong field
    // shows up as a different name. The cast to FakeJournalView holds because the factory above
    // makes nothing else.
    for (const auto& [field, name] : fields) {
        ViewBase* view = Ui().*field;
        ASSERT_NE(view, nullptr) << name;
        EXPECT_EQ(static_cast<FakeJournalView*>(view)->Name(), name);
    }
}

// The match is exact in order and length. As the tuner is open when the manager goes, it also
// shows that destruction writes no CloseView, ViewExit or DestroyWindow line: the views are simply
// deleted, light first and lock last.
TEST_F(UILifeTest, DestroysEveryViewOnceInItsOrder) {
    MakeUI([](ViewKind) { return true; });
    Open(5);
    g_pUI = nullptr;
    m_ui.reset();
    const Lines expected = {
        "light destroyed", "wallpaper destroyed", "ipod destroyed",    "pandora destroyed",
        "sxm destroyed",   "dab destroyed",       "hdradio destroyed", "tv destroyed",
        "disc destroyed",  "av destroyed",        "bt destroyed",      "media destroyed",
        "navi destroyed",  "upgrade destroyed",   "factory destroyed", "swc destroyed",
        "setup destroyed", "osdlang destroyed",   "tuner destroyed",   "home destroyed",
        "eq destroyed",    "lock destroyed"};
    EXPECT_THAT(Take(), ElementsAreArray(expected));
}

TEST_F(UILifeTest, GivesBothTablesTheirFirstBufferAndFreesThem) {
    MakeUI([](ViewKind) { return true; });
    EXPECT_EQ(g_MsgElementTable.capacity, kSortedArrayGranularity);
    EXPECT_EQ(g_ScriptDataTable.capacity, kSortedArrayGranularity);
    EXPECT_EQ(g_ScriptDataTable.UsedBytes(), 0u);
    // The call has to succeed while the manager lives; after the teardown both tables must be back
    // at a null buffer and zero capacity.
    ASSERT_EQ(UI::SetSystemData(1, 2), 1);
    g_pUI = nullptr;
    m_ui.reset();
    EXPECT_EQ(g_MsgElementTable.begin, nullptr);
    EXPECT_EQ(g_MsgElementTable.capacity, 0u);
    EXPECT_EQ(g_ScriptDataTable.begin, nullptr);
    EXPECT_EQ(g_ScriptDataTable.capacity, 0u);
}

// A factory can fail in two ways, by throwing std::bad_alloc or by returning null. Either way the
// constructor goes on and leaves that one field null, which the setup view, still created,
// confirms.
TEST_F(UILifeTest, AViewThatCannotBeMadeStaysAbsent) {
    g_pUI = nullptr;
    m_ui.reset();
    // The return type is spelled out because the branches return nullptr and a unique_ptr to a
    // derived type, from which a lambda cannot deduce one common type.
    m_ui = std::make_unique<UI>([&](ViewKind kind) -> std::unique_ptr<ViewBase> {
        if (kind == ViewKind::Tuner) throw std::bad_alloc();
        if (kind == ViewKind::Home) return nullptr;
        return std::make_unique<FakeJournalView>(ui_test::ViewName(kind), &m_journal);
    });
    EXPECT_EQ(Ui().m_pRadioView, nullptr);
    EXPECT_EQ(Ui().m_pHomeView, nullptr);
    EXPECT_NE(Ui().m_pSetupView, nullptr);
}

TEST_F(UILifeTest, TheProgramsOwnViewsKeepTheDefaults) {
    g_pUI = nullptr;
    m_ui.reset();
    m_ui = std::make_unique<UI>();
    // The static entry points find the manager through g_pUI, so it has to point at the new one
    // before screens are opened.
    g_pUI = m_ui.get();
    for (unsigned i = 0; i < kViewKindCount; ++i) {
        EXPECT_NE(UI::MakeProgramView(static_cast<ViewKind>(i)), nullptr);
    }
    ASSERT_NE(Ui().m_pRadioView, nullptr);
    Bind(kMsgVolume, "volume");
    Take();
    Ui().OpenUIView(5);
    Ui().OpenUIView(70);
    const Lines journal = Take();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "layout OpenDUIView 70 0"), 1);
    // Opening screen 70 moves the current object to the home view, while the radio view keeps its
    // role as the source behind it.
    EXPECT_EQ(Ui().CurrentViewObj, Ui().m_pHomeView);
    EXPECT_EQ(Ui().DefaultViewObj, Ui().m_pRadioView);
    EXPECT_EQ(Ui().m_pSwcView->KeyHandle(1, kKeyPress), 1) << "the learning screen takes every key";
    EXPECT_NE(Ui().SetupObject(), nullptr);
}

}  // namespace
