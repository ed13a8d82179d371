#pragma once
// The player's volume for each MCU volume level 0 to 40, shared by the iPod and Pandora clients.
#include <array>
#include <cstdint>

inline constexpr uint8_t kiPodVolumeLevels = 41;
inline constexpr uint16_t kiPodVolumeStep = 654;

const std::array<uint16_t, kiPodVolumeLevels>& iPodVolumeTable();
