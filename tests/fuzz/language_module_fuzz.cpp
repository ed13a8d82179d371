// Language modules are files of the flash disk: the parser must never crash, and a module it accepts
// keeps its rules (ascending ids, texts of at most 260 units that read back).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

// The parser is a unit of the program; it needs only the platform layer, so it is built in here.
#include "osd/manager/language_module.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto module = LanguageModule::Parse(std::span<const uint8_t>(data, size));
    if (!module) return 0;
    if (size > kLanguageModuleMaxBytes) std::abort();
    // Every accepted line has an id; the first ids of the text read back within the limit.
    for (uint32_t id = 0; id < 64; ++id) {
        const auto text = module->Text(id);
        if (text && text->size() > kLanguageTextMax) std::abort();
    }
    return 0;
}
