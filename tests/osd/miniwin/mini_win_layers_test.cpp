// The mini window's layer set as sequences of adds and removes.
#include "osd/miniwin/mini_win_layers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "osd/miniwin/mini_win_layouts.h"

namespace {

struct Op {
    char op;  // '+' add, '-' remove
    uint8_t layer;
};

// Used slots come first in ascending order and zeros fill the rest, so the top layer is the last
// slot that is not zero. Adding 4, 1, 5, 3 gives 1, 3, 4, 5, 0 with 5 on top, whatever the order
// of the adds.
TEST(MiniWinLayersTest, SequencesKeepTheSetSortedWithItsFreeSlotsBehind) {
    struct Case {
        std::string name;
        std::vector<Op> ops;
        std::array<uint8_t, 5> slots;
        uint8_t top;
    };
    const Case cases[] = {
        {"empty", {}, {0, 0, 0, 0, 0}, 0},
        {"one", {{'+', 3}}, {3, 0, 0, 0, 0}, 3},
        {"descending adds", {{'+', 5}, {'+', 3}, {'+', 1}}, {1, 3, 5, 0, 0}, 5},
        {"mixed adds", {{'+', 4}, {'+', 1}, {'+', 5}, {'+', 3}}, {1, 3, 4, 5, 0}, 5},
        {"twice", {{'+', 3}, {'+', 3}, {'+', 1}, {'+', 1}}, {1, 3, 0, 0, 0}, 3},
        {"add after remove of first", {{'+', 5}, {'+', 1}, {'-', 1}, {'+', 3}}, {3, 5, 0, 0, 0}, 5},
        {"remove the middle", {{'+', 1}, {'+', 3}, {'+', 5}, {'-', 3}}, {1, 5, 0, 0, 0}, 5},
        {"remove the top", {{'+', 1}, {'+', 5}, {'-', 5}}, {1, 0, 0, 0, 0}, 1},
        {"remove a missing one", {{'+', 1}, {'+', 5}, {'-', 3}, {'-', 4}}, {1, 5, 0, 0, 0}, 5},
        {"remove from empty", {{'-', 1}}, {0, 0, 0, 0, 0}, 0},
        {"all five", {{'+', 2}, {'+', 5}, {'+', 1}, {'+', 4}, {'+', 3}}, {1, 2, 3, 4, 5}, 5},
        {"a sixth is not added",
         {{'+', 2}, {'+', 5}, {'+', 1}, {'+', 4}, {'+', 3}, {'+', 6}},
         {1, 2, 3, 4, 5},
         5},
        {"zero is no layer", {{'+', 0}, {'+', 3}, {'-', 0}}, {3, 0, 0, 0, 0}, 3},
        {"refill", {{'+', 1}, {'+', 3}, {'-', 1}, {'-', 3}, {'+', 4}, {'+', 1}}, {1, 4, 0, 0, 0}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new set for each case, so no layer carries over from the sequence before.
        MiniWinLayers layers;
        // Any op other than '+' removes, so a mistyped character in the table would not be
        // reported.
        for (const Op& op : c.ops) op.op == '+' ? layers.Add(op.layer) : layers.Remove(op.layer);
        EXPECT_EQ(layers.Slots(), c.slots);
        EXPECT_EQ(layers.Top(), c.top);
        // Zero can stand for "no top" because Add ignores layer 0, as the case "zero is no layer"
        // checks.
        EXPECT_EQ(layers.Empty(), c.top == 0);
    }
}

// The row count depends on kind, form and parameter, the layer on the kind alone. Kind 17 has five
// rows for parameter 0, four for 1 and 2, and two when compact, but stays on layer 5. Kinds 0, 18
// and 200 have neither rows nor a layer.
TEST(MiniWinLayoutsTest, EachKindAndFormHasItsRowsAndLayer) {
    struct Case {
        uint8_t kind;
        bool compact;
        uint8_t param;
        uint8_t rows;
        uint8_t layer;
    };
    const Case cases[] = {
        {1, false, 0, 6, 1},  {2, false, 0, 7, 1},  {3, false, 0, 7, 1},  {4, false, 0, 7, 1},
        {5, false, 0, 7, 1},  {6, false, 0, 7, 1},  {7, false, 0, 6, 1},  {8, false, 0, 7, 1},
        {9, false, 0, 7, 1},  {10, false, 0, 6, 1}, {11, false, 0, 6, 1}, {12, false, 0, 3, 1},
        {13, false, 0, 3, 1}, {14, false, 0, 3, 1}, {15, false, 0, 3, 4}, {16, false, 1, 4, 3},
        {17, false, 0, 5, 5}, {17, false, 1, 4, 5}, {17, false, 2, 4, 5}, {1, true, 0, 2, 1},
        {17, true, 0, 2, 5},  {0, false, 0, 0, 0},  {18, false, 0, 0, 0}, {200, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << int(c.kind) << " compact " << c.compact << " param " << int(c.param));
        const MiniWinLayout layout = MiniWinLayoutOf(c.kind, c.compact, c.param);
        EXPECT_EQ(layout.count, c.rows);
        EXPECT_EQ(MiniWinLayerOf(c.kind), c.layer);
        // Without rows there is no last button, and count - 1 would index before the array.
        if (layout.count == 0) continue;
        // The last row collapses or opens the window at the top right.
        const OsdButton& last = layout.buttons[layout.count - 1];
        // The same 77 by 77 square is expected in the full and the compact form, so one spot on
        // the screen toggles between them.
        EXPECT_EQ(last.left, 719);
        EXPECT_EQ(last.top, 12);
        EXPECT_EQ(last.right, 796);
        EXPECT_EQ(last.bottom, 89);
    }
}

}  // namespace
