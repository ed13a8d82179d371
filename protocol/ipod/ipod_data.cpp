/*
 * Runs a docked iPod from connection to power-off: it sends commands through m_calls, asks the
 * unit's hardware and storage through m_host, and reports screen changes to the view with
 * NotifyState. m_lock guards the fields and is taken again in nested calls, so it must stay
 * recursive; notices go out after it is released. The mode and play commands do nothing until
 * Ready(), and a media switch holds off further ones while its flag is up. The docking calls
 * answer 0 for success, whereas the int methods here answer 1.
 */
#include "protocol/ipod/ipod_data.h"

#include <algorithm>
#include <cstring>

#include "platform/os/clock.h"
#include "protocol/ipod/accessory_info.h"
#include "protocol/ipod/docking_shared_state.h"
#include "protocol/ipod/ipod_host.h"
#include "protocol/ipod/ipod_volume_table.h"

using platform::docking::kNoIndex;
using platform::docking::SelectedMode;
using platform::os::LockGuard;

namespace {

constexpr uint32_t kSwitchWaitMs = 100;
constexpr uint32_t kSxmTagWaitMs = 2000;
constexpr uint32_t kVideoEnterWaitMs = 1000;
constexpr uint32_t kResumeWaitMs = 3000;
constexpr uint8_t kSourceiPod = 16;
constexpr uint8_t kSourcePandora = 22;
constexpr uint8_t kMediaMusic = 0;
constexpr uint8_t kMediaVideo = 1;
constexpr uint8_t kCommandPlayPause = 1;
// The player's volume value drops from 65535 to 49152 while navigation sound is on, so the player
// is turned down and not muted.
constexpr uint16_t kNavigationSoundOn = 0xC000;
constexpr uint16_t kNavigationSoundOff = 0xFFFF;

// A stored record is used only when every mode byte is one the player knows.
bool ValidMode(const SelectedMode& m) {
    // Control mode runs to 3 and the other three bytes to 1. A record with control mode 4 is
    // dropped whole by LoadRecord, resume bytes included.
    return m.mediaType <= 1 && m.controlMode <= 3 && m.functionType <= 1 && m.rearSeat <= 1;
}

}  // namespace

CiPodData::CiPodData(platform::docking::DockingCalls* calls, IpodHost* host)
    : m_calls(calls ? calls : &platform::docking::LibraryCalls()),
      m_host(host ? host : &IpodHost::Library()) {
    for (ItemCache* cache : {&m_dbCache, &m_pbCache}) cache->buffers.resize(kItemBuffers);
    // LoadRecord reads through m_host and fills the shared resume bytes, so they are in place
    // before iPodMessageRegistor can hand the callbacks to the library.
    xiPodDataInit();
    LoadRecord();
}

CiPodData::~CiPodData() = default;

// ---------------------------------------------------------------------------------------------
// Notices, flags and state

void CiPodData::Notify(uint32_t message, uint32_t wParam, intptr_t lParam) {
    // Read once into a local, so that the test and the call use the same pointer.
    UINotifyCallback notify = m_pfnUINotify;
    if (notify) notify(message, wParam, lParam);
}

void CiPodData::NotifyState(uint8_t state, uint32_t extra) {
    // State, media type and root menu are taken under one lock, so the notice describes a single
    // moment. The callback runs after the lock is released, so a view that waits for another
    // thread using this object cannot block it. Media type 1 with root menu 2 and no extra gives
    // 0x201.
    intptr_t lParam = 0;
    {
        LockGuard lock(m_lock);
        xSetState(state);
        lParam = static_cast<intptr_t>(m_mode.mediaType | m_rootMenu << 8 | extra);
    }
    Notify(kiPodNoticeUIState, state, lParam);
}

void CiPodData::xSetState(uint8_t state) {
    LockGuard lock(m_lock);
    m_uiState = state;
    // The docking library reads this status on its own threads. States not named below give 0; the
    // waiting state shares 1 with playback for category 9 and 2 with the lists otherwise.
    uint8_t status = 0;
    if (state == kiPodStateDatabase || state == kiPodStateVideo) status = 2;
    if (state == kiPodStatePlayback) status = 1;
    if (state == kiPodStateWaitList) status = m_waitedCategory == 9 ? 1 : 2;
    DockingSharedState::Instance().SetStatus(status);
}

bool CiPodData::Flag(int flag) {
    return GetiPodFlag(flag);
}

bool CiPodData::GetiPodFlag(int flag) {
    // The range test also keeps the shift below in bounds; an unknown flag reads as off.
    if (flag < 0 || flag >= kiPodFlagCount) return false;
    LockGuard lock(m_lock);
    return (m_flags >> flag & 1u) != 0;
}

void CiPodData::SetiPodFlag(int flag, bool on) {
    if (flag < 0 || flag >= kiPodFlagCount) return;
    LockGuard lock(m_lock);
    if (on)
        m_flags |= 1u << flag;
    else
        m_flags &= ~(1u << flag);
}

uint8_t CiPodData::GetiPodUIState() {
    LockGuard lock(m_lock);
    return m_uiState;
}

void CiPodData::SetiPodUIState(uint8_t state) {
    // Changes the state and the docking status without a notice; NotifyState is the call that also
    // tells the view.
    if (state < kiPodStateCount) xSetState(state);
}

// ---------------------------------------------------------------------------------------------
// Registration and connection

int CiPodData::iPodMessageRegistor(platform::win::WindowHandle window, uint32_t base, uint32_t count) {
    // The library gets kDockMessageCount consecutive ids, so a smaller range would run past what
    // the caller set aside. With base 100 they are 100, 101 and so on.
    if (count < platform::docking::kDockMessageCount || !window) return 0;
    uint32_t ids[platform::docking::kDockMessageCount];
    for (uint32_t i = 0; i < platform::docking::kDockMessageCount; ++i) ids[i] = base + i;
    {
        // Stored before Initialize, since messages may arrive as soon as the library knows the
        // window.
        LockGuard lock(m_lock);
        m_messageBase = base;
    }
    m_calls->Initialize(window, ids, &DockingSharedState::Callbacks());
    return 1;
}

int CiPodData::OniPodConnect(int connect, platform::win::LParam) {
    m_host->SetAnalogAudio(false);
    {
        LockGuard lock(m_lock);
        m_mode.functionType = 0;
    }
    if (connect) {
        // One connect at a time for both clients. The flag goes up before Connect is called, so a
        // repeated request ends here.
        if (Flag(kiPodFlagConnecting) || m_host->PandoraConnecting()) return 0;
        const uint8_t module = m_host->Module();
        const uint8_t area = m_host->Area();
        Raise(kiPodFlagConnecting);
        Clear(kiPodFlagReady);
        NotifyState(kiPodStateIdle);
        LockGuard lock(m_lock);
        const auto acc = BuildAccessoryInfo(AccessoryFunction::iPod, module, area).Encode();
        const auto mode = m_mode.Encode();
        if (m_calls->Connect(acc.data(), mode.data()) != 0) {
            // A refused connect must not block the next one (nor the Pandora client's).
            Clear(kiPodFlagConnecting);
            return 0;
        }
        return 1;
    }
    // Both flags fall before the library is asked, so they are down even when it refuses the
    // disconnect.
    Clear(kiPodFlagConnecting);
    Clear(kiPodFlagReady);
    if (m_calls->Disconnect() != 0) return 0;
    // With power-off pending, the mode and resume bytes are kept for ProcessPowerOff to save.
    // Otherwise they are reset and written at once, so that the next player does not get the
    // resume bytes of this one.
    if (!m_host->WaitingPowerOff()) {
        {
            LockGuard lock(m_lock);
            xiPodDataInit();
            m_mode.mediaType = 0;
            m_mode.controlMode = 0;
        }
        DockingSharedState::Instance().SetResume({});
        SaveRecord(kiPodRecordSize);
    }
    return 1;
}

bool CiPodData::IsiPodConnected() {
    return m_calls->IsReady(0) == 0;
}

// ---------------------------------------------------------------------------------------------
// Source entry and exit, rear video

void CiPodData::OnEnteriPodSource(uint8_t source) {
    m_host->A2dpConnect(false);
    {
        LockGuard lock(m_lock);
        m_mode.functionType = 0;
        Raise(kiPodFlagSourceEntered);
    }
    RefreshiPodVolumeControl();
    uint8_t media = 0;
    {
        LockGuard lock(m_lock);
        m_entrySource = source;
        xSetState(kiPodStateIdle);
        media = m_mode.mediaType;
    }
    // A control mode cannot be sent yet. A detected player is connected instead, which sends
    // m_mode along; without one the view is told so.
    if (!Ready()) {
        NotifyState(kiPodStateIdle);
        if (m_host->MpuDetectediPod())
            OniPodConnect(1, 0);
        else
            NotifyState(kiPodStateNoPlayer);
        return;
    }
    NotifyState(kiPodStateIdle);
    {
        LockGuard lock(m_lock);
        m_mode.rearSeat = 0;
    }
    OnSelectControlMode(2, media);
}

void CiPodData::OnExitiPodSource(uint8_t next) {
    Clear(kiPodFlagSourceEntered);
    Clear(13);
    uint8_t entered = 0;
    {
        LockGuard lock(m_lock);
        entered = m_entrySource;
    }
    // The hand-over below is for an entry as the iPod source with a rear player fitted; in other
    // cases clearing the flags is enough.
    if (!m_host->RearPlayerExists() || entered != kSourceiPod) return;
    // No control mode is sent here, so the state and the switching flag are reset by hand, as mode
    // 3 would have done.
    if (!Ready() || next == kSourcePandora) {
        xSetState(kiPodStateIdle);
        Clear(kiPodFlagSwitching);
        return;
    }
    OnSelectControlMode(3, 0);
    m_host->A2dpConnect(true);
}

int CiPodData::OnOpeniPodRearVideo() {
    {
        // Stored before the Ready() test because OniPodConnect sends m_mode with the connect, so a
        // player connected only now is also asked for rear video.
        LockGuard lock(m_lock);
        m_mode.functionType = 0;
        m_mode.controlMode = 0;
        m_mode.mediaType = kMediaVideo;
        m_mode.rearSeat = 1;
        xSetState(kiPodStateIdle);
    }
    if (!Ready()) return m_host->MpuDetectediPod() ? OniPodConnect(1, 0) : 0;
    return OnSelectControlMode(2, kMediaVideo);
}

void CiPodData::OnCloseiPodRearVideo() {
    SelectedMode mode;
    {
        LockGuard lock(m_lock);
        if (!Ready() || m_mode.rearSeat == 0) return;
        m_mode.rearSeat = 0;
        mode = m_mode;
    }
    // Only the copy carries 3; m_mode keeps the control mode from which a later mode 2 switch
    // picks what to send.
    mode.controlMode = 3;
    if (SelectMode(mode) != 0) return;
    xSetState(kiPodStateIdle);
    Clear(kiPodFlagSwitching);
}

// ---------------------------------------------------------------------------------------------
// Control modes

int CiPodData::SelectMode(const SelectedMode& mode) {
    const auto bytes = mode.Encode();
    return m_calls->SelectControlMode(bytes.data());
}

void CiPodData::SwitchAudioPath() {
    // Callers raise the switching flag first, or nothing happens here. The mute must come before
    // the path change so that the change is not heard, and the wait lets the path settle before
    // the player is told to switch.
    if (!Flag(kiPodFlagSwitching)) return;
    uint8_t media = 0;
    {
        LockGuard lock(m_lock);
        media = m_mode.mediaType;
    }
    m_host->SetAudioMute(true);
    m_host->SetAnalogAudio(media == kMediaVideo);
    platform::os::Sleep(kSwitchWaitMs);
}

// Modes 0 and 1 store the mode and the given media. Mode 2 is used on source entry and mode 3 on
// exit; both ignore the media argument and send the stored type. A switch already under way turns
// all of them away with 0.
int CiPodData::OnSelectControlMode(uint8_t mode, uint8_t media) {
    if (!Ready() || Flag(kiPodFlagSwitching)) return 0;
    switch (mode) {
        case 0:
        case 1: {
            bool differs = false;
            {
                LockGuard lock(m_lock);
                m_mode.controlMode = mode;
                m_mode.rearSeat = 0;
                // Compared before mediaType is overwritten below. Only a change of media needs the
                // mute, the other audio path and the switching flag.
                differs = media != m_mode.mediaType;
            }
            if (differs) {
                // Both modes mute; the player's own control keeps its own volume.
                m_host->SetAudioMute(true);
                m_host->SetAnalogAudio(media == kMediaVideo);
                Raise(kiPodFlagSwitching);
            }
            // Mode 0 waits before the view hears of the change, mode 1 after it; either way the
            // player is asked last.
            if (mode == 0) platform::os::Sleep(kSwitchWaitMs);
            {
                LockGuard lock(m_lock);
                m_mode.mediaType = media;
            }
            NotifyState(kiPodStateIdle);
            if (mode == 1) platform::os::Sleep(kSwitchWaitMs);
            if (SelectMode(GetSelectedMode()) != 0) {
                // No switch-finished message follows a refusal: let the next switch through.
                Clear(kiPodFlagSwitching);
                return 0;
            }
            return 1;
        }
        case 2: {
            xSetState(kiPodStateIdle);
            if (Flag(kiPodFlagSourceEntered)) NotifyState(kiPodStateIdle);
            Raise(kiPodFlagSwitching);
            SwitchAudioPath();
            SelectedMode send = GetSelectedMode();
            // A stored 0 is sent as 2 and anything else as 1. This changes the copy only, so the
            // stored mode is still there for the next entry.
            send.controlMode = send.controlMode == 0 ? 2 : 1;
            if (SelectMode(send) != 0) {
                Clear(kiPodFlagSwitching);
                return 0;
            }
            return 1;
        }
        case 3: {
            SelectedMode send = GetSelectedMode();
            const uint8_t stored = send.controlMode;
            send.controlMode = 3;
            // The rear seat byte follows what the rear is showing at this moment and is not stored
            // in m_mode.
            send.rearSeat = m_host->RearSource() == kSourceiPod ? 1 : 0;
            if (SelectMode(send) != 0) return 0;
            if (stored == 1) platform::os::Sleep(kSwitchWaitMs);
            xSetState(kiPodStateIdle);
            Clear(kiPodFlagSwitching);
            return 1;
        }
        default:
            return 0;
    }
}

SelectedMode CiPodData::GetSelectedMode() {
    LockGuard lock(m_lock);
    return m_mode;
}

// ---------------------------------------------------------------------------------------------
// Play control and play modes

int CiPodData::OnDoPlayControl(uint8_t command) {
    if (!Ready()) return 0;
    uint8_t playState = 0;
    uint8_t media = 0;
    {
        LockGuard lock(m_lock);
        playState = m_playState;
        media = m_mode.mediaType;
    }
    if (m_host->TelephoneAudio()) {
        // During a call commands 3 to 6 are refused, and play/pause passes only in play state 1:
        // the toggle may stop playback but not start it.
        if (command >= 3 && command <= 6) return 0;
        if (command == kCommandPlayPause && playState != 1) return 0;
    }
    // Simple control sends the media type with the command and ignores the play state; full
    // control needs a play state other than 0.
    if (Flag(kiPodSimpleControlFlag)) return m_calls->DoSimpleControl(command, media) == 0 ? 1 : 0;
    if (playState == 0) return 0;
    return m_calls->DoPlayerControl(command) == 0 ? 1 : 0;
}

int CiPodData::OnSetShuffleMode(uint8_t mode) {
    // The cached mode changes only after the player has accepted it, so a refusal leaves the old
    // one for the getters.
    if (!Ready() || m_calls->SetShuffleMode(mode) != 0) return 0;
    LockGuard lock(m_lock);
    m_shuffle = mode;
    Raise(5);
    return 1;
}

int CiPodData::OnSetRepeatMode(uint8_t mode) {
    if (!Ready() || m_calls->SetRepeatMode(mode) != 0) return 0;
    LockGuard lock(m_lock);
    m_repeat = mode;
    Raise(5);
    return 1;
}

uint8_t CiPodData::OnGetShuffleMode() {
    uint8_t v = 0;
    LockGuard lock(m_lock);
    // A failed read keeps the cached value, so the last known mode is answered.
    if (m_calls->GetShuffleMode(&v) == 0) m_shuffle = v;
    return m_shuffle;
}

uint8_t CiPodData::OnGetRepeatMode() {
    uint8_t v = 0;
    LockGuard lock(m_lock);
    if (m_calls->GetRepeatMode(&v) == 0) m_repeat = v;
    return m_repeat;
}

uint8_t CiPodData::OnGetAudiobookSpeed() {
    uint8_t v = 0;
    LockGuard lock(m_lock);
    if (Ready() && m_calls->GetAudiobookSpeed(&v) == 0) m_speed = v;
    return m_speed;
}

int CiPodData::OnSetAudiobookSpeed(uint8_t speed) {
    if (Flag(kiPodSimpleControlFlag)) return 0;
    if (m_calls->SetAudiobookSpeed(speed) == 0) {
        {
            LockGuard lock(m_lock);
            m_speed = speed;
        }
        // Sent after the lock is released, and only for a speed the player took.
        Notify(kiPodNoticeSpeed, speed, 0);
    }
    return 1;
}

int CiPodData::OnNowPlayingButton() {
    uint8_t playState, playing, state, media;
    uint16_t index;
    {
        // Copied together under one lock, so the tests below compare values of the same moment.
        LockGuard lock(m_lock);
        playState = m_playState;
        playing = m_playingMedia;
        state = m_uiState;
        media = m_mode.mediaType;
        index = m_track.index;
    }
    if (playState == 0 || index == kNoIndex || !m_pfnUINotify) return 0;
    // Music opens from any screen but its own, while video below opens only from the database
    // screen.
    if (playing == kMediaMusic && state != kiPodStateNowPlaying && media == kMediaMusic) {
        NotifyState(kiPodStateNowPlaying);
        return 1;
    }
    if (playing == kMediaVideo && state == kiPodStateDatabase && media == kMediaVideo) {
        NotifyState(kiPodStateVideo);
        // In play state 2 the toggle sets the video going as its screen opens.
        if (playState == 2) OnDoPlayControl(kCommandPlayPause);
        return 1;
    }
    return 0;
}

bool CiPodData::IsNeedDetectVideo() {
    if (!Ready()) return false;
    LockGuard lock(m_lock);
    const uint8_t s = m_uiState;
    return (m_mode.mediaType == 1 && (s == kiPodStateVideo || s == kiPodStateOwnVideo)) ||
           (m_mode.mediaType == 2 && s == 4);
}

void CiPodData::iPodTouchProc() {
    const uint8_t state = GetiPodUIState();
    if (state == kiPodStateDatabase || state == kiPodStateVideo) {
        // A touch stops a running video before the list comes up. The notice is sent even when the
        // database state is already set.
        if (GetCurrPlayState() == 1) OnDoPlayControl(kCommandPlayPause);
        NotifyState(kiPodStateDatabase);
    } else if (state == kiPodStateOwnVideo) {
        NotifyState(kiPodStateOwnVideo);
    }
}

void CiPodData::iPodNoVideoSignalProc() {
    // The current state is announced again; only kiPodStateVideo under simple control changes, to
    // kiPodStateOwnVideo. Other states send nothing.
    const uint8_t state = GetiPodUIState();
    if (state == kiPodStateDatabase)
        NotifyState(kiPodStateDatabase);
    else if (state == kiPodStateVideo)
        NotifyState(Flag(kiPodSimpleControlFlag) ? kiPodStateOwnVideo : kiPodStateVideo);
    else if (state == kiPodStateOwnVideo)
        NotifyState(kiPodStateOwnVideo);
}

// ---------------------------------------------------------------------------------------------
// Volume

void CiPodData::RefreshiPodVolumeControl() {
    const uint8_t level = m_host->MultiVolume();
    // The level indexes the table, so one outside it sends nothing and the player keeps its
    // volume.
    if (level < kiPodVolumeLevels) m_calls->SetAudioVolume(iPodVolumeTable()[level]);
}

void CiPodData::SetiPodVolume(uint8_t level, uint8_t steps) {
    if (level >= kiPodVolumeLevels) return;
    // Signed, so that a large cut ends at 0 and does not wrap: a table value of 500 less 800 is
    // -300, sent as 0 and not as 65236.
    const int32_t value = iPodVolumeTable()[level] - static_cast<int32_t>(kiPodVolumeStep) * steps;
    m_calls->SetAudioVolume(static_cast<uint16_t>(std::max(0, value)));
}

void CiPodData::iPodAjustVolume(uint16_t value) {
    if (Ready()) m_calls->SetAudioVolume(value);
}

void CiPodData::iPodAndNavigationSound(int on) {
    m_calls->SetAudioVolume(on ? kNavigationSoundOn : kNavigationSoundOff);
}

// ---------------------------------------------------------------------------------------------
// Tags and timed waits

bool CiPodData::StorageHDiTunesTag(uint8_t n) {
    return Ready() && m_calls->SaveiTunesTagging(0, n) == 0;
}

bool CiPodData::StorageSXMiTunesTag(uint8_t n) {
    return Ready() && m_calls->SaveiTunesTagging(1, n) == 0;
}

void CiPodData::SetNeedStoreSXMTagging() {
    LockGuard lock(m_lock);
    // A further request before the tag is stored starts the 2000 ms anew.
    m_sxmTagTick = platform::os::TickCount();
    Raise(kiPodFlagSxmTag);
}

void CiPodData::RefreshStoreSXMTagging() {
    uint32_t since = 0;
    {
        LockGuard lock(m_lock);
        if (!Flag(kiPodFlagSxmTag)) return;
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to
        // 0x00000100 is 512 ms.
        since = platform::os::TickCount() - m_sxmTagTick;
    }
    if (since < kSxmTagWaitMs || !Ready()) return;
    // The flag falls only once the tag is stored, so a refusal is tried again on the next call.
    if (StorageSXMiTunesTag(0)) Clear(kiPodFlagSxmTag);
}

void CiPodData::RefreshWaitEnterVideoState() {
    bool show = false;
    {
        LockGuard lock(m_lock);
        if (!Flag(20) || platform::os::TickCount() - m_videoTick < kVideoEnterWaitMs) return;
        // The wait is used up even when the test below fails, so the video screen does not open
        // late after some other change.
        Clear(20);
        show = m_mode.mediaType == kMediaVideo && m_playingMedia == kMediaVideo && m_playState == 1 &&
               m_uiState == kiPodStateDatabase;
    }
    if (show) NotifyState(kiPodStateVideo);
}

void CiPodData::RefreshWaitiPodResumePlay() {
    bool play = false;
    {
        LockGuard lock(m_lock);
        if (!Flag(22) || !Flag(kiPodFlagReady) || !Flag(kiPodFlagSourceEntered)) return;
        if (platform::os::TickCount() - m_resumeTick < kResumeWaitMs) return;
        Clear(22);
        // An unchanged elapsed time means playback has not moved on, so the toggle starts it. With
        // 42 at the start, 42 after 3000 ms toggles; 45 does not, since the toggle would then
        // pause a playing track.
        play = m_track.elapsed == m_resumeElapsed;
    }
    if (play) OnDoPlayControl(kCommandPlayPause);
}

void CiPodData::SetStartiPodResumePlay() {
    LockGuard lock(m_lock);
    m_resumeTick = platform::os::TickCount();
    m_resumeElapsed = m_track.elapsed;
    Raise(22);
}

// ---------------------------------------------------------------------------------------------
// Persistence

void CiPodData::LoadRecord() {
    uint8_t record[kiPodRecordSize] = {};
    const bool loaded = m_host->Load(kiPodBlock, kiPodBlockOffset, kiPodRecordSize, record);
    const SelectedMode mode = SelectedMode::Decode(record);
    DockingSharedState::Resume resume{};
    LockGuard lock(m_lock);
    // Mode and resume bytes stand or fall together: a failed load or one bad mode byte gives the
    // default mode and zero resume bytes.
    if (loaded && ValidMode(mode)) {
        m_mode = mode;
        std::copy(record + 4, record + kiPodRecordSize, resume.begin());
    } else {
        m_mode = {};
    }
    // Takes the shared state's mutex inside m_lock. The opposite order must not arise, which holds
    // as long as that class calls nothing under its mutex.
    DockingSharedState::Instance().SetResume(resume);
}

void CiPodData::SaveRecord(uint32_t length) {
    uint8_t record[kiPodRecordSize] = {};
    {
        LockGuard lock(m_lock);
        const auto mode = m_mode.Encode();
        std::copy(mode.begin(), mode.end(), record);
    }
    const auto resume = DockingSharedState::Instance().GetResume();
    std::copy(resume.begin(), resume.end(), record + 4);
    // Length 4 writes the mode bytes alone and leaves the stored resume bytes as they are. The cut
    // keeps a longer request from reading past the array.
    m_host->Save(kiPodBlock, kiPodBlockOffset, std::min<uint32_t>(length, kiPodRecordSize), record);
}

void CiPodData::SetFunctionType(uint8_t type) {
    {
        LockGuard lock(m_lock);
        // An unchanged type costs no write to storage.
        if (m_mode.functionType == type) return;
        m_mode.functionType = type;
    }
    SaveRecord(4);
}

bool CiPodData::IsPrevFunTypePandora() {
    LockGuard lock(m_lock);
    return m_mode.functionType == 1;
}

void CiPodData::ProcessPowerOff() {
    SaveRecord(kiPodRecordSize);
}

void CiPodData::SaveiPodData() {
    SaveRecord(kiPodRecordSize);
}

void CiPodData::ResetiPodData() {
    {
        LockGuard lock(m_lock);
        m_mode.mediaType = 0;
        m_mode.controlMode = 0;
        m_mode.functionType = 0;
    }
    // Must precede SaveRecord, which takes the resume bytes from the shared state.
    DockingSharedState::Instance().SetResume({});
    SaveRecord(kiPodRecordSize);
}

// ---------------------------------------------------------------------------------------------
// Getters

#define TK58_IPOD_GETTER(Name, field) \
    uint8_t CiPodData::Name() {       \
        LockGuard lock(m_lock);       \
        return field;                 \
    }
// These getters lock for one value at a time, so two calls in a row may straddle an update. Code
// that needs matching values copies them under one lock, as OnNowPlayingButton does.
TK58_IPOD_GETTER(GetCurrPlayState, m_playState)
TK58_IPOD_GETTER(GetCurrPlayingMedia, m_playingMedia)
TK58_IPOD_GETTER(GetAlbumArtStatus, m_artStatus)
TK58_IPOD_GETTER(GetCurrentControlMode, m_mode.controlMode)
TK58_IPOD_GETTER(GetCurrentShuffleMode, m_shuffle)
TK58_IPOD_GETTER(GetCurrentRepeatMode, m_repeat)
TK58_IPOD_GETTER(GetCurrAudiobookSpeed, m_speed)
TK58_IPOD_GETTER(GetVideoPlayingListType, m_videoListType)
TK58_IPOD_GETTER(GetDispMediaType, m_mode.mediaType)
#undef TK58_IPOD_GETTER

void CiPodData::SetCurrPlayingMedia(uint8_t media) {
    LockGuard lock(m_lock);
    m_playingMedia = media;
}

void CiPodData::SetDispMediaType(uint8_t media) {
    LockGuard lock(m_lock);
    // Only stored: the player is not told, and storage follows with the next SaveRecord.
    m_mode.mediaType = media;
}

uint16_t CiPodData::GetNowPlayingCurrTime() {
    LockGuard lock(m_lock);
    return m_track.elapsed;
}

uint16_t CiPodData::GetNowPlayingTotalTime() {
    LockGuard lock(m_lock);
    return m_track.total;
}

uint16_t CiPodData::GetCurrPlayingIndex() {
    LockGuard lock(m_lock);
    // No track reads as 0, just like the first track, so this value alone cannot tell them apart.
    return m_track.index == kNoIndex ? 0 : m_track.index;
}

const char16_t* CiPodData::GetNowPlayingTrackID3(uint8_t kind) {
    if (kind > 3 || !Ready() || Flag(kiPodSimpleControlFlag)) return nullptr;
    LockGuard lock(m_lock);
    return m_track.texts[kind].c_str();
}

void CiPodData::GetiPodPlayingInfoStr(char16_t* buffer, uint32_t length) {
    if (!buffer || length == 0) return;
    uint8_t playState = 0;
    uint16_t index = 0;
    {
        LockGuard lock(m_lock);
        playState = m_playState;
        index = m_track.index == kNoIndex ? 0 : m_track.index;
    }
    // Wipes the whole buffer, including any text the caller put in front.
    if (!Ready() || playState == 0) {
        std::fill(buffer, buffer + length, u'\0');
        return;
    }
    const uint16_t total = GetCurrPlayingTotal();
    // The index counts from 0 and the shown number from 1: index 2 of 15 gives "3/15".
    const std::string text = std::to_string(index + 1u) + "/" + std::to_string(total);
    uint32_t at = 0;
    while (at < length && buffer[at] != 0) ++at;
    // Always room for the terminator, whatever the buffer held.
    if (at >= length) at = length - 1;
    // Appends after the text already in the buffer and cuts what does not fit. With "Track " in a
    // buffer of 10, "3/15" starts at 6, the last cell stays for the terminator, and the result is
    // "Track 3/1".
    for (char c : text) {
        if (at + 1 >= length) break;
        buffer[at++] = static_cast<char16_t>(c);
    }
    buffer[at] = u'\0';
}
