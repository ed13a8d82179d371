// The script object "LightView": the illumination screen's 28 script methods.
#include <cstdint>
#include <iterator>

#include "app/illumination/light_view.h"
#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/ui/ui.h"
#include "protocol/light/light_data.h"

namespace {

// Each script call looks the view up afresh, so no pointer outlives the UI. The cast yields null
// when there is no UI or when m_pLightView holds no LightView.
LightView* View() {
    return g_pUI ? dynamic_cast<LightView*>(g_pUI->m_pLightView) : nullptr;
}
// The model is reached only through the view, so without a view this is null even if the library
// has a model.
CLightData* Model() {
    LightView* view = View();
    return view ? view->Model() : nullptr;
}

using Channel = uint8_t LIGHT_RGB_FORMAT::*;
using ReadColour = void (CLightData::*)(LIGHT_RGB_FORMAT&);

// A model call with one byte argument; answers {1, 0}.
template <void (CLightData::*kCall)(uint8_t)>
BOOL ByteCall(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    // The count is tested before argv[0] is read. Each early return of 0 leaves result unwritten,
    // which sets a refused call apart from an answered value of 0.
    if (argc != 1) return 0;
    CLightData* model = Model();
    if (!model) return 0;
    (model->*kCall)(ScriptValueToByte(argv[0]));
    return ScriptAnswer(result, 0);
}

// A model call without arguments; answers {1, 0}.
template <void (CLightData::*kCall)()>
BOOL PlainCall(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CLightData* model = Model();
    if (!model) return 0;
    (model->*kCall)();
    return ScriptAnswer(result, 0);
}

// A model getter without arguments; answers {1, value}.
template <typename T, T (CLightData::*kGet)()>
BOOL Getter(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CLightData* model = Model();
    if (!model) return 0;
    // The cast gives the getters one answer type: a uint8_t of 200 stays 200, and a long is
    // narrowed to 32 bits.
    return ScriptAnswer(result, static_cast<int32_t>((model->*kGet)()));
}

// One channel of a colour of the model, as a number or as text in the view's shared buffer.
template <ReadColour kRead, Channel kChannel>
BOOL ChannelNumber(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CLightData* model = Model();
    if (!model) return 0;
    // Zeroed first, so a channel the model leaves unwritten reads as 0.
    LIGHT_RGB_FORMAT colour{};
    (model->*kRead)(colour);
    // The channel is an unsigned byte, so the answer lies between 0 and 255.
    return ScriptAnswer(result, static_cast<int32_t>(colour.*kChannel));
}
template <ReadColour kRead, Channel kChannel>
BOOL ChannelText(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    LightView* view = View();
    // The view needs no test of its own: Model() looks up the same view and is null without one,
    // so a model here proves that view is set.
    CLightData* model = Model();
    if (!model) return 0;
    LIGHT_RGB_FORMAT colour{};
    (model->*kRead)(colour);
    return ScriptAnswerText(result, view->NumberText(colour.*kChannel));
}

// Kept apart from ByteCall for two reasons: the index goes through as an int instead of being cut
// to a byte, and the answer is {1, 1} instead of {1, 0}.
BOOL SetLightColorRGBArea(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CLightData* model = Model();
    if (!model) return 0;
    model->SetLightColorRGBAreaIndex(ScriptValueToInt(argv[0]));
    return ScriptAnswer(result, 1);
}

// Only the view is tested here, so a missing model does not make the call return 0. An index out
// of range still answers {1, 0}, though nothing is drawn.
template <void (LightView::*kDraw)(uint32_t)>
BOOL DrawIndexed(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    LightView* view = View();
    if (!view) return 0;
    (view->*kDraw)(ScriptValueToByte(argv[0]));
    return ScriptAnswer(result, 0);
}

// Takes no index, so it cannot share DrawIndexed, whose target needs one.
BOOL UpdateLightPreviewRGBArea(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    LightView* view = View();
    if (!view) return 0;
    view->DrawPreviewSwatch();
    return ScriptAnswer(result, 0);
}

// The only method with two arguments; both are cut to bytes and passed on in the script's order.
BOOL SetLightKeyboardKey(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    CLightData* model = Model();
    if (!model) return 0;
    model->KeyboardClickProc(ScriptValueToByte(argv[0]), ScriptValueToByte(argv[1]));
    return ScriptAnswer(result, 0);
}

// These member pointers are template arguments, so they must be constants. Each table row that
// uses them gets a function of its own, bound to one colour and one channel at compile time.
constexpr ReadColour kPreview = &CLightData::GetLightPreviewColorRGB;
constexpr ReadColour kKeyboard = &CLightData::GetLightKeyboardColorRGB;
constexpr Channel kRed = &LIGHT_RGB_FORMAT::byRed;
constexpr Channel kGreen = &LIGHT_RGB_FORMAT::byGreen;
constexpr Channel kBlue = &LIGHT_RGB_FORMAT::byBlue;

// The script names differ from the C++ ones in places: UpdateLightLightRGBArea, for example, draws
// the step swatch. A Getter row must name the exact return type of its model method, uint8_t or
// long, or it does not compile.
constexpr ScriptMethodRegistrar kLightViewMethods[] = {
    {u"SetLightColorRGBArea", &SetLightColorRGBArea},
    {u"SetLightLightRGBArea", &ByteCall<&CLightData::SetLightColorLightAreaIndex>},
    {u"UpdateLightLightRGBArea", &DrawIndexed<&LightView::DrawStepSwatch>},
    {u"UpdateLightCustomRGBArea", &DrawIndexed<&LightView::DrawCustomSwatch>},
    {u"UpdateLightPreviewRGBArea", &UpdateLightPreviewRGBArea},
    {u"GetLightAreaIndex", &Getter<uint8_t, &CLightData::GetLightColorLightAreaIndex>},
    {u"GetColorAreaIndex", &Getter<long, &CLightData::GetLightColorRGBAreaIndex>},
    {u"GetPreviewAreaRedText", &ChannelText<kPreview, kRed>},
    {u"GetPreviewAreaGreenText", &ChannelText<kPreview, kGreen>},
    {u"GetPreviewAreaBlueText", &ChannelText<kPreview, kBlue>},
    {u"GetLightKeyboardRedNumber", &ChannelNumber<kKeyboard, kRed>},
    {u"GetLightKeyboardGreenNumber", &ChannelNumber<kKeyboard, kGreen>},
    {u"GetLightKeyboardBlueNumber", &ChannelNumber<kKeyboard, kBlue>},
    {u"GetLightKeyboardRedText", &ChannelText<kKeyboard, kRed>},
    {u"GetLightKeyboardGreenText", &ChannelText<kKeyboard, kGreen>},
    {u"GetLightKeyboardBlueText", &ChannelText<kKeyboard, kBlue>},
    {u"SetLightAdjustKey", &ByteCall<&CLightData::PreviewKeyClickProc>},
    {u"GetDefaultColorAreaIndex", &Getter<uint8_t, &CLightData::GetLightDefaultColorAreaIndex>},
    {u"GetCustomColorAreaIndex", &Getter<uint8_t, &CLightData::GetLightCustomColorAreaIndex>},
    {u"GetFunctionColorAreaIndex", &Getter<uint8_t, &CLightData::GetLightFunctionAreaIndex>},
    {u"SetLightFunctionKey", &ByteCall<&CLightData::FunctionKeyClickProc>},
    {u"SetLightEnterKey", &PlainCall<&CLightData::EnterKeyClickProc>},
    {u"SetLightDefaultKey", &ByteCall<&CLightData::DefaultKeyClickProc>},
    {u"SetLightCustomKey", &ByteCall<&CLightData::CustomKeyClickProc>},
    {u"SetLightKeyboardKey", &SetLightKeyboardKey},
    {u"SetCustomColorTextKey", &ByteCall<&CLightData::CustomColorTextKeyProc>},
    {u"SetLightScanEnterKey", &PlainCall<&CLightData::ScanEnterKeyClickProc>},
    {u"SetLightCancelKey", &PlainCall<&CLightData::CancelKeyClickProc>},
};
// Stops the build when a row is lost or added by accident; change the number together with the
// table.
static_assert(std::size(kLightViewMethods) == 28);

// Built during static initialisation. The table is constexpr, so it is ready whatever order the
// program's static objects are built in.
EnrolledScriptObject g_lightViewScript{u"LightView", kLightViewMethods};

}  // namespace
