#pragma once
// SortedArray: a growable array of fixed-size records kept in ascending order of their first u32.
// The UI manager keeps two of them (the message-element table and the layout's key-value store); it
// gives each its first buffer when it is created and frees them when it is destroyed. The buffer is
// malloc'd memory so that growth can realloc it.
#include <cstdint>

struct SortedArray {
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    uint32_t capacity = 0;  // bytes

    // Replaces whatever the array held with an empty buffer of bytes; false (array left empty) when
    // the memory cannot be had.
    bool Reserve(uint32_t bytes);
    // Frees the buffer and leaves the array empty.
    void Release();
    uint32_t UsedBytes() const { return static_cast<uint32_t>(end - begin); }
};

// The growth granularity and first buffer of both tables.
inline constexpr uint32_t kSortedArrayGranularity = 256;

// {u32 message id; u32 element handle}: the layout element registered for each ViewMessageId.
extern SortedArray g_MsgElementTable;
// {u32 key; u32 value}: the layout's values kept across screens.
extern SortedArray g_ScriptDataTable;
