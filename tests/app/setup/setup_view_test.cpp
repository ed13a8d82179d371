/*
 * Exercises SetupView through its own calls and through the script methods of the setup page. The
 * page changes feed two running sums, shared by all views, and reaching a sum set in system.ini
 * opens the factory screen or starts the shell. Where a test sets such sums, system.ini is written
 * before MakeView creates and opens the view. Other tests follow the messages that UpdateView and
 * KeyHandle send to the layout, the ownership of the shared language list, and the queries that
 * answer from the settings.
 */
#include "app/setup/setup_view.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/setup/setup_languages.h"
#include "platform/os/device_path.h"
#include "platform/os/sha256.h"
#include "platform/uiengine/ui_engine.h"
#include "platform/win/window.h"
#include "protocol/bt/bt_data.h"
#include "tests/app/settings/settings_page_fixture.h"

namespace {

using namespace settings_test;

class SetupViewTest : public SettingsPageTest {
protected:
    void SetUp() override {
        SettingsPageTest::SetUp();
        // Throws away events queued while the fixture was built, so that later drains show what
        // the test itself caused.
        DrainEvents();
    }
    void TearDown() override {
        // The view goes first, while the objects of the base fixture still exist.
        m_view.reset();
        SettingsPageTest::TearDown();
    }
    void WriteSystemIni(const std::string& text) {
        const auto host = platform::os::ResolveDevicePath(std::string_view("\\FlashDisk\\TK58\\system.ini"));
        ASSERT_TRUE(host);
        std::filesystem::create_directories(std::filesystem::path(*host).parent_path());
        // Mode "w" empties the file, so each call replaces the settings of the one before, and an
        // empty text brings back the defaults.
        FILE* f = std::fopen(host->c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    void MakeView() {
        // Without this the new view would be constructed while the old one is still alive, an
        // overlap that the language list test sets up on purpose.
        m_view.reset();
        m_view = std::make_unique<SetupView>();
        m_view->OpenView();
    }
    std::optional<int32_t> Setup(const char16_t* method, std::vector<ScriptValue> args = {}) {
        return Call(u"SetupView", method, std::move(args));
    }
    // The screens the program was asked to open through the UI event queue.
    std::vector<int> DrainEvents() {
        std::vector<int> screens;
        uint8_t slot[kQueueSlotSize];
        // Takes one slot at a time until the queue is empty. Events of another kind are removed as
        // well but not reported.
        while (m_root->m_pEventQueue && m_root->m_pEventQueue->QueueOutCopy(slot, sizeof slot)) {
            if (slot[kUIEventKind] == kDefaultMenuEvent) screens.push_back(slot[kUIEventCode]);
        }
        return screens;
    }
    std::vector<std::string> Capture(const std::function<void()>& body) {
        auto& engine = platform::uiengine::UIEngine::Instance();
        std::vector<std::string> lines;
        engine.SetOutputSink([&](const std::string& line) { lines.push_back(line); });
        body();
        // The sink holds a reference to the local vector, so it has to be removed before this
        // function returns.
        engine.SetOutputSink(nullptr);
        return lines;
    }
    // Ties the message numbers to the element named "setup", which is why the expected lines read
    // "msg @setup".
    void Register(std::initializer_list<uint32_t> ids) {
        auto& engine = platform::uiengine::UIEngine::Instance();
        for (uint32_t id : ids) ASSERT_EQ(UI::RegisteMsgElement(id, engine.ElementByName("setup")), 1);
    }

    // Takes every message of the loop; whether the quit message was among them.
    bool DrainLoop() {
        // Stays true once the quit message was seen, while the loop goes on to the end, so nothing
        // is left over for the next call.
        bool quit = false;
        platform::win::Message msg{};
        while (platform::win::PeekMessage(&msg)) quit = quit || msg.message == platform::win::WM_QUIT;
        return quit;
    }

    std::unique_ptr<SetupView> m_view;
};

TEST_F(SetupViewTest, PageSumsFollowTheTableOfPages) {
    MakeView();
    // The shell sum adds the page number on pages 3 and 4, the factory sum adds it on pages 0 and
    // 4, and a page outside its run sets a sum to zero. From 14 and 4, page 2 clears both. Later
    // 4, 0, 4 takes the factory sum to 8, while the 0 between them sends the shell sum back to
    // zero.
    struct Step {
        int32_t page;
        uint8_t shell;
        uint8_t factory;
    };
    const Step steps[] = {
        {3, 3, 0},  {4, 7, 4}, {3, 10, 0}, {4, 14, 4}, {4, 14, 4},  // the page shown changes nothing
        {2, 0, 0},                                                  // another page ends both runs
        {0, 0, 0},  {4, 4, 4}, {0, 0, 4},  {4, 4, 8},  {9, 4, 8},   // above the last page: ignored
        {-1, 4, 8},                                                 // so is a negative page
        {3, 7, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.page);
        EXPECT_EQ(Setup(u"SetSetupPage", {Int(s.page)}), 0);
        EXPECT_EQ(SetupView::ShellSum(), s.shell);
        EXPECT_EQ(SetupView::FactorySum(), s.factory);
    }
    EXPECT_EQ(Setup(u"GetSetupPage"), 3);
    // Opening the view again starts both sums from zero, even with the shell sum at 7.
    m_view->OpenView();
    EXPECT_EQ(SetupView::ShellSum(), 0);
    EXPECT_EQ(SetupView::FactorySum(), 0);
    EXPECT_TRUE(DrainEvents().empty());
}

TEST_F(SetupViewTest, TheGesturesFireOnlyAtTheUnitsOwnSums) {
    // The times count page changes that begin and end on page a. 23 * 2 - 1 = 45 changes visit
    // page 4 23 times, and 23 * 4 = 92. The shell run of 19 changes has ten 3s and nine 4s, 30 +
    // 36 = 66. A target of 0 means off; 348 is 256 + 92 and must turn the gesture off, not be cut
    // to 92.
    struct Case {
        const char* what;
        const char* ini;
        int32_t a, b;
        int times;
        std::vector<int> screens;
        uint8_t shellTarget, factoryTarget;
    };
    const Case cases[] = {
        {"defaults: the factory page at 92", "", 4, 0, 23 * 2 - 1, {73}, 0, 92},
        {"defaults: one short of 92", "", 4, 0, 22 * 2 - 1, {}, 0, 92},
        {"defaults: the shell sum does nothing", "", 3, 4, 19, {}, 0, 92},
        {"factory page off", "[Service]\nFactoryGestureSum=0\n", 4, 0, 23 * 2 - 1, {}, 0, 0},
        {"a unit's own factory sum", "[Service]\nFactoryGestureSum=12\n", 4, 0, 5, {73}, 0, 12},
        {"a sum outside a byte is off", "[Service]\nFactoryGestureSum=348\n", 4, 0, 23 * 2 - 1, {}, 0, 0},
        {"the shell on a service unit", "[Service]\nShellGestureSum=66\n", 3, 4, 19, {}, 66, 92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSystemIni(c.ini);
        MakeView();
        EXPECT_EQ(SetupView::ShellGestureSum(), c.shellTarget);
        EXPECT_EQ(SetupView::FactoryGestureSum(), c.factoryTarget);
        // Page 8 belongs to neither run, so the first page of the sequence counts as a change.
        Setup(u"SetSetupPage", {Int(8)});
        for (int i = 0; i < c.times; ++i) Setup(u"SetSetupPage", {Int(i % 2 == 0 ? c.a : c.b)});
        EXPECT_EQ(DrainEvents(), c.screens);
        if (!c.screens.empty()) {
            // Both sums start again once the gesture fired.
            EXPECT_EQ(SetupView::ShellSum(), 0);
            EXPECT_EQ(SetupView::FactorySum(), 0);
        }
    }
}

TEST_F(SetupViewTest, ShellGestureWithTheShellSumFiresAndClearsBothSums) {
    WriteSystemIni("[Service]\nShellGestureSum=66\n");
    MakeView();
    // Nine 3s and nine 4s make 27 + 36 = 63; the next page 3 brings the sum to 66, where the
    // gesture fires.
    for (int i = 0; i < 18; ++i) Setup(u"SetSetupPage", {Int(i % 2 == 0 ? 3 : 4)});
    EXPECT_EQ(SetupView::ShellSum(), 63);
    Setup(u"SetSetupPage", {Int(3)});
    EXPECT_EQ(SetupView::ShellSum(), 0);
    EXPECT_EQ(SetupView::FactorySum(), 0);
    // The shell gesture opens no screen, unlike the factory one.
    EXPECT_TRUE(DrainEvents().empty());
}

TEST_F(SetupViewTest, ExitAppStartsNothingWhileTheShellIsOff) {
    // An empty file leaves the shell sum at its default of 0, which is off.
    WriteSystemIni("");
    MakeView();
    EXPECT_EQ(Setup(u"ExitApp"), 0);
}

TEST_F(SetupViewTest, OnAServiceUnitTheShellGestureStartsTheListedShellAndEndsTheProgram) {
    MakeUi();
    // The mark is written to a relative path, so finding it in the device root also shows which
    // folder the shell was started in.
    const std::string script = "#!/bin/sh\necho ran > shell-ran.txt\n";
    const auto host = platform::os::ResolveDevicePath(std::string_view("\\Windows\\explorer.exe"));
    ASSERT_TRUE(host);
    std::filesystem::create_directories(std::filesystem::path(*host).parent_path());
    std::ofstream(*host) << script;
    // The host starts the script as a program, so it needs the execute permission.
    chmod(host->c_str(), 0755);
    // The digest is taken over the same text that was written to the file; a single different byte
    // would give another digest.
    WriteSystemIni("[Service]\nShellGestureSum=66\nShellSha256=" + platform::os::Sha256Hex(script) + "\n");
    MakeView();
    // Empties the message loop, so a quit message found later must come from the gesture.
    DrainLoop();
    for (int i = 0; i < 18; ++i) Setup(u"SetSetupPage", {Int(i % 2 == 0 ? 3 : 4)});
    // After 18 changes the sum is 63, three short of 66, and the program must still be running.
    EXPECT_FALSE(DrainLoop());
    Setup(u"SetSetupPage", {Int(3)});
    EXPECT_TRUE(DrainLoop());
    // The shell runs on its own; it writes its mark in the device root.
    const std::string mark = m_device->Path() + "/shell-ran.txt";
    // Waits in steps of 10 ms for at most about 10 seconds, because the shell is a separate
    // process and may write its mark late.
    for (int i = 0; i < 1000 && !std::filesystem::exists(mark); ++i) usleep(10'000);
    EXPECT_TRUE(std::filesystem::exists(mark));
    // Without its digest listed the shell does not start and the program stays.
    WriteSystemIni("[Service]\nShellGestureSum=66\n");
    // The view is made again so that it works with the changed file, which still has the gesture
    // sum but no digest.
    MakeView();
    EXPECT_EQ(Setup(u"ExitApp"), 0);
    EXPECT_FALSE(DrainLoop());
}

TEST_F(SetupViewTest, PageShownFollowsTheScreenEnteredFrom) {
    MakeUi();
    MakeView();
    // Screens 11, 12, 13 and 17 lead to page 3, 15 to page 4 and 72 to page 6; the others tried
    // here lead to page 0.
    struct Case {
        uint8_t from;
        int32_t page;
    };
    const Case cases[] = {{17, 3}, {11, 3}, {12, 3}, {13, 3}, {15, 4}, {72, 6}, {70, 0}, {14, 0}, {5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // Closing forgets the recorded page, so the next query works it out again from ViewID.
        m_view->CloseView();
        m_ui->ViewID = c.from;
        EXPECT_EQ(Setup(u"GetSetupPage"), c.page);
        // Recorded: a later screen does not change it.
        m_ui->ViewID = 15;
        EXPECT_EQ(Setup(u"GetSetupPage"), c.page);
    }
    EXPECT_EQ(Setup(u"SetSetupPage", {Int(2)}), 0);
    EXPECT_EQ(Setup(u"GetSetupPage"), 2);
    // This setter answers 1, whereas SetSetupPage answers 0 even when it takes the page.
    EXPECT_EQ(Setup(u"SetSetupPageItemIndex", {Int(7)}), 1);
    EXPECT_EQ(Setup(u"GetSetupPageItemIndex"), 7);
}

TEST_F(SetupViewTest, PollTellsTheLayoutWhatChanged) {
    MakeUi();
    m_root->m_byModule = 1;
    m_root->m_byArea = 4;  // en, ja, fr, es
    Settings().wOsdLanguage = LanguageCode('e', 'n');
    // The starting language and minute are in place before the view opens, since the first step
    // expects a poll without messages.
    Settings().byMinute = 0;
    MakeView();
    Register({8001, 8002, 8005, 8008, 8009});
    struct Step {
        const char* what;
        std::function<void(SYSTEM_SETTINGS&)> change;
        std::vector<std::string> lines;
    };
    // The steps build on each other, with one view and one settings block. The minute changed to 5
    // off page 1 is not used up: it is sent once page 1 is shown. The language goes out as its
    // position in the list, so "fr" is 2 and "es" is 3, while "de" is not in the list and sends
    // nothing.
    const Step steps[] = {
        {"nothing changed", [](SYSTEM_SETTINGS&) {}, {}},
        {"minute while not on page 1", [](SYSTEM_SETTINGS& s) { s.byMinute = 5; }, {}},
        {"on page 1 the changed minute shows",
         [](SYSTEM_SETTINGS&) { SetupView::SetSetupPage(1); },
         {"msg @setup 8001 0 0 0", "msg @setup 8002 0 0 0"}},
        {"the same minute again", [](SYSTEM_SETTINGS&) {}, {}},
        {"the language at its position",
         [](SYSTEM_SETTINGS& s) { s.wOsdLanguage = LanguageCode('f', 'r'); },
         {"msg @setup 8005 2 0 0"}},
        {"a language not in the list is only noted",
         [](SYSTEM_SETTINGS& s) { s.wOsdLanguage = LanguageCode('d', 'e'); },
         {}},
        {"general item 13", [](SYSTEM_SETTINGS& s) { s.byGeneralItem13 = 4; }, {"msg @setup 8008 4 0 0"}},
        {"backlight level", [](SYSTEM_SETTINGS& s) { s.byDimmerDay = 9; }, {"msg @setup 8009 9 0 0"}},
        {"all four at once",
         [](SYSTEM_SETTINGS& s) {
             s.byMinute = 6;
             s.wOsdLanguage = LanguageCode('e', 's');
             s.byGeneralItem13 = 1;
             s.byDimmerDay = 2;
         },
         {"msg @setup 8001 0 0 0", "msg @setup 8002 0 0 0", "msg @setup 8005 3 0 0", "msg @setup 8008 1 0 0",
          "msg @setup 8009 2 0 0"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(Settings());
        // The change is made before the capture starts, so the lines come from UpdateView alone.
        EXPECT_EQ(Capture([&] { m_view->UpdateView(); }), s.lines);
    }
}

TEST_F(SetupViewTest, KeysOfThePageAreHandedToTheLayoutOnRelease) {
    MakeUi();
    MakeView();
    Register({8003});
    // Keys 32 to 49 are the range handed on, with 31 and 50 just outside it. A press or a long
    // hold sends nothing, yet KeyHandle answers 1 in all of these cases.
    struct Case {
        KeyCode key;
        KeyState state;
        bool sent;
    };
    const Case cases[] = {{32, kKeyRelease, true},  {49, kKeyRelease, true},  {40, kKeyPress, false},
                          {31, kKeyRelease, false}, {50, kKeyRelease, false}, {33, kKeyHeldOneSecond, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key * 10 + c.state);
        // Starts at 0 so that the 1 expected below must come from KeyHandle.
        BOOL taken = 0;
        const auto lines = Capture([&] { taken = m_view->KeyHandle(c.key, c.state); });
        EXPECT_EQ(taken, 1);
        const std::vector<std::string> expected =
            c.sent ? std::vector<std::string>{"msg @setup 8003 " + std::to_string(c.key) + " 0 0"}
                   : std::vector<std::string>{};
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(SetupViewTest, TheLanguageListHasOneOwnerAndIsFreedOnce) {
    m_root->m_byModule = 0;
    m_root->m_byArea = 1;
    MakeView();
    // Both views are alive here. The newer one has taken over the shared list, so destroying the
    // older one must leave it in place.
    auto second = std::make_unique<SetupView>();
    EXPECT_EQ(SetupView::LanguageCodes().size(), 10u);
    // The older view goes: the list in use is the newer one's and stays readable.
    m_view.reset();
    ASSERT_EQ(SetupView::LanguageCodes().size(), 10u);
    EXPECT_EQ(SetupView::LanguageCodes()[9], LanguageCode('c', 's'));
    second.reset();
    EXPECT_TRUE(SetupView::LanguageCodes().empty());
    // "cs" stood at position 9 of the freed list. With the list empty the query has to answer 0
    // without reading an entry.
    Settings().wOsdLanguage = LanguageCode('c', 's');
    EXPECT_EQ(Call(u"LanguageSetting", u"GetLanguageSeleted", {Int(0)}), 0);
}

TEST_F(SetupViewTest, ModelQueriesAnswerFromTheSettings) {
    // Uses std::function and not a plain pointer, because the Bluetooth case captures this. An
    // empty prepare leaves the settings zeroed.
    struct Case {
        const char16_t* method;
        std::function<void(SYSTEM_SETTINGS&)> prepare;
        int32_t answer;
    };
    // The inverted masks set every bit except the one asked about, so a query that looks at a
    // neighbouring bit fails. IsAutoCloseOnOpBar reads bit 6 inverted and answers 0 when it is
    // set.
    const Case cases[] = {
        {u"IsMainIconDemo", [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags = 1u << 7; }, 1},
        {u"IsMainIconDemo", [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags = ~(1u << 7); }, 0},
        {u"IsAutoCloseOnOpBar", [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags = 1u << 6; }, 0},
        {u"IsAutoCloseOnOpBar", [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags = ~(1u << 6); }, 1},
        {u"GetOsdLang", [](SYSTEM_SETTINGS& s) { s.wOsdLanguage = 0x656E; }, 0x656E},
        {u"GetAspPlanSolution", [](SYSTEM_SETTINGS& s) { s.Audio.byAspChipType = 2; }, 2},
        {u"IsSupportDisc", nullptr, 1},
        {u"IsSupportRds", nullptr, 1},
        {u"IsSupportUDWallpaper", nullptr, 1},
        {u"IsDW93", nullptr, 1},
        {u"IsSupportRgbLight", nullptr, 1},
        {u"IsSupportAutoDimmer", nullptr, 0},
        {u"GetSwcKeySize", nullptr, 16},
        {u"GetBTModule", [this](SYSTEM_SETTINGS&) { m_root->m_pBTData->m_byModuleType = 2; }, 2},
    };
    // The Bluetooth case writes through this pointer, so the test stops here if it is null.
    ASSERT_NE(m_root->m_pBTData, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::os::ToUtf8(c.method));
        Settings() = SYSTEM_SETTINGS{};
        if (c.prepare) c.prepare(Settings());
        EXPECT_EQ(Setup(c.method), c.answer);
        // Two arguments are too many for each of these methods, so the call must give no value.
        EXPECT_FALSE(Setup(c.method, {Int(1), Int(2)}).has_value());
    }
}

TEST_F(SetupViewTest, TheViewPointsTheSettingsPagesAtTheProtocolsBlock) {
    // Clears the pointer first, so the match below proves that making the view set it.
    SettingsPage::SetSettings(nullptr);
    MakeView();
    EXPECT_EQ(SettingsPage::Settings(), &Settings());
}

}  // namespace
