/*
 * Keeps two queues with separate limits: at 4096 entries the oldest is dropped before the new one
 * goes in, so a flood of messages pushes out no calls.
 */
#include "platform/uiengine/layout_journal.h"

namespace platform::uiengine {

void LayoutJournal::Add(LayoutCall call) {
    if (m_calls.size() == kCapacity) m_calls.pop_front();
    m_calls.push_back(std::move(call));
}

void LayoutJournal::Add(const ElementMessage& message) {
    if (m_messages.size() == kCapacity) m_messages.pop_front();
    m_messages.push_back(message);
}

void LayoutJournal::Clear() {
    m_calls.clear();
    m_messages.clear();
}

}  // namespace platform::uiengine
