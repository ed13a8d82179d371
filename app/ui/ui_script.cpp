// The script object "UI": the layout's methods that belong to no single screen.
#include <iterator>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/script/shared_script_methods.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "platform/os/clock.h"
#include "protocol/mcu/protocol.h"

namespace {

// "RegisteMsgElement" (message id, element): binds the element to the id; a value that is not an
// element removes the binding. 1, or 0 when the registration could not be stored.
BOOL RegisteMsgElementMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    return ScriptAnswer(result,
                        UI::RegisteMsgElement(ScriptValueToUInt(argv[0]), ScriptValueToElement(argv[1])));
}

// "SetSystemData" (key, value): 1, or 0 when the value could not be stored.
BOOL SetSystemDataMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    return ScriptAnswer(result, UI::SetSystemData(ScriptValueToUInt(argv[0]), ScriptValueToUInt(argv[1])));
}

// "GetSystemData" (key): the value, 0 when absent.
BOOL GetSystemDataMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, UI::GetSystemData(ScriptValueToUInt(argv[0])));
}

// "SetViewByID" (screen id): the layout switched by itself. 0 for 17, 18 and 93, else 1.
BOOL SetViewByIDMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const uint8_t id = ScriptValueToByte(argv[0]);
    return ScriptAnswer(result, g_pUI ? g_pUI->SetViewByID(id) : 0);
}

// "TxBeep" (kind: 0 normal, 1 error): the key beep, sent only while the beep gate is open. Always 1.
BOOL TxBeepMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const uint8_t kind = ScriptValueToByte(argv[0]);
    if (g_pUI) g_pUI->TxBeep(kind);
    return ScriptAnswer(result, 1);
}

// "TxMute": toggles the program's mute (with the normal beep). Always 1.
BOOL TxMuteMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    if (g_pUI) g_pUI->TxMute();
    return ScriptAnswer(result, 1);
}

// "CameraExit": leaves the camera screen. 0 when only the camera's state was cleared, else 1.
BOOL CameraExitMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, g_pUI ? g_pUI->CameraExit() : 0);
}

// "GetDefaultUIView": the current source screen.
BOOL GetDefaultUIViewMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, g_pUI ? uint32_t{g_pUI->DefaultView} : 0u);
}

// "GetViewID": the screen shown.
BOOL GetViewIDMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, g_pUI ? uint32_t{g_pUI->ViewID} : 0u);
}

// "GetSystemMute": 1 while the unit is NOT muted (AUDIO_SETTINGS::byMute 0), else 0.
BOOL GetSystemMuteMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(
        result, ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.Audio.byMute == 0 ? 1u : 0u; }));
}

// "GetSystemVolume": the main volume, 0 to 40.
BOOL GetSystemVolumeMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result,
                        ui_status::Read([](const SYSTEM_SETTINGS& s) { return uint32_t{s.Audio.byVolume}; }));
}

// "GetMuteState": the program's own mute (dwMpuStatus bit 21).
BOOL GetMuteStateMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, (ui_status::MpuStatus() & kMpuMute) ? 1u : 0u);
}

// "IsNoVideoSignal": the camera's or the current AV input's picture is missing.
BOOL IsNoVideoSignalMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, g_pUI ? g_pUI->IsNoVideoSignal() : 0);
}

// "ExitMpuView": leaves the full-screen view for the screen to return to. Always 1.
BOOL ExitMpuViewMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    if (g_pUI) g_pUI->ExitMpuView();
    return ScriptAnswer(result, 1);
}

// "IsMonitorOff": 1 while the monitor is off (dwSysStatus bit 15 clear).
BOOL IsMonitorOffMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, (ui_status::SysStatus() & kSysMonitorOn) ? 0u : 1u);
}

// "GetCurTime": minute | hour << 8 | (24-hour flag) << 16.
BOOL GetCurTimeMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, g_pUI ? g_pUI->GetCurTime() : 0u);
}

// "SetShortCutMode" (mode): the short-cut bar's mode. Always 1.
BOOL SetShortCutModeMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const uint8_t mode = ScriptValueToByte(argv[0]);
    if (g_pUI) g_pUI->ShortCutMode = mode;
    return ScriptAnswer(result, 1);
}

// "GetTickCount": the system's tick count in ms.
BOOL GetTickCountMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, platform::os::TickCount());
}

// "GetWideScreen": the wide-screen setting.
BOOL GetWideScreenMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, UI::GetWideScreen());
}

// "SetWideScreen" (on): changes the wide-screen setting. Always 0.
BOOL SetWideScreenMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, UI::SetWideScreen(ScriptValueToInt(argv[0]) != 0 ? 1 : 0));
}

// "IsNaviForground": the navigation program is in front.
BOOL IsNaviForgroundMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, UI::IsNaviForground());
}

// In registration order (the number is the method's place among the object's 22).
constexpr ScriptMethodRegistrar kUIMethods[] = {
    {{u"RegisteMsgElement", &RegisteMsgElementMethod}},  // 1
    {{u"SetSystemData", &SetSystemDataMethod}},          // 2
    {{u"GetSystemData", &GetSystemDataMethod}},          // 3
    {{u"SetViewByID", &SetViewByIDMethod}},              // 4
    {{u"TxBeep", &TxBeepMethod}},                        // 5
    {{u"TxMute", &TxMuteMethod}},                        // 6
    {{u"CameraExit", &CameraExitMethod}},                // 7
    {{u"GetDefaultUIView", &GetDefaultUIViewMethod}},    // 8
    {{u"GetViewID", &GetViewIDMethod}},                  // 9
    {{u"GetSystemMute", &GetSystemMuteMethod}},          // 10
    {{u"GetSystemVolume", &GetSystemVolumeMethod}},      // 11
    {{u"GetMuteState", &GetMuteStateMethod}},            // 12
    {{u"IsNoVideoSignal", &IsNoVideoSignalMethod}},      // 13
    {{u"ExitMpuView", &ExitMpuViewMethod}},              // 14
    {{u"IsUSBMediaByMpu", &ScriptMethodReturnFalse}},    // 15
    {{u"IsMonitorOff", &IsMonitorOffMethod}},            // 16
    {{u"GetCurTime", &GetCurTimeMethod}},                // 17
    {{u"SetShortCutMode", &SetShortCutModeMethod}},      // 18
    {{u"GetTickCount", &GetTickCountMethod}},            // 19
    {{u"GetWideScreen", &GetWideScreenMethod}},          // 20
    {{u"SetWideScreen", &SetWideScreenMethod}},          // 21
    {{u"IsNaviForground", &IsNaviForgroundMethod}},      // 22
};
static_assert(std::size(kUIMethods) == 22);

}  // namespace

EnrolledScriptObject g_uiScriptObject{u"UI", kUIMethods};
