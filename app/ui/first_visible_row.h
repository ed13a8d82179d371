#pragma once
// The first row to show in a list window of six rows, so that the focused entry is visible: the list
// scrolls with the focus and stops when its last row reaches the window's bottom.
#include <cstdint>

// Rows of a list window.
inline constexpr uint32_t kListWindowRows = 6;

// focus: the focused entry, counted from 1 (0 means none); total: the entries of the list. 0 when the
// whole list fits; total - 6 when the focus lies in the last window; else focus - 1 (0 stays 0).
uint32_t GetFirstVisibleRow(uint32_t focus, uint32_t total);
