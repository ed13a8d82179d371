// UI: the audio hand-over between a player source and another audio that takes over (a telephone
// call, the navigation voice, the display switched off), and the play state of the player sources.
#include <span>

#include "app/base/media_face.h"
#include "app/base/view_base.h"
#include "app/ui/ui.h"
#include "protocol/bt/bt_data.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/pandora/pndr_data.h"
#include "protocol/system_data.h"

namespace {

// The sources whose views pause and resume their own playback: disc, SD card, front and rear USB,
// iPod (both ids), Pandora, Bluetooth audio.
constexpr uint8_t kPlayerSources[] = {1, 2, 3, 4, 16, 21, 22, 24};

bool IsPlayerSource(uint8_t source) {
    for (uint8_t s : kPlayerSources) {
        if (s == source) return true;
    }
    return false;
}

// A player's own state code and the one the program answers for it (2 playing, 1 paused); codes not
// listed are answered as they are.
struct PlayStateMapping {
    uint32_t player;
    uint32_t answer;
};
// The disc decoder: 1 and 2 play, 3 is paused.
constexpr PlayStateMapping kDiscPlayStates[] = {{1, 2}, {2, 2}, {3, 1}};
// The docking library (iPod and Pandora): 1 plays, 2 is paused.
constexpr PlayStateMapping kDockedPlayStates[] = {{1, 2}, {2, 1}};

uint32_t MapPlayState(uint32_t state, std::span<const PlayStateMapping> mappings) {
    for (const PlayStateMapping& m : mappings) {
        if (m.player == state) return m.answer;
    }
    return state;
}

}  // namespace

BOOL UI::AudioOffProc(uint32_t ctrl) {
    CSystemData::WriteLog("AudioOffProc( Ctrl = %d ), DefaultID: %d\n", static_cast<int>(ctrl), DefaultView);
    // During a call the audio belongs to the source the call interrupted.
    uint8_t source;
    if (DefaultView == kViewTelephone) {
        source = PhoneReturnView;
    } else {
        source = ctrl == 1 ? DefaultView : AudioTakenView;
    }
    if (IsPlayerSource(source)) {
        if (ViewBase* view = GetSourceView(source)) view->AudioOffProc(ctrl);
    }
    AudioTakenView = ctrl == 1 ? DefaultView : 0;
    return 1;
}

uint32_t UI::GetSourcePlayState(uint8_t source) {
    CSystemData* root = GetSystemDataPointer();
    uint32_t state = 0;
    switch (source) {
        case 1:
        case 3:
        case 4:
            state = DiscPlayState() >> 16;
            return MapPlayState(state, kDiscPlayStates);
        case 2:
            if (MediaFace* media = MediaObject()) state = media->GetPlayState();
            return state;
        case 16:
        case 21:
            if (root && root->m_piPodData) state = root->m_piPodData->GetCurrPlayState();
            return MapPlayState(state, kDockedPlayStates);
        case 22:
            if (root && root->m_pPndrData) {
                state = root->m_pPndrData->GetPlayStatus();
            }
            return MapPlayState(state, kDockedPlayStates);
        case 24:
            if (root && root->m_pBTData) {
                uint8_t player = 0;
                if (root->m_pBTData->GetA2dpPlayerState(&player)) state = player;
            }
            return state;
        default:
            return 0;
    }
}
