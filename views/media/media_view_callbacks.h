#pragma once
// The two callbacks the media library runs (on the main thread, from its graph-event turn); both go
// to the UI manager's media view and answer 0 without one.
#include <cstdint>

#include "platform/os/types.h"

void MediaMessageReceived(uint8_t code, uint32_t param);
BOOL MediaOverlayAsked();
