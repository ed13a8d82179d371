// Ini text from the device: parsing, lookup and a change must never crash, an unchanged document
// must serialise to the same bytes, and a change must read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ini/ini_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::ini::IniDocument doc = platform::ini::IniDocument::Parse(text);
    if (doc.Serialize() != text) std::abort();
    (void)doc.Find("CustomerModel", "Area");
    // The first bytes, when they make acceptable names, become a section and key of their own.
    const std::string section = text.substr(0, size % 7);
    const std::string key = size > 8 ? text.substr(7, 1) : "K";
    if (doc.Set(section, key, "value")) {
        const auto again = platform::ini::IniDocument::Parse(doc.Serialize()).Find(section, key);
        if (!again || *again != "value") std::abort();
    }
    if (!doc.Set("CustomerModel", "Area", "7")) std::abort();
    const auto area = platform::ini::IniDocument::Parse(doc.Serialize()).Find("customermodel", "AREA");
    if (!area || *area != "7") std::abort();
    return 0;
}
