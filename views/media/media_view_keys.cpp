// MediaView: the layout's media keys and the unit's keys.
#include <iterator>

#include "app/ui/key_globals.h"
#include "protocol/mcu/protocol.h"
#include "views/media/media_view.h"

namespace {

// xNextPrevious compares g_byKeySource with these two. A key from any other source takes its
// default branch, which acts only on release.
constexpr uint8_t kOriginPanel = 1;
constexpr uint8_t kOriginWheel = 3;

// True at repeat counts 2, 6, 10 and 14, so a wheel key held over a picture acts at most four
// times; 3 or 18 gives false.
bool HoldStep(uint16_t count) {
    return count == 2 || count == 6 || count == 10 || count == 14;
}

}  // namespace

// m_dwWind holds the direction in its low half and the speed in its high half, as xOnWind last
// stored it. A new direction starts at speed 2, the same one goes a step up: 0x00020001 with
// direction 1 gives speed 3. A picture accepts 2 to 4 and sound only 2; past that, Command(1) goes
// out, as from the play key. The new speed isn't stored here, so the next press counts from what
// the library reports.
void MediaView::xWindKey(uint32_t direction) {
    const uint32_t current = m_dwWind & 0xFFFF;
    uint32_t speed = current != direction ? 1 : (m_dwWind >> 16);
    if (speed == 256) speed = 1;
    ++speed;
    const bool allowed = m_byVideoFlag ? (speed >= 1 && speed <= 4) : speed == 2;
    if (allowed) {
        m_pLayer->Command(13, direction, static_cast<int32_t>(speed));
    } else {
        m_pLayer->Command(1, 0, 0);
    }
}

// Serves keys 0 and 1. During a telephone call state 2 can still be left through Command(2), but
// Command(1) is held back, so nothing starts playing over the call.
void MediaView::xKeyPlayPause(uint8_t, uint32_t, bool tel) {
    if (m_byPlayState == 2) {
        m_pLayer->Command(2, 0, 0);
    } else if (!tel) {
        m_pLayer->Command(1, 0, 0);
    }
}

// Key 3 becomes command 4 with event 9, key 2 becomes command 5 with event 10.
void MediaView::xKeyStep(uint8_t key, uint32_t, bool tel) {
    if (tel) return;
    m_byNextPrevious = 1;
    m_pLayer->Command(key == 3 ? 4 : 5, 0, 0);
    xSend(kMediaMsgEvent, key == 3 ? 9 : 10, 0);
}

void MediaView::xKeyWind(uint8_t key, uint32_t, bool tel) {
    if (!tel) xWindKey(key == 4 ? 1 : 2);
}

void MediaView::xKeyStop(uint8_t, uint32_t, bool) {
    if (m_byVideoFlag) {
        // Set before the stop command, because xOnPlayState reads it when state 0 arrives and only
        // then goes back to the list.
        m_byStoppedByUser = 1;
        m_pHost->CloseOsdIfShown();
    }
    m_pLayer->Command(3, 0, 0);
}

void MediaView::xKeyPlayList(uint8_t, uint32_t, bool tel) {
    if (tel) return;
    m_byPlayListMode = m_byPlayListMode ? 0 : 1;
    m_pLayer->Command(11, m_byPlayListMode, 0);
}

// The present mode is read from the library rather than from a member. With a picture no event is
// sent, as xOnRandom shows an icon instead.
void MediaView::xKeyRandom(uint8_t, uint32_t, bool) {
    const int random = m_pLayer->RandomMode() ? 0 : 1;
    m_pLayer->SetRandomMode(random);
    if (!m_byVideoFlag) xSend(kMediaMsgEvent, random ? 5 : 6, 0);
}

void MediaView::xKeyRepeat(uint8_t, uint32_t, bool) {
    static constexpr uint32_t kEvents[] = {13, 11, 12};  // by the new mode
    // The modes run 0, 1, 2 and back to 0. From mode 2 the new mode is 0, which picks event 13.
    const int repeat = (m_pLayer->RepeatMode() + 1) % 3;
    m_pLayer->SetRepeatMode(repeat);
    m_byRepeatMode = static_cast<uint8_t>(repeat);
    xSend(kMediaMsgEvent, kEvents[repeat], 0);
}

// In the list, value 1 goes up one folder and stops at the root. From the audio screen the key
// only changes the state, and no command reaches the player.
void MediaView::xKeyBack(uint8_t, uint32_t value, bool) {
    if (m_nMediaUIStatus == kMediaList && value == 1) {
        if (!m_pLayer->IsRoot()) m_pLayer->Parent();
    } else if (m_nMediaUIStatus == kMediaAudio) {
        xSetState(kMediaList);
        xSend(kMediaMsgState, kMediaList, m_byMediaType);
    }
}

void MediaView::xKeyRoot(uint8_t, uint32_t, bool) {
    m_pLayer->Root();
}

// The value is a row of the list, with folders before files, as in NameAt. With 3 folders, row 1
// enters folder 1 and row 4 plays file 1. The subtraction can't wrap, since the first test has
// ruled out rows below dirs.
void MediaView::xKeyEntry(uint8_t, uint32_t value, bool) {
    const uint32_t dirs = m_pLayer->ChildDirectoryCount();
    if (value < dirs) {
        m_pLayer->EnterChild(value);
    } else if (value - dirs < m_pLayer->FileCount(0)) {
        m_pLayer->Command(6, value - dirs, 0);
    }
}

void MediaView::xKeyPlayFolder(uint8_t, uint32_t value, bool) {
    m_pLayer->PlayFolder();
    // Only the view's own states may come from the layout.
    if (value == kMediaIdle || value == kMediaList || value == kMediaVideo || value == kMediaNoMedium ||
        value == kMediaAudio) {
        xSetState(static_cast<uint8_t>(value));
        xSend(kMediaMsgState, value, m_byMediaType);
    }
}

void MediaView::xKeySeek(uint8_t, uint32_t value, bool) {
    const uint32_t duration = m_pLayer->Duration();
    // A duration of 0 means there is no limit to check against, so the position is passed on as it
    // is.
    if (duration && value > duration) return;  // past the end of the file
    // Times are kept from the layout until xOnTimeResume, so the bar isn't pulled back by reports
    // from before the jump.
    m_byTimeReports = 0;
    m_pLayer->Command(7, value, 0);
}

// The media keys 0 to 17; 8, 15 and 16 do nothing.
const MediaView::KeyHandler MediaView::s_keyTable[kMediaKeyCount] = {
    &MediaView::xKeyPlayPause,
    &MediaView::xKeyPlayPause,
    &MediaView::xKeyStep,
    &MediaView::xKeyStep,
    &MediaView::xKeyWind,
    &MediaView::xKeyWind,
    &MediaView::xKeyStop,
    &MediaView::xKeyPlayList,
    nullptr,
    &MediaView::xKeyRandom,
    &MediaView::xKeyRepeat,
    &MediaView::xKeyBack,
    &MediaView::xKeyRoot,
    &MediaView::xKeyEntry,
    &MediaView::xKeyPlayFolder,
    nullptr,
    nullptr,
    &MediaView::xKeySeek,
};

// Both the script's SetMpuMediaKey and KeyHandle come through here. A key past the table or with
// an empty entry still beeps but does nothing else.
void MediaView::MediaKey(uint8_t key, uint32_t value) {
    const KeyHandler handler = key < kMediaKeyCount ? s_keyTable[key] : nullptr;
    if (handler) (this->*handler)(key, value, m_pHost->Status().telAudio);
    m_pHost->TxBeep(0);
}

BOOL MediaView::xToLayout(KeyCode key, KeyState state) {
    xSend(kMediaMsgKey, key, state);
    return 1;
}

void MediaView::xStepKey(KeyCode key) {
    xIcon(key == 20 ? 20 : 21);
    MediaKey(key == 20 ? 3 : 2, 0);
}

// With another default view the step goes out at once, whatever the source or state. Otherwise the
// source decides, then whether there is a picture and whether the vehicle is parked: over a parked
// picture the view acts itself, elsewhere it mostly passes the key to the layout.
BOOL MediaView::xNextPrevious(KeyCode key, KeyState state) {
    const uint8_t step = key == 20 ? 3 : 2;
    if (m_pHost->DefaultView() != kMediaViewId) {
        MediaKey(step, 0);
        return 1;
    }
    const bool parked = xParked(m_pHost->Status());
    const KeyCode wind = key == 20 ? 22 : 23;
    const uint16_t count = g_KeyRepeatCount;
    switch (g_byKeySource) {
        case kOriginPanel:
            if (!m_byVideoFlag || !parked) return xToLayout(key, state);
            if (state == kKeyRelease) xStepKey(key);
            return 1;
        case kOriginWheel:
            if (m_byVideoFlag) {
                if (state == kKeyPress && !parked) return xToLayout(key, state);
                if (state >= kKeyHeldOneSecond && HoldStep(count)) {
                    if (parked) {
                        // Each hold step raises the speed through xWindKey. If the library reports
                        // each change in between, counts 2, 6 and 10 give speeds 2, 3 and 4, and
                        // count 14 returns to Command(1).
                        MediaKey(key == 20 ? 4 : 5, 0);
                    } else {
                        xSend(kMediaMsgKey, wind, 6);
                    }
                } else if (state == kKeyRelease && count >= 2) {
                    if (parked) {
                        // Ends the winding: xOnWind has set the play state to 1, so key 0 sends
                        // Command(1) and not Command(2).
                        MediaKey(0, 0);
                    } else {
                        xSend(kMediaMsgKey, wind, 7);
                    }
                } else if (state == kKeyRelease) {
                    if (parked) {
                        xStepKey(key);
                    } else {
                        xSend(kMediaMsgKey, key, kKeyRelease);
                    }
                }
                return 1;
            }
            if (state == kKeyPress) return xToLayout(key, state);
            // Without a picture the layout does the winding: 6 starts it at count 4, and a release
            // after a hold sends 7.
            if (state == kKeyHeldTwoSeconds && count == 4) {
                xSend(kMediaMsgKey, wind, 6);
            } else if (state == kKeyRelease) {
                xSend(kMediaMsgKey, count >= 2 ? wind : key, count >= 2 ? 7 : kKeyRelease);
            }
            return 1;
        default:
            // A touch or the panel's own keys: one step per release.
            if (state == kKeyRelease) xStepKey(key);
            return 1;
    }
}

// Every branch answers 1. Parked state and picture flag are read once, before the switch.
BOOL MediaView::KeyHandle(KeyCode key, KeyState state) {
    const bool parked = xParked(m_pHost->Status());
    const bool video = m_byVideoFlag != 0;
    switch (key) {
        case 1:
            // Cleared before Exit, since OnMediaCallback sets it again on code 17; clearing it
            // afterwards could wipe out that answer.
            if (m_pHost->DefaultView() == kMediaViewId) m_byExitDone = 0;
            m_pLayer->Exit(0);
            return 1;
        case 17:
        case 18:
            if (m_pHost->DefaultView() != kMediaViewId) {
                MediaKey(0, 0);
            } else if (!video) {
                if (state == kKeyPress || state == kKeyRelease) xToLayout(key, state);
            } else if (parked) {
                if (state == kKeyRelease && g_KeyRepeatCount < 2) {
                    MediaKey(1, 0);
                } else if (state == kKeyHeldOneSecond) {
                    // If the count is 1 when the hold arrives, this makes it 2, so the release
                    // that follows doesn't also toggle play after the stop.
                    ++g_KeyRepeatCount;
                    MediaKey(6, 0);
                }
            } else if (state == kKeyPress) {
                xToLayout(key, state);
            } else if (state == kKeyRelease) {
                // When not parked, a long press stops on release, not during the hold.
                if (g_KeyRepeatCount >= 2) {
                    MediaKey(6, 0);
                } else {
                    xToLayout(key, state);
                }
            }
            return 1;
        case 19:
            if (state == kKeyRelease) MediaKey(6, 0);
            return 1;
        case 20:
        case 21:
            return xNextPrevious(key, state);
        case 22:
        case 23:
            if (video && parked) {
                if (state == kKeyRelease) MediaKey(key == 22 ? 4 : 5, 0);
            } else if (state == kKeyPress || state == kKeyRelease) {
                // Hold states are dropped here; the layout gets 1 for the press and 8 for the
                // release.
                xSend(kMediaMsgKey, key, state == kKeyPress ? 1 : 8);
            }
            return 1;
        case 27:
        case 30:
            if (!video) return xToLayout(key, state);
            if (state == kKeyRelease) MediaKey(key == 27 ? 10 : 7, 0);
            return 1;
        case 29:
            if (video) return 1;
            return xToLayout(key, state);
        default:
            return xToLayout(key, state);
    }
}
