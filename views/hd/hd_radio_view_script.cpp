// The script object "HdRadioView": the HD Radio screen's 28 script methods. Each answers from the HD
// Radio library's face; a getter answers 0 and a text method an empty text when the library has none.
#include <cstdint>
#include <iterator>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/script/shared_script_methods.h"
#include "app/ui/ui.h"
#include "protocol/hd/hd_data.h"
#include "views/hd/hd_radio_view.h"

namespace {

// Looked up on each call and null while there is no UI manager, so both users, OnhdRadioKey and
// GethdCurrentPreset, test the result before they use it.
HdRadioView* View() {
    return g_pUI ? g_pUI->HdRadioObject() : nullptr;
}

// R has to be the getter's exact return type: a pointer to a member function does not convert to
// one with another return type, so a mismatched row in the table fails to build.
template <typename R>
using Getter = R (CHDData::*)();

// The getter is a template argument and not a stored pointer, so each table row gets a plain
// function of its own with the signature the table needs.
template <typename R, Getter<R> kGet>
BOOL Value(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    // A wrong argument count returns 0 before anything is stored in result; a missing library
    // stores the value 0 and returns what ScriptAnswer returns.
    if (argc != 0) return 0;
    CHDData* hd = HdRadioView::Data();
    return ScriptAnswer(result, static_cast<int32_t>(hd ? (hd->*kGet)() : 0));
}

template <Getter<const char16_t*> kGet>
BOOL TextValue(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CHDData* hd = HdRadioView::Data();
    // Both a missing library and a getter that returns null end as null here, and the next line
    // turns either into the empty text.
    const char16_t* text = hd ? (hd->*kGet)() : nullptr;
    return ScriptAnswerText(result, text ? text : u"");
}

BOOL OnhdRadioKey(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 3) return 0;
    HdRadioView* view = View();
    // Without a view the call is refused with result left unwritten, just as for a wrong argument
    // count, while the getters store a 0 instead.
    if (!view) return 0;
    return ScriptAnswer(result, view->HdRadioKeyProc(ScriptValueToByte(argv[0]), ScriptValueToUInt(argv[1]),
                                                     ScriptValueToUInt(argv[2])));
}

// The preset number comes from the view and not from the library, so Value cannot serve it.
BOOL GethdCurrentPreset(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    HdRadioView* view = View();
    return ScriptAnswer(result, static_cast<int32_t>(view ? view->GetCurrPresetNo() : 0));
}

BOOL GethdFreqList(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    CHDData* hd = HdRadioView::Data();
    // Preset numbers count from 1; number 0 asks for index 255, which no tuner has.
    const auto preset = static_cast<uint8_t>(ScriptValueToByte(argv[0]) - 1);
    // Preset 1 reads index 0 and preset 6 reads index 5; the second argument goes through as a
    // byte, unshifted.
    return ScriptAnswer(result, hd ? hd->GetHDCurrfreqlist(preset, ScriptValueToByte(argv[1])) : 0u);
}

BOOL GetHDTaggingLigthFlag(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    // A static call that needs no view object, so there is no null test here.
    return ScriptAnswer(result, HdRadioView::TagLight());
}

BOOL GetSavedTaggingCount(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CHDData* hd = HdRadioView::Data();
    return ScriptAnswer(result, static_cast<int32_t>(hd ? hd->GetSavedTaggingCountValue() : 0));
}

using D = CHDData;

// In the order of their registration.
constexpr ScriptMethodRegistrar kHdRadioViewMethods[] = {
    {u"OnhdRadioKey", &OnhdRadioKey},
    {u"GethdCurrentFreq", &Value<uint32_t, &D::GetHDCurrfreq>},
    {u"GethdCurrentBand", &Value<uint8_t, &D::GetHDCurrBand>},
    {u"GethdLocState", &Value<int, &D::GetHDLocal>},
    {u"GethdCurrentPreset", &GethdCurrentPreset},
    {u"GethdFreqList", &GethdFreqList},
    {u"GethdBlendingState", &Value<uint8_t, &D::GetHDBlending>},
    {u"GethdPtyType", &Value<uint8_t, &D::GetHDSelectedPtyType>},
    {u"GethdCurrentAutioType", &Value<uint8_t, &D::GetHDCurrentAutioTypeValue>},
    {u"GethdCurrentPtyType", &Value<uint8_t, &D::GetHDCurrentPtyTypeValue>},
    {u"GethdCurrentSignalStrength", &ScriptMethodReturnFalse},
    {u"GethdPresetScanStatus", &Value<uint8_t, &D::GethdPresetScanStatusValue>},
    {u"GethdPtySeekStatus", &Value<uint8_t, &D::GethdPtySeekStatusValue>},
    {u"GethdAsSeekStatus", &Value<uint8_t, &D::GethdAsSeekStatusValue>},
    {u"GethdCurrentProgramNumber", &Value<uint8_t, &D::GethdCurrentProgramNumberValue>},
    {u"GethdStationNameStatus", &TextValue<&D::GethdStationNameStatusValue>},
    {u"GethdArtistString", &TextValue<&D::GethdGethdArtistStringValue>},
    {u"GethdTitleString", &TextValue<&D::GethdGethdTitleStringValue>},
    {u"GethdAlbumString", &TextValue<&D::GethdGethdAlbumStringValue>},
    {u"GetHDTaggingLigthFlag", &GetHDTaggingLigthFlag},
    {u"GetHDTaggingHilightInfoState", &Value<uint8_t, &D::GetHDTaggingHilightInfoStateValue>},
    {u"GetSavedTaggingCount", &GetSavedTaggingCount},
    {u"GetHdRadioStatus", &Value<uint8_t, &D::GetHdRadioStatusValue>},
    {u"GetHdSignalStrengthLevel", &Value<uint8_t, &D::GetHdSignalStrengthLevelValue>},
    {u"GetHdTaggingDeleteStatus", &Value<uint8_t, &D::GetHdTaggingDeleteStatusValue>},
    {u"GetIpodTransferedNumberForView", &Value<uint8_t, &D::GetIpodTransferedNumberValue>},
    {u"GetHdSeekingStatus", &Value<uint8_t, &D::GetHdSeekingStatusValue>},
    {u"GetHdPTYSeekingStatus", &Value<uint8_t, &D::GetHdPTYSeekingStatusValue>},
};
// Adding or dropping a row without changing this number stops the build.
static_assert(std::size(kHdRadioViewMethods) == 28);

// The table is constexpr and so is in place before this global's constructor runs, whatever order
// the program's other globals are built in.
EnrolledScriptObject g_hdRadioViewScript{u"HdRadioView", kHdRadioViewMethods};

}  // namespace
