// iPodView: the 100 ms update (the client's change flags to layout messages and overlay redraws) and
// the 50 ms data poll (the client's timed waits and the iPod input's video signal).
#include <iterator>

#include "protocol/ipod/ipod_data.h"
#include "views/ipod/ipod_view.h"

namespace {

// The flags in the kFlags rows (5 to 9 and 18) are change flags that UpdateView clears once
// handled. 11, 12 and 13 hold the state of the video picture, which PollData reads and updates.
constexpr int kFlagPlayModes = 5;
constexpr int kFlagPlayState = 6;
constexpr int kFlagTime = 7;
constexpr int kFlagTrack = 8;
constexpr int kFlagArtwork = 9;
constexpr int kFlagVideoShown = 11;
constexpr int kFlagVideoSignal = 12;
constexpr int kFlagVideoAllowed = 13;
constexpr int kFlagCheckSignal = 18;
constexpr uint32_t kSysNaviOnTop = 1u << 4;
constexpr uint32_t kUIStateVideoPicture = 5;
constexpr uint32_t kStripPlaying = 6;
constexpr uint32_t kStripPaused = 7;

bool MusicPlays(CiPodData& d) {
    return d.GetCurrPlayingMedia() == 0;
}

// Each row handles one flag; it answers false to leave the flag set.
struct FlagRow {
    int flag;
    bool (*handle)(iPodView& view, CiPodData& d, uint8_t state);
};

// Rows run in this order, and the time row must stay ahead of the track row. With flags 7 and 8
// both set on the now playing screen, the time row sees the pending track, sends nothing and
// clears 7; the track row then sends its message and clears 8.
constexpr FlagRow kFlags[] = {
    {kFlagArtwork,
     [](iPodView& v, CiPodData& d, uint8_t) {
         v.Host().ViewSendMessage(kiPodMsgArtwork, d.GetAlbumArtStatus(), 0);
         return true;
     }},
    {kFlagPlayModes,
     [](iPodView& v, CiPodData& d, uint8_t state) {
         const bool video = state == kiPodStateVideo;
         // The only row that can answer false: the flag waits until the video screen, or the now
         // playing screen with music, can take the modes.
         if (!video && !(state == kiPodStateNowPlaying && MusicPlays(d))) return false;
         if (video) v.Host().RefreshRepeatButton();
         v.Host().ViewSendMessage(kiPodMsgPlayModes, d.GetCurrentShuffleMode(), d.GetCurrentRepeatMode());
         return true;
     }},
    {kFlagPlayState,
     [](iPodView& v, CiPodData& d, uint8_t state) {
         v.Host().RefreshMiniWin();
         // With video the message goes out in any UI state; music gets it only on the now playing
         // screen. The flag is cleared either way, so a change elsewhere is not sent later.
         if (d.IsNeedDetectVideo()) {
             v.Host().RefreshPlayButton();
             v.Host().ViewSendMessage(kiPodMsgPlayState, d.GetCurrPlayState(), d.GetCurrPlayingMedia());
         } else if (state == kiPodStateNowPlaying && MusicPlays(d)) {
             v.Host().ViewSendMessage(kiPodMsgPlayState, d.GetCurrPlayState(), d.GetCurrPlayingMedia());
         }
         return true;
     }},
    {kFlagTime,
     [](iPodView& v, CiPodData& d, uint8_t state) {
         if (state == kiPodStateVideo) {
             v.Host().RefreshPlayTime();
             // The overlay time is redrawn above in any case; the layout gets the time only while
             // the picture is allowed but not yet shown.
             if (!d.GetiPodFlag(kFlagVideoShown) && d.GetiPodFlag(kFlagVideoAllowed))
                 v.Host().ViewSendMessage(kiPodMsgTime, d.GetNowPlayingCurrTime(),
                                          d.GetNowPlayingTotalTime());
         } else if (state == kiPodStateNowPlaying && !d.GetiPodFlag(kFlagTrack) && MusicPlays(d)) {
             v.Host().ViewSendMessage(kiPodMsgTime, d.GetNowPlayingCurrTime(), d.GetNowPlayingTotalTime());
         }
         return true;
     }},
    {kFlagTrack,
     [](iPodView& v, CiPodData& d, uint8_t state) {
         v.Host().RefreshMiniWin();
         if (state == kiPodStateVideo) {
             v.Host().RefreshPlayTime();
             v.Host().ViewSendMessage(kiPodMsgTrack, d.GetCurrPlayingIndex(), d.GetCurrPlayingTotal());
         } else if ((state == kiPodStateDatabase || state == kiPodStateNowPlaying ||
                     state == kiPodStatePlayback) &&
                    MusicPlays(d)) {
             v.Host().ViewSendMessage(kiPodMsgTrack, d.GetCurrPlayingIndex(), d.GetCurrPlayingTotal());
         }
         return true;
     }},
    {kFlagCheckSignal,
     [](iPodView& v, CiPodData& d, uint8_t) {
         if (d.IsNeedDetectVideo())
             v.Host().RequestInfoStrip(d.GetCurrPlayState() == 1 ? kStripPlaying : kStripPaused, 0);
         return true;
     }},
};

}  // namespace

void iPodView::UpdateView() {
    // Flags raised while another view is displayed stay set and are handled on the first update
    // after the iPod view returns.
    if (m_pHost->ViewID() != kiPodViewId || !Ready()) return;
    CiPodData& d = *Data();
    for (const FlagRow& row : kFlags) {
        if (!d.GetiPodFlag(row.flag)) continue;
        // The UI state is read again for each row, so a row sees a change made by an earlier one.
        if (row.handle(*this, d, d.GetiPodUIState())) d.SetiPodFlag(row.flag, false);
    }
}

void iPodView::PollData() {
    CiPodData* ipod = Data();
    if (!ipod) return;
    // These run ahead of the view and source checks, so the waits advance whichever screen is
    // displayed.
    ipod->RefreshStoreSXMTagging();
    ipod->RefreshWaitEnterVideoState();
    ipod->RefreshWaitiPodResumePlay();

    const bool video = ipod->IsNeedDetectVideo();
    const uint8_t view = m_pHost->ViewID();
    if (!video) {
        ipod->SetiPodFlag(kFlagVideoSignal, false);
        ipod->SetiPodFlag(kFlagVideoAllowed, false);
    } else if (view == kiPodViewId) {
        // The input is sampled only on the iPod view; on other views flag 12 keeps its last value,
        // and the checks below work with that.
        const bool signal = (m_pHost->DeviceStatus() & kiPodVideoSignal) != 0;
        ipod->SetiPodFlag(kFlagVideoSignal, signal);
        if (!signal && ipod->GetiPodFlag(kFlagVideoAllowed)) {
            ipod->SetiPodFlag(kFlagVideoAllowed, false);
            m_pHost->StopVideo();
            ipod->iPodNoVideoSignalProc();
        }
    }

    if (m_pHost->FrontSource() != kiPodSourceId || !Ready() || !video) return;
    // While this status bit is set the picture is neither announced nor stopped here; a later poll
    // decides once the bit is clear.
    if (m_pHost->SysStatus() & kSysNaviOnTop) return;
    const bool shown = ipod->GetiPodFlag(kFlagVideoShown);
    const bool signal = ipod->GetiPodFlag(kFlagVideoSignal);
    // The notice goes out again on each poll until flag 13 or 11 is set or the signal drops.
    if (!shown && signal && !ipod->GetiPodFlag(kFlagVideoAllowed)) {
        m_pHost->ViewSendMessage(kiPodNoticeUIState, kUIStateVideoPicture, xStateParam());
    } else if (shown && !signal) {
        m_pHost->StopVideo();
        // A loss is handled once: the video window may have nothing to stop and leave the flag set.
        ipod->SetiPodFlag(kFlagVideoShown, false);
        if (view == kiPodViewId || view == kiPodVideoViewId) ipod->iPodNoVideoSignalProc();
    }
}
