#pragma once
// Registered window messages: one id from 0xC000 up per name, the same id for the same name.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform::win {

class MessageNameTable {
public:
    // 0 for an empty name or when the id range is used up.
    uint32_t Register(std::u16string_view name);

private:
    std::mutex m_mutex;
    std::vector<std::u16string> m_names;  // index i holds the name of id 0xC000 + i
};

}  // namespace platform::win
