// CDDrawControl: the one object, its construction and destruction, and the surfaces.
#include "osd/manager/draw_control.h"

#include <new>

#include "osd/manager/language_module.h"
#include "osd/page/draw_page.h"
#include "platform/ddraw/display_driver.h"

namespace dd = platform::ddraw;
namespace gdi = platform::gdi;

namespace {

// Assigned only after the constructor has returned, so PeekInstance still answers null while the
// object is being built.
CDDrawControl* g_pInstance = nullptr;

constexpr uint32_t kPortKind = 3;
constexpr int kFieldWidth = 800;
constexpr int kFieldHeight = 480;

// Font slots: 0-3 most languages, 4-7 Greek and Japanese, then 5, 6 and the carousel's.
struct FontRow {
    int32_t height;
    int32_t width;
    int32_t weight;
    const char16_t* face;
};
constexpr char16_t kTahoma[] = u"Tahoma";
constexpr char16_t kArialUnicode[] = u"Arial Unicode Talvor";
// The index is the slot number. Slots 4 to 7 repeat the sizes of 0 to 3 in the other face, slot 7
// with weight 600 instead of 400. A row missing against kOsdFontCount would be zero-filled, with a
// null face.
constexpr FontRow kFonts[kOsdFontCount] = {
    {22, 8, 300, kTahoma},        {21, 8, 300, kTahoma},        {28, 10, 300, kTahoma},
    {30, 11, 400, kTahoma},       {22, 8, 300, kArialUnicode},  {21, 8, 300, kArialUnicode},
    {28, 10, 300, kArialUnicode}, {30, 11, 600, kArialUnicode}, {18, 5, 300, kArialUnicode},
    {32, 12, 300, kArialUnicode}, {12, 12, 0, kTahoma},
};

}  // namespace

// Only a failed allocation gives null. When DirectDraw or a surface fails, the object still exists
// with those pointers empty, so callers must test the surface they need. A call after the
// destructor has run builds a new object.
CDDrawControl* CDDrawControl::GetInstance() {
    if (!g_pInstance) g_pInstance = new (std::nothrow) CDDrawControl;
    return g_pInstance;
}

CDDrawControl* CDDrawControl::PeekInstance() {
    return g_pInstance;
}

CDDrawControl::CDDrawControl() {
    // 1. The state fields start as declared.
    // 2. DirectDraw; without it every drawing operation answers FALSE.
    xInitDirectDraw();
    // 3. Geometry.
    m_dwPortKind = kPortKind;
    m_nScreenWidth = dd::GetSystemMetrics(dd::SM_CXSCREEN);
    m_nScreenHeight = dd::GetSystemMetrics(dd::SM_CYSCREEN);
    m_nOriginX = 0;
    m_nOriginY = 0;
    // Caps the video at the OSD's size: a 1024 x 600 screen gives 800 x 480, a 480 x 272 screen
    // keeps 480 x 272. It must be set before xCreateVideoOverlay, which takes the surface size
    // from it.
    m_nVideoWidth = std::min(kOsdWidth, m_nScreenWidth);
    m_nVideoHeight = std::min(kOsdHeight, m_nScreenHeight);
    m_nFieldWidth = kFieldWidth;
    m_nFieldHeight = kFieldHeight;
    // 4. Video overlay, OSD overlay and back buffer, drawing surface, fonts and brush.
    xCreateVideoOverlay();
    xCreateOsdOverlay();
    xCreateDrawingSurface();
    // Fonts, brush and drawing surface stand or fall together: if one font or the brush fails, the
    // fonts already made and the surface are dropped too.
    if (!xCreateFontsAndBrush()) {
        xReleaseFonts();
        m_pDrawSurface.reset();
    }
    // 5. The locks are members: they exist from here on.
}

// The order matters: the device context goes before the surface it belongs to, and both overlays
// go before DirectDraw because hiding them needs the primary surface.
CDDrawControl::~CDDrawControl() {
    xReleaseDC();
    xReleaseFonts();
    m_hStripBackground.reset();
    m_pDrawSurface.reset();
    xReleaseOsdOverlay();
    xStopVideoPort();
    xReleaseVideoOverlay();
    xReleaseDirectDraw();
    m_hLanguage.reset();
    // Only a page made by its GetInstance is freed; its instance pointer is cleared with it.
    CDDrawPage::DestroyPage(m_pCurrentPage);
    m_pCurrentPage = nullptr;
    if (g_pInstance == this) g_pInstance = nullptr;
}

// Each step runs only if the one before succeeded, and a driver without overlay support counts as
// a failure. Failure releases both pointers, which is what the surface creators test before they
// start.
bool CDDrawControl::xInitDirectDraw() {
    m_ddCaps = dd::DriverCaps{};
    bool ok = dd::Succeeded(dd::DirectDrawCreate(nullptr, &m_pDD)) &&
              dd::Succeeded(m_pDD->GetCaps(&m_ddCaps)) && (m_ddCaps.Caps() & dd::kDriverCapsOverlay) &&
              dd::Succeeded(m_pDD->SetCooperativeLevel(nullptr, 0));
    if (ok) {
        dd::SurfaceDesc desc;
        desc.flags = dd::kDescCaps;
        desc.caps = dd::kCapsPrimarySurface;
        ok = dd::Succeeded(m_pDD->CreateSurface(desc, &m_pPrimary));
    }
    if (!ok) xReleaseDirectDraw();
    return ok;
}

void CDDrawControl::xReleaseDirectDraw() {
    m_pPrimary.reset();
    m_pDD.reset();
}

// Leaves either both the overlay and its back buffer or neither. An earlier pair is released
// first, so a repeated call replaces it.
bool CDDrawControl::xCreateOsdOverlay() {
    if (!m_pDD || !m_pPrimary) return false;
    xReleaseOsdOverlay();
    dd::SurfaceDesc desc{dd::kDescOverlay,         dd::kCapsOsdOverlay, kOsdWidth, kOsdHeight, 1,
                         dd::PixelFormat::Xrgb8888};
    if (!dd::Succeeded(m_pDD->CreateSurface(desc, &m_pOsdOverlay))) {
        m_pOsdOverlay.reset();
        return false;
    }
    // The first attached surface is the back buffer; the enumeration stops at the next one.
    bool first = true;
    m_pOsdOverlay->EnumAttachedSurfaces([&](const std::shared_ptr<dd::DDrawSurface>& s) {
        if (!first) return false;
        m_pBackBuffer = s;
        first = false;
        return true;
    });
    if (!m_pBackBuffer) {
        m_pOsdOverlay.reset();
        return false;
    }
    return true;
}

// Hides the overlay while the primary surface is still there to address it. A device context held
// on the back buffer is given back before that surface goes; one held on the drawing surface is
// left alone.
void CDDrawControl::xReleaseOsdOverlay() {
    if (!m_pOsdOverlay) return;
    if (m_pPrimary)
        m_pOsdOverlay->UpdateOverlay(nullptr, m_pPrimary.get(), nullptr, dd::kOverlayHide, nullptr);
    m_byOsdShown = 0;
    if (m_pDCSurface == m_pBackBuffer.get()) xReleaseDC();
    m_pBackBuffer.reset();
    m_pOsdOverlay.reset();
}

bool CDDrawControl::xCreateVideoOverlay() {
    if (!m_pDD || !m_pPrimary) return false;
    xReleaseVideoOverlay();
    dd::SurfaceDesc desc{dd::kDescOverlay,       dd::kCapsVideoOverlay, m_nVideoWidth, m_nVideoHeight, 2,
                         dd::PixelFormat::Rgb565};
    if (!dd::Succeeded(m_pDD->CreateSurface(desc, &m_pVideoOverlay))) {
        m_pVideoOverlay.reset();
        return false;
    }
    return true;
}

void CDDrawControl::xReleaseVideoOverlay() {
    if (!m_pVideoOverlay) return;
    if (m_pPrimary)
        m_pVideoOverlay->UpdateOverlay(nullptr, m_pPrimary.get(), nullptr, dd::kOverlayHide, nullptr);
    m_byVideoOverlayShown = 0;
    m_pVideoOverlay.reset();
}

// Same size and pixel format as the OSD overlay, so a frame can be copied across without scaling
// or conversion.
bool CDDrawControl::xCreateDrawingSurface() {
    if (!m_pDD || !m_pPrimary) return false;
    dd::SurfaceDesc desc{dd::kDescOffscreen, 0, kOsdWidth, kOsdHeight, 0, dd::PixelFormat::Xrgb8888};
    if (!dd::Succeeded(m_pDD->CreateSurface(desc, &m_pDrawSurface))) {
        m_pDrawSurface.reset();
        return false;
    }
    return true;
}

// Stops at the first failure and leaves the fonts made so far in place; the caller cleans up with
// xReleaseFonts, which also copes with empty slots.
bool CDDrawControl::xCreateFontsAndBrush() {
    for (unsigned i = 0; i < kOsdFontCount; ++i) {
        const FontRow& f = kFonts[i];
        m_hFonts[i] = gdi::Font::Create(
            {f.height, f.width, f.weight, gdi::kOemCharset, gdi::kClearTypeQuality, f.face});
        if (!m_hFonts[i]) return false;
    }
    // Equals kColorKey, 0x00FF00FF. Red and blue are both 255, so the value is the same in RGB and
    // BGR byte order. The two must change together.
    m_hKeyBrush = gdi::CreateSolidBrush(gdi::RGB(255, 0, 255));
    return m_hKeyBrush != nullptr;
}

void CDDrawControl::xReleaseFonts() {
    for (auto& font : m_hFonts) font.reset();
    m_hKeyBrush.reset();
}
