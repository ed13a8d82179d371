// The first-start language screen: the start report, the language group only when it changes, and
// the home screen through the UI event queue.
#include "app/language/osd_language_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/program.h"
#include "platform/uiengine/ui_engine.h"
#include "tests/app/settings/settings_page_fixture.h"

namespace {

using namespace settings_test;

// Adds the UI event queue to the settings page fixture, because choosing a language both sends
// requests and queues a change of screen.
class OsdLanguageViewTest : public SettingsPageTest {
protected:
    // The base class goes first since it provides m_root. The flush then removes events left from
    // the setup, so a test sees only its own.
    void SetUp() override {
        SettingsPageTest::SetUp();
        m_root->m_pEventQueue->QueueFlush();
    }
    // Empties the queue while reading it, so each case in a loop starts with no events from the
    // one before.
    std::vector<uint8_t> QueuedScreens() {
        std::vector<uint8_t> screens;
        uint8_t event[kUIEventSize];
        while (m_root->m_pEventQueue->QueueOutCopy(event, sizeof event)) {
            EXPECT_EQ(event[kUIEventKind], kDefaultMenuEvent);
            screens.push_back(event[kUIEventCode]);
        }
        return screens;
    }
};

// Only the low 16 bits of the code are compared and stored: 0x10000 + 0x6465 equals the language
// already set and sends no group, while 0x7F006672 is stored as 0x6672.
TEST_F(OsdLanguageViewTest, ChoosingALanguageReportsTheStartAndOpensHome) {
    const struct {
        const char* what;
        uint16_t before;
        int32_t code;
        bool group;
        uint16_t after;
    } cases[] = {
        {"a new language", 0x656E, 0x6465, true, 0x6465},
        {"the language already set", 0x6465, 0x6465, false, 0x6465},
        {"only the low 16 bits count", 0x6465, 0x10000 + 0x6465, false, 0x6465},
        {"high bits dropped", 0x656E, 0x7F00 << 16 | 0x6672, true, 0x6672},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings().wOsdLanguage = c.before;
        EXPECT_EQ(Call(u"OsdLanguageView", u"SetOsdLanguage", {Int(c.code)}), 1);
        EXPECT_EQ(Settings().wOsdLanguage, c.after);
        const auto sent = Take();
        // Must stop the test on a mismatch, because the lines below index into the list.
        ASSERT_EQ(sent.size(), c.group ? 2u : 1u) << Describe(sent);
        EXPECT_EQ(sent[0], (Request{5, {0}}));
        if (c.group) {
            EXPECT_EQ(sent[1].cmd, 24);
            EXPECT_EQ(sent[1].data[0], 0);
            // The language travels high byte first: 0x6465 goes out as 0x64, then 0x65.
            EXPECT_EQ(sent[1].data[1], c.after >> 8);
            EXPECT_EQ(sent[1].data[2], c.after & 0xFF);
        }
        // The screen is opened once in every case, also when the language did not change.
        EXPECT_EQ(QueuedScreens(), std::vector<uint8_t>{70});
    }
}

TEST_F(OsdLanguageViewTest, KeysGoToTheLayout) {
    MakeUi();
    auto& engine = platform::uiengine::UIEngine::Instance();
    std::vector<std::string> lines;
    engine.SetOutputSink([&](const std::string& line) { lines.push_back(line); });
    OsdLanguageView view;
    EXPECT_EQ(view.KeyHandle(47, kKeyRelease), 0) << "no element: the message goes nowhere";
    ASSERT_EQ(UI::RegisteMsgElement(kOsdLanguageMsgKey, engine.ElementByName("language")), 1);
    EXPECT_NE(view.KeyHandle(47, kKeyRelease), 0);
    // Exactly one line: the key sent before the element was registered printed nothing.
    EXPECT_EQ(lines, std::vector<std::string>{"msg @language 5002 47 2 0"});
    // The engine is a singleton and the sink refers to the local list, so it must be removed
    // before the list goes out of scope.
    engine.SetOutputSink(nullptr);
}

}  // namespace
