#include "app/ui/first_visible_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

struct RowCase {
    uint32_t focus;
    uint32_t total;
    uint32_t first;
};

TEST(FirstVisibleRowTest, TheFocusStaysInTheSixRowWindow) {
    const RowCase cases[] = {
        {0, 0, 0},
        {5, 6, 0},
        {6, 6, 0},  // the whole list fits
        {0, 7, 0},
        {1, 7, 0},
        {2, 7, 1},  // the focus row comes first...
        {1, 20, 0},
        {9, 20, 8},
        {14, 20, 13},
        {15, 20, 14},
        {16, 20, 14},
        {20, 20, 14},           // ...until the window reaches the end
        {30, 20, 14},           // a focus beyond the list shows its last window
        {0xFFFFFFFFu, 20, 14},  // and one at the top of the range does not wrap round
        {0xFFFFFFFAu, 0xFFFFFFFFu, 0xFFFFFFF9u},
        {0xFFFFFFFBu, 0xFFFFFFFFu, 0xFFFFFFF9u},
    };
    for (const RowCase& c : cases) {
        EXPECT_EQ(GetFirstVisibleRow(c.focus, c.total), c.first) << c.focus << " of " << c.total;
    }
}

TEST(FirstVisibleRowTest, EveryFocusOfAListIsVisible) {
    for (uint32_t total = 0; total <= 40; ++total) {
        for (uint32_t focus = 1; focus <= total; ++focus) {
            const uint32_t first = GetFirstVisibleRow(focus, total);
            EXPECT_LE(first + 1, focus) << focus << " of " << total;
            EXPECT_LT(focus, first + 1 + kListWindowRows) << focus << " of " << total;
            EXPECT_LE(first + std::min(total, kListWindowRows), total) << focus << " of " << total;
        }
    }
}

}  // namespace
