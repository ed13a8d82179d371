/*
 * Keeps a mutex-guarded log trimmed from the front; Answer returns a separate copy, which Add and
 * Clear leave alone.
 */
#include "platform/modules/call_journal.h"

namespace platform::modules {

void CallJournal::Add(std::string_view text) {
    std::lock_guard lock(m_mutex);
    m_text.append(text);
    m_text.push_back('\n');
    if (m_text.size() > m_max) {
        // At 100 bytes the search starts at offset 50, so only whole lines go.
        const size_t cut = m_text.find('\n', m_text.size() / 2);
        m_text.erase(0, cut == std::string::npos ? m_text.size() : cut + 1);
    }
}

const char* CallJournal::Answer() {
    std::lock_guard lock(m_mutex);
    m_answer = m_text;
    return m_answer.c_str();
}

void CallJournal::Clear() {
    std::lock_guard lock(m_mutex);
    m_text.clear();
}

}  // namespace platform::modules
