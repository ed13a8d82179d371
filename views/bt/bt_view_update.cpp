// The 100 ms update: each message flag the library raised becomes its layout message, in table order;
// the flag is cleared before its message is read, so that a change meanwhile raises it again.
#include <iterator>

#include "platform/os/recursive_lock.h"
#include "protocol/bt/bt_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "views/bt/bt_view.h"
#include "views/bt/bt_view_state.h"

namespace {

// Completion is announced for lists 0 to 4, one more than the lists 0 to 3 that g_byBTPBList can
// show.
constexpr uint8_t kPhoneBookLists = 5;
constexpr uint32_t kMiniWinKindAudio = 9;
constexpr uint8_t kStatusShortMax = 127;
constexpr uint8_t kStatusSeconds = 3;
// As a 32-bit word this is 0xFFFFFFFF, the same bits as the script's -1 for a list that is not
// known.
constexpr uint32_t kNotKnown = static_cast<uint32_t>(-1);

enum class Msg : uint8_t {
    Page,
    ListsComplete,
    ListCount,
    PairedCount,
    Zero,
    StatusCode,
    Mute,
    Transfer,
    Microphone,
    SearchIndex,
    Inquiry,
    CallState,
    PlayerState,
    Downloaded,
    PhoneDownloads,
};

// Ties a library flag to the layout message it causes. Rows share a Msg when only the flag and the
// id differ, as the five Zero rows do.
struct FlagRow {
    int flag;
    uint32_t id;
    Msg msg;
};
constexpr FlagRow kFlagMessages[] = {
    {9, 7100, Msg::Page},
    {11, 7120, Msg::ListsComplete},
    {10, 7101, Msg::ListCount},
    {12, 7102, Msg::PairedCount},
    {14, 7104, Msg::Zero},
    {16, 7105, Msg::Zero},
    {17, 7106, Msg::Zero},
    {18, 7108, Msg::StatusCode},
    {19, 7109, Msg::Mute},
    {27, 7121, Msg::Transfer},
    {20, 7112, Msg::Microphone},
    {23, 7111, Msg::SearchIndex},
    {13, 7113, Msg::Inquiry},
    {21, 7115, Msg::Zero},
    {15, 7116, Msg::CallState},
    {24, 7117, Msg::Zero},
    {25, 7118, Msg::PlayerState},
    {22, 7119, Msg::Downloaded},
    {28, 7124, Msg::PhoneDownloads},
};
static_assert(std::size(kFlagMessages) == 19);
// Takes the place of the row's 7113 while an inquiry is running.
constexpr uint32_t kMsgInquiryRunning = 7114;

uint32_t ListCount(CBTData& bt, uint8_t list) {
    int total = 0;
    if (!bt.IsPBCompleted(list) || !bt.GetPBTotal(list, &total)) return kNotKnown;
    return static_cast<uint32_t>(total);
}

}  // namespace

void BTView::UpdateView() {
    CBTData* bt = Data();
    if (!bt) return;
    for (const FlagRow& row : kFlagMessages) {
        if (!bt->GetBluetoothFlag(row.flag)) continue;
        bt->SetBluetoothFlag(row.flag, false);
        switch (row.msg) {
            case Msg::Page:
                Send(row.id, Page());
                break;
            case Msg::ListsComplete:
                // One flag covers all the lists, so each complete list gets its own message,
                // including those announced before.
                for (uint8_t list = 0; list < kPhoneBookLists; ++list) {
                    if (bt->IsPBCompleted(list)) Send(row.id, list);
                }
                break;
            case Msg::ListCount:
                Send(row.id, ListCount(*bt, g_byBTPBList));
                break;
            case Msg::PairedCount: {
                uint8_t total = 0;
                uint32_t count = kNotKnown;
                // The same three cases as in the script's GetPairListCount: the total, 0 for known
                // empty, or not known.
                if (Flag(kBTFlagPairedValid)) {
                    count = bt->GetPairedListTotal(&total) ? total : kNotKnown;
                } else if (Flag(kBTFlagPairedEmpty)) {
                    count = 0;
                }
                Send(row.id, count);
                break;
            }
            case Msg::Zero:
                Send(row.id, 0);
                break;
            case Msg::StatusCode: {
                uint8_t code = 0;
                bt->GetStatusIndCode(&code);
                Send(row.id, code);
                // Code 127 sets three seconds and code 128 sets 0, so the higher codes start no
                // countdown.
                g_byBTStatusTimer = code > kStatusShortMax ? 0 : kStatusSeconds;
                break;
            }
            case Msg::Mute:
                // The flag is already cleared, so a mute change outside an active call is dropped,
                // not kept for later. 1 means that the microphone is open, as in GetBTMuteState.
                if (CallState() == kBTCallActive) Send(row.id, Flag(kBTFlagMicMute) ? 0 : 1);
                break;
            case Msg::Transfer:
                if (CallState() == kBTCallActive) Send(row.id, Flag(kBTFlagTransfer) ? 1 : 0);
                break;
            case Msg::Microphone: {
                uint16_t settings = 0;
                if (CProtocol* protocol = RootProtocol()) {
                    // The guard ends with this block, so this lock is released before the message
                    // is sent.
                    platform::os::LockGuard guard(protocol->m_csLock);
                    settings = protocol->m_SysSettings.wBTSettings;
                }
                Send(row.id, (settings >> 3) & 1);
                break;
            }
            case Msg::SearchIndex: {
                int index = 0;
                bt->GetRetIndexBySearch(&index);
                Send(row.id, static_cast<uint32_t>(index));
                break;
            }
            case Msg::Inquiry: {
                uint8_t total = 0;
                bt->GetInquiryDevTotal(&total);
                // Both messages carry the library's device total; the id tells whether the inquiry
                // is still running.
                Send(Flag(kBTFlagInquiry) ? kMsgInquiryRunning : row.id, total);
                break;
            }
            case Msg::CallState:
                // This row sends two values: whether there are several calls, then the call state.
                Send(row.id, bt->IsMultiCalls() ? 1 : 0, static_cast<uint32_t>(CallState()));
                break;
            case Msg::PlayerState:
                Send(row.id, PlayerState());
                // A player change also asks the host to refresh the mini window, which the other
                // rows do not.
                m_pHost->SetMiniWinRefresh(kMiniWinKindAudio);
                break;
            case Msg::Downloaded: {
                int count = 0;
                bt->GetPBSyncingCount(g_byBTPBList, &count);
                Send(row.id, static_cast<uint32_t>(count));
                break;
            }
            case Msg::PhoneDownloads:
                Send(row.id, static_cast<uint32_t>(bt->GetMePBDownLoadNum()));
                break;
        }
    }
}
