/*
 * Looks for update files on the storage card and records the outcome in the settings block: a bit
 * for each item found and, except for the logo, a version text read from the card. The protocol's
 * lock is held from clearing the bits until the new ones are stored, so a reader that takes the
 * lock does not see a half-done search.
 */
#include "app/upgrade/upgrade_files.h"

#include "app/menu_event.h"

#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "app/ui/ui.h"
#include "platform/os/device_path.h"
#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"

namespace {

constexpr char16_t kMcuImage[] = u"\\Storage Card\\MCU.bin";
constexpr uint32_t kMcuVersionOffset = 130992;
constexpr char16_t kSystemImage[] = u"\\Storage Card\\TK58\\MPU.bin";
constexpr uint32_t kSystemVersionOffset = 16;
constexpr const char16_t* kBTImages[] = {u"\\Storage Card\\BT.bin", u"\\Storage Card\\bootloader.bin",
                                         u"\\Storage Card\\flasher.bin"};
constexpr char16_t kBTVersionFile[] = u"\\Storage Card\\BTVer.bin";
constexpr char16_t kLogoFile[] = u"\\Storage Card\\Logo.bmp";

bool Exists(const char16_t* path) {
    return platform::os::DevicePathExists(path);
}

// Reads up to size bytes at offset of a file into out (cleared first); a short file gives fewer.
void ReadVersion(const char16_t* path, uint32_t offset, char* out, size_t size) {
    std::memset(out, 0, size);
    const auto host = platform::os::ResolveDevicePath(std::u16string_view(path));
    if (!host) return;
    std::ifstream in(*host, std::ios::binary);
    // A stream that did not open fails here too, so it needs no test of its own; out then stays
    // all zeros, an empty text.
    if (!in.seekg(offset)) return;
    in.read(out, static_cast<std::streamsize>(size));
}

bool Wanted(uint8_t which, uint8_t item) {
    return which == 0 || which == item;
}

}  // namespace

BOOL DetectUpgradeFiles(uint32_t queue, uint8_t which) {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return 0;
    SYSTEM_SETTINGS& s = protocol->m_SysSettings;
    uint8_t found = 0;
    platform::os::LockGuard guard(protocol->m_csLock);
    // Each search replaces the whole mask: with which 2, and both MCU.bin and Logo.bmp on the
    // card, only kUpgradeMcu (2) is stored. A which of 3 matches no item and gives 0.
    s.byUpgradeFiles = 0;
    if (Wanted(which, 2) && Exists(kMcuImage)) {
        found |= kUpgradeMcu;
        ReadVersion(kMcuImage, kMcuVersionOffset, s.szNewMcuVersion, sizeof s.szNewMcuVersion);
    }
    if (Wanted(which, 1) && Exists(kSystemImage)) {
        found |= kUpgradeSystem;
        ReadVersion(kSystemImage, kSystemVersionOffset, s.szNewSystemVersion, sizeof s.szNewSystemVersion);
    }
    // The three images count as one item. BTVer.bin is not required: without it the item is still
    // found, with an empty version text.
    if (Wanted(which, 4) && Exists(kBTImages[0]) && Exists(kBTImages[1]) && Exists(kBTImages[2])) {
        found |= kUpgradeBT;
        ReadVersion(kBTVersionFile, 0, s.szNewBTVersion, sizeof s.szNewBTVersion);
    }
    if (Wanted(which, 5) && Exists(kLogoFile)) found |= kUpgradeLogo;
    s.byUpgradeFiles = found;
    if (found == 0) return 0;
    if (queue != 0) QueueMenuEvent(kViewUpgrade);
    return 1;
}
