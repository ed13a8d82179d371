// CDDrawControl: the video overlay and the video port that feeds it.
#include <algorithm>

#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "protocol/system_data.h"
#include "protocol/video/tw_ctrl.h"

namespace dd = platform::ddraw;

namespace {

constexpr uint32_t kMicrosecondsPerField = 16000;
constexpr uint32_t kPixelsPerSecond = 23040000;
// Sizes of the local arrays lent to the driver. The loops bound the returned count by them again,
// so a larger count cannot read past the end.
constexpr uint32_t kMaxConnects = 4;
constexpr uint32_t kMaxInputFormats = 4;
constexpr uint32_t kMaxOutputFormats = 6;
constexpr int32_t kBrightness = 5000;
constexpr int32_t kContrast = 10000;
constexpr int32_t kHue = 0;
constexpr int32_t kSaturation = 10000;

bool IsHrefVref(const dd::Guid& type) {
    return type == dd::DDVPTYPE_E_HREFH_VREFH || type == dd::DDVPTYPE_E_HREFH_VREFL ||
           type == dd::DDVPTYPE_E_HREFL_VREFH || type == dd::DDVPTYPE_E_HREFL_VREFL;
}

}  // namespace

// Each restore needs both its argument and the processor's report that it is in that mode.
// xAutoHideEnd passes bar kind 0 as keypad and kind 5 as guide, so for other kinds nothing is
// restored.
void CDDrawControl::xRestoreVideoRegisters(bool keypad, bool guide) {
    CTWCtrl* tw = pSystemData ? pSystemData->m_pTWCtrl : nullptr;
    if (!tw) return;
    // The wide-screen bit is read before the processor's lock is taken: never inside each other.
    const uint8_t wide =
        static_cast<uint8_t>(ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.dwVideoOptions; }) & 1u);
    if (keypad && tw->ChecKeypadMode()) tw->xRestoreRegisters(wide);
    if (guide && tw->CheckEPGMode()) tw->xRestoreRegistersDTV();
}

void CDDrawControl::xStopVideoPort() {
    // The port is stopped and detached from the overlay before it is let go, and the container it
    // was created from goes last. With nothing running this does no harm.
    if (m_pVideoPort) {
        m_pVideoPort->StopVideo();
        m_pVideoPort->SetTargetSurface(nullptr, dd::kVideoPortTargetVideo);
    }
    m_pVideoPort.reset();
    m_pPortContainer.reset();
}

BOOL CDDrawControl::xStartVideoPort() {
    if (!m_pDD || !m_pVideoOverlay) return 0;
    // An earlier port is torn down first, so a restart is possible. After a failure neither port
    // nor container remains, though m_nVideoWidth may keep the value from step 6.
    xStopVideoPort();
    const auto fail = [this] {
        xStopVideoPort();
        return 0;
    };
    // 1-2. The container and the port's capabilities.
    if (!dd::Succeeded(m_pDD->QueryVideoPortContainer(&m_pPortContainer)) || !m_pPortContainer) return fail();
    dd::VideoPortCaps caps;
    bool found = false;
    m_pPortContainer->EnumVideoPorts([&](const dd::VideoPortCaps& c) {
        caps = c;
        found = true;
        return false;
    });
    if (!found) return fail();
    // 3. The first connection with separate horizontal and vertical references.
    dd::VideoPortConnect connects[kMaxConnects];
    uint32_t count = kMaxConnects;
    if (!dd::Succeeded(m_pPortContainer->GetVideoPortConnectInfo(caps.portId, &count, connects)))
        return fail();
    const dd::VideoPortConnect* chosen = nullptr;
    // The first match ends the loop. chosen points into connects, so the array must live until
    // desc has copied the entry.
    for (uint32_t i = 0; i < std::min(count, kMaxConnects) && !chosen; ++i)
        if (IsHrefVref(connects[i].type)) chosen = &connects[i];
    if (!chosen) return fail();
    // 4. The port.
    dd::VideoPortDesc desc;
    desc.fieldWidth = static_cast<uint32_t>(m_nFieldWidth);
    desc.vbiWidth = 0;
    desc.fieldHeight = static_cast<uint32_t>(m_nFieldHeight);
    desc.microsecondsPerField = kMicrosecondsPerField;
    desc.pixelsPerSecond = kPixelsPerSecond;
    desc.portId = caps.portId;
    desc.connect = *chosen;
    if (!dd::Succeeded(
            m_pPortContainer->CreateVideoPort(dd::kVideoPortCreateVideoOnly, desc, &m_pVideoPort)) ||
        !m_pVideoPort)
        return fail();
    // 5. An RGB565 input whose output is RGB565 too.
    dd::VideoPixelFormat inputs[kMaxInputFormats];
    count = kMaxInputFormats;
    if (!dd::Succeeded(m_pVideoPort->GetInputFormats(&count, inputs, 0))) return fail();
    const dd::VideoPixelFormat* input = nullptr;
    for (uint32_t i = 0; i < std::min(count, kMaxInputFormats) && !input; ++i)
        if (inputs[i].IsRgb565()) input = &inputs[i];
    if (!input) return fail();
    dd::VideoPixelFormat outputs[kMaxOutputFormats];
    count = kMaxOutputFormats;
    if (!dd::Succeeded(m_pVideoPort->GetOutputFormats(*input, &count, outputs, 0))) return fail();
    bool outputOk = false;
    for (uint32_t i = 0; i < std::min(count, kMaxOutputFormats); ++i)
        outputOk = outputOk || outputs[i] == *input;
    if (!outputOk) return fail();
    // 6. The driver's alignment: round the width up to it, bounded by the overlay and never below one step.
    const uint32_t align = m_ddCaps.Alignment();
    if (align != 0) {
        // The cap keeps a huge alignment from overflowing the signed arithmetic below. With step
        // 32 and limit 790, a width of 790 is rounded up to 800, exceeds the limit and goes back
        // to 768; with limit 800 it stays 800.
        const int32_t step = static_cast<int32_t>(std::min<uint32_t>(align, kOsdWidth));
        const int32_t limit = std::min(m_nScreenWidth, m_pVideoOverlay->Width());
        int32_t width = (m_nVideoWidth + step - 1) / step * step;
        if (width > limit) width -= step;
        while (width > limit && width > step) width -= step;
        // With a limit smaller than one step the subtraction can reach 0, so one step is put back.
        // The overlay's width then has the last word, even when it is no multiple of the step:
        // step 64 and an overlay 40 wide give 64, 0, 64 and finally 40.
        m_nVideoWidth = std::max(width, step);
        m_nVideoWidth = std::min(m_nVideoWidth, m_pVideoOverlay->Width());
    }
    // 7-8. The target surface and the colour controls.
    if (!dd::Succeeded(m_pVideoPort->SetTargetSurface(m_pVideoOverlay, dd::kVideoPortTargetVideo)))
        return fail();
    dd::ColorControls colours;
    // Read first, so that fields not set below go back as the driver gave them.
    if (!dd::Succeeded(m_pVideoPort->GetColorControls(&colours))) return fail();
    colours.brightness = kBrightness;
    colours.contrast = kContrast;
    colours.hue = kHue;
    colours.saturation = kSaturation;
    if (!dd::Succeeded(m_pVideoPort->SetColorControls(colours))) return fail();
    // 9. Start.
    dd::VideoPortInfo info;
    info.originX = 0;
    info.originY = 0;
    info.flags = dd::kVideoPortStartCrop | dd::kVideoPortStartPrescale;
    info.crop = {0, 0, kOsdWidth, kOsdHeight};
    // This is the width aligned in step 6, so the start must stay after that step.
    info.prescaleWidth = static_cast<uint32_t>(m_nVideoWidth);
    info.prescaleHeight = static_cast<uint32_t>(m_nVideoHeight);
    info.input = *input;
    info.vbiHeight = 1;
    if (!dd::Succeeded(m_pVideoPort->StartVideo(info))) return fail();
    return 1;
}

BOOL CDDrawControl::ShowVideoOverlay(BOOL show) {
    if (!m_pDD || !m_pPrimary || !m_pVideoOverlay) return 0;
    if (show) {
        // Keeps a running port from being restarted; the result 0 here means that nothing was
        // done, not that the driver failed.
        if (m_byVideoOverlayShown) return 0;
        // Without a port the overlay is shown all the same, without a picture.
        xStartVideoPort();
        // Built after xStartVideoPort, which may change m_nVideoWidth; built earlier, it would
        // hold the unaligned width.
        const dd::Rect rect{0, 0, m_nVideoWidth, m_nVideoHeight};
        const bool ok = dd::Succeeded(
            m_pVideoOverlay->UpdateOverlay(&rect, m_pPrimary.get(), &rect, dd::kOverlayShow, nullptr));
        m_byVideoOverlayShown = 1;
        return ok ? 1 : 0;
    }
    // The port stops before the overlay it feeds is hidden. Unlike showing, hiding does not test
    // the flag and may be repeated.
    xStopVideoPort();
    const bool ok = dd::Succeeded(
        m_pVideoOverlay->UpdateOverlay(nullptr, m_pPrimary.get(), nullptr, dd::kOverlayHide, nullptr));
    m_byVideoOverlayShown = 0;
    return ok ? 1 : 0;
}

void CDDrawControl::VideoOverlayOn(uint32_t, uint32_t, uint32_t param) {
    m_dwOverlayParam = param;
    if (m_pVideoOverlay) ShowVideoOverlay(1);
}

void CDDrawControl::VideoOverlayOff() {
    ShowVideoOverlay(0);
}

BOOL CDDrawControl::ReleaseVideoOverlay(BOOL release) {
    if (release) {
        if (m_byVideoOverlayShown) ShowVideoOverlay(0);
        // Also covers an overlay that is not shown: the port must be gone before the surface it
        // targets is released.
        xStopVideoPort();
        xReleaseVideoOverlay();
        return 1;
    }
    // Creates a missing overlay without showing it; the result tells whether there is one now.
    if (!m_pVideoOverlay) xCreateVideoOverlay();
    return m_pVideoOverlay ? 1 : 0;
}
