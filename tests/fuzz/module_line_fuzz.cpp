// The module libraries' control lines: bytes cut into lines, each line parsed, its words read as
// numbers and switches.
#include <cstddef>
#include <cstdint>

#include "platform/modules/module_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::modules::ModuleLineReader reader;
    reader.Feed(data, size, [](std::string_view text) {
        if (const auto line = platform::modules::ParseModuleLine(text)) {
            for (size_t i = 0; i <= line->count; ++i) {
                (void)line->Number(i, 0xFFFF);
                (void)line->Switch(i);
            }
        }
    });
    return 0;
}
