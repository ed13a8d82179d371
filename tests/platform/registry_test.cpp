/*
 * Checks the registry in two layers: RegistryDocument, which turns keys and values into text and
 * back in memory, and the Reg calls, which keep such a text in a file under the device root. The
 * document tests fix which texts are read, which are refused and how bytes survive. The call tests
 * use a temporary root, seed or read the file directly and compare it with what the calls report.
 * Handles come from open or create and must be closed, since the number of open keys is checked
 * after each test.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry/registry_document.h"
#include "tests/support/temp_device_root.h"

namespace {

using namespace platform::registry;

// The terminator is two zero bytes and counts as part of the data, so callers say whether a value
// has one.
std::vector<uint8_t> Utf16Bytes(std::u16string_view text, bool terminate) {
    std::vector<uint8_t> out;
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    if (terminate) out.insert(out.end(), {0, 0});
    return out;
}

// --- the text form ---------------------------------------------------------------------------

struct RoundTripCase {
    const char* what;
    std::u16string name;
    uint32_t type;
    std::vector<uint8_t> data;
};

TEST(RegistryDocument, EveryValueComesBackByteForByte) {
    // A plain quoted string is read back with a terminator added. The unterminated and odd-length
    // strings therefore must not come back as if they were plain ones, nor may a REG_DWORD of two
    // bytes grow to four.
    const RoundTripCase cases[] = {
        {"terminated string", u"CalibrationData", REG_SZ, Utf16Bytes(u"512,512 256,256", true)},
        {"unterminated string", u"Raw", REG_SZ, Utf16Bytes(u"12,34", false)},
        {"odd byte count", u"Odd", REG_SZ, {'1', 0, '2'}},
        {"inner zero", u"Inner", REG_SZ, Utf16Bytes(u"a\u0000b", true)},
        {"quote and backslash", u"Na\"me\\", REG_SZ, Utf16Bytes(u"C:\\x \"y\"", true)},
        {"non-ASCII text", u"Gr\u00fc\u00dfe", REG_SZ, Utf16Bytes(u"\u4e2d\u6587", true)},
        {"lone surrogate", u"S", REG_SZ, Utf16Bytes(u"\xd800", true)},
        {"dword", u"Flags", REG_DWORD, {0x2a, 0x00, 0x10, 0xff}},
        {"short dword", u"Short", REG_DWORD, {0x01, 0x02}},
        {"binary", u"Bin", REG_BINARY, {0x00, 0xff, 0x80}},
        {"empty", u"Empty", REG_BINARY, {}},
        {"any type", u"Other", 0x1234, {7}},
    };
    for (const RoundTripCase& c : cases) {
        RegistryDocument doc;
        RegistryKey* key = doc.AddKey(u"HARDWARE\\DEVICEMAP\\TOUCH");
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(RegistryDocument::SetValue(*key, c.name, c.type, c.data)) << c.what;
        const auto back = RegistryDocument::Parse(doc.Serialize());
        ASSERT_TRUE(back.has_value()) << c.what << "\n" << doc.Serialize();
        // Looked up in lower case although it was added in upper case.
        const RegistryKey* k = back->FindKey(u"hardware\\devicemap\\touch");
        ASSERT_NE(k, nullptr) << c.what;
        const RegistryValue* v = RegistryDocument::FindValue(*k, c.name);
        ASSERT_NE(v, nullptr) << c.what;
        EXPECT_EQ(v->type, c.type) << c.what;
        EXPECT_EQ(v->data, c.data) << c.what;
    }
}

TEST(RegistryDocument, ReadsTheShortForms) {
    // Mixes CR LF and LF line ends, a comment line, a key with backslashes at both ends and hex
    // digits in either case; all of it has to be accepted.
    const auto doc = RegistryDocument::Parse(
        "; seeded\r\n[\\HARDWARE\\DEVICEMAP\\TOUCH\\]\r\n\"CalibrationData\"=\"1,2\"\r\n"
        "\"D\"=dword:0000002A\n\n[Other]\n\"H\"=hex(3):01,Fe\n");
    ASSERT_TRUE(doc.has_value());
    ASSERT_EQ(doc->Keys().size(), 2u);
    const RegistryKey* touch = doc->FindKey(u"Hardware\\DeviceMap\\Touch");
    ASSERT_NE(touch, nullptr);
    // The outer backslashes are gone, but the case stays as written even though the lookup ignores
    // it.
    EXPECT_EQ(touch->path, u"HARDWARE\\DEVICEMAP\\TOUCH");
    const RegistryValue* cal = RegistryDocument::FindValue(*touch, u"calibrationdata");
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->type, REG_SZ);
    // The quotes hold three characters; the terminator is added on reading, which makes 8 bytes.
    EXPECT_EQ(cal->data, Utf16Bytes(u"1,2", true));
    const RegistryValue* d = RegistryDocument::FindValue(*touch, u"D");
    ASSERT_NE(d, nullptr);
    // The number 0x0000002A is stored with its low byte first.
    EXPECT_EQ(d->data, (std::vector<uint8_t>{0x2a, 0, 0, 0}));
    // The 3 in hex(3) is the value's type, which has to come back as REG_BINARY.
    const RegistryValue* h = RegistryDocument::FindValue(*doc->FindKey(u"OTHER"), u"h");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->type, REG_BINARY);
    EXPECT_EQ(h->data, (std::vector<uint8_t>{0x01, 0xfe}));
}

TEST(RegistryDocument, TheFirstOfTwoEqualKeysOrNamesWins) {
    const auto doc = RegistryDocument::Parse(
        "[K]\n\"v\"=\"first\"\n\"V\"=\"second\"\n[k]\n\"v\"=\"third\"\n\"w\"=\"x\"\n");
    ASSERT_TRUE(doc.has_value());
    // "[k]" is the same key as "[K]", and the repeat is dropped whole: its "w" is not merged into
    // the first, which is why one value remains.
    ASSERT_EQ(doc->Keys().size(), 1u);
    const RegistryKey& key = doc->Keys()[0];
    ASSERT_EQ(key.values.size(), 1u);
    EXPECT_EQ(key.values[0].data, Utf16Bytes(u"first", true));
}

TEST(RegistryDocument, RefusesDamagedText) {
    // One bad line is enough to refuse the whole text. Among the less obvious ones, "123456789"
    // has nine digits where a dword holds eight, "hex(3):1" is half a byte, and the bytes ff fe
    // are not UTF-8.
    const char* damaged[] = {
        "\"v\"=\"value before any key\"\n",
        "[K\n",
        "[]\n",
        "[A\\\\B]\n",
        "[K]\nnot a value\n",
        "[K]\n\"v\"=\"unterminated\n",
        "[K]\n\"v\"=\"x\" trailing\n",
        "[K]\n\"v\"=\"bad \\escape\"\n",
        "[K]\n\"v\"=dword:123456789\n",
        "[K]\n\"v\"=dword:\n",
        "[K]\n\"v\"=dword:12g4\n",
        "[K]\n\"v\"=hex(3):1\n",
        "[K]\n\"v\"=hex(3):01,\n",
        "[K]\n\"v\"=hex(3):01;02\n",
        "[K]\n\"v\"=hex(x):01\n",
        "[K]\n\"v\"=hex(3)01\n",
        "[K]\n\"v\"=\"\xff\xfe\"\n",
        "[K]\n\"v\"=\n",
    };
    for (const char* text : damaged) EXPECT_FALSE(RegistryDocument::Parse(text).has_value()) << text;
    // A line of semicolons is a valid comment, so only the size, one byte over the limit, can
    // cause this refusal.
    EXPECT_FALSE(RegistryDocument::Parse(std::string(RegistryDocument::kMaxTextBytes + 1, ';')).has_value());
}

TEST(RegistryDocument, RefusesKeysAndNamesThatCannotBeWritten) {
    RegistryDocument doc;
    // A lone backslash names nothing once the outer ones are dropped, and "A\\\\B" has an empty
    // part in the middle. A "]" or a line break would clash with the bracketed header line.
    for (std::u16string_view bad : {u"", u"\\", u"A\\\\B", u"A]B", u"A\nB"}) {
        EXPECT_EQ(doc.AddKey(bad), nullptr);
    }
    RegistryKey* key = doc.AddKey(u"K");
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(RegistryDocument::SetValue(*key, u"line\nbreak", REG_SZ, {}));
    // A lone surrogate is refused in a name, although the round trip above accepts one in a
    // value's data.
    EXPECT_FALSE(RegistryDocument::SetValue(*key, u"\xdc00", REG_SZ, {}));
    EXPECT_TRUE(key->values.empty());
}

// --- the calls -------------------------------------------------------------------------------

class RegistryTest : public ::testing::Test {
protected:
    std::string FilePath() const { return m_root.RootPath() + "/Registry/HKLM.reg"; }
    // The folder is made here and not in a SetUp, so a test that writes nothing starts without a
    // registry file.
    void WriteFile(const std::string& text) {
        std::filesystem::create_directories(m_root.RootPath() + "/Registry");
        // Binary mode, so that the bytes on disk are exactly those given.
        std::ofstream(FilePath(), std::ios::binary) << text;
    }
    std::string ReadFile() const {
        std::ifstream in(FilePath(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The count is not tied to the fixture, so a key left open would also disturb the tests that
    // follow.
    void TearDown() override { EXPECT_EQ(OpenKeyCount(), 0u); }

    test_support::TempDeviceRoot m_root{"registry"};
};

TEST_F(RegistryTest, QueriesAStringValueOfASeededKeyWithByteCounts) {
    WriteFile("[HARDWARE\\DEVICEMAP\\TOUCH]\n\"CalibrationData\"=\"12,34\"\n");
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"hardware\\DeviceMap\\touch", 0, 0, &key), ERROR_SUCCESS);
    uint32_t type = 0;
    uint32_t size = 0;
    // Size only.
    ASSERT_EQ(RegQueryValueEx(key, u"CALIBRATIONDATA", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 12u);  // five characters and the terminator
    // Too short a buffer: nothing written, the size needed.
    std::vector<uint8_t> buf(11, 0xAA);
    // size goes in as the room in the buffer and comes back as the bytes the value needs.
    size = 11;
    EXPECT_EQ(RegQueryValueEx(key, u"CalibrationData", nullptr, nullptr, buf.data(), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 12u);
    // Still the fill byte throughout: a value that does not fit is not copied in part.
    EXPECT_EQ(buf, std::vector<uint8_t>(11, 0xAA));
    // A buffer that fits.
    buf.assign(20, 0xAA);
    size = 20;
    ASSERT_EQ(RegQueryValueEx(key, u"CalibrationData", nullptr, &type, buf.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 12), Utf16Bytes(u"12,34", true));
    // The buffer has room for 20, but nothing after the 12 bytes of the value may be touched.
    EXPECT_EQ(buf[12], 0xAA);
    EXPECT_EQ(RegQueryValueEx(key, u"Missing", nullptr, &type, buf.data(), &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, MissingFileOrKeyIsNotFound) {
    // Starts at a value other than 0, so the check below proves that a failed open clears the
    // handle.
    HKEY key = 7;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"HARDWARE\\DEVICEMAP\\TOUCH", 0, 0, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, 0u);
    // Now the parent exists but the last part does not; the open must not settle for the parent.
    WriteFile("[HARDWARE\\DEVICEMAP]\n");
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"HARDWARE\\DEVICEMAP\\TOUCH", 0, 0, &key),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, SetValuesSurviveInTheFileAndKeepTheirBytes) {
    HKEY key = 0;
    // There is no registry file yet, so creating the key has to work from nothing.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"HARDWARE\\DEVICEMAP\\TOUCH", &key), ERROR_SUCCESS);
    // Five bytes, two and a half UTF-16 units: the count must not be rounded or a terminator
    // added.
    const std::vector<uint8_t> odd = {'1', 0, ',', 0, '2'};
    ASSERT_EQ(RegSetValueEx(key, u"CalibrationData", 0, REG_SZ, odd.data(), 5), ERROR_SUCCESS);
    const uint8_t flags[] = {1, 2, 3, 4};
    ASSERT_EQ(RegSetValueEx(key, u"Flags", 0, REG_DWORD, flags, 4), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The bytes 1, 2, 3, 4 are read low byte first, which gives 04030201.
    EXPECT_NE(ReadFile().find("\"Flags\"=dword:04030201"), std::string::npos) << ReadFile();

    // Opened again through a parent key: the bytes as set, the odd count too.
    HKEY parent = 0;
    // Only the full path was created, yet its upper part can be opened as a key, and the rest is
    // then found relative to it.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"HARDWARE", 0, 0, &parent), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyEx(parent, u"DEVICEMAP\\TOUCH", 0, 0, &key), ERROR_SUCCESS);
    uint8_t buf[16] = {};
    uint32_t size = sizeof buf;
    uint32_t type = 0;
    ASSERT_EQ(RegQueryValueEx(key, u"calibrationdata", nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + size), odd);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
    // No temporary file stays behind.
    size_t files = 0;
    // Only the number of entries matters, so the loop variable goes unused; the one file expected
    // is HKLM.reg.
    for ([[maybe_unused]] const auto& e :
         std::filesystem::directory_iterator(m_root.RootPath() + "/Registry")) {
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST_F(RegistryTest, ADamagedFileIsRefusedAndNeverRewritten) {
    // The wanted key and value are intact, and only the last line is bad. The file is refused as a
    // whole all the same.
    const std::string damaged = "[HARDWARE\\DEVICEMAP\\TOUCH]\n\"CalibrationData\"=\"1,2\"\ngarbage\n";
    WriteFile(damaged);
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"HARDWARE\\DEVICEMAP\\TOUCH", 0, 0, &key), ERROR_BADDB);
    // Creating a key would write the file anew and lose the lines that could not be read, so it
    // has to fail too.
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"New", &key), ERROR_BADDB);
    EXPECT_EQ(ReadFile(), damaged);
}

TEST_F(RegistryTest, BadHandlesAndArgumentsAreRefused) {
    WriteFile("[K]\n\"v\"=\"x\"\n");
    uint8_t buf[4];
    uint32_t size = sizeof buf;
    HKEY key = 0;
    // 0x1234 was never handed out by an open, so each call must refuse it before it looks at
    // anything else.
    EXPECT_EQ(RegQueryValueEx(0x1234, u"v", nullptr, nullptr, buf, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueEx(0x1234, u"v", 0, REG_SZ, buf, 2), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(0x1234), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyEx(0x1234, u"K", 0, 0, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"K", 0, 0, nullptr), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"K", 0, 0, &key), ERROR_SUCCESS);
    // Without a size the call cannot know the room in the buffer, although the buffer itself is
    // given.
    EXPECT_EQ(RegQueryValueEx(key, u"v", nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
    // No data, but a count of 2.
    EXPECT_EQ(RegSetValueEx(key, u"v", 0, REG_SZ, nullptr, 2), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueEx(key, u"bad\nname", 0, REG_SZ, buf, 2), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The handle was good one line earlier; closing ends it for good.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    // None of the refused sets may have reached the file.
    EXPECT_EQ(ReadFile(), "[K]\n\"v\"=\"x\"\n");
}

TEST_F(RegistryTest, TheSeededDeviceRootHoldsTheTouchCalibration) {
    std::filesystem::create_directories(m_root.RootPath() + "/Registry");
    // Works on a copy in the temporary root, so the file in the source tree stays as it is.
    // TK58_SOURCE_DIR has to be defined by the build.
    std::filesystem::copy_file(std::string(TK58_SOURCE_DIR) + "/resources/device/Registry/HKLM.reg",
                               FilePath());
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"HARDWARE\\DEVICEMAP\\TOUCH", 0, 0, &key), ERROR_SUCCESS);
    uint32_t type = 0;
    uint32_t size = 0;
    EXPECT_EQ(RegQueryValueEx(key, u"CalibrationData", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // The terminator alone takes 2 bytes, so more than that means there is text in the value.
    EXPECT_GT(size, 2u);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

}  // namespace
