#pragma once
// The accessory record with which the head unit names itself to a docked player, for the iPod client
// and for the Pandora client, by board module and sale area.
#include <cstdint>

#include "platform/docking/docking_records.h"

enum class AccessoryFunction : uint8_t { iPod = 0, Pandora = 1 };

platform::docking::AccInfo BuildAccessoryInfo(AccessoryFunction function, uint8_t module, uint8_t area);
