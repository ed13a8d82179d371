/*
 * Shows a fixed table of six touch rows over the disc view and turns presses into key codes, seeks
 * or hiding the bar. The row number ties the parts together: it indexes the button table and the
 * bitmap list, and matches the Row names. Show must enter the page and install the table before it
 * draws, and it presents last. After that OnTimer repeats a held seek and redraws the buttons
 * whose flags the disc view has raised.
 */
#include "osd/bars/disc_bar.h"

#include <iterator>

#include "osd/manager/draw_control.h"
#include "views/disc/mpeg_view.h"

namespace {

constexpr uint32_t kTouchHeld = 3;
constexpr uint8_t kStripPlain = 255;
constexpr uint8_t kKeyPlayPause = 17;
constexpr uint8_t kKeyRepeat = 27;

enum Row : uint8_t { kBackground, kHide, kPlayPause, kRepeat, kPrevious, kNext };

constexpr OsdLabelButton kMainBar[] = {
    {0, 0, 329, 800, 480, 0, 0, 0, 0, 0, 1},   {1, 307, 336, 490, 364, 0, 0, 0, 0, 0, 1},
    {2, 8, 371, 93, 437, 0, 0, 0, 0, 0, 1},    {3, 100, 371, 185, 437, 0, 0, 0, 0, 0, 1},
    {4, 194, 371, 279, 437, 0, 0, 0, 0, 0, 1}, {5, 520, 371, 605, 437, 0, 0, 0, 0, 0, 1},
};
constexpr uint8_t kRows = std::size(kMainBar);
static_assert(kRows == 6);

// Indexed by row, so its order must follow kMainBar. The 0 belongs to the repeat row, whose bitmap
// is looked up by play mode when drawn.
constexpr uint32_t kBitmaps[] = {1011, 1012, 1082, 0, 1088, 1091};
constexpr uint32_t kPauseBitmap = 1100;

// The repeat button by the play mode's low three bits: none for modes without a row.
struct RepeatBitmap {
    uint8_t mode;
    uint32_t bitmap;
};
constexpr RepeatBitmap kRepeatBitmaps[] = {{0, 1314}, {2, 1314}, {1, 1317}};

}  // namespace

CDiscBar* CDiscBar::GetInstance() {
    return PageInstance<CDiscBar>();
}

BOOL CDiscBar::Show(int32_t, int32_t, int32_t) {
    if (!EnterPage(kDiscBarKind, kVideoBarMode, 0)) return 0;
    CDDrawControl* owner = Owner();
    InstallButtons(kMainBar, kRows);
    xDrawAll();
    owner->ShowInfoStrip(kStripPlain, 0, 0);
    owner->DrawPlayTime(kDiscBarKind);
    owner->DrawFileCounter(kDiscBarKind);
    xPresentAndShow();
    return 1;
}

BOOL CDiscBar::DrawButton(uint32_t index, uint32_t state) {
    if (!Owner() || !m_pButtons || index >= m_byButtonCount) return 0;
    const uint8_t row = static_cast<uint8_t>(index);
    // A disabled row overrides whatever state the caller asked for.
    if (!m_pButtons[row].enabled) state = kButtonDisabled;
    MpegView* disc = Disc();
    uint32_t bitmap = kBitmaps[row];
    // The play state is in the upper 16 bits: 0x20000 gives 2 and selects bitmap 1100 in place of
    // 1082.
    if (row == kPlayPause && disc && (disc->GetPlayState() >> 16) == 2) bitmap = kPauseBitmap;
    if (row == kRepeat) {
        // Higher bits of the mode are ignored, so 9 is treated as 1 and shows 1317. Without a disc
        // view mode 0 is used, which shows 1314.
        const uint8_t mode = disc ? (disc->GetPlayMode() & 7) : 0;
        for (const RepeatBitmap& r : kRepeatBitmaps)
            if (r.mode == mode) bitmap = r.bitmap;
    }
    xDrawRowBitmap(row, bitmap, state);
    return 1;
}

BOOL CDiscBar::DoButton(uint32_t index, uint32_t) {
    if (!Disc() || !m_pButtons || index >= m_byButtonCount) return 0;
    switch (index) {
        case kHide:
            xHide();
            break;
        case kPlayPause:
            Key(kKeyPlayPause);
            break;
        case kRepeat:
            Key(kKeyRepeat);
            break;
        case kPrevious:
        case kNext:
            xHoldSeek(static_cast<uint8_t>(index), index == kNext, kDiscBarKind);
            break;
        default:
            break;
    }
    return 1;
}

void CDiscBar::OnTimer() {
    if (!xTickAllowed(1)) return;
    MpegView* disc = Disc();
    CDDrawControl* owner = Owner();
    if (!disc) return;
    // While the touch is held on a seek row, each permitted tick runs the button again, which is
    // how holding goes on seeking.
    if (owner->m_dwTouchState == kTouchHeld && (m_byPressed == kPrevious || m_byPressed == kNext))
        DoButton(m_byPressed, 0);
    static constexpr struct {
        uint8_t flag;
        uint8_t row;
    } kFlagRows[] = {{kVideoFlagPlayState, kPlayPause}, {kVideoFlagRepeat, kRepeat}};
    // A flag is cleared after its button has been redrawn and presented, so an unchanged button
    // costs no drawing on later ticks.
    for (const auto& f : kFlagRows) {
        if (!disc->GetVideoFlag(f.flag)) continue;
        DrawButton(f.row, kButtonNormal);
        owner->Present(0);
        disc->SetVideoFlag(f.flag, 0);
    }
}
