// CiPodData: the album artwork, drawn into named shared memory for the iPod view.
#include <algorithm>
#include <cstring>

#include "platform/ddraw/pixel_view.h"
#include "platform/gdi/stretch_dib_bits.h"
#include "protocol/ipod/ipod_data.h"

using platform::os::LockGuard;

namespace {

constexpr uint32_t kScreenWidth = 800;
constexpr uint32_t kScreenHeight = 480;
constexpr uint32_t kArtSide = 200;

// The artwork's size fitted into 200 x 200, the longer side becoming 200. A side of 0, or a size whose
// pixels would not fit the library's buffer, is no artwork.
void Fit(uint32_t width, uint32_t height, uint16_t* fitWidth, uint16_t* fitHeight) {
    *fitWidth = 0;
    *fitHeight = 0;
    if (width == 0 || height == 0) return;
    if (static_cast<uint64_t>(width) * height * 4 > platform::docking::kAlbumArtBufferSize) return;
    if (width >= height) {
        *fitWidth = kArtSide;
        *fitHeight = static_cast<uint16_t>(std::min<uint64_t>(kArtSide, uint64_t{height} * kArtSide / width));
    } else {
        *fitHeight = kArtSide;
        *fitWidth = static_cast<uint16_t>(std::min<uint64_t>(kArtSide, uint64_t{width} * kArtSide / height));
    }
}

}  // namespace

void CiPodData::FittedArtworkSize(uint16_t* width, uint16_t* height) {
    LockGuard lock(m_lock);
    Fit(m_artWidth, m_artHeight, width, height);
}

uint16_t CiPodData::GetArtworkNeedDisplaySize(int width) {
    uint16_t w = 0, h = 0;
    FittedArtworkSize(&w, &h);
    return width ? w : h;
}

int CiPodData::DrawArtwork(const char16_t* name, uint32_t width, uint32_t height) {
    if (!name || !*name || width > kScreenWidth || height > kScreenHeight) return 0;
    if (width == 0) width = kScreenWidth;
    if (height == 0) height = kScreenHeight;
    LockGuard lock(m_lock);
    if (!m_artMemory) m_artMemory = std::make_unique<platform::uiengine::NamedSharedMemory>();
    const size_t size = static_cast<size_t>(width) * height * 4;
    if (m_artMemory->Open(name, size) == platform::uiengine::NamedSharedMemory::Result::Failed) return 0;
    uint8_t* memory = m_artMemory->Data();
    const size_t memorySize = m_artMemory->Size();
    // The previous track's picture must not stay when this one cannot be drawn.
    std::memset(memory, 0, memorySize);

    const uint32_t artWidth = m_artWidth;
    const uint32_t artHeight = m_artHeight;
    uint16_t fitWidth = 0, fitHeight = 0;
    Fit(artWidth, artHeight, &fitWidth, &fitHeight);
    if (fitWidth == 0 || fitHeight == 0) return 0;
    m_artBuffer.assign(platform::docking::kAlbumArtBufferSize, 0);
    if (m_calls->GetAlbumArtDatas(m_artBuffer.data(), platform::docking::kAlbumArtBufferSize) != 0) return 0;

    const size_t artBytes = static_cast<size_t>(artWidth) * artHeight * 4;
    if ((artWidth == kArtSide || artHeight == kArtSide) && artWidth <= kArtSide && artHeight <= kArtSide) {
        std::memcpy(memory, m_artBuffer.data(), std::min(artBytes, memorySize));
        return 1;
    }
    // A 32-bit DIB section of the fitted size, drawn nearest-neighbour from the artwork.
    std::vector<uint8_t> dib(static_cast<size_t>(fitWidth) * fitHeight * 4);
    platform::ddraw::PixelView target{dib.data(), fitWidth, fitHeight, static_cast<size_t>(fitWidth) * 4,
                                      platform::ddraw::PixelFormat::Xrgb8888};
    platform::gdi::BitmapInfoHeader info;
    info.width = static_cast<int32_t>(artWidth);
    info.height = -static_cast<int32_t>(artHeight);  // rows top-down
    info.bitCount = 32;
    info.sizeImage = static_cast<uint32_t>(artBytes);
    platform::gdi::StretchDIBits(target, {0, 0, fitWidth, fitHeight},
                                 {0, 0, static_cast<int32_t>(artWidth), static_cast<int32_t>(artHeight)},
                                 m_artBuffer.data(), info, platform::gdi::COLORONCOLOR);
    std::memcpy(memory, dib.data(), std::min(dib.size(), memorySize));
    return 1;
}
