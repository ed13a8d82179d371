/*
 * Installs a picture as the boot logo by converting it to a raw file and passing that file's bytes
 * to the kernel. InstallCardLogo is the entry for the card's picture: it either passes the BMP
 * straight to ConvertLogo or first writes a scaled copy. ConvertLogo then runs the conversion and
 * SetLogoFromFile in that order, since the second reads what the first has written. The steps hand
 * over their results through files at fixed device paths.
 */
#include "app/bootlogo/boot_logo.h"

#include <unistd.h>

#include <cstdio>
#include <new>
#include <vector>

#include "app/bootlogo/bmp_to_raw.h"
#include "app/ui/screenshot.h"
#include "platform/board/board.h"
#include "platform/ddraw/dib_section.h"
#include "platform/ddraw/pixel_view.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/stretch_dib_bits.h"
#include "platform/os/debug_output.h"
#include "platform/os/device_path.h"
#include "platform/os/utf16.h"
#include "platform/win/window.h"

namespace {

using platform::os::DebugPrintf;
using platform::os::OutputDebugText;

// The largest card picture decoded for scaling (its 24-bit rows).
constexpr uint64_t kMaxCardPictureBytes = 64ull << 20;

// The result of unlink is ignored, so a file that does not exist is no error.
void RemoveDeviceFile(std::u16string_view path) {
    if (const auto host = platform::os::ResolveDevicePath(path)) unlink(host->c_str());
}

// Writes a file whole: a temporary file, then a rename over an earlier one.
bool ReplaceDeviceFile(std::u16string_view path, const std::vector<uint8_t>& bytes) {
    const auto host = platform::os::ResolveDevicePath(path);
    if (!host || !platform::os::CreateParentFolders(path)) return false;
    // The temporary name lies in the same folder as the target, so the rename stays within one
    // file system and readers see either the old file or the whole new one.
    const std::string temporary = *host + ".tmp";
    // Clears a leftover from an interrupted run before the new temporary file is written.
    unlink(temporary.c_str());
    if (WriteNewFile(temporary, bytes) != SaveScreenResult::Saved) return false;
    if (std::rename(temporary.c_str(), host->c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// The picture stretched to the screen as a 24-bit bitmap.
bool ScaleToScreen(const platform::gdi::CDIB& picture, int width, int height,
                   platform::ddraw::DibSection& out) {
    // The cast comes first so that the whole product is computed as size_t rather than int.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    platform::ddraw::PixelView target{pixels.data(), width, height, static_cast<size_t>(width) * 4,
                                      platform::ddraw::PixelFormat::Xrgb8888};
    const int rows =
        platform::gdi::StretchDIBits(target, {0, 0, width, height}, {0, 0, picture.Width(), picture.Height()},
                                     picture.Bits(), picture.Info(), platform::gdi::HALFTONE);
    // A row count other than the full height means the picture was not drawn completely.
    if (rows != height) return false;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out.Row(y);
        const uint8_t* from = pixels.data() + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            // Four-byte pixels become three-byte ones: the first three bytes keep their order and
            // the fourth is dropped.
            row[3 * x] = from[4 * x];
            row[3 * x + 1] = from[4 * x + 1];
            row[3 * x + 2] = from[4 * x + 2];
        }
    }
    return true;
}

}  // namespace

BOOL SetLogoFromFile(std::u16string_view path) {
    const auto host = platform::os::ResolveDevicePath(path);
    FILE* f = host ? std::fopen(host->c_str(), "rb") : nullptr;
    if (!f) {
        OutputDebugText("UPgradeImage: File open fail!\r\n");
        return 0;
    }
    // Stays -1 if seeking fails. The length then becomes 0, and the test of size below refuses the
    // file.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    DebugPrintf("UPgradeImage: %d!\r\n", static_cast<int>(size));
    // A longer file is cut, not refused: of 3,000,000 bytes the first 2,097,152 are used.
    const size_t length = size < 0                                    ? 0
                          : static_cast<size_t>(size) < kMaxLogoBytes ? static_cast<size_t>(size)
                                                                      : kMaxLogoBytes;
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(length);
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        return 0;
    }
    // Measuring the size left the position at the end, so the file is rewound before reading.
    const bool read =
        size >= 0 && std::fseek(f, 0, SEEK_SET) == 0 && std::fread(buffer.data(), 1, length, f) == length;
    std::fclose(f);
    if (!read) {
        OutputDebugText("Read file fail!\r\n");
        return 0;
    }
    if (!platform::board::KernelIoControl(platform::board::IOCTL_HAL_SET_LOGO, buffer.data(),
                                          static_cast<uint32_t>(length), nullptr, 0, nullptr)) {
        OutputDebugText("IOCTL_HAL_SET_LOGO FAILE\r\n");
        // The kernel kept its old logo: that is no success.
        return 0;
    }
    return 1;
}

// The old raw file is removed only after the kernel has taken the new logo. If the kernel refuses,
// both raw files stay, and the answer 5 is the same as for an unsupported BMP.
int ConvertLogo(std::u16string_view path, int mode) {
    DebugPrintf("---Start to convert logo :%s---\r\n", platform::os::ToUtf8(path).c_str());
    if (mode != kConvertLogoMode) return kBmpToRawBadSize;
    const int result = ConvertBmpToRaw(path, kLogoRawFile);
    if (result != kBmpToRawDone) return result;
    if (!SetLogoFromFile(kLogoRawFile)) return kBmpToRawUnsupported;
    RemoveDeviceFile(kLogoOldRawFile);
    return kBmpToRawDone;
}

int InstallCardLogo() {
    const int width = platform::win::GetSystemMetrics(platform::win::SM_CXSCREEN);
    const int height = platform::win::GetSystemMetrics(platform::win::SM_CYSCREEN);
    platform::gdi::CDIB picture;
    const platform::gdi::CDIB::Limits limits{kMaxCardPictureBytes, 0, 0};
    const bool loaded =
        picture.Load(kCardLogo, limits) == platform::gdi::PictureLoad::Loaded && picture.Bits();
    // One equal side is enough to skip scaling. On an 800 x 480 screen an 800 x 600 picture goes
    // through unscaled and is refused with 3, while 1024 x 600 is scaled. A picture that failed to
    // load also goes this way, so the converter's answer gives the reason.
    if (!loaded || picture.Width() == width || picture.Height() == height) {
        // As it is: the converter reads the card's file itself (and refuses another size).
        return ConvertLogo(kCardLogo, kConvertLogoMode);
    }
    std::vector<uint8_t> file;
    {
        // The block limits how long the scaled bitmap lives; only its encoded bytes in file
        // outlast it.
        platform::ddraw::DibSection scaled(width, height);
        if (!ScaleToScreen(picture, width, height, scaled)) return kBmpToRawNoInput;
        // The decoded original is no longer needed, so its memory is released before the encoded
        // copy is built.
        picture.Release();
        file = EncodeBmp(scaled);
    }
    if (!ReplaceDeviceFile(kScaledLogo, file)) return kBmpToRawNoInput;
    file.clear();
    // clear alone keeps the capacity; this asks for the memory back before the conversion
    // allocates its own buffers.
    file.shrink_to_fit();
    const int result = ConvertLogo(kScaledLogo, kConvertLogoMode);
    // The scaled copy is only an intermediate and goes whether or not the conversion succeeded.
    RemoveDeviceFile(kScaledLogo);
    return result;
}
