#pragma once
// Font files for the drawing layers: registered with fontconfig so that later text drawing finds
// them by family.
#include <string>

#include "platform/os/types.h"

namespace platform::win {

// Registers the font file at a host path with the application fonts of fontconfig's current
// configuration. FALSE when the file is missing or holds no font.
BOOL AddFontResource(const std::string& path);
// Takes a registered font file away again (the others stay). FALSE when it was not registered.
BOOL RemoveFontResource(const std::string& path);
// Whether the file at a host path is among the registered application fonts.
BOOL IsFontResourceAdded(const std::string& path);
// Forgets every registered font file and releases fontconfig's state; for the end of the program,
// once no drawing layer uses fonts any more. A later AddFontResource starts afresh.
void ReleaseFontResources();
// Whether a font file is registered now (without touching fontconfig).
bool FontResourcesHeld();

}  // namespace platform::win
