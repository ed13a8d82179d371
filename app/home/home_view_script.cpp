// The script object "HomeView": what the layout's home screen asks and does.
#include "app/home/home_view.h"
#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/ui/ui.h"
#include "app/wallpaper/wallpaper_view.h"
#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

namespace {

// "GetProgramTotal" (rear): icons on the front page (rear 0) or in the rear list.
BOOL GetProgramTotalMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, HomeView::GetProgramTotal(ScriptValueToInt(argv[0])));
}

// "GetIDByIndex" (slot): the program in slot 0 to 49, else 0.
BOOL GetIDByIndexMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, uint32_t{HomeView::GetIDByIndex(ScriptValueToInt(argv[0]))});
}

// "GetIdxByID" (id): its position on the page shown, -1 when it is not there.
BOOL GetIdxByIDMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, HomeView::GetIdxByID(ScriptValueToByte(argv[0])));
}

// "SaveHomePos" (a, b): swaps two icons of the page shown. 1.
BOOL SaveHomePosMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    HomeView::SaveHomePos(ScriptValueToByte(argv[0]), ScriptValueToByte(argv[1]));
    return ScriptAnswer(result, 1);
}

// "SaveShortCutPos" (index, id): puts a program on the short-cut bar; whether it was saved.
BOOL SaveShortCutPosMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    return ScriptAnswer(result,
                        HomeView::SaveShortCutPos(ScriptValueToByte(argv[0]), ScriptValueToByte(argv[1])));
}

// "GetFocusPro" (rear): the program whose icon has the focus.
BOOL GetFocusProMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, uint32_t{HomeView::GetFocusPro(ScriptValueToInt(argv[0]))});
}

// "GetFocusPage": the menu page to show.
BOOL GetFocusPageMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, HomeView::GetFocusPage());
}

// "GetDeviceValid" (id, rear): whether the program can be used (on the rear zone when rear).
BOOL GetDeviceValidMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    const auto id = static_cast<uint8_t>(ScriptValueToInt(argv[0]));
    return ScriptAnswer(result, HomeView::IsProgramAvailable(id, ScriptValueToInt(argv[1]) != 0 ? 1 : 0));
}

// "GetHomeBTStatus" (id): 2 the current source of the page shown, 1 usable, 0 not.
BOOL GetHomeBTStatusMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, HomeView::GetHomeBTStatus(ScriptValueToInt(argv[0])));
}

// "OpenProgram" (id, act).
BOOL OpenProgramMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    return ScriptAnswer(result, HomeView::OpenProgram(ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1])));
}

// "ShortCutEntrySource" (id).
BOOL ShortCutEntrySourceMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, HomeView::ShortCutEntrySource(ScriptValueToByte(argv[0])));
}

// "IsFrontUsbiPod": a docked player on the front port.
BOOL IsFrontUsbiPodMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CProtocol* protocol = RootProtocol();
    return ScriptAnswer(result, protocol && protocol->IsFrontiPodExist() ? 1 : 0);
}

// "IsRearUsbiPod": a docked player on the rear port.
BOOL IsRearUsbiPodMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CProtocol* protocol = RootProtocol();
    return ScriptAnswer(result, protocol && protocol->IsReariPodExist() ? 1 : 0);
}

// "IsfUSBChannel": 1 while the front USB channel is free (dwDeviceStatus bit 5 clear).
BOOL IsfUSBChannelMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CProtocol* protocol = RootProtocol();
    uint32_t device = 0;
    if (protocol) {
        platform::os::LockGuard guard(protocol->m_csLock);
        device = protocol->m_SysSettings.dwDeviceStatus;
    }
    return ScriptAnswer(result, (device & (1u << 5)) ? 0 : 1);
}

// "SourceStart": the power status of the MCU's initialisation answer is handled again. 0.
BOOL SourceStartMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    if (CProtocol* protocol = RootProtocol()) {
        uint8_t flags;
        {
            platform::os::LockGuard guard(protocol->m_csLock);
            flags = protocol->m_byMcuInitInfo2;
        }
        protocol->PowerStatusParse(flags);
    }
    return ScriptAnswer(result, 0);
}

// "InitializeWallpaper" (n): the wallpaper view's initialisation. 0.
BOOL InitializeWallpaperMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const int32_t n = ScriptValueToInt(argv[0]);
    if (WallpaperView* wallpaper = g_pUI ? g_pUI->WallpaperObject() : nullptr) wallpaper->InitializeWallpaper(n);
    return ScriptAnswer(result, 0);
}

// In registration order.
constexpr ScriptMethodRegistrar kHomeViewMethods[] = {
    {{u"GetProgramTotal", &GetProgramTotalMethod}},
    {{u"GetIDByIndex", &GetIDByIndexMethod}},
    {{u"GetIdxByID", &GetIdxByIDMethod}},
    {{u"SaveHomePos", &SaveHomePosMethod}},
    {{u"SaveShortCutPos", &SaveShortCutPosMethod}},
    {{u"GetFocusPro", &GetFocusProMethod}},
    {{u"GetFocusPage", &GetFocusPageMethod}},
    {{u"GetDeviceValid", &GetDeviceValidMethod}},
    {{u"GetHomeBTStatus", &GetHomeBTStatusMethod}},
    {{u"OpenProgram", &OpenProgramMethod}},
    {{u"ShortCutEntrySource", &ShortCutEntrySourceMethod}},
    {{u"IsFrontUsbiPod", &IsFrontUsbiPodMethod}},
    {{u"IsRearUsbiPod", &IsRearUsbiPodMethod}},
    {{u"IsfUSBChannel", &IsfUSBChannelMethod}},
    {{u"SourceStart", &SourceStartMethod}},
    {{u"GetOsdLanguageCode", &HomeViewGetOsdLanguageCode}},
    {{u"InitializeWallpaper", &InitializeWallpaperMethod}},
};
static_assert(std::size(kHomeViewMethods) == 17);

}  // namespace

BOOL HomeViewGetOsdLanguageCode(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    uint32_t language = 0;
    if (CProtocol* protocol = RootProtocol()) {
        platform::os::LockGuard guard(protocol->m_csLock);
        language = protocol->m_SysSettings.wOsdLanguage;
    }
    return ScriptAnswer(result, language);
}

EnrolledScriptObject g_homeViewScriptObject{u"HomeView", kHomeViewMethods};
