/*
 * Drives the television screen from the receiver library's flags. PollData lets the library work,
 * then UpdateView turns its raised flags into layout messages and clears them, holding some back
 * while navigation or a blocked picture decides who may show them. A separate timer, shared by the
 * whole program and not tied to one view object, checks signal and time zone. OpenView initialises
 * the library once and starts that timer; ViewExit stops it and wipes the flags, so the next
 * opening begins afresh.
 */
#include "views/tv/tv_view.h"

#include <algorithm>

#include "app/ui/key_globals.h"
#include "app/ui/ui_status.h"
#include "osd/bars/dvbt_bar.h"
#include "platform/win/window.h"
#include "protocol/dvbt/dvbt_data.h"
#include "protocol/system_data.h"

namespace {

constexpr uint8_t kFlagChannelName = 0;
constexpr uint8_t kFlagFavourites = 1;
constexpr uint8_t kFlagAllChannels = 2;
constexpr uint8_t kFlagScanReport = 3;
constexpr uint8_t kFlagLastTransponder = 4;
constexpr uint8_t kFlagDisplay = 5;
constexpr uint8_t kFlag6 = 6;
constexpr uint8_t kFlagSearchMode = 7;
constexpr uint8_t kFlagAudio = 8;
constexpr uint8_t kFlagSubtitle = 9;
constexpr uint8_t kFlagProgramme = 11;
constexpr uint8_t kDisplayNoSignal = 0;
constexpr uint8_t kDisplayList = 1;
constexpr uint8_t kDisplayPicture = 2;
constexpr uint8_t kSearchFavourites = 1;
constexpr uint8_t kEpgLeave = 2;
constexpr KeyCode kRearKeyNothing = 70;
constexpr KeyCode kRearKeyDown = 71;
constexpr KeyCode kRearKeyUp = 72;

// The one signal timer of the program (the bar stops and restarts it around a scan).
uintptr_t g_signalTimer = 0;

// The callback gets no view object, so it finds the library through the static Data and does
// nothing when there is none.
void SignalTimerProc(platform::win::WindowHandle, uint32_t, uintptr_t, uint32_t) {
    if (CDVBTData* dvbt = TvView::Data()) {
        dvbt->CheckSignalStatus();
        dvbt->CheckTimeZone();
    }
}

}  // namespace

TvView::TvView(TvViewHost* host) : m_pHost(host ? host : &m_programHost) {}

TvView::~TvView() {
    StopSignalTimer();
}

CDVBTData* TvView::Data() {
    return pSystemData ? pSystemData->m_pDVBTData : nullptr;
}

CDvbtBar* TvView::Bar() {
    return CDvbtBar::GetInstance();
}

void TvView::StartSignalTimer() {
    // The stored id replaces a timer that still runs instead of adding a second one.
    g_signalTimer = platform::win::SetTimer(nullptr, g_signalTimer, kTvSignalTimerMs, &SignalTimerProc);
}

// Setting the id to 0 makes a second call harmless, as when the destructor runs after ViewExit.
void TvView::StopSignalTimer() {
    if (g_signalTimer == 0) return;
    platform::win::KillTimer(nullptr, g_signalTimer);
    g_signalTimer = 0;
}

bool TvView::SignalTimerRunning() {
    return g_signalTimer != 0;
}

void TvView::OpenView() {
    CSystemData::WriteLog("TvView::OpenView() -> m_UIViewId: %d \n", m_UIViewId);
    CDVBTData* dvbt = Data();
    // m_UIViewId guards the initialisation: reopening without a ViewExit in between skips it.
    // Without a library the id stays 0, so a later opening tries again.
    if (dvbt && m_UIViewId == 0) {
        dvbt->DvbtDataInit(1);
        m_UIViewId = 1;
    }
    // Raising the flag makes the next UpdateView send the display state again, since the layout
    // has just been opened.
    if (dvbt && dvbt->m_byDisplayStatus <= kDisplayPicture) dvbt->SetDvbtFlag(kFlagDisplay, 1);
    StartSignalTimer();
}

void TvView::ViewExit() {
    CSystemData::WriteLog("TvView::ViewExit() \n");
    m_UIViewId = 0;
    StopSignalTimer();
    if (CDVBTData* dvbt = Data()) {
        // News left over from this session would otherwise be reported at the next opening.
        for (uint8_t n = 0; n < kDvbtFlagCount; ++n) dvbt->SetDvbtFlag(n, 0);
    }
    if (CDvbtBar* bar = Bar()) {
        bar->SetInfoChanged(0, 0);
        bar->SetInfoChanged(1, 0);
    }
}

void TvView::PollData() {
    if (CDvbtBar* bar = Bar()) bar->CheckReinit();
    if (CDVBTData* dvbt = Data()) dvbt->Main();
}

// Flags 0 and 11 send the same layout message; request only tells the bar which part changed.
// Nothing happens while the flag is down.
void TvView::xChannelInfoFlag(uint8_t flag, uint8_t request) {
    CDVBTData* dvbt = Data();
    if (!dvbt || !dvbt->GetDvbtFlag(flag)) return;
    m_pHost->ViewSendMessage(kTvMsgChannelInfo, 0, 0);
    dvbt->SetDvbtFlag(flag, 0);
    m_pHost->RefreshMiniWin(kTvMiniWinKind);
    if (CDvbtBar* bar = Bar()) bar->SetInfoChanged(request, 1);
}

// Sends nothing for a status above 2, yet UpdateView clears the flag all the same. b is 1 only for
// the list in favourites mode.
void TvView::xDisplayMessage(CDVBTData& dvbt) {
    const uint8_t status = dvbt.m_byDisplayStatus;
    if (status == kDisplayNoSignal || status == kDisplayPicture) {
        m_pHost->ViewSendMessage(kTvMsgDisplay, status, 0);
    } else if (status == kDisplayList) {
        m_pHost->ViewSendMessage(kTvMsgDisplay, status, dvbt.GetSearchMode() == kSearchFavourites ? 1 : 0);
    }
}

// With a picture shown and not blocked, the bar draws the progress; otherwise the layout is told.
// Of 30 transponders, index 29 is the last and ends the scan. A total of 0 never ends it. On the
// layout path, index 120 is stored as step 99.
void TvView::xScanReport(CDVBTData& dvbt, bool blocked) {
    CDvbtBar* bar = Bar();
    const uint8_t index = dvbt.m_byScanTpIndex;
    if (dvbt.m_byDisplayStatus != kDisplayNoSignal && !blocked) {
        if (bar) bar->UpdateScanProgress(index);
        return;
    }
    const uint8_t count = dvbt.GetDvbtTotalTPNum();
    if (count != 0 && index == count - 1) {
        if (bar) bar->SetScanStep(kDvbtScanFinished);
        m_pHost->ViewSendMessage(kTvMsgScanFinished, dvbt.m_byScanCount != 0 ? 1 : 0, 0);
        if (bar) bar->FinishScan();
    } else {
        // 100 means finished: a long scan's index 100 must not read as the end.
        if (bar) bar->SetScanStep(std::min<uint8_t>(index, kDvbtScanFinished - 1));
        m_pHost->ViewSendMessage(kTvMsgScanReport, 0, 0);
    }
}

void TvView::UpdateView() {
    CDVBTData* dvbt = Data();
    // While another view is current the flags stay raised and are answered once this one returns.
    if (!dvbt || m_pHost->CurrentView() != kTvViewId) return;
    xChannelInfoFlag(kFlagChannelName, 0);
    xChannelInfoFlag(kFlagProgramme, 1);
    if (dvbt->GetDvbtFlag(kFlagFavourites)) {
        m_pHost->ViewSendMessage(kTvMsgFavourites, 0, static_cast<uint32_t>(dvbt->GetDvbtFavListTotal()));
        dvbt->SetDvbtFlag(kFlagFavourites, 0);
    }
    if (dvbt->GetDvbtFlag(kFlagAllChannels)) {
        m_pHost->ViewSendMessage(kTvMsgAllChannels, 0, static_cast<uint32_t>(dvbt->GetDvbtAllListTotal()));
        dvbt->SetDvbtFlag(kFlagAllChannels, 0);
    }
    if (dvbt->GetDvbtFlag(kFlagDisplay)) {
        // The layout cannot show the state while navigation is in front: it waits, and so does the rest.
        if (m_pHost->NaviInFront()) return;
        xDisplayMessage(*dvbt);
        dvbt->SetDvbtFlag(kFlagDisplay, 0);
    }
    dvbt->SetDvbtFlag(kFlagLastTransponder, 0);
    // Read once, so the scan, search, sound and subtitle steps below all decide on the same state.
    const bool blocked = m_pHost->PictureBlocked();
    if (dvbt->GetDvbtFlag(kFlagScanReport)) {
        xScanReport(*dvbt, blocked);
        dvbt->SetDvbtFlag(kFlagScanReport, 0);
    }
    if (dvbt->GetDvbtFlag(kFlag6)) {
        m_pHost->ViewSendMessage(kTvMsgFlag6, 0, 0);
        dvbt->SetDvbtFlag(kFlag6, 0);
    }
    // When the condition fails the flag stays raised, and a later pass tests it again.
    if (dvbt->GetDvbtFlag(kFlagSearchMode) && (blocked || dvbt->m_byDisplayStatus == kDisplayNoSignal)) {
        m_pHost->ViewSendMessage(kTvMsgSearchMode, 0, 0);
        dvbt->SetDvbtFlag(kFlagSearchMode, 0);
    }
    if (blocked) {
        for (uint8_t flag : {kFlagAudio, kFlagSubtitle}) {
            if (!dvbt->GetDvbtFlag(flag)) continue;
            m_pHost->ViewSendMessage(flag == kFlagAudio ? kTvMsgAudioLanguage : kTvMsgSubtitle, 0, 0);
            dvbt->SetDvbtFlag(flag, 0);
        }
        if (dvbt->m_byEPGStatus != 0) {
            if (CDvbtBar* bar = Bar()) bar->EpgControl(kEpgLeave);
        }
    }
}

// Returns 0 only when television is not the rear source, which leaves the key to others. All other
// keys count as handled, even those with no action.
BOOL TvView::RearKeyHandle(KeyCode key, KeyState state) {
    if (ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.byRearSource; }) != kTvViewId) return 0;
    if (key == kRearKeyNothing) return 1;
    // Acts on release, and only if the key has not repeated, so holding it down does not change
    // the channel. Key 72 passes 1 and key 71 passes 0.
    if ((key == kRearKeyDown || key == kRearKeyUp) && state == kKeyRelease && g_KeyRepeatCount == 0) {
        if (CDVBTData* dvbt = Data()) dvbt->ChannelCtr(key == kRearKeyUp ? 1 : 0, dvbt->GetSearchMode());
    }
    return 1;
}
