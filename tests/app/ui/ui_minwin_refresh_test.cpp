// The UI manager's mini-window refresh flags.
#include <gtest/gtest.h>

#include <memory>

#include "app/ui/ui.h"
#include "app/base/view_base.h"

namespace {

TEST(UIMiniWinRefreshTest, KindsOneToSeventeenOnly) {
    UI ui([](ViewKind) { return std::unique_ptr<ViewBase>(); });
    // 0 and 18 lie just outside the range and 0xFFFFFFFF is the largest value; they read as 0 and
    // must leave the whole array untouched.
    for (uint32_t kind : {0u, 18u, 0xFFFFFFFFu}) {
        ui.SetMiniWinRefresh(kind, 1);
        EXPECT_EQ(ui.GetMiniWinRefresh(kind), 0u) << kind;
    }
    for (uint32_t flag : ui.MiniWinRefresh) EXPECT_EQ(flag, 0u);
    ui.SetMiniWinRefresh(17, 5);
    EXPECT_EQ(ui.GetMiniWinRefresh(17), 5u);
    // Kind 17 lands in slot 16, one below its number, with the 5 kept as given.
    EXPECT_EQ(ui.MiniWinRefresh[16], 5u);
    ui.SetMiniWinRefresh(17, 0);
    EXPECT_EQ(ui.GetMiniWinRefresh(17), 0u);
}

}  // namespace
