#pragma once
// The language index that the screens outside the program (touch calibration, the updater) read from
// settings block 3 of the settings file: 0 English, 1 simplified Chinese, 2 traditional Chinese.
#include <cstdint>

#include "platform/os/types.h"

inline constexpr uint32_t kLanguageIndexBlock = 3;
inline constexpr uint32_t kLanguageIndexOffset = 2060;
inline constexpr uint32_t kLanguageIndexBytes = 4;

// The index of a language code ("zh" 1, "a2" 2, every other code 0).
uint32_t OsdLanguageIndex(uint16_t code);
// Saves the index of the current on-screen language as 4 little-endian bytes; the store's answer.
BOOL SaveOsdLanguageIndex();
