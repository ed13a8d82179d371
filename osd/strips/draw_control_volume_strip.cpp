// CDDrawControl: the volume strip along the bottom.
#include <array>
#include <cstdio>

#include "osd/manager/draw_control.h"
#include "platform/os/utf16.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

namespace gdi = platform::gdi;

namespace {

constexpr uint8_t kModeStrip = 13;
// Loaded into the countdown by each ShowVolumeBar call, so a further volume change starts the full
// time again.
constexpr uint32_t kStripTicks = 30;
constexpr int kMpuFlagVolumeStrip = 1;
constexpr uint32_t kBarFrame = 837;
constexpr uint32_t kNumberFrame = 1428;
constexpr size_t kLabelMax = 50;
constexpr uint32_t kLabelFont = 3;
constexpr int32_t kFillHeight = 18;

// The volume kinds that have a fill and a label.
struct VolumeKindRow {
    uint32_t kind;
    uint32_t fillId;
    uint32_t labelId;
};
// A kind without a row, such as 1, still gets the frames and the number, but neither fill nor
// label.
constexpr std::array<VolumeKindRow, 3> kVolumeKinds{{{0, 838, 3124}, {3, 865, 3125}, {4, 866, 3126}}};
constexpr uint32_t kKindNavi = 3;

}  // namespace

// m_csText is held from taking the device context to releasing it, so two texts can't mix their
// font and colour settings. The old colour and font are put back before the release.
void CDDrawControl::xStripText(const std::u16string& text, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, uint32_t font, uint32_t format, BOOL toBack) {
    platform::os::LockGuard guard(m_csText);
    gdi::DeviceContext* dc = xTakeDC(toBack);
    if (!dc) return;  // this element stays undrawn
    gdi::Font* selected = xSelectFontFor(font);
    // If no font is found, the text is drawn with the one already selected, and there is nothing
    // to restore afterwards.
    gdi::Font* oldFont = selected ? dc->SelectFont(selected) : nullptr;
    dc->SetBkMode(gdi::TRANSPARENT);
    const gdi::ColorRef oldColour = dc->GetTextColor();
    dc->SetTextColor(gdi::RGB(255, 255, 255));
    dc->DrawText(text, {left, top, right, bottom}, format);
    dc->SetTextColor(oldColour);
    if (selected) dc->SelectFont(oldFont);
    xReleaseDC();
}

// The level shown is read from the protocol by kind, or is 0 when there is no protocol. Returns
// the result of Present.
BOOL CDDrawControl::ShowVolumeBar(uint32_t kind, uint32_t /*volume*/, uint32_t maxVolume, uint32_t withFill,
                                  uint32_t ampWarning, uint32_t direct) {
    platform::os::LockGuard guard(m_csPage);
    // The surface is cleared only on entering the strip mode with no OSD shown; repeated calls
    // draw over the strip already there.
    if (!m_byOsdShown && m_byOsdMode != kModeStrip) {
        m_byOsdMode = kModeStrip;
        ClearSurface(0);
    }
    SetOsdLanguage(kOsdLanguageCurrent, 0);
    m_dwStripShown = 1;
    m_byStripKind = 1;
    m_byVolumeStripCountdown = kStripTicks;
    xStripBase(ampWarning ? 1 : 0);

    CProtocol* protocol = RootProtocol();
    const uint8_t level = protocol ? protocol->GetMultiVolume(static_cast<int>(kind)) : 0;
    m_byVolume = level;
    m_byMaxVolume = static_cast<uint8_t>(maxVolume);
    // withFill 0 means mute: the bar has no fill and the number reads 0, while m_byVolume keeps
    // the real level.
    m_byMute = withFill ? 0 : 1;

    const VolumeKindRow* row = nullptr;
    for (const VolumeKindRow& r : kVolumeKinds)
        if (r.kind == kind) row = &r;
    // The bitmaps, the texts and Present below must all get this same value, or the surface
    // presented would not be the one drawn on.
    const BOOL toBack = direct ? 1 : 0;
    DrawBitmapById(kBarFrame, 154, 454, -1, -1, toBack);
    DrawBitmapById(kNumberFrame, 558, 450, -1, -1, toBack);
    // The fill is level * 10 - 5 wide: 5 for level 1 and 195 for level 20. Level 0 would give -5,
    // so it draws no fill.
    if (withFill && row && level > 0)
        DrawBitmapById(row->fillId, 154, 454, static_cast<int32_t>(level) * 10 - 5, kFillHeight, toBack);

    std::u16string label;
    if (row) {
        label = LoadOsdText(row->labelId).substr(0, kLabelMax);
        if (kind == kKindNavi && protocol) protocol->SetMpuStatusFlag(kMpuFlagVolumeStrip, true);
    }
    // Large enough, as the level is 8 bits wide: at most "255" and the terminator.
    char number[8];
    std::snprintf(number, sizeof number, "%d", withFill ? static_cast<int>(level) : 0);
    xStripText(label, 18, 446, 148, 480, kLabelFont, gdi::DT_END_ELLIPSIS, toBack);
    xStripText(platform::os::FromUtf8(number), 558, 446, 603, 480, kLabelFont, gdi::DT_LEFT, toBack);

    const BOOL presented = Present(toBack);
    ShowOverlay(1);
    return presented;
}
