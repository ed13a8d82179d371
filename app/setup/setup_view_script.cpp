// The script object "SetupView": the page shown and its item index, the hidden gestures, the
// shell, and the model's features that the settings menu asks about.
#include <cstdint>
#include <iterator>

#include "app/home/home_view.h"
#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/setup/setup_view.h"
#include "platform/os/recursive_lock.h"
#include "protocol/bt/bt_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

namespace {

// With flags of 0x80 IsMainIconDemo answers 1; with 0x40 IsAutoCloseOnOpBar answers 0.
constexpr uint32_t kMainIconDemoBit = 1u << 7;
constexpr uint32_t kOptionBarStaysBit = 1u << 6;
constexpr int32_t kSwcKeySize = 16;

// A word of the settings block under the protocol lock; 0 without the library.
template <typename T>
T Read(T SYSTEM_SETTINGS::*field) {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return T{};
    platform::os::LockGuard guard(protocol->m_csLock);
    // The value is copied while the guard still holds the lock, so callers test a snapshot and
    // need no lock of their own.
    return protocol->m_SysSettings.*field;
}

BOOL ExitApp(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    // The qualified name matters: a plain ExitApp here would mean this handler itself. The answer
    // is 0 when no shell was started, whereas a return of 0 above means a wrong argument count.
    return ScriptAnswer(result, SetupView::ExitApp());
}

BOOL GetSetupPage(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    // Not a pure read: with no page recorded, the call works one out and records it.
    return ScriptAnswer(result, SetupView::GetSetupPage());
}

BOOL SetSetupPage(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    // The answer is 0 whether the page was taken or ignored. The call can also complete a gesture,
    // and so end the program or queue the factory page.
    SetupView::SetSetupPage(ScriptValueToUInt(argv[0]));
    return ScriptAnswer(result, 0);
}

BOOL GetSetupPageItemIndex(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, SetupView::GetItemIndex());
}

BOOL SetSetupPageItemIndex(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    // Stored as given, without a range check; closing the view does not reset it.
    SetupView::SetItemIndex(ScriptValueToUInt(argv[0]));
    return ScriptAnswer(result, 1);
}

BOOL IsMainIconDemo(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, (Read(&SYSTEM_SETTINGS::dwGeneralFlags) & kMainIconDemoBit) ? 1 : 0);
}

BOOL IsAutoCloseOnOpBar(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    // The bit means the opposite of the question, so the answer is turned round. Without a
    // protocol the flags read as 0 and the answer is 1, while IsMainIconDemo then answers 0.
    return ScriptAnswer(result, (Read(&SYSTEM_SETTINGS::dwGeneralFlags) & kOptionBarStaysBit) ? 0 : 1);
}

template <int32_t kAnswer>
BOOL Constant(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    // Serves the questions whose answer is fixed at build time. Each answer makes its own function
    // with the handler signature, so the method table can point to it directly.
    if (argc != 0) return 0;
    return ScriptAnswer(result, kAnswer);
}

BOOL GetBTModule(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    // Either pointer may be null; the answer is then 0.
    const CBTData* bt = pSystemData ? pSystemData->m_pBTData : nullptr;
    return ScriptAnswer(result, bt ? static_cast<int32_t>(bt->m_byModuleType) : 0);
}

BOOL GetAspPlanSolution(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CProtocol* protocol = RootProtocol();
    if (!protocol) return ScriptAnswer(result, 0);
    // Takes the lock itself because the field lies inside the nested Audio block, which a pointer
    // to a member of SYSTEM_SETTINGS, as Read takes, cannot name.
    platform::os::LockGuard guard(protocol->m_csLock);
    return ScriptAnswer(result, static_cast<int32_t>(protocol->m_SysSettings.Audio.byAspChipType));
}

// In registration order.
constexpr ScriptMethodRegistrar kSetupViewMethods[] = {
    {u"ExitApp", &ExitApp},
    {u"GetSetupPage", &GetSetupPage},
    {u"SetSetupPage", &SetSetupPage},
    {u"GetSetupPageItemIndex", &GetSetupPageItemIndex},
    {u"SetSetupPageItemIndex", &SetSetupPageItemIndex},
    {u"GetOsdLang", &HomeViewGetOsdLanguageCode},
    {u"IsMainIconDemo", &IsMainIconDemo},
    {u"IsAutoCloseOnOpBar", &IsAutoCloseOnOpBar},
    {u"IsSupportDisc", &Constant<1>},
    {u"IsSupportRds", &Constant<1>},
    {u"IsSupportUDWallpaper", &Constant<1>},
    {u"IsDW93", &Constant<1>},
    {u"IsSupportRgbLight", &Constant<1>},
    {u"IsSupportAutoDimmer", &Constant<0>},
    {u"GetBTModule", &GetBTModule},
    {u"GetSwcKeySize", &Constant<kSwcKeySize>},
    {u"GetAspPlanSolution", &GetAspPlanSolution},
};
// Makes adding or dropping a method a deliberate change in two places.
static_assert(std::size(kSetupViewMethods) == 17);

EnrolledScriptObject g_setupViewScript{u"SetupView", kSetupViewMethods};

}  // namespace
