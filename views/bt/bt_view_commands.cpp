// The command executor of "OnBluetoothKey": one row per code with its handler and its key-beep rule.
#include <iterator>
#include <span>

#include "platform/os/recursive_lock.h"
#include "protocol/bt/bt_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "views/bt/bt_view.h"
#include "views/bt/bt_view_state.h"

using platform::os::LockGuard;

// Done: the command ran (beep 0). Refused: the library or a condition refused it (beep 1). The
// Answer0 forms also answer 0; the Silent forms give no beep at all.
enum class BTView::Result : uint8_t { Done, Refused, RefusedAnswer0, Silent, SilentAnswer0 };

namespace {

// ByResult gives tone 0 for Done and tone 1 for a refusal. Always0 gives tone 0 even when the
// handler refused. A Silent result suppresses the tone in either case.
enum class Beep : uint8_t { ByResult, Always0, None };

// Bits of the one word wBTSettings, so each must stay a distinct single bit.
constexpr uint16_t kBTSettingPower = 1u << 0;
constexpr uint16_t kBTSettingAutoConnect = 1u << 1;
constexpr uint16_t kBTSettingAutoAnswer = 1u << 2;
constexpr uint16_t kBTSettingMicrophone = 1u << 3;
constexpr uint8_t kBTSettingsGroup = 1;
constexpr uint8_t kMcuKeySeekTrack = 167;
constexpr uint8_t kStatusConnectPhone = 135;
constexpr uint8_t kStatusConnectAudio = 140;
constexpr uint8_t kSyncAllLists = 4;
constexpr size_t kEntryNumberMax = 32;

using Result = BTView::Result;

Result Ok(bool ok) {
    return ok ? Result::Done : Result::Refused;
}

// Without a protocol root all settings read as off. The lock is held just for the copy.
uint16_t BTSettings() {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return 0;
    LockGuard guard(protocol->m_csLock);
    return protocol->m_SysSettings.wBTSettings;
}

}  // namespace

// A row stores a pointer to a member function, so each handler in the table must have the same (a,
// b) signature even if it ignores both.
struct BTView::Command {
    uint16_t code;
    Result (BTView::*run)(uint32_t a, uint32_t b);
    Beep beep;
};

// The codes run from 1000 to 1052 without a gap. The count check catches a lost row but not a
// doubled code; of two rows with the same code the first would win.
std::span<const BTView::Command> BTView::Commands() {
    using C = BTView;
    // clang-format off
    static constexpr Command kCommands[] = {
    {1000, &C::Power, Beep::Always0},          {1001, &C::Group, Beep::ByResult},
    {1002, &C::Connect, Beep::ByResult},       {1003, &C::Delete, Beep::ByResult},
    {1004, &C::Select, Beep::ByResult},        {1005, &C::PhoneBookList, Beep::ByResult},
    {1006, &C::Disconnect, Beep::ByResult},    {1007, &C::Transfer, Beep::ByResult},
    {1008, &C::MicMute, Beep::ByResult},       {1009, &C::Swap, Beep::ByResult},
    {1010, &C::HangUp, Beep::ByResult},        {1011, &C::AnswerOrRedial, Beep::ByResult},
    {1012, &C::PadKey, Beep::ByResult},        {1013, &C::RemoveLast, Beep::Always0},
    {1014, &C::ClearBuffer, Beep::Always0},    {1015, &C::TogglePower, Beep::Always0},
    {1016, &C::AutoConnect, Beep::Always0},    {1017, &C::AutoAnswer, Beep::Always0},
    {1018, &C::MemPin, Beep::ByResult},        {1019, &C::ClearPin0, Beep::ByResult},
    {1020, &C::ClearPin1, Beep::ByResult},     {1021, &C::SendPin, Beep::ByResult},
    {1022, &C::PlayPause, Beep::ByResult},     {1023, &C::Next, Beep::ByResult},
    {1024, &C::Previous, Beep::ByResult},      {1025, &C::Stop, Beep::ByResult},
    {1026, &C::Dial, Beep::ByResult},          {1027, &C::Back, Beep::ByResult},
    {1028, &C::DialEntry, Beep::Always0},      {1029, &C::AskDownload, Beep::Always0},
    {1030, &C::Nothing, Beep::None},           {1031, &C::Nothing, Beep::None},
    {1032, &C::Nothing, Beep::None},           {1033, &C::Confirm, Beep::ByResult},
    {1034, &C::Cancel, Beep::Always0},         {1035, &C::Refuse, Beep::ByResult},
    {1036, &C::Refuse, Beep::ByResult},        {1037, &C::PrevPage, Beep::Always0},
    {1038, &C::SyncCancel, Beep::ByResult},    {1039, &C::DunPage, Beep::Always0},
    {1040, &C::Refuse, Beep::ByResult},        {1041, &C::Accept, Beep::Always0},
    {1042, &C::Focus, Beep::Always0},          {1043, &C::SubPage, Beep::Always0},
    {1044, &C::DialIndex, Beep::ByResult},     {1045, &C::AlphaSearch, Beep::ByResult},
    {1046, &C::Microphone, Beep::Always0},     {1047, &C::InquiryStart, Beep::ByResult},
    {1048, &C::InquiryStop, Beep::ByResult},   {1049, &C::Pair, Beep::ByResult},
    {1050, &C::RefreshInquiry, Beep::ByResult}, {1051, &C::FastForward, Beep::ByResult},
    {1052, &C::FastBack, Beep::ByResult},
};
    // clang-format on
    static_assert(std::size(kCommands) == 53);
    return kCommands;
}

// The handler runs before the tone, as the tone may depend on its result. A plain Refused still
// answers 1 and is only heard; code 1002 with no paired device gives RefusedAnswer0, so tone 1 and
// answer 0. An unknown code does nothing and answers 1 without a tone.
BOOL BTView::OnBluetoothKey(uint16_t code, uint32_t a, uint32_t b) {
    for (const Command& row : Commands()) {
        if (row.code != code) continue;
        const Result r = (this->*row.run)(a, b);
        const bool silent = r == Result::Silent || r == Result::SilentAnswer0;
        if (!silent && row.beep == Beep::Always0) m_pHost->TxBeep(0);
        if (!silent && row.beep == Beep::ByResult) m_pHost->TxBeep(r == Result::Done ? 0 : 1);
        return r == Result::RefusedAnswer0 || r == Result::SilentAnswer0 ? 0 : 1;
    }
    return 1;
}

void BTView::SendSettingsGroup() {
    if (CProtocol* protocol = RootProtocol()) protocol->TxMcuSetSettingReq(kBTSettingsGroup, 0);
}

// Changes one bit and keeps the others: 0101 with bit 0010 switched on becomes 0111. The inner
// scope releases the lock before the settings group is sent.
void BTView::SetBTSetting(uint16_t bit, bool on) {
    if (CProtocol* protocol = RootProtocol()) {
        LockGuard guard(protocol->m_csLock);
        uint16_t& word = protocol->m_SysSettings.wBTSettings;
        word = static_cast<uint16_t>(on ? word | bit : word & ~bit);
    }
    SendSettingsGroup();
}

// Returns the new state through now, so the caller can hand the library the same value: a set bit
// gives false.
void BTView::ToggleBTSetting(uint16_t bit, bool& now) {
    now = (BTSettings() & bit) == 0;
    SetBTSetting(bit, now);
}

Result BTView::Power(uint32_t a, uint32_t) {
    CBTData* bt = Data();
    // A value of 0 and a failed start end alike: page 1 is shown and the command counts as done.
    // Nothing is switched off here; TogglePower does that.
    if (a == 0 || !bt || !bt->BTPowerControl(true)) {
        ShowPage(1);
        return Result::Done;
    }
    // The flags and the stored setting follow only after the library accepted the power-on, so a
    // failed start leaves them unchanged.
    SetFlag(kBTFlagPowered, true);
    SetFlag(kBTFlagReady, true);
    SetBTSetting(kBTSettingPower, true);
    bt->SetPowerOnSetting(true);
    if (Page() != 2) bt->SetViewType(2);
    Send(kBTMsgPage, Page());
    return Result::Done;
}

Result BTView::Group(uint32_t a, uint32_t) {
    if (!Flag(kBTFlagReady)) return Result::Refused;
    // Must be stored before the call below, which reads the mode to choose the page.
    g_byBTViewMode = static_cast<uint8_t>(a);
    ChooseGroupPage();
    Send(kBTMsgPage, Page());
    return Result::Done;
}

// With a = 1 the device selected in g_byBTDeviceIndex is connected, in the way the mode asks for;
// any other value retries the device last operated on.
Result BTView::Connect(uint32_t a, uint32_t) {
    CBTData* bt = Data();
    if (!bt) return Result::Refused;
    if (a == 1) {
        if (g_byBTViewMode <= 1) {
            // A connection already being made, or an empty paired list, is a refusal the layout
            // has to hear of, hence the answer 0. The library's own refusal below gives only the
            // tone.
            if (Flag(kBTFlagConnecting) || PairedListEmpty()) return Result::RefusedAnswer0;
            if (!bt->SendConnectDeviceCmd(1, g_byBTDeviceIndex)) return Result::Refused;
            // The code is stored before its flag is raised, so that whoever reacts to the flag
            // finds the new code.
            bt->SetStatusIndCode(g_byBTViewMode == 1 ? kStatusConnectAudio : kStatusConnectPhone);
            SetFlag(kBTFlagStatusCode, true);
            return Result::Done;
        }
        if (g_byBTViewMode == 2) return Ok(bt->SendConnectDeviceCmd(2, g_byBTDeviceIndex));
        return Result::Refused;
    }
    if (Flag(kBTFlagConnecting) || PairedListEmpty()) return Result::RefusedAnswer0;
    bt->SendRetryConnect(CurrentOpDevice());
    return Result::Done;
}

Result BTView::Delete(uint32_t, uint32_t) {
    CBTData* bt = Data();
    if (!bt || !bt->SendDeleteDeviceCmd(g_byBTDeviceIndex)) return Result::Refused;
    // Only page 2 asks for the list to be refreshed.
    if (Page() == 2) SetFlag(kBTFlagPairedList, true);
    return Result::Done;
}

Result BTView::Select(uint32_t a, uint32_t) {
    // Kept even if the library refuses the selection; Connect, Disconnect, Delete and Confirm act
    // on this index later.
    g_byBTDeviceIndex = static_cast<uint8_t>(a);
    CBTData* bt = Data();
    return Ok(bt && bt->SendDeviceSelected(g_byBTDeviceIndex));
}

Result BTView::PhoneBookList(uint32_t a, uint32_t) {
    // Lists 0 to 3 exist, and they need a connected telephone. Opening list 0 also resets the
    // missed-call count.
    if (a > 3 || !Flag(kBTFlagPhone)) return Result::Refused;
    g_byBTPBList = static_cast<uint8_t>(a);
    if (a == 0) {
        if (CBTData* bt = Data()) bt->ResetMissedCount();
    }
    ShowPage(4);
    return Result::Done;
}

Result BTView::Disconnect(uint32_t, uint32_t) {
    CBTData* bt = Data();
    if (!bt || g_byBTViewMode > 2) return Result::Refused;
    // Modes 0 and 1 share connection kind 1; mode 2 uses kind 2.
    return Ok(bt->SendDisconnectDeviceCmd(g_byBTViewMode == 2 ? 2 : 1, g_byBTDeviceIndex));
}

Result BTView::Transfer(uint32_t, uint32_t) {
    CBTData* bt = Data();
    if (!bt || !Flag(kBTFlagPhone) || !bt->IsCallActive()) return Result::Refused;
    // Each press reverses the direction: with the flag clear it is set and 1 is sent, with the
    // flag set it is cleared and 0 is sent.
    const bool toPhone = !Flag(kBTFlagTransfer);
    SetFlag(kBTFlagTransfer, toPhone);
    return Ok(bt->SendTransfer(toPhone ? 1 : 0));
}

Result BTView::MicMute(uint32_t, uint32_t) {
    CBTData* bt = Data();
    // Muting needs the transfer flag set as well as an active call. The mute flag is only read
    // here to send its opposite.
    if (!bt || !Flag(kBTFlagPhone) || !bt->IsCallActive() || !Flag(kBTFlagTransfer)) return Result::Refused;
    return Ok(bt->SendMicMute(Flag(kBTFlagMicMute) ? 0 : 1));
}

Result BTView::Swap(uint32_t, uint32_t) {
    CBTData* bt = Data();
    return Ok(bt && bt->SendSwap());
}

Result BTView::HangUp(uint32_t, uint32_t) {
    CBTData* bt = Data();
    return Ok(bt && Flag(kBTFlagPhone) && bt->SendHangup());
}

Result BTView::AnswerOrRedial(uint32_t, uint32_t) {
    CBTData* bt = Data();
    if (!bt || !Flag(kBTFlagPhone)) return Result::Refused;
    // Answering is tested before the page, so on page 7 an incoming call is answered and not
    // overridden by a redial. On other pages the key is refused when no call waits.
    if (bt->IsCallStatus(kBTCallIncoming) || bt->IsCallStatus(kBTCallWaiting)) return Ok(bt->SendAnswer());
    if (Page() == 7) return Ok(bt->SendReDial());
    return Result::Refused;
}

// b chooses the target: 0 is the telephone pad, 1 the search letters, and other values do nothing
// without a tone.
Result BTView::PadKey(uint32_t a, uint32_t b) {
    if (b == 0) {
        CBTData* bt = Data();
        if (!bt || a > 12 || !Flag(kBTFlagPhone)) return Result::Refused;
        // Values 0 to 9 are the digits, so 7 gives the character '7'; 10, 11 and 12 are the three
        // signs.
        const char c = a == 10 ? '*' : a == 11 ? '#' : a == 12 ? '+' : static_cast<char>('0' + a);
        // During an active call the key goes out at once as a tone and does not enter the dial
        // buffer.
        if (bt->IsCallStatus(kBTCallActive)) return Ok(bt->SendExtDial(c));
        BTDialAppend(c);
        return Result::Done;
    }
    if (b == 1) {
        // Letters A to Z and the space; anything else would land past the alphabet.
        if (a > 26) return Result::Refused;
        // For example 2 gives C and 26 the space. The append's own answer decides between done and
        // refused.
        return Ok(BTAlphaAppend(a == 26 ? ' ' : static_cast<char>('A' + a)));
    }
    return Result::Silent;
}

Result BTView::RemoveLast(uint32_t, uint32_t b) {
    // b names the buffer, 0 for the number and 1 for the letters; another value changes nothing
    // but still counts as done. ClearBuffer follows the same rule.
    if (b == 0) BTDialRemoveLast();
    if (b == 1) BTAlphaRemoveLast();
    return Result::Done;
}

Result BTView::ClearBuffer(uint32_t, uint32_t b) {
    if (b == 0) BTDialClear();
    if (b == 1) BTAlphaClear();
    return Result::Done;
}

Result BTView::TogglePower(uint32_t, uint32_t) {
    bool on = false;
    ToggleBTSetting(kBTSettingPower, on);
    if (CBTData* bt = Data()) {
        bt->SetPowerOnSetting(on);
        // Only switching off acts on the module at once. Switching on just stores the setting
        // here; Power is the command that starts the module.
        if (!on) bt->BTPowerControl(false);
    }
    return Result::Done;
}

Result BTView::AutoConnect(uint32_t a, uint32_t) {
    // The setting is kept in two places, the unit's settings word and the library, and both must
    // get the same value. AutoAnswer does the same.
    SetBTSetting(kBTSettingAutoConnect, a != 0);
    if (CBTData* bt = Data()) bt->SetAutoConnectSetting(a != 0);
    return Result::Done;
}

Result BTView::AutoAnswer(uint32_t a, uint32_t) {
    SetBTSetting(kBTSettingAutoAnswer, a != 0);
    if (CBTData* bt = Data()) bt->SetAutoAnswerSetting(a != 0);
    return Result::Done;
}

Result BTView::MemPin(uint32_t a, uint32_t) {
    CBTData* bt = Data();
    return Ok(bt && bt->MemPinCode(static_cast<uint8_t>(a)));
}

Result BTView::ClearPin0(uint32_t, uint32_t) {
    CBTData* bt = Data();
    return Ok(bt && bt->ClearPinCode(0));
}

Result BTView::ClearPin1(uint32_t, uint32_t) {
    CBTData* bt = Data();
    return Ok(bt && bt->ClearPinCode(1));
}

Result BTView::SendPin(uint32_t, uint32_t) {
    CBTData* bt = Data();
    // A PIN is sent only once the module is ready.
    return Ok(bt && Flag(kBTFlagReady) && bt->SendPINCodeCmd(nullptr));
}

Result BTView::PlayerKey(bool (CBTData::*key)(), uint8_t mcuKey) {
    CProtocol* protocol = RootProtocol();
    // While the telephone has the audio channel the key is swallowed: nothing is sent, a pause
    // owed to the user stays owed, and the result is Done.
    if (protocol && protocol->IsCurrentTelAudioChannel()) return Result::Done;
    // The user's own choice: a pause of ours is no longer to be undone.
    m_resume.owed = false;
    // A key of 0 means there is nothing to tell the unit. Next and Previous pass one, and it goes
    // out before the library's command.
    if (mcuKey && protocol) protocol->TxMcuKeyReq(mcuKey, 1);
    CBTData* bt = Data();
    return Ok(bt && (bt->*key)());
}

Result BTView::PlayPause(uint32_t, uint32_t) {
    return PlayerKey(&CBTData::SendPlayPause, 0);
}

Result BTView::Next(uint32_t, uint32_t) {
    return PlayerKey(&CBTData::SendNext, kMcuKeySeekTrack);
}

Result BTView::Previous(uint32_t, uint32_t) {
    return PlayerKey(&CBTData::SendPrevious, kMcuKeySeekTrack);
}

Result BTView::Stop(uint32_t, uint32_t) {
    return PlayerKey(&CBTData::SendStop, 0);
}

Result BTView::FastForward(uint32_t, uint32_t) {
    return PlayerKey(&CBTData::SendFastForward, 0);
}

Result BTView::FastBack(uint32_t, uint32_t) {
    return PlayerKey(&CBTData::SendFastBack, 0);
}

Result BTView::Dial(uint32_t, uint32_t) {
    CBTData* bt = Data();
    if (!bt || !bt->SendNumberToDial(reinterpret_cast<const uint8_t*>(g_szBTDialBuffer), g_byDialLen)) {
        return Result::Refused;
    }
    // Cleared only after the library took the number, so a refused one stays in the buffer for
    // another try.
    BTDialClear();
    return Result::Done;
}

// The pages form a small tree: 16 leads to 4 and 4 to 3, while 7 leads to the page of the current
// mode. That page needs its link; without it the paired list on page 2 is shown.
Result BTView::Back(uint32_t, uint32_t) {
    switch (Page()) {
        case 4:
            // The focus is reset on leaving the list, so it does not carry over to the next one
            // opened.
            g_dwBTPBFocus = 0;
            ShowPage(3);
            return Result::Done;
        case 16:
            ShowPage(4);
            return Result::Done;
        case 7:
            if (g_byBTViewMode == 0) {
                ShowPage(Flag(kBTFlagPhone) ? 3 : 2);
            } else if (g_byBTViewMode == 1) {
                ShowPage(Flag(kBTFlagA2dp) ? 10 : 2);
            } else {
                // In the other modes the page stays, and its message is only repeated.
                Send(kBTMsgPage, Page());
            }
            return Result::Done;
        default:
            return Result::Refused;
    }
}

Result BTView::DialEntry(uint32_t a, uint32_t b) {
    CBTData* bt = Data();
    if (!bt || !Flag(kBTFlagPhone)) return Result::Silent;
    // Only list 3 uses b, as the number within the entry; the other lists pass 255 instead.
    const uint8_t number = g_byBTPBList == 3 ? static_cast<uint8_t>(b) : 255;
    const char16_t* text = bt->GetPBInfo(g_byBTPBList, 1, static_cast<int>(a), number);
    std::string digits;
    // Characters outside ASCII are skipped, and text beyond 32 characters is cut, where DialNumber
    // would refuse it. A null text gives no digits. The limit also keeps the length within a byte.
    for (const char16_t* p = text; p && *p && digits.size() < kEntryNumberMax; ++p) {
        if (*p < 0x80) digits += static_cast<char>(*p);
    }
    bt->SendNumberToDial(reinterpret_cast<const uint8_t*>(digits.data()),
                         static_cast<uint8_t>(digits.size()));
    return Result::Done;
}

Result BTView::AskDownload(uint32_t, uint32_t) {
    if (!Flag(kBTFlagPhone)) return Result::SilentAnswer0;
    CBTData* bt = Data();
    // The present page is stored before page 11 is raised, because Cancel on page 11 goes back to
    // it through ReturnPrevPage.
    if (bt) bt->SetPrevViewType(Page());
    if (Page() != 11) RaisePage(11);
    return Result::Done;
}

Result BTView::Nothing(uint32_t, uint32_t) {
    return Result::Silent;
}

Result BTView::Confirm(uint32_t, uint32_t) {
    CBTData* bt = Data();
    if (!bt) return Result::Refused;
    // The page showing the question decides what is confirmed: 11 starts the phone book download,
    // 17 deletes the selected device and 18 returns to the previous page. Elsewhere there is
    // nothing to confirm.
    switch (Page()) {
        case 11:
            return Ok(bt->PBSyncConfirm(kSyncAllLists));
        case 17:
            return Ok(bt->SendDeleteDeviceCmd(g_byBTDeviceIndex));
        case 18:
            return Ok(ReturnPrevPage());
        default:
            return Result::Refused;
    }
}

Result BTView::Cancel(uint32_t, uint32_t) {
    if (Page() == 11) {
        ReturnPrevPage();
    } else if (Page() == 17) {
        // Page 17 goes to the paired list directly, not through the stored previous page. On pages
        // other than 11 and 17 the command changes nothing.
        RaisePage(2);
    }
    return Result::Done;
}

// Serves codes that are known but not carried out: they give tone 1, yet the layout gets answer 1,
// as for any plain refusal.
Result BTView::Refuse(uint32_t, uint32_t) {
    return Result::Refused;
}

Result BTView::PrevPage(uint32_t, uint32_t) {
    ReturnPrevPage();
    return Result::Done;
}

Result BTView::SyncCancel(uint32_t, uint32_t) {
    CBTData* bt = Data();
    return Ok(bt && bt->PBSyncCancel());
}

Result BTView::DunPage(uint32_t, uint32_t) {
    if (CBTData* bt = Data()) bt->SetPrevViewType(Page());
    // Unlike AskDownload this uses ShowPage, so the page message leaves within the command and
    // does not wait for UpdateView.
    if (Page() != 14) ShowPage(14);
    return Result::Done;
}

Result BTView::Accept(uint32_t, uint32_t) {
    return Result::Done;
}

Result BTView::Focus(uint32_t a, uint32_t b) {
    // Packs two 16-bit values into one word, a on top: a = 2 and b = 5 give 0x00020005.
    g_dwBTPBFocus = a << 16 | (b & 0xFFFF);
    return Result::Done;
}

Result BTView::SubPage(uint32_t, uint32_t) {
    if (Page() != 16) RaisePage(16);
    return Result::Done;
}

Result BTView::DialIndex(uint32_t a, uint32_t b) {
    CBTData* bt = Data();
    return Ok(bt && bt->SendDialByNumberIdx(static_cast<int>(a), static_cast<uint8_t>(b)));
}

Result BTView::AlphaSearch(uint32_t, uint32_t) {
    CBTData* bt = Data();
    // Here a refused search is reported and the letters stay for correction. The length is not
    // tested first, unlike in PhoneBookSearch, so an empty buffer is left to the library to judge.
    if (!bt || !bt->PBSearchByAlpha(reinterpret_cast<const uint8_t*>(g_szBTAlphaBuffer), g_byAlphaLen)) {
        return Result::Refused;
    }
    BTAlphaClear();
    return Result::Done;
}

Result BTView::Microphone(uint32_t, uint32_t) {
    bool on = false;
    ToggleBTSetting(kBTSettingMicrophone, on);
    if (CBTData* bt = Data()) bt->SetBTMicSetting(on);
    // Raised after the library has the new setting, so that a reader of the flag does not find the
    // old state.
    SetFlag(kBTFlagMicState, true);
    return Result::Done;
}

Result BTView::InquiryStart(uint32_t, uint32_t) {
    CBTData* bt = Data();
    return Ok(bt && bt->SendDeviceInquiryCmd(true));
}

Result BTView::InquiryStop(uint32_t, uint32_t) {
    CBTData* bt = Data();
    return Ok(bt && bt->SendDeviceInquiryCmd(false));
}

Result BTView::Pair(uint32_t a, uint32_t b) {
    CBTData* bt = Data();
    return Ok(bt && bt->SendDevicePair(static_cast<uint8_t>(a), static_cast<int>(b)));
}

Result BTView::RefreshInquiry(uint32_t, uint32_t) {
    CBTData* bt = Data();
    return Ok(bt && bt->SendRefreshDeviceInquiry());
}
