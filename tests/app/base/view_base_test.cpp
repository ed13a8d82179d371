/*
 * Pins the key types and the key state values at compile time, then drives a view without
 * overrides through its steps, from entering to leaving.
 */
#include "app/base/view_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace {

static_assert(std::is_same_v<KeyCode, uint8_t>);
static_assert(std::is_same_v<std::underlying_type_t<KeyState>, uint8_t>);
static_assert(kKeyPress == 1 && kKeyRelease == 2 && kKeyHeldHalfSecond == 3 && kKeyHeldOneSecond == 4 &&
              kKeyHeldTwoSeconds == 5);
// The test below deletes a PlainView through a ViewBase pointer, which needs this.
static_assert(std::has_virtual_destructor_v<ViewBase>);

// A view that keeps every default.
class PlainView : public ViewBase {};

TEST(ViewBaseTest, AViewKeepingTheDefaultsCanBeDrivenThroughEveryStep) {
    std::unique_ptr<ViewBase> view = std::make_unique<PlainView>();
    view->ViewEnter();
    view->OpenView();
    view->UpdateView();
    // Counts in uint8_t because the enum has no increment; the values run from 1 to 5 without
    // gaps.
    for (uint8_t state = kKeyPress; state <= kKeyHeldTwoSeconds; ++state) {
        // Unused keys fall back to the global handling.
        EXPECT_EQ(view->KeyHandle(17, static_cast<KeyState>(state)), 0);
    }
    EXPECT_EQ(view->AudioOffProc(1), 1);
    EXPECT_EQ(view->AudioOffProc(0), 1);
    view->CloseView();
    view->ViewExit();
}

}  // namespace
