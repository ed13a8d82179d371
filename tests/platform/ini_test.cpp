/*
 * Checks that single INI values are read and written correctly through device paths, using real
 * files below a temporary device root. The fixture ties one device path to its host file, so a
 * test can plant exact bytes, call the read and write functions, and compare the bytes left on
 * disk. Reads are judged by the default they fall back to, and writes by the whole file, so damage
 * to unrelated lines shows too. The device root is shared by the whole process, which is why tests
 * that clear it do so as their last step. Two tests add threads to check that replacing the file
 * is atomic and that writers do not overwrite each other.
 */
#include "platform/ini/ini_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ini/ini_document.h"
#include "platform/os/device_path.h"
#include "platform/os/utf16.h"
#include "tests/support/temp_device_root.h"

namespace {

using platform::ini::ReadPrivateInt;
using platform::ini::ReadPrivateString;
using platform::ini::WritePrivateInt;
using platform::ini::WritePrivateString;

// Must name the same file as HostPath(), which spells it below the temporary root with forward
// slashes.
constexpr const char16_t* kFile = u"\\FlashDisk\\TK58\\system.ini";

class IniTest : public ::testing::Test {
protected:
    std::string HostPath() const { return m_root + "/FlashDisk/TK58/system.ini"; }
    // The mkdir results are ignored because the folders already exist on a second call. Binary
    // mode keeps the line ends as given, and the temporary stream closes at the end of its
    // statement, so the bytes are in the file before the caller reads it.
    void WriteFile(const std::string& bytes) {
        mkdir((m_root + "/FlashDisk").c_str(), 0755);
        mkdir((m_root + "/FlashDisk/TK58").c_str(), 0755);
        std::ofstream(HostPath(), std::ios::binary) << bytes;
    }
    std::string ReadFile() const {
        std::ifstream in(HostPath(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The default "?" lets a test tell a missing key from one that is present but empty. Values
    // longer than 63 units would be cut by the buffer.
    std::u16string ReadString(const char16_t* section, const char16_t* key, const char16_t* def = u"?",
                              const char16_t* file = kFile) {
        char16_t buf[64] = {};
        ReadPrivateString(section, key, def, buf, 64, file);
        return buf;
    }
    // Skips names that start with a dot, which removes the "." and ".." entries. A folder that
    // cannot be opened gives an empty list.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        if (DIR* d = opendir((m_root + "/FlashDisk/TK58").c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
    // Has to stay above m_root: members are initialised in order of declaration, and m_root takes
    // its path from this one.
    const test_support::TempDeviceRoot m_device{"ini"};
    const std::string m_root = m_device.Path();
};

// Mixes a byte order mark, CRLF line ends, padded keys, a section repeated in another case and a
// last line without an end. The final letter of the name is written \x65 because a plain "e" after
// \x9F would be taken as another hex digit.
const std::string kSample =
    "\xEF\xBB\xBF; head unit settings\r\n"
    "Orphan=1\r\n"
    "[CustomerModel]\r\n"
    "  Module = 12  \r\n"
    "Area=4\r\n"
    "# a comment=no\r\n"
    "Name=Gr\xC3\xB6\xC3\x9F\x65\r\n"
    "Empty=\r\n"
    "\r\n"
    "[Debug]\r\n"
    "LogPath=\\SDMMC\\AppLog.txt\r\n"
    "[customermodel]\r\n"
    "Area=9\r\n"
    "Navi=3";

TEST_F(IniTest, ReadsKeysOfTheRightSectionIgnoringCase) {
    WriteFile(kSample);
    // Spaces around key and value are dropped, so "  Module = 12  " reads as "12". Area is 4 in
    // the first section and 9 in its repeat; Navi exists only in the repeat.
    struct Case {
        const char16_t* section;
        const char16_t* key;
        const char16_t* expected;
    } cases[] = {
        {u"CustomerModel", u"Module", u"12"},
        {u"CUSTOMERMODEL", u"module", u"12"},
        {u"CustomerModel", u"Area", u"4"},           // first occurrence wins
        {u"customermodel", u"Navi", u"3"},           // a repeated section adds its keys; no final line end
        {u"CustomerModel", u"Name", u"Gr\u00f6\u00dfe"},  // UTF-8 on disk
        {u"CustomerModel", u"Empty", u""},           // present but empty is not the default
        {u"Debug", u"LogPath", u"\\SDMMC\\AppLog.txt"},
        {u"Debug", u"Module", u"?"},                 // key of another section
        {u"CustomerModel", u"# a comment", u"?"},    // comment lines are not keys
        {u"", u"Orphan", u"?"},                      // lines before the first section
        {u"Missing", u"Module", u"?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadString(c.section, c.key), c.expected)
            << platform::os::ToUtf8(c.section) << "/" << platform::os::ToUtf8(c.key);
}

TEST_F(IniTest, MissingFileOrRefusedPathYieldsTheDefault) {
    EXPECT_EQ(ReadString(u"Debug", u"LogPath", u"def"), u"def");
    EXPECT_EQ(ReadPrivateInt(u"Debug", u"LogEnable", 7, kFile), 7);
    // The file now exists and holds 1, so a result of 7 from the next two reads comes from the
    // path being refused and not from a missing file.
    WriteFile("[Debug]\nLogEnable=1\n");
    EXPECT_EQ(ReadPrivateInt(u"Debug", u"LogEnable", 7, u"\\FlashDisk\\..\\FlashDisk\\TK58\\system.ini"), 7);
    EXPECT_EQ(ReadPrivateInt(u"Debug", u"LogEnable", 7, nullptr), 7);
    EXPECT_EQ(ReadPrivateInt(u"Debug", u"LogEnable", 7, kFile), 1);
    platform::os::SetDeviceRoot("");
    EXPECT_EQ(ReadPrivateInt(u"Debug", u"LogEnable", 7, kFile), 7);
}

// The size counts the terminator, while the returned length does not: size 4 holds "abc" and
// reports 3. "Pair" is three units long, so size 3 has room for "a" and half of the pair; the half
// is left out and the length is 1.
TEST_F(IniTest, ReadStringTruncatesToTheBufferAndReportsTheLength) {
    WriteFile("[S]\nK=abcdef\nPair=a\xF0\x9F\x98\x80\n");
    char16_t buf[8];
    struct Case {
        const char16_t* key;
        uint32_t size;
        uint32_t length;
        std::u16string text;
    } cases[] = {
        {u"K", 8, 6, u"abcdef"},
        {u"K", 4, 3, u"abc"},
        {u"K", 1, 0, u""},
        {u"Pair", 3, 1, u"a"},  // the surrogate pair does not fit and is not split
        {u"Pair", 4, 3, u"a\U0001F600"},
        {u"Nope", 8, 3, u"def"},
    };
    for (const Case& c : cases) {
        // Overwrites the text of the previous case so that it cannot pass for this one's result.
        std::fill(std::begin(buf), std::end(buf), u'#');
        EXPECT_EQ(ReadPrivateString(u"S", c.key, u"def", buf, c.size, kFile), c.length);
        EXPECT_EQ(std::u16string(buf), c.text);
    }
    // With size 0 not even a terminator may be written, so the marker has to survive. A null
    // default, further down, acts as an empty string.
    buf[0] = u'#';
    EXPECT_EQ(ReadPrivateString(u"S", u"K", u"def", buf, 0, kFile), 0u);
    EXPECT_EQ(buf[0], u'#');
    EXPECT_EQ(ReadPrivateString(u"S", u"Nope", nullptr, buf, 8, kFile), 0u);
    EXPECT_EQ(buf[0], u'\0');
}

// Reading stops at the first character that is not a digit, so "0x1F" gives 0 and "12 ; note"
// gives 12. Values without digits, or outside the range of int, give the default -99 instead of
// wrapping or clamping.
TEST_F(IniTest, ReadsDecimalIntegers) {
    struct Case {
        const char* value;
        int expected;
    } cases[] = {
        {"12", 12},          {"-3", -3},          {"+7", 7},         {"12 ; note", 12},
        {"0x1F", 0},         {"abc", -99},        {"", -99},         {"-", -99},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"2147483648", -99}, {"99999999999999999999", -99},
    };
    for (const Case& c : cases) {
        WriteFile(std::string("[S]\nK=") + c.value + "\n");
        EXPECT_EQ(ReadPrivateInt(u"S", u"K", -99, kFile), c.expected) << c.value;
    }
}

TEST_F(IniTest, WritesKeepTheRestOfTheFile) {
    struct Case {
        const char* name;
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
        std::string expected;
    } cases[] = {
        {"replace", u"customermodel", u"AREA", u"1",
         "\xEF\xBB\xBF; c\r\n[CustomerModel]\r\n Module = 12 \r\nArea=1\r\n\r\n[Debug]\r\nX=1"},
        {"add to section", u"CustomerModel", u"Navi", u"2",
         "\xEF\xBB\xBF; c\r\n[CustomerModel]\r\n Module = 12 \r\nArea=4\r\nNavi=2\r\n\r\n[Debug]\r\nX=1"},
        {"add to last section", u"Debug", u"Y", u"",
         "\xEF\xBB\xBF; c\r\n[CustomerModel]\r\n Module = 12 \r\nArea=4\r\n\r\n[Debug]\r\nX=1\r\nY=\r\n"},
        {"new section", u"New", u"K", u"v w",
         "\xEF\xBB\xBF; c\r\n[CustomerModel]\r\n Module = 12 \r\nArea=4\r\n\r\n[Debug]\r\nX=1\r\n[New]\r\nK=v w\r\n"},
    };
    for (const Case& c : cases) {
        WriteFile("\xEF\xBB\xBF; c\r\n[CustomerModel]\r\n Module = 12 \r\nArea=4\r\n\r\n[Debug]\r\nX=1");
        EXPECT_TRUE(WritePrivateString(c.section, c.key, c.value, kFile)) << c.name;
        EXPECT_EQ(ReadFile(), c.expected) << c.name;
        EXPECT_EQ(ReadString(c.section, c.key), c.value) << c.name;
    }
}

TEST_F(IniTest, WriteCreatesTheFileAndItsFolders) {
    // Nothing has been planted here, so the first write starts from no file. A new file gets plain
    // \n line ends and no byte order mark.
    ASSERT_TRUE(WritePrivateInt(u"CustomerModel", u"Area", -4, kFile));
    ASSERT_TRUE(WritePrivateString(u"CustomerModel", u"Name", u"Gr\u00f6\u00dfe \U0001F600", kFile));
    EXPECT_EQ(ReadFile(), "[CustomerModel]\nArea=-4\nName=Gr\xC3\xB6\xC3\x9F\x65 \xF0\x9F\x98\x80\n");
    EXPECT_EQ(ReadPrivateInt(u"customermodel", u"area", 0, kFile), -4);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"system.ini"});  // no temporary file left
}

// Each refused text would read back differently from what was written. A line break in a value
// starts a line of its own, "K=J" with value 1 would read as K holding "J=1", a leading ";" makes
// a comment, and outer spaces are dropped on reading. A null value is refused too and does not
// delete the key. The file must be unchanged afterwards.
TEST_F(IniTest, WriteRefusesTextThatWouldChangeTheFileStructure) {
    WriteFile("[S]\nK=1\n");
    struct Case {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    } cases[] = {
        {u"S", u"K", u"1\nInjected=1"}, {u"S", u"K", u"1\r"},   {u"S\n[T", u"K", u"1"},
        {u"S]", u"K", u"1"},            {u"S", u"K=J", u"1"},   {u"S", u"[K", u"1"},
        {u"S", u";K", u"1"},            {u"S", u"", u"1"},      {u"", u"K", u"1"},
        {u" S", u"K", u"1"},            {u"S", u"K ", u"1"},    {u"S", u"K", nullptr},
    };
    for (const Case& c : cases) EXPECT_FALSE(WritePrivateString(c.section, c.key, c.value, kFile));
    EXPECT_EQ(ReadFile(), "[S]\nK=1\n");
    EXPECT_FALSE(WritePrivateString(u"S", u"K", u"2", u"\\FlashDisk\\..\\..\\escape.ini"));
    platform::os::SetDeviceRoot("");
    EXPECT_FALSE(WritePrivateInt(u"S", u"K", 2, kFile));
}

TEST_F(IniTest, ReadersNeverSeeAHalfWrittenFile) {
    // The padding of 500 keys makes each write replace a large file, which gives the reader more
    // chances to meet an incomplete one.
    std::string big = "[Keep]\nA=1\n[Pad]\n";
    for (int i = 0; i < 500; ++i) big += "P" + std::to_string(i) + "=0123456789012345678901234567890123456789\n";
    WriteFile(big);
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        // A missing, empty or cut file would give the default -1, so anything but 1 counts as a
        // bad read. The counter is atomic because the main thread reads it as well.
        while (!done)
            if (ReadPrivateInt(u"Keep", u"A", -1, kFile) != 1) ++bad;
    });
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(WritePrivateInt(u"Pad", u"Counter", i, kFile));
    done = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(ReadPrivateInt(u"Pad", u"Counter", -1, kFile), 99);
}

// A write changes one key but replaces the whole file. If two writers started from the same old
// text, the later one would drop the other's key, so the read and the replacement must be one
// step. The file does not exist at first, so its creation is contested too.
TEST_F(IniTest, ConcurrentWritersLoseNoKey) {
    std::vector<std::thread> writers;
    for (int t = 0; t < 6; ++t)
        writers.emplace_back([t] {
            const std::u16string key = u"K" + platform::os::FromUtf8(std::to_string(t));
            // Runs through 10 inclusive, the value expected for each key after the join.
            for (int i = 0; i <= 10; ++i) WritePrivateInt(u"S", key.c_str(), i, kFile);
        });
    for (auto& w : writers) w.join();
    for (int t = 0; t < 6; ++t) {
        const std::u16string key = u"K" + platform::os::FromUtf8(std::to_string(t));
        EXPECT_EQ(ReadPrivateInt(u"S", key.c_str(), -1, kFile), 10) << t;
    }
}

// Covers text that is hardly INI at all: no text, a lone line end, a stray \r before \r\n and a
// section header that is never closed. Parsing may not normalise any of it, since a write has to
// leave the other lines untouched.
TEST(IniDocumentTest, SerialisesUnchangedTextByteForByte) {
    const std::string cases[] = {"", "\n", "a", "[S]\r\nK=1", "\xEF\xBB\xBF[S]\nK=1\n\n\n", "x\r\r\n[",
                                 kSample};
    for (const std::string& text : cases)
        EXPECT_EQ(platform::ini::IniDocument::Parse(text).Serialize(), text);
}

}  // namespace
