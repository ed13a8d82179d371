// The script object "BTView": the Bluetooth screens' 75 script methods. Each checks its argument count
// and answers from the module library's face; a query that fails answers its failure value. A text of
// the library is valid only until the library's next call, so each text method keeps its own copy.
#include <cstdint>
#include <iterator>
#include <string>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/script/shared_script_methods.h"
#include "app/ui/ui.h"
#include "platform/os/recursive_lock.h"
#include "protocol/bt/bt_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "views/bt/bt_view.h"
#include "views/bt/bt_view_state.h"

namespace {

// Given to GetPBInfo in place of a number index when a name is wanted, and for the numbers of
// lists other than kListSeveralNumbers.
constexpr uint8_t kNoNumberIndex = 255;
// In this list an entry can hold more than one number, so the script's second argument picks one
// and GetBTNumberEntriesSize counts them.
constexpr uint8_t kListSeveralNumbers = 3;
// Kept apart from 0, so that the script can tell a list still loading from one known to be empty.
constexpr int32_t kNotKnown = -1;

// Null while the program has no UI object. The two methods that need the view then return 0
// without writing an answer, as for a wrong argument count.
BTView* View() {
    return g_pUI ? g_pUI->BTObject() : nullptr;
}

// May be null, so callers test it before use, either directly or through ListCount and InList,
// which treat null as a list that is not known.
CBTData* Bt() {
    return BTView::Data();
}

BOOL Int(ScriptValue* result, int32_t value) {
    return ScriptAnswer(result, value);
}

// Copies the library's text into the method's own answer buffer; "" for none.
BOOL Text(ScriptValue* result, std::u16string& answer, const char16_t* text) {
    // The pointer handed on is that of the copy. Callers pass a static string, so it stays valid
    // until the same method answers again.
    answer = text ? text : u"";
    return ScriptAnswerText(result, answer.c_str());
}

// A text of the library without arguments.
template <const char16_t* (CBTData::*kText)()>
BOOL TextMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    // A wrong count returns 0 before result is touched. The static below exists once for each
    // instantiation, so the PIN code and the software version do not overwrite each other's text.
    if (argc != 0) return 0;
    static std::u16string answer;
    CBTData* bt = Bt();
    return Text(result, answer, bt ? (bt->*kText)() : nullptr);
}

template <int kFlag>
BOOL FlagMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return Int(result, BTView::Flag(kFlag) ? 1 : 0);
}

// A byte through an out-parameter; kFail when the query fails.
template <bool (CBTData::*kQuery)(uint8_t*), int32_t kFail>
BOOL ByteMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    uint8_t value = 0;
    CBTData* bt = Bt();
    // The && binds tighter than the ?:, so the query has returned before value is read. kFail
    // covers both a missing library and a query that returns false, whatever it wrote to value.
    return Int(result, bt && (bt->*kQuery)(&value) ? value : kFail);
}

template <bool (CBTData::*kQuery)()>
BOOL BoolMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CBTData* bt = Bt();
    return Int(result, bt && (bt->*kQuery)() ? 1 : 0);
}

// The argument count is still checked, so a call with an argument returns 0 and not the constant.
template <int32_t kValue>
BOOL Constant(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return Int(result, kValue);
}

// Reads the settings word under the protocol's lock. The return value is copied before the guard
// is destroyed; without a protocol all bits read as 0.
uint16_t BTSettings() {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return 0;
    platform::os::LockGuard guard(protocol->m_csLock);
    return protocol->m_SysSettings.wBTSettings;
}

// Entries of the list, or -1 while it is incomplete or the query fails.
int32_t ListCount(CBTData* bt, uint8_t list) {
    int total = 0;
    // Completion is asked first, so the total of a list still being loaded is not reported as
    // final. A complete list without entries gives 0, not kNotKnown.
    if (!bt || !bt->IsPBCompleted(list) || !bt->GetPBTotal(list, &total)) return kNotKnown;
    return total;
}

// With a total of 5 the entries 0 to 4 pass. A missing library or an unfinished list gives a total
// of -1, which no entry from 0 up is below. So true also guarantees that bt is not null, and the
// name and number methods rely on this.
bool InList(CBTData* bt, int32_t entry) {
    const int32_t total = ListCount(bt, g_byBTPBList);
    return entry >= 0 && entry < total;
}

BOOL OnBluetoothKey(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 3) return 0;
    BTView* view = View();
    if (!view) return 0;
    return Int(result, view->OnBluetoothKey(ScriptValueToWord(argv[0]), ScriptValueToUInt(argv[1]),
                                            ScriptValueToUInt(argv[2])));
}

BOOL SetBTViewType(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const uint32_t page = ScriptValueToUInt(argv[0]);
    CBTData* bt = Bt();
    // The page is compared at full width before the cast: 18 is the last page accepted, 19 answers
    // 0, and 256 is refused instead of being cut to page 0.
    return Int(result, bt && page < kBTPageCount && bt->SetViewType(static_cast<uint8_t>(page)) ? 1 : 0);
}

BOOL GetBTViewType(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CBTData* bt = Bt();
    return Int(result, bt ? bt->GetViewType() : 0);
}

BOOL GetBTViewMode(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return Int(result, g_byBTViewMode);
}

// Passes on the sync mode's own value, not reduced to 0 or 1, although the name reads like a
// yes-or-no question.
BOOL IsHandlePBSync(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CBTData* bt = Bt();
    return Int(result, bt ? bt->GetPBSyncMode() : 0);
}

BOOL GetBTDeviceIconType(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    uint8_t icon = 0;
    CBTData* bt = Bt();
    // The failure value is 1 here, unlike the 0 of DeviceInfo, so a device whose icon cannot be
    // read answers icon type 1.
    return Int(result, bt && bt->GetDeviceIcon(ScriptValueToByte(argv[0]), &icon) ? icon : 1);
}

BOOL SetBTDeviceIconType(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    CBTData* bt = Bt();
    return Int(result,
               bt && bt->SetDeviceIcon(ScriptValueToByte(argv[0]), ScriptValueToByte(argv[1])) ? 1 : 0);
}

// Answers the connected device's number counted from 1, with 0 for none. It also moves
// g_byBTDeviceIndex, counted from 0, to that device: id 3 gives index 2, and GetDeviceName may
// later read the paired list there.
BOOL GetBTCurrConnectDevID(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    uint8_t id = 0;
    CBTData* bt = Bt();
    // A failed query could have written to id, so it is put back to 0, the value for no device.
    if (!bt || !bt->GetCurConnectDevID(&id)) id = 0;
    // No connected device keeps the picked one: index 255 would reach the device commands.
    if (id != 0) g_byBTDeviceIndex = static_cast<uint8_t>(id - 1);
    return Int(result, id);
}

BOOL GetMaxPariedDevice(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    // Module 2 with area 3 gives 5, module 2 with area 4 gives 3. Without the system data the
    // smaller number is answered.
    const bool five = pSystemData && pSystemData->m_byModule == 2 && pSystemData->m_byArea != 1 &&
                      pSystemData->m_byArea != 4;
    return Int(result, five ? 5 : 3);
}

// Three states are kept apart: the valid flag gives the library's total, the empty flag gives 0,
// and neither gives -1. The valid flag wins if both are set. UpdateView derives its paired-count
// message in the same way, so the two must be changed together.
BOOL GetPairListCount(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CBTData* bt = Bt();
    int32_t count = kNotKnown;
    uint8_t total = 0;
    if (BTView::Flag(kBTFlagPairedValid)) {
        count = bt && bt->GetPairedListTotal(&total) ? total : kNotKnown;
    } else if (BTView::Flag(kBTFlagPairedEmpty)) {
        count = 0;
    }
    return Int(result, count);
}

BOOL GetPairListItem(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    static std::u16string answer;
    CBTData* bt = Bt();
    // Item 0 is the same one that GetDeviceName takes as the device's name; a null from the
    // library becomes an empty text.
    return Text(result, answer, bt ? bt->GetPairedListInfo(0, ScriptValueToByte(argv[0])) : nullptr);
}

BOOL GetCurrentPairedID(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CBTData* bt = Bt();
    return Int(result, bt ? bt->GetCurrentPairedID() : 0);
}

// Puts the list focus, both talk times and the search letters back to their start. Unlike
// BTResetViewState it leaves the dial buffer alone, so a number being typed survives.
BOOL InitBTConnection(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    g_dwBTPBFocus = 0;
    g_BTTalkTime.Clear();
    g_BTTalkTimeSecond.Clear();
    BTAlphaClear();
    return Int(result, 1);
}

BOOL GetBTDevInd(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CBTData* bt = Bt();
    // Profile 1 is also the one GetBTMuteState requires; GetA2DPConnectionInd reads profile 3 in
    // the same way.
    return Int(result, bt && bt->GetBTProfileState(1) ? 1 : 0);
}

BOOL GetDeviceName(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    static std::u16string answer;
    CBTData* bt = Bt();
    // The page group and its connection flag must agree: group 0 needs the phone flag, group 1 the
    // A2DP flag. Group 2 has no case here and gets an empty text.
    const bool shown = (g_byBTViewMode == 0 && BTView::Flag(kBTFlagPhone)) ||
                       (g_byBTViewMode == 1 && BTView::Flag(kBTFlagA2dp));
    if (!bt || !shown) return Text(result, answer, nullptr);
    const char16_t* name = bt->GetCurrDevName();
    // The picked device's paired-list name stands in when there is no current name. This second
    // library call is made only after the first gave null, so it cannot spoil a text still needed.
    if (!name) name = bt->GetPairedListInfo(0, g_byBTDeviceIndex);
    return Text(result, answer, name);
}

BOOL GetPhoneBookListCount(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return Int(result, ListCount(Bt(), g_byBTPBList));
}

// The script names the list here, so it can ask about a list other than the one on the screen.
BOOL GetPBCompleted(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CBTData* bt = Bt();
    return Int(result, bt && bt->IsPBCompleted(ScriptValueToByte(argv[0])) ? 1 : 0);
}

BOOL GetPhoneBookListName(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    static std::u16string answer;
    CBTData* bt = Bt();
    const int32_t entry = ScriptValueToWord(argv[0]);
    if (!InList(bt, entry)) return Text(result, answer, nullptr);
    return Text(result, answer, bt->GetPBInfo(g_byBTPBList, 0, entry, kNoNumberIndex));
}

BOOL GetPhoneBookListNumber(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    static std::u16string answer;
    CBTData* bt = Bt();
    const int32_t entry = ScriptValueToWord(argv[0]);
    if (!InList(bt, entry)) return Text(result, answer, nullptr);
    // For list 3, arguments 4 and 1 become GetPBInfo(3, 1, 4, 1), number index 1 of entry 4. For
    // list 1 the same arguments become GetPBInfo(1, 1, 4, 255). The second parameter is 1 for a
    // number and 0 for a name.
    const uint8_t number = g_byBTPBList == kListSeveralNumbers ? ScriptValueToByte(argv[1]) : kNoNumberIndex;
    return Text(result, answer, bt->GetPBInfo(g_byBTPBList, 1, entry, number));
}

BOOL GetBTPhoneBookNumbersType(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    uint8_t type = 0;
    CBTData* bt = Bt();
    const bool ok = bt && bt->GetPBNumberType(ScriptValueToInt(argv[0]), ScriptValueToByte(argv[1]), &type);
    return Int(result, ok ? type : 0);
}

BOOL GetBTNumberEntriesSize(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    uint8_t count = 0;
    CBTData* bt = Bt();
    // The list is tested first, so the library is not asked about lists without several numbers.
    // The reset below drops anything a failed query left in count.
    if (g_byBTPBList != kListSeveralNumbers || !bt ||
        !bt->GetPBNumberSize(ScriptValueToInt(argv[0]), &count)) {
        count = 0;
    }
    return Int(result, count);
}

template <uint8_t kItem>
BOOL CallHistory(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    // Item 0 is the date and item 1 the time, as the table below pairs them. Each instantiation
    // has its own text, so fetching the time leaves the date's text intact.
    if (argc != 1) return 0;
    static std::u16string answer;
    CBTData* bt = Bt();
    return Text(result, answer,
                bt ? bt->GetCallHistoryDateTime(g_byBTPBList, ScriptValueToInt(argv[0]), kItem) : nullptr);
}

template <uint8_t kItem>
BOOL CurrentCall(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    static std::u16string answer;
    CBTData* bt = Bt();
    return Text(result, answer, bt ? bt->GetCurrCallInfo(kItem) : nullptr);
}

// The member pointer picks hours, minutes or seconds, so the script makes three calls for a full
// time. The second call's g_BTTalkTimeSecond is not read here.
template <uint8_t BTTalkTime::*kField>
BOOL TalkTime(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CBTData* bt = Bt();
    // With several calls and one of them waiting, the clock answers 0:00:00, though g_BTTalkTime
    // itself keeps its value.
    if (bt && bt->IsMultiCalls() && bt->IsCallStatus(kBTCallWaiting)) return Int(result, 0);
    return Int(result, g_BTTalkTime.*kField);
}

BOOL GetMissedCallNoDisplayCount(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    int count = 0;
    CBTData* bt = Bt();
    return Int(result, bt && bt->GetCurrMissedCount(&count) ? count : 0);
}

BOOL GetBTMicGainValue(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    int gain = 0;
    CBTData* bt = Bt();
    return Int(result, bt && bt->GetMicGainSetting(&gain) ? gain : 0);
}

BOOL SetBTMicGainValue(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CBTData* bt = Bt();
    return Int(result, bt && bt->SetMicGainSetting(ScriptValueToInt(argv[0])) ? 1 : 0);
}

BOOL GetBTPhoneBookType(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return Int(result, g_byBTPBList);
}

BOOL GetBTMuteState(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CBTData* bt = Bt();
    // 1 means that the microphone is open: profile 1 is up, a call is active and the mute flag is
    // clear. A muted call and no call both answer 0. The mute message of UpdateView has the same
    // sense, 1 for not muted.
    const bool on = bt && bt->GetBTProfileState(1) && bt->IsCallActive() && !BTView::Flag(kBTFlagMicMute);
    return Int(result, on ? 1 : 0);
}

BOOL GetBTPBListFocus(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return Int(result, static_cast<int32_t>(g_dwBTPBFocus));
}

BOOL GetBTAudioSettingVal(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    uint8_t value = 0;
    CBTData* bt = Bt();
    const bool ok = bt && bt->GetAudioSetting(ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1]), &value);
    return Int(result, ok ? value : 0);
}

BOOL SetBTAudioSettingVal(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    CBTData* bt = Bt();
    return Int(result,
               bt && bt->SetAudioSetting(ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1])) ? 1 : 0);
}

BOOL GetBTMicrophoneState(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    // Bit 3 of the settings word is the microphone: 8 (binary 1000) gives 1 and 7 (binary 0111)
    // gives 0. UpdateView takes the same bit for its microphone message.
    return Int(result, (BTSettings() >> 3) & 1);
}

template <uint8_t kItem>
BOOL DeviceInfo(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    uint8_t value = 0;
    CBTData* bt = Bt();
    // The table below uses item 2 for the signal and item 1 for the battery. A failed query
    // answers 0.
    return Int(result, bt && bt->GetBluetoothDevInfo(kItem, &value) ? value : 0);
}

BOOL GetA2DPConnectionInd(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CBTData* bt = Bt();
    return Int(result, bt && bt->GetBTProfileState(3) ? 1 : 0);
}

template <uint8_t kItem>
BOOL PlayerInfo(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    static std::u16string answer;
    CBTData* bt = Bt();
    // Items 0, 1 and 2 are title, artist and album, each with its own static text, so a script can
    // read all three in turn.
    return Text(result, answer, bt ? bt->GetA2dpPlayerInfo(kItem) : nullptr);
}

BOOL GetBTInquiryDeviceName(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    static std::u16string answer;
    CBTData* bt = Bt();
    return Text(result, answer, bt ? bt->GetInquiryDevInfo(ScriptValueToByte(argv[0]), 0) : nullptr);
}

BOOL PhoneBookSearch(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    BTView* view = View();
    // The call goes through the view, so without one the method returns 0 and writes no result.
    if (!view) return 0;
    return Int(result, view->PhoneBookSearch(ScriptValueToString(argv[0])));
}

BOOL GetAlphaStatus(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CBTData* bt = Bt();
    return Int(result, bt && bt->GetAlphaStatus(ScriptValueToInt(argv[0])) ? 1 : 0);
}

BOOL SetConnectPosition(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    // Remembered in the shared state, where GetConnectPosition reads it back; nothing is sent to
    // the library here.
    g_byBTConnectPosition = ScriptValueToByte(argv[0]);
    return Int(result, 1);
}

BOOL GetConnectPosition(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return Int(result, g_byBTConnectPosition);
}

BOOL GetIncomingPairID(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CBTData* bt = Bt();
    return Int(result, bt ? bt->GetIncomingPairID() : 0);
}

BOOL SendIncomingPairCommand(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    CBTData* bt = Bt();
    return Int(result, bt && bt->SendIncomingPairCommand(ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1]))
                           ? 1
                           : 0);
}

BOOL GetA2DPPlayerID(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CBTData* bt = Bt();
    return Int(result, bt ? bt->GetA2DPPlayerID() : 0);
}

// The same number that UpdateView sends with its phone-downloads message, so a screen can also ask
// for it between messages.
BOOL GetMePBDownLoadNum(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CBTData* bt = Bt();
    return Int(result, bt ? bt->GetMePBDownLoadNum() : 0);
}

// In the order of their registration.
constexpr ScriptMethodRegistrar kBTViewMethods[] = {
    {u"OnBluetoothKey", &OnBluetoothKey},
    {u"SetBTViewType", &SetBTViewType},
    {u"GetBTViewType", &GetBTViewType},
    {u"GetBTViewMode", &GetBTViewMode},
    {u"IsHandlePBSync", &IsHandlePBSync},
    {u"GetBTDeviceIconType", &GetBTDeviceIconType},
    {u"SetBTDeviceIconType", &SetBTDeviceIconType},
    {u"GetBTCurrOpDevID", &ByteMethod<&CBTData::GetCurOpDevID, 0>},
    {u"GetBTCurrConnectDevID", &GetBTCurrConnectDevID},
    {u"GetMaxPariedDevice", &GetMaxPariedDevice},
    {u"GetPairListCount", &GetPairListCount},
    {u"GetPairListItem", &GetPairListItem},
    {u"GetCurrentPairedID", &GetCurrentPairedID},
    {u"InitBTConnection", &InitBTConnection},
    {u"GetBTDevInd", &GetBTDevInd},
    {u"GetDeviceName", &GetDeviceName},
    {u"GetPhoneBookListCount", &GetPhoneBookListCount},
    {u"GetPBCompleted", &GetPBCompleted},
    {u"GetPhoneBookListName", &GetPhoneBookListName},
    {u"GetPhoneBookListNumber", &GetPhoneBookListNumber},
    {u"GetBTPhoneBookNumbersType", &GetBTPhoneBookNumbersType},
    {u"GetBTNumberEntriesSize", &GetBTNumberEntriesSize},
    {u"GetCallHistoryDate", &CallHistory<0>},
    {u"GetCallHistoryTime", &CallHistory<1>},
    {u"GetCurrentHFPName", &CurrentCall<0>},
    {u"GetCurrentHFPNumber", &CurrentCall<1>},
    {u"GetCurrentHFPCallIndex", &ByteMethod<&CBTData::GetActiveCallIndex, 0>},
    {u"GetTalkingTimeHours", &TalkTime<&BTTalkTime::hours>},
    {u"GetTalkingTimeMinutes", &TalkTime<&BTTalkTime::minutes>},
    {u"GetTalkingTimeSeconds", &TalkTime<&BTTalkTime::seconds>},
    {u"GetMissedCallNoDisplayCount", &GetMissedCallNoDisplayCount},
    {u"GetBTPowerState", &FlagMethod<kBTFlagReady>},
    {u"GetAutoConnectState", &FlagMethod<kBTFlagAutoConnect>},
    {u"GetAutoAnswerState", &FlagMethod<kBTFlagAutoAnswer>},
    {u"GetBTPinCode", &TextMethod<&CBTData::GetPinCodeOnSettings>},
    {u"GetBTMicGainValue", &GetBTMicGainValue},
    {u"SetBTMicGainValue", &SetBTMicGainValue},
    {u"GetBTPhoneBookType", &GetBTPhoneBookType},
    {u"GetBTMuteState", &GetBTMuteState},
    {u"GetBTPBListFocus", &GetBTPBListFocus},
    {u"GetBTAudioSettingVal", &GetBTAudioSettingVal},
    {u"SetBTAudioSettingVal", &SetBTAudioSettingVal},
    {u"GetBTDeviceVersion", &TextMethod<&CBTData::GetSoftwareVer>},
    {u"GetBTMicrophoneState", &GetBTMicrophoneState},
    {u"GetBTDeviceSignal", &DeviceInfo<2>},
    {u"GetBTDeviceBattery", &DeviceInfo<1>},
    {u"GetA2DPConnectionInd", &GetA2DPConnectionInd},
    {u"GetA2DPPlayState", &ByteMethod<&CBTData::GetA2dpPlayerState, 0>},
    {u"GetA2DPInfoOfTitle", &PlayerInfo<0>},
    {u"GetA2DPInfoOfArtist", &PlayerInfo<1>},
    {u"GetA2DPInfoOfAlbum", &PlayerInfo<2>},
    {u"GetBTInquiryDeviceTotal", &ByteMethod<&CBTData::GetInquiryDevTotal, 0>},
    {u"GetBTInquiryDeviceName", &GetBTInquiryDeviceName},
    {u"PhoneBookSearch", &PhoneBookSearch},
    {u"GetAlphaStatus", &GetAlphaStatus},
    {u"SetConnectPosition", &SetConnectPosition},
    {u"GetConnectPosition", &GetConnectPosition},
    {u"GetIncomingPairName", &TextMethod<&CBTData::GetIncomingPairName>},
    {u"GetIncomingPairID", &GetIncomingPairID},
    {u"SendIncomingPairCommand", &SendIncomingPairCommand},
    {u"IsMultiCalls", &BoolMethod<&CBTData::IsMultiCalls>},
    {u"GetSSPNumerict", &TextMethod<&CBTData::GetSSPNumerict>},
    {u"GetTranferStatus", &FlagMethod<kBTFlagTransfer>},
    {u"GetA2DPPlayerID", &GetA2DPPlayerID},
    {u"GetMePBDownLoadNum", &GetMePBDownLoadNum},
    {u"GetDUNStatus", &FlagMethod<kBTFlagDunReady>},
    {u"GetRasStatus", &ScriptMethodReturnFalse},
    {u"GetDUNAPN", &ScriptMethodReturnFalse},
    {u"GetDUNNumber", &ScriptMethodReturnFalse},
    {u"GetBTOutputPower", &Constant<1>},
    {u"IsBtHasMicSwitch", &Constant<1>},
    {u"GetBTFreqNumber", &ScriptMethodReturnFalse},
    {u"IsBTFreqDisplay", &ScriptMethodReturnFalse},
    {u"IsDUNSupport", &ScriptMethodReturnFalse},
    {u"SendTestCommand", &ScriptMethodReturnTrueArg2},
};
// A row added or removed must change this number. Scripts call the methods by these names, so a
// spelling such as GetMaxPariedDevice or GetTranferStatus is part of the interface and has to
// stay.
static_assert(std::size(kBTViewMethods) == 75);

// Built during static initialisation; kBTViewMethods is constexpr and has its values by then,
// whatever the order of the source files.
EnrolledScriptObject g_btViewScript{u"BTView", kBTViewMethods};

}  // namespace
