/*
 * Keeps fixed-size records in one contiguous buffer, sorted by key. Insert and Remove both ask
 * Find for the index and then shift the records behind it, so order holds only if each call on a
 * table uses the same record size and compare function. Nothing here takes a lock, so calls on one
 * table must not overlap.
 */
#include "app/ui/sorted_array.h"

#include <cstdlib>
#include <cstring>

SortedArray g_MsgElementTable;
SortedArray g_ScriptDataTable;

namespace {

void* DefaultRealloc(void* block, size_t bytes) {
    return std::realloc(block, bytes);
}

sorted_array_test::ReallocFunction g_realloc = DefaultRealloc;

// Copied out with memcpy, so the record needs no particular alignment.
uint32_t FirstWord(const void* record) {
    uint32_t key;
    std::memcpy(&key, record, sizeof key);
    return key;
}

}  // namespace

void sorted_array_test::SetReallocFunction(ReallocFunction function) {
    g_realloc = function ? function : DefaultRealloc;
}

int CompareRecordKey(const void* a, const void* b) {
    const uint32_t ka = FirstWord(a);
    const uint32_t kb = FirstWord(b);
    // Yields -1, 0 or 1: for keys 5 and 9 it is 0 - 1 = -1.
    return (ka > kb) - (ka < kb);
}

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
    std::free(begin);
    begin = end = nullptr;
    capacity = 0;
}

uint32_t SortedArray::Find(const uint8_t* base, uint32_t count, uint32_t recordSize, const void* key,
                           RecordCompare compare, BOOL* found) {
    *found = 0;
    if (!compare) {
        for (uint32_t i = 0; i < count; ++i) {
            // Padding bytes count in this comparison, so a key record must match the stored one in
            // those too.
            if (std::memcmp(base + size_t{i} * recordSize, key, recordSize) == 0) {
                *found = 1;
                return i;
            }
        }
        return count;
    }
    // Half-open [lo, hi): an empty range ends the loop at once, with nothing to wrap.
    uint32_t lo = 0;
    uint32_t hi = count;
    // Keys 10, 20, 30 and a search for 25: mid 1 moves lo to 2, mid 2 moves hi to 2, and 2 is the
    // place to insert.
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const int r = compare(base + size_t{mid} * recordSize, key);
        if (r == 0) {
            *found = 1;
            return mid;
        }
        if (r < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

BOOL SortedArray::Insert(uint32_t recordSize, const void* record, RecordCompare compare,
                         uint32_t granularity) {
    const uint32_t count = Count(recordSize);
    BOOL found = 0;
    const uint32_t index = Find(begin, count, recordSize, record, compare, &found);
    if (found) {
        // A known key replaces the whole record in place, so this path never grows the buffer.
        std::memcpy(begin + size_t{index} * recordSize, record, recordSize);
        return 1;
    }
    const uint64_t used = UsedBytes();
    const uint64_t needed = used + recordSize;
    if (needed > capacity) {
        const uint64_t step = granularity ? granularity : 1;
        // Rounds up in 64 bits so the sum cannot wrap: 256 used plus 8 needs 264, which becomes
        // 512 at granularity 256.
        const uint64_t grown = (needed + step - 1) / step * step;
        if (grown > UINT32_MAX) return 0;
        auto* buffer = static_cast<uint8_t*>(g_realloc(begin, static_cast<size_t>(grown)));
        if (!buffer) return 0;  // realloc leaves the old buffer as it was
        begin = buffer;
        // The block may have moved, so end is rebuilt from the byte count taken earlier. For the
        // same reason record must not point into this array.
        end = buffer + used;
        capacity = static_cast<uint32_t>(grown);
    }
    uint8_t* at = begin + size_t{index} * recordSize;
    // Source and destination overlap, which memmove allows and memcpy does not.
    std::memmove(at + recordSize, at, static_cast<size_t>(end - at));
    std::memcpy(at, record, recordSize);
    end += recordSize;
    return 1;
}

BOOL SortedArray::Remove(uint32_t recordSize, const void* key, RecordCompare compare) {
    BOOL found = 0;
    const uint32_t index = Find(begin, Count(recordSize), recordSize, key, compare, &found);
    if (!found) return 0;
    uint8_t* at = begin + size_t{index} * recordSize;
    // Moves only the records behind the removed one, zero bytes for the last. The capacity stays
    // for later inserts.
    std::memmove(at, at + recordSize, static_cast<size_t>(end - (at + recordSize)));
    end -= recordSize;
    return 1;
}
