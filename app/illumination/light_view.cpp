/*
 * Carries changes from the light model to the screen: flags raised in the model are taken and
 * cleared here, then sent on as messages, while the drawing methods read a colour from the model
 * and have it painted into a named area. UpdateView and PollData count their own calls, so the
 * slower work runs only if they are called repeatedly. Work on the model is skipped while there is
 * none.
 */
#include "app/illumination/light_view.h"

#include <string>

#include "app/ui/ui.h"
#include "protocol/light/light_data.h"
#include "protocol/system_data.h"

namespace {

// The flags of each UpdateView group, in the order they are handled.
struct FlagMessage {
    uint8_t flag;
    uint32_t id;
};
constexpr FlagMessage kEveryCall[] = {
    {kLightFlagRed, kLightMsgRed},
    {kLightFlagGreen, kLightMsgRed + 1},
    {kLightFlagBlue, kLightMsgRed + 2},
    {kLightFlagKeyboard, kLightMsgKeyboard},
};
constexpr FlagMessage kChoices[] = {
    {kLightFlagDefault, kLightMsgDefault},
    {kLightFlagCustom, kLightMsgCustom},
    {kLightFlagMode, kLightMsgMode},
};

struct Swatch {
    const char16_t* name;
    long width;
    long height;
};
constexpr Swatch kCustomSwatch = {u"CustomColorArea", 120, 29};
constexpr Swatch kPreviewSwatch = {u"ColorPreviewArea", 137, 46};
constexpr Swatch kStepSwatch = {u"CustomBrightnessArea", 50, 8};

std::u16string Numbered(const char16_t* name, uint32_t n) {
    std::u16string text(name);
    for (char c : std::to_string(n)) text.push_back(static_cast<char16_t>(c));
    return text;
}

}  // namespace

void LightViewHost::ViewSendMessage(uint32_t id, uint32_t a) {
    UI::ViewSendMessage(id, a, 0, 0);
}

uint8_t LightViewHost::ViewID() {
    return g_pUI ? g_pUI->ViewID : 0;
}

CLightData* LightViewHost::Model() {
    return pSystemData ? pSystemData->m_pLightData : nullptr;
}

// A host passed in is kept by pointer and must outlive the view; null selects the view's own
// m_programHost.
LightView::LightView(LightViewHost* host) : m_pHost(host ? host : &m_programHost) {}

// The flag is cleared before the caller acts on it, so one raised again during the handling stays
// set for a later call.
bool LightView::TakeFlag(CLightData& model, uint8_t n) {
    if (!model.GetLightFlag(n)) return false;
    model.SetLightFlag(n, 0);
    return true;
}

void LightView::UpdateView() {
    CLightData* model = Model();
    if (!model) return;
    // The choices and swatch flags wait in the model until every kLightUpdateRound-th call, while
    // the kEveryCall group below is looked at each time.
    if (++m_byUpdateCount >= kLightUpdateRound) {
        m_byUpdateCount = 0;
        if (TakeFlag(*model, kLightFlagCell)) {
            model->UpdateColorLightAreaRGB();
            Send(kLightMsgCellApplied);
        }
        if (TakeFlag(*model, kLightFlagPreview)) {
            model->UpdatePreviewLightRGB();
            Send(kLightMsgPreviewLit);
        }
        if (TakeFlag(*model, kLightFlagStep)) Send(kLightMsgStep, model->GetLightColorLightAreaIndex());
        if (TakeFlag(*model, kLightFlagCellMoved))
            Send(kLightMsgCellMoved, static_cast<uint32_t>(model->GetLightColorRGBAreaIndex()));
        for (const FlagMessage& f : kChoices)
            if (TakeFlag(*model, f.flag)) Send(f.id);
    }
    for (const FlagMessage& f : kEveryCall)
        if (TakeFlag(*model, f.flag)) Send(f.id);
}

void LightView::PollData() {
    CLightData* model = Model();
    if (!model) return;
    // A colour the MCU refused before the start-up exchange goes out once it takes requests.
    model->SendPendingLight();
    // The count also runs in other modes, so after a switch to kLightModeScan the first step can
    // come sooner than a full round.
    if (++m_byScanCount >= kLightScanRound) {
        m_byScanCount = 0;
        if (model->GetLightFunctionAreaIndex() == kLightModeScan) model->ScanLightProc();
    }
    model->JudgeLightKeyboardProc(m_pHost->ViewID() == kViewIllumination ? 1 : 0);
}

void LightView::DrawStepSwatch(uint32_t step) {
    CLightData* model = Model();
    // The range test comes before the narrowing to uint8_t, which would turn 256 into step 0.
    if (!model || step >= kLightStepCount) return;
    LIGHT_RGB_FORMAT colour{};
    model->GetLightLightColorRGB(static_cast<uint8_t>(step), colour);
    model->DrawSelectAreaRGB(Numbered(kStepSwatch.name, step).c_str(), kStepSwatch.width, kStepSwatch.height,
                             colour);
}

void LightView::DrawCustomSwatch(uint32_t i) {
    CLightData* model = Model();
    if (!model || i >= kLightCustomColorCount) return;
    LIGHT_RGB_FORMAT colour{};
    model->GetLightCustomColorRGB(static_cast<uint8_t>(i), colour);
    model->DrawSelectAreaRGB(Numbered(kCustomSwatch.name, i).c_str(), kCustomSwatch.width,
                             kCustomSwatch.height, colour);
}

void LightView::DrawPreviewSwatch() {
    CLightData* model = Model();
    if (!model) return;
    LIGHT_RGB_FORMAT colour{};
    model->GetLightPreviewColorRGB(colour);
    model->DrawSelectAreaRGB(kPreviewSwatch.name, kPreviewSwatch.width, kPreviewSwatch.height, colour);
}

// Keeps the last three digits without leading zeros: 1234 gives "234", 1005 gives "5". The text
// lives in m_szText, so the next call overwrites what an earlier one returned.
const char16_t* LightView::NumberText(uint32_t value) {
    const std::string digits = std::to_string(value % 1000);
    size_t i = 0;
    for (; i < digits.size(); ++i) m_szText[i] = static_cast<char16_t>(digits[i]);
    m_szText[i] = u'\0';
    return m_szText;
}
