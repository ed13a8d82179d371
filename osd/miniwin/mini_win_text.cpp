// CMiniWin: the text panel, composed by kind and drawn with the rows under the window's lock.
#include <cstdio>

#include "osd/manager/draw_control.h"
#include "osd/miniwin/mini_win.h"
#include "platform/os/clock.h"
#include "platform/os/utf16.h"

namespace gdi = platform::gdi;

namespace {

constexpr uint32_t kScanningText = 3112;
constexpr uint32_t kGuidanceIcon = 867;
// Bounds the offset added to kGuidanceIcon: offsets 0 to 50 give bitmaps 867 to 917.
constexpr int32_t kGuidanceIconMax = 50;
constexpr uint32_t kFormat = gdi::DT_LEFT | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX;

// The result is cut at 63 bytes, since snprintf stops at the buffer's end. Pass numbers here and
// join names to the result as UTF-16, as the talk-time line does.
std::u16string Format(const char* format, auto... values) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return platform::os::FromUtf8(buffer);
}

std::u16string Number(uint32_t n) {
    return Format("%d", static_cast<int>(n));
}

// For disc, USB and SD these UI states leave the whole panel without text: neither the file count
// nor the title is composed.
bool SilentUiState(uint8_t state) {
    return state == 0 || state == 4 || state == 6;
}

struct Lines {
    std::vector<MiniWinTextLine> out;
    // Callers give ellipsis before centred, while the push lists centred first. Both are bool, so
    // changing one order without the other would exchange the flags with no compile error.
    void Add(std::u16string text, gdi::GdiRect rect, bool ellipsis = false, bool centred = false) {
        out.push_back({std::move(text), rect, centred, ellipsis});
    }
};

}  // namespace

// Composes the lines without drawing them. Announcement, telephone and navigation are answered
// before State is asked; the other kinds fill their lines from one State result. An empty list
// means no text, as for kind 0, a kind past the maximum, the compact window or an absent source.
std::vector<MiniWinTextLine> CMiniWin::ComposeText() {
    Lines l;
    const uint8_t kind = m_byKind;
    if (kind == 0 || kind > kMiniWinKindMax || m_bCompact) return {};
    MiniWinSource& source = Source();
    if (kind == kMiniWinAnnouncement) {
        l.Add(m_byParam == 0 || m_byParam == 2 ? u"Receiving Traffic Announce" : u"Alarm Information",
              {350, 30, 595, 63}, true);
        return l.out;
    }
    if (kind == kMiniWinTelephone) {
        const MiniWinCall call = source.Call();
        if (m_byParam == 0) {
            l.Add(u"InComing Call", {460, 16, 600, 40}, true);
            l.Add(call.name, {460, 40, 600, 68}, true);
        } else if (m_byParam == 1) {
            l.Add(u"Talk Time", {345, 15, 600, 40}, true);
            // A precision of 2 pads each number to two digits: 1 h 5 min 9 s gives 01:05:09. The
            // name comes last in the line, so when the text is too long the ellipsis falls on the
            // name.
            l.Add(Format("%0.2d:%0.2d:%0.2d", call.hours, call.minutes, call.seconds) + u"         " +
                      call.name,
                  {345, 40, 600, 68}, true);
        } else if (m_byParam == 2 && source.Model() == 2 && source.SaleArea() == 4) {
            // Parameter 2 has text for this one pair of model and sale area; with any other pair
            // the list stays empty.
            l.Add(u"Calling...", {345, 15, 600, 40}, true);
            l.Add(call.name, {345, 40, 600, 68}, true);
        }
        return l.out;
    }
    if (kind == kMiniWinNavigation) {
        const MiniWinGuidance g = source.Guidance();
        if (!g.present) return {};
        l.Add(g.text1, {423, 17, 623, 43}, true);
        l.Add(g.text2, {423, 44, 713, 66}, true);
        return l.out;
    }
    const MiniWinSourceState s = source.State(kind);
    if (!s.present) return {};
    switch (kind) {
        case 1: {
            // Bands 0 to 2 read FM1 to FM3 and bands from 3 up are AM: band 3 gives 3 - 2, so AM1.
            const bool am = s.band >= 3;
            l.Add((am ? u"AM" : u"FM") + Number(am ? s.band - 2u : s.band + 1u), {435, 18, 500, 40});
            if (am) {
                l.Add(Number(s.freq) + u"KHz", {485, 42, 600, 67}, true);
            } else {
                const double mhz = s.freq * 0.001;
                // A frequency of 101700 kHz reads 101.7MHz in tuner area 0 and 101.70MHz
                // elsewhere, where 87550 keeps its second decimal as 87.55MHz.
                l.Add(Format(source.TunerArea() == 0 ? "%0.1f" : "%0.2f", mhz) + u"MHz", {485, 42, 600, 67},
                      true);
            }
            if (s.preset != 0) l.Add(u"Preset" + Number(s.preset), {530, 20, 625, 40});
            break;
        }
        case 2:
        case 5:
            if (SilentUiState(s.uiState) || s.mediaType == 1 || s.mediaType == 3) return {};
            // The index counts from zero here, so file 0 of 12 reads 1/12; the SD case prints its
            // index as it comes.
            l.Add(Number(s.fileNo + 1) + u"/" + Number(s.fileTotal), {550, 18, 635, 40}, false, true);
            l.Add(s.title, {520, 40, 638, 66}, true);
            break;
        case 3:
            if (s.textOff) return {};
            l.Add(s.name.substr(0, kOsdTextMax), {550, 18, 635, 40}, false, true);
            l.Add(s.title, {520, 40, 638, 66}, true);
            break;
        case 4:
            if (SilentUiState(s.uiState)) return {};
            l.Add(Number(s.fileNo) + u"/" + Number(s.fileTotal), {550, 18, 635, 40}, false, true);
            l.Add(s.title, {520, 40, 638, 66}, true);
            break;
        case 6:
            // FM comes in tenths of a MHz, so 1017 gives 101.7MHz, while AM is already in kHz. A
            // band above 3 gets no band or frequency line but can still have the HD and preset
            // lines.
            if (s.band <= 2) {
                l.Add(u"FM" + Number(s.band + 1u), {455, 17, 502, 40});
                l.Add(Format("%0.1f", s.freq * 0.1) + u"MHz", {432, 42, 550, 67}, true);
            } else if (s.band == 3) {
                l.Add(u"AM", {455, 17, 502, 40});
                l.Add(Number(s.freq) + u"KHz", {432, 42, 550, 67}, true);
            }
            if (s.hdStatus != 0 && s.hdProgram <= 8) {
                // The program number counts from zero: program 0 reads HD1, or the station name
                // followed by -HD1.
                const std::u16string station = s.name.empty() ? u"HD" : s.name + u"-HD";
                l.Add(station + Number(s.hdProgram + 1u) + u"  ", {551, 42, 635, 67});
            }
            // Preset 11 is handled like 0: no preset line.
            if (s.preset != 0 && s.preset != 11) l.Add(u"Preset" + Number(s.preset), {530, 20, 635, 40});
            break;
        case 7:
            l.Add(u"DAB" + Number(s.band + 1u), {435, 18, 500, 40});
            l.Add(s.title, {485, 42, 600, 67}, true);
            l.Add(Number(s.preset), {530, 20, 625, 40});
            break;
        case 8:
            l.Add(s.name, {550, 18, 635, 40}, false, true);
            l.Add(s.title, {520, 40, 638, 66}, true);
            break;
        case 10: {
            const CDDrawControl* owner = Owner();
            const bool scanning = owner && owner->IsDvbtScanning();
            l.Add(scanning ? owner->LoadOsdText(kScanningText) : s.name, {435, 18, 630, 40}, true);
            break;
        }
        case 11:
            l.Add(u"SiriusXM" + Number(s.band + 1u), {435, 18, 515, 40});
            l.Add(s.title, {485, 42, 635, 67}, true);
            if (s.preset != 0) l.Add(u"Preset" + Number(s.preset), {535, 20, 635, 40});
            break;
        default:
            return {};
    }
    return l.out;
}

// The rows go down first, then the icon and the text over them, and a single Present at the end
// puts out the finished panel. The lock is held from the first row to that Present.
void CMiniWin::DrawTextPanel() {
    CDDrawControl* owner = Owner();
    if (!owner || !m_pButtons) return;
    platform::os::LockGuard guard(m_csLayers);
    xDrawRows(owner->IsHoldSeek() != 0);
    if (m_byKind == kMiniWinNavigation) {
        const MiniWinGuidance g = Source().Guidance();
        // Only the icons the navigation program has: any other index draws the first.
        const int32_t index = g.icon >= 0 && g.icon <= kGuidanceIconMax ? g.icon : 0;
        if (g.present)
            owner->DrawBitmapById(kGuidanceIcon + static_cast<uint32_t>(index), 342, 13, -1, -1, 0);
    }
    for (const MiniWinTextLine& line : ComposeText()) xDrawText(line);
    owner->Present(0);
}

// Uses Owner() without a check, so call it only once the manager is known to exist, as
// DrawTextPanel does.
void CMiniWin::xDrawText(const MiniWinTextLine& line) {
    uint32_t format =
        kFormat | (line.centred ? gdi::DT_CENTER : 0) | (line.ellipsis ? gdi::DT_END_ELLIPSIS : 0);
    if (line.centred) format &= ~gdi::DT_LEFT;
    Owner()->DrawPanelText(line.text, line.rect, format);
}
