// The script object "VideoWindow": the layout's 23 methods of the full-screen picture. Each checks
// its argument count; without the video window the methods that need it fail.
#include <cstdint>
#include <iterator>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/script/shared_script_methods.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "protocol/mcu/protocol.h"
#include "views/video/video_window.h"

namespace {

// Tested against dwCameraOptions by VideoGetMirror: options 0x6 have this bit (value 4) and answer
// 1, options 0x3 lack it and answer 0.
constexpr uint32_t kCameraMirrored = 1u << 2;
constexpr uint32_t kMpuDiscChanger = 1u << 8;

// Looked up afresh on each call, since either pointer may be null. Callers must test the result
// before using it.
VideoWindow* Window() {
    return g_pUI ? g_pUI->m_pVideoWindow : nullptr;
}

// Checks for four arguments but reads none of them, so the call leaves the picture as it is.
// Throughout these methods a plain return of 0 means the call failed, while ScriptAnswer(result,
// 0) is a call that worked and answered 0.
BOOL VideoSetRect(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 4) return 0;
    return ScriptAnswer(result, 0);
}

// An action of the window without arguments, answering 0.
template <void (VideoWindow::*kAction)()>
BOOL Action(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    VideoWindow* window = Window();
    // The action is a template argument, so each table entry gets its own plain function; the null
    // test must stay ahead of the member call.
    if (!window) return 0;
    (window->*kAction)();
    return ScriptAnswer(result, 0);
}

// A setter of one level answering answer.
template <void (VideoWindow::*kSet)(uint8_t), int32_t kAnswer>
BOOL Setter(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    VideoWindow* window = Window();
    if (!window) return 0;
    // Read whole, so that a value beyond a byte is refused rather than wrapped onto a level.
    const uint32_t value = ScriptValueToUInt(argv[0]);
    // 300 cut to a byte would arrive as 44, so it is skipped; 0 to 255 go through, and any
    // narrower range is left to the setter. The answer is kAnswer in both cases.
    if (value <= 0xFF) (window->*kSet)(static_cast<uint8_t>(value));
    return ScriptAnswer(result, kAnswer);
}

// A byte of the settings.
template <uint8_t SYSTEM_SETTINGS::*kField>
BOOL SettingsByte(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    // Needs no video window. The byte is answered as stored, so an unset level above 20 reaches
    // the layout unchanged, where VideoWindow::GetBrightness and its siblings give the middle.
    if (argc != 0) return 0;
    return ScriptAnswer(
        result, static_cast<int32_t>(ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.*kField; })));
}

BOOL VideoGetMirror(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    const uint32_t options = ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.dwCameraOptions; });
    return ScriptAnswer(result, (options & kCameraMirrored) ? 1 : 0);
}

BOOL GetParkingState(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    VideoWindow* window = Window();
    // Without a window the call fails instead of answering 0, which the layout would read as "not
    // blocked".
    return window ? ScriptAnswer(result, static_cast<int32_t>(window->IsVideoBlockedByParking())) : 0;
}

BOOL GetSysMaxVolume(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(
        result,
        static_cast<int32_t>(ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.Audio.byMaxVolume; })));
}

BOOL VideoGetBgLight(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    VideoWindow* window = Window();
    // Unlike the picture levels, the backlight is read through the window, so this getter fails
    // when there is none.
    return window ? ScriptAnswer(result, static_cast<int32_t>(window->GetBackLightLevel())) : 0;
}

// Closing (argument 0) drops the pending source, then passes true for kSysOsdState; opening passes
// false and keeps the pending source. A missing window skips only the drop, and the status still
// changes.
BOOL ShowTFTAdjust(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const bool open = ScriptValueToInt(argv[0]) != 0;
    if (!open) {
        if (VideoWindow* window = Window()) window->SetPendingSource(0);
    }
    ui_status::ChangeSysStatus(kSysOsdState, !open);
    return ScriptAnswer(result, 1);
}

BOOL IsMouseableOSDShow(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CDDrawControl* osd = CDDrawControl::PeekInstance();
    // Asks the overlay manager directly, without the video window; no manager counts as not shown.
    return ScriptAnswer(result, static_cast<int32_t>(osd ? osd->IsOverlayShown() : 0));
}

BOOL InfoSwitchView(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    VideoWindow* window = Window();
    if (!window) return 0;
    window->SwitchSource(ScriptValueToByte(argv[0]));
    // SwitchSource returns nothing, so 1 says only that the request was passed on.
    return ScriptAnswer(result, 1);
}

BOOL GetNearViewInfo(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    // The neighbours depend on this status bit, so it is read on each call. The answer packs both:
    // previous 5 and next 2 give 5 << 16 | 2 = 327682.
    const bool changer = (ui_status::MpuStatus() & kMpuDiscChanger) != 0;
    return ScriptAnswer(result, VideoWindow::GetNearViewInfo(ScriptValueToByte(argv[0]), changer));
}

BOOL BkLightSwitch(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    VideoWindow* window = Window();
    if (!window) return 0;
    // Any nonzero argument asks for the monitor on; the answer is SwitchMonitor's own result.
    return ScriptAnswer(result, static_cast<int32_t>(window->SwitchMonitor(ScriptValueToInt(argv[0]) != 0)));
}

BOOL GetSourceNextViewInfo(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    // A static call, so it works without a window. From source 5 the rotation offers 1 first, then
    // 2 if the UI manager refuses 1.
    return ScriptAnswer(result,
                        static_cast<int32_t>(VideoWindow::GetSourceNextViewInfo(ScriptValueToByte(argv[0]))));
}

// In the order of their registration.
constexpr ScriptMethodRegistrar kVideoWindowMethods[] = {
    {u"VideoInit", &ScriptMethodReturnFalseArg1},
    {u"VideoSetRect", &VideoSetRect},
    {u"VideoPlay", &Action<&VideoWindow::Play>},
    {u"VideoStop", &Action<&VideoWindow::StopVideo>},
    {u"VideoPause", &ScriptMethodReturnFalse},
    {u"VideoUnInit", &ScriptMethodReturnFalse},
    {u"VideoGetMirror", &VideoGetMirror},
    {u"GetParkingState", &GetParkingState},
    {u"GetSysMaxVolume", &GetSysMaxVolume},
    {u"VideoGetBgLight", &VideoGetBgLight},
    {u"VideoSetBgLight", &Setter<&VideoWindow::SetBackLightLevel, 1>},
    {u"VideoGetBright", &SettingsByte<&SYSTEM_SETTINGS::byVideoBrightness>},
    {u"VideoGetContrast", &SettingsByte<&SYSTEM_SETTINGS::byVideoContrast>},
    {u"VideoGetSaturation", &SettingsByte<&SYSTEM_SETTINGS::byVideoSaturation>},
    {u"VideoSetBright", &Setter<&VideoWindow::SetBrightness, 0>},
    {u"VideoSetContrast", &Setter<&VideoWindow::SetContrast, 0>},
    {u"VideoSetSaturation", &Setter<&VideoWindow::SetSaturation, 0>},
    {u"ShowTFTAdjust", &ShowTFTAdjust},
    {u"IsMouseableOSDShow", &IsMouseableOSDShow},
    {u"InfoSwitchView", &InfoSwitchView},
    {u"GetNearViewInfo", &GetNearViewInfo},
    {u"BkLightSwitch", &BkLightSwitch},
    {u"GetSourceNextViewInfo", &GetSourceNextViewInfo},
};
// Stops the build when an entry is added or removed without updating this count.
static_assert(std::size(kVideoWindowMethods) == 23);

EnrolledScriptObject g_videoWindowScript{u"VideoWindow", kVideoWindowMethods};

}  // namespace
