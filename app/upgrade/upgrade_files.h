#pragma once
// The search for update files on the storage card: which items can be updated and their new
// versions, recorded in SYSTEM_SETTINGS (byUpgradeFiles and the new-version texts).
#include <cstdint>

#include "platform/os/types.h"

// byUpgradeFiles bits.
inline constexpr uint8_t kUpgradeMpeg = 1u << 0;
inline constexpr uint8_t kUpgradeMcu = 1u << 1;
inline constexpr uint8_t kUpgradeBT = 1u << 2;
inline constexpr uint8_t kUpgradeSystem = 1u << 3;
inline constexpr uint8_t kUpgradeItem4 = 1u << 4;
inline constexpr uint8_t kUpgradeLogo = 1u << 5;

// which: 0 every item, 1 system software, 2 MCU, 4 Bluetooth module, 5 boot logo. Answers 0 when no
// file was found; otherwise 1, and with queue not 0 the upgrade screen is asked for (menu event 74).
BOOL DetectUpgradeFiles(uint32_t queue, uint8_t which);
