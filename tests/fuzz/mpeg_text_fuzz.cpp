// The decoder's texts of any type and bytes, into an output of any capacity: the first byte is the
// type, the second the capacity, the third picks Shift-JIS; the rest is the text.
#include <cstdlib>
#include <memory>

#include "protocol/mpeg/mpeg_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    mpeg_text::TextContext context;
    context.module = (data[2] & 1) ? 2 : 0;
    context.area = (data[2] & 1) ? 4 : 0;
    context.ansiCodePage = (data[2] & 2) ? 1251 : 1252;
    const int capacity = data[1] % 64;
    // Exactly the capacity, so a write past it is caught.
    std::unique_ptr<char16_t[]> out(new char16_t[capacity > 0 ? capacity : 1]);
    const int result = mpeg_text::DecodeText(data + 3, static_cast<int>(size - 3), out.get(), capacity,
                                             data[0] % 6, context);
    if (result == 1) {
        int n = 0;
        while (n < capacity && out[n] != 0) ++n;
        if (n == capacity) std::abort();  // never unterminated
    }
    return 0;
}
