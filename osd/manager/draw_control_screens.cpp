// CDDrawControl: the screens the manager draws itself: the source carousel, the angle icon, the
// DVB-T bar's background, the photo bar and the number keypad. Each sets OsdMode, clears the drawing
// surface only when the mode changes, draws, presents and shows the overlay.
#include "app/base/view_base.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "osd/manager/string_table.h"

using namespace ui_status;
namespace gdi = platform::gdi;

namespace {

constexpr uint8_t kModeCarousel = 1;
constexpr uint8_t kModeAngle = 4;
constexpr uint8_t kModeDvbtBar = 5;
constexpr uint8_t kModePhotoBar = 9;
constexpr uint8_t kModeKeypad = 11;
constexpr uint8_t kNone = 255;
constexpr uint8_t kBeepNormal = 0;
constexpr uint8_t kKeypadTicks = 80;
// Keeps the icon ids within the 8-bit carousel cache: the largest is 49 + 19 = 68, well below
// kNone.
constexpr uint8_t kSourceCodeMax = 19;
constexpr unsigned kCarouselFontSlot = 10;  // "Tahoma" 12 / 12
constexpr uint16_t kLanguageTraditionalChinese = 0x6132;
constexpr uint16_t kLanguageChinese = 0x7A68;

// The carousel's three places: icon id base, where the icon goes, the name's rectangle.
struct CarouselPlace {
    uint32_t iconBase;
    int32_t x;
    int32_t y;
    gdi::GdiRect name;
};
constexpr CarouselPlace kCarousel[3] = {
    {49, 200, 200, {200, 322, 320, 362}},
    {2, 321, 168, {321, 322, 441, 362}},
    {49, 499, 200, {499, 322, 619, 362}},
};

// Photo bar: one row per position; the row's id is its first-page bitmap.
constexpr int32_t kPhotoBarTop = 406;
constexpr uint8_t kPhotoRows = 7;
constexpr OsdButton kPhotoBar[kPhotoRows] = {
    {380, 1, 406, 115, 480, 1},   {382, 115, 406, 229, 480, 1}, {384, 229, 406, 343, 480, 1},
    {386, 343, 406, 457, 480, 1}, {388, 457, 406, 571, 480, 1}, {390, 571, 406, 685, 480, 1},
    {392, 685, 406, 799, 480, 1},
};
// Same order as kPhotoBar, whose rectangles serve both pages. As there, the pressed bitmap has the
// next id, which is why the ids go up by two.
constexpr uint32_t kPhotoSecondPage[kPhotoRows] = {394, 396, 398, 400, 402, 404, 406};

// Photo bar actions by button (0-6 first page, 7-13 second page).
enum class PhotoAct : uint8_t { Key, SecondPage, FirstPage, Keypad };
struct PhotoAction {
    PhotoAct act;
    uint32_t key;
};
// Indexed by button and not by row: second-page row 2 is button 9, which sends key 47. The first
// button of each page switches to the other page.
constexpr PhotoAction kPhotoActions[2 * kPhotoRows] = {
    {PhotoAct::SecondPage, 0}, {PhotoAct::Key, 21}, {PhotoAct::Key, 17},    {PhotoAct::Key, 20},
    {PhotoAct::Key, 19},       {PhotoAct::Key, 55}, {PhotoAct::Keypad, 44}, {PhotoAct::FirstPage, 0},
    {PhotoAct::Key, 45},       {PhotoAct::Key, 47}, {PhotoAct::Key, 48},    {PhotoAct::Key, 46},
    {PhotoAct::Key, 56},       {PhotoAct::Key, 52},
};

// Number keypad: row 0 is the background; the id is the normal bitmap, the pressed one follows.
constexpr uint8_t kKeypadRows = 19;
// Must stay in step with kKeypadActions, which is indexed by the same row. Row 3, for instance,
// draws 441, or 442 when pressed, and sends key 35.
constexpr OsdButton kKeypad[kKeypadRows] = {
    {436, 247, 150, 547, 456, 1}, {437, 263, 171, 315, 235, 1}, {439, 317, 171, 369, 235, 1},
    {441, 371, 171, 423, 235, 1}, {443, 425, 171, 477, 235, 1}, {445, 479, 171, 531, 235, 1},
    {447, 263, 237, 315, 301, 1}, {449, 317, 236, 369, 300, 1}, {451, 371, 237, 423, 301, 1},
    {453, 425, 237, 477, 301, 1}, {455, 479, 237, 531, 301, 1}, {457, 263, 308, 329, 372, 1},
    {459, 331, 308, 397, 372, 1}, {461, 400, 308, 466, 372, 1}, {463, 467, 308, 533, 372, 1},
    {465, 263, 375, 329, 439, 1}, {467, 331, 375, 397, 439, 1}, {469, 400, 375, 466, 439, 1},
    {471, 467, 375, 533, 439, 1},
};
struct KeypadAction {
    uint32_t key;  // 0: none
    bool closes;
};
// Rows 15, 16 and 17 close the OSD after their key is sent; the other keys leave the keypad up for
// more input.
constexpr KeypadAction kKeypadActions[kKeypadRows] = {
    {0, false},  {33, false}, {34, false}, {35, false}, {36, false}, {37, false}, {38, false},
    {39, false}, {40, false}, {41, false}, {32, false}, {45, false}, {46, false}, {47, false},
    {48, false}, {52, true},  {51, true},  {49, true},  {43, false},
};

uint16_t SettingsLanguage() {
    return Read([](const SYSTEM_SETTINGS& s) { return s.wOsdLanguage; });
}

void Beep(uint8_t kind) {
    if (g_pUI) g_pUI->TxBeep(kind);
}

}  // namespace

// Without a UI or a disc view the key is dropped silently.
void CDDrawControl::xSendKey(uint32_t key) {
    // Release state: the disc view passes most keys to the decoder only on a release.
    if (g_pUI && g_pUI->m_pMpegView) g_pUI->m_pMpegView->KeyHandle(static_cast<KeyCode>(key), kKeyRelease);
}

// All three codes must lie in 1 to 19; otherwise nothing is drawn and the result is 0. Icons are
// drawn only where they changed since the last call, while the three names are drawn afresh each
// time.
BOOL CDDrawControl::ShowSourceCarousel(uint8_t previous, uint8_t current, uint8_t next) {
    if (!m_pOsdOverlay) return 0;
    const uint8_t codes[3] = {previous, current, next};
    for (uint8_t code : codes)
        if (code < 1 || code > kSourceCodeMax) return 0;
    if (m_byOsdMode != kModeCarousel) {
        // The cached ids describe what is on the drawing surface, so they are void once it is
        // cleared. 255 cannot equal a real icon id, which forces all three icons to be drawn.
        for (uint8_t& cached : m_byCarouselCache) cached = kNone;
        ClearSurface(0);
        m_byOsdMode = kModeCarousel;
    }
    for (unsigned i = 0; i < 3; ++i) {
        const uint32_t id = kCarousel[i].iconBase + codes[i];
        if (m_byCarouselCache[i] == id) continue;
        DrawBitmapById(id, kCarousel[i].x, kCarousel[i].y, -1, -1, 0);
        m_byCarouselCache[i] = static_cast<uint8_t>(id);
    }
    m_wOsdLanguage = SettingsLanguage();
    // The three name lists lie 50 ids apart. Source 3 is string 202 by default, 252 for Chinese
    // and 302 for traditional Chinese. These come from the program's own strings, not from the
    // language module.
    const uint32_t nameBase = m_wOsdLanguage == kLanguageTraditionalChinese ? 299
                              : m_wOsdLanguage == kLanguageChinese          ? 249
                                                                            : 199;
    for (unsigned i = 0; i < 3; ++i) {
        // Text is drawn with a transparent background, so the old name must be wiped to the key
        // colour first or the two would overlap.
        xFillColourKey(kCarousel[i].name);
        // Taken anew for each name and released at the end of each round, so other text drawing
        // can get in between names but not within one.
        platform::os::LockGuard guard(m_csText);
        gdi::DeviceContext* dc = xTakeDC(0);
        if (!dc) continue;
        gdi::Font* old = dc->SelectFont(m_hFonts[kCarouselFontSlot].get());
        dc->SetBkMode(gdi::TRANSPARENT);
        dc->SetTextColor(gdi::RGB(255, 255, 255));
        dc->DrawText(std::u16string(LoadProgramString(nameBase + codes[i])), kCarousel[i].name,
                     gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
        dc->SelectFont(old);
        xReleaseDC();
    }
    Present(0);
    ShowOverlay(1);
    return 1;
}

// Returns what ShowOverlay reports, so 0 can also mean that the icon was drawn but the overlay did
// not come up.
BOOL CDDrawControl::ShowAngleIcon() {
    if (!m_pOsdOverlay) return 0;
    xEnterMode(kModeAngle);
    DrawBitmapById(118, 700, 400, -1, -1, 0);
    Present(0);
    return ShowOverlay(1);
}

BOOL CDDrawControl::ShowDvbtBarBackground() {
    if (!m_pOsdOverlay) return 0;
    xEnterMode(kModeDvbtBar);
    DrawBitmapById(135, 0, 400, -1, -1, 0);
    Present(0);
    return ShowOverlay(1);
}

// --- photo bar ---

void CDDrawControl::xDrawPhotoButton(uint8_t button, uint32_t state) {
    const uint8_t row = button % kPhotoRows;
    const uint32_t id = (m_byPhotoBarPage ? kPhotoBar[row].id : kPhotoSecondPage[row]) + state;
    DrawBitmapById(id, kPhotoBar[row].left, kPhotoBarTop, -1, -1, 0);
}

BOOL CDDrawControl::ShowPhotoBar() {
    if (!m_pOsdOverlay) return 0;
    xEnterMode(kModePhotoBar);
    m_wOsdLanguage = SettingsLanguage();
    m_pPhotoBar = kPhotoBar;
    m_byPhotoBarCount = kPhotoRows;
    m_byPhotoBarPressed = kNone;
    m_byPhotoBarPage = 1;
    for (uint8_t row = 0; row < kPhotoRows; ++row) xDrawPhotoButton(row, 0);
    Present(0);
    return ShowOverlay(1);
}

// The pressed button is forgotten first, as its number belongs to the page being left. The mode
// does not change, so the new buttons are drawn straight over the old ones.
void CDDrawControl::xPhotoBarPage(uint8_t page) {
    m_byPhotoBarPressed = kNone;
    m_byPhotoBarPage = page;
    for (uint8_t row = 0; row < kPhotoRows; ++row) xDrawPhotoButton(row, 0);
    Present(0);
    ShowOverlay(1);
}

// Called with the pen down. Sliding to another button restores the old one, marks the new one and
// presents both changes at once. A point on the same button or outside the bar changes nothing.
void CDDrawControl::xPhotoBarTrack(uint32_t point) {
    const uint8_t row = FindOsdButton(m_pPhotoBar, m_byPhotoBarCount, 0, point);
    if (row == kNone) return;
    // Adds 7 on the second page, so that one number identifies both page and row for drawing and
    // for kPhotoActions.
    const uint8_t button = m_byPhotoBarPage ? row : static_cast<uint8_t>(row + kPhotoRows);
    if (button == m_byPhotoBarPressed) return;
    if (m_byPhotoBarPressed != kNone) xDrawPhotoButton(m_byPhotoBarPressed, 0);
    xDrawPhotoButton(button, 1);
    m_byPhotoBarPressed = button;
    Present(0);
}

// A lift outside the bar closes the OSD. Inside it, the button last marked by xPhotoBarTrack acts,
// which need not be the one under the lifted pen.
void CDDrawControl::xPhotoBarPenUp(uint32_t point) {
    if (FindOsdButton(m_pPhotoBar, m_byPhotoBarCount, 0, point) == kNone) {
        CloseOsd();
        return;
    }
    Beep(kBeepNormal);
    const uint8_t pressed = m_byPhotoBarPressed;
    // Drawn back to normal before the action runs, because the action may turn the page or open
    // the keypad, and the button would then be painted over the new screen.
    if (pressed != kNone) xDrawPhotoButton(pressed, 0);
    Present(0);
    // Only a pressed button has an action: a lift without one must not index the table.
    if (pressed != kNone) xPhotoBarAction(pressed);
    m_byPhotoBarPressed = kNone;
}

void CDDrawControl::xPhotoBarAction(uint8_t button) {
    if (button >= std::size(kPhotoActions)) return;
    const PhotoAction& a = kPhotoActions[button];
    switch (a.act) {
        case PhotoAct::Key:
            xSendKey(a.key);
            break;
        case PhotoAct::SecondPage:
            xPhotoBarPage(0);
            break;
        case PhotoAct::FirstPage:
            xPhotoBarPage(1);
            break;
        case PhotoAct::Keypad:
            // The keypad is put up before its key is sent. This also changes OsdMode, so the photo
            // bar is no longer the current screen when the key is handled.
            ShowNumberKeypad();
            xSendKey(a.key);
            break;
    }
}

// --- number keypad ---

void CDDrawControl::xDrawKeypadRow(uint8_t row, uint32_t state) {
    const OsdButton& b = kKeypad[row];
    DrawBitmapById(static_cast<uint32_t>(b.id) + (row == 0 ? 0 : state), b.left, b.top, -1, -1, 0);
}

BOOL CDDrawControl::ShowNumberKeypad() {
    if (!m_pOsdOverlay) return 0;
    xEnterMode(kModeKeypad);
    m_wOsdLanguage = SettingsLanguage();
    m_pKeypad = kKeypad;
    m_byKeypadCount = kKeypadRows;
    m_byKeypadPressed = kNone;
    // Row order matters: the background is drawn first and would cover any key drawn before it.
    for (uint8_t row = 0; row < kKeypadRows; ++row) xDrawKeypadRow(row, 0);
    Present(0);
    const BOOL shown = ShowOverlay(1);
    m_byKeypadShown = 1;
    // Each accepted pen lift sets this countdown back to its full value, so the keypad does not
    // time out between digits.
    m_byAutoHideCountdown = kKeypadTicks;
    return shown;
}

// Moves the pressed look from the old key to the new one with a single present. Staying on the
// same key returns early and saves the redraw.
void CDDrawControl::xKeypadTrack(uint32_t point) {
    const uint8_t row = FindOsdButton(m_pKeypad, m_byKeypadCount, 1, point);
    if (row == kNone || row == m_byKeypadPressed) return;
    if (m_byKeypadPressed != kNone) xDrawKeypadRow(m_byKeypadPressed, 0);
    xDrawKeypadRow(row, 1);
    m_byKeypadPressed = row;
    Present(0);
}

void CDDrawControl::xKeypadPenUp(uint32_t point) {
    if (FindOsdButton(m_pKeypad, m_byKeypadCount, 1, point) == kNone) return;
    Beep(kBeepNormal);
    // Copied because the member is cleared before the key is sent; sending or closing may then
    // change the OSD without a stale pressed row being left behind.
    const uint8_t pressed = m_byKeypadPressed;
    if (pressed != kNone) xDrawKeypadRow(pressed, 0);
    Present(0);
    m_byKeypadPressed = kNone;
    m_byAutoHideCountdown = kKeypadTicks;
    // The key that was pressed, not the one under the lifted pen; none pressed, no action.
    if (pressed == kNone || pressed >= kKeypadRows) return;
    const KeypadAction& a = kKeypadActions[pressed];
    if (a.key) xSendKey(a.key);
    // Comes last, so the key goes out while the keypad is still the current screen.
    if (a.closes) CloseOsd();
}
