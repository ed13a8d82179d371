/*
 * Exercises a raw byte buffer that holds fixed-size records in ascending key order. Callers pass
 * the record size and a compare function with each operation, so one array type serves both record
 * shapes used here. Find answers a record's index or the place where it belongs, and the tests
 * hold insertion, replacement and removal to that same order. Growth happens in fixed steps
 * through a replaceable realloc, which lets a test force it to fail. A randomized comparison with
 * std::map covers longer sequences of operations.
 */
#include "app/ui/sorted_array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <type_traits>
#include <vector>

namespace {

ScriptDataRecord DataRecord(uint32_t key, uint32_t value) {
    return {key, value};
}

// Reads the table back as (key, value) pairs in stored order.
template <typename Record>
std::vector<std::pair<uint32_t, uintptr_t>> Contents(const SortedArray& array) {
    std::vector<std::pair<uint32_t, uintptr_t>> out;
    for (uint32_t i = 0; i < array.Count(sizeof(Record)); ++i) {
        Record r;
        // The array hands out untyped bytes, so the record is copied out rather than read through
        // a cast pointer.
        std::memcpy(&r, array.At(i, sizeof(Record)), sizeof r);
        // The two record types name their fields differently, so the branch must be chosen at
        // compile time; the other one would not compile for this type.
        if constexpr (std::is_same_v<Record, ScriptDataRecord>) {
            out.emplace_back(r.key, r.value);
        } else {
            out.emplace_back(r.id, r.element);
        }
    }
    return out;
}

class SortedArrayTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_array.Reserve(kSortedArrayGranularity)); }
    // The realloc replacement is set outside the fixture object, so it is put back here even if a
    // test stops before doing it itself.
    void TearDown() override {
        sorted_array_test::SetReallocFunction(nullptr);
        m_array.Release();
    }

    // Answers 1 for a new key and for a replaced one alike, and 0 when the buffer could not grow.
    // Tests that care about the difference look at the count.
    BOOL Put(uint32_t key, uint32_t value) {
        const ScriptDataRecord r = DataRecord(key, value);
        return m_array.Insert(sizeof r, &r, CompareRecordKey, kSortedArrayGranularity);
    }

    SortedArray m_array;
};

TEST(CompareRecordKeyTest, OrdersKeysAsUnsignedNumbersWhateverTheirDistance) {
    struct Case {
        uint32_t a, b;
        int sign;
    };
    const Case cases[] = {
        {1, 2, -1},
        {2, 1, 1},
        {7, 7, 0},
        {0, 0x80000000u, -1},  // 2^31 apart: a signed difference would say "greater"
        {0x80000000u, 0, 1},
        {1, 0x80000001u, -1},
        {0, 0xFFFFFFFFu, -1},
        {0xFFFFFFFFu, 0, 1},
        {0x7FFFFFFFu, 0x80000000u, -1},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0},
    };
    for (const Case& c : cases) {
        // The values differ in every case, so the pair of equal keys comes out as 0 only if the
        // value is ignored.
        const ScriptDataRecord a{c.a, 0}, b{c.b, 99};
        const int r = CompareRecordKey(&a, &b);
        // Reduces the result to its sign, since a compare function may answer any positive or
        // negative number.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST_F(SortedArrayTest, FindInAnEmptyTableAnswersPlaceZeroNotFound) {
    const ScriptDataRecord key{0xFFFFFFFFu, 0};
    // Starts as 1 so that the test notices if Find leaves it unwritten.
    BOOL found = 1;
    EXPECT_EQ(SortedArray::Find(m_array.begin, 0, sizeof key, &key, CompareRecordKey, &found), 0u);
    EXPECT_EQ(found, 0);
    SortedArray never;  // no buffer at all
    EXPECT_EQ(SortedArray::Find(never.begin, 0, sizeof key, &key, CompareRecordKey, &found), 0u);
    EXPECT_EQ(found, 0);
}

TEST_F(SortedArrayTest, FindAnswersTheIndexOrTheInsertionPlace) {
    for (uint32_t k : {10u, 20u, 30u}) ASSERT_TRUE(Put(k, k + 1));
    struct Case {
        uint32_t key, index;
        BOOL found;
    };
    // For a missing key the index is the place where it would go: 15 lies between 10 and 20 and
    // gives 1, and 31 gives 3, one past the last record.
    for (const Case& c :
         {Case{5, 0, 0}, Case{10, 0, 1}, Case{15, 1, 0}, Case{20, 1, 1}, Case{30, 2, 1}, Case{31, 3, 0}}) {
        const ScriptDataRecord key{c.key, 0};
        // 7 is neither of the two valid answers, so a flag left untouched cannot pass.
        BOOL found = 7;
        EXPECT_EQ(SortedArray::Find(m_array.begin, 3, sizeof key, &key, CompareRecordKey, &found), c.index)
            << c.key;
        EXPECT_EQ(found, c.found) << c.key;
    }
}

TEST_F(SortedArrayTest, WithoutACompareFunctionTheSearchComparesWholeRecords) {
    ASSERT_TRUE(Put(1, 100));
    ASSERT_TRUE(Put(2, 200));
    BOOL found = 0;
    // With no compare function the value counts too: {2, 201} has a stored key but matches no
    // record, and its place is after {2, 200}, at index 2.
    const ScriptDataRecord same{2, 200}, otherValue{2, 201};
    EXPECT_EQ(SortedArray::Find(m_array.begin, 2, sizeof same, &same, nullptr, &found), 1u);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(SortedArray::Find(m_array.begin, 2, sizeof otherValue, &otherValue, nullptr, &found), 2u);
    EXPECT_EQ(found, 0);
}

TEST_F(SortedArrayTest, TheThirtyThirdEntryGrowsTheBufferByOneStep) {
    // A record takes 8 bytes, so 32 of them fill the first 256-byte step exactly and the next
    // needs 264. The keys fall from 1000 to 969, which makes each insertion shift all the records
    // stored before it.
    for (uint32_t k = 0; k < 32; ++k) ASSERT_TRUE(Put(1000 - k, k));
    EXPECT_EQ(m_array.capacity, 256u);
    ASSERT_TRUE(Put(5, 5));  // overwrites nothing; no room left
    EXPECT_EQ(m_array.capacity, 512u);
    EXPECT_EQ(m_array.Count(sizeof(ScriptDataRecord)), 33u);
    ASSERT_TRUE(Put(5, 6));  // same key: replaced in place
    EXPECT_EQ(m_array.Count(sizeof(ScriptDataRecord)), 33u);
    EXPECT_EQ(Contents<ScriptDataRecord>(m_array).front(), (std::pair<uint32_t, uintptr_t>{5, 6}));
}

TEST_F(SortedArrayTest, AFailedGrowthStoresNothingAndKeepsTheTable) {
    // The stored keys are the even numbers from 0 to 62, so 7 is new and needs room while 8 can be
    // replaced in place.
    for (uint32_t k = 0; k < 32; ++k) ASSERT_TRUE(Put(k * 2, k));
    const auto before = Contents<ScriptDataRecord>(m_array);
    sorted_array_test::SetReallocFunction([](void*, size_t) -> void* { return nullptr; });
    EXPECT_EQ(Put(7, 7), 0);
    EXPECT_EQ(Contents<ScriptDataRecord>(m_array), before);
    EXPECT_EQ(m_array.capacity, 256u);
    // Succeeds while realloc still fails, which shows that the key is looked up before any growth
    // is tried.
    EXPECT_EQ(Put(8, 99), 1);  // an existing key needs no room
    sorted_array_test::SetReallocFunction(nullptr);
    // The same insertion works once memory is available, so the failure left the array usable.
    EXPECT_EQ(Put(7, 7), 1);
}

TEST_F(SortedArrayTest, AnArrayWithoutBufferGrowsOnFirstInsert) {
    // Gives up the buffer reserved by SetUp, so the insertion has to start from no memory at all.
    m_array.Release();
    ASSERT_TRUE(Put(3, 4));
    EXPECT_EQ(m_array.capacity, 256u);
    EXPECT_EQ(Contents<ScriptDataRecord>(m_array), (std::vector<std::pair<uint32_t, uintptr_t>>{{3, 4}}));
}

// Random insertions, removals and finds against std::map, for both record shapes, with keys that
// cluster around 0, 2^30, 2^31 and 2^32 - 1 (so that many pairs lie 2^31 or more apart).
ScriptDataRecord MakeRecord(ScriptDataRecord*, uint32_t key, uintptr_t value) {
    // The first parameter only selects the overload by its type and is passed as null. The cast
    // loses nothing, as the values used stay between 1 and 1000.
    return {key, static_cast<uint32_t>(value)};
}
MsgElementRecord MakeRecord(MsgElementRecord*, uint32_t key, uintptr_t value) {
    return {key, value};
}

// Applies the same random operations to the array and to a std::map, and compares the two after
// each step. The fixed seed makes a failing run repeatable.
template <typename Record>
void RunAgainstModel(uint32_t seed) {
    SortedArray array;
    ASSERT_TRUE(array.Reserve(kSortedArrayGranularity));
    std::map<uint32_t, uintptr_t> model;
    std::mt19937 rng(seed);
    // Offsets from 0 to 63 are added to these, so the last group ends exactly at 0xFFFFFFFF
    // without wrapping. That leaves 256 possible keys for 3000 steps, so replacements, removals of
    // stored keys and successful finds come up often.
    const uint32_t anchors[] = {0u, 0x40000000u, 0x80000000u, 0xFFFFFFC0u};
    for (int step = 0; step < 3000; ++step) {
        const uint32_t key = anchors[rng() % std::size(anchors)] + static_cast<uint32_t>(rng() % 64);
        const uintptr_t value = rng() % 1000 + 1;
        const Record record = MakeRecord(static_cast<Record*>(nullptr), key, value);
        // Two of the four outcomes insert, so the table tends to fill up and also gets to grow.
        switch (rng() % 4) {
            case 0:
            case 1:
                ASSERT_EQ(array.Insert(sizeof(Record), &record, CompareRecordKey, kSortedArrayGranularity),
                          1);
                model[key] = value;
                break;
            case 2:
                // The record carries a fresh random value, so removal has to go by the key alone.
                // std::map's erase returns the number of entries removed, which gives the expected
                // answer for a missing key too.
                ASSERT_EQ(array.Remove(sizeof(Record), &record, CompareRecordKey), model.erase(key) ? 1 : 0);
                break;
            default: {
                BOOL found = 0;
                const uint32_t index = SortedArray::Find(array.begin, array.Count(sizeof(Record)),
                                                         sizeof(Record), &record, CompareRecordKey, &found);
                // lower_bound gives the first key that is not smaller, which is both the index of
                // a stored key and the insertion place of a missing one.
                const auto it = model.lower_bound(key);
                ASSERT_EQ(index, static_cast<uint32_t>(std::distance(model.begin(), it))) << key;
                ASSERT_EQ(found != 0, it != model.end() && it->first == key) << key;
            }
        }
        ASSERT_EQ(Contents<Record>(array),
                  (std::vector<std::pair<uint32_t, uintptr_t>>(model.begin(), model.end())))
            << "after step " << step;
        // The capacity must stay a whole number of steps and never fall below the bytes in use.
        ASSERT_EQ(array.capacity % kSortedArrayGranularity, 0u);
        ASSERT_GE(array.capacity, array.UsedBytes());
    }
    array.Release();
}

TEST(SortedArrayModelTest, DataRecordsBehaveAsAnOrderedMap) {
    // A failed assertion leaves only the current RunAgainstModel call, so the remaining seeds
    // still run.
    for (uint32_t seed : {1u, 2u, 3u}) RunAgainstModel<ScriptDataRecord>(seed);
}

TEST(SortedArrayModelTest, ElementRecordsBehaveAsAnOrderedMap) {
    // These records hold a value of pointer width, so the sizes and growth points can differ from
    // those of the data records.
    for (uint32_t seed : {4u, 5u}) RunAgainstModel<MsgElementRecord>(seed);
}

}  // namespace
