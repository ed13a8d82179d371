/*
 * Starts a touch calibration through the GeneralSetting script call and checks what ends up in
 * touch.ini, in the status reports and in the saved language index. A completed run copies the
 * text of a registry value into the file, one byte for each character. A cancelled or failed run,
 * or a value that is missing, of another type or too long, leaves the file as it was, and the call
 * still answers 1. The registry and the file live under the test device's root, and the language
 * index goes through a data manager owned by the fixture.
 */
#include "app/settings/touch_calibration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/settings/osd_language_index.h"
#include "platform/board/board.h"
#include "platform/os/file_attributes.h"
#include "platform/os/program_folder.h"
#include "platform/registry/registry.h"
#include "protocol/store/data_manager.h"
#include "tests/app/settings/settings_page_fixture.h"

namespace {

using namespace settings_test;
namespace reg = platform::registry;
using platform::board::TouchCalibrationOutcome;

// Builds the byte form of a registry string, low byte first. The two zero bytes at the end are
// optional because a stored value may lack them.
std::vector<uint8_t> Utf16(std::u16string_view text, bool terminate) {
    std::vector<uint8_t> out;
    for (char16_t c : text) out.insert(out.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
    if (terminate) out.insert(out.end(), {0, 0});
    return out;
}

class TouchCalibrationTest : public SettingsPageTest {
protected:
    // The global pDataManager is pointed at a manager of this test's own before MakeUi runs, and
    // the former one is remembered for TearDown.
    void SetUp() override {
        SettingsPageTest::SetUp();
        platform::os::SetProgramFolder(TK58_BIN_DIR);
        m_loadTimeStore = pDataManager;
        m_store = std::make_unique<CDataManager>();
        pDataManager = m_store.get();
        MakeUi();
    }
    void TearDown() override {
        // The global goes back before the manager is destroyed, so it never points at a freed
        // object.
        pDataManager = m_loadTimeStore;
        m_store.reset();
        platform::os::SetProgramFolder("");
        SettingsPageTest::TearDown();
    }

    void SeedRegistry(uint32_t type, const std::vector<uint8_t>& data,
                      const char16_t* name = kTouchRegistryValue) {
        reg::HKEY key = 0;
        ASSERT_EQ(reg::RegCreateKeyEx(reg::HKEY_LOCAL_MACHINE, kTouchRegistryKey, &key), reg::ERROR_SUCCESS);
        ASSERT_EQ(reg::RegSetValueEx(key, name, 0, type, data.data(), static_cast<uint32_t>(data.size())),
                  reg::ERROR_SUCCESS);
        // The first test expects OpenKeyCount to be 0 at the end, so the key opened for seeding
        // must not stay open.
        reg::RegCloseKey(key);
    }
    std::string IniPath() const { return m_device->RootPath() + "/Data/touch.ini"; }
    // Binary mode keeps a "\r\n" byte for byte. The stream is a temporary, so the file is closed
    // and complete when the statement ends.
    void WriteIni(const std::string& text) {
        std::filesystem::create_directories(m_device->RootPath() + "/Data");
        std::ofstream(IniPath(), std::ios::binary) << text;
    }
    // A missing file gives no value and an empty file gives an empty string; the tests depend on
    // telling the two apart.
    std::optional<std::string> ReadIni() const {
        std::ifstream in(IniPath(), std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Puts the number together from its lowest byte up. The last byte is widened to unsigned
    // first, because shifting a plain int by 24 could reach the sign bit.
    std::optional<uint32_t> LanguageIndex() {
        uint8_t b[4] = {};
        if (!pDataManager->LoadData(kLanguageIndexBlock, kLanguageIndexOffset, 4, b)) return std::nullopt;
        return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    }
    std::optional<int32_t> Start() { return Call(u"GeneralSetting", u"CalibrationStart"); }

    CDataManager* m_loadTimeStore = nullptr;
    std::unique_ptr<CDataManager> m_store;
};

TEST_F(TouchCalibrationTest, ACompletedCalibrationIsCopiedIntoTouchIniBetweenTwoReports) {
    SeedRegistry(reg::REG_SZ, Utf16(u"512,300 128,60 896,60", true));
    WriteIni("old");
    EXPECT_EQ(Start(), 1);
    EXPECT_EQ(platform::board::TouchCalibrationCount(), 1u);
    EXPECT_EQ(ReadIni(), "512,300 128,60 896,60");
    EXPECT_EQ(platform::os::GetFileAttributes(kTouchIniFile),
              platform::os::kFileAttributeHidden | platform::os::kFileAttributeSystem);
    // The device status reports: D2 bit 2 while the calibration runs, clear after it.
    std::vector<Request> reports;
    // Take returns all the requests of the run, so the status reports, command 3, are picked out
    // and keep their order.
    for (const Request& r : Take()) {
        if (r.cmd == 3) reports.push_back(r);
    }
    // The sizes are asserted before the indexing below, which would otherwise read past the end.
    ASSERT_EQ(reports.size(), 2u);
    ASSERT_EQ(reports[0].data.size(), 4u);
    EXPECT_EQ(reports[0].data[2] & 0x04, 0x04);
    EXPECT_EQ(reports[1].data[2] & 0x04, 0x00);
    EXPECT_EQ(Settings().dwSysStatus & kSysTouchCalibration, 0u);
    EXPECT_EQ(reg::OpenKeyCount(), 0u);
}

TEST_F(TouchCalibrationTest, ACancelledOrFailedCalibrationLeavesTouchIniButWritesTheLanguage) {
    // The value is one that a completed run would copy, so it is the outcome alone that keeps the
    // file unchanged.
    SeedRegistry(reg::REG_SZ, Utf16(u"1,2", true));
    for (auto outcome : {TouchCalibrationOutcome::kCancelled, TouchCalibrationOutcome::kFailed}) {
        WriteIni("kept\r\n");
        Settings().wOsdLanguage = 0x7A68;  // zh
        // 9 is an index that none of the tested language codes gives, so reading 1 afterwards
        // proves that the index was written in this round.
        ASSERT_TRUE(pDataManager->SaveData(kLanguageIndexBlock, kLanguageIndexOffset, 4, "\x09\0\0\0"));
        platform::board::SetTouchCalibrationOutcome(outcome);
        EXPECT_EQ(Start(), 1);
        EXPECT_EQ(ReadIni(), "kept\r\n");
        EXPECT_EQ(LanguageIndex(), 1u);
        EXPECT_EQ(Settings().dwSysStatus & kSysTouchCalibration, 0u);
    }
}

TEST_F(TouchCalibrationTest, AMissingOrUnfitValueKeepsTheOldFile) {
    // The long text is 130 characters and a terminator, 262 bytes in all. The same length without
    // the terminator, 260 bytes, is accepted in the test further down, so the limit lies there.
    const struct {
        const char* what;
        bool seed;
        const char16_t* name;
        uint32_t type;
        std::vector<uint8_t> data;
    } cases[] = {
        {"no key", false, kTouchRegistryValue, reg::REG_SZ, {}},
        {"another value", true, u"Other", reg::REG_SZ, Utf16(u"1,2", true)},
        {"another type", true, kTouchRegistryValue, reg::REG_BINARY, Utf16(u"1,2", true)},
        {"too long", true, kTouchRegistryValue, reg::REG_SZ, Utf16(std::u16string(130, u'7'), true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case seeded; a fitting value left behind would be copied and
        // hide the result.
        std::filesystem::remove_all(m_device->RootPath() + "/Registry");
        if (c.seed) SeedRegistry(c.type, c.data, c.name);
        WriteIni("previous calibration");
        EXPECT_EQ(Start(), 1);
        EXPECT_EQ(ReadIni(), "previous calibration");
    }
    // Without any file, none is made.
    std::filesystem::remove(IniPath());
    std::filesystem::remove_all(m_device->RootPath() + "/Registry");
    EXPECT_EQ(Start(), 1);
    EXPECT_FALSE(ReadIni().has_value());
}

TEST_F(TouchCalibrationTest, OnlyTheBytesReturnedAreTakenUpToTheFirstZero) {
    // The text ends at the first zero character or at the end of the returned bytes, whichever
    // comes first. The case with a zero inside passes the length 5 explicitly, since the string
    // would otherwise be built only up to that zero.
    const struct {
        const char* what;
        std::vector<uint8_t> data;
        std::string text;
    } cases[] = {
        {"terminated", Utf16(u"10,20", true), "10,20"},
        {"unterminated", Utf16(u"10,20", false), "10,20"},
        {"odd byte count",
         [] {
             // Four characters make 8 bytes and the extra one makes 9; half a character at the end
             // is dropped.
             auto d = Utf16(u"10,2", false);
             d.push_back('9');
             return d;
         }(),
         "10,2"},
        {"zero inside",
         Utf16(std::u16string(u"10\0"
                              u"99",
                              5),
               true),
         "10"},
        {"exactly the buffer", Utf16(std::u16string(130, u'5'), false), std::string(130, '5')},
        {"empty", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SeedRegistry(reg::REG_SZ, c.data);
        // With a file already there, the empty value shows that the file is really rewritten to
        // nothing and not just left alone.
        WriteIni("x");
        EXPECT_EQ(Start(), 1);
        EXPECT_EQ(ReadIni(), c.text);
    }
}

TEST(OsdLanguageIndex, TheThreeCodesAndEverythingElse) {
    // The first letter is in the high byte: 0x7A68 is "zh" and gives 1, while the swapped 0x687A
    // is unknown and gives 0, as do "en" and the empty code.
    const struct {
        uint16_t code;
        uint32_t index;
    } cases[] = {{0x656E, 0}, {0x7A68, 1}, {0x6132, 2}, {0x6465, 0}, {0, 0}, {0x687A, 0}};
    for (const auto& c : cases) EXPECT_EQ(OsdLanguageIndex(c.code), c.index) << std::hex << c.code;
}

TEST_F(TouchCalibrationTest, TheLanguageIndexIsSavedAsFourLittleEndianBytes) {
    Settings().wOsdLanguage = 0x6132;
    ASSERT_EQ(SaveOsdLanguageIndex(), 1);
    // The helper reads the lowest byte first, so an index stored the other way round would come
    // back as 0x02000000.
    EXPECT_EQ(LanguageIndex(), 2u);
}

}  // namespace
