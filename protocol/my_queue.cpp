/*
 * A ring of slots guarded by m_lock: records enter at m_inputIndex and leave at m_outputIndex.
 * Equal indices can mean full or empty, so m_freeCount decides which. QueueOut, GetQueueMsg and
 * GetSelectQueueMsg return pointers into the storage whose bytes last only until the slot is
 * written again, while QueueOutCopy finishes its copy under the lock. Without storage, records are
 * refused and reads return nothing.
 */
#include "protocol/my_queue.h"

#include <cstring>
#include <limits>
#include <new>

using platform::os::LockGuard;

CMyQueue::CMyQueue(uint32_t slotCount, uint32_t slotSize) : m_slotCount(slotCount), m_slotSize(slotSize) {
    m_freeCount = static_cast<int32_t>(slotCount);
    // A size that cannot be represented leaves the queue without storage: it refuses every record.
    const size_t total = static_cast<size_t>(slotCount) * slotSize;
    // Dividing back exposes a wrapped product: with a 32-bit size_t, 65536 slots of 65536 bytes
    // give 0, and 0 / 65536 is not 65536.
    if (slotCount != 0 && total / slotCount != slotSize) return;
    // m_freeCount is a signed 32-bit count, so a larger slot count would not fit in it.
    if (slotCount > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return;
    // A zero size still allocates one element, so a null pointer means only that there is no
    // storage.
    m_storage = new (std::nothrow) uint8_t[total == 0 ? 1 : total]();
    m_lengths = new (std::nothrow) uint32_t[slotCount == 0 ? 1 : slotCount]();
    // Both arrays exist or neither does; delete[] on the null one does nothing.
    if (!m_storage || !m_lengths) {
        delete[] m_storage;
        delete[] m_lengths;
        m_storage = nullptr;
        m_lengths = nullptr;
    }
}

CMyQueue::~CMyQueue() {
    delete[] m_storage;
    delete[] m_lengths;
}

uint8_t* CMyQueue::Slot(uint32_t index) { return m_storage + static_cast<size_t>(index) * m_slotSize; }

uint32_t CMyQueue::Next(uint32_t index) const { return index + 1 >= m_slotCount ? 0 : index + 1; }

bool CMyQueue::StoreRecord(uint32_t index, const void* record, uint32_t* length) {
    uint32_t count = m_slotSize;
    if (length) {
        // An oversized record is refused, not cut: with 255-byte slots, a length of 256 fails.
        if (*length == 0 || *length > m_slotSize) {
            *length = 0;
            return false;
        }
        // Without a length the count stays m_slotSize, so the record must then have that many
        // readable bytes.
        count = *length;
    }
    uint8_t* slot = Slot(index);
    // Clears what a longer earlier record left, so a short record is followed by zeros.
    std::memset(slot, 0, m_slotSize);
    std::memcpy(slot, record, count);
    m_lengths[index] = count;
    return true;
}

BOOL CMyQueue::QueueIn(const void* record, uint32_t* length) {
    if (!m_storage || !m_lengths || !record) return 0;
    LockGuard guard(m_lock);
    if (m_freeCount <= 0) return 0;
    if (!StoreRecord(m_inputIndex, record, length)) return 0;
    // Lowered only after the bytes and the length are stored, because Empty() may read the count
    // without the lock.
    --m_freeCount;
    m_inputIndex = Next(m_inputIndex);
    return 1;
}

BOOL CMyQueue::ReQueueIn(const void* record, uint32_t* length) {
    if (!m_storage || !m_lengths || !record) return 0;
    LockGuard guard(m_lock);
    if (m_freeCount <= 0) return 0;
    // The slot before the oldest, wrapping at the start: in a ring of 20, output index 0 gives 19.
    // The record put there is the next one out.
    const uint32_t index = m_outputIndex == 0 ? m_slotCount - 1 : m_outputIndex - 1;
    if (!StoreRecord(index, record, length)) return 0;
    m_outputIndex = index;
    --m_freeCount;
    return 1;
}

uint8_t* CMyQueue::QueueOut(uint32_t* length) {
    if (m_storage && m_lengths) {
        LockGuard guard(m_lock);
        if (!Empty()) {
            const uint32_t index = m_outputIndex;
            if (length) *length = m_lengths[index];
            // The slot now counts as free although its bytes stay, so a later QueueIn or ReQueueIn
            // may overwrite what the returned pointer shows.
            ++m_freeCount;
            m_outputIndex = Next(index);
            return Slot(index);
        }
    }
    if (length) *length = 0;
    return nullptr;
}

BOOL CMyQueue::QueueOutCopy(void* dst, uint32_t capacity, uint32_t* length) {
    if (m_storage && m_lengths && dst && !Empty()) {
        LockGuard guard(m_lock);
        // Checked again under the lock, as another reader may have taken the last record since the
        // first look.
        if (!Empty()) {
            const uint32_t index = m_outputIndex;
            const uint32_t stored = m_lengths[index];
            // A record longer than capacity is cut and its rest is lost, since the record is
            // removed anyway: 300 stored bytes with capacity 100 copy and report 100.
            const uint32_t count = stored < capacity ? stored : capacity;
            std::memcpy(dst, Slot(index), count);
            if (length) *length = count;
            ++m_freeCount;
            m_outputIndex = Next(index);
            return 1;
        }
    }
    if (length) *length = 0;
    return 0;
}

uint8_t* CMyQueue::GetQueueMsg(uint32_t* length) {
    if (m_storage && m_lengths) {
        LockGuard guard(m_lock);
        if (!Empty()) {
            if (length) *length = m_lengths[m_outputIndex];
            return Slot(m_outputIndex);
        }
    }
    if (length) *length = 0;
    return nullptr;
}

bool CMyQueue::Occupied(uint32_t index, bool includeOldest) const {
    if (index >= m_slotCount) return false;
    if (m_freeCount <= 0) return true;  // full: every slot holds a record
    const uint32_t out = m_outputIndex;
    const uint32_t in = m_inputIndex;
    if (out < in) return (includeOldest ? index >= out : index > out) && index < in;
    // The records wrap past the end: with 20 slots, output 18 and input 2, slots 18, 19, 0 and 1
    // are occupied.
    if (out > in) return index < in || (includeOldest ? index >= out : index > out);
    return false;  // empty
}

// The index is a slot position in the ring, as GetCurrentOutputIndex returns it, not a distance
// from the oldest record.
uint8_t* CMyQueue::GetSelectQueueMsg(uint32_t index, uint32_t* length) {
    if (m_storage && m_lengths) {
        LockGuard guard(m_lock);
        if (Occupied(index, true)) {
            if (length) *length = m_lengths[index];
            return Slot(index);
        }
    }
    if (length) *length = 0;
    return nullptr;
}

void CMyQueue::QueueRemove() {
    LockGuard guard(m_lock);
    if (!m_storage || !m_lengths || Empty()) return;
    ++m_freeCount;
    m_outputIndex = Next(m_outputIndex);
}

BOOL CMyQueue::ModifSelectMemberContent(uint32_t index, const void* record, uint32_t* length) {
    if (!m_storage || !m_lengths || !record) return 0;
    LockGuard guard(m_lock);
    if (!Occupied(index, false)) return 0;
    uint32_t count = m_slotSize;
    if (length) {
        if (*length == 0 || *length > m_slotSize) {
            *length = 0;
            return 0;
        }
        count = *length;
    }
    // The rest of the slot keeps its bytes: callers patch the front of a queued record.
    std::memcpy(Slot(index), record, count);
    m_lengths[index] = count;
    return 1;
}

// Clears only the bytes; the stored length, the indices and the free count stay, so a queued
// record remains queued.
void CMyQueue::InitSelectNumber(uint32_t index) {
    LockGuard guard(m_lock);
    if (!m_storage || index >= m_slotCount) return;
    std::memset(Slot(index), 0, m_slotSize);
}

// Answers from the atomic count without the lock, so the result may be out of date when the caller
// acts on it.
BOOL CMyQueue::IsQueueEmpty() {
    return Empty() ? 1 : 0;
}

BOOL CMyQueue::IsQueueFull() {
    LockGuard guard(m_lock);
    return m_freeCount == 0 ? 1 : 0;
}

uint32_t CMyQueue::GetCurrentOutputIndex() {
    LockGuard guard(m_lock);
    return m_outputIndex;
}

uint32_t CMyQueue::GetCurrentInputIndex() {
    LockGuard guard(m_lock);
    return m_inputIndex;
}

uint32_t CMyQueue::GetQueueSize() { return m_slotCount; }

uint32_t CMyQueue::GetQueueFreeSize() {
    LockGuard guard(m_lock);
    return static_cast<uint32_t>(m_freeCount);
}

// Pointers handed out earlier still point into the storage, but their bytes are zeroed here.
void CMyQueue::QueueFlush() {
    LockGuard guard(m_lock);
    m_inputIndex = 0;
    m_outputIndex = 0;
    m_freeCount = static_cast<int32_t>(m_slotCount);
    if (m_storage) std::memset(m_storage, 0, static_cast<size_t>(m_slotCount) * m_slotSize);
    if (m_lengths) std::memset(m_lengths, 0, static_cast<size_t>(m_slotCount) * sizeof(uint32_t));
}
