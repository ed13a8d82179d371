// The script object "TvView": the TV screen's 37 script methods. Every index the layout passes is
// checked against the list's stored total (at most 256 entries) before an entry is read: an index
// past it answers 0 or a null string and sends nothing.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/ui/ui.h"
#include "osd/bars/dvbt_bar.h"
#include "osd/manager/draw_control.h"
#include "osd/manager/string_table.h"
#include "protocol/dvbt/dvbt_data.h"
#include "protocol/system_data.h"
#include "views/tv/tv_view.h"

namespace {

// The next four codes go out with kDvbtKindSetting and a channel number; the two kRequest codes
// after them go out with kDvbtKindRequest and ask for a list again.
constexpr uint8_t kCodeSelect = 32;
constexpr uint8_t kCodeDelete = 64;
constexpr uint8_t kCodeFavAdd = 80;
constexpr uint8_t kCodeFavRemove = 83;
constexpr uint8_t kRequestAllList = 85;
constexpr uint8_t kRequestFavList = 86;
constexpr uint8_t kFlagDisplay = 5;
// GetCurrChannelNum answers this when the current channel is not in the asked list, since 0 and
// above are valid indexes.
constexpr int32_t kNotInList = -2;
// Country indexes run from 0 to 14; GetCountryTotal answers this count and GetCountryName gives an
// empty text from 15 on.
constexpr uint8_t kCountryNames = 15;

TvView* View() {
    return g_pUI ? g_pUI->TvObject() : nullptr;
}

CDVBTData* Data() {
    return TvView::Data();
}

// Limits the stored total to the range 0 to kDvbtListSize, so that index checks built on it never
// let through an index of kDvbtListSize or more. A stored total of -1 counts as 0.
int32_t Total(const CDVBTData& dvbt, bool favourites) {
    const int32_t total = favourites ? dvbt.m_dwFavListTotal : dvbt.m_dwAllListTotal;
    return std::clamp<int32_t>(total, 0, kDvbtListSize);
}

// The channel number of entry index, or nothing when the index lies past the stored entries.
bool EntryNumber(const CDVBTData& dvbt, bool favourites, int32_t index, uint32_t* number) {
    // Each list is bounded by its own total: with 3 favourites and 40 channels, index 3 fails for
    // the favourites but is good for the full list. On failure number is left as the caller set
    // it.
    if (index < 0 || index >= Total(dvbt, favourites)) return false;
    *number = favourites ? dvbt.m_adwFavList[index] : dvbt.m_adwScanLCN[index];
    return true;
}

// Compares channel numbers, not positions, as the same channel can sit at different indexes in the
// two lists. Slots past the total are not looked at.
bool InFavourites(const CDVBTData& dvbt, uint32_t number) {
    const int32_t total = Total(dvbt, true);
    return std::find(dvbt.m_adwFavList, dvbt.m_adwFavList + total, number) != dvbt.m_adwFavList + total;
}

// A text of the on-screen display's language into buffer (the program's own table without one).
const char16_t* LoadText(uint32_t textId, char16_t* buffer) {
    std::u16string text;
    if (const CDDrawControl* osd = CDDrawControl::PeekInstance()) {
        text = osd->LoadOsdText(textId);
    } else {
        text = std::u16string(LoadProgramString(textId));
    }
    // Leaves room for the terminator: with kTvTextMax at 260, a text of 300 units is cut to 259
    // and the zero goes to index 259. The buffer must therefore hold kTvTextMax units.
    const size_t length = std::min<size_t>(text.size(), kTvTextMax - 1);
    std::copy_n(text.begin(), length, buffer);
    buffer[length] = 0;
    return buffer;
}

BOOL Int(ScriptValue* result, int32_t value) {
    return ScriptAnswer(result, value);
}

// Shared by the SelectChannel and SearchChannel methods. A list value other than 0 means the
// favourites. The index is turned into a channel number first, so a bad index neither moves the
// remembered selection nor sends a command; the answer is the number sent, or 0.
BOOL SelectChannel(uint8_t list, int32_t index, ScriptValue* result) {
    CDVBTData* dvbt = Data();
    uint32_t number = 0;
    if (!dvbt || !EntryNumber(*dvbt, list != 0, index, &number)) return Int(result, 0);
    if (TvView* view = View()) {
        view->m_byLastList = list;
        view->m_nLastIndex = index;
    }
    dvbt->Send_DVBT_Cmd(kDvbtKindSetting, kCodeSelect, 2, static_cast<int32_t>(number));
    return Int(result, static_cast<int32_t>(number));
}

// Sends code with the number of all-channel entry index, then request; false past the list.
bool SendForEntry(int32_t index, uint8_t code, uint8_t request, uint32_t requestLen) {
    CDVBTData* dvbt = Data();
    uint32_t number = 0;
    if (!dvbt || !EntryNumber(*dvbt, false, index, &number)) return false;
    // The change is sent before the list request, so the list asked for is the one after the
    // change.
    dvbt->Send_DVBT_Cmd(kDvbtKindSetting, code, 2, static_cast<int32_t>(number));
    dvbt->Send_DVBT_Cmd(kDvbtKindRequest, request, requestLen, 0);
    // false also stands for missing module data, so after true the callers may use Data() without
    // a test.
    return true;
}

// index counts in the all-channel list even though the favourites are changed: a channel at
// position 5 of the full list and position 0 of the favourites is removed with 5. The answer is 1
// unless the reply field holds kDvbtNoAnswer when it is read.
BOOL RemoveFromFavourites(int32_t index, ScriptValue* result) {
    if (!SendForEntry(index, kCodeFavRemove, kRequestFavList, 0)) return Int(result, 0);
    return Int(result, Data()->m_dwFavRemoveReply != kDvbtNoAnswer ? 1 : 0);
}

BOOL GetCurrChannelName(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    // As in the other methods, a wrong argument count returns 0 before the result is written. One
    // argument is required here although its value is not read.
    if (argc != 1) return 0;
    CDVBTData* dvbt = Data();
    return ScriptAnswerText(result, dvbt ? dvbt->GetDvbtCurrChannelName(0) : nullptr);
}

BOOL GetCurrChannelProm(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CDVBTData* dvbt = Data();
    return ScriptAnswerText(result, dvbt ? dvbt->GetDvbtCurrProgramName() : nullptr);
}

BOOL GetAllListTotal(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CDVBTData* dvbt = Data();
    return Int(result, dvbt ? dvbt->GetDvbtAllListTotal() : 0);
}

BOOL GetFavListTotal(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CDVBTData* dvbt = Data();
    return Int(result, dvbt ? dvbt->GetDvbtFavListTotal() : 0);
}

BOOL GetChannelName(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    CDVBTData* dvbt = Data();
    const uint8_t list = ScriptValueToByte(argv[0]);
    const int32_t index = ScriptValueToInt(argv[1]);
    // The index is tested as a full integer before the cast to uint16_t below; otherwise 65536
    // would turn into 0 and name the first entry.
    if (!dvbt || index < 0 || index >= Total(*dvbt, list == 1)) return ScriptAnswerText(result, nullptr);
    return ScriptAnswerText(result, dvbt->GetDvbtNameOfListInfo(list, static_cast<uint16_t>(index)));
}

BOOL GetChannelFavStatus(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CDVBTData* dvbt = Data();
    uint32_t number = 0;
    // 0 means "in the favourites"; an entry that does not exist is not in them.
    if (!dvbt || !EntryNumber(*dvbt, false, ScriptValueToInt(argv[0]), &number)) return Int(result, 1);
    return Int(result, InFavourites(*dvbt, number) ? 0 : 1);
}

BOOL SelectChannelMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 3) return 0;
    // Three arguments are required, but only the first two, list and index, are used.
    return SelectChannel(ScriptValueToByte(argv[0]), ScriptValueToInt(argv[1]), result);
}

BOOL DeleteChannel(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CDVBTData* dvbt = Data();
    const int32_t index = ScriptValueToInt(argv[0]);
    uint32_t number = 0;
    if (!dvbt || !EntryNumber(*dvbt, false, index, &number)) return Int(result, 0);
    // A favourite is taken out of the favourites first, while index still finds it in the full
    // list. The answer of this step is dropped, as the layout gets only that of the deletion.
    if (InFavourites(*dvbt, number)) RemoveFromFavourites(index, nullptr);
    SendForEntry(index, kCodeDelete, kRequestAllList, 1);
    return Int(result, dvbt->m_dwDeleteReply != kDvbtNoAnswer ? 1 : 0);
}

BOOL AddChntoFavList(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    // The index counts in the full list, not in the favourites. InFavourites is not asked first,
    // so adding a channel that is already a favourite still sends the command.
    if (!SendForEntry(ScriptValueToInt(argv[0]), kCodeFavAdd, kRequestFavList, 0)) return Int(result, 0);
    return Int(result, Data()->m_dwFavAddReply != kDvbtNoAnswer ? 1 : 0);
}

BOOL RemoveChnformFavList(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return RemoveFromFavourites(ScriptValueToInt(argv[0]), result);
}

BOOL SearchChannel(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CDVBTData* dvbt = Data();
    TvView* view = View();
    // Works on the list last chosen with SetChannelType, or on the full list without a view.
    const uint8_t type = view ? view->m_byChannelType : 0;
    const int32_t index = ScriptValueToInt(argv[0]);
    // Checked here as well as in SelectChannel, whose answer is dropped below: the layout gets 1
    // for a channel selected, not its number.
    if (!dvbt || index < 0 || index >= Total(*dvbt, type != 0)) return Int(result, 0);
    SelectChannel(type, index, nullptr);
    return Int(result, 1);
}

BOOL GetCurrChannelNum(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CDVBTData* dvbt = Data();
    if (!dvbt) return Int(result, 0);
    const bool favourites = ScriptValueToByte(argv[0]) != 0;
    const uint32_t* numbers = favourites ? dvbt->m_adwFavList : dvbt->m_adwScanLCN;
    const auto current = static_cast<uint32_t>(dvbt->m_dwCurChannelNo);
    int32_t found = kNotInList;
    // The loop does not stop at a match, so a number stored twice answers its last position: with
    // 7, 12, 12 stored and 12 as the current channel the answer is 2.
    for (int32_t i = 0; i < Total(*dvbt, favourites); ++i) {
        if (numbers[i] == current) found = i;
    }
    return Int(result, found);
}

BOOL ChannelScan(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    if (CDVBTData* dvbt = Data()) dvbt->AutoScan();
    return Int(result, 1);
}

BOOL ScanOperate(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    if (CDVBTData* dvbt = Data()) dvbt->ScanCtr(ScriptValueToByte(argv[0]));
    return Int(result, 1);
}

BOOL SetListFlag(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const uint8_t flag = ScriptValueToByte(argv[0]);
    if (TvView* view = View()) view->m_byListFlag = flag;
    if (CDVBTData* dvbt = Data()) {
        if (flag != 0) {
            dvbt->m_byDisplayStatus = 1;
        } else {
            // Clearing the flag rebuilds the status from the signal: 2 with one, 0 without. It is
            // stored before the display flag is raised, so the update that handles the flag finds
            // the new value to send.
            dvbt->m_byDisplayStatus = dvbt->GetSignalStatus() ? 2 : 0;
            dvbt->SetDvbtFlag(kFlagDisplay, 1);
        }
    }
    return Int(result, 1);
}

BOOL GetListFlag(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    TvView* view = View();
    return Int(result, view ? view->m_byListFlag : 0);
}

BOOL SetChannelType(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    if (TvView* view = View()) view->m_byChannelType = ScriptValueToByte(argv[0]);
    return Int(result, 1);
}

BOOL GetChannelType(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    TvView* view = View();
    return Int(result, view ? view->m_byChannelType : 0);
}

BOOL GetCountryName(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CDVBTData* dvbt = Data();
    TvView* view = View();
    if (!dvbt || !view) return ScriptAnswerText(result, nullptr);
    const uint8_t index = ScriptValueToByte(argv[0]);
    if (index >= kCountryNames) {
        // Past the last name the answer is an empty text, not the null given without a module or
        // view.
        view->m_szCountry[0] = 0;
        return ScriptAnswerText(result, view->m_szCountry);
    }
    // The module maps the index to a text id. Each call overwrites m_szCountry, so only the latest
    // name is held there.
    return ScriptAnswerText(result, LoadText(dvbt->GetDvbtCountry(index), view->m_szCountry));
}

BOOL GetCountryTotal(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return Int(result, kCountryNames);
}

BOOL SetCountry(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CDVBTData* dvbt = Data();
    return Int(result, dvbt ? dvbt->SetDvbtCountry(ScriptValueToByte(argv[0])) : 0);
}

BOOL GetScanStep(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    // Scan progress and control go through the DVB-T bar, not the module's data; this and the
    // other methods that use the bar answer 0 without one.
    CDvbtBar* bar = TvView::Bar();
    return Int(result, bar ? bar->GetScanStep() : 0);
}

BOOL StartScan(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CDvbtBar* bar = TvView::Bar();
    return Int(result, bar ? bar->StartScan() : 0);
}

BOOL StopScan(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CDvbtBar* bar = TvView::Bar();
    return Int(result, bar ? bar->StopScan() : 0);
}

BOOL GetScanChannelNum(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CDVBTData* dvbt = Data();
    return Int(result, dvbt ? dvbt->m_byScanCount.load() : 0);
}

// A language or search-mode name: the text id the module's value stands for, in the view's buffer.
template <uint16_t (CDVBTData::*kTextOf)() const, char16_t (TvView::*kBuffer)[kTvTextMax]>
BOOL NameMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    // The getter and the buffer are template arguments, so each use in the method table is its own
    // plain function that fits the registrar. Audio, subtitle and search mode have separate
    // buffers, so loading one name does not overwrite another.
    if (argc != 0) return 0;
    CDVBTData* dvbt = Data();
    TvView* view = View();
    if (!dvbt || !view) return ScriptAnswerText(result, nullptr);
    return ScriptAnswerText(result, LoadText((dvbt->*kTextOf)(), view->*kBuffer));
}

BOOL GetCountryVal(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CDVBTData* dvbt = Data();
    return Int(result, dvbt ? dvbt->GetDvbtCountryVal() : 0);
}

BOOL GetScanTotal(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CDVBTData* dvbt = Data();
    return Int(result, dvbt ? dvbt->GetDvbtTotalTPNum() : 0);
}

BOOL ChangeChannel(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CDvbtBar* bar = TvView::Bar();
    return Int(result, bar ? bar->ChangeChannel(ScriptValueToByte(argv[0])) : 0);
}

BOOL ChangeLanguage(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CDvbtBar* bar = TvView::Bar();
    return Int(result, bar ? bar->ChangeLanguage(ScriptValueToByte(argv[0])) : 0);
}

BOOL EPGControl(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CDvbtBar* bar = TvView::Bar();
    return Int(result, bar ? bar->EpgControl(ScriptValueToByte(argv[0])) : 0);
}

BOOL ChangeMode(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CDvbtBar* bar = TvView::Bar();
    return Int(result, bar ? bar->ChangeMode() : 0);
}

BOOL OpenChannelList(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CDvbtBar* bar = TvView::Bar();
    return Int(result, bar ? bar->OpenChannelList() : 0);
}

BOOL GetSignalStatus(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CDVBTData* dvbt = Data();
    return Int(result, dvbt ? dvbt->GetSignalStatus() : 0);
}

BOOL GetModuleType(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    // 1 only for module byte 2 together with area byte 4; other pairs, and no system data yet,
    // answer 0.
    return Int(result, pSystemData && pSystemData->m_byModule == 2 && pSystemData->m_byArea == 4 ? 1 : 0);
}

// In the order of their registration.
constexpr ScriptMethodRegistrar kTvViewMethods[] = {
    {u"GetCurrChannelName", &GetCurrChannelName},
    {u"GetCurrChannelProm", &GetCurrChannelProm},
    {u"GetAllListTotal", &GetAllListTotal},
    {u"GetFavListTotal", &GetFavListTotal},
    {u"GetChannelName", &GetChannelName},
    {u"GetChannelFavStatus", &GetChannelFavStatus},
    {u"SelectChannel", &SelectChannelMethod},
    {u"DeleteChannel", &DeleteChannel},
    {u"AddChntoFavList", &AddChntoFavList},
    {u"RemoveChnformFavList", &RemoveChnformFavList},
    {u"SearchChannel", &SearchChannel},
    {u"GetCurrChannelNum", &GetCurrChannelNum},
    {u"ChannelScan", &ChannelScan},
    {u"ScanOperate", &ScanOperate},
    {u"SetListFlag", &SetListFlag},
    {u"GetListFlag", &GetListFlag},
    {u"SetChannelType", &SetChannelType},
    {u"GetChannelType", &GetChannelType},
    {u"GetCountryName", &GetCountryName},
    {u"GetCountryTotal", &GetCountryTotal},
    {u"SetCountry", &SetCountry},
    {u"GetScanStep", &GetScanStep},
    {u"StartScan", &StartScan},
    {u"StopScan", &StopScan},
    {u"GetScanChannelNum", &GetScanChannelNum},
    {u"GetAudio", &NameMethod<&CDVBTData::GetDvbtAudioLang, &TvView::m_szAudio>},
    {u"GetSubTitle", &NameMethod<&CDVBTData::GetDvbtSubLang, &TvView::m_szSubtitle>},
    {u"GetSearchMode", &NameMethod<&CDVBTData::GetDvbtSearchString, &TvView::m_szSearchMode>},
    {u"GetCountryVal", &GetCountryVal},
    {u"GetScanTotal", &GetScanTotal},
    {u"ChangeChannel", &ChangeChannel},
    {u"ChangeLanguage", &ChangeLanguage},
    {u"EPGControl", &EPGControl},
    {u"ChangeMode", &ChangeMode},
    {u"OpenChannelList", &OpenChannelList},
    {u"GetSignalStatus", &GetSignalStatus},
    {u"GetModuleType", &GetModuleType},
};
// Guards the table's length: a method added or dropped fails to compile until this number is
// changed too.
static_assert(std::size(kTvViewMethods) == 37);

// Constructed during static initialisation from a constexpr table, so it needs no other object to
// be ready; the methods look up the UI manager and the module at each call.
EnrolledScriptObject g_tvViewScript{u"TvView", kTvViewMethods};

}  // namespace
