// The script object "DabView": the DAB screen's 21 script methods. Each answers from the DAB
// library's face; a getter whose query fails answers 0, a text method the library's text ("0" without
// the library).
#include <cstdint>
#include <iterator>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/script/shared_script_methods.h"
#include "app/ui/ui.h"
#include "protocol/dab/dab_data.h"
#include "views/dab/dab_view.h"

namespace {

// Looked up at each call, so the script object can exist before the UI manager does.
DabView* View() {
    return g_pUI ? g_pUI->DabObject() : nullptr;
}

// A query of one byte through an out-parameter; 0 when it fails.
using ByteQuery = bool (CDABData::*)(uint8_t*);
// The query is a template argument, so each instantiation is a plain function the method table can
// point to. With any argument given it returns 0 before an answer is written, which is different
// from answering the value 0.
template <ByteQuery kQuery>
BOOL ByteMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    uint8_t value = 0;
    CDABData* dab = DabView::Data();
    // The reset also covers a query that writes to value and then fails, so the script gets 0 and
    // not a half-finished result.
    if (!dab || !(dab->*kQuery)(&value)) value = 0;
    return ScriptAnswer(result, static_cast<int32_t>(value));
}

// Goes to the view and not straight to the library, because the view adds the range check and the
// beep. Without a view it returns 0 and leaves result unwritten.
BOOL OnDABRadioKey(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 3) return 0;
    DabView* view = View();
    if (!view) return 0;
    // The command is read whole, so that one beyond a byte is refused instead of wrapping onto another.
    return ScriptAnswer(result, view->DabRadioKeyProc(ScriptValueToUInt(argv[0]), ScriptValueToUInt(argv[1]),
                                                      ScriptValueToUInt(argv[2])));
}

BOOL GetDABCurrPreset(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    DabView* view = View();
    // A missing view still gives a valid answer of 0, the same number GetCurrPreset uses when the
    // library does not answer, so a script cannot tell the two apart.
    return ScriptAnswer(result, static_cast<int32_t>(view ? view->GetCurrPreset() : 0));
}

// Turns a null text from the library into "0", so a text method answers the same whether the
// library is absent or has no text to give.
BOOL Text(ScriptValue* result, const char16_t* text) {
    return ScriptAnswerText(result, text ? text : u"0");
}

BOOL GetDABCurrChannelInfo(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CDABData* dab = DabView::Data();
    return Text(result, dab ? dab->GetCurrChanInfo(static_cast<uint8_t>(ScriptValueToInt(argv[0]))) : u"0");
}

// A yes/no question of two byte arguments.
using PairQuery = bool (CDABData::*)(uint8_t, uint8_t);
// Serves a setter as well as a getter: SetDABDelReadyOnPreset is registered through it too, so a
// call may change the library's state. The answer is the bool of the library, as 1 or 0.
template <PairQuery kQuery>
BOOL PairMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    CDABData* dab = DabView::Data();
    const bool ok = dab && (dab->*kQuery)(ScriptValueToByte(argv[0]), ScriptValueToByte(argv[1]));
    return ScriptAnswer(result, ok ? 1 : 0);
}

BOOL GetDABDelReadyOnPreset(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CDABData* dab = DabView::Data();
    // The && binds tighter than the ?:, so a null library ends in 0 without the call being made.
    return ScriptAnswer(result, dab && dab->GetDelReadyOnPresetList(ScriptValueToByte(argv[0])) ? 1 : 0);
}

BOOL GetSNRValue(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CDABData* dab = DabView::Data();
    // The value comes back directly, with no success flag, so an absent library and a reading of 0
    // look alike to the script.
    return ScriptAnswer(result,
                        static_cast<int32_t>(dab ? dab->GetLinkSNRValue(ScriptValueToByte(argv[0])) : 0));
}

BOOL GetDABTotalOfListInfo(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    int total = 0;
    CDABData* dab = DabView::Data();
    // The arguments are converted only once the library is known to exist; a failed query sets the
    // total back to 0 in case it had been written.
    if (!dab || !dab->GetTotalOfListInfo(ScriptValueToByte(argv[0]), ScriptValueToByte(argv[1]), &total))
        total = 0;
    return ScriptAnswer(result, static_cast<int32_t>(total));
}

BOOL GetDABNoOfListInfo(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    uint16_t number = 0;
    CDABData* dab = DabView::Data();
    // The list index is cut to 16 bits, not to a byte like the first argument, so rows beyond 255
    // can be reached: 300 stays 300.
    const auto index = static_cast<uint16_t>(ScriptValueToInt(argv[1]));
    if (!dab || !dab->GetNoOfListInfo(ScriptValueToByte(argv[0]), index, &number)) number = 0;
    return ScriptAnswer(result, static_cast<int32_t>(number));
}

BOOL GetDABNameOfListInfo(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    CDABData* dab = DabView::Data();
    const auto index = static_cast<uint16_t>(ScriptValueToInt(argv[1]));
    return Text(result, dab ? dab->GetNameOfListInfo(ScriptValueToByte(argv[0]), index) : u"0");
}

BOOL GetDABCurrPTYName(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CDABData* dab = DabView::Data();
    return Text(result, dab ? dab->GetCurrPTYName() : u"0");
}

BOOL GetDABScanStatus(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CDABData* dab = DabView::Data();
    return ScriptAnswer(result, dab && dab->GetScanStatus(ScriptValueToByte(argv[0])) ? 1 : 0);
}

// In the order of their registration.
constexpr ScriptMethodRegistrar kDabViewMethods[] = {
    {u"OnDABRadioKey", &OnDABRadioKey},
    {u"GetDABAdvisoryMsgType", &ByteMethod<&CDABData::GetAdvisoryMsgType>},
    {u"GetDABCurrSearchMode", &ByteMethod<&CDABData::GetCurrSearchMode>},
    {u"GetDABServiceLink", &ByteMethod<&CDABData::GetServiceLinkSetting>},
    {u"GetDABTASwitch", &ByteMethod<&CDABData::GetTASetting>},
    {u"GetDABLBandSwitch", &ByteMethod<&CDABData::GetLBandSetting>},
    {u"GetDABCurrentBand", &ByteMethod<&CDABData::GetCurrBand>},
    {u"GetDABCurrPreset", &GetDABCurrPreset},
    {u"GetDABCurrChnFreq", &ScriptMethodReturnFalse},
    {u"GetDABCurrChannelInfo", &GetDABCurrChannelInfo},
    {u"GetDABTAInfoStatus", &ByteMethod<&CDABData::GetTAStatus>},
    {u"GetDABExistOnPreset", &PairMethod<&CDABData::GetExistOnPresetList>},
    {u"SetDABDelReadyOnPreset", &PairMethod<&CDABData::SetDelReadyOnPresetList>},
    {u"GetDABDelReadyOnPreset", &GetDABDelReadyOnPreset},
    {u"GetSNRValue", &GetSNRValue},
    {u"GetDABTotalOfListInfo", &GetDABTotalOfListInfo},
    {u"GetDABNoOfListInfo", &GetDABNoOfListInfo},
    {u"GetDABNameOfListInfo", &GetDABNameOfListInfo},
    {u"GetDABCurrPTYName", &GetDABCurrPTYName},
    {u"GetDABCurrAudioMode", &ByteMethod<&CDABData::GetAudioMode>},
    {u"GetDABScanStatus", &GetDABScanStatus},
};
// Stops the build when a row is added or dropped without this count being changed.
// GetDABCurrChnFreq counts too, though it is bound to the shared ScriptMethodReturnFalse and asks
// the library nothing.
static_assert(std::size(kDabViewMethods) == 21);

// The table is constexpr, so it is complete before this object's constructor runs at program
// start.
EnrolledScriptObject g_dabViewScript{u"DabView", kDabViewMethods};

}  // namespace
