// CDataManager: the binding of the store library, with the real Memory.so, without one, and with a
// recording fake that has every entry point or lacks one.
#include "protocol/store/data_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/device_path.h"
#include "platform/os/program_folder.h"
#include "platform/store/fake_memory_controls.h"
#include "platform/store/memory_entry_points.h"
#include "tests/platform/store_root.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Makes repeatable test data that depends on the seed: with seed 10 the first byte is 1310 cut to
// 8 bits, 0x1E, and with seed 11 it is 0xA1. The i * 7 part repeats every 256 bytes; the XOR with
// i >> 8 makes those stretches differ, so data shifted by 256 bytes is noticed.
Bytes Pattern(uint32_t size, uint32_t seed) {
    Bytes b(size);
    for (uint32_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>((seed * 131u + i * 7u) ^ (i >> 8));
    return b;
}

std::string MakeTempFolder() {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/tk58-dm-XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "";
}

// Sets the program folder, from which the binding takes its Memory.so, before a test body creates
// a CDataManager. GoogleTest builds a new fixture for each test, so m_root is new each time too.
class DataManagerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::os::SetProgramFolder(TK58_BIN_DIR); }
    void TearDown() override { platform::os::SetProgramFolder(""); }
    bool FileExists() const {
        struct stat st {};
        return stat(m_root.SettingsFile().c_str(), &st) == 0;
    }
    StoreRoot m_root;
};

TEST_F(DataManagerTest, EveryBlockRoundTripsAndOutlivesTheBinding) {
    {
        // The inner scope destroys this binding before the second one is made, so the later reads
        // cannot be answered from its state.
        CDataManager store;
        for (const SettingsBlock& b : kSettingsBlocks) {
            Bytes buffer(b.size);
            EXPECT_FALSE(store.LoadData(b.block, b.offset, b.size, buffer.data())) << b.block;
        }
        // Failed loads must not create the file as a side effect.
        EXPECT_FALSE(FileExists());
        // Every block is written before any is read back, each with its own number as seed, so
        // blocks that overlapped would spoil each other's pattern.
        for (const SettingsBlock& b : kSettingsBlocks)
            ASSERT_TRUE(store.SaveData(b.block, b.offset, b.size, Pattern(b.size, b.block).data()))
                << b.block;
        EXPECT_TRUE(FileExists());
    }
    CDataManager again;
    for (const SettingsBlock& b : kSettingsBlocks) {
        Bytes buffer(b.size);
        ASSERT_TRUE(again.LoadData(b.block, b.offset, b.size, buffer.data())) << b.block;
        EXPECT_EQ(buffer, Pattern(b.size, b.block)) << b.block;
    }
}

// Block 10 starts at 165900 and block 11 at 166924, 1024 bytes later, while the record itself is
// 22 bytes. The wallpaper is saved first so that a later write reaching too far would damage it.
TEST_F(DataManagerTest, IlluminationRecordIsSavedAsTwentyTwoBytesAndCannotSpillOver) {
    CDataManager store;
    const Bytes wallpaper = Pattern(1024, 11);
    ASSERT_TRUE(store.SaveData(11, 166924, 1024, wallpaper.data()));
    const Bytes colours = Pattern(22, 10);
    ASSERT_TRUE(store.SaveData(10, 165900, 22, colours.data()));

    const Bytes tooLong = Pattern(2048, 99);
    // 165900 + 2048 is 167948, the end of block 11, so accepting this size would overwrite the
    // whole wallpaper.
    EXPECT_FALSE(store.SaveData(10, 165900, 2048, tooLong.data()));
    // A size valid for block 10 is still refused when the offset belongs to a different block than
    // the number given.
    EXPECT_FALSE(store.SaveData(11, 165900, 22, tooLong.data()));

    CDataManager again;
    Bytes loaded(22);
    ASSERT_TRUE(again.LoadData(10, 165900, 22, loaded.data()));
    EXPECT_EQ(loaded, colours);
    Bytes neighbour(1024);
    ASSERT_TRUE(again.LoadData(11, 166924, 1024, neighbour.data()));
    EXPECT_EQ(neighbour, wallpaper);
}

// The same binding is used throughout, which shows that it can still load after MemFileExit and
// can save again after MemFileDestroy.
TEST_F(DataManagerTest, ExitKeepsTheDataAndDestroyRemovesIt) {
    CDataManager store;
    const Bytes home = Pattern(1024, 2), language = Pattern(4, 3);
    ASSERT_TRUE(store.SaveData(2, 1036, 1024, home.data()));
    ASSERT_TRUE(store.SaveData(3, 2060, 4, language.data()));

    EXPECT_TRUE(store.MemFileExit());
    Bytes loaded(1024);
    ASSERT_TRUE(store.LoadData(2, 1036, 1024, loaded.data()));
    EXPECT_EQ(loaded, home);

    EXPECT_TRUE(store.MemFileDestroy());
    EXPECT_FALSE(FileExists());
    EXPECT_FALSE(store.LoadData(2, 1036, 1024, loaded.data()));
    ASSERT_TRUE(store.SaveData(3, 2060, 4, language.data()));
    EXPECT_TRUE(FileExists());
    CDataManager again;
    // Saving block 3 has brought the file back, but block 2 was not saved since, so its load must
    // still fail instead of returning filler.
    EXPECT_FALSE(again.LoadData(2, 1036, 1024, loaded.data()));
    Bytes four(4);
    ASSERT_TRUE(again.LoadData(3, 2060, 4, four.data()));
    EXPECT_EQ(four, language);
}

TEST_F(DataManagerTest, WithoutTheLibraryEveryWrapperAnswersFalse) {
    const std::string empty = MakeTempFolder();
    // The folder must be switched before the binding is constructed.
    platform::os::SetProgramFolder(empty);
    CDataManager store;
    Bytes buffer(22, 1);
    EXPECT_FALSE(store.SaveData(10, 165900, 22, buffer.data()));
    EXPECT_FALSE(store.LoadData(10, 165900, 22, buffer.data()));
    EXPECT_FALSE(store.MemFileExit());
    EXPECT_FALSE(store.MemFileDestroy());
    EXPECT_FALSE(FileExists());
    // rmdir removes only an empty folder.
    rmdir(empty.c_str());
}

// The recording fake, built next to the test programs in one folder per variant.
class FakeStoreTest : public DataManagerTest {
protected:
    static std::string VariantFolder(const std::string& variant) {
        // Clearing the folder makes ProgramFolder() return its default, the place the variants are
        // built under. This also drops the folder set in SetUp, so UseVariant sets the variant's
        // folder afterwards.
        platform::os::SetProgramFolder("");
        return platform::os::ProgramFolder() + "fake_memory/" + variant + "/";
    }
    // Loads the variant (so that its journal outlives each binding), clears its journal and points the
    // binding at it.
    void UseVariant(const std::string& variant) {
        const std::string folder = VariantFolder(variant);
        ASSERT_TRUE(m_fake.Load(folder + "Memory.so")) << folder;
        // Both controls are checked before either is called.
        ASSERT_TRUE(m_fake.Has(Controls::kFakeMemoryJournal) && m_fake.Has(Controls::kFakeMemoryReset));
        // Makes the fake answer 1 from here on. It runs before a test creates its binding, so the
        // journal holds the registration calls of that binding from the first one.
        m_fake.FakeMemoryReset(1);
        platform::os::SetProgramFolder(folder);
    }
    std::string Journal() const { return m_fake.FakeMemoryJournal(); }

    using Controls = platform::store::FakeMemoryControls;
    Controls m_fake;
};

// Builds the journal expected from constructing a binding: path, DLL data, then one line per block
// in table order. A false flag leaves out the lines of that entry point. A block 10 at 165900 with
// 22 bytes gives "InitMemDataStruct 10 165900 22".
std::string RegistrationJournal(bool path, bool dll, bool blocks) {
    std::string j;
    if (path) j += "InitMemFilePath \\Data\\TK58\\Local.Dat\n";
    if (dll) j += "InitMemDllData 0 12 0 12\n";
    if (blocks)
        for (const SettingsBlock& b : kSettingsBlocks)
            j += "InitMemDataStruct " + std::to_string(b.block) + " " + std::to_string(b.offset) + " " +
                 std::to_string(b.size) + "\n";
    return j;
}

// Lets the journal comparison prove that the caller's own buffer address reached the library.
std::string PointerText(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

TEST_F(FakeStoreTest, ConstructionNamesTheFileAndRegistersTheTwelveBlocksInOrder) {
    UseVariant("all");
    CDataManager store;
    EXPECT_EQ(Journal(), RegistrationJournal(true, true, true));
}

TEST_F(FakeStoreTest, WrappersForwardTheirArgumentsAndTheLibrarysAnswer) {
    UseVariant("all");
    CDataManager store;
    uint8_t record[22] = {};
    for (BOOL answer : {1, 0}) {
        // Sets the next answer and empties the journal, so the registration lines and those of the
        // previous pass do not appear in the expected text.
        m_fake.FakeMemoryReset(answer);
        EXPECT_EQ(store.SaveData(10, 165900, 22, record), answer);
        EXPECT_EQ(store.LoadData(4, 3084, 1024, record), answer);
        EXPECT_EQ(store.MemFileExit(), answer);
        EXPECT_EQ(store.MemFileDestroy(), answer);
        EXPECT_EQ(Journal(), "SaveData 10 165900 22 " + PointerText(record) + "\nLoadData 4 3084 1024 " +
                                 PointerText(record) + "\nMemoryExit\nMemoryDestroy\n");
    }
}

// Each pass uses a variant lacking one entry point. The remaining ones answer 1, so a wrapper may
// return 0 only if its own entry point is missing. When a registration function is the missing
// one, all four wrappers must still succeed.
TEST_F(FakeStoreTest, AMissingEntryPointFailsOnlyItsOwnWrapper) {
    using Face = platform::store::MemoryFace;
    for (size_t i = 0; i < Face::kCount; ++i) {
        const auto missing = static_cast<Face::Index>(i);
        SCOPED_TRACE(Face::kNames[i]);
        UseVariant(std::string("no_") + Face::kNames[i]);
        auto store = std::make_unique<CDataManager>();
        EXPECT_EQ(Journal(),
                  RegistrationJournal(missing != Face::kInitMemFilePath, missing != Face::kInitMemDllData,
                                      missing != Face::kInitMemDataStruct));
        uint8_t record[22] = {};
        EXPECT_EQ(store->LoadData(10, 165900, 22, record) != 0, missing != Face::kLoadData);
        EXPECT_EQ(store->SaveData(10, 165900, 22, record) != 0, missing != Face::kSaveData);
        EXPECT_EQ(store->MemFileExit() != 0, missing != Face::kMemoryExit);
        EXPECT_EQ(store->MemFileDestroy() != 0, missing != Face::kMemoryDestroy);
        // The binding is destroyed before the fake is unloaded, and both are gone before the next
        // pass loads another variant.
        store.reset();
        m_fake.Unload();
    }
}

}  // namespace
