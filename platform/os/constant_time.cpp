#include "platform/os/constant_time.h"

#include <cstddef>

namespace platform::os {

bool ConstantTimeEqual(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    // volatile keeps the compiler from ending the loop at the first difference.
    volatile uint8_t diff = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < n; ++i) diff = static_cast<uint8_t>(diff | (a[i] ^ b[i]));
    return diff == 0;
}

}  // namespace platform::os
