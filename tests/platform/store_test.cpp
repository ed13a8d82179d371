// The settings-store library (Memory.so) through its entry points: registration, refusals, the file
// it keeps, and what survives damage, torn saves and a process killed in the middle of saving (whole
// blocks, and the satellite library's areas inside block 7).
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/device_path.h"
#include "platform/store/memory_entry_points.h"
#include "platform/store/slot_header.h"
#include "platform/sxm/sxm_api.h"
#include "protocol/store/data_manager.h"
#include "tests/platform/store_root.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int64_t kLoadFailed = -1;
constexpr int64_t kNotWhole = -2;
constexpr size_t kBlockCount = std::size(kSettingsBlocks);

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A recognisable value of a whole block: the generation in the first four bytes, then bytes derived
// from block, generation and position, so that any mixture of two saves shows.
Bytes Pattern(size_t index, uint32_t generation) {
    const uint32_t size = kSettingsBlocks[index].size;
    Bytes b(size);
    for (uint32_t i = 0; i < size; ++i)
        b[i] = static_cast<uint8_t>((generation * 2654435761u + index * 40503u + i * 2246822519u) >> 13);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(generation >> (8 * i));
    return b;
}

// File position of block index's region and the length of one of its slots.
uint64_t RegionOf(size_t index) {
    uint64_t at = 0;
    for (size_t i = 0; i < index; ++i) at += 2 * (platform::store::kSlotHeaderSize + kSettingsBlocks[i].size);
    return at;
}
uint64_t SlotLength(size_t index) {
    return platform::store::kSlotHeaderSize + kSettingsBlocks[index].size;
}

// The store library's entry points, resolved from the program folder's Memory.so.
struct Store : platform::store::MemoryFace {
    bool Open() {
        if (!Load(std::string(TK58_BIN_DIR) + "/Memory.so")) return false;
        for (size_t i = 0; i < kCount; ++i)
            if (!Has(static_cast<Index>(i))) return false;
        return true;
    }
    // What the binding does at start; also makes the store read the file afresh.
    bool Register() {
        bool ok = InitMemFilePath(u"\\Data\\TK58\\Local.Dat") && InitMemDllData(0, 12, 0, 12);
        for (const SettingsBlock& b : kSettingsBlocks)
            ok = InitMemDataStruct(b.block, b.offset, b.size) && ok;
        return ok;
    }
    bool SaveValue(size_t index, uint32_t generation) {
        const Bytes b = Pattern(index, generation);
        const SettingsBlock& s = kSettingsBlocks[index];
        return SaveData(s.block, s.offset, s.size, b.data());
    }
    // The generation a block holds, kLoadFailed, or kNotWhole when it is no value that was saved.
    int64_t LoadValue(size_t index) {
        const SettingsBlock& s = kSettingsBlocks[index];
        Bytes b(s.size);
        if (!LoadData(s.block, s.offset, s.size, b.data())) return kLoadFailed;
        const uint32_t generation = b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t{b[3]} << 24);
        if (s.size < 4 || b != Pattern(index, generation)) return kNotWhole;
        return generation;
    }
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_store.Open());
        ASSERT_TRUE(m_store.Register());
    }
    std::string FilePath() const { return m_root.SettingsFile(); }

    void SaveAll(uint32_t generation) {
        for (size_t i = 0; i < kBlockCount; ++i) ASSERT_TRUE(m_store.SaveValue(i, generation)) << i;
    }
    // Reads the file afresh and checks every block's generation (kLoadFailed for none).
    void ExpectValues(const std::array<int64_t, kBlockCount>& expected, const std::string& what) {
        ASSERT_TRUE(m_store.Register());
        for (size_t i = 0; i < kBlockCount; ++i)
            EXPECT_EQ(m_store.LoadValue(i), expected[i]) << what << ", block " << i;
    }

    StoreRoot m_root;
    Store m_store;
};

TEST_F(StoreTest, RegistrationChecksItsArguments) {
    EXPECT_FALSE(m_store.InitMemFilePath(nullptr));
    EXPECT_FALSE(m_store.InitMemFilePath(u""));
    EXPECT_FALSE(m_store.InitMemDllData(0, 0, 0, 0));
    EXPECT_FALSE(m_store.InitMemDllData(0, 65, 0, 0));
    EXPECT_FALSE(m_store.InitMemDllData(0xFFFF, 2, 0, 0));  // block numbers are 16 bits in the file

    ASSERT_TRUE(m_store.InitMemFilePath(u"\\Data\\TK58\\Local.Dat"));
    ASSERT_TRUE(m_store.InitMemDllData(0, 4, 0, 0));
    struct Case {
        uint32_t block, offset, size;
        bool accepted;
    } cases[] = {
        {0, 0, 100, true},           {0, 0, 100, true},   // the same registration again
        {0, 0, 50, false},           {1, 50, 10, false},  // another size; overlaps block 0
        {1, 100, 0, false},          {1, 100, 2u << 20, false}, {4, 200, 10, false},
        {1, 0xFFFFFFF0u, 100, true}, {2, 100, 10, true},        {3, 95, 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_store.InitMemDataStruct(c.block, c.offset, c.size) != 0, c.accepted)
            << c.block << " " << c.offset << " " << c.size;

    uint8_t buffer[100] = {1};
    EXPECT_TRUE(m_store.SaveData(2, 100, 10, buffer));
    EXPECT_FALSE(m_store.SaveData(3, 95, 1, buffer));  // refused at registration, so unknown
}

TEST_F(StoreTest, RefusesUnknownBlocksForeignOffsetsAndBadLengths) {
    SaveAll(5);
    struct Case {
        const char* what;
        uint32_t block, offset, length;
    } cases[] = {
        {"unknown block", 12, 167948, 1},
        {"huge block number", 0xFFFFFFFF, 0, 1},
        {"offset of the next block", 9, 165900, 22},
        {"inside the block, running past its end", 10, 165901, 1024},
        {"starting before the block", 10, 165899, 2},
        {"no bytes", 10, 165900, 0},
        {"longer than the block", 10, 165900, 1025},
        {"longer than the file", 7, 9228, 0xFFFFFFFF},
    };
    Bytes buffer(4096, 0xA5);
    for (const Case& c : cases) {
        EXPECT_FALSE(m_store.SaveData(c.block, c.offset, c.length, buffer.data())) << c.what;
        EXPECT_FALSE(m_store.LoadData(c.block, c.offset, c.length, buffer.data())) << c.what;
    }
    EXPECT_FALSE(m_store.SaveData(10, 165900, 22, nullptr));
    EXPECT_FALSE(m_store.LoadData(10, 165900, 22, nullptr));

    std::array<int64_t, kBlockCount> expected;
    expected.fill(5);
    ExpectValues(expected, "after the refused calls");  // nothing spilled into a neighbour
}

TEST_F(StoreTest, ShortRecordsUseTheFirstBytesAndKeepTheRest) {
    const size_t ten = 10;
    const Bytes whole = Pattern(ten, 3), record = Pattern(ten, 4);
    ASSERT_TRUE(m_store.SaveData(10, 165900, 1024, whole.data()));
    ASSERT_TRUE(m_store.SaveData(10, 165900, 22, record.data()));

    for (bool reread : {false, true}) {
        if (reread) {
            ASSERT_TRUE(m_store.Register());
        }
        Bytes loaded(1024);
        ASSERT_TRUE(m_store.LoadData(10, 165900, 1024, loaded.data()));
        EXPECT_TRUE(std::equal(loaded.begin(), loaded.begin() + 22, record.begin()));
        EXPECT_TRUE(std::equal(loaded.begin() + 22, loaded.end(), whole.begin() + 22));
        Bytes head(5, 0);
        ASSERT_TRUE(m_store.LoadData(10, 165900, 5, head.data()));
        EXPECT_TRUE(std::equal(head.begin(), head.end(), record.begin()));
    }
}

TEST_F(StoreTest, ARangeInsideABlockRewritesOnlyThatRange) {
    const Bytes whole = Pattern(7, 5), area = Pattern(7, 6);
    ASSERT_TRUE(m_store.SaveData(7, 9228, 153600, whole.data()));
    struct Case {
        uint32_t offset, length;
    };
    // The four areas of block 7, each at its own offset, the last one ending with the block.
    const Case cases[] = {{19468, 20480}, {39948, 102400}, {142348, 20480}, {9228 + 153599, 1}};
    Bytes expect = whole;
    for (const Case& c : cases) {
        ASSERT_TRUE(m_store.SaveData(7, c.offset, c.length, area.data() + (c.offset - 9228)));
        std::copy(area.begin() + (c.offset - 9228), area.begin() + (c.offset - 9228 + c.length),
                  expect.begin() + (c.offset - 9228));
        for (bool reread : {false, true}) {
            if (reread) {
                ASSERT_TRUE(m_store.Register());
            }
            Bytes loaded(153600);
            ASSERT_TRUE(m_store.LoadData(7, 9228, 153600, loaded.data()));
            EXPECT_EQ(loaded, expect) << c.offset;
            Bytes part(c.length);
            ASSERT_TRUE(m_store.LoadData(7, c.offset, c.length, part.data()));
            EXPECT_TRUE(std::equal(part.begin(), part.end(), expect.begin() + (c.offset - 9228)));
        }
    }
    EXPECT_FALSE(m_store.SaveData(7, 9228 + 153599, 2, area.data()));
}

TEST_F(StoreTest, MissingFileLoadsNothingUntilTheFirstSaveCreatesIt) {
    for (size_t i = 0; i < kBlockCount; ++i) EXPECT_EQ(m_store.LoadValue(i), kLoadFailed) << i;
    struct stat st {};
    EXPECT_NE(stat((m_root.Path() + "/Data").c_str(), &st), 0) << "a load created something";

    ASSERT_TRUE(m_store.SaveValue(3, 9));
    ASSERT_EQ(stat(FilePath().c_str(), &st), 0);
    EXPECT_EQ(static_cast<uint64_t>(st.st_size), RegionOf(kBlockCount));  // whole from the start
    std::array<int64_t, kBlockCount> expected;
    expected.fill(kLoadFailed);
    expected[3] = 9;
    ExpectValues(expected, "after the first save");
}

// Counts this process's descriptors open on path.
int OpenDescriptors(const std::string& path) {
    char real[PATH_MAX];
    if (!realpath(path.c_str(), real)) return 0;
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (dirent* e = readdir(dir)) {
        char target[PATH_MAX];
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == real) ++count;
    }
    closedir(dir);
    return count;
}

TEST_F(StoreTest, ExitClosesTheFileAndLaterCallsOpenItAgain) {
    SaveAll(2);
    EXPECT_EQ(OpenDescriptors(FilePath()), 1);
    EXPECT_TRUE(m_store.MemoryExit());
    EXPECT_EQ(OpenDescriptors(FilePath()), 0);
    EXPECT_EQ(m_store.LoadValue(7), 2);
    EXPECT_TRUE(m_store.SaveValue(7, 3));
    EXPECT_TRUE(m_store.MemoryExit());
    std::array<int64_t, kBlockCount> expected;
    expected.fill(2);
    expected[7] = 3;
    ExpectValues(expected, "after exit");
}

TEST_F(StoreTest, DestroyRemovesTheDataAndTheNextSaveStartsANewFile) {
    SaveAll(2);
    ASSERT_TRUE(m_store.MemoryDestroy());
    struct stat st {};
    EXPECT_NE(stat(FilePath().c_str(), &st), 0);
    for (size_t i = 0; i < kBlockCount; ++i) EXPECT_EQ(m_store.LoadValue(i), kLoadFailed) << i;
    EXPECT_TRUE(m_store.MemoryDestroy());  // nothing left to remove is no failure

    ASSERT_TRUE(m_store.SaveValue(11, 6));
    ASSERT_EQ(stat(FilePath().c_str(), &st), 0);
    EXPECT_EQ(static_cast<uint64_t>(st.st_size), RegionOf(kBlockCount));
    std::array<int64_t, kBlockCount> expected;
    expected.fill(kLoadFailed);
    expected[11] = 6;
    ExpectValues(expected, "after destroy and one save");
}

// Two saves of every block, so that each block has its older value in slot 0 and its newer in slot 1.
class DamagedFileTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        SaveAll(1);
        SaveAll(2);
        m_pristine = ReadFile(FilePath());
        ASSERT_EQ(m_pristine.size(), RegionOf(kBlockCount));
    }
    Bytes m_pristine;
};

TEST_F(DamagedFileTest, AFlippedByteCostsOnlyThatSlot) {
    const uint32_t fieldOffsets[] = {0, 4, 6, 8, 12, 20};  // magic, version, block, size, sequence, CRC
    for (size_t index = 0; index < kBlockCount; ++index) {
        const uint32_t size = kSettingsBlocks[index].size;
        std::vector<uint32_t> offsets(std::begin(fieldOffsets), std::end(fieldOffsets));
        offsets.push_back(platform::store::kSlotHeaderSize);
        offsets.push_back(platform::store::kSlotHeaderSize + size / 2);
        offsets.push_back(platform::store::kSlotHeaderSize + size - 1);
        for (int slot = 0; slot < 2; ++slot) {
            for (uint32_t offset : offsets) {
                Bytes damaged = m_pristine;
                damaged[RegionOf(index) + slot * SlotLength(index) + offset] ^= 0x10;
                WriteFile(FilePath(), damaged);
                std::array<int64_t, kBlockCount> expected;
                expected.fill(2);
                expected[index] = slot == 1 ? 1 : 2;  // losing the newer copy falls back to the older
                ExpectValues(expected, "block " + std::to_string(index) + " slot " + std::to_string(slot) +
                                           " byte " + std::to_string(offset));
            }
        }
        Bytes both = m_pristine;
        both[RegionOf(index) + platform::store::kSlotHeaderSize] ^= 1;
        both[RegionOf(index) + SlotLength(index) + platform::store::kSlotHeaderSize] ^= 1;
        WriteFile(FilePath(), both);
        std::array<int64_t, kBlockCount> expected;
        expected.fill(2);
        expected[index] = kLoadFailed;
        ExpectValues(expected, "both slots of block " + std::to_string(index));
    }
}

TEST_F(DamagedFileTest, AShortFileKeepsTheBlocksItStillHolds) {
    std::vector<uint64_t> cuts = {0, 1, 23, 24, m_pristine.size() - 1};
    for (size_t index = 0; index < kBlockCount; ++index) {
        cuts.push_back(RegionOf(index) + SlotLength(index));      // the newer slot is gone
        cuts.push_back(RegionOf(index) + SlotLength(index) / 2);  // both are gone
    }
    for (uint64_t cut : cuts) {
        WriteFile(FilePath(), Bytes(m_pristine.begin(), m_pristine.begin() + static_cast<ptrdiff_t>(cut)));
        std::array<int64_t, kBlockCount> expected;
        for (size_t i = 0; i < kBlockCount; ++i) {
            const uint64_t end = RegionOf(i) + 2 * SlotLength(i);
            expected[i] = cut >= end ? 2 : (cut >= RegionOf(i) + SlotLength(i) ? 1 : kLoadFailed);
        }
        ExpectValues(expected, "cut at " + std::to_string(cut));
    }
}

TEST_F(DamagedFileTest, AForeignFileLoadsNothingAndCanBeSavedInto) {
    std::mt19937 rng(7);
    Bytes noise(m_pristine.size());
    for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
    const struct {
        const char* what;
        Bytes content;
    } files[] = {
        {"noise", noise},
        {"a flat file of the payload size", Bytes(kSettingsFileSize, 0xFF)},
        {"an empty file", Bytes()},
    };
    for (const auto& f : files) {
        WriteFile(FilePath(), f.content);
        std::array<int64_t, kBlockCount> expected;
        expected.fill(kLoadFailed);
        ExpectValues(expected, f.what);
        ASSERT_TRUE(m_store.SaveValue(8, 4));
        expected[8] = 4;
        ExpectValues(expected, std::string("after a save into ") + f.what);
    }
}

// A save cut short by a power loss: some of the bytes it writes reach the disk, in any order.
TEST_F(DamagedFileTest, ASaveCutShortLeavesTheOldValueAndEveryOtherBlock) {
    std::mt19937 rng(11);
    for (size_t index : {size_t{0}, size_t{7}, size_t{10}}) {
        WriteFile(FilePath(), m_pristine);
        ASSERT_TRUE(m_store.Register());
        ASSERT_TRUE(m_store.SaveValue(index, 3));
        const Bytes after = ReadFile(FilePath());
        ASSERT_EQ(after.size(), m_pristine.size());
        size_t lo = 0, hi = after.size();
        while (lo < hi && after[lo] == m_pristine[lo]) ++lo;
        while (hi > lo && after[hi - 1] == m_pristine[hi - 1]) --hi;
        ASSERT_LT(lo, hi);

        std::vector<Bytes> torn;
        for (size_t k :
             {size_t{1}, size_t{8}, size_t{23}, size_t{24}, size_t{25}, (hi - lo) / 2, hi - lo - 1}) {
            if (k >= hi - lo) continue;
            Bytes t = m_pristine;
            std::copy(after.begin() + lo, after.begin() + lo + k, t.begin() + lo);
            torn.push_back(t);
        }
        for (int round = 0; round < 8; ++round) {  // pages written back out of order, the last one missing
            Bytes t = m_pristine;
            for (size_t page = lo & ~size_t{4095}; page < hi; page += 4096) {
                const size_t end = std::min(page + 4096, hi);
                if (end != hi && rng() % 2)
                    std::copy(after.begin() + std::max(page, lo), after.begin() + end,
                              t.begin() + std::max(page, lo));
            }
            torn.push_back(t);
        }
        for (size_t n = 0; n < torn.size(); ++n) {
            WriteFile(FilePath(), torn[n]);
            std::array<int64_t, kBlockCount> expected;
            expected.fill(2);
            ExpectValues(expected, "torn save " + std::to_string(n) + " of block " + std::to_string(index));
        }
        WriteFile(FilePath(), after);
        std::array<int64_t, kBlockCount> expected;
        expected.fill(2);
        expected[index] = 3;
        ExpectValues(expected, "the whole save of block " + std::to_string(index));
    }
}

TEST_F(StoreTest, SerialisesCallersOnSeveralThreads) {
    SaveAll(1);
    // Two writers share block 7; each other writer has a block of its own; a reader checks on the way.
    const size_t blocks[] = {4, 7, 7, 10, 2};
    constexpr uint32_t kSaves = 30;
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (size_t t = 0; t < std::size(blocks); ++t) {
        threads.emplace_back([&, t] {
            for (uint32_t i = 1; i <= kSaves; ++i)
                if (!m_store.SaveValue(blocks[t], (t + 1) * 1000 + i)) ++failures;
        });
    }
    std::thread reader([&] {
        while (!done)
            for (size_t b : {size_t{4}, size_t{7}})
                if (m_store.LoadValue(b) < 0) ++failures;
    });
    for (std::thread& t : threads) t.join();
    done = true;
    reader.join();
    EXPECT_EQ(failures, 0);

    ASSERT_TRUE(m_store.Register());
    EXPECT_EQ(m_store.LoadValue(4), 1000 + kSaves);
    const int64_t seven = m_store.LoadValue(7);
    EXPECT_TRUE(seven == 2000 + kSaves || seven == 3000 + kSaves) << seven;
    EXPECT_EQ(m_store.LoadValue(10), 4000 + kSaves);
    EXPECT_EQ(m_store.LoadValue(2), 5000 + kSaves);
}

// The child: saves generation after generation of every block, in block order (save n is block
// n % 12 with generation first + n / 12), and reports each save once it has returned. It runs until
// it is killed.
[[noreturn]] void SaveUntilKilled(Store& store, int reportFd, uint32_t firstGeneration) {
    if (!store.Register()) _exit(2);
    for (uint32_t n = 0;; ++n) {
        if (!store.SaveValue(n % kBlockCount, firstGeneration + n / kBlockCount)) _exit(3);
        if (write(reportFd, &n, sizeof n) != sizeof n) _exit(4);
    }
}

// Reads one report; false at the end of the pipe or when none comes for a long time.
bool ReadReport(int fd, bool wait) {
    pollfd p{fd, POLLIN, 0};
    if (wait && poll(&p, 1, 10000) <= 0) return false;
    uint32_t n = 0;
    return read(fd, &n, sizeof n) == sizeof n;
}

// Forks a child that runs saver(reportFd) until it is killed, lets `wanted` of its saves return,
// kills it delayUs into the next ones and counts in *completed every save that returned.
template <typename Saver>
void KillMidSave(Saver saver, uint32_t wanted, uint32_t delayUs, int round, uint32_t* completed) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        saver(fds[1]);
    }
    close(fds[1]);
    *completed = 0;
    while (*completed < wanted && ReadReport(fds[0], true)) ++*completed;
    ASSERT_EQ(*completed, wanted) << "the saving child stopped in round " << round;
    usleep(delayUs);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed with " << WEXITSTATUS(status);
    while (ReadReport(fds[0], false)) ++*completed;
    close(fds[0]);
}

TEST_F(StoreTest, SavesKilledAtRandomMomentsNeverTearOrLoseABlock) {
    SaveAll(1);
    std::array<int64_t, kBlockCount> known;  // what each block holds for certain
    known.fill(1);
    std::mt19937 rng(20240611);
    constexpr int kRounds = 200;
    int pendingLanded = 0;
    for (int round = 1; round <= kRounds; ++round) {
        const uint32_t first = static_cast<uint32_t>(round) << 16;
        // Let a random number of saves complete, then kill at a random moment of the next ones.
        const uint32_t wanted = rng() % 30;
        const uint32_t delayUs = rng() % 1500;
        uint32_t completed = 0;
        ASSERT_NO_FATAL_FAILURE(KillMidSave([&](int fd) { SaveUntilKilled(m_store, fd, first); }, wanted,
                                            delayUs, round, &completed));

        // Saves 0 .. completed - 1 have returned; save number completed may have reached the disk,
        // wholly or not at all; none after it has started.
        const size_t pendingIndex = completed % kBlockCount;
        const int64_t pendingValue = first + completed / kBlockCount;
        ASSERT_TRUE(m_store.Register());
        for (size_t i = 0; i < kBlockCount; ++i) {
            int64_t expected = known[i];
            if (completed > i) expected = first + (completed - 1 - i) / kBlockCount;
            const int64_t value = m_store.LoadValue(i);
            if (i == pendingIndex && value == pendingValue) {
                ++pendingLanded;
            } else {
                ASSERT_EQ(value, expected) << "round " << round << ", block " << i;
            }
            known[i] = value;
        }
    }
    RecordProperty("PendingSavesThatLanded", pendingLanded);
}

// The satellite library saves its four areas inside block 7, each a range of the block's slot. A
// value of an area: the generation in its first four bytes, then bytes derived from area, generation
// and position.
Bytes AreaPattern(uint8_t area, uint32_t generation) {
    Bytes b(kSxmAreaSize[area]);
    for (uint32_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>((generation * 2246822519u + area * 3266489917u + i * 668265263u) >> 15);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(generation >> (8 * i));
    return b;
}

// What a killed saver writes, one unit a save: units 0 to 3 are the areas of block 7, the others the
// other blocks by index.
constexpr size_t kAreaUnits = kSxmAreaCount;
constexpr size_t kSxmIndex = 7;
static_assert(kSettingsBlocks[kSxmIndex].block == kSxmSettingsBlock);
static_assert(kSettingsBlocks[kSxmIndex].offset == kSxmAreaOffset[0]);
constexpr size_t kUnitCount = kAreaUnits + kBlockCount - 1;

size_t BlockOfUnit(size_t unit) {
    const size_t other = unit - kAreaUnits;
    return other < kSxmIndex ? other : other + 1;
}

bool SaveUnit(Store& store, size_t unit, uint32_t generation) {
    if (unit >= kAreaUnits) return store.SaveValue(BlockOfUnit(unit), generation);
    const auto area = static_cast<uint8_t>(unit);
    const Bytes b = AreaPattern(area, generation);
    return store.SaveData(kSxmSettingsBlock, kSxmAreaOffset[area], kSxmAreaSize[area], b.data());
}

// The generation of every unit (kLoadFailed, or kNotWhole for an area or block that is no value that
// was saved), block 7 read whole, as the library's loads see it after a restart.
std::array<int64_t, kUnitCount> LoadUnits(Store& store) {
    std::array<int64_t, kUnitCount> out;
    for (size_t unit = kAreaUnits; unit < kUnitCount; ++unit) out[unit] = store.LoadValue(BlockOfUnit(unit));
    const SettingsBlock& seven = kSettingsBlocks[kSxmIndex];
    Bytes block(seven.size);
    const bool loaded = store.LoadData(seven.block, seven.offset, seven.size, block.data());
    for (uint8_t area = 0; area < kSxmAreaCount; ++area) {
        if (!loaded) {
            out[area] = kLoadFailed;
            continue;
        }
        const auto at = block.begin() + (kSxmAreaOffset[area] - seven.offset);
        const uint32_t generation = at[0] | (at[1] << 8) | (at[2] << 16) | (uint32_t{at[3]} << 24);
        const Bytes value(at, at + kSxmAreaSize[area]);
        out[area] = value == AreaPattern(area, generation) ? int64_t{generation} : kNotWhole;
    }
    return out;
}

// The child: from save skew on, save n writes unit n % kUnitCount with generation first + n and is
// reported once it returned. It runs until it is killed.
[[noreturn]] void SaveUnitsUntilKilled(Store& store, int reportFd, uint32_t firstGeneration, uint32_t skew) {
    if (!store.Register()) _exit(2);
    for (uint32_t n = skew;; ++n) {
        if (!SaveUnit(store, n % kUnitCount, firstGeneration + n)) _exit(3);
        if (write(reportFd, &n, sizeof n) != sizeof n) _exit(4);
    }
}

TEST_F(StoreTest, AreaSavesInsideABlockKilledAtRandomMomentsLeaveEveryAreaAndBlockWhole) {
    std::array<int64_t, kUnitCount> known;  // what each unit holds for certain
    for (size_t unit = 0; unit < kUnitCount; ++unit) {
        ASSERT_TRUE(SaveUnit(m_store, unit, 1)) << unit;
        known[unit] = 1;
    }
    std::mt19937 rng(20261219);
    constexpr int kRounds = 150;
    int pendingLanded = 0;
    for (int round = 1; round <= kRounds; ++round) {
        const uint32_t first = static_cast<uint32_t>(round) << 16;
        // Each round starts at another unit, so that every unit is the one cut short in some rounds.
        const uint32_t skew = rng() % kUnitCount;
        const uint32_t wanted = rng() % 20;
        const uint32_t delayUs = rng() % 3000;
        uint32_t completed = 0;
        ASSERT_NO_FATAL_FAILURE(KillMidSave([&](int fd) { SaveUnitsUntilKilled(m_store, fd, first, skew); },
                                            wanted, delayUs, round, &completed));

        // Saves skew .. skew + completed - 1 returned; save skew + completed may have landed, wholly
        // or not at all; none after it started.
        std::array<int64_t, kUnitCount> expected = known;
        for (uint32_t n = skew; n < skew + completed; ++n) expected[n % kUnitCount] = first + n;
        const uint32_t pending = skew + completed;
        ASSERT_TRUE(m_store.Register());
        const auto values = LoadUnits(m_store);
        for (size_t unit = 0; unit < kUnitCount; ++unit) {
            if (unit == pending % kUnitCount && values[unit] == int64_t{first + pending}) {
                ++pendingLanded;
            } else {
                ASSERT_EQ(values[unit], expected[unit]) << "round " << round << ", unit " << unit
                                                        << (unit < kAreaUnits ? " (an area of block 7)" : "");
            }
            known[unit] = values[unit];
        }
    }
    RecordProperty("PendingSavesThatLanded", pendingLanded);
}

}  // namespace
