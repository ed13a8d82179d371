/*
 * Runs the TV control bar: a main bar, an options bar and a programme-guide bar, with a scan
 * prompt and a country list that open as popups. Bar touches go through the base page to DoButton,
 * which picks the action by the current sub-bar; popup touches take a separate path with their own
 * table and pressed row. The sub-bar, popup flags and scanning state belong to the draw control,
 * so code here reads them back from the owner. Actions send commands to the TV data object, and
 * its change flags are picked up by OnTimer, which redraws the matching row.
 */
#include "osd/bars/dvbt_bar.h"

#include <algorithm>

#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/bars/dvbt_bar_tables.h"
#include "osd/manager/draw_control.h"
#include "platform/os/clock.h"
#include "protocol/dvbt/dvbt_data.h"
#include "protocol/system_data.h"
#include "protocol/video/tw_ctrl.h"
#include "views/tv/tv_view.h"
#include "views/video/video_window.h"

using namespace dvbt_bar;

namespace {

constexpr uint8_t kBeepKey = 0;
constexpr uint8_t kBeepError = 1;
constexpr uint8_t kInfoStripClose = 255;
constexpr uint8_t kInfoStripTv = 1;
constexpr uint32_t kMiniWinKindTv = 10;
constexpr uint8_t kRequestCountryTransponders = 112;
constexpr uint8_t kRequestAllList = 85;
constexpr uint8_t kDisplayList = 1;
constexpr uint8_t kDisplayPicture = 2;
constexpr uint8_t kFlagDisplay = 5;
constexpr uint8_t kFlagSearchMode = 7;
constexpr uint8_t kFlagAudio = 8;
constexpr uint8_t kFlagSubtitle = 9;
constexpr uint8_t kFlagCountry = 10;
constexpr uint8_t kInfoRequests[] = {32, 20, 23};

// The module's remote key of each programme-guide command.
constexpr uint8_t kEpgKeys[] = {33, 24, 24, 12, 13, 15, 14, 33};

void Beep(uint8_t kind) {
    if (g_pUI) g_pUI->TxBeep(kind);
}

// The signed difference keeps the test right when the tick counter wraps: with due at 0xFFFFFFF0
// and the counter at 0x10 the difference is 32, so the time has come. It holds for distances below
// 2^31 ms, about 24 days.
bool Due(uint32_t due) {
    return static_cast<int32_t>(platform::os::TickCount() - due) >= 0;
}

}  // namespace

// The options bar is drawn from this object's own copy of the table, while the main and guide bars
// use the shared constant tables.
CDvbtBar::CDvbtBar() {
    std::copy(std::begin(kOptionsBar), std::end(kOptionsBar), m_options.begin());
}

CDvbtBar* CDvbtBar::GetInstance() {
    return PageInstance<CDvbtBar>();
}

CDVBTData* CDvbtBar::Data() {
    return pSystemData ? pSystemData->m_pDVBTData : nullptr;
}

bool CDvbtBar::ScanPromptShown() const {
    const CDDrawControl* owner = Owner();
    return owner && owner->m_dwDvbtPopupA != 0;
}

bool CDvbtBar::CountryListShown() const {
    const CDDrawControl* owner = Owner();
    return owner && owner->m_dwDvbtPopupB != 0;
}

bool CDvbtBar::Blocked() const {
    return g_pUI && g_pUI->m_pVideoWindow && g_pUI->m_pVideoWindow->IsVideoBlockedByParking();
}

bool CDvbtBar::NaviOnTopOrCamera() {
    return ui_status::NaviOnTop() || ui_status::CameraShown();
}

uint8_t CDvbtBar::SubBar() const {
    const CDDrawControl* owner = Owner();
    return owner ? owner->m_bySubBar : kDvbtSubBarMain;
}

// ---- showing

void CDvbtBar::xShowSubBar(uint8_t subBar, const OsdLabelButton* table, uint8_t count) {
    CDDrawControl* owner = Owner();
    if (!EnterPage(kDvbtBarKind, kDvbtOsdMode, subBar) || !owner) return;
    // A new table starts its indexes again: an old pressed row may lie past the new count.
    InstallButtons(table, count);
    for (uint8_t row = 0; row < count; ++row)
        DrawButton(row, table[row].enabled ? kButtonNormal : kButtonDisabled);
}

// The close code goes first, so the TV strip is opened afresh each time.
void CDvbtBar::xShowInfoStrip() {
    CDDrawControl* owner = Owner();
    if (!owner) return;
    owner->ShowInfoStrip(kInfoStripClose, 0, 0);
    owner->ShowInfoStrip(kInfoStripTv, 0, 0);
}

BOOL CDvbtBar::Show(int32_t, int32_t, int32_t) {
    CDDrawControl* owner = Owner();
    CDVBTData* dvbt = Data();
    if (!owner || !owner->HasOsdOverlay()) return 0;
    // While the guide status is non-zero, any request for the main bar leads to the guide instead.
    // Code that leaves the guide must therefore clear the status before it calls Show.
    if (dvbt && dvbt->m_byEPGStatus != 0) {
        xShowEpg();
        return 1;
    }
    owner->SetOsdLanguage(kOsdLanguageCurrent, 0);
    owner->m_dwDvbtPopupA = 0;
    owner->m_dwDvbtPopupB = 0;
    // The table pointer is dropped together with the owner's popup flags, so later touches cannot
    // reach a popup that is no longer drawn.
    m_pPopup = nullptr;
    m_byPopupCount = 0;
    xShowSubBar(kDvbtSubBarMain, kMainBar, kMainBarRows);
    xShowInfoStrip();
    owner->Present(0);
    owner->ShowOverlay(1);
    return 1;
}

BOOL CDvbtBar::ShowOptions() {
    CDDrawControl* owner = Owner();
    if (!owner || !owner->HasOsdOverlay()) return 0;
    // During a scan the scan popup's flag and table survive, so the options bar can be redrawn
    // under the progress display. Outside a scan this call closes both popups, and other methods
    // use it for that.
    if (!owner->IsDvbtScanning()) owner->m_dwDvbtPopupA = 0;
    owner->m_dwDvbtPopupB = 0;
    if (!owner->m_dwDvbtPopupA) {
        m_pPopup = nullptr;
        m_byPopupCount = 0;
    }
    xShowSubBar(kDvbtSubBarOptions, m_options.data(), kOptionsBarRows);
    xShowInfoStrip();
    owner->Present(0);
    owner->ShowOverlay(1);
    return 1;
}

void CDvbtBar::xShowEpg() {
    CDDrawControl* owner = Owner();
    if (!owner) return;
    owner->m_dwDvbtPopupA = 0;
    owner->m_dwDvbtPopupB = 0;
    m_pPopup = nullptr;
    m_byPopupCount = 0;
    xShowSubBar(kDvbtSubBarEpg, kEpgBar, kEpgBarRows);
    owner->Present(0);
    owner->ShowOverlay(1);
    // The register write made here is paired with xRestoreRegistersDTV, which xEpgAction calls on
    // the rows that leave the guide.
    if (pSystemData && pSystemData->m_pTWCtrl) pSystemData->m_pTWCtrl->xWriteRegistersDTV();
}

void CDvbtBar::xHide() {
    CDDrawControl* owner = Owner();
    if (!owner) return;
    // With the mini window shown just the area is erased and the OSD stays open; otherwise the
    // whole OSD is closed.
    if (owner->IsMiniWinShown()) {
        owner->EraseArea(0);
    } else {
        owner->CloseOsd();
    }
}

void CDvbtBar::xInstallPopup(const OsdButton* table, uint8_t count) {
    m_pPopup = table;
    m_byPopupCount = count;
    // Row numbers from the previous popup mean nothing in the new table and could lie past its
    // end, so both are reset.
    m_byPopupPressed = kNoButton;
    m_byPopupPrevious = kNoButton;
}

void CDvbtBar::xShowScanPrompt() {
    CDDrawControl* owner = Owner();
    if (!HasOverlay() || !owner) return;
    // The popup is drawn over the bar without EnterPage, so the page and mode fields are set by
    // hand. The bar's own buttons stay installed and still take touches.
    owner->m_dwPageShown = 1;
    owner->m_dwDvbtPopupA = 1;
    owner->m_byOsdMode = kDvbtOsdMode;
    xInstallPopup(kScanPrompt, kScanPromptRows);
    for (uint8_t row = 0; row < kScanPromptRows; ++row) xDrawPromptRow(row, kButtonNormal);
    owner->DrawTextById(3111, 120, 180, 677, 235, LabelFont(), 1, 0, nullptr, 0);
    owner->Present(0);
    owner->ShowOverlay(1);
}

void CDvbtBar::xShowScanTip() {
    CDDrawControl* owner = Owner();
    CDVBTData* dvbt = Data();
    if (!owner) return;
    owner->DrawBitmapById(kScanPromptArt[0].bitmap, kScanPromptArt[0].x, kScanPromptArt[0].y, -1, -1, 0);
    owner->DrawBitmapById(kScanPromptArt[1].bitmap, kScanPromptArt[1].x, kScanPromptArt[1].y, -1, -1, 0);
    // With no transponders in the list the stored scan index is not used, and progress starts at
    // 0.
    const uint8_t index = dvbt && dvbt->GetDvbtTotalTPNum() != 0 ? dvbt->m_byScanTpIndex.load() : 0;
    UpdateScanProgress(index);
}

BOOL CDvbtBar::ShowScanProgress() {
    // The options bar is drawn first because the progress art is painted on top of it; drawn the
    // other way round, the bar would cover the art.
    if (!ShowOptions()) return 0;
    xShowScanTip();
    return 1;
}

void CDvbtBar::xShowCountryList() {
    CDDrawControl* owner = Owner();
    if (!HasOverlay() || !owner) return;
    owner->m_dwPageShown = 1;
    owner->m_dwDvbtPopupB = 1;
    owner->m_byOsdMode = kDvbtOsdMode;
    xInstallPopup(kCountryList, kCountryListRows);
    if (!m_bCountryRead) {
        // Once after start-up from the module; afterwards the user's choice.
        if (CDVBTData* dvbt = Data()) m_bySelectedCountry = dvbt->GetDvbtCountryVal();
        m_bCountryRead = true;
    }
    for (uint8_t row = 0; row < kCountryListRows; ++row) xDrawCountryRow(row, kButtonNormal);
    owner->DrawTextById(3109, 201, 104, 485, 140, LabelFont(), 1, 0, nullptr, 1);
    owner->Present(0);
    owner->ShowOverlay(1);
}

// ---- ticks

void CDvbtBar::OnTimer() {
    CDDrawControl* owner = Owner();
    CDVBTData* dvbt = Data();
    // Nothing is consumed on these early exits, so the change flags stay set and are handled on a
    // later tick when the bar can be seen.
    if (!owner || !dvbt || !owner->IsOverlayShown() || NaviOnTopOrCamera() || !g_pUI) return;
    const uint8_t view = g_pUI->ViewID;
    if (view < 8 || view > 10) return;
    const bool blocked = Blocked();
    if (SubBar() == kDvbtSubBarOptions) {
        for (uint8_t flag : {kFlagAudio, kFlagSubtitle}) {
            // While the parking block is on, the audio and subtitle flags are kept, and their rows
            // are redrawn once it ends.
            if (!dvbt->GetDvbtFlag(flag) || blocked) continue;
            xDrawOptionsRow(flag == kFlagAudio ? 2 : 3, kButtonNormal);
            owner->Present(0);
            dvbt->SetDvbtFlag(flag, 0);
        }
        // The country flag is looked at just while the list is open, and unlike the two above it
        // does not wait for the parking block to end.
        if (CountryListShown() && dvbt->GetDvbtFlag(kFlagCountry)) {
            xShowCountryList();
            dvbt->SetDvbtFlag(kFlagCountry, 0);
        }
    } else if (SubBar() == kDvbtSubBarMain) {
        if (dvbt->GetDvbtFlag(kFlagSearchMode) && !blocked) {
            xDrawMainRow(5, kButtonNormal);
            owner->Present(0);
            dvbt->SetDvbtFlag(kFlagSearchMode, 0);
        }
        for (uint32_t& request : m_adwInfoChanged) {
            if (!request) continue;
            if (!blocked && dvbt->m_byDisplayStatus == kDisplayPicture && owner->IsOverlayShown()) {
                owner->ShowInfoStrip(kInfoStripTv, 0, 0);
            }
            // Cleared even when the strip was not redrawn: a change that arrives while the picture
            // is blocked or not displayed is dropped, not saved for later.
            request = 0;
        }
    }
}

bool CDvbtBar::CheckReinit() {
    // Works once per arming: after FinishScan sets the time, the first poll at or past it disarms,
    // sends the start-up requests and returns true. Polls before and after that return false.
    if (!m_bReinitArmed || !Due(m_dwReinitDue)) return false;
    m_bReinitArmed = false;
    if (CDVBTData* dvbt = Data()) dvbt->DvbtDataInit(1);
    return true;
}

// ---- touches

bool CDvbtBar::xPopupTouch(uint32_t point) {
    CDDrawControl* owner = Owner();
    if (!owner || !m_pPopup || !(ScanPromptShown() || CountryListShown())) return false;
    // The search starts at row 1, so row 0 is never hit.
    const uint8_t hit = FindOsdButton(m_pPopup, m_byPopupCount, 1, point);
    if (hit != kNoButton) {
        m_byPopupPressed = hit;
        xDrawPopupRow(hit, kButtonPressed);
        // When a finger slides from row 4 to row 5, row 5 is drawn pressed and row 4 is put back
        // to normal in the same present.
        if (m_byPopupPrevious != hit && m_byPopupPrevious != kNoButton)
            xDrawPopupRow(m_byPopupPrevious, kButtonNormal);
        owner->Present(0);
        m_byPopupPrevious = m_byPopupPressed;
        return true;
    }
    // The touch has left the popup's rows, so the highlighted one is restored.
    if (m_byPopupPressed != kNoButton) {
        xDrawPopupRow(m_byPopupPressed, kButtonNormal);
        owner->Present(0);
    }
    return false;
}

void CDvbtBar::OnTouch(uint32_t point) {
    CDDrawControl* owner = Owner();
    if (!owner) return;
    // The bar's rows are tried before the popup's, so where the two overlap the bar takes the
    // touch.
    if (m_pButtons && m_byButtonCount != 0 && xHitRow(point, true) != kNoButton) {
        CDDrawBarPage::OnTouch(point);
        return;
    }
    // A touch outside the bar's rows first releases the bar's highlighted row, then goes on to the
    // popup.
    if (m_byPressed != kNoButton && m_pButtons) {
        xDrawRow(m_byPressed, kButtonNormal);
        owner->Present(0);
    }
    xPopupTouch(point);
}

bool CDvbtBar::xPopupPenUp(uint32_t point) {
    CDDrawControl* owner = Owner();
    if (!owner || !m_pPopup || !(ScanPromptShown() || CountryListShown())) return false;
    uint8_t hit = kNoButton;
    // The point packs x in the low 16 bits and y in the high 16: 0x00B40078 is x 120, y 180. Right
    // and bottom edges are outside a row, so a touch on a shared border belongs to one row.
    const int32_t x = static_cast<int32_t>(point & 0xFFFF);
    const int32_t y = static_cast<int32_t>(point >> 16);
    for (uint8_t i = 1; i < m_byPopupCount; ++i) {
        const OsdButton& b = m_pPopup[i];
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) {
            hit = i;
            break;
        }
    }
    if (hit == kNoButton) return false;
    // A disabled row beeps and still consumes the release.
    if (!m_pPopup[hit].enabled) {
        Beep(kBeepError);
        return true;
    }
    Beep(kBeepKey);
    // The table is noted before anything else runs, because its address decides which action the
    // row number stands for. The actions themselves may close or replace the popup.
    const OsdButton* popup = m_pPopup;
    xDrawPopupRow(hit, kButtonNormal);
    owner->Present(0);
    m_byPopupPressed = kNoButton;
    if (popup == kScanPrompt) {
        xPromptAction(hit);
    } else {
        xCountryAction(hit);
    }
    return true;
}

void CDvbtBar::OnPenUp(uint32_t point) {
    if (!Owner()) return;
    if (m_pButtons && m_byButtonCount >= 2 && xHitRow(point, false) != kNoButton) {
        CDDrawBarPage::OnPenUp(point);
        return;
    }
    xPopupPenUp(point);
}

BOOL CDvbtBar::DoButton(uint32_t index, uint32_t) {
    // Refused before the narrowing below, since 258 would otherwise turn into row 2.
    if (index > 255) return 0;
    const auto row = static_cast<uint8_t>(index);
    switch (SubBar()) {
        case kDvbtSubBarMain:
            xMainAction(row);
            break;
        case kDvbtSubBarOptions:
            xOptionsAction(row);
            break;
        case kDvbtSubBarEpg:
            xEpgAction(row);
            break;
        default:
            return 0;
    }
    return 1;
}

// ---- actions

void CDvbtBar::xMainAction(uint8_t row) {
    switch (row) {
        case 1:
            xHide();
            break;
        case 2:
            // The guide key goes to the module before the guide bar is drawn.
            EpgControl(0);
            xShowEpg();
            break;
        case 3:
        case 4:
            ChangeChannel(row == 4 ? 1 : 0);
            break;
        case 5:
            ChangeMode();
            break;
        case 6:
            OpenChannelList();
            break;
        case 7:
            ShowOptions();
            break;
        default:
            break;
    }
}

void CDvbtBar::xOptionsAction(uint8_t row) {
    CDDrawControl* owner = Owner();
    if (!owner) return;
    // Read once on entry, so the branches below judge the state as it was when the button was
    // pressed.
    const bool scanning = owner->IsDvbtScanning();
    switch (row) {
        case 1:
            if (!ScanPromptShown() && !CountryListShown() && owner->IsOverlayShown()) xHide();
            break;
        case 2:
        case 3:
            ChangeLanguage(row == 2 ? 0 : 1);
            break;
        case 4:
            if (ScanPromptShown()) break;
            // This row works as a switch: it opens the country list, and pressing it again redraws
            // the options bar, which closes the list. It does nothing while the scan prompt is up.
            if (CountryListShown()) {
                ShowOptions();
            } else {
                xShowCountryList();
            }
            break;
        case 5:
            if (CountryListShown()) break;
            // One button has three meanings: it stops a running scan, opens the prompt when there
            // is none, or closes the prompt.
            if (scanning) {
                StopScan();
                ShowOptions();
            } else if (!ScanPromptShown()) {
                xShowScanPrompt();
            } else {
                ShowOptions();
            }
            break;
        case 6:
            // Going back to the main bar is refused during a scan, because Show would clear the
            // scan popup.
            if (!scanning) Show(0, 0, 0);
            break;
        default:
            break;
    }
}

void CDvbtBar::xEpgAction(uint8_t row) {
    CTWCtrl* tw = pSystemData ? pSystemData->m_pTWCtrl : nullptr;
    switch (row) {
        case 1:
            if (tw) tw->xRestoreRegistersDTV();
            xHide();
            break;
        case 2:
        case 7:
            if (tw) tw->xRestoreRegistersDTV();
            // Must come before Show: commands 1 and 2 reset the guide status, and without that
            // Show would open the guide again. Both send key 24.
            EpgControl(row == 2 ? 2 : 1);
            Show(0, 0, 0);
            break;
        case 3:
            // Row and command numbers differ: row 3 sends command 6, which is key 14, while row 4
            // sends command 3, which is key 12.
            EpgControl(6);
            break;
        case 4:
            EpgControl(3);
            break;
        case 5:
            EpgControl(4);
            break;
        case 6:
            EpgControl(5);
            break;
        case 8:
            EpgControl(7);
            break;
        default:
            break;
    }
}

void CDvbtBar::xPromptAction(uint8_t row) {
    CDDrawControl* owner = Owner();
    if (!owner || owner->IsDvbtScanning()) return;
    if (row == 2) {
        // The scan is started first so that ShowOptions sees it running and keeps the popup flag.
        // The progress art comes last, on top of the redrawn bar.
        StartScan();
        ShowOptions();
        xShowScanTip();
    } else if (row == 3) {
        // Scanning is switched off before the redraw, so ShowOptions clears the prompt's flag and
        // table.
        owner->SetDvbtScanning(0);
        ShowOptions();
    }
}

void CDvbtBar::xCountryAction(uint8_t row) {
    CDDrawControl* owner = Owner();
    CDVBTData* dvbt = Data();
    if (!owner) return;
    if (row >= 3 && row <= 6) {
        // Four countries to a page: on page 2, row 5 gives 2 * 4 + 5 - 3 = 10.
        m_bySelectedCountry = static_cast<uint8_t>(m_byCountryPage * 4 + row - 3);
        if (dvbt) {
            dvbt->SetDvbtCountry(m_bySelectedCountry);  // the blank place sends no country
            dvbt->Send_DVBT_Cmd(kDvbtKindRequest, kRequestCountryTransponders, 0, 0);
        }
    } else if (row == 7 && m_byCountryPage > 0) {
        --m_byCountryPage;
    } else if (row == 8 && m_byCountryPage + 1 < kDvbtCountryPages) {
        ++m_byCountryPage;
    } else {
        // Other rows, and the page buttons at the first or last page, change nothing and so skip
        // the redraw.
        return;
    }
    xDrawCountryRows();
    owner->Present(0);
}

void CDvbtBar::xQueueInfoRequests() {
    CDVBTData* dvbt = Data();
    if (!dvbt) return;
    for (uint8_t code : kInfoRequests) dvbt->Send_DVBT_Cmd(kDvbtKindRequest, code, 0, 0);
}

// ---- operations of the TV view

BOOL CDvbtBar::StartScan() {
    CDDrawControl* owner = Owner();
    CDVBTData* dvbt = Data();
    if (!owner) return 0;
    // The signal timer stays off for the length of the scan. Both ways out, StopScan and
    // FinishScan, start it again.
    TvView::StopSignalTimer();
    if (dvbt) dvbt->AutoScan();
    owner->SetDvbtScanning(1);
    m_byScanStep = 0;
    return 1;
}

BOOL CDvbtBar::StopScan() {
    if (CDDrawControl* owner = Owner()) owner->SetDvbtScanning(0);
    // Ending early has to tell the module to stop, which FinishScan does not do. No delayed
    // start-up request is armed here either.
    if (CDVBTData* dvbt = Data()) dvbt->ScanCtr(0);
    TvView::StartSignalTimer();
    return 1;
}

BOOL CDvbtBar::FinishScan() {
    if (CDDrawControl* owner = Owner()) owner->SetDvbtScanning(0);
    TvView::StartSignalTimer();
    if (g_pUI) g_pUI->SetMiniWinRefresh(kMiniWinKindTv, 1);
    // The module needs a moment after a scan; the view's poll sends the start-up requests then, so
    // the main thread never waits.
    m_dwReinitDue = platform::os::TickCount() + kDvbtReinitDelayMs;
    // From here the view's poll takes over through CheckReinit. Another finish before the time is
    // up moves the time later, and the requests are still sent once.
    m_bReinitArmed = true;
    return 1;
}

BOOL CDvbtBar::ChangeChannel(uint8_t direction) {
    CDVBTData* dvbt = Data();
    if (!dvbt) return 0;
    // A direction above 1 sends nothing yet still reports success; 0 is returned just when there
    // is no TV data.
    if (direction > 1) return 1;
    dvbt->ChannelCtr(direction != 0 ? 1 : 0, dvbt->GetSearchMode());
    // The channel's details are asked for again straight after the change, since the strip would
    // otherwise go on describing the old one.
    xQueueInfoRequests();
    return 1;
}

BOOL CDvbtBar::ChangeLanguage(uint8_t list) {
    CDDrawControl* owner = Owner();
    CDVBTData* dvbt = Data();
    // Languages cannot be changed during a scan.
    if (!owner || owner->IsDvbtScanning() || !dvbt) return 0;
    if (list == 0) {
        dvbt->SetDvbtAudioLang(dvbt->ChangeLanguage(0));
    } else if (list == 1) {
        dvbt->SetDvbtSubLang(dvbt->ChangeLanguage(1));
    }
    return 1;
}

BOOL CDvbtBar::EpgControl(uint8_t command) {
    CDVBTData* dvbt = Data();
    if (!dvbt || !pSystemData || !pSystemData->m_pTWCtrl) return 0;
    // The check keeps the table lookup in range: command 8 or above sends no key and returns 1.
    if (command >= std::size(kEpgKeys)) return 1;
    dvbt->Send_DVBT_Cmd(kDvbtKindSetting, 0, 1, kEpgKeys[command]);
    if (command == 1 || command == 2) {
        // Commands 1 and 2 close the guide, so the status is reset and the channel details are
        // requested again for the strip.
        dvbt->SetEPGStatus(0);
        xQueueInfoRequests();
    }
    return 1;
}

BOOL CDvbtBar::ChangeMode() {
    CDVBTData* dvbt = Data();
    if (!dvbt) return 0;
    dvbt->SwitchSource();
    return 1;
}

BOOL CDvbtBar::OpenChannelList() {
    CDVBTData* dvbt = Data();
    if (!dvbt) return 0;
    // The list opens when its length matches the scan's count. With 40 channels found and 25
    // loaded, the list is requested again and 0 is returned, so the view does not switch. A count
    // of 0 skips this test.
    if (dvbt->m_byScanCount != 0 && dvbt->GetDvbtAllListTotal() != dvbt->m_byScanCount) {
        dvbt->Send_DVBT_Cmd(kDvbtKindRequest, kRequestAllList, 1, 0);
        return 0;
    }
    dvbt->m_byDisplayStatus = kDisplayList;
    // Raised after the display status is stored, so a reader that reacts to the flag finds the new
    // status.
    dvbt->SetDvbtFlag(kFlagDisplay, 1);
    return 1;
}

uint32_t CDvbtBar::GetInfoChanged(uint8_t index) const {
    // An index past the end reads as unchanged, and SetInfoChanged ignores such an index.
    return index < std::size(m_adwInfoChanged) ? m_adwInfoChanged[index] : 0;
}

void CDvbtBar::SetInfoChanged(uint8_t index, uint32_t on) {
    if (index < std::size(m_adwInfoChanged)) m_adwInfoChanged[index] = on;
}
