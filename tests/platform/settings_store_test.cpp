// The settings store below its entry points: the file's CRC-32 and the data syncs of the file layer,
// which a save must have done before it answers.
#include "platform/store/settings_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/store/crc32.h"
#include "platform/store/slot_header.h"
#include "protocol/store/data_manager.h"
#include "tests/platform/store_root.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Bit by bit, straight from the reflected polynomial: independent of the store's table-driven code.
uint32_t ReferenceCrc32(const uint8_t* data, size_t size) {
    // Starting from all ones and inverting at the end makes empty input give 0, as the first case
    // of KnownAnswers expects.
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        c ^= data[i];
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is XORed in only when the bit shifted out is 1.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

uint32_t Crc(const std::string& text) {
    return platform::store::Crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(Crc32Test, KnownAnswers) {
    const struct {
        const char* text;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& c : cases) EXPECT_EQ(Crc(c.text), c.crc) << '"' << c.text << '"';
}

TEST(Crc32Test, EveryLengthAndEverySplitAgreesWithTheBitwiseReference) {
    Bytes data(100);
    // 151 is odd, so these 100 bytes are all different modulo 256 (7, 158, 53, ...) and a skipped
    // or swapped byte changes the input.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 151u + 7u);
    for (size_t length = 0; length <= data.size(); ++length) {
        const uint32_t expected = ReferenceCrc32(data.data(), length);
        ASSERT_EQ(platform::store::Crc32(data.data(), length), expected) << length;
        for (size_t split = 0; split <= length; ++split) {
            const uint32_t head = platform::store::Crc32(data.data(), split);
            // Passing head as the third argument continues the first part's CRC. Splits at 0 and
            // at length cover an empty first part and an empty rest.
            ASSERT_EQ(platform::store::Crc32(data.data() + split, length - split, head), expected)
                << length << " split at " << split;
        }
    }
}

// A store whose file syncs through a counting seam. At each sync the seam reads the file through the
// descriptor being synced, to see whether the save's slot was written before it.
class StoreSyncTest : public ::testing::Test {
protected:
    void SetUp() override { Register(); }
    // An ASSERT here returns from Register only. Called from a test body, a failure is recorded
    // but the test runs on.
    void Register() {
        ASSERT_TRUE(m_store.SetFilePath(u"\\Data\\TK58\\Local.Dat"));
        ASSERT_TRUE(m_store.SetBlockRange(0, 12));
        for (const SettingsBlock& b : kSettingsBlocks)
            ASSERT_TRUE(m_store.AddBlock(b.block, b.offset, b.size));
    }

    int Sync(int fd) {
        ++m_syncs;
        // Each sync overwrites this result, so it describes the latest one. It is taken before
        // fdatasync and stays false while no save has set an expectation.
        m_payloadInFileAtSync = m_expected.empty() ? false : FileHolds(fd, m_expectedIndex, m_expected);
        if (fdatasync(fd) != 0) return -1;
        // The simulated failure comes after a real fdatasync: the written bytes are in the file,
        // yet the store is told that the sync failed.
        return m_syncFails ? -1 : 0;
    }

    // Whether either slot of block index holds a valid image whose payload starts with bytes.
    static bool FileHolds(int fd, size_t index, const Bytes& bytes) {
        // Each earlier block takes up two slots, each a header plus the block's size, so the
        // region starts after the sum of those pairs.
        uint64_t region = 0;
        for (size_t i = 0; i < index; ++i)
            region += 2 * (platform::store::kSlotHeaderSize + kSettingsBlocks[i].size);
        const SettingsBlock& b = kSettingsBlocks[index];
        const size_t slot = platform::store::kSlotHeaderSize + b.size;
        Bytes image(2 * slot);
        // pread leaves the descriptor's file position alone, so looking does not disturb the
        // store. A file too short for both slots counts as not holding the value.
        if (pread(fd, image.data(), image.size(), static_cast<off_t>(region)) !=
            static_cast<ssize_t>(image.size()))
            return false;
        for (size_t s = 0; s < 2; ++s) {
            const uint8_t* at = image.data() + s * slot;
            platform::store::SlotHeader h;
            if (platform::store::SlotHeader::Decode(at, slot, static_cast<uint16_t>(b.block), b.size, h) &&
                std::memcmp(at + platform::store::kSlotHeaderSize, bytes.data(), bytes.size()) == 0)
                return true;
        }
        return false;
    }

    bool Save(size_t index, const Bytes& bytes) {
        // The expectation must be in place before the call, because Sync runs inside Save and
        // compares against it.
        m_expectedIndex = index;
        m_expected = bytes;
        const SettingsBlock& b = kSettingsBlocks[index];
        return m_store.Save(b.block, b.offset, static_cast<uint32_t>(bytes.size()), bytes.data());
    }
    Bytes Load(size_t index, uint32_t length) {
        const SettingsBlock& b = kSettingsBlocks[index];
        Bytes out(length);
        // A failed load comes back empty, so it can't equal the non-empty values the tests expect.
        if (!m_store.Load(b.block, b.offset, length, out.data())) out.clear();
        return out;
    }

    StoreRoot m_root;
    int m_syncs = 0;
    bool m_syncFails = false;
    bool m_payloadInFileAtSync = false;
    size_t m_expectedIndex = 0;
    Bytes m_expected;
    // Declared last, so the counters and expectation that Sync uses are built before the store and
    // outlive it.
    platform::store::SettingsStore m_store{[this](int fd) { return Sync(fd); }};
};

Bytes Value(uint32_t length, uint8_t seed) {
    Bytes b(length);
    // Values with different seeds differ at every position: seed 1 gives 1, 14, 27, seed 2 gives
    // 2, 15, 28.
    for (uint32_t i = 0; i < length; ++i) b[i] = static_cast<uint8_t>(seed + i * 13u);
    return b;
}

TEST_F(StoreSyncTest, EverySaveSyncsOnceAfterWritingItsSlotAndBeforeItAnswers) {
    const struct {
        size_t index;
        uint32_t length;
    } saves[] = {{10, 22}, {7, 153600}, {0, 12}, {10, 1024}, {7, 100}, {10, 22}, {0, 12}};
    uint8_t seed = 1;
    for (const auto& s : saves) {
        SCOPED_TRACE(testing::Message() << "block " << kSettingsBlocks[s.index].block << ", " << s.length);
        // A new seed for each save keeps an older slot of the same block from passing for the one
        // just written, even where a short save follows a longer one.
        const Bytes value = Value(s.length, seed++);
        const int before = m_syncs;
        // Cleared so that a save that never syncs can't pass on the previous save's result.
        m_payloadInFileAtSync = false;
        ASSERT_TRUE(Save(s.index, value));
        EXPECT_EQ(m_syncs, before + 1);
        EXPECT_TRUE(m_payloadInFileAtSync);
        EXPECT_EQ(Load(s.index, s.length), value);
    }
}

TEST_F(StoreSyncTest, AFailedSyncFailsTheSaveAndKeepsTheContentBeforeIt) {
    const Bytes before = Value(22, 1), lost = Value(22, 2), after = Value(22, 3);
    ASSERT_TRUE(Save(10, before));
    m_syncFails = true;
    // The lost value is complete in the file by the time this save fails, so the load below shows
    // that the store does not go by that slot.
    EXPECT_FALSE(Save(10, lost));
    EXPECT_EQ(Load(10, 22), before);
    m_syncFails = false;
    ASSERT_TRUE(Save(10, after));
    Register();  // read the file afresh
    EXPECT_EQ(Load(10, 22), after);
}

TEST_F(StoreSyncTest, ClosingSyncsAnOpenFileAndReportsAFailedSync) {
    EXPECT_TRUE(m_store.Close());  // nothing open: nothing to sync
    EXPECT_EQ(m_syncs, 0);
    ASSERT_TRUE(Save(3, Value(4, 9)));
    const int afterSave = m_syncs;
    m_syncFails = true;
    EXPECT_FALSE(m_store.Close());
    EXPECT_EQ(m_syncs, afterSave + 1);
    m_syncFails = false;
    EXPECT_EQ(Load(3, 4), Value(4, 9));  // opened again
}

}  // namespace
