#pragma once
// The program's start-up and shutdown, its two worker threads and its two UI timers, and the reader
// of the UI event queue through which the library and the views ask for screens and deliver keys.
#include <cstdint>
#include <stop_token>

#include "platform/os/types.h"
#include "platform/os/worker_thread.h"
#include "platform/win/win_types.h"

// UI_EVENT: one 521-byte slot of the UI event queue. Writers clear it whole and fill:
//   byte 0 kind (0 DefaultMenuEvent, 1 KeyInputEvent, 2 DefaultResetEvent)
//   byte 1 screen to open / MCU key code / reset mode
//   byte 2 key state (0, 1 or 2); byte 3 key data; byte 7 key origin
inline constexpr uint32_t kUIEventSize = 521;
inline constexpr uint32_t kUIEventKind = 0;
inline constexpr uint32_t kUIEventCode = 1;
inline constexpr uint32_t kUIEventKeyState = 2;
inline constexpr uint32_t kUIEventKeyData = 3;
inline constexpr uint32_t kUIEventKeyOrigin = 7;

inline constexpr uint32_t kFastTimerMs = 50;
inline constexpr uint32_t kSlowTimerMs = 100;
// Both worker threads look every 10 ms.
inline constexpr uint32_t kWorkerPeriodMs = 10;
// Start-up waits in these steps while the boot stage shows the reverse camera.
inline constexpr uint32_t kCameraWaitStepMs = 500;

// The worker threads: stopped by their flag and joined by ProgramExit.
extern platform::os::WorkerThread g_hProtocolTaskThread;
extern platform::os::WorkerThread g_hVolumeWatchThread;
extern uintptr_t g_uFastTimer;
extern uintptr_t g_uSlowTimer;

// Brings the head unit up on the freshly created main window. On failure the window has been
// destroyed and everything started here is taken down again.
BOOL ProgramInit(platform::win::WindowHandle window);
void ProgramExit();

// Thread bodies: they run until their stop flag is set.
void ProtocolTaskThread(std::stop_token stop);
void VolumeWatchThread(std::stop_token stop);
// One look of the volume watcher: true when it took a volume answer (and cleared its bit).
bool VolumeWatchStep();

// Callback of both timers; does nothing until the MCU start-up exchange has completed.
void TimerProc(platform::win::WindowHandle window, uint32_t message, uintptr_t id, uint32_t time);
// Takes and handles at most one UI_EVENT.
void EventProc();
