/*
 * Hands out message ids by position in a growing list: the name at index i has the id
 * kFirstRegisteredMessage + i. Names are never removed or reordered, so an id stays valid as long
 * as the table.
 */
#include "platform/win/message_names.h"

#include "platform/os/utf16.h"
#include "platform/win/win_types.h"

namespace platform::win {

uint32_t MessageNameTable::Register(std::u16string_view name) {
    if (name.empty()) return 0;
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < m_names.size(); ++i)
        if (os::EqualsNoCase(std::u16string_view(m_names[i]), name))
            return kFirstRegisteredMessage + static_cast<uint32_t>(i);
    // Comes after the search, so known names still get their id when the range is full.
    if (m_names.size() > kLastRegisteredMessage - kFirstRegisteredMessage) return 0;
    m_names.emplace_back(name);
    return kFirstRegisteredMessage + static_cast<uint32_t>(m_names.size() - 1);
}

}  // namespace platform::win
