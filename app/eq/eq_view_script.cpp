// The script object "EQView": the audio screen's 20 script methods.
//
// Indexes (items, bands, channels, parameters) are read whole before their range check, so that a
// number beyond a byte is refused instead of wrapping onto a valid index; values are bytes.
#include <cstdint>
#include <iterator>

#include "app/eq/eq_view.h"
#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/ui/ui.h"

namespace {

// The UI manager's EQ view; null without one or without the library, and the call then fails.
EQView* View() {
    // The cast also gives null when the object in that slot is not an EQView, so callers need only
    // one null check.
    EQView* view = g_pUI ? dynamic_cast<EQView*>(g_pUI->m_pEQView) : nullptr;
    return view && EQView::AudioSettings() ? view : nullptr;
}

// The method is a template argument, so each getter becomes a plain function of the same signature
// that kEQViewMethods can point to. A wrong argument count or a missing view returns 0 before the
// result is touched.
template <uint32_t (EQView::*kGet)()>
BOOL Get0(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    EQView* view = View();
    if (!view) return 0;
    return ScriptAnswer(result, (view->*kGet)());
}

// Passes the index at full width: 256 cut to a byte would be item 0, while here GetEQValue sees
// 256 and refuses it.
template <uint32_t (EQView::*kGet)(uint32_t)>
BOOL Get1(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    EQView* view = View();
    if (!view) return 0;
    return ScriptAnswer(result, (view->*kGet)(ScriptValueToUInt(argv[0])));
}

template <uint32_t (EQView::*kGet)(uint32_t, uint32_t)>
BOOL Get2(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    EQView* view = View();
    if (!view) return 0;
    return ScriptAnswer(result, (view->*kGet)(ScriptValueToUInt(argv[0]), ScriptValueToUInt(argv[1])));
}

// The setter returns nothing, so the script gets 1 once the call was made, whether or not anything
// was stored.
template <void (EQView::*kSet)()>
BOOL Set0(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    EQView* view = View();
    if (!view) return 0;
    (view->*kSet)();
    return ScriptAnswer(result, 1);
}

// One index and a byte value.
template <void (EQView::*kSet)(uint32_t, uint8_t)>
BOOL Set2(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    // The count is checked before argv is read, since both elements are used below.
    if (argc != 2) return 0;
    EQView* view = View();
    if (!view) return 0;
    (view->*kSet)(ScriptValueToUInt(argv[0]), ScriptValueToByte(argv[1]));
    return ScriptAnswer(result, 1);
}

// Two indexes and a byte value.
template <void (EQView::*kSet)(uint32_t, uint32_t, uint8_t)>
BOOL Set3(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 3) return 0;
    EQView* view = View();
    if (!view) return 0;
    (view->*kSet)(ScriptValueToUInt(argv[0]), ScriptValueToUInt(argv[1]), ScriptValueToByte(argv[2]));
    return ScriptAnswer(result, 1);
}

// Written out because its only argument is a byte value, which neither Set0 nor Set2 fits. The
// value is cut to a byte, so the mode gets no range check here.
BOOL SetEQMode(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    EQView* view = View();
    if (!view) return 0;
    view->SetEQMode(ScriptValueToByte(argv[0]));
    return ScriptAnswer(result, 1);
}

BOOL SetFadeBanlance(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    EQView* view = View();
    if (!view) return 0;
    // Passed as a whole 32-bit number because it packs four separate bytes; narrowing it would
    // lose three of them.
    view->SetFadeBanlance(ScriptValueToUInt(argv[0]));
    return ScriptAnswer(result, 1);
}

// Set2 would always answer 1; this one hands the setter's own result to the script, so a delay
// index of 6 or more answers 0.
BOOL SetSpeakerDelay(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    EQView* view = View();
    if (!view) return 0;
    return ScriptAnswer(result,
                        view->SetSpeakerDelay(ScriptValueToUInt(argv[0]), ScriptValueToByte(argv[1])));
}

// Scripts find methods by these strings, so the spelling has to stay as it is, "Banlance"
// included. Methods with the same shape share a template; the three with a shape of their own have
// a function above.
constexpr ScriptMethodRegistrar kEQViewMethods[] = {
    {u"GetEQMode", &Get0<&EQView::GetEQMode>},
    {u"SetEQMode", &SetEQMode},
    {u"GetEQValue", &Get1<&EQView::GetEQValue>},
    {u"SetEQValue", &Set2<&EQView::SetEQValue>},
    {u"GetEQTypeLevel", &Get1<&EQView::GetEQTypeLevel>},
    {u"SetEQTypeLevel", &Set2<&EQView::SetEQTypeLevel>},
    {u"GetDBBMode", &Get0<&EQView::GetDBBMode>},
    {u"SetDBBMode", &Set0<&EQView::SetDBBMode>},
    {u"GetFadeBanlance", &Get0<&EQView::GetFadeBanlance>},
    {u"SetFadeBanlance", &SetFadeBanlance},
    {u"ResetEQvalue", &Set0<&EQView::ResetEQvalue>},
    {u"GetEQFilterType", &Get0<&EQView::GetEQFilterType>},
    {u"GetCustomEQParamVal", &Get2<&EQView::GetCustomEQParamVal>},
    {u"SetCustomEQParamVal", &Set3<&EQView::SetCustomEQParamVal>},
    {u"GetSpkOverParam", &Get2<&EQView::GetSpkOverParam>},
    {u"SetSpkOverParam", &Set3<&EQView::SetSpkOverParam>},
    {u"GetSpeakerDelay", &Get1<&EQView::GetSpeakerDelay>},
    {u"SetSpeakerDelay", &SetSpeakerDelay},
    {u"GetSpeakerGain", &Get1<&EQView::GetSpeakerGain>},
    {u"SetSpeakerGain", &Set2<&EQView::SetSpeakerGain>},
};
// Catches a row lost or added by accident when the table is edited.
static_assert(std::size(kEQViewMethods) == 20);

// The method table is constexpr, so it is ready whenever this object's constructor runs.
EnrolledScriptObject g_eqViewScript{u"EQView", kEQViewMethods};

}  // namespace
