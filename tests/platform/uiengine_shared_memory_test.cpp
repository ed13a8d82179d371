// The named blocks as other processes see them: POSIX shared memory under the device root's prefix.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/os/sha256.h"
#include "platform/uiengine/shared_memory.h"
#include "tests/support/temp_device_root.h"

namespace {

using platform::uiengine::NamedSharedMemory;

// Opens without O_CREAT, so the check cannot create the block it looks for. Any failure counts as
// absent.
bool SystemBlockExists(const std::string& name) {
    const int fd = shm_open(name.c_str(), O_RDONLY, 0);
    if (fd < 0) return false;
    close(fd);
    return true;
}

class SharedMemoryRootTest : public ::testing::Test {
protected:
    // Block names contain a hash of the device root, so a root of its own keeps each test's blocks
    // apart from those of other roots.
    test_support::TempDeviceRoot m_root{"shm-root"};
};

TEST_F(SharedMemoryRootTest, NameCarriesTheRootHashAndOtherOpenersSeeThePixels) {
    // Builds the name independently of SystemName: the prefix, the first 16 hex digits of the
    // root's SHA-256, and the block's name.
    const std::string expected =
        "/tk58." + platform::os::Sha256Hex(platform::os::DeviceRoot()).substr(0, 16) + ".WallpaperFront";
    ASSERT_EQ(NamedSharedMemory::SystemName(u"WallpaperFront"), expected);

    NamedSharedMemory block;
    ASSERT_EQ(block.Open(u"WallpaperFront", 4096), NamedSharedMemory::Result::Created);
    block.Data()[100] = 0x5A;

    // Another process would open it by that name alone.
    const int fd = shm_open(expected.c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 4096);
    void* view = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    ASSERT_NE(view, MAP_FAILED);
    EXPECT_EQ(static_cast<const uint8_t*>(view)[100], 0x5A);
    munmap(view, 4096);

    block.Close();
    EXPECT_FALSE(SystemBlockExists(expected));  // unlinked with its last holder
}

TEST_F(SharedMemoryRootTest, NamesOutsideTheRuleAreRefused) {
    // The last name is built with an explicit length of 3, which keeps the embedded zero;
    // otherwise it would end at "x" and be valid.
    const std::u16string refused[] = {
        u"a/b", u"a\\b", u"a b", u"Wall\u00e9", std::u16string(65, u'x'), std::u16string(u"x\0y", 3)};
    for (const std::u16string& name : refused) {
        NamedSharedMemory block;
        EXPECT_EQ(block.Open(name, 64), NamedSharedMemory::Result::Failed) << name.size();
        EXPECT_TRUE(NamedSharedMemory::SystemName(name).empty());
    }
    NamedSharedMemory longest;
    // 64 characters are the longest accepted name; the 65 above are one too many.
    EXPECT_EQ(longest.Open(std::u16string(64, u'x'), 64), NamedSharedMemory::Result::Created);
    NamedSharedMemory punctuation;
    EXPECT_EQ(punctuation.Open(u"A-z_0.9", 64), NamedSharedMemory::Result::Created);
}

TEST_F(SharedMemoryRootTest, ForeignOrSmallBlocksOfTheNameAreNotUsed) {
    struct Case {
        const char16_t* name;
        mode_t mode;
        off_t size;
        NamedSharedMemory::Result expected;
    };
    const Case cases[] = {
        {u"Readable", 0644, 4096, NamedSharedMemory::Result::Failed},  // others could read it
        {u"Small", 0600, 1024, NamedSharedMemory::Result::Failed},     // would be overrun
        {u"Fitting", 0600, 8192, NamedSharedMemory::Result::Opened},   // a block of ours, large enough
    };
    for (const Case& c : cases) {
        const std::string system = NamedSharedMemory::SystemName(c.name);
        // O_EXCL makes a leftover block of the same name fail the test instead of being reused.
        const int fd = shm_open(system.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        // Set separately, because the umask can strip bits from the mode given to shm_open.
        ASSERT_EQ(fchmod(fd, c.mode), 0);
        ASSERT_EQ(ftruncate(fd, c.size), 0);
        close(fd);
        NamedSharedMemory block;
        // Each case asks for 4096 bytes: 1024 is too small, while 8192 is accepted although it is
        // larger.
        EXPECT_EQ(block.Open(c.name, 4096), c.expected) << system;
        block.Close();
        // A refused block still exists and must be removed here. The result is ignored, since the
        // accepted one may already be gone.
        shm_unlink(system.c_str());
    }
}

TEST_F(SharedMemoryRootTest, StaleBlocksOfTheRootAreRemovedAtStart) {
    const std::string stale = NamedSharedMemory::SystemName(u"WallpaperRear");
    const int fd = shm_open(stale.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // Closing the descriptor does not unlink the name, so the block remains without a holder.
    close(fd);
    NamedSharedMemory held;
    ASSERT_EQ(held.Open(u"WallpaperPreview", 64), NamedSharedMemory::Result::Created);

    // Only the abandoned block counts; the one still open in held is left alone.
    EXPECT_EQ(NamedSharedMemory::RemoveStaleBlocks(), 1);
    EXPECT_FALSE(SystemBlockExists(stale));
    EXPECT_TRUE(SystemBlockExists(NamedSharedMemory::SystemName(u"WallpaperPreview")));  // still held
}

}  // namespace
