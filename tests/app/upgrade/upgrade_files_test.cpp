/*
 * Checks how DetectUpgradeFiles finds upgrade files on a card and what it leaves in the settings.
 * Each test writes files under the device's root, calls the function, then reads the bit mask, the
 * version fields and the event queue. The second argument selects the item, with 0 for all of
 * them; the first decides whether a find also queues an event.
 */
#include "app/upgrade/upgrade_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "protocol/my_queue.h"
#include "tests/app/settings/settings_page_fixture.h"

namespace {

using namespace settings_test;

class UpgradeFilesTest : public SettingsPageTest {
protected:
    void Write(const std::string& path, const std::string& bytes) {
        const std::string host = m_device->RootPath() + "/" + path;
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        std::ofstream(host, std::ios::binary) << bytes;
    }
    // Every file on the card: each version where the reader expects it.
    void WriteAll() {
        // The MCU version is read at offset 130992 and the MPU version at 16, so the padding must
        // keep these exact lengths. The text after each version shows that reading stops at the
        // field's size.
        std::string mcu(130992, '\0');
        Write("Storage Card/MCU.bin", mcu + "MCU-1.2.3Xtail");
        Write("Storage Card/TK58/MPU.bin", std::string(16, 'h') + "1.07.2.00Ztail");
        Write("Storage Card/BT.bin", "b");
        Write("Storage Card/bootloader.bin", "b");
        Write("Storage Card/flasher.bin", "f");
        Write("Storage Card/BTVer.bin", "BT-VERSION-0123456789");
        Write("Storage Card/Logo.bmp", "BM");
    }
    // A version can fill its field with no closing zero, as "MCU-1.2.3X" does with 10 characters,
    // so the length is bounded.
    std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }
    // Empties the event queue while counting, so a second call counts only newer events.
    uint32_t Events() {
        uint32_t n = 0;
        uint8_t slot[kQueueSlotSize];
        while (m_root->m_pEventQueue->QueueOutCopy(slot, sizeof slot)) {
            EXPECT_EQ(slot[0], 0);
            EXPECT_EQ(slot[1], 74);
            ++n;
        }
        return n;
    }
};

TEST_F(UpgradeFilesTest, FindsEachItemAskedForWithItsVersion) {
    WriteAll();
    const struct {
        uint8_t which;
        uint8_t bits;
    } cases[] = {{0, 0x2E}, {1, 0x08}, {2, 0x02}, {4, 0x04}, {5, 0x20}, {3, 0}, {9, 0}};
    for (const auto& c : cases) {
        // Starts with all bits set, so a result that was merely added to the old mask would show.
        // Item 0 gives 0x2E, which is 0x08, 0x02, 0x04 and 0x20 together.
        Settings().byUpgradeFiles = 0xFF;
        EXPECT_EQ(DetectUpgradeFiles(0, c.which), c.bits != 0 ? 1 : 0) << int(c.which);
        EXPECT_EQ(Settings().byUpgradeFiles, c.bits) << int(c.which);
    }
    ASSERT_EQ(DetectUpgradeFiles(1, 0), 1);
    EXPECT_EQ(Text(Settings().szNewMcuVersion, 10), "MCU-1.2.3X");
    EXPECT_EQ(Text(Settings().szNewSystemVersion, 10), "1.07.2.00Z");
    EXPECT_EQ(Text(Settings().szNewBTVersion, 16), "BT-VERSION-01234");
    // The one event comes from the last call; the seven calls with 0 as first argument queued
    // none.
    EXPECT_EQ(Events(), 1u);
}

TEST_F(UpgradeFilesTest, NoFilesAnswersZeroAndAsksForNoScreen) {
    Write("Storage Card/BT.bin", "b");  // the Bluetooth image needs all three files
    Write("Storage Card/flasher.bin", "f");
    Settings().byUpgradeFiles = 0x01;
    EXPECT_EQ(DetectUpgradeFiles(1, 0), 0);
    EXPECT_EQ(Settings().byUpgradeFiles, 0);
    EXPECT_EQ(Events(), 0u);
}

TEST_F(UpgradeFilesTest, AShortImageGivesWhatItHolds) {
    Write("Storage Card/MCU.bin", "short");
    // The filler proves that the field is rewritten: five bytes end long before the version's
    // offset, so the item is found but its version is empty.
    std::memset(Settings().szNewMcuVersion, 'x', sizeof Settings().szNewMcuVersion);
    EXPECT_EQ(DetectUpgradeFiles(0, 2), 1);
    EXPECT_EQ(Text(Settings().szNewMcuVersion, 10), "");
}

TEST_F(UpgradeFilesTest, TheLayoutAsksThroughTheGeneralPage) {
    Write("Storage Card/Logo.bmp", "BM");
    EXPECT_EQ(Call(u"GeneralSetting", u"DetectUpdFile", {Int(5)}), 1);
    EXPECT_EQ(Call(u"GeneralSetting", u"DetectUpdFile", {Int(2)}), 0);
    EXPECT_EQ(Events(), 0u);
}

}  // namespace
