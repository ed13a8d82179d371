// The disc view's keys, the rear-zone keys, the information strips over video, the play-mode and
// decoder notices, the decoder's video events, the MpegVideoFlag set and the parental-code relay.
#include <iterator>

#include "platform/os/clock.h"
#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/system_data.h"
#include "views/disc/mpeg_view.h"

using platform::os::LockGuard;

namespace {

constexpr uint8_t kStripSticky = 255;
constexpr uint8_t kKeyPlay = 17;
constexpr uint8_t kKeyStop = 19;
constexpr uint8_t kKeyEnter = 49;
constexpr uint8_t kKeyDigit0 = 32;
// Replacement states of 5407 for a wind key: winding starts, winding ends.
constexpr uint32_t kWindStart = 6;
constexpr uint32_t kWindEnd = 7;

bool InStates(uint8_t state, std::initializer_list<uint8_t> states) {
    for (uint8_t s : states)
        if (s == state) return true;
    return false;
}

// Expects a skip key: 20 gives 22, and 21 gives 23.
uint8_t WindKey(KeyCode key) {
    return key == 20 ? 22 : 23;
}

// Rear-zone keys: the key as the decoder's rear remote receives it.
struct RearKeyRow {
    KeyCode first;
    KeyCode last;
    uint8_t sent;  // 0: the key itself
};
// A row with 0 passes its keys on unchanged, so 47 is sent as 47, while 70, 71 and 72 are sent as
// 17, 21 and 20. A release of a key without a row is accepted but sends nothing.
constexpr RearKeyRow kRearKeys[] = {
    {45, 49, 0}, {51, 56, 0}, {70, 70, 17}, {71, 71, 21}, {72, 72, 20},
};

// Strip codes of ShowInfoStrip that show themselves.
struct CodeRange {
    uint32_t first;
    uint32_t last;
};
// Codes 1, 3 and 4 are worked out before this table is searched. Another code outside these ranges
// shows no strip.
constexpr CodeRange kPlainStrips[] = {{10, 16}, {20, 21}, {44, 51}};

// The repeat-mode strip of a video, by the mode's low three bits; 0 has its own rule.
constexpr uint8_t kRepeatStrips[] = {0, 10, 11, 12, 49, 50, 12, 12};
// Used for repeat value 0 on one module and area only; elsewhere switching repeat off shows no
// strip.
constexpr uint8_t kRepeatOffStrip = 48;

}  // namespace

// One row per group of keys; keys without a row go to the layout in states 1 and 5.
const MpegView::KeyRow MpegView::kKeyRows[] = {
    {17, 17, &MpegView::PlayKeyProc},  {19, 19, &MpegView::StopKeyProc},   {20, 21, &MpegView::SkipKeyProc},
    {22, 25, &MpegView::SeekKeyProc},  {27, 27, &MpegView::ModeKeyProc},   {29, 29, &MpegView::ModeKeyProc},
    {63, 64, &MpegView::ModeKeyProc},  {28, 28, &MpegView::VideoKeyProc},  {43, 43, &MpegView::VideoKeyProc},
    {45, 46, &MpegView::VideoKeyProc}, {53, 57, &MpegView::VideoKeyProc},  {31, 31, &MpegView::DiscKeyProc},
    {32, 41, &MpegView::DigitKeyProc}, {44, 44, &MpegView::GotoKeyProc},   {47, 48, &MpegView::CursorKeyProc},
    {49, 49, &MpegView::EnterKeyProc}, {50, 50, &MpegView::KeypadKeyProc}, {59, 61, &MpegView::KeypadKeyProc},
    {51, 51, &MpegView::Key51Proc},    {52, 52, &MpegView::MenuKeyProc},
};

// The first row that holds the key wins, and its handler alone decides what each state does. The
// answer is 1 even when the key is dropped, as for a key without a row during video.
BOOL MpegView::KeyHandle(KeyCode key, KeyState state) {
    for (const KeyRow& row : kKeyRows) {
        if (key < row.first || key > row.last) continue;
        (this->*row.proc)(key, state);
        return 1;
    }
    if (InStates(m_byUIState, {kUIStateList, kUIStateAudio})) ToLayout(key, state);
    return 1;
}

// Over the list or audio screen the key goes to the decoder if the mini window is shown or the
// front plays another source, else to the layout. Over pictures and video the path depends on the
// key's origin and on Parked.
void MpegView::PlayKeyProc(KeyCode key, KeyState state) {
    const uint8_t ui = m_byUIState;
    if (InStates(ui, {kUIStateList, kUIStateAudio})) {
        if (m_pHost->IsMiniWinShown()) {
            if (ShortRelease(state)) Decoder(kKeyPlay);
            return;
        }
        CProtocol* protocol = RootProtocol();
        const uint8_t front = protocol ? protocol->GetFrontSource() : 0;
        if (front != 1 && front != 3 && front != 4) {
            // The view serves the rear zone.
            if (ShortRelease(state)) Decoder(kKeyPlay);
        } else if (state == kKeyPress || ShortRelease(state)) {
            ToLayout(key, state);
        }
        return;
    }
    if (!InStates(ui, {kUIStatePicture, kUIStateVideo})) return;
    const uint8_t origin = m_pHost->KeySource();
    // For these origins the length of the hold does not matter: any release is play.
    if (origin != 1 && origin != 3) {
        if (state == kKeyRelease) Decoder(kKeyPlay);
    } else if (!Parked()) {
        if (state == kKeyPress) ToLayout(key, state);
        // Returning here and in the parked branch ends a short press; a long hold goes on to the
        // one-second test below.
        if (ShortRelease(state)) {
            ToLayout(key, state);
            return;
        }
    } else if (ShortRelease(state)) {
        // The parked case sends play with the value 2, where the other paths send 0.
        Decoder(kKeyPlay, 2);
        return;
    }
    // Reached from each origin. The flag is read under the lock and the stop key sent after it is
    // released; the release that follows such a hold is not short, so for origins 1 and 3 it does
    // not also send play.
    if (state == kKeyHeldOneSecond && m_pMPEG) {
        bool touch = false;
        {
            LockGuard guard(m_pMPEG->m_csLock);
            touch = (m_pMPEG->m_dwStatusFlags & kMpegTouchActive) != 0;
        }
        if (touch) Decoder(kKeyStop);
    }
}

void MpegView::StopKeyProc(KeyCode, KeyState state) {
    if (state == kKeyRelease) Decoder(kKeyStop);
}

// A short press skips and a long one winds. Origin 1 forwards plain states, origin 3 has its
// press, hold and release sorted here, and other origins act on any state without waiting for the
// release.
void MpegView::SkipKeyProc(KeyCode key, KeyState state) {
    const uint8_t ui = m_byUIState;
    const uint8_t origin = m_pHost->KeySource();
    const uint16_t repeat = m_pHost->KeyRepeatCount();
    const uint8_t wind = WindKey(key);
    if (InStates(ui, {kUIStateList, kUIStateAudio})) {
        if (!DiscScreen() || (origin != 1 && origin != 3)) {
            Decoder(key);
        } else if (origin == 1) {
            ToLayout(key, state);
        } else if (state == kKeyPress) {
            ToLayout(key, state);
        } else if (state == kKeyHeldTwoSeconds && repeat == 4) {
            ToLayout(wind, kWindStart);
        } else if (ShortRelease(state)) {
            ToLayout(key, kKeyRelease);
        } else if (state == kKeyRelease) {
            ToLayout(wind, kWindEnd);
        }
        return;
    }
    if (!InStates(ui, {kUIStatePicture, kUIStateVideo})) return;
    // Decides the receiver for origins 1 and 3 below: the layout when true, the decoder directly
    // when false.
    const bool moving = VideoPlaying() && !Parked();
    if (origin == 1) {
        if (moving) {
            ToLayout(key, state);
        } else if (state == kKeyRelease) {
            Decoder(key);
            // ShowInfoStrip looks at its second argument for code 1 only, so the 2 here and the
            // other values passed below do not change the strip.
            ShowInfoStrip(key, 2);
        }
    } else if (origin == 3) {
        // Steps come at repeat counts 2, 6, 10 and 14, four apart, and a longer hold adds no more.
        // The first lies at 2 because a release below that count is still a skip.
        const bool windStep = (state == kKeyHeldOneSecond || state == kKeyHeldTwoSeconds) &&
                              (repeat == 2 || repeat == 6 || repeat == 10 || repeat == 14);
        if (state == kKeyPress) {
            if (moving) ToLayout(key, state);
        } else if (windStep) {
            if (moving) {
                ToLayout(wind, kWindStart);
            } else {
                Decoder(wind);
            }
        } else if (ShortRelease(state)) {
            if (moving) {
                ToLayout(key, kKeyRelease);
            } else {
                Decoder(key);
                ShowInfoStrip(key, 0);
            }
        } else if (state == kKeyRelease) {
            // The end of a long hold: the layout is told that winding is over, while the decoder
            // gets the play key, since it was sent wind keys directly.
            if (moving) {
                ToLayout(wind, kWindEnd);
            } else {
                Decoder(kKeyPlay);  // back to normal play
            }
        }
    } else {
        ShowInfoStrip(key, state);
        Decoder(key);
    }
}

// When the default view is not one of the decoder's sources, the UI state is not consulted and the
// key goes straight to the decoder. In all paths held states are dropped; only press and release
// can pass.
void MpegView::SeekKeyProc(KeyCode key, KeyState state) {
    const uint8_t source = m_pHost->DefaultView();
    if (source != 1 && source != 3 && source != 4) {
        if (state == kKeyRelease) Decoder(key);
        return;
    }
    switch (m_byUIState) {
        case kUIStateList:
        case kUIStateAudio:
            if (state == kKeyPress || state == kKeyRelease) ToLayout(key, state);
            break;
        case kUIStateVideo:
            // Parked video takes the key on release only, while otherwise the layout needs both
            // press and release to follow it.
            if (Parked()) {
                if (state == kKeyRelease) Decoder(key);
            } else if (state == kKeyPress || state == kKeyRelease) {
                ToLayout(key, state);
            }
            break;
        default:
            if (state == kKeyRelease) Decoder(key);
            break;
    }
}

void MpegView::ModeKeyProc(KeyCode key, KeyState state) {
    // 63 and 64 are folded onto 30 and 29 first, so the layout, the DVD test and the decoder see
    // one code for each function.
    if (key == 63) key = 30;
    if (key == 64) key = 29;
    if (InStates(m_byUIState, {kUIStateList, kUIStateAudio})) {
        ToLayout(key, state);
    } else if (InStates(m_byUIState, {kUIStatePicture, kUIStateVideo})) {
        // DVD video ignores 29 and 30, whether they came directly or as 64 and 63; key 27 still
        // passes.
        if ((key == 29 || key == 30) && DvdVideo()) return;
        if (state == kKeyRelease) Decoder(key);
    }
}

void MpegView::VideoKeyProc(KeyCode key, KeyState state) {
    if (InStates(m_byUIState, {kUIStatePicture, kUIStateVideo}) && state == kKeyRelease) Decoder(key);
}

void MpegView::CursorKeyProc(KeyCode key, KeyState state) {
    if (state != kKeyRelease) return;
    if (InStates(m_byUIState, {kUIStateList, kUIStateAudio})) {
        Decoder(key);
    } else if (InStates(m_byUIState, {kUIStatePicture, kUIStateVideo}) && DvdVideo()) {
        // Outside a menu and without zoom there is nothing on a DVD picture for the cursor to
        // move, so the key is dropped.
        const bool menuOrZoom = m_pMPEG && (m_pMPEG->m_byMenuState == 1 || m_pMPEG->m_byZoom != 0);
        if (menuOrZoom) Decoder(key);
    }
}

void MpegView::EnterKeyProc(KeyCode key, KeyState state) {
    if (InStates(m_byUIState, {kUIStateList, kUIStateAudio, kUIStateDecoderPicture})) {
        ToLayout(key, state);
        return;
    }
    if (m_byUIState != kUIStateVideo || !DvdVideo() || !m_pMPEG) return;
    if (m_pMPEG->m_byMenuState == 1) {
        {
            LockGuard guard(m_pMPEG->m_csLock);
            // Drops a menu change that has not been polled yet, so PollVideoEvents does not show
            // strip 4 for it. This happens on any state of the key, while the key itself is sent
            // on release only.
            m_pMPEG->m_bMenuChanged = 0;
        }
        // In a DVD menu the enter key is sent as play, 17, and not as 49.
        if (state == kKeyRelease) Decoder(kKeyPlay);
    } else if (m_pHost->IsKeypadShown() && state == kKeyRelease) {
        m_pHost->DvdBarKeyInput(kKeyEnter);
    }
}

// While the keypad is shown it takes only the release of key 50; its other states and keys 59 to
// 61 are swallowed so that the layout behind does not react.
void MpegView::KeypadKeyProc(KeyCode key, KeyState state) {
    if (!m_pHost->IsKeypadShown()) {
        ToLayout(key, state);
    } else if (key == 50 && state == kKeyRelease) {
        m_pHost->DvdBarKeyInput(50);
    }
}

void MpegView::GotoKeyProc(KeyCode key, KeyState state) {
    if (InStates(m_byUIState, {kUIStateList, kUIStateAudio})) {
        // Set before the message, so the view already counts as being in the list, even from the
        // audio screen, when the layout handles the key.
        m_byUIState = kUIStateList;
        ToLayout(key, state);
    } else if (m_byUIState == kUIStateVideo && DvdVideo() && state == kKeyRelease) {
        // Passes the key to the DVD bar only with the disc screen itself in view, navigation not
        // in front, and the video parked.
        if (!m_pHost->IsNaviForground() && m_pHost->ViewID() == 1 && Parked()) m_pHost->DvdBarKeyInput(key);
    }
}

// Digits belong to the layout except over pictures and video. There they need the keypad shown and
// DVD video, and count once, on release.
void MpegView::DigitKeyProc(KeyCode key, KeyState state) {
    if (!InStates(m_byUIState, {kUIStatePicture, kUIStateVideo})) {
        ToLayout(key, state);
    } else if (m_pHost->IsKeypadShown() && state == kKeyRelease && DvdVideo()) {
        m_pHost->DvdBarKeyInput(key);
    }
}

void MpegView::Key51Proc(KeyCode key, KeyState state) {
    if (state != kKeyRelease) return;
    if (m_pHost->IsKeypadShown()) {
        // A shown keypad keeps the key to itself: without DVD video it is dropped and not handed
        // on to the decoder.
        if (DvdVideo()) m_pHost->DvdBarKeyInput(key);
    } else if (InStates(m_byUIState, {kUIStatePicture, kUIStateVideo})) {
        Decoder(key);
    }
}

void MpegView::MenuKeyProc(KeyCode key, KeyState state) {
    if (!InStates(m_byUIState, {kUIStatePicture, kUIStateVideo}) || !DvdVideo() || state != kKeyRelease ||
        !m_pMPEG)
        return;
    {
        LockGuard guard(m_pMPEG->m_csLock);
        // Cleared before the key is sent. Done afterwards, it could wipe out the menu change that
        // the decoder reports in answer to this key.
        m_pMPEG->m_bMenuChanged = 0;
    }
    Decoder(key);
}

void MpegView::DiscKeyProc(KeyCode, KeyState) {
    if (!m_pMPEG) return;
    // Key data 0 puts up the no-disc screen directly; any other value notifies CMPEG and has the
    // state derived anew. On the no-disc path the two locks are taken one after the other, not
    // nested.
    if (m_pHost->KeyData() == 0) {
        {
            LockGuard guard(m_pMPEG->m_csLock);
            m_pMPEG->m_dwStatusFlags |= kMpegDisplayCode;
        }
        m_bRegionError = 0;
        m_byUIState = kUIStateError;
        UIStateChange(kUIStateError, kSubNoDisc);
        m_byListType = 0;
        if (CProtocol* protocol = RootProtocol()) {
            LockGuard guard(protocol->m_csLock);
            protocol->m_SysSettings.dwSysStatus &= ~kSysMpegState1;
        }
        return;
    }
    m_pMPEG->DeviceDisp(1);
    ReDerive();
}

BOOL MpegView::RearKeyHandle(KeyCode key, KeyState state) {
    CProtocol* protocol = RootProtocol();
    const uint8_t rear = protocol ? protocol->GetRearSource() : 0;
    // Without a protocol object the source reads as 0 and leaves here, so the pointer is not null
    // below. From here on the answer is 1, also for a press or hold, which sends nothing.
    if (rear != 1 && rear != 3 && rear != 4) return 0;
    if (state != kKeyRelease) return 1;
    for (const RearKeyRow& row : kRearKeys) {
        if (key < row.first || key > row.last) continue;
        protocol->TxMpegRearRemoteCtr(row.sent != 0 ? row.sent : key);
        break;
    }
    return 1;
}

// --- strips and notices -----------------------------------------------------------------------

BOOL MpegView::ShowInfoStrip(uint32_t code, uint32_t arg) {
    CProtocol* protocol = RootProtocol();
    const uint8_t rear = protocol ? protocol->GetRearSource() : 0;
    // The cheap refusals come first, before any lock is taken. Strips belong to parked video with
    // an overlay, and not while the rear zone plays source 1 or 3.
    if (rear == 1 || rear == 3 || !Parked() || !m_pHost->HasOverlay()) return 0;
    uint8_t media = 0;
    uint8_t sub = 0;
    uint8_t zoom = 0;
    uint8_t menu = 0;
    if (m_pMPEG) {
        // All four fields are copied under one lock, so the strip is chosen from values that
        // belong together.
        LockGuard guard(m_pMPEG->m_csLock);
        media = m_pMPEG->m_byMediaType;
        sub = m_pMPEG->m_byPlaySubState;
        zoom = m_pMPEG->m_byZoom;
        menu = m_pMPEG->m_byMenuState;
    }
    uint32_t strip = 0;
    if (code == 1) {
        // For code 1, arguments 2, 3 and 4 give strips 17, 18 and 19. Argument 6 with sub-state 3
        // gives 22 + 2 = 24, and argument 7 gives 28. Anything else, including a sub-state outside
        // 1 to 4, keeps 255.
        strip = kStripSticky;
        if (arg == 2 || arg == 3 || arg == 4) strip = 17 + (arg - 2);
        if ((arg == 6 || arg == 7) && sub >= 1 && sub <= 4) strip = (arg == 6 ? 22u : 26u) + (sub - 1u);
    } else if (code == 3) {
        // Zoom 0 to 3 gives 34 to 37, 4 gives 38, and larger values share 39.
        strip = zoom <= 3 ? 34u + zoom : (zoom == 4 ? 38u : 39u);
    } else if (code == 4) {
        strip = (media == 1 || media == 3) ? (menu == 1 ? 32u : 33u) : kStripSticky;
    } else {
        for (const CodeRange& r : kPlainStrips)
            if (code >= r.first && code <= r.last) strip = code;
    }
    if (strip == 0) return 0;
    uint32_t sys = 0;
    if (protocol) {
        LockGuard guard(protocol->m_csLock);
        sys = protocol->m_SysSettings.dwSysStatus;
    }
    if (sys & kSysNaviOnTop) return 0;
    // Media 4 and 5 replace strip 11 with 12, so repeat value 2 shows the same strip there as
    // value 3.
    if ((media == 4 || media == 5) && strip == 11) strip = 12;
    m_pHost->RequestInfoStrip(strip, kStripSticky, 1);
    return 1;
}

uint8_t MpegView::OnPlayModeChange(uint8_t mode, uint8_t previous) {
    // The exclusive or leaves the bits that differ. Only the highest group is reported: from 0x02
    // to 0x1A both 0x10 and 0x08 change, and the kind is 4. With no change in the low five bits it
    // stays 255.
    const uint8_t changed = mode ^ previous;
    uint8_t kind = 255;
    if (changed & 0x10) {
        kind = 4;
    } else if (changed & 0x08) {
        kind = 3;
    } else if (changed & 0x07) {
        kind = 2;
    }
    const bool video = VideoPlaying();
    // Without video the layout shows the change; with parked video a strip does, and video that is
    // not parked gets neither.
    if (kind != 255 && !video) Send(kMpegMsgNotice, kind, mode);
    if (!video || !Parked()) return kind;
    if (kind == 2) {
        const uint8_t repeat = mode & 0x07;
        // Value 4 shows strip 49. Value 0 gives 0, which means no strip, yet the repeat flag below
        // is still set.
        uint8_t strip = kRepeatStrips[repeat];
        if (repeat == 0 && pSystemData && pSystemData->m_byModule == 2 && pSystemData->m_byArea == 4)
            strip = kRepeatOffStrip;
        if (strip != 0) ShowInfoStrip(strip, 0);
        SetVideoFlag(kVideoFlagRepeat, 1);
    } else if (kind == 3) {
        ShowInfoStrip((mode & 0x08) ? 13 : 14, 0);
        SetVideoFlag(kVideoFlagModeBit3, 1);
    } else if (kind == 4) {
        ShowInfoStrip((mode & 0x10) ? 15 : 16, 0);
    }
    return kind;
}

void MpegView::OnDecoderNotice() {
    if (VideoPlaying() && Parked()) {
        ShowInfoStrip(45, 0);
    } else {
        Send(kMpegMsgNotice, 5, 0);
    }
    if (m_pMPEG) {
        LockGuard guard(m_pMPEG->m_csLock);
        // Cleared after the notice has been shown or sent, and under the lock because the protocol
        // thread writes to CMPEG.
        m_pMPEG->m_bPlayNotice = 0;
    }
}

void MpegView::PollVideoEvents() {
    if (!m_pMPEG) return;
    CMPEG& m = *m_pMPEG;
    // Each event is taken (read and cleared) under the lock and acted on outside it.
    auto take = [&m](uint8_t& flag) {
        LockGuard guard(m.m_csLock);
        const bool set = flag != 0;
        flag = 0;
        return set;
    };
    // Handled before Parked is read, so the events below are judged after the switch to the error
    // state.
    if (take(m.m_bRegionError)) {
        m_byUIState = kUIStateError;
        m_bRegionError = 1;
        UIStateChange(kUIStateError, kSubRegionError);
    }
    const bool parked = Parked();
    if (take(m.m_bSubtitleChanged)) {
        SetVideoFlag(kVideoFlagSubtitle, 1);
        if (parked) {
            ShowInfoStrip(43, 0);
        } else {
            Send(kMpegMsgSubtitle, 3, 0);
        }
    }
    if (take(m.m_bAudioChanged)) SetVideoFlag(kVideoFlagAudio, 1);
    if (take(m.m_bAngleChanged)) SetVideoFlag(kVideoFlagAngle, 1);
    // The subtitle, audio and angle events above are used up either way. The ones below are left
    // untouched in CMPEG and wait for a poll that finds the video parked.
    if (!parked) return;
    if (take(m.m_bMenuChanged)) {
        SetVideoFlag(kVideoFlagMenu, 1);
        ShowInfoStrip(4, 0);
    }
    if (take(m.m_bZoomChanged)) ShowInfoStrip(3, m.m_byZoom);
    if (take(m.m_bAudioUnsupported)) ShowInfoStrip(47, 0);
    if (take(m.m_bFrameRateUnsupported)) ShowInfoStrip(45, 0);
    if (take(m.m_bResolutionUnsupported)) ShowInfoStrip(46, 0);
}

// --- video flags ------------------------------------------------------------------------------

namespace {

// Indexes 2 and 7 and everything beyond the set do not exist.
bool IsVideoFlag(uint32_t index) {
    // Guards the array too: 8 is the last index of its nine entries.
    return index < kMpegVideoFlagCount && index != 2 && index != 7;
}

}  // namespace

BOOL MpegView::SetVideoFlag(uint32_t index, uint32_t on) {
    // An index outside the set is ignored but still answered with 1, so the caller cannot tell it
    // from success.
    if (!IsVideoFlag(index)) return 1;
    if (m_pMPEG) {
        LockGuard guard(m_pMPEG->m_csLock);
        m_VideoFlags[index] = on ? 1 : 0;
    } else {
        m_VideoFlags[index] = on ? 1 : 0;
    }
    return 1;
}

uint8_t MpegView::GetVideoFlag(uint32_t index) {
    if (!IsVideoFlag(index)) return 0;
    if (!m_pMPEG) return m_VideoFlags[index];
    LockGuard guard(m_pMPEG->m_csLock);
    return m_VideoFlags[index];
}

BOOL MpegView::ClearVideoFlags() {
    for (uint8_t& flag : m_VideoFlags) flag = 0;
    return 1;
}

BOOL MpegView::SubmitParentalCode(uint16_t code) {
    // The four lowest decimal digits, most significant first; nothing of the code is logged.
    const uint16_t digits = code % 10000;
    // The divisor runs through 1000, 100, 10 and 1, then becomes 0 and ends the loop. Code 12345
    // is cut to 2345 and sent as keys 34, 35, 36 and 37; code 7 is sent as 0007, keys 32, 32, 32
    // and 39.
    for (uint16_t divisor = 1000; divisor > 0; divisor /= 10) {
        Decoder(static_cast<uint8_t>(kKeyDigit0 + digits / divisor % 10));
        // Also waits after the last digit, so enter does not follow it at once. The four waits
        // block the calling thread for 2.4 seconds in total.
        platform::os::Sleep(kParentalDigitWaitMs);
    }
    Decoder(kKeyEnter);
    return 1;
}

BOOL MpegView::GotoChapter(uint32_t title, uint32_t chapter) {
    // Without a protocol object the request is dropped, and the answer is 1 all the same.
    if (CProtocol* protocol = RootProtocol()) protocol->TxMpegGotoChapter(title, chapter);
    return 1;
}
