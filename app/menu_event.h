#pragma once
// Asks the UI manager for a screen through the UI event queue (a DefaultMenuEvent), as the library
// does: the screen opens when the main thread reads the queue.
#include <cstdint>

// False without a library root or when the queue is full.
bool QueueMenuEvent(uint8_t screen);
