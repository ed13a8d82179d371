#include "app/ui/first_visible_row.h"

uint32_t GetFirstVisibleRow(uint32_t focus, uint32_t total) {
    if (total <= kListWindowRows) return 0;
    // focus comes from the decoder: compared against total - 6 so that a focus near the top of the
    // range cannot wrap round and scroll past the list's end.
    const uint32_t lastWindow = total - kListWindowRows;
    if (focus > lastWindow) return lastWindow;
    return focus == 0 ? 0 : focus - 1;
}
