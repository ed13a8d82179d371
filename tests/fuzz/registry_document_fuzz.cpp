// Registry text from the device: parsing must never crash, and whatever is taken must write out and
// read back to the same keys and values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/registry/registry_document.h"

using platform::registry::RegistryDocument;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto doc = RegistryDocument::Parse(text);
    if (!doc) return 0;
    const std::string written = doc->Serialize();
    const auto again = RegistryDocument::Parse(written);
    if (!again || again->Keys().size() != doc->Keys().size()) std::abort();
    for (size_t k = 0; k < doc->Keys().size(); ++k) {
        const auto& a = doc->Keys()[k];
        const auto& b = again->Keys()[k];
        if (a.path != b.path || a.values.size() != b.values.size()) std::abort();
        for (size_t v = 0; v < a.values.size(); ++v) {
            if (a.values[v].name != b.values[v].name || a.values[v].type != b.values[v].type ||
                a.values[v].data != b.values[v].data) {
                std::abort();
            }
        }
    }
    if (again->Serialize() != written) std::abort();
    return 0;
}
