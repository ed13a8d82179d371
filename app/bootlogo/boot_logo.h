#pragma once
// The boot logo: a picture from the storage card handed to the kernel, which shows it while the unit
// boots. The messages go to the system's debug output.
#include <cstdint>
#include <string_view>

#include "platform/os/types.h"

inline constexpr char16_t kLogoRawFile[] = u"\\Data\\QB03_Logo1.bin";
inline constexpr char16_t kLogoOldRawFile[] = u"\\Data\\QB03_Logo.bin";
inline constexpr char16_t kCardLogo[] = u"\\Storage Card\\Logo.bmp";
inline constexpr char16_t kScaledLogo[] = u"\\FlashDisk\\Logo.bmp";
inline constexpr int kConvertLogoMode = 5;
inline constexpr uint32_t kMaxLogoBytes = 2u << 20;

// 0 when the picture became the boot logo; else ConvertBmpToRaw's answer, 3 for a mode other than 5,
// 5 when the kernel did not take it.
int ConvertLogo(std::u16string_view path, int mode);
// Hands at most 2 MiB of the file to the kernel; TRUE only when the kernel took it.
BOOL SetLogoFromFile(std::u16string_view path);
// The upgrade screen's logo item: the card's picture, scaled to the screen first when both its width
// and its height differ from the screen's, then converted. ConvertLogo's answer (1 when the card's
// picture could not be read or scaled).
int InstallCardLogo();
