/*
 * Queues a zeroed UI event with the screen in its code byte; without a queue nothing is written
 * and the caller gets false.
 */
#include "app/menu_event.h"

#include "app/program.h"
#include "protocol/mcu/protocol.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"

bool QueueMenuEvent(uint8_t screen) {
    CSystemData* root = pSystemData;
    if (!root || !root->m_pEventQueue) return false;
    uint8_t event[kUIEventSize] = {};
    event[kUIEventKind] = kDefaultMenuEvent;
    event[kUIEventCode] = screen;
    return root->m_pEventQueue->QueueIn(event) != 0;
}
