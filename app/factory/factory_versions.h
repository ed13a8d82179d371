#pragma once
// The version texts of the factory page: the MCU's, the decoder's, the Bluetooth module's, the
// program's own, the operating system's, the touch keys' and the DVB-T module's.
#include <cstdint>
#include <string>

inline constexpr uint32_t kFactoryVersionCount = 10;
inline constexpr char16_t kProgramVersion[] = u"1.07.1.35";
inline constexpr char16_t kProgramDate[] = u"2014-4-22";

// Version text i (0 to 9); any other i is empty. Single-byte texts of the settings block are read at
// most to the end of their field and converted with the ANSI code page.
std::u16string FactoryVersionText(uint32_t i);
