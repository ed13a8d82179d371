// CiPodData: the docking library's window messages, handled on the main thread.
#include <array>

#include "platform/os/clock.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/ipod/ipod_host.h"
#include "protocol/system_data.h"

using platform::docking::kNoIndex;
using platform::os::LockGuard;
using platform::win::LParam;
using platform::win::WParam;

namespace {

constexpr uint8_t kMediaVideo = 1;
constexpr int kFlagPlayModes = 5;
constexpr int kFlagPlayState = 6;
constexpr int kFlagTime = 7;
constexpr int kFlagTrack = 8;
constexpr int kFlagArtwork = 9;
constexpr int kFlagOtherAlphabet = 14;
constexpr int kFlagItemPicked = 17;
constexpr int kFlagCheckSignal = 18;
constexpr int kFlagWaitVideo = 20;
// These two share the second argument of a kiPodNoticeEvent notice with the tagging results 0 to 3
// sent by OnTaggingMessage, so their values must stay apart from those.
constexpr uint32_t kNoticePlaying = 6;
constexpr uint32_t kNoticePaused = 7;

}  // namespace

// Uses the index as a position in the handler table. The result is 1 for an index inside the
// table, even where the slot is null and nothing runs, and 0 beyond its end.
int CiPodData::AnalyzedWndMessage(uint32_t index, WParam wParam, LParam lParam) {
    using Handler = void (*)(CiPodData&, WParam, LParam);
    // The order of the entries is the message numbering, so an entry can't be moved or dropped
    // without shifting the ones after it. Index 5 is null: that message is accepted and ignored.
    // The lambdas capture nothing, which lets them become plain function pointers in a constexpr
    // table.
    static constexpr std::array<Handler, platform::docking::kDockMessageCount> kHandlers = {
        [](CiPodData& d, WParam w, LParam l) { d.OnReady(w, l); },
        [](CiPodData& d, WParam w, LParam l) { d.OnSwitchFinished(w, l); },
        [](CiPodData& d, WParam w, LParam l) {
            d.OnDeviceNotice(static_cast<uint32_t>(w), static_cast<uint32_t>(l));
        },
        [](CiPodData& d, WParam w, LParam l) { d.OnArtworkMessage(w, l); },
        [](CiPodData& d, WParam w, LParam l) {
            d.OnAlphabetMessage(static_cast<uint32_t>(w), static_cast<uint32_t>(l));
        },
        nullptr,
        [](CiPodData& d, WParam, LParam) {
            d.Clear(kiPodFlagReady);
            d.xSetState(kiPodStateNoPlayer);
            d.Notify(kiPodNoticeUIState, kiPodStateNoPlayer, 1);
        },
        [](CiPodData& d, WParam w, LParam l) { d.OnTaggingMessage(w, l); },
    };
    if (index >= kHandlers.size()) return 0;
    if (kHandlers[index]) kHandlers[index](*this, wParam, lParam);
    return 1;
}

// Bit 0 of wParam means ready and bit 1 video capable: 3 raises both flags, 1 raises ready and
// clears video capable, and 2 leaves both as they were because bit 0 is tested first. The Pandora
// client gets the message in each case.
void CiPodData::OnReady(WParam wParam, LParam lParam) {
    m_calls->SetThreadPriority(0);
    Clear(kiPodFlagConnecting);
    // Both sources are read before the lock is taken, since the host must not be called under it.
    const uint8_t front = m_host->FrontSource();
    const uint8_t rear = m_host->RearSource();
    bool rearSeat = false;
    {
        LockGuard lock(m_lock);
        // Rear 16 with front 3 counts as rear seat; rear 16 with front 16 or 22 does not. Only the
        // rear seat case forces the media type to video, otherwise the earlier choice stays.
        rearSeat = rear == 16 && front != 16 && front != 22;
        if (rearSeat) m_mode.mediaType = kMediaVideo;
        m_mode.rearSeat = rearSeat ? 1 : 0;
    }
    RefreshiPodVolumeControl();
    if (wParam & 1u) {
        Raise(kiPodFlagReady);
        SetiPodFlag(kiPodFlagVideoCapable, (wParam & 2u) != 0);
        if (Flag(kiPodFlagSourceEntered) || rearSeat) {
            // Raised before the mode is selected, so that a stop reported during the switch
            // doesn't make OnPlayStateNotice open a list. OnSwitchFinished lowers it; when
            // SelectMode returns nonzero it is lowered here instead.
            Raise(kiPodFlagSwitching);
            SwitchAudioPath();
            if (SelectMode(GetSelectedMode()) != 0) Clear(kiPodFlagSwitching);
        }
    }
    m_host->PandoraReady(wParam, lParam);
}

// The low byte of wParam is the media, bits 16 to 23 are the result, and the low byte of lParam is
// the play state. For example, wParam 0x00020001 is media 1 (video) with result 2.
void CiPodData::OnSwitchFinished(WParam wParam, LParam lParam) {
    const uint8_t media = static_cast<uint8_t>(wParam & 0xFF);
    const uint8_t result = static_cast<uint8_t>(wParam >> 16 & 0xFF);
    uint8_t control = 0;
    {
        LockGuard lock(m_lock);
        ResetCache(m_dbCache);
        ResetCache(m_pbCache);
        m_playState = static_cast<uint8_t>(lParam);
        // Only result 1 takes the playing media from this message; the other results keep the
        // previous value.
        if (result == 1) m_playingMedia = media == kMediaVideo ? 1 : 0;
        control = m_mode.controlMode;
    }
    const bool video = media == kMediaVideo;
    m_host->SetAnalogAudio(video);
    m_host->SetAudioMute(false);
    switch (result) {
        case 0: {
            Clear(kiPodSimpleControlFlag);
            OnGetShuffleMode();
            OnGetRepeatMode();
            OnGetAudiobookSpeed();
            uint8_t state, playState;
            {
                LockGuard lock(m_lock);
                m_listFocus = 0;
                state = m_uiState;
                playState = m_playState;
            }
            if (!video) {
                // Audio opens category 7 only from the idle state with play state 0, so a screen
                // already in use is left alone.
                if (state == kiPodStateIdle && playState == 0) OnOpenCategoryList(7);
            } else {
                if (Flag(kiPodFlagSourceEntered)) OnOpenVideoList(0);
                // Tick and flag are set under one lock, so a reader that takes the lock and sees
                // the flag also finds the new tick.
                LockGuard lock(m_lock);
                m_videoTick = platform::os::TickCount();
                Raise(kFlagWaitVideo);
            }
            break;
        }
        case 1:
            Raise(kiPodSimpleControlFlag);
            NotifyState(kiPodStateOwnVideo);
            break;
        case 2:
            // Result 2 is settled by the control mode copied above: mode 1 ends like result 1,
            // with simple control and the own-video state, and other modes go to now playing or
            // the video list.
            if (control == 1) {
                Raise(kiPodSimpleControlFlag);
                NotifyState(kiPodStateOwnVideo);
            } else {
                Clear(kiPodSimpleControlFlag);
                if (!video)
                    NotifyState(kiPodStateNowPlaying);
                else if (Flag(kiPodFlagSourceEntered))
                    OnOpenVideoList(0);
            }
            break;
        case 3:
            xSetState(kiPodStateIdle);
            break;
        default:
            break;
    }
    // Lowered last and for each result, unknown ones included, so the switching test in
    // OnPlayStateNotice holds until the steps above are done.
    Clear(kiPodFlagSwitching);
}

void CiPodData::OnDeviceNotice(uint32_t kind, uint32_t data) {
    switch (kind) {
        case 0: {
            LockGuard lock(m_lock);
            // Elapsed is the low half and total the high half: 0x00F0001E gives 30 of 240.
            m_track.elapsed = static_cast<uint16_t>(data & 0xFFFF);
            m_track.total = static_cast<uint16_t>(data >> 16);
            Raise(kFlagTime);
            break;
        }
        case 1:
            OnTrackNotice(data);
            break;
        case 2:
            OnPlayStateNotice(static_cast<uint8_t>(data));
            break;
        case 3:
            // The data is not used here; the notice matters only while a list is being waited for.
            if (GetiPodUIState() == kiPodStateWaitList) xRetryWaitedList();
            break;
        case 4: {
            LockGuard lock(m_lock);
            m_videoListType = static_cast<uint8_t>(data);
            break;
        }
        case 5: {
            LockGuard lock(m_lock);
            // One byte per mode, lowest first: 0x00020103 gives repeat 3, shuffle 1 and speed 2.
            m_repeat = static_cast<uint8_t>(data & 0xFF);
            m_shuffle = static_cast<uint8_t>(data >> 8 & 0xFF);
            m_speed = static_cast<uint8_t>(data >> 16 & 0xFF);
            Raise(kFlagPlayModes);
            break;
        }
        default:
            break;
    }
}

// The low half of data is the track index and bits 16 to 23 are the media. With a nonzero control
// mode the notice is dropped before anything is stored or flagged.
void CiPodData::OnTrackNotice(uint32_t data) {
    {
        LockGuard lock(m_lock);
        if (m_mode.controlMode != 0) return;
        m_playingMedia = static_cast<uint8_t>(data >> 16);
    }
    // Without an index there is nothing to query: the previous track info stays, but the track
    // flag still goes up. A failed query below ends the same way.
    if ((data & 0xFFFF) == kNoIndex) {
        Raise(kFlagTrack);
        return;
    }
    platform::docking::PlayingTrackInfo::Bytes bytes{};
    uint16_t count = 0;
    if (m_calls->GetCurrentPlayingTrackInfo(bytes.data(), &count) != 0) {
        CSystemData::WriteLog("<xAnalyzeDeviceNotify()> TrackIndex Changed and Get Track Info Fail!\n");
        Raise(kFlagTrack);
        return;
    }
    const auto info = platform::docking::PlayingTrackInfo::Decode(bytes.data());
    uint8_t playing, state;
    bool openPlayback = false;
    {
        // State and media are copied along with storing the track, because the calls that act on
        // them run after the lock is released.
        LockGuard lock(m_lock);
        m_track = info;
        playing = m_playingMedia;
        state = m_uiState;
        if (playing == kMediaVideo) m_listFocus = info.index;
        openPlayback = state == kiPodStateSearchResult && (m_searchFlag != 0 || IsCurrLastLevel(m_dbList));
    }
    if (playing == kMediaVideo) {
        if (state == kiPodStateDatabase) NotifyState(kiPodStateVideo);
    } else {
        // Both tests use the state copied earlier, not one changed by xOpenPlaybackList, so at
        // most one of them acts.
        if (openPlayback) xOpenPlaybackList();
        if (state == kiPodStateIdle) NotifyState(kiPodStateNowPlaying);
    }
    {
        LockGuard lock(m_lock);
        m_pbTotal = count;
    }
    Raise(kFlagTrack);
}

// Swaps in the new play state and keeps the old one, since whether to send an event depends on the
// change and not just on the new value.
void CiPodData::OnPlayStateNotice(uint8_t state) {
    uint8_t previous, media, playing, ui, category;
    {
        LockGuard lock(m_lock);
        previous = m_playState;
        m_playState = state;
        media = m_mode.mediaType;
        playing = m_playingMedia;
        ui = m_uiState;
        category = m_dbList.category;
    }
    if (Flag(kiPodFlagSourceEntered) &&
        (media == 0 || (media == kMediaVideo && Flag(kiPodFlagVideoCapable)))) {
        const bool picked = Flag(kFlagItemPicked);
        bool told = false;
        // Going from 2 to 1 is announced even without a picked item, while going from 1 to 2 is
        // announced only after a pick.
        if (state == 1 && (picked || previous == 2)) {
            Notify(kiPodNoticeEvent, kNoticePlaying, 0);
            told = true;
        } else if (state == 2 && picked) {
            Notify(kiPodNoticeEvent, kNoticePaused, 0);
            told = true;
        }
        if (told) {
            // The pick is used up by the first event, so later changes aren't announced on its
            // account.
            Clear(kFlagItemPicked);
            if (ui == kiPodStateVideo || ui == kiPodStateOwnVideo) Raise(kFlagCheckSignal);
        }
        Notify(kiPodNoticePlayState, state, playing);
    }
    // A stop returns the user to a list, whether or not the source is entered. A running switch
    // blocks this because OnSwitchFinished chooses the screen itself.
    if (state == 0 && GetCurrentControlMode() == 0 && !Flag(kiPodFlagSwitching) && Ready() &&
        ui != kiPodStateDatabase) {
        if (media == kMediaVideo) {
            if (category == 8)
                NotifyState(kiPodStateDatabase);
            else
                OnOpenVideoList(0);
        } else if (category > 7) {
            // Categories above 7 are reopened at 7; up to 7 the list is kept and only the state
            // changes.
            OnOpenCategoryList(7);
        } else {
            NotifyState(kiPodStateDatabase);
        }
    }
    Raise(kFlagPlayState);
}

// A nonzero wParam brings the size in lParam, width in the low half: 0x00F00140 is 320 by 240.
// With zero the status is reset and the old size stays. The artwork flag goes up either way.
void CiPodData::OnArtworkMessage(WParam wParam, LParam lParam) {
    bool retry = false;
    {
        LockGuard lock(m_lock);
        if (wParam != 0) {
            const uint32_t size = static_cast<uint32_t>(lParam);
            m_artWidth = static_cast<uint16_t>(size & 0xFFFF);
            m_artHeight = static_cast<uint16_t>(size >> 16);
            m_artStatus = 2;
            retry = m_uiState == kiPodStateWaitList;
        } else {
            m_artStatus = 0;
        }
        Raise(kFlagArtwork);
    }
    // Called after the lock is released, as xRetryWaitedList takes the same lock itself.
    if (retry) xRetryWaitedList();
}

// Kind 2 belongs to the playback list and kind 1 to the database list. The flags are stored first,
// then either announced if that list is showing or used to reopen it if it was being waited for.
void CiPodData::OnAlphabetMessage(uint32_t kind, uint32_t flags) {
    uint8_t state, waited;
    {
        LockGuard lock(m_lock);
        state = m_uiState;
        waited = m_waitedCategory;
        if (kind == 2) m_pbAlphabet = flags;
        if (kind == 1) m_dbAlphabet = flags;
    }
    if (kind == 2) {
        if (state == kiPodStatePlayback) Notify(kiPodNoticeAlphabet, flags, 0);
        if (state == kiPodStateWaitList && waited == 9) xOpenPlaybackList();
    } else if (kind == 1) {
        if (state == kiPodStateDatabase) Notify(kiPodNoticeAlphabet, flags, 0);
        if (state == kiPodStateWaitList && waited <= 7) OnOpenCategoryList(waited);
    } else {
        Raise(kFlagOtherAlphabet);
    }
}

// The low half of wParam is the result and bits 16 to 23 the source, where anything but 1 becomes
// 0. So 0x00010002 is result 2 from source 1 and sets status 4. Results above 3 return without a
// notice.
void CiPodData::OnTaggingMessage(WParam wParam, LParam lParam) {
    const uint32_t result = static_cast<uint32_t>(wParam & 0xFFFF);
    const uint8_t source = (wParam >> 16 & 0xFF) == 1 ? 1 : 0;
    const uint32_t value = static_cast<uint32_t>(lParam);
    switch (result) {
        case 0:
            m_host->SetTaggingStatus(1, 3, value);
            break;
        case 1:
            m_host->SetHdTransferredCount(static_cast<uint8_t>(value & 0xFF));
            break;
        case 2:
            m_host->SetTaggingStatus(source, 4, value);
            break;
        case 3:
            m_host->SetTaggingStatus(source, 5, value);
            break;
        default:
            return;
    }
    if (Flag(kiPodFlagSourceEntered)) Notify(kiPodNoticeEvent, result, value & 0xFFFF);
}

// Categories 0 to 7 reopen a category list and 9 the playback list; 8 and anything above 9 do
// nothing. Must be called without the lock.
void CiPodData::xRetryWaitedList() {
    uint8_t waited = 0;
    {
        LockGuard lock(m_lock);
        waited = m_waitedCategory;
    }
    if (waited < 8)
        OnOpenCategoryList(waited);
    else if (waited == 9)
        xOpenPlaybackList();
}
