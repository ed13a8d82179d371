#pragma once
// Program-wide values of the key, clock and source watching of the UI manager that the views read.
// g_byKeySource belongs to the main window (every touch resets it); g_bBeepGate and g_byIdleTicks
// to the UI manager (app/ui.h). They are declared here again for the key handling's readers.
#include <cstddef>
#include <cstdint>

// Steps of 500 ms that the current key has been held; 0 after a release.
extern uint16_t g_KeyRepeatCount;
// The data byte of the last key event (for key 133: 0 monitor on, else off).
extern uint32_t g_dwKeyData;
// Origin byte of the last MCU key; every touch sets it to 0. 0 means a touch or the panel.
extern uint8_t g_byKeySource;
// Key beeps reach the MCU only while it is 1.
extern uint8_t g_bBeepGate;
// 100 ms ticks since the last user input, for the screen-off delay.
extern uint8_t g_byIdleTicks;
// The camera-picture bit (dwDeviceStatus bit 13) seen at the last tick.
extern uint8_t g_bLastCameraSignal;
// The last seen state of: the disc bit, bit 18 (SD card), the rear device kind, the satellite-tuner
// bit, the DAB bit, the HD Radio bit and the Bluetooth service support.
inline constexpr size_t kSourceStatusCount = 7;
extern uint8_t g_abySourceStatus[kSourceStatusCount];
// The time last sent to the layout.
extern uint8_t g_byLastClockHour;
extern uint8_t g_byLastClockMinute;

// A held key steps every 500 ms.
inline constexpr uint32_t kKeyRepeatStepMs = 500;
