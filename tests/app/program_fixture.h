#pragma once
// Test fixture of the program shell: a device root with logging on, the library attached afresh,
// the shell's globals back at their start values, and helpers for the UI event queue, the status
// words and the log.
#include <string>

#include "app/main_window.h"
#include "app/program.h"
#include "app/ui/ui.h"
#include "protocol/my_queue.h"
#include "protocol/mcu/protocol.h"
#include "tests/protocol/device_root_fixture.h"

class ProgramTest : public DeviceRootTest {
protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        WriteDeviceFile("FlashDisk/TK58/debug.ini", "[Debug]\nLogEnable=1\nLogPath=\\SDMMC\\AppLog.txt\n");
        WriteDeviceFile("SDMMC/.keep", "");
        Attach();
        ResetShellGlobals();
    }
    void TearDown() override {
        delete g_pUI;
        g_pUI = nullptr;
        ResetShellGlobals();
        DeviceRootTest::TearDown();
    }

    static void ResetShellGlobals() {
        g_uFastTimer = g_uSlowTimer = 0;
        g_byIdleTicks = 0;
        g_byKeySource = 0;
        g_uiPodInsertMessage = 0;
        g_hBoardDevice = 0;
        g_bTouchRegionActive = 0;
        g_rcTouchRegion = {};
        g_ptLastTouch = {};
        g_bMousePenDown = 0;
        g_bDriverPenDown = 0;
    }

    CProtocol& Protocol() { return *pSystemData->m_pProtocol; }
    uint32_t& SysStatus() { return Protocol().m_SysSettings.dwSysStatus; }
    uint32_t& MpuStatus() { return Protocol().m_SysSettings.dwMpuStatus; }
    void SetStartupDone() { SysStatus() |= kSysStartupDone; }

    // Queues one UI_EVENT as the library's writers do: cleared whole, then filled.
    bool QueueEvent(uint8_t kind, uint8_t code, uint8_t state = 0, uint8_t data = 0, uint8_t origin = 0) {
        uint8_t event[kUIEventSize] = {};
        event[kUIEventKind] = kind;
        event[kUIEventCode] = code;
        event[kUIEventKeyState] = state;
        event[kUIEventKeyData] = data;
        event[kUIEventKeyOrigin] = origin;
        uint32_t length = sizeof event;
        return pSystemData->m_pEventQueue->QueueIn(event, &length) != 0;
    }
    uint32_t QueuedEvents() {
        CMyQueue& q = *pSystemData->m_pEventQueue;
        return q.GetQueueSize() - q.GetQueueFreeSize();
    }

    std::string Log() const { return ReadDeviceFile("SDMMC/AppLog.txt"); }
};
