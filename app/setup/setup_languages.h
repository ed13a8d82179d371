#pragma once
// The on-screen languages offered by each customer model (CSystemData::m_byModule) and sale area
// (m_byArea), in the order the language page lists them. A code is two letters, the first in the
// high byte ("en" is 0x656E).
#include <cstdint>
#include <vector>

constexpr uint16_t LanguageCode(char first, char second) {
    return static_cast<uint16_t>(static_cast<uint8_t>(first) << 8 | static_cast<uint8_t>(second));
}

// The list of a model and area; empty for a combination that offers none.
std::vector<uint16_t> SetupLanguagesFor(uint8_t module, uint8_t area);
