// The real navigation program layer: only a file whose digest is listed may start, and the file that
// starts is the one that was checked.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>

#include "platform/os/device_path.h"
#include "platform/process/verifier.h"
#include "views/navi/navi_program.h"

namespace {

namespace fs = std::filesystem;
// Device path of the file that SetUp writes below the temporary root. Its folders have to match
// those of m_program, or the check would look at another file.
constexpr char16_t kProgram[] = u"\\Storage Card\\RTNAVI\\MobileNavigator.exe";

std::string Hex(const platform::process::Digest& d) {
    // Lower-case digits, high half of the byte first: 0x3F gives digits[3] and digits[15], "3f". A
    // SHA-256 digest becomes 64 characters.
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : d) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Creates missing folders and replaces earlier content. The owner gets execute permission as well,
// because the program script could not be run without it.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    fs::permissions(path, fs::perms::owner_all);
}

class NaviProcessTest : public ::testing::Test {
public:  // the cases' arrangements reach in
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/tk58-navi-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        platform::os::SetDeviceRoot(m_root.string());
        m_program = m_root / "Storage Card" / "RTNAVI" / "MobileNavigator.exe";
        WriteFile(m_program, m_script);
        const std::vector<uint8_t> bytes(m_script.begin(), m_script.end());
        // The digest is taken from the same bytes that were just written, so each test begins with
        // a program that may run.
        List(Hex(platform::process::Sha256(bytes)));
    }
    void TearDown() override {
        // The root is unset before its folder goes, so no device path still resolves into a
        // deleted tree.
        platform::os::SetDeviceRoot({});
        fs::remove_all(m_root);
    }
    void List(const std::string& digests) {
        WriteFile(m_root / "FlashDisk" / "TK58" / "system.ini", "[Navi]\nProgramSha256=" + digests + "\n");
    }
    fs::path m_root;
    fs::path m_program;
    // A program that ends at once.
    std::string m_script = "#!/bin/sh\nexit 0\n";
};

// Each row starts from the listed program and changes one thing. The second row puts 64 zeros
// ahead of the real digest, so a match has to be found past the first entry. The link row leads to
// a file with the right content, so it is refused for being a link and not for its digest.
TEST_F(NaviProcessTest, OnlyAListedRegularFileThatIsNoLinkMayRun) {
    struct Case {
        const char* what;
        std::function<void(NaviProcessTest&)> arrange;
        bool allowed;
    } cases[] = {
        {"listed", [](NaviProcessTest&) {}, true},
        {"listed among others", [](NaviProcessTest& t) {
             const std::vector<uint8_t> bytes(t.m_script.begin(), t.m_script.end());
             t.List(std::string(64, '0') + ", " + Hex(platform::process::Sha256(bytes)));
         }, true},
        {"wrong digest", [](NaviProcessTest& t) { t.List(std::string(64, 'a')); }, false},
        {"no digest listed", [](NaviProcessTest& t) { t.List(""); }, false},
        {"the file changed", [](NaviProcessTest& t) { WriteFile(t.m_program, "#!/bin/sh\nexit 1\n"); }, false},
        {"a link to the listed file", [](NaviProcessTest& t) {
             const fs::path real = t.m_root / "real.exe";
             fs::rename(t.m_program, real);
             fs::create_symlink(real, t.m_program);
         }, false},
        {"a folder", [](NaviProcessTest& t) {
             fs::remove(t.m_program);
             fs::create_directory(t.m_program);
         }, false},
        {"a FIFO", [](NaviProcessTest& t) {
             fs::remove(t.m_program);
             ASSERT_EQ(mkfifo(t.m_program.c_str(), 0600), 0);
         }, false},
        {"missing", [](NaviProcessTest& t) { fs::remove(t.m_program); }, false},
    };
    for (const Case& c : cases) {
        // The arrangement has to come before the program object asks, since it changes the files
        // on disk or the list.
        c.arrange(*this);
        EXPECT_EQ(MakeChildNaviProgram()->IsAllowed(kProgram), c.allowed) << c.what;
        TearDown();  // a fresh root for the next case
        SetUp();
    }
}

// The swap happens after a successful IsAllowed and keeps the path, so an earlier yes is not
// enough: Start has to look at the content itself. The new script differs by its exit code alone,
// which is enough to change the digest.
TEST_F(NaviProcessTest, AFileSwappedAfterTheCheckDoesNotStart) {
    std::unique_ptr<NaviProgram> program = MakeChildNaviProgram();
    ASSERT_TRUE(program->IsAllowed(kProgram));
    WriteFile(m_program, "#!/bin/sh\nexit 3\n");
    EXPECT_FALSE(program->Start(kProgram, [] {}));
    EXPECT_FALSE(program->Running());
}

TEST_F(NaviProcessTest, AListedProgramStartsAndItsEndIsSeen) {
    std::unique_ptr<NaviProgram> program = MakeChildNaviProgram();
    std::mutex mutex;
    std::condition_variable cv;
    bool ended = false;
    ASSERT_TRUE(program->Start(kProgram, [&] {
        // The callback may run on another thread, so the flag is set under the lock. Notifying
        // while still holding it keeps the waiting test from returning and destroying cv during
        // notify_all.
        std::lock_guard lock(mutex);
        ended = true;
        cv.notify_all();
    }));
    {
        std::unique_lock lock(mutex);
        // The predicate covers a program that ends before the wait begins: ended is then already
        // true and the wait returns at once. Waiting also keeps the captured locals alive until
        // the callback has used them.
        cv.wait(lock, [&] { return ended; });  // the watcher saw the exit
    }
    EXPECT_FALSE(program->Running());
    program->Release();
}

}  // namespace
