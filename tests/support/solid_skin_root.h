#pragma once
// Test and bench helper: a temporary device root with the overlay's font and solid skin bitmaps, each
// named by the string table and coloured 0x204060 + its id. Everything is undone when it ends.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "osd/manager/string_table.h"
#include "platform/os/utf16.h"
#include "platform/win/font_resource.h"
#include "tests/support/bmp24.h"
#include "tests/support/temp_device_root.h"

namespace test_support {

struct SolidSkin {
    uint32_t id;
    int width;
    int height;
};

class SolidSkinRoot {
public:
    SolidSkinRoot(const std::string& name, std::initializer_list<SolidSkin> skins) : m_root(name) {
        const std::string folder = m_root.RootPath() + "/FlashDisk/TK58/DDrawResource/";
        std::filesystem::create_directories(folder);
        platform::win::AddFontResource(TK58_BIN_DIR "/arial-uni2.1.ttf");
        for (const SolidSkin& s : skins)
            WriteSolidBmp(folder + platform::os::ToUtf8(std::u16string(LoadProgramString(s.id))), s.width,
                          s.height, 0x204060 + s.id);
    }
    ~SolidSkinRoot() { platform::win::ReleaseFontResources(); }
    SolidSkinRoot(const SolidSkinRoot&) = delete;
    SolidSkinRoot& operator=(const SolidSkinRoot&) = delete;

private:
    TempDeviceRoot m_root;
};

}  // namespace test_support
