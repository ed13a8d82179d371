#include "app/program.h"

#include <iterator>
#include <new>
#include <string>

#include "app/base/media_face.h"
#include "app/base/view_message_id.h"
#include "app/script/script_object_registry.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "platform/board/board.h"
#include "platform/os/clock.h"
#include "platform/os/program_folder.h"
#include "platform/os/utf16.h"
#include "platform/uiengine/ui_engine_api.h"
#include "platform/win/window.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mcu/protocol_drv.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"
#include "protocol/video/tw_ctrl.h"
#include "views/video/video_window.h"

namespace win = platform::win;
using platform::os::WorkerThread;

WorkerThread g_hProtocolTaskThread;
WorkerThread g_hVolumeWatchThread;
uintptr_t g_uFastTimer = 0;
uintptr_t g_uSlowTimer = 0;

namespace {

// Board outputs switched on at start-up.
constexpr uint32_t kStartupGpios[] = {0x10018, 0x2001B};
constexpr char kLayoutFile[] = "sample.dui";

// Key codes after which a key event leaves the monitor as it is.
constexpr uint8_t kKeysWithoutMonitorWake[] = {57, 133, 1, 3, 8, 7};
constexpr uint8_t kKeyStateRelease = 2;
constexpr uint8_t kSourceTV = 8;

using ui_status::SysStatus;

// The camera state of message 7800: reverse gear in bit 0, manual camera in bit 16.
uint32_t CameraState() {
    return ui_status::Read([](const SYSTEM_SETTINGS& s) {
        return ((s.dwDeviceStatus & kDevReverseGear) ? 1u : 0u) |
               ((s.dwSysStatus & kSysCameraManual) ? 1u << 16 : 0u);
    });
}

bool KeyLeavesMonitor(uint8_t key) {
    for (uint8_t k : kKeysWithoutMonitorWake)
        if (k == key) return true;
    return false;
}

void OnDefaultMenuEvent(const uint8_t* event) {
    const uint8_t code = event[kUIEventCode];
    CSystemData::WriteLog("EventProc -> DefaultMenuEvent = %d\n", code);
    pSystemData->InitSerialPortChannel(code);
    if (CProtocol* protocol = RootProtocol(); protocol && protocol->GetRearSource() == kSourceTV)
        pSystemData->InitSerialPortChannel(kSourceTV);
    if (g_pUI) {
        if (code != g_pUI->DefaultView) {
            g_pUI->OpenUIView(code);
        } else if (code == kViewTelephone || code == kFirstFrontProgram) {
            if (SysStatus() & kSysCameraManual) UI::ViewSendMessage(kMsgCameraState, 1, CameraState(), 0);
            if (g_pUI->ViewID != code) g_pUI->OpenUIView(code);
        }
    }
    g_byIdleTicks = 0;
    if (g_pUI && g_pUI->m_pVideoWindow && !(SysStatus() & kSysMonitorOn))
        g_pUI->m_pVideoWindow->SwitchMonitor(1);
}

void OnKeyInputEvent(const uint8_t* event) {
    const uint8_t key = event[kUIEventCode];
    const uint8_t state = event[kUIEventKeyState];
    CSystemData::WriteLog("EventProc -> KeyInputEvent = x%x\n", static_cast<unsigned>(key));
    if (g_pUI) g_pUI->KeyInputProc(key, state, event[kUIEventKeyData], event[kUIEventKeyOrigin]);
    g_byIdleTicks = 0;
    if (KeyLeavesMonitor(key) || state == kKeyStateRelease) return;
    if (!(SysStatus() & kSysMonitorOn)) {
        if (g_pUI && g_pUI->m_pVideoWindow) g_pUI->m_pVideoWindow->SwitchMonitor(1);
    } else if (g_pUI && g_pUI->ViewID == kViewMpu) {
        g_pUI->ExitMpuView();
    }
}

void OnDefaultResetEvent(const uint8_t*) {
    CSystemData::WriteLog("EventProc -> DefaultResetEvent. \n");
    if (MediaFace* media = g_pUI ? g_pUI->MediaObject() : nullptr) media->ExitMediaMode();
}

using EventHandler = void (*)(const uint8_t* event);
constexpr EventHandler kEventHandlers[] = {
    OnDefaultMenuEvent,   // kDefaultMenuEvent
    OnKeyInputEvent,      // kKeyInputEvent
    OnDefaultResetEvent,  // kDefaultResetEvent
};
static_assert(kDefaultMenuEvent == 0 && kKeyInputEvent == 1 && kDefaultResetEvent == 2);

// Undoes ProgramInit after Dll_Init succeeded: the library's threads must end too.
BOOL FailStart(win::WindowHandle window) {
    UnregisterScriptObjects();
    delete g_pUI;
    g_pUI = nullptr;
    Dll_Exit();
    win::DestroyWindow(window);
    return 0;
}

}  // namespace

BOOL ProgramInit(win::WindowHandle window) {
    CSystemData::WriteLog("ProgramInit().\n");
    for (uint32_t gpio : kStartupGpios) platform::board::SetGPIOOutput(gpio, 1);

    const std::string folder = platform::os::ProgramFolder();
    UIESetResourceFolder(platform::os::FromUtf8(folder).c_str());
    const std::u16string layout = platform::os::FromUtf8(folder + kLayoutFile);

    [[maybe_unused]] const int width = win::GetSystemMetrics(win::SM_CXSCREEN);
    const int height = win::GetSystemMetrics(win::SM_CYSCREEN);
    if (!Dll_Init(height)) {
        win::DestroyWindow(window);
        return 0;
    }

    if (pSystemData && pSystemData->m_pTWCtrl) {
        // The boot stage may still show the reverse camera: wait for it to let the processor go.
        while (pSystemData->m_pTWCtrl->GetBacksightStu() == 1) platform::os::Sleep(kCameraWaitStepMs);
        pSystemData->m_pTWCtrl->SetBacksightMth();
    }

    g_pUI = new (std::nothrow) UI;
    if (!g_pUI) return FailStart(window);

    RegisterScriptObjects();
    if (!UIEInitialize(layout.c_str(), window)) return FailStart(window);

    g_hProtocolTaskThread.Start(ProtocolTaskThread, WorkerThread::Priority::Highest, "ProtocolTask");
    g_hVolumeWatchThread.Start(VolumeWatchThread, WorkerThread::Priority::Highest, "VolumeWatch");
    g_uFastTimer = win::SetTimer(nullptr, 0, kFastTimerMs, TimerProc);
    g_uSlowTimer = win::SetTimer(nullptr, 0, kSlowTimerMs, TimerProc);

    CSystemData::WriteLog("SystemStart().\n");
    if (pSystemData && pSystemData->m_pProtocolDrv) pSystemData->m_pProtocolDrv->SystemStart();
    return 1;
}

void ProgramExit() {
    win::KillTimer(nullptr, g_uSlowTimer);
    win::KillTimer(nullptr, g_uFastTimer);
    g_uSlowTimer = g_uFastTimer = 0;
    // Both threads call into the library and the UI manager: they end before either goes.
    g_hProtocolTaskThread.Stop();
    g_hVolumeWatchThread.Stop();
    UIEUninitialize();
    UnregisterScriptObjects();
    delete g_pUI;
    g_pUI = nullptr;
    Dll_Exit();
}

void ProtocolTaskThread(std::stop_token stop) {
    while (!stop.stop_requested()) {
        if (pSystemData && pSystemData->m_pProtocolDrv) pSystemData->m_pProtocolDrv->CustTaskDetect();
        platform::os::Sleep(kWorkerPeriodMs);
    }
}

namespace {

enum class VolumeAnswer { kNone, kWaiting, kTaken };

// Takes a volume answer once the start-up data is complete; kWaiting while an answer waits for it.
VolumeAnswer TakeVolumeAnswer() {
    CProtocol* protocol = RootProtocol();
    if (!protocol || !g_pUI) return VolumeAnswer::kNone;
    {
        // Test and clear together: a volume answer that arrives while the volume is applied sets the
        // bit again and is taken on the next look.
        platform::os::LockGuard lock(protocol->m_csLock);
        uint32_t& status = protocol->m_SysSettings.dwSysStatus;
        if (!(status & kSysVolumeAnswer)) return VolumeAnswer::kNone;
        if (!(status & kSysStartupDone)) return VolumeAnswer::kWaiting;
        status &= ~kSysVolumeAnswer;
    }
    UI::PostVolumeChange();  // applied on the main thread: the players it reaches live there
    return VolumeAnswer::kTaken;
}

}  // namespace

bool VolumeWatchStep() {
    return TakeVolumeAnswer() == VolumeAnswer::kTaken;
}

void VolumeWatchThread(std::stop_token stop) {
    // The protocol sets the event with the volume bit: a period that ends without it does nothing. An
    // answer that came before the start-up data was complete is looked at every period until it is.
    bool waiting = false;
    while (!stop.stop_requested()) {
        CProtocol* protocol = RootProtocol();
        const bool raised = protocol ? protocol->m_volumeAnswerEvent.Wait(kWorkerPeriodMs)
                                     : (platform::os::Sleep(kWorkerPeriodMs), false);
        if (raised || waiting) waiting = TakeVolumeAnswer() == VolumeAnswer::kWaiting;
    }
}

void TimerProc(win::WindowHandle, uint32_t, uintptr_t id, uint32_t) {
    // The timers run from ProgramInit on, but act only once the MCU start-up data is complete.
    if (!(SysStatus() & kSysStartupDone)) return;
    if (id == g_uFastTimer) {
        EventProc();
        if (g_pUI) g_pUI->PollViewData();
    } else if (id == g_uSlowTimer) {
        if (g_pUI) g_pUI->TimerTick();
    }
}

void EventProc() {
    if (!pSystemData || !pSystemData->m_pEventQueue) return;
    uint8_t event[kUIEventSize] = {};
    // Copied under the queue's lock, so that a writer cannot reuse the slot mid-copy.
    if (!pSystemData->m_pEventQueue->QueueOutCopy(event, sizeof event)) return;
    const uint8_t kind = event[kUIEventKind];
    if (kind < std::size(kEventHandlers)) kEventHandlers[kind](event);
}
