#pragma once
// CMyQueue: the one queue type of the system, a ring of fixed-size slots with a length per slot and a
// critical section of its own. Records are copied in and handed out in place.
#include <atomic>

#include "platform/os/recursive_lock.h"
#include "platform/os/types.h"

// The slot size of the MCU, MPEG decoder, module-port and UI event queues.
constexpr uint32_t kQueueSlotSize = 521;

class CMyQueue {
public:
    explicit CMyQueue(uint32_t slotCount = 20, uint32_t slotSize = 255);
    virtual ~CMyQueue();
    CMyQueue(const CMyQueue&) = delete;
    CMyQueue& operator=(const CMyQueue&) = delete;

    BOOL QueueIn(const void* record, uint32_t* length = nullptr);
    BOOL ReQueueIn(const void* record, uint32_t* length = nullptr);
    // Removes the oldest record and hands out its slot; the caller copies it at once.
    uint8_t* QueueOut(uint32_t* length = nullptr);
    // Removes the oldest record and copies it (at most capacity bytes) while the lock is held, so that
    // a writer cannot reuse the slot mid-copy. The length receives the bytes copied. Returns 0 (length
    // 0) when the queue is empty or dst is null.
    BOOL QueueOutCopy(void* dst, uint32_t capacity, uint32_t* length = nullptr);
    uint8_t* GetQueueMsg(uint32_t* length = nullptr);
    uint8_t* GetSelectQueueMsg(uint32_t index, uint32_t* length = nullptr);
    void QueueRemove();
    BOOL ModifSelectMemberContent(uint32_t index, const void* record, uint32_t* length = nullptr);
    void InitSelectNumber(uint32_t index);
    BOOL IsQueueEmpty();
    BOOL IsQueueFull();
    uint32_t GetCurrentOutputIndex();
    uint32_t GetCurrentInputIndex();
    uint32_t GetQueueSize();
    uint32_t GetQueueFreeSize();
    void QueueFlush();

private:
    uint8_t* Slot(uint32_t index);
    uint32_t Next(uint32_t index) const;
    // Also read without the lock, as a look that spares an idle reader the lock: a record that is
    // being stored meanwhile is taken on the next look.
    bool Empty() const {
        return m_freeCount.load(std::memory_order_acquire) == static_cast<int32_t>(m_slotCount);
    }
    // Whether a ring index holds a record (the oldest one only when includeOldest). Lock held.
    bool Occupied(uint32_t index, bool includeOldest) const;
    // Zeroes the slot and copies the record into it; false (length 0) for a bad length. Lock held.
    bool StoreRecord(uint32_t index, const void* record, uint32_t* length);

    uint32_t m_inputIndex = 0;
    uint32_t m_outputIndex = 0;
    uint32_t m_slotCount = 0;
    std::atomic<int32_t> m_freeCount{0};  // written under the lock
    uint32_t m_slotSize = 0;
    uint32_t* m_lengths = nullptr;
    uint8_t* m_storage = nullptr;
    platform::os::RecursiveLock m_lock;
};
