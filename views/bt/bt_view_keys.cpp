// The unit's keys while the Bluetooth view has them. Most keys only hand a code to the layout
// (message 7107 with the key state); the call keys act on the telephone.
#include <algorithm>
#include <iterator>

#include "app/ui/key_globals.h"
#include "protocol/bt/bt_data.h"
#include "views/bt/bt_view.h"
#include "views/bt/bt_view_state.h"

namespace {

// Keys taken in any key state; all others only on release.
constexpr KeyCode kAnyStateKeys[] = {17, 20, 21, 22, 23, 123};
constexpr KeyCode kLastKey = 68;
constexpr uint8_t kKeyOriginAlternate = 3;

// Keys that only pass a code to the layout: keys first to last send code + (key - first).
struct KeyCodeRow {
    KeyCode first;
    KeyCode last;
    uint32_t code;
};
constexpr KeyCodeRow kLayoutKeys[] = {
    {2, 2, 22},   {4, 4, 21},   {32, 41, 1},  {43, 43, 14}, {44, 44, 17},
    {45, 45, 15}, {46, 46, 16}, {50, 50, 20}, {63, 63, 11}, {64, 64, 12},
};

// Keys that pass a code only while Bluetooth audio is connected: {key, code, code with origin 3}.
struct AudioKeyRow {
    KeyCode key;
    uint32_t code;
    uint32_t alternate;
};
constexpr AudioKeyRow kAudioKeys[] = {{17, 23, 23}, {20, 24, 32}, {21, 25, 33}, {22, 30, 30}, {23, 31, 31}};

constexpr uint16_t kCmdAnswerOrRedial = 1011;
constexpr uint16_t kCmdTransfer = 1007;
constexpr uint16_t kCmdDial = 1026;
constexpr uint16_t kCmdHangUp = 1010;

}  // namespace

BOOL BTView::KeyHandle(KeyCode key, KeyState state) {
    const bool anyState =
        std::find(std::begin(kAnyStateKeys), std::end(kAnyStateKeys), key) != std::end(kAnyStateKeys);
    if (!anyState && state != kKeyRelease) return 0;
    if (key == 0 || key > kLastKey || key == 123) return 1;
    auto layout = [&](uint32_t code) { Send(kBTMsgKey, code, state); };
    for (const KeyCodeRow& row : kLayoutKeys) {
        if (key >= row.first && key <= row.last) {
            layout(row.code + (key - row.first));
            return 1;
        }
    }
    for (const AudioKeyRow& row : kAudioKeys) {
        if (key != row.key) continue;
        if (Flag(kBTFlagA2dp)) layout(g_byKeySource == kKeyOriginAlternate ? row.alternate : row.code);
        return 1;
    }
    CBTData* bt = Data();
    switch (key) {
        case 1:  // power off
            SetFlag(kBTFlagReady, false);
            if (bt) bt->BTPowerControl(false);
            SetFlag(kBTFlagPowered, false);
            break;
        case 14:  // phone
            if (m_pHost->ViewID() != kBTViewTelephone) {
                OnBluetoothKey(kCmdAnswerOrRedial, 0, 0);
            } else if (AnyCallStatus({kBTCallIncoming})) {
                layout(18);
            } else if (AnyCallStatus({kBTCallActive})) {
                OnBluetoothKey(kCmdTransfer, 0, 0);
            } else if (g_byDialLen > 0) {
                OnBluetoothKey(kCmdDial, 0, 0);
            }
            if (Page() == 4) OnBluetoothKey(kCmdDial, 0, 0);
            break;
        case 15:  // hang up
            if (AnyCallStatus({0, 1, 2, 3, 4, 5})) {
                if (m_pHost->ViewID() == kBTViewTelephone) {
                    layout(19);
                } else {
                    OnBluetoothKey(kCmdHangUp, 0, 0);
                }
            }
            break;
        case 19:
            layout(Flag(kBTFlagA2dp) ? 26 : 19);
            break;
        case 68:  // answer or end
            if (!bt || !Flag(kBTFlagPhone)) break;
            if (bt->IsCallStatus(kBTCallIncoming)) {
                bt->SendAnswer();
            } else if (AnyCallStatus({0, 1, 2, 3, 5})) {
                bt->SendHangup();
            } else if (g_byDialLen > 0) {
                OnBluetoothKey(kCmdDial, 0, 0);
            }
            break;
        default:
            break;
    }
    return 1;
}
