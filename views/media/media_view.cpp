/*
 * Drives the life cycle of the card player's screen and its timed work. ViewEnter starts media
 * control when a card is present, OpenView tells the layout the current state, and ViewExit shuts
 * everything down and returns to idle, which the next full start depends on. Between these,
 * UpdateView counts down a delayed skip and a delayed play, and PollData ends playback when the
 * card goes. The volume, overlay and icon helpers read the same play state and turn it into
 * library commands or strip codes.
 */
#include "views/media/media_view.h"

#include <cstdio>
#include <iterator>

#include "protocol/mcu/protocol.h"

namespace {

// Indexed by volume 0 to 40. The steps shrink from 2160 for the first to 98 from volume 26 (8628)
// upwards, ending at 10000.
constexpr uint32_t kVolumeTable[] = {
    0,    2160, 3140, 3924, 4316, 4512, 4708, 4902, 5100, 5296, 5492, 5688, 5884,  6080,
    6276, 6472, 6668, 6864, 7060, 7256, 7452, 7648, 7844, 8040, 8236, 8432, 8628,  8726,
    8824, 8922, 9020, 9118, 9216, 9314, 9412, 9510, 9608, 9706, 9804, 9902, 10000,
};
// The range checks compare with kMediaVolumeSteps, so a shorter table would be read past its end.
static_assert(std::size(kVolumeTable) == kMediaVolumeSteps + 1);

constexpr uint32_t kFadeStep = 98;
constexpr uint8_t kSkipTicks = 15;      // 1.5 s
constexpr uint8_t kAutoPlayTicks = 20;  // 2 s
constexpr uint32_t kStopWaitMs = 200;
constexpr uint8_t kViewDisplayOff = 94;
constexpr uint8_t kViewBluetooth = 15;
constexpr uint8_t kFrontSourceDisc = 1;
constexpr uint32_t kDevSdCardPresent = 1u << 18;
constexpr const char16_t* kSdRoot = u"\\SDMMC\\";

}  // namespace

// A volume above 40 gives 0, while ApplyVolume sends nothing for it.
uint32_t MediaVolumeValue(uint32_t volume) {
    return volume <= kMediaVolumeSteps ? kVolumeTable[volume] : 0;
}

// Null picks the view's own member objects. Objects passed in are not deleted here and must stay
// valid as long as the view is used.
MediaView::MediaView(MediaLayer* layer, MediaViewHost* host)
    : m_pLayer(layer ? layer : &m_programLayer), m_pHost(host ? host : &m_programHost) {}

MediaView::~MediaView() = default;

void MediaView::SetViewFlag(uint8_t index, uint8_t value) {
    if (index < kMediaFlagCount) m_byFlags[index] = value;
}

uint8_t MediaView::GetViewFlag(uint8_t index) const {
    return index < kMediaFlagCount ? m_byFlags[index] : 0;
}

void MediaView::xSetState(uint8_t state) {
    m_nMediaUIStatus = state;
    m_pHost->SetMediaState(state);
}

bool MediaView::xParked(const MediaStatus& s) const {
    return (s.deviceStatus & kDevParkingBrake) != 0;
}

bool MediaView::xOverParkedPicture() {
    return m_byVideoFlag && xParked(m_pHost->Status());
}

void MediaView::ViewEnter() {
    m_byResumeBlocked = 0;
    if (m_pHost->Status().mpuStatus & kMpuStorageCard) xStartMediaControl();
}

void MediaView::xStartMediaControl() {
    // Only the idle state gets a full start; in any other state a running wind is ended with
    // command 1 and the play data is kept.
    if (m_nMediaUIStatus != kMediaIdle) {
        if (m_dwWind & 0xFFFF) m_pLayer->Command(1, 0, 0);
        return;
    }
    m_dwWind = 0;
    m_wTotalFiles = static_cast<uint16_t>(m_pLayer->FileCount(1));
    // PlayIndex counts from 0 and answers 65535 outside the folder shown; adding 1 and cutting to
    // 16 bits turns that into 0, meaning no current file.
    m_wCurrentIndex = static_cast<uint16_t>(m_pLayer->PlayIndex() + 1);
    m_byPlayState = 2;
    m_byMediaType = 0;
    m_byPlayListMode = 0;
    m_byNextPrevious = 0;
    m_byOneAhead = 0;
    m_byVideoShown = 0;
    m_byLoading = 1;
    m_byTimeReports = 1;
    m_byAutoPlay = m_byAutoPlayTicks = 0;
    m_bySkipCountdown = m_bySkipTicks = 0;
    m_byFlags[0] = m_byFlags[4] = 0;
    const MediaStatus s = m_pHost->Status();
    const int machineMode = (s.module == 2 && s.area == 4) ? 1 : 0;
    m_pLayer->Start(m_pHost->MainWindow(), machineMode, kSdRoot);
    xSend(kMediaMsgState, kMediaIdle, 0);
    ApplyVolume();
}

void MediaView::OpenView() {
    char line[128];
    std::snprintf(line, sizeof line, "MeidaView::OpenView, ->CurViewID =  %d, m_nMediaUIStatus = %d\n",
                  m_pHost->PrevDefaultView(), m_nMediaUIStatus);
    m_pHost->Log(line);
    MediaStatus s = m_pHost->Status();
    if (!m_byLoading && (m_nMediaUIStatus == kMediaAudio || (m_nMediaUIStatus == kMediaVideo && !xParked(s))))
        xSend(kMediaMsgBack, 1, 0);
    m_pHost->DetectInsertedDevice();
    // Status returns a copy, so it is fetched again to see a card that the detection has just
    // found.
    s = m_pHost->Status();
    if (m_pHost->DefaultView() == kMediaViewId && !(s.mpuStatus & kMpuStorageCard)) {
        xSetState(kMediaNoMedium);
        xSend(kMediaMsgState, kMediaNoMedium, kMediaNoCard);
    } else {
        if (m_nMediaUIStatus == kMediaVideo && m_byPlayState != 2) xPlayStateIcon();
        xSend(kMediaMsgState, m_nMediaUIStatus, m_byMediaType);
    }
    m_pHost->SetMediaViewOpen(true);
    const uint8_t previous = m_pHost->PrevDefaultView();
    if (previous == kViewDisplayOff || previous == kViewBluetooth) AudioOffProc(0);
}

void MediaView::CloseView() {
    m_pHost->Log("MediaView::CloseView.\n");
    if (m_dwWind & 0xFFFF) MediaKey(0, 0);
}

void MediaView::ViewExit() {
    m_pHost->Log("MediaView::ViewExit.\n");
    // Leaving while still idle first asks the library to quit loading, then ends media control
    // with mode 1; the normal Exit(0) follows in either case.
    if (m_pHost->Status().frontSource == kFrontSourceDisc && m_nMediaUIStatus == kMediaIdle) {
        m_pLayer->SetNeedQuitLoading(1);
        m_pLayer->Exit(1);
    }
    // Must run before m_byVideoShown is cleared: ShowMediaVideo compares with that field and would
    // otherwise send no hide command.
    ShowMediaVideo(0);
    m_pLayer->Exit(0);
    m_pHost->SetMediaViewOpen(false);
    m_byVideoShown = 0;
    m_pHost->ReleaseVideoOverlay(0);
    xSetState(kMediaIdle);
}

void MediaView::UpdateView() {
    // The 15th update after the countdown is set sends command 4 once; both fields are reset so
    // that the next skip counts from 0.
    if (m_bySkipCountdown && ++m_bySkipTicks >= kSkipTicks) {
        m_bySkipCountdown = m_bySkipTicks = 0;
        m_pLayer->Command(4, 0, 0);
    }
    if (m_byAutoPlay && ++m_byAutoPlayTicks >= kAutoPlayTicks) {
        m_byAutoPlay = m_byAutoPlayTicks = 0;
        xSetState(kMediaAudio);
        m_pLayer->Command(1, 0, 0);
        if (m_pHost->DefaultView() == kMediaViewId) m_pHost->RefreshMiniWin();
        xSend(kMediaMsgState, kMediaAudio, m_byMediaType);
    }
}

void MediaView::PollData() {
    if (m_pHost->Status().deviceStatus & kDevSdCardPresent) {
        m_byCardPresent = 1;
        return;
    }
    // Acts only on the change from present to absent; m_byCardPresent is cleared at the end, so
    // later polls without a card stop here.
    if (!m_byCardPresent) return;
    // A removed card always ends media control, whichever screen is shown, so that it can start
    // again when the card comes back.
    m_byLoading = 1;
    StopMedia(1);
    m_pLayer->Exit(1);
    xSetState(kMediaNoMedium);
    if (m_pHost->ViewID() == kMediaViewId) xSend(kMediaMsgState, kMediaNoMedium, kMediaNoCard);
    m_byVideoFlag = 0;
    m_byCardPresent = 0;
}

// With ctrl 1, command 2 goes out only while playing (state 2). Otherwise media key 0 is sent,
// provided the call state is neither 0 nor 4, resuming is not blocked and nothing plays yet.
BOOL MediaView::AudioOffProc(uint32_t ctrl) {
    if (ctrl == 1) {
        if (m_byPlayState == 2) m_pLayer->Command(2, 0, 0);
        return 0;
    }
    const uint8_t call = m_pHost->BTCallState();
    if (call != 0 && call != 4 && !m_byResumeBlocked && m_byPlayState != 2) MediaKey(0, 0);
    return 0;
}

void MediaView::ApplyVolume() {
    const uint32_t volume = m_pHost->Status().volume;
    if (volume > kMediaVolumeSteps) return;
    m_pLayer->Command(9, kVolumeTable[volume], 0);
}

void MediaView::ApplyVolumeFaded(uint32_t volume, uint32_t steps) {
    // The table has nothing past 40, as for ApplyVolume.
    if (volume > kMediaVolumeSteps) return;
    // The product is 64 bits wide so that a large step count cannot wrap. Volume 10 with 20 steps
    // gives 5492 - 1960 = 3532; with 57 steps the fade is 5586, more than 5492, so 0 is sent.
    const uint64_t fade = static_cast<uint64_t>(steps) * kFadeStep;
    const uint32_t value =
        fade >= kVolumeTable[volume] ? 0 : kVolumeTable[volume] - static_cast<uint32_t>(fade);
    m_pLayer->Command(9, value, 0);
}

void MediaView::StopMedia(uint32_t mode) {
    m_pLayer->Command(3, 0, 0);
    // Mode 0 blocks the caller for 200 ms after the stop; PollData passes 1 and goes straight on.
    if (mode == 0) m_pHost->Sleep(kStopWaitMs);
}

void MediaView::ShowMediaVideo(uint32_t show) {
    if (show == 1) m_pHost->ReleaseVideoOverlay(1);
    if (m_byVideoShown != show) m_pLayer->Command(10, show, 0);
}

void MediaView::ReleaseVideoOverlay(BOOL on) {
    m_pHost->ReleaseVideoOverlay(on);
}

void MediaView::ExitMediaMode() {
    m_pLayer->Exit(1);
}

void MediaView::RearKeyHandle(KeyCode key, KeyState) {
    // Each rear key is passed on as the release of a front key, whatever state came with it; other
    // keys are dropped.
    switch (key) {
        case 70:
            KeyHandle(17, kKeyRelease);
            break;
        case 71:
            KeyHandle(21, kKeyRelease);
            break;
        case 72:
            KeyHandle(20, kKeyRelease);
            break;
        default:
            break;
    }
}

uint32_t MediaView::GetPlayMode(uint8_t kind) {
    switch (kind) {
        case 0:
            return static_cast<uint32_t>(m_pLayer->RepeatMode());
        case 1:
            return static_cast<uint32_t>(m_pLayer->RandomMode());
        case 2:
            return m_byPlayListMode;
        default:
            return 0;
    }
}

uint32_t MediaView::GetDirectoryFileCount(uint8_t kind) {
    return m_pLayer->FileCount(kind);
}

std::u16string MediaView::GetVideoInfoText(uint8_t item) const {
    if (item == 13 || item == 14) {
        const unsigned t = item == 13 ? m_wCurrentTime : m_wTotalTime;
        char text[16];
        // 3725 seconds reads 1:02:05. The 16-bit times end at 65535, or 18:12:15, which fits the
        // buffer.
        std::snprintf(text, sizeof text, "%u:%02u:%02u", t / 3600, t / 60 % 60, t % 60);
        return std::u16string(text, text + std::char_traits<char>::length(text));
    }
    return item <= 17 ? u"-" : u"";
}

// --- icons over video ---

void MediaView::xIcon(uint32_t code) {
    if (m_pHost->ViewID() != kMediaViewId || m_pHost->NaviInFront()) return;
    // Here the constant is compared as a source number: no icon is drawn while the rear source is
    // media.
    if (m_pHost->Status().rearSource == kMediaViewId) return;
    m_pHost->RequestInfoStrip(code);
}

void MediaView::xPlayStateIcon() {
    if (m_byNextPrevious) return;
    static constexpr uint32_t kIcons[] = {19, 18, 17};  // stopped, paused, playing
    if (m_byPlayState <= 2) xIcon(kIcons[m_byPlayState]);
}

// The low half of m_dwWind is the direction, the high half the speed. 0x00030001 gives code 24 and
// 0x00030002 gives 28; speed 255 has its own codes, 54 and 55. Any other pair falls back to 17,
// the playing icon.
void MediaView::xWindIcon() {
    const uint32_t direction = m_dwWind & 0xFFFF;
    const uint32_t speed = m_dwWind >> 16;
    uint32_t code = 17;
    if (speed == 255 && (direction == 1 || direction == 2)) {
        code = direction == 1 ? 54 : 55;
    } else if (speed >= 1 && speed <= 4 && direction == 1) {
        code = 21 + speed;
    } else if (speed >= 1 && speed <= 4 && direction == 2) {
        code = 25 + speed;
    }
    xIcon(code);
}
