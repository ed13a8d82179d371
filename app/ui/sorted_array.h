#pragma once
// SortedArray: a growable array of fixed-size records kept in ascending order of their first u32 (the
// key). The UI manager keeps two of them (the message-element table and the layout's key-value store);
// it gives each its first buffer when it is created and frees them when it is destroyed. The buffer is
// malloc'd memory so that growth can realloc it.
//
// Lookups are binary searches that allocate nothing: layout messages are sent every 100 ms by several
// views, each one lookup.
#include <cstddef>
#include <cstdint>

#include "platform/os/types.h"

// Orders two records (or a record and a key laid out as a record): negative, 0 or positive.
using RecordCompare = int (*)(const void* a, const void* b);

// Compares the first u32 of each record as unsigned numbers. (A difference of the two would misorder
// keys 2^31 or more apart, and the layout may store any key.)
int CompareRecordKey(const void* a, const void* b);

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
    uint32_t Count(uint32_t recordSize) const { return UsedBytes() / recordSize; }

    // Searches count records of recordSize bytes at base for key (a record whose first u32 is the key
    // sought). Found: *found = 1 and the answer is the record's index. Not found: *found = 0 and the
    // answer is the index where the key belongs. Without a compare function the search is linear and
    // compares whole records byte by byte (not found answers count).
    static uint32_t Find(const uint8_t* base, uint32_t count, uint32_t recordSize, const void* key,
                         RecordCompare compare, BOOL* found);

    // Stores record at its sorted place, or overwrites the record with the same key. Grows the buffer
    // when needed to the needed size rounded up to granularity bytes; when that fails answers 0 and
    // leaves the array as it was.
    BOOL Insert(uint32_t recordSize, const void* record, RecordCompare compare, uint32_t granularity);
    // Removes the record with key's key, moving the records behind it down by one. 0 when absent.
    BOOL Remove(uint32_t recordSize, const void* key, RecordCompare compare);
    // The record at index (below Count), for reading.
    const uint8_t* At(uint32_t index, uint32_t recordSize) const {
        return begin + size_t{index} * recordSize;
    }
};

// The growth granularity and first buffer of both tables.
inline constexpr uint32_t kSortedArrayGranularity = 256;

// g_MsgElementTable record: the layout element registered for a ViewMessageId. The handle is
// pointer-sized, so the record is two pointer-sized words here (8 bytes on a 32-bit target).
struct MsgElementRecord {
    uint32_t id;
    uintptr_t element;
};
static_assert(offsetof(MsgElementRecord, id) == 0, "the key is the first u32");
static_assert(sizeof(MsgElementRecord) == 2 * sizeof(uintptr_t));

// g_ScriptDataTable record: one of the layout's values kept across screens.
struct ScriptDataRecord {
    uint32_t key;
    uint32_t value;
};
static_assert(offsetof(ScriptDataRecord, key) == 0, "the key is the first u32");
static_assert(sizeof(ScriptDataRecord) == 8);

// {u32 message id; element handle}: one element per message id.
extern SortedArray g_MsgElementTable;
// {u32 key; u32 value}: the layout's values kept across screens.
extern SortedArray g_ScriptDataTable;

namespace sorted_array_test {
// Growth goes through this reallocation function; tests replace it to make growth fail. Null restores
// std::realloc.
using ReallocFunction = void* (*)(void* block, size_t bytes);
void SetReallocFunction(ReallocFunction function);
}  // namespace sorted_array_test
