// The 50 ms data poll, whatever the current view: the module's power follows the setting, the set-up
// after start, telephone audio, the call pop-up, the connection icon, the phone's player, talk time,
// automatic answer and the timed pages.
#include "platform/os/clock.h"
#include "platform/os/recursive_lock.h"
#include "protocol/bt/bt_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "views/bt/bt_view.h"
#include "views/bt/bt_view_state.h"

using platform::os::LockGuard;

namespace {

constexpr uint16_t kBTSettingPower = 1u << 0;
constexpr uint16_t kBTSettingMicrophone = 1u << 3;
constexpr uint32_t kMpuDockHandOver = 1u << 29;
constexpr uint8_t kProfileAudio = 3;
constexpr uint8_t kPollsPerSecond = 20;
constexpr uint8_t kResumePolls = 50;  // 2.5 s
constexpr uint8_t kAutoAnswerSeconds = 5;
constexpr uint8_t kCallEndSeconds = 3;
constexpr uint8_t kPage13Seconds = 3;
constexpr uint32_t kMiniWinKindTelephone = 17;
constexpr uint8_t kCallInfoAll = 2;

}  // namespace

// Gate for the resume commands that m_resume governs. It passes only while a resume is owed, and
// passing records the state and tick, so ask it last, when the command will really be sent.
// Playing settles the debt and wipes the guard. The same state passes again once kResumeRetryMs
// has gone by; a different state passes at once.
bool BTView::ResumeAllowed(uint8_t state) {
    if (!m_resume.owed) return false;
    if (state == kBTPlayerPlaying) {
        m_resume = {};
        return false;
    }
    const uint32_t now = platform::os::TickCount();
    if (m_resume.sent && state == m_resume.sentState && now - m_resume.sentTick < kResumeRetryMs)
        return false;
    m_resume.sent = true;
    m_resume.sentState = state;
    m_resume.sentTick = now;
    return true;
}

void BTView::PollData() {
    CBTData* bt = Data();
    if (!bt) return;
    // An upgrade holds back the rest of the poll, power control and BtDataTimer included. A raised
    // report flag leads to one progress call and is then lowered.
    if (Flag(kBTFlagUpgrading)) {
        if (Flag(kBTFlagReport)) {
            m_pHost->OnBTUpgradeProgress(bt->UpdateReportA(), bt->UpdateReportB());
            SetFlag(kBTFlagReport, false);
        }
        return;
    }
    PollPower();
    bt->BtDataTimer();
    PollSetUp();
    PollTelAudio();
    CallPopupCheck(false);
    PollLinkChange();
    if (m_pHost->DefaultView() != kBTViewTelephone) BTDialClear();
    PollResume();
    PollHandOver();
    PollTelChannel();
    PollTalkTime();
    PollSecond();
}

// Brings the module in line with the setting bit by comparing it with kBTFlagPowered, so the power
// calls happen on a difference and not on every poll. Without a protocol the settings stay 0,
// which counts as off.
void BTView::PollPower() {
    CBTData* bt = Data();
    CProtocol* protocol = RootProtocol();
    uint16_t settings = 0;
    if (protocol) {
        LockGuard guard(protocol->m_csLock);
        settings = protocol->m_SysSettings.wBTSettings;
    }
    const bool on = (settings & kBTSettingPower) != 0;
    const bool powered = Flag(kBTFlagPowered);
    // Key 1 in KeyHandle clears kBTFlagPowered itself; without the wait test a setting that is
    // still on could power the module up again while the unit is going down.
    if (on && !powered && !(protocol && protocol->IsUnitWaitPowerOff())) {
        // On failure the flag stays clear, so the next poll tries again.
        if (!bt->BTPowerControl(true)) return;
        SetFlag(kBTFlagPowered, true);
        bt->SetPowerOnSetting(true);
        if (Page() != 2) ShowPage(2);
    } else if (!on && powered) {
        SetFlag(kBTFlagReady, false);
        bt->BTPowerControl(false);
        SetFlag(kBTFlagPowered, false);
    }
}

void BTView::PollSetUp() {
    if (!Flag(kBTFlagReady) || !Flag(kBTFlagUp) || Flag(kBTFlagSetUpBlocked) || Flag(kBTFlagSetUp)) return;
    CBTData* bt = Data();
    // Set before the work, so the set-up does not run again until something clears the flag.
    SetFlag(kBTFlagSetUp, true);
    bt->SetDefaultViewID(m_pHost->DefaultView());
    CProtocol* protocol = RootProtocol();
    if (!protocol) return;
    bool mic = false;
    {
        LockGuard guard(protocol->m_csLock);
        mic = (protocol->m_SysSettings.wBTSettings & kBTSettingMicrophone) != 0;
    }
    bt->SetBTMicSetting(mic);
    // The library copies both at once.
    bt->InitCustomSettings(reinterpret_cast<uintptr_t>(&protocol->m_SysSettings.wBTSettings),
                           reinterpret_cast<intptr_t>(protocol->m_SysSettings.szMcuText3));
}

// Works out whether the telephone needs the audio path, mirrors that in the kMpuTelAudio status
// bit and reports it. It runs only after kBTFlagTelAudio was raised.
void BTView::PollTelAudio() {
    if (!Flag(kBTFlagTelAudio)) return;
    CBTData* bt = Data();
    const bool tel =
        bt->GetSIVRAudioStatus() || (Flag(kBTFlagReady) && Flag(kBTFlagPhone) && bt->IsCallActive());
    bool changed = false;
    if (CProtocol* protocol = RootProtocol()) {
        {
            LockGuard guard(protocol->m_csLock);
            uint32_t& status = protocol->m_SysSettings.dwMpuStatus;
            // Compared before the bit is overwritten: the report below goes out either way, but
            // the player is paused or resumed only when the bit really flips.
            changed = ((status & kMpuTelAudio) != 0) != tel;
            status = tel ? status | kMpuTelAudio : status & ~kMpuTelAudio;
        }
        protocol->TxMpuDeviceStatusRep();
    }
    if (changed) m_pHost->AudioOffProc(tel ? 1 : 0);
    SetFlag(kBTFlagTelAudio, false);
}

void BTView::PollLinkChange() {
    if (!Flag(kBTFlagLinkChange)) return;
    const BOOL connected = GetDeviceIndicator();
    Send(kBTMsgIndicator, connected);
    m_pHost->DrawBtIcon(connected);
    if (m_pHost->IsNaviForground()) m_pHost->SendNaviSetting(0);
    SetFlag(kBTFlagLinkChange, false);
}

void BTView::PollResume() {
    CBTData* bt = Data();
    const uint8_t source = m_pHost->DefaultView();
    if (source == kBTViewAudio || source == kBTViewTelephone) {
        // The phone pauses its player for a call; the call's end is the time to play again, once.
        const uint8_t player = PlayerState();
        if (CallState() != kBTCallNone) {
            // Tests the player state of the previous poll, since the phone may already have paused
            // by the time the call is seen. m_bCallSeen limits this to the first poll of a call.
            // Playing last time and paused now means a resume is owed, and it is sent once the
            // call state is back to none.
            if (!m_bCallSeen && m_byLastPlayer == kBTPlayerPlaying) m_resume = ResumeGuard{true};
            m_bCallSeen = true;
        } else {
            m_bCallSeen = false;
            if (player == kBTPlayerPaused && ResumeAllowed(player)) SendPlayPause();
        }
        if (player == kBTPlayerPlaying) m_resume = {};
        m_byLastPlayer = player;
    }
    // A second, separate resume, requested through g_bBTAudioResume and acted on at every 50th
    // poll. A stopped player gets a single try, a paused one is tried each time, and a playing one
    // ends the request.
    if (g_bBTAudioResume && bt->GetBTProfileState(kProfileAudio)) {
        ++m_byResumeCount;
        if (m_byResumeCount % kResumePolls != 0) return;
        const uint8_t player = PlayerState();
        if (player == kBTPlayerStopped && !m_bResumeTried) {
            AudioOffProc(0);
            m_bResumeTried = true;
        } else if (player == kBTPlayerPaused) {
            AudioOffProc(0);
        } else if (player == kBTPlayerPlaying) {
            m_bResumeTried = false;
            g_bBTAudioResume = 0;
        }
    } else {
        m_byResumeCount = 0;
    }
}

// While Bluetooth audio is the source and the front device is an iPod or Pandora, gets the paused
// phone player going again and then takes back the hand-over bit.
void BTView::PollHandOver() {
    CProtocol* protocol = RootProtocol();
    if (!protocol || m_pHost->DefaultView() != kBTViewAudio) return;
    uint32_t status = 0;
    {
        LockGuard guard(protocol->m_csLock);
        status = protocol->m_SysSettings.dwMpuStatus;
    }
    const uint32_t front = (status & kMpuFrontKindMask) >> kMpuFrontKindShift;
    if ((status & kMpuDockHandOver) == 0 || (front != kDeviceKindiPod && front != kDeviceKindPandora)) return;
    const uint8_t player = PlayerState();
    if (player == kBTPlayerPaused) {
        // Armed only on the first paused poll; a fresh guard on every poll would forget the last
        // send and defeat the retry wait. PollResume uses the same m_resume, so a send there also
        // delays the one here.
        if (!m_bHandOverNote) m_resume = ResumeGuard{true};
        m_bHandOverNote = true;
        if (ResumeAllowed(player)) AudioOffProc(0);
    } else if (player == kBTPlayerPlaying && m_bHandOverNote) {
        m_bHandOverNote = false;
        m_resume = {};
        LockGuard guard(protocol->m_csLock);
        protocol->m_SysSettings.dwMpuStatus &= ~kMpuDockHandOver;
    }
}

// While the telephone holds the audio channel, checks every 20th poll, about once a second,
// whether the current source is playing, and pauses it if so.
void BTView::PollTelChannel() {
    CProtocol* protocol = RootProtocol();
    if (!protocol || !protocol->IsCurrentTelAudioChannel()) {
        m_byTelChannelCount = 0;
        return;
    }
    ++m_byTelChannelCount;
    if (m_byTelChannelCount % kPollsPerSecond != 0) return;
    const uint8_t source = m_pHost->DefaultView();
    if (m_pHost->GetSourcePlayState(source) == kBTPlayerPlaying) m_pHost->AudioOffProc(1);
}

// Whole seconds of the monotonic tick: a clock set meanwhile does not jump the talk time.
void BTView::PollTalkTime() {
    const uint32_t now = platform::os::TickCount();
    const uint32_t seconds = (now - m_dwTalkTick) / 1000;
    if (seconds == 0) return;
    // Moves on by whole seconds only, so the rest is kept: from tick 1000 to 3350 gives 2 seconds,
    // the mark becomes 3000 and 350 ms count next time. It also moves while nobody talks, so idle
    // time is not added to the next call.
    m_dwTalkTick += seconds * 1000;
    TalkTimeStep(seconds);
}

// Keeps the time of the call in front in current and of the other in second. Example in steps of
// one second: a call at 60 gets a waiting call, both become 61; once that is accepted, current
// restarts at 1 and second stays 61; the next step gives 2 and 62; a swap then gives 63 and 3.
void BTView::TalkTimeStep(uint32_t s) {
    if (!Flag(kBTFlagTalking)) {
        m_bWaitingNote = false;
        return;
    }
    CBTData* bt = Data();
    BTTalkTime& current = g_BTTalkTime;
    BTTalkTime& second = g_BTTalkTimeSecond;
    if (!bt->IsMultiCalls()) {
        if (Flag(kBTFlagCallChange)) {
            // One call is left after a change, so the time kept in second moves to the front
            // before this step is added.
            current = second;
            second.Clear();
            SetFlag(kBTFlagCallChange, false);
        }
        current.Advance(s);
    } else if (bt->IsCallStatus(kBTCallWaiting)) {
        current.Advance(s);
        // Copied on every waiting step, so the first call's time is already in second when the
        // waiting call is accepted.
        second = current;
        m_bWaitingNote = true;
    } else if (Flag(kBTFlagCallChange)) {
        if (!m_bWaitingNote) {
            current.Advance(s);
            second.Advance(s);
            std::swap(current, second);
        } else {
            current.Clear();
            current.Advance(s);
            m_bWaitingNote = false;
        }
        SetFlag(kBTFlagCallChange, false);
    } else {
        current.Advance(s);
        second.Advance(s);
    }
    Send(kBTMsgTalkTime, 0);
    m_pHost->SetMiniWinRefresh(kMiniWinKindTelephone);
}

void BTView::PollSecond() {
    if (++m_bySecondCount < kPollsPerSecond) return;
    m_bySecondCount = 0;
    AutoAnswer();
    CallEndTimer();
    // The zero test comes first so the counter cannot wrap below 0; a start value of 3 sends the
    // message on the third pass, once.
    if (g_byBTStatusTimer != 0 && --g_byBTStatusTimer == 0) Send(kBTMsgStatus, 0);
    if (Page() == 13) {
        if (++g_byBTPage13Timer >= kPage13Seconds) {
            g_byBTPage13Timer = 0;
            ReturnPrevPage();
        }
    } else {
        // Leaving page 13 early drops the count, so the next visit starts from 0.
        g_byBTPage13Timer = 0;
    }
}

void BTView::AutoAnswer() {
    if (!Flag(kBTFlagAutoAnswer)) return;
    CBTData* bt = Data();
    // Each ringing call waits its own five seconds.
    if (!bt->IsCallStatus(kBTCallIncoming)) {
        m_byAutoAnswerCount = 0;
        return;
    }
    // Counts passes of PollSecond, so about five seconds. The restart at 0 means a call still
    // ringing after the answer is answered again five passes later.
    if (++m_byAutoAnswerCount >= kAutoAnswerSeconds) {
        bt->SendAnswer();
        m_byAutoAnswerCount = 0;
    }
}

// Holds the ended call's page for three passes, wiping talk times and call details on each, then
// moves on.
void BTView::CallEndTimer() {
    if (!Flag(kBTFlagCallEnd)) {
        m_byCallEndCount = 0;
        return;
    }
    g_BTTalkTime.Clear();
    g_BTTalkTimeSecond.Clear();
    Data()->InitCurrCallInfo(kCallInfoAll);
    if (++m_byCallEndCount < kCallEndSeconds) return;
    m_byCallEndCount = 0;
    SetFlag(kBTFlagCallEnd, false);
    // Has to come before the message at the end, which reads Page() for the layout.
    ChooseGroupPage();
    g_dwBTPBFocus = 0;
    g_BTTalkTime.Clear();
    g_BTTalkTimeSecond.Clear();
    BTAlphaClear();
    Send(kBTMsgPage, Page());
}
