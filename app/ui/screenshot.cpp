#include "app/ui/screenshot.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "app/ui/ui.h"
#include "app/wallpaper/wallpaper_view.h"
#include "platform/ddraw/display_context.h"
#include "platform/ddraw/surface.h"
#include "platform/os/device_path.h"
#include "platform/os/utf16.h"
#include "platform/store/little_endian.h"

using platform::store::PutLe16;
using platform::store::PutLe32;

std::vector<uint8_t> EncodeBmp(const platform::ddraw::DibSection& dib) {
    const auto& bits = dib.Bits();
    std::vector<uint8_t> file(kBmpPixelOffset + bits.size(), 0);
    uint8_t* h = file.data();
    // BITMAPFILEHEADER
    h[0] = 'B';
    h[1] = 'M';
    PutLe32(h + 2, static_cast<uint32_t>(file.size()));
    PutLe16(h + 6, 0);
    PutLe16(h + 8, 0);
    PutLe32(h + 10, static_cast<uint32_t>(kBmpPixelOffset));
    // BITMAPINFOHEADER: a positive height is a bottom-up picture.
    uint8_t* i = h + kBmpFileHeaderSize;
    PutLe32(i + 0, static_cast<uint32_t>(kBmpInfoHeaderSize));
    PutLe32(i + 4, static_cast<uint32_t>(dib.Width()));
    PutLe32(i + 8, static_cast<uint32_t>(dib.Height()));
    PutLe16(i + 12, 1);   // planes
    PutLe16(i + 14, 24);  // bits per pixel
    // compression 0 (BI_RGB), image size, resolutions and colour counts stay 0
    std::copy(bits.begin(), bits.end(), file.begin() + kBmpPixelOffset);
    return file;
}

SaveScreenResult WriteNewFile(const std::string& hostPath, const std::vector<uint8_t>& bytes) {
    const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return errno == EEXIST ? SaveScreenResult::Exists : SaveScreenResult::Failed;
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        // A half-written picture would only look like a screenshot; its number is taken again.
        ::unlink(hostPath.c_str());
        return SaveScreenResult::Failed;
    }
    return SaveScreenResult::Saved;
}

SaveScreenResult UI::SaveScreen(std::u16string_view path, const platform::ddraw::Surface* source) {
    namespace dd = platform::ddraw;
    const dd::DisplayContext dc = source ? dd::DisplayContext(*source) : dd::DisplayContext(u"DISPLAY");
    if (!dc.Valid()) return SaveScreenResult::Failed;
    dd::DibSection dib(dc.GetDeviceCaps(dd::HORZRES), dc.GetDeviceCaps(dd::VERTRES));
    if (dib.Width() == 0 || !dc.BitBlt(dib, 0, 0)) return SaveScreenResult::Failed;
    const auto host = platform::os::ResolveDevicePath(path);
    if (!host) {
        // Inside a folder that resolves, a name that does not is an entry leading out of the device
        // root (a planted link): the name is taken.
        const size_t slash = path.find_last_of(u"\\/");
        const bool folderResolves = slash != std::u16string_view::npos && slash > 0 &&
                                    platform::os::ResolveDevicePath(path.substr(0, slash)).has_value();
        return folderResolves ? SaveScreenResult::Exists : SaveScreenResult::Failed;
    }
    return WriteNewFile(*host, EncodeBmp(dib));
}

void UI::TakeScreenshot() {
    if (!platform::os::DeviceFolderExists(kScreenshotFolder)) return;
    // ShotCount starts again at 0 on every start and device change; numbers already on the card are
    // skipped so that no earlier screenshot is overwritten.
    for (uint32_t probe = 0; probe < kMaxScreenshotProbes; ++probe) {
        const std::u16string path =
            kScreenshotPrefix + platform::os::FromUtf8(std::to_string(ShotCount)) + kScreenshotSuffix;
        const SaveScreenResult result = SaveScreen(path);
        ++ShotCount;
        if (result != SaveScreenResult::Exists) return;
    }
}

void UI::OnDeviceChange() {
    ShotCount = 0;
    if (WallpaperView* wallpaper = WallpaperObject()) wallpaper->OnDeviceChange();
    if (ViewID == kViewUpgrade) OpenUIView(DefaultView);
}
