#include "app/base/view_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

static_assert(std::is_same_v<KeyCode, uint8_t>);
static_assert(std::is_same_v<std::underlying_type_t<KeyState>, uint8_t>);
static_assert(kKeyPress == 1 && kKeyRelease == 2 && kKeyHeldHalfSecond == 3 && kKeyHeldOneSecond == 4 &&
              kKeyHeldTwoSeconds == 5);
static_assert(std::has_virtual_destructor_v<ViewBase>);

// A view that keeps every default.
class PlainView : public ViewBase {};

// A view that overrides everything and logs the calls, as the UI manager sees them through the base.
class LoggingView : public ViewBase {
public:
    explicit LoggingView(std::vector<std::string>& log) : m_log(log) {}
    ~LoggingView() override { m_log.push_back("~"); }
    void ViewEnter() override { m_log.push_back("ViewEnter"); }
    void OpenView() override { m_log.push_back("OpenView"); }
    void CloseView() override { m_log.push_back("CloseView"); }
    void ViewExit() override { m_log.push_back("ViewExit"); }
    void UpdateView() override { m_log.push_back("UpdateView"); }
    BOOL KeyHandle(KeyCode key, KeyState state) override {
        m_log.push_back("KeyHandle " + std::to_string(key) + " " + std::to_string(state));
        return 1;
    }
    BOOL AudioOffProc(uint32_t ctrl) override {
        m_log.push_back("AudioOffProc " + std::to_string(ctrl));
        return 0;
    }

private:
    std::vector<std::string>& m_log;
};

TEST(ViewBaseTest, AViewKeepingTheDefaultsCanBeDrivenThroughEveryStep) {
    std::unique_ptr<ViewBase> view = std::make_unique<PlainView>();
    view->ViewEnter();
    view->OpenView();
    view->UpdateView();
    for (uint8_t state = kKeyPress; state <= kKeyHeldTwoSeconds; ++state) {
        // Unused keys fall back to the global handling.
        EXPECT_EQ(view->KeyHandle(17, static_cast<KeyState>(state)), 0);
    }
    EXPECT_EQ(view->AudioOffProc(1), 1);
    EXPECT_EQ(view->AudioOffProc(0), 1);
    view->CloseView();
    view->ViewExit();
}

TEST(ViewBaseTest, OverridesAreReachedThroughTheBase) {
    std::vector<std::string> log;
    std::unique_ptr<ViewBase> view = std::make_unique<LoggingView>(log);
    view->ViewEnter();
    view->OpenView();
    view->UpdateView();
    EXPECT_EQ(view->KeyHandle(255, kKeyHeldOneSecond), 1);
    EXPECT_EQ(view->AudioOffProc(1), 0);
    view->CloseView();
    view->ViewExit();
    view.reset();  // the virtual destructor runs the view's own
    EXPECT_EQ(log, (std::vector<std::string>{"ViewEnter", "OpenView", "UpdateView", "KeyHandle 255 4",
                                             "AudioOffProc 1", "CloseView", "ViewExit", "~"}));
}

}  // namespace
