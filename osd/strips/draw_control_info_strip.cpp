// CDDrawControl: the information strip along the bottom, its clock and status icons.
#include <cstdio>

#include "app/main_window.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "osd/strips/strip_format.h"
#include "osd/strips/strip_sources.h"
#include "platform/os/utf16.h"
#include "protocol/bt/bt_data.h"
#include "protocol/dvbt/dvbt_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "views/radio/radio_view.h"

namespace gdi = platform::gdi;
using ui_status::Read;

namespace {

constexpr uint16_t kJapanese = 0x6A61;
constexpr uint32_t kWhite = 0;
constexpr uint32_t kAlignLeft = 1;
constexpr uint32_t kStripTicks = 30;

constexpr uint32_t kMuteOn = 702, kMuteOff = 703, kAmpProtect = 1472;
constexpr uint32_t kBtOn = 704, kBtOff = 705;
constexpr uint32_t kClockBackground = 1461;

// RDS icons: normal bitmap; the disabled one follows it.
struct RdsIconRow {
    uint32_t normalId;
    int32_t x;
    int32_t y;
};
constexpr RdsIconRow kAfIcon{1338, 560, 463};
constexpr RdsIconRow kTaIcon{1340, 560, 446};
constexpr RdsIconRow kTpIcon{1342, 582, 446};
constexpr RdsIconRow kRegIcon{1344, 582, 463};

constexpr uint8_t kSaleAreaRds = 1;
// OsdMode in which the Bluetooth icon is not drawn (picture adjust, keypad, shortcut menu).
constexpr uint8_t kNoBtIconModes[] = {3, 11, 16};
constexpr uint8_t kModeStrip = 13;
constexpr uint8_t kTouchHeld2s = 3;
constexpr uint32_t kiPodPlays = 1;

// Null both without a UI and when the radio view is of another type, so callers need one check.
RadioView* TunerView() {
    return g_pUI ? dynamic_cast<RadioView*>(g_pUI->m_pRadioView) : nullptr;
}

// Channel 7 gives "007", a space, the channel name, three spaces and the programme. A null name
// counts as empty text, and without DVB-T data the whole line is empty.
std::u16string TvLine() {
    CDVBTData* dvbt = pSystemData ? pSystemData->m_pDVBTData : nullptr;
    if (!dvbt) return {};
    char number[16];
    std::snprintf(number, sizeof number, "%03d", static_cast<int>(dvbt->m_dwCurChannelNo));
    const char16_t* name = dvbt->GetDvbtCurrChannelName(0);
    const char16_t* programme = dvbt->GetDvbtCurrProgramName();
    return platform::os::FromUtf8(number) + u" " + (name ? name : u"") + u"   " +
           (programme ? programme : u"");
}

}  // namespace

// Amplifier protection takes precedence over the mute state. Otherwise the sound counts as on only
// when byMute and byVolume are both non-zero, so volume 0 shows the mute icon too.
void CDDrawControl::DrawMuteIcon(BOOL amp) {
    uint32_t id = kAmpProtect;
    if (!amp) {
        const bool soundOn =
            Read([](const SYSTEM_SETTINGS& s) { return s.Audio.byMute && s.Audio.byVolume; });
        id = soundOn ? kMuteOff : kMuteOn;
    }
    DrawBitmapById(id, 618, 450, -1, -1, 0);
}

// Draws nothing until m_dwStripShown is set, which is why PaintInfoStrip sets it before painting
// the base. Pass present as 0 when the caller presents later, as xStripBase does.
void CDDrawControl::DrawBtIcon(BOOL present) {
    if (!m_dwStripShown) return;
    for (uint8_t mode : kNoBtIconModes)
        if (m_byOsdMode == mode) return;
    CBTData* bt = pSystemData ? pSystemData->m_pBTData : nullptr;
    const bool on = bt && bt->GetBTProfileState(1);
    DrawBitmapById(on ? kBtOn : kBtOff, 650, 450, -1, -1, 0);
    if (present) Present(0);
}

void CDDrawControl::PaintClock() {
    struct Now {
        uint8_t hour;
        uint8_t minute;
        uint32_t flags;
    };
    // Hour, minute and flags are taken in one Read call, so the three values that make up the
    // displayed time are fetched together.
    const Now now = Read([](const SYSTEM_SETTINGS& s) { return Now{s.byHour, s.byMinute, s.dwTimeFlags}; });
    const ClockTexts clock = StripFormat::Clock(now.hour, now.minute, now.flags);
    // The background goes first to cover the old digits; nothing is presented here, so the caller
    // has to do it.
    DrawBitmapById(kClockBackground, 689, 447, -1, -1, 0);
    constexpr uint32_t kFont = 3;
    DrawTextById(0, 689, 447, 718, 477, kFont, kWhite, 1, clock.hour.c_str(), 2);
    DrawTextById(0, 722, 447, 724, 477, kFont, kWhite, 1, u":", 0);
    DrawTextById(0, 726, 447, 755, 477, kFont, kWhite, 1, clock.minute.c_str(), kAlignLeft);
    DrawBitmapById(clock.iconId, 761, 447, -1, -1, 0);
}

void CDDrawControl::PaintRdsIcons() {
    RadioView* tuner = TunerView();
    if (!tuner) return;
    const bool af = tuner->IsAFOn();
    // REG is lit only while AF is on, whatever the tuner reports for REG itself.
    const bool reg = af && tuner->IsREGOn();
    // Kept so that PaintAfIcon can redraw this one icon without asking the tuner.
    m_byAfIcon = af ? 1 : 0;
    const auto icon = [this](const RdsIconRow& row, bool on) {
        // With TA on this draws bitmap 1340, with TA off 1341.
        DrawBitmapById(row.normalId + (on ? 0 : 1), row.x, row.y, -1, -1, 0);
    };
    icon(kAfIcon, af);
    icon(kTaIcon, tuner->IsTAOn());
    icon(kTpIcon, tuner->IsTPOn());
    icon(kRegIcon, reg);
}

void CDDrawControl::PaintAfIcon() {
    // The manager has flipped the kept state already.
    DrawBitmapById(kAfIcon.normalId + (m_byAfIcon ? 0 : 1), kAfIcon.x, kAfIcon.y, -1, -1, 0);
}

// The background covers the full strip, so it has to come before the icons and the clock.
void CDDrawControl::xStripBase(BOOL amp) {
    DrawBitmapById(kStripBackgroundId, 0, 444, -1, -1, 0);
    DrawMuteIcon(amp);
    DrawBtIcon(0);
    PaintClock();
}

// Marks the strip as shown, paints the base, then composes the text and presents everything once.
// The overlay is opened last, after the surface holds the finished strip.
BOOL CDDrawControl::PaintInfoStrip(uint32_t code, uint32_t sub, uint32_t showMode) {
    m_dwStripShown = 1;
    m_byStripKind = 2;
    xStripBase(0);
    if (pSystemData && pSystemData->m_byArea == kSaleAreaRds) PaintRdsIcons();

    InfoStripView view;
    // Without a UI the view keeps the initial values of InfoStripView.
    if (g_pUI) {
        view.viewId = g_pUI->ViewID;
        view.defaultView = g_pUI->DefaultView;
    }
    view.videoBarKind = m_byVideoBarKind;
    view.naviOnTop = ui_status::NaviOnTop();
    InfoStripTexts texts;
    if (const auto item = CurrentStripSources().discVideoInfo) texts.videoInfo = item;
    texts.text = [this](uint32_t id) { return LoadOsdText(id); };
    texts.tvLine = TvLine;
    const InfoStripContent content = StripFormat::InfoText(view, texts, code, sub, m_byStickyPlayStatus);
    const bool japanese = m_wOsdLanguage == kJapanese;
    const int32_t top = japanese ? 451 : 446;
    const uint32_t font = japanese ? 1 : 3;
    // A text id is used only when the content is not composed and the id is not 0; then the string
    // pointer is null. Otherwise the composed string is passed, and it stays alive in content
    // during the call.
    const bool hasId = !content.composed && content.textId != 0;
    DrawTextById(content.textId, 20, top, 500, top + 30, font, kWhite, hasId ? 0 : 1,
                 hasId ? nullptr : content.text.c_str(), kAlignLeft);
    Present(0);
    // Opens the overlay only when it is still hidden, the caller asked with showMode 1 and the
    // strip owns the mode; in other modes the strip is just painted.
    if (!m_byOsdShown && showMode == 1 && m_byOsdMode == kModeStrip) ShowOverlay(1);
    // Each paint starts the countdown again at 30.
    m_byInfoStripCountdown = kStripTicks;
    return 1;
}

// Returns 0 without drawing while the video is off, and 1 once the strip has been requested. With
// showMode other than 1, or with the overlay already shown, the current mode stays as it is.
BOOL CDDrawControl::RequestInfoStrip(uint32_t code, uint32_t sub, uint32_t showMode) {
    const bool discSource = g_pUI && g_pUI->DefaultView >= 1 && g_pUI->DefaultView <= 4;
    if (const auto off = CurrentStripSources().isVideoOff; off && off()) {
        // With default views 1 to 4, code 17 also drops the kept play status, even though no strip
        // is painted.
        if (discSource && code == 17) m_byStickyPlayStatus = kNoPlayStatus;
        return 0;
    }
    if (!m_byOsdShown && showMode == 1) {
        const bool infoCode = code == 40 || code == 43 || code == 42 || code == 31;
        // For these four codes the strip is requested without taking over the mode, unless the key
        // source is 1 or 3; those go on to the mode switch below.
        if (infoCode && g_byKeySource != 1 && g_byKeySource != 3) {
            SetOsdLanguage(kOsdLanguageCurrent, 0);
            m_dwStripShown = 1;
            ShowInfoStrip(code, sub, showMode);
            return 1;
        }
        // The surface is erased only on the change into strip mode, so the previous page's picture
        // does not appear with the strip.
        if (m_byOsdMode != kModeStrip) {
            m_byOsdMode = kModeStrip;
            ClearSurface(0);
        }
    }
    SetOsdLanguage(kOsdLanguageCurrent, 0);
    m_dwStripShown = 1;
    ShowInfoStrip(code, sub, showMode);
    return 1;
}

void CDDrawControl::ShowiPodPlayStatus() {
    if (m_dwTouchState == kTouchHeld2s) return;
    const auto state = CurrentStripSources().iPodPlayState;
    // Play state 1 asks for code 6; any other state, or no getter at all, asks for code 7. The
    // last 0 is showMode, so this call does not switch the mode to the strip.
    RequestInfoStrip(state && state() == kiPodPlays ? 6 : 7, 0, 0);
}
