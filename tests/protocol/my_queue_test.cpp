/*
 * Exercises CMyQueue, a ring of fixed-size record slots, first from one thread and then from
 * several. Most tests fill a small ring with records whose bytes count up from a seed, so that a
 * wrong slot or a stale tail shows in the bytes, and then compare order, lengths, free slots and
 * the two ring indexes. Small slot counts make the indexes wrap after a few calls. QueueOut hands
 * out a pointer into the ring while QueueOutCopy copies, which is why the test with a concurrent
 * reader uses the copy.
 */
#include "protocol/my_queue.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kSlot = 16;

// Byte i is seed + i, so Record(10) runs from 10 to 25 and a single byte tells both the record and
// the position.
std::array<uint8_t, kSlot> Record(uint8_t seed) {
    std::array<uint8_t, kSlot> r{};
    for (uint32_t i = 0; i < kSlot; ++i) r[i] = static_cast<uint8_t>(seed + i);
    return r;
}

// Puts records with the given seeds, each whole (no length).
void Fill(CMyQueue& q, std::initializer_list<uint8_t> seeds) {
    for (uint8_t s : seeds) {
        auto r = Record(s);
        ASSERT_EQ(q.QueueIn(r.data()), 1);
    }
}

TEST(MyQueueTest, FreshQueueIsEmptyWithDefaults) {
    CMyQueue q;
    EXPECT_EQ(q.GetQueueSize(), 20u);
    EXPECT_EQ(q.GetQueueFreeSize(), 20u);
    EXPECT_TRUE(q.IsQueueEmpty());
    EXPECT_FALSE(q.IsQueueFull());
    // The preset 99 proves that the zero comes from the call: an empty queue writes the length as
    // well as returning null.
    uint32_t len = 99;
    EXPECT_EQ(q.QueueOut(&len), nullptr);
    EXPECT_EQ(len, 0u);
    len = 99;
    EXPECT_EQ(q.GetQueueMsg(&len), nullptr);
    EXPECT_EQ(len, 0u);
    q.QueueRemove();  // nothing to drop
    EXPECT_EQ(q.GetQueueFreeSize(), 20u);
}

TEST(MyQueueTest, ThreeSlotsRefuseTheFourthAndWrap) {
    CMyQueue q(3, kSlot);
    Fill(q, {10, 20, 30});
    EXPECT_TRUE(q.IsQueueFull());
    // Three puts move the input index through 1 and 2 back to 0, where it equals the output index;
    // the queue must still report full and not empty.
    EXPECT_EQ(q.GetCurrentInputIndex(), 0u);
    auto extra = Record(40);
    EXPECT_EQ(q.QueueIn(extra.data()), 0);

    uint32_t len = 0;
    uint8_t* out = q.QueueOut(&len);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(len, kSlot);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(q.GetCurrentOutputIndex(), 1u);

    EXPECT_EQ(q.QueueIn(extra.data()), 1);  // into slot 0, just freed
    EXPECT_EQ(q.GetCurrentInputIndex(), 1u);
    for (uint8_t want : {20, 30, 40}) {
        out = q.QueueOut(&len);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out[0], want);
        EXPECT_EQ(std::memcmp(out, Record(want).data(), kSlot), 0);
    }
    EXPECT_TRUE(q.IsQueueEmpty());
}

// Full means no slot free: one free slot still takes a record, at every fill level and position of
// the ring.
TEST(MyQueueTest, FullOnlyWithNoSlotFree) {
    for (uint32_t slots : {1u, 2u, 4u}) {
        // With 4 slots and start 3 both indexes begin at 3, and the records go to slots 3, 0, 1
        // and 2. With 1 slot the indexes are equal at every fill level, so they cannot tell full
        // from empty by themselves.
        for (uint32_t start = 0; start < slots; ++start) {
            SCOPED_TRACE(testing::Message() << slots << " slots, ring turned by " << start);
            CMyQueue q(slots, kSlot);
            for (uint32_t i = 0; i < start; ++i) {  // turn the ring so that the free slots wrap
                Fill(q, {1});
                ASSERT_NE(q.QueueOut(), nullptr);
            }
            for (uint32_t used = 0; used < slots; ++used) {
                EXPECT_FALSE(q.IsQueueFull()) << used << " used";
                EXPECT_EQ(q.GetQueueFreeSize(), slots - used);
                Fill(q, {static_cast<uint8_t>(used)});
            }
            EXPECT_TRUE(q.IsQueueFull());
            ASSERT_NE(q.QueueOut(), nullptr);
            EXPECT_FALSE(q.IsQueueFull()) << "one slot free again";
            auto back = Record(9);
            EXPECT_EQ(q.ReQueueIn(back.data()), 1);
            EXPECT_TRUE(q.IsQueueFull()) << "the slot given back fills it";
        }
    }
}

TEST(MyQueueTest, QueueInLengthRules) {
    // lengthAfter is the caller's variable after the call: a refused length comes back as 0, an
    // accepted one unchanged.
    struct Case {
        uint32_t length;
        BOOL stored;
        uint32_t lengthAfter;
    } cases[] = {
        {0, 0, 0},
        {kSlot + 1, 0, 0},
        {1000, 0, 0},
        {1, 1, 1},
        {5, 1, 5},
        {kSlot, 1, kSlot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        CMyQueue q(2, kSlot);
        // A stale slot shows whether the record's tail is zeroed.
        Fill(q, {0xA0});
        ASSERT_NE(q.QueueOut(), nullptr);
        Fill(q, {0xB0});
        ASSERT_NE(q.QueueOut(), nullptr);  // input index back at the stale slot 0

        std::vector<uint8_t> rec(kSlot + 8, 0x55);
        uint32_t len = c.length;
        EXPECT_EQ(q.QueueIn(rec.data(), &len), c.stored);
        EXPECT_EQ(len, c.lengthAfter);
        EXPECT_EQ(q.GetQueueFreeSize(), c.stored ? 1u : 2u);
        if (!c.stored) continue;
        uint32_t outLen = 0;
        uint8_t* out = q.QueueOut(&outLen);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(outLen, c.length);
        // For length 5, bytes 0 to 4 are 0x55 and bytes 5 to 15 must be 0 instead of the old 0xA5
        // to 0xAF.
        for (uint32_t i = 0; i < kSlot; ++i) EXPECT_EQ(out[i], i < c.length ? 0x55 : 0) << i;
    }
}

TEST(MyQueueTest, RefusesNullRecord) {
    CMyQueue q(2, kSlot);
    EXPECT_EQ(q.QueueIn(nullptr), 0);
    EXPECT_EQ(q.ReQueueIn(nullptr), 0);
    EXPECT_TRUE(q.IsQueueEmpty());
}

TEST(MyQueueTest, ReQueueInComesOutFirst) {
    CMyQueue q(3, kSlot);
    Fill(q, {1, 2});
    ASSERT_NE(q.QueueOut(), nullptr);  // output index 1
    auto back = Record(9);
    uint32_t len = 4;
    // The output index steps back from 1 to 0 and the record goes there, ahead of record 2 in slot
    // 1. Two of the three slots are then in use, which leaves one free.
    EXPECT_EQ(q.ReQueueIn(back.data(), &len), 1);
    EXPECT_EQ(q.GetQueueFreeSize(), 1u);
    EXPECT_EQ(q.GetCurrentOutputIndex(), 0u);
    uint32_t outLen = 0;
    uint8_t* out = q.QueueOut(&outLen);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(outLen, 4u);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[4], 0);  // tail zeroed
    EXPECT_EQ(q.QueueOut()[0], 2);
}

TEST(MyQueueTest, ReQueueInWrapsOutputIndexBackToLastSlot) {
    CMyQueue q(3, kSlot);
    Fill(q, {1});
    auto back = Record(7);
    EXPECT_EQ(q.ReQueueIn(back.data()), 1);
    // Stepping back from 0 lands on the last slot, 3 - 1 = 2, while record 1 stays in slot 0 and
    // comes out second.
    EXPECT_EQ(q.GetCurrentOutputIndex(), 2u);
    EXPECT_EQ(q.QueueOut()[0], 7);
    EXPECT_EQ(q.QueueOut()[0], 1);
}

TEST(MyQueueTest, ReQueueInRefusedWhenFullOrBadLength) {
    CMyQueue q(2, kSlot);
    Fill(q, {1});
    auto back = Record(7);
    uint32_t len = 0;
    EXPECT_EQ(q.ReQueueIn(back.data(), &len), 0);
    EXPECT_EQ(q.GetCurrentOutputIndex(), 0u);  // unchanged by the refusal
    Fill(q, {2});
    // Stepping back from 0 would land on slot 1, which holds record 2, so a full ring has to
    // refuse.
    EXPECT_EQ(q.ReQueueIn(back.data()), 0);
    EXPECT_EQ(q.QueueOut()[0], 1);
}

TEST(MyQueueTest, HandedOutSlotKeepsBytesUntilRewritten) {
    CMyQueue q(2, kSlot);
    Fill(q, {1});
    // QueueOut returns the slot itself, not a copy. The slot counts as free at once, so the
    // pointer is good only until the input index comes round to it, here on the second put below.
    uint8_t* out = q.QueueOut();
    ASSERT_NE(out, nullptr);
    Fill(q, {2});  // slot 1
    EXPECT_EQ(out[0], 1);
    Fill(q, {3});  // slot 0 again
    EXPECT_EQ(out[0], 3);
}

// Index acceptance of GetSelectQueueMsg (oldest included) and ModifSelectMemberContent (oldest
// excluded) for each shape of the ring.
TEST(MyQueueTest, SelectRangeByRingShape) {
    // The live slots follow from the counts: putting 4, taking 3 and putting 1 leaves slots 3 and
    // 0, with 3 the oldest, so select accepts both and modify only 0. In the rows with a full ring
    // modify accepts every index, the oldest among them.
    struct Case {
        const char* name;
        int takeOut;  // records removed after filling `put`
        int put;      // records put first
        int putAgain; // records put after the removal
        std::array<int, 4> select;  // 1 accepted by GetSelectQueueMsg, per index 0..3
        std::array<int, 4> modify;  // 1 accepted by ModifSelectMemberContent
    } cases[] = {
        {"empty", 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"straight 0..2", 0, 3, 0, {1, 1, 1, 0}, {0, 1, 1, 0}},
        {"straight 1..2", 1, 3, 0, {0, 1, 1, 0}, {0, 0, 1, 0}},
        {"wrapped 3,0", 3, 4, 1, {1, 0, 0, 1}, {1, 0, 0, 0}},
        {"wrapped 2,3,0,1 full", 2, 4, 2, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {"straight full", 0, 4, 0, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {"emptied after wrap", 4, 4, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMyQueue q(4, kSlot);
        for (int i = 0; i < c.put; ++i) Fill(q, {static_cast<uint8_t>(i)});
        for (int i = 0; i < c.takeOut; ++i) ASSERT_NE(q.QueueOut(), nullptr);
        for (int i = 0; i < c.putAgain; ++i) Fill(q, {static_cast<uint8_t>(100 + i)});
        for (uint32_t idx = 0; idx < 4; ++idx) {
            uint32_t len = 99;
            uint8_t* p = q.GetSelectQueueMsg(idx, &len);
            EXPECT_EQ(p != nullptr, c.select[idx] == 1) << "select " << idx;
            EXPECT_EQ(len, c.select[idx] ? kSlot : 0u) << idx;
            auto rec = Record(0xEE);
            EXPECT_EQ(q.ModifSelectMemberContent(idx, rec.data()), c.modify[idx]) << "modify " << idx;
        }
        uint32_t len = 99;
        EXPECT_EQ(q.GetSelectQueueMsg(4, &len), nullptr);  // beyond the ring
        EXPECT_EQ(len, 0u);
        auto rec = Record(0);
        EXPECT_EQ(q.ModifSelectMemberContent(4, rec.data()), 0);
        EXPECT_EQ(q.ModifSelectMemberContent(1000000, rec.data()), 0);
    }
}

TEST(MyQueueTest, ModifyPatchesFrontAndKeepsTail) {
    CMyQueue q(4, kSlot);
    Fill(q, {0, 10});
    const uint8_t patch[3] = {0xF0, 0xF1, 0xF2};
    uint32_t len = 3;
    // Slot 1 starts with 10, 11, 12, 13. The patch replaces the first three bytes and sets the
    // stored length to 3; unlike QueueIn, it does not zero the bytes behind.
    EXPECT_EQ(q.ModifSelectMemberContent(1, patch, &len), 1);
    uint32_t outLen = 0;
    uint8_t* p = q.GetSelectQueueMsg(1, &outLen);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(outLen, 3u);
    EXPECT_EQ(p[2], 0xF2);
    EXPECT_EQ(p[3], 13);  // the old record's byte 3 stays

    for (uint32_t bad : {0u, kSlot + 1}) {
        len = bad;
        EXPECT_EQ(q.ModifSelectMemberContent(1, patch, &len), 0);
        EXPECT_EQ(len, 0u);
    }
    EXPECT_EQ(q.ModifSelectMemberContent(1, nullptr), 0);
    // The lock was released on the refusals: another thread can still use the queue.
    std::thread other([&] { Fill(q, {20}); });
    // If a refusal had kept the lock, Fill would block in the other thread and this join would not
    // return. A separate thread is needed because some locks let their own holder in again.
    other.join();
    EXPECT_EQ(q.GetQueueFreeSize(), 1u);
}

TEST(MyQueueTest, InitSelectNumberZeroesBytesOnly) {
    CMyQueue q(3, kSlot);
    Fill(q, {5, 6});
    // Slot 1 keeps its place in the queue and its length; only its 16 bytes become 0, so the free
    // count and the input index do not move.
    q.InitSelectNumber(1);
    q.InitSelectNumber(3);  // out of range: nothing
    uint32_t len = 0;
    uint8_t* p = q.GetSelectQueueMsg(1, &len);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(len, kSlot);
    for (uint32_t i = 0; i < kSlot; ++i) EXPECT_EQ(p[i], 0);
    EXPECT_EQ(q.GetQueueFreeSize(), 1u);
    EXPECT_EQ(q.GetCurrentInputIndex(), 2u);
    EXPECT_EQ(q.QueueOut()[0], 5);
}

TEST(MyQueueTest, FlushEmptiesAndZeroes) {
    CMyQueue q(3, kSlot);
    Fill(q, {1, 2});
    ASSERT_NE(q.QueueOut(), nullptr);
    q.QueueFlush();
    EXPECT_TRUE(q.IsQueueEmpty());
    EXPECT_EQ(q.GetCurrentInputIndex(), 0u);
    EXPECT_EQ(q.GetCurrentOutputIndex(), 0u);
    EXPECT_EQ(q.GetQueueFreeSize(), 3u);
    EXPECT_EQ(q.QueueOut(), nullptr);
    // Every slot is zero: fill the ring with one-byte records and look at the bytes behind them.
    const uint8_t one = 0x77;
    for (int i = 0; i < 3; ++i) {
        uint32_t len = 1;
        ASSERT_EQ(q.QueueIn(&one, &len), 1);
    }
    for (uint32_t idx = 0; idx < 3; ++idx) {
        uint8_t* p = q.GetSelectQueueMsg(idx);
        ASSERT_NE(p, nullptr);
        for (uint32_t i = 1; i < kSlot; ++i) EXPECT_EQ(p[i], 0);
    }
}

TEST(MyQueueTest, QueueOutCopyCopiesUnderLock) {
    CMyQueue q(2, kSlot);
    uint8_t dst[kSlot] = {};
    uint32_t len = 99;
    EXPECT_EQ(q.QueueOutCopy(dst, sizeof dst, &len), 0);
    EXPECT_EQ(len, 0u);

    Fill(q, {40, 50});
    // A null destination is refused before the record leaves the queue. A destination that is too
    // small still takes the record out and cuts it to what fits, as the 4-byte call below shows
    // with its last byte, 50 + 3 = 53.
    EXPECT_EQ(q.QueueOutCopy(nullptr, 4, &len), 0);
    EXPECT_EQ(q.GetQueueFreeSize(), 0u);  // nothing removed

    EXPECT_EQ(q.QueueOutCopy(dst, sizeof dst, &len), 1);
    EXPECT_EQ(len, kSlot);
    EXPECT_EQ(std::memcmp(dst, Record(40).data(), kSlot), 0);

    uint8_t small[4] = {};
    EXPECT_EQ(q.QueueOutCopy(small, sizeof small, &len), 1);
    EXPECT_EQ(len, 4u);  // only what fits
    EXPECT_EQ(small[3], 53);
    EXPECT_TRUE(q.IsQueueEmpty());
}

TEST(MyQueueTest, EmptyRingHasNoRoom) {
    CMyQueue q(0, kSlot);
    auto r = Record(1);
    EXPECT_EQ(q.QueueIn(r.data()), 0);
    EXPECT_EQ(q.ReQueueIn(r.data()), 0);
    EXPECT_EQ(q.QueueOut(), nullptr);
    EXPECT_EQ(q.GetSelectQueueMsg(0), nullptr);
    q.QueueFlush();
}

// One writer that waits for room and one reader that copies under the lock: every record arrives
// once, in order and intact, and the queue never holds more than its slots.
TEST(MyQueueTest, WriterAndReaderThreadsKeepOrderAndContent) {
    constexpr int kRecords = 20000;
    CMyQueue q(5, 8);
    std::atomic<bool> overfull{false};
    std::thread writer([&] {
        for (int i = 0; i < kRecords; ++i) {
            uint8_t rec[8];
            // Each record carries the four bytes of i twice, low byte first, XORed with the
            // position, so a torn or misplaced record shows. For i = 258 the bytes are 2, 0, 2, 3,
            // 6, 4, 6, 7.
            for (int b = 0; b < 8; ++b) rec[b] = static_cast<uint8_t>((i >> (b % 4 * 8)) ^ b);
            while (!q.QueueIn(rec)) std::this_thread::yield();
            if (q.GetQueueFreeSize() > 5) overfull = true;
        }
    });
    int next = 0;
    while (next < kRecords) {
        uint8_t got[8];
        uint32_t len = 0;
        if (!q.QueueOutCopy(got, sizeof got, &len)) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(len, 8u);
        for (int b = 0; b < 8; ++b) ASSERT_EQ(got[b], static_cast<uint8_t>((next >> (b % 4 * 8)) ^ b));
        ++next;
    }
    writer.join();
    EXPECT_FALSE(overfull);
    EXPECT_TRUE(q.IsQueueEmpty());
}

// Two writers race for the last slots: the queue takes exactly as many records as it has slots.
TEST(MyQueueTest, TwoWritersNeverOverfill) {
    // The writers offer 20 records for 7 slots with nobody reading, so exactly 7 must be stored
    // whatever the interleaving; the rounds give different ones a chance to occur.
    for (int round = 0; round < 50; ++round) {
        CMyQueue q(7, 4);
        std::atomic<int> stored{0};
        auto body = [&](uint8_t tag) {
            const uint8_t rec[4] = {tag, tag, tag, tag};
            for (int i = 0; i < 10; ++i) stored += q.QueueIn(rec);
        };
        std::thread a(body, 1), b(body, 2);
        a.join();
        b.join();
        ASSERT_EQ(stored.load(), 7);
        ASSERT_TRUE(q.IsQueueFull());
        for (int i = 0; i < 7; ++i) {
            uint8_t* p = q.QueueOut();
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(p[0] == 1 || p[0] == 2);
            ASSERT_EQ(p[0], p[3]);  // no slot written by both
        }
    }
}

}  // namespace
