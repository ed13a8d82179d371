/*
 * Checks that the UI manager passes a key to the view of the given source and returns that view's
 * answer, and how the wide-screen setting behaves while pSystemData is null. The fixture's manager
 * is replaced by one whose factory builds FakeKeyView objects and remembers them, so a test can
 * read the keys a view received or change what it answers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/ui/ui_fixture.h"

namespace {

// Test fake: a journalling view that notes the keys it is handed and answers keyAnswer.
class FakeKeyView : public ui_test::FakeJournalView {
public:
    using FakeJournalView::FakeJournalView;
    BOOL KeyHandle(KeyCode key, KeyState state) override {
        keys.push_back(std::to_string(key) + "/" + std::to_string(state));
        return keyAnswer;
    }
    std::vector<std::string> keys;
    BOOL keyAnswer = 1;
};

class UIServicesTest : public ui_test::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The global is cleared before the manager is exchanged and set again once the new one is
        // in place, so it never points at a destroyed manager.
        g_pUI = nullptr;
        m_ui = std::make_unique<UI>([this](ViewKind kind) -> std::unique_ptr<ViewBase> {
            // Leaves this kind without a view on purpose; its slot in m_keyViews stays null, so
            // KeyView must not be asked for it.
            if (kind == ViewKind::Dab) return nullptr;
            auto view = std::make_unique<FakeKeyView>(ui_test::ViewName(kind), &m_journal);
            // The manager owns the view; this plain pointer is valid only as long as the manager
            // keeps it.
            m_keyViews[static_cast<unsigned>(kind)] = view.get();
            return view;
        });
        g_pUI = m_ui.get();
    }
    FakeKeyView& KeyView(ViewKind kind) { return *m_keyViews[static_cast<unsigned>(kind)]; }

    std::array<FakeKeyView*, kViewKindCount> m_keyViews{};
};

TEST_F(UIServicesTest, SourceKeyHandleHandsTheKeyToTheSourcesView) {
    EXPECT_EQ(Ui().SourceKeyHandle(3, 17, kKeyRelease), 1);
    EXPECT_EQ(Ui().SourceKeyHandle(5, 20, kKeyPress), 1);
    // Changing the answer to 0 shows that the result comes from the view and is not a fixed 1.
    KeyView(ViewKind::Tuner).keyAnswer = 0;
    EXPECT_EQ(Ui().SourceKeyHandle(5, 21, kKeyHeldHalfSecond), 0);  // the view's own answer
    EXPECT_THAT(KeyView(ViewKind::Disc).keys, ::testing::ElementsAre("17/2"));
    EXPECT_THAT(KeyView(ViewKind::Tuner).keys, ::testing::ElementsAre("20/1", "21/3"));
    // No view: the DAB view is missing here, 70 is not a source.
    EXPECT_EQ(Ui().SourceKeyHandle(20, 17, kKeyRelease), 0);
    EXPECT_EQ(Ui().SourceKeyHandle(70, 17, kKeyRelease), 0);
}

TEST_F(UIServicesTest, WideScreenWithoutTheLibraryIsOn) {
    // With the option off, the 1 read below can only come from the null pointer.
    Settings().dwVideoOptions = 0;
    EXPECT_EQ(UI::GetWideScreen(), 0);
    pSystemData = nullptr;
    EXPECT_EQ(UI::GetWideScreen(), 1);
    EXPECT_EQ(UI::SetWideScreen(0), 0);  // nothing to set
    pSystemData = m_root.get();
    EXPECT_EQ(Settings().dwVideoOptions, 0u);
}

}  // namespace
