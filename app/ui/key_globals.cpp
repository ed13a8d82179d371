#include "app/ui/key_globals.h"

uint16_t g_KeyRepeatCount = 0;
uint32_t g_dwKeyData = 0;
uint8_t g_bLastCameraSignal = 0;
uint8_t g_abySourceStatus[kSourceStatusCount] = {};
// No time has been sent yet: no hour or minute matches these.
uint8_t g_byLastClockHour = 0xFF;
uint8_t g_byLastClockMinute = 0xFF;
