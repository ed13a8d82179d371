// The script object "SxmView": the satellite screen's 56 script methods. Each checks its argument
// count and answers from the satellite library's face; a getter answers 0 and a text method "0" when
// the library has none. The lock code itself is never handed out: "GetSxmLockPassword" answers -1
// and "VerifySxmLockPassword" checks a typed code.
#include <cstdint>
#include <iterator>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/ui/ui.h"
#include "protocol/sxm/sxm_data.h"
#include "views/sxm/sxm_view.h"

namespace {

using D = CSXmData;
// Stands in for a null text, so the script receives a string in every case.
constexpr char16_t kNoText[] = u"0";
// The category list has its own play-index query in GetSxmChannelListPlayNo; every other list
// number goes to the channel-list query.
constexpr uint8_t kListCategories = 2;
// The same flag numbers that layout commands 11, 20 and 22 set through the view's command table.
// Both places must change together, or the script would read a setting that nothing writes.
constexpr uint8_t kFlagSongAlerts = 2, kFlagGameAlerts = 3, kFlagTwAlerts = 4;
constexpr uint8_t kDataResetService = 2;

// Needed only by the methods that call a non-static member of the view, the command entry and the
// current preset. The others reach the library through the static SxmView::Data and work without a
// UI object.
SxmView* View() {
    return g_pUI ? g_pUI->SxmObject() : nullptr;
}

// The caller has already worked out value when the argument count is tested here. That is harmless
// for plain queries, but a call with a side effect must test argc first and not go through this
// helper. A return of 0 leaves result untouched, which differs from an answered value of 0.
BOOL Answer(uint32_t argc, uint32_t wanted, ScriptValue* result, int32_t value) {
    if (argc != wanted) return 0;
    return ScriptAnswer(result, value);
}

// Only a null pointer becomes "0"; an empty string from the library is handed on as it is.
BOOL Text(ScriptValue* result, const char16_t* text) {
    return ScriptAnswerText(result, text ? text : kNoText);
}

// A getter with an out-parameter: 0 when the call fails.
template <typename T, bool (D::*kGet)(T*)>
BOOL OutValue(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    // Tested before the library is called, so a wrong argument count has no effect there.
    if (argc != 0) return 0;
    D* d = SxmView::Data();
    T v = 0;
    // The conditional takes in the whole && expression, so v is used only after a successful call.
    // Widening happens from the unsigned type: a channel number of 40000 stays positive.
    return ScriptAnswer(result, static_cast<int32_t>(d && (d->*kGet)(&v) ? v : 0));
}

// For library calls that return their result directly; a bool becomes 1 or 0. Some rows bind
// actions here, such as ClearNVMProc and SubscriptionEnterProc, so the call may do work and not
// just read.
template <typename R, R (D::*kGet)()>
BOOL Plain(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    D* d = SxmView::Data();
    return ScriptAnswer(result, static_cast<int32_t>(d ? (d->*kGet)() : 0));
}

// Reads the flag and leaves it raised, unlike SxmView::UpdateView, because these flags are lasting
// settings and not news.
template <uint8_t kFlag>
BOOL Flag(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    D* d = SxmView::Data();
    return ScriptAnswer(result, static_cast<int32_t>(d && d->GetSxiFlag(kFlag) ? 1 : 0));
}

// Gives each method the exact signature that the method table stores. The parameter names argc,
// argv and result are fixed here and used in the bodies.
#define TK58_SXM_METHOD(name) BOOL name(uint32_t argc, const ScriptValue* argv, ScriptValue* result)
// Keeps the compiler quiet about argv in methods that take no arguments.
#define TK58_SXM_UNUSED (void)argv

// The one way from the script to the 43 layout commands. The script's answer is the command's 1 or
// 0, and SxmRadioKeyProc gives the beep. Without a view there is neither a beep nor an answer,
// only the return of 0.
TK58_SXM_METHOD(OnSxmRadioKey) {
    if (argc != 3) return 0;
    SxmView* view = View();
    if (!view) return 0;
    return ScriptAnswer(result, view->SxmRadioKeyProc(ScriptValueToByte(argv[0]), ScriptValueToUInt(argv[1]),
                                                      ScriptValueToUInt(argv[2])));
}
TK58_SXM_METHOD(GetSxmRadioID) {
    TK58_SXM_UNUSED;
    if (argc != 0) return 0;
    D* d = SxmView::Data();
    return Text(result, d ? d->GetSxiRadioID() : nullptr);
}
// Answers the fixed text "0" without asking the library.
TK58_SXM_METHOD(GetSxmVersion) {
    TK58_SXM_UNUSED;
    if (argc != 0) return 0;
    return Text(result, kNoText);
}
TK58_SXM_METHOD(GetSxmCurrSearchMode) {
    TK58_SXM_UNUSED;
    return Answer(argc, 0, result, SxmView::CurrentSearchMode());
}
TK58_SXM_METHOD(GetSxmCurrentBand) {
    TK58_SXM_UNUSED;
    return Answer(argc, 0, result, SxmView::CurrentBand());
}
// The preset query is a non-static member, so this goes through the view object and answers 0
// until the UI has one.
TK58_SXM_METHOD(GetSxmCurrPreset) {
    TK58_SXM_UNUSED;
    SxmView* view = View();
    return Answer(argc, 0, result, view ? view->GetCurrPreset() : 0);
}
TK58_SXM_METHOD(GetSxmCurrChannelInfo) {
    if (argc != 1) return 0;
    D* d = SxmView::Data();
    // The cast keeps the low eight bits, so an argument of 259 asks for item 3.
    return Text(result, d ? d->GetSxiCurrChanInfo(static_cast<uint8_t>(ScriptValueToInt(argv[0]))) : nullptr);
}
TK58_SXM_METHOD(GetSxmExistOnPreset) {
    if (argc != 2) return 0;
    D* d = SxmView::Data();
    return ScriptAnswer(result, d && d->GetSxiExistOnPresetList(ScriptValueToByte(argv[0]), ScriptValueToByte(argv[1])) ? 1 : 0);
}
// The channel goes out through a local that is used only on success, so whatever a failing call
// may have left in it never reaches the script.
TK58_SXM_METHOD(GetSxmPresetChannelNo) {
    if (argc != 2) return 0;
    D* d = SxmView::Data();
    uint16_t channel = 0;
    const bool ok = d && d->GetSxiPresetChanID(static_cast<uint8_t>(ScriptValueToInt(argv[0])),
                                               static_cast<uint8_t>(ScriptValueToInt(argv[1])), &channel);
    return ScriptAnswer(result, static_cast<int32_t>(ok ? channel : 0));
}
// A failed lookup answers 0, so the layout has to treat 0 as no preset.
TK58_SXM_METHOD(GetSxmPresetByChanID) {
    if (argc != 1) return 0;
    D* d = SxmView::Data();
    uint8_t preset = 0;
    const bool ok = d && d->GetSxiPresetByChanID(ScriptValueToInt(argv[0]), &preset);
    return ScriptAnswer(result, static_cast<int32_t>(ok ? preset : 0));
}
TK58_SXM_METHOD(GetSxmPresetDelStatus) {
    if (argc != 1) return 0;
    D* d = SxmView::Data();
    return ScriptAnswer(result, d && d->GetSxmPresetDelStatus(ScriptValueToByte(argv[0])) ? 1 : 0);
}
// The total is 0 both for an empty list and for a failed query, and a loop over the list simply
// does not run.
TK58_SXM_METHOD(GetSxmTotalOfList) {
    if (argc != 2) return 0;
    D* d = SxmView::Data();
    int total = 0;
    const bool ok = d && d->GetSxiTotalOfListInfo(ScriptValueToByte(argv[0]),
                                                  static_cast<uint8_t>(ScriptValueToInt(argv[1])), &total);
    return ScriptAnswer(result, ok ? total : 0);
}
TK58_SXM_METHOD(GetSxmNoOfList) {
    if (argc != 2) return 0;
    D* d = SxmView::Data();
    uint16_t number = 0;
    const bool ok = d && d->GetSxiNoOfListInfo(ScriptValueToByte(argv[0]),
                                               static_cast<uint16_t>(ScriptValueToInt(argv[1])), &number);
    return ScriptAnswer(result, static_cast<int32_t>(ok ? number : 0));
}
TK58_SXM_METHOD(GetSxmNameofList) {
    if (argc != 2) return 0;
    D* d = SxmView::Data();
    return Text(result, d ? d->GetSxiNameOfListInfo(ScriptValueToByte(argv[0]),
                                                    static_cast<uint16_t>(ScriptValueToInt(argv[1])))
                          : nullptr);
}
// Two arguments are required for every list, though the second is ignored when the first is 2.
TK58_SXM_METHOD(GetSxmChannelListPlayNo) {
    if (argc != 2) return 0;
    D* d = SxmView::Data();
    const uint8_t list = ScriptValueToByte(argv[0]);
    int index = 0;
    bool ok = false;
    if (d) ok = list == kListCategories ? d->GetSxiPlayIdxOfCatList(&index)
                                        : d->GetSxiPlayIdxOfChnList(list, ScriptValueToInt(argv[1]), &index);
    // A failure answers -1 and not 0, so that it cannot be mistaken for the first index.
    return ScriptAnswer(result, ok ? index : -1);
}
TK58_SXM_METHOD(GetSxmCategoryListType) {
    if (argc != 1) return 0;
    D* d = SxmView::Data();
    uint8_t type = 0;
    const bool ok = d && d->GetSxiCatTypeOfCatList(static_cast<uint8_t>(ScriptValueToInt(argv[0])), &type);
    return ScriptAnswer(result, static_cast<int32_t>(ok ? type : 0));
}
// Any non-zero argument is passed on as true. The answer is the library's result for the call, not
// the lock state.
TK58_SXM_METHOD(SetSxmMatureChanLockAttr) {
    if (argc != 1) return 0;
    D* d = SxmView::Data();
    return ScriptAnswer(result, d && d->SetMatureChanLockAttr(ScriptValueToInt(argv[0]) != 0) ? 1 : 0);
}
TK58_SXM_METHOD(GetSxmLockPassword) {
    TK58_SXM_UNUSED;
    // The code stays inside the library; the layout checks a typed code with VerifySxmLockPassword.
    return Answer(argc, 0, result, -1);
}
// The library's own number is passed through without being reduced to 1 or 0. A missing library
// answers 0.
TK58_SXM_METHOD(VerifySxmLockPassword) {
    if (argc != 1) return 0;
    D* d = SxmView::Data();
    return ScriptAnswer(result, d ? d->VerifyLockPwd(ScriptValueToInt(argv[0])) : 0);
}
TK58_SXM_METHOD(GetSxmChanLockAttr) {
    if (argc != 2) return 0;
    D* d = SxmView::Data();
    return ScriptAnswer(result, d && d->GetChanLockAttr(ScriptValueToByte(argv[0]), ScriptValueToInt(argv[1])) ? 1 : 0);
}
// The limit, not the number stored, which is GetSxmCurrentTags. It is the same constant that
// SxmView::StoreTag tests, so the figure shown and the point of refusal stay in step.
TK58_SXM_METHOD(GetSxmTotalTags) {
    TK58_SXM_UNUSED;
    return Answer(argc, 0, result, kSxmTagsMax);
}
TK58_SXM_METHOD(GetSxmMetaDataInd) {
    if (argc != 1) return 0;
    D* d = SxmView::Data();
    return ScriptAnswer(result, static_cast<int32_t>(d ? d->GetMetaDataInd(ScriptValueToByte(argv[0])) : 0));
}
// One library call delivers the channel and the alert together; second picks which of the two is
// answered. The two script methods below differ only in that choice and share the argument check
// and the 0 on failure.
BOOL AlertJumpId(uint32_t argc, const ScriptValue* argv, ScriptValue* result, bool second) {
    if (argc != 1) return 0;
    D* d = SxmView::Data();
    int channel = 0, alert = 0;
    const bool ok = d && d->GetAlertJumpID(ScriptValueToByte(argv[0]), &channel, &alert);
    return ScriptAnswer(result, ok ? (second ? alert : channel) : 0);
}
TK58_SXM_METHOD(GetSxmAlertJumpChanID) {
    return AlertJumpId(argc, argv, result, false);
}
TK58_SXM_METHOD(GetSxmAlertJumpAlertID) {
    return AlertJumpId(argc, argv, result, true);
}
TK58_SXM_METHOD(GetSxmAlertJumpName) {
    if (argc != 2) return 0;
    D* d = SxmView::Data();
    return Text(result, d ? d->GetAlertJumpName(ScriptValueToByte(argv[0]), ScriptValueToInt(argv[1])) : nullptr);
}
// The second argument is reduced to true or false, the other three are passed as numbers. All four
// must be given.
TK58_SXM_METHOD(SxmAlertJump) {
    if (argc != 4) return 0;
    D* d = SxmView::Data();
    return ScriptAnswer(result, d && d->AlertJump(ScriptValueToByte(argv[0]), ScriptValueToByte(argv[1]) != 0,
                                                  ScriptValueToInt(argv[2]), ScriptValueToInt(argv[3]))
                                    ? 1
                                    : 0);
}
TK58_SXM_METHOD(GetSxmMusicAlertType) {
    if (argc != 1) return 0;
    D* d = SxmView::Data();
    uint8_t type = 0;
    // Set back to 0 on failure in case the call wrote to it before giving up. Without a library it
    // still has its starting 0.
    if (d && !d->GetMusicAlertType(ScriptValueToInt(argv[0]), &type)) type = 0;
    return ScriptAnswer(result, static_cast<int32_t>(type));
}
// Shared body of the two alert-seek counts: max chooses the query, the argument chooses the kind.
// A failure answers 0.
BOOL AlertSeek(uint32_t argc, const ScriptValue* argv, ScriptValue* result, bool max) {
    if (argc != 1) return 0;
    D* d = SxmView::Data();
    int n = 0;
    const uint8_t kind = ScriptValueToByte(argv[0]);
    const bool ok = d && (max ? d->GetMaxOfAlertSeek(kind, &n) : d->GetTotalOfAlertSeek(kind, &n));
    return ScriptAnswer(result, ok ? n : 0);
}
TK58_SXM_METHOD(GetSxmMaxOfAlertSeek) {
    return AlertSeek(argc, argv, result, true);
}
TK58_SXM_METHOD(GetSxmTotalOfAlertSeek) {
    return AlertSeek(argc, argv, result, false);
}
TK58_SXM_METHOD(GetSxmSAAlertState) {
    if (argc != 2) return 0;
    D* d = SxmView::Data();
    return ScriptAnswer(result, d && d->GetSongArtistAlertState(ScriptValueToByte(argv[0]), ScriptValueToInt(argv[1])) ? 1 : 0);
}
// This stores something as well as answering. Layout commands 12 and 13 make the same library call
// with 0 and 1 but drop the byte it hands back; here the script receives that byte, or 0 when the
// call fails.
TK58_SXM_METHOD(SxmMemoSongArtistAlertID) {
    if (argc != 1) return 0;
    D* d = SxmView::Data();
    uint8_t memo = 0;
    if (d && !d->MemoSongArtistID(ScriptValueToByte(argv[0]), &memo)) memo = 0;
    return ScriptAnswer(result, static_cast<int32_t>(memo));
}
TK58_SXM_METHOD(GetSxmGameAlertState) {
    if (argc != 2) return 0;
    D* d = SxmView::Data();
    return ScriptAnswer(result, d && d->GetGameAlertState(ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1])) ? 1 : 0);
}
TK58_SXM_METHOD(GetSxmTWAlertState) {
    if (argc != 1) return 0;
    D* d = SxmView::Data();
    return ScriptAnswer(result, d && d->GetTrafficWeatherAlertState(ScriptValueToInt(argv[0])) ? 1 : 0);
}
// Folds the play state into yes or no: each non-zero state answers 1, so paused replay, state 2,
// counts as well. GetSxmIRPlayState gives the state itself.
TK58_SXM_METHOD(GetSxmIRStatus) {
    TK58_SXM_UNUSED;
    if (argc != 0) return 0;
    D* d = SxmView::Data();
    uint8_t state = 0;
    return ScriptAnswer(result, d && d->GetIRPlayState(&state) && state != 0 ? 1 : 0);
}
TK58_SXM_METHOD(SxmDiagnosticModeProc) {
    if (argc != 1) return 0;
    D* d = SxmView::Data();
    return ScriptAnswer(result, d && d->DiagnosticModeProc(ScriptValueToInt(argv[0]) != 0) ? 1 : 0);
}
// Takes no argument, so the script cannot choose another kind of reset; the library receives the
// fixed value 2.
TK58_SXM_METHOD(SxmDataReset) {
    TK58_SXM_UNUSED;
    if (argc != 0) return 0;
    D* d = SxmView::Data();
    return ScriptAnswer(result, d && d->DataResets(kDataResetService) ? 1 : 0);
}

// In the order of their registration; the code check last.
constexpr ScriptMethodRegistrar kSxmViewMethods[] = {
    {u"OnSxmRadioKey", &OnSxmRadioKey},
    {u"GetSxmRadioID", &GetSxmRadioID},
    {u"GetSxmVersion", &GetSxmVersion},
    {u"GetSxmCurrSignal", &OutValue<uint8_t, &D::GetSxiCurrSignal>},
    {u"GetSxmCurrSearchMode", &GetSxmCurrSearchMode},
    {u"GetSxmCurrentBand", &GetSxmCurrentBand},
    {u"GetSxmCurrPreset", &GetSxmCurrPreset},
    {u"GetSxmCurrChannelNo", &OutValue<uint16_t, &D::GetSxiCurrChanID>},
    {u"GetSxmMaxChannelNo", &OutValue<uint16_t, &D::GetSxiMaxChanID>},
    {u"GetSxmCurrChannelInfo", &GetSxmCurrChannelInfo},
    {u"GetSxmExistOnPreset", &GetSxmExistOnPreset},
    {u"GetSxmPresetChannelNo", &GetSxmPresetChannelNo},
    {u"GetSxmPresetByChanID", &GetSxmPresetByChanID},
    {u"InitSxmPresetDeleteList", &Plain<bool, &D::InitSxmPresetDelList>},
    {u"GetSxmPresetDelStatus", &GetSxmPresetDelStatus},
    {u"GetSxmTotalOfList", &GetSxmTotalOfList},
    {u"GetSxmNoOfList", &GetSxmNoOfList},
    {u"GetSxmNameofList", &GetSxmNameofList},
    {u"GetSxmChannelListPlayNo", &GetSxmChannelListPlayNo},
    {u"GetSxmCategoryListType", &GetSxmCategoryListType},
    {u"SetSxmMatureChanLockAttr", &SetSxmMatureChanLockAttr},
    {u"GetSxmLockPassword", &GetSxmLockPassword},
    {u"GetSxmChanLockAttr", &GetSxmChanLockAttr},
    {u"SxmSubscriptionEnterProc", &Plain<bool, &D::SubscriptionEnterProc>},
    {u"SxmKeepAliveLockedPad", &Plain<bool, &D::KeepAliveLockedPad>},
    {u"GetSxmScanStatus", &Plain<uint8_t, &D::GetSxiScanStatus>},
    {u"GetSxmCurrentTags", &Plain<uint16_t, &D::GetCurrentTags>},
    {u"GetSxmTotalTags", &GetSxmTotalTags},
    {u"GetSxmMetaDataInd", &GetSxmMetaDataInd},
    {u"GetSxmAlertJumpChanID", &GetSxmAlertJumpChanID},
    {u"GetSxmAlertJumpAlertID", &GetSxmAlertJumpAlertID},
    {u"GetSxmAlertJumpName", &GetSxmAlertJumpName},
    {u"SxmAlertJump", &SxmAlertJump},
    {u"GetSxmMusicAlertType", &GetSxmMusicAlertType},
    {u"GetSxmMaxOfAlertSeek", &GetSxmMaxOfAlertSeek},
    {u"GetSxmTotalOfAlertSeek", &GetSxmTotalOfAlertSeek},
    {u"GetSxmSAAlertSetting", &Flag<kFlagSongAlerts>},
    {u"GetSxmSAAlertState", &GetSxmSAAlertState},
    {u"SxmMemoSongArtistAlertID", &SxmMemoSongArtistAlertID},
    {u"GetSxmGameAlertSetting", &Flag<kFlagGameAlerts>},
    {u"GetSxmGameAlertState", &GetSxmGameAlertState},
    {u"GetSxmTWAlertSetting", &Flag<kFlagTwAlerts>},
    {u"GetSxmTWAlertState", &GetSxmTWAlertState},
    {u"GetSxmTWAlertJump", &Plain<bool, &D::GetTrafficWeatherAlertJump>},
    {u"GetSxmTWPendingMode", &Plain<uint8_t, &D::GetTWPendingMode>},
    {u"GetSxmIRStatus", &GetSxmIRStatus},
    {u"GetSxmIRPlayState", &OutValue<uint8_t, &D::GetIRPlayState>},
    {u"GetSxmIRRecordBuffer", &OutValue<uint8_t, &D::GetIRRecPct>},
    {u"GetSxmIRPBPosition", &OutValue<uint8_t, &D::GetIRPBPct>},
    {u"GetSxmIRCurrTrackPlayTime", &OutValue<int, &D::GetIRCurrTrackPlayTime>},
    {u"GetSxmIRCurrTrackTotalTime", &OutValue<int, &D::GetIRCurrTrackTotalTime>},
    {u"GetSxmIRToLiveTime", &OutValue<int, &D::GetIRToLiveTime>},
    {u"SxmDiagnosticModeProc", &SxmDiagnosticModeProc},
    {u"SxmClearNVMProc", &Plain<bool, &D::ClearNVMProc>},
    {u"SxmDataReset", &SxmDataReset},
    {u"VerifySxmLockPassword", &VerifySxmLockPassword},
};
// Simple getters have no function of their own: their rows name an instance of OutValue, Plain or
// Flag. Adding or removing a method means changing this number too.
static_assert(std::size(kSxmViewMethods) == 56);

// Built during static initialisation, before main runs. The methods therefore hold no pointers and
// look up the view and the library on each call.
EnrolledScriptObject g_sxmViewScript{u"SxmView", kSxmViewMethods};

}  // namespace
