/*
 * Manages the tables' raw buffers; nothing here places or orders records.
 */
#include "app/sorted_array.h"

#include <cstdlib>

SortedArray g_MsgElementTable;
SortedArray g_ScriptDataTable;

bool SortedArray::Reserve(uint32_t bytes) {
    Release();
    if (bytes == 0) return true;
    auto* buffer = static_cast<uint8_t*>(std::malloc(bytes));
    if (!buffer) return false;
    begin = end = buffer;
    capacity = bytes;
    return true;
}

void SortedArray::Release() {
    // free accepts null, so releasing an empty array is harmless.
    std::free(begin);
    begin = end = nullptr;
    capacity = 0;
}
