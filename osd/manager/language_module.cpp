/*
 * Turns a text file into two parallel vectors, ids and UTF-16 texts, and finds a text by binary
 * search. Load resolves the device path, reads the bytes in blocks and hands them to Parse, which
 * gives up at the first error, so no half-filled module gets out. Parse insists on rising ids, and
 * Text relies on that order because nothing sorts them later. The position of an id is also the
 * position of its text, so both vectors must grow together.
 */
#include "osd/manager/language_module.h"

#include <algorithm>
#include <fstream>

#include "platform/os/device_path.h"

namespace {

// Strict UTF-8 to UTF-16: no overlong forms, surrogates or code points past U+10FFFF.
bool DecodeUtf8(std::string_view in, std::u16string& out) {
    size_t i = 0;
    while (i < in.size()) {
        const auto b0 = static_cast<uint8_t>(in[i]);
        char32_t cp = 0;
        size_t n = 0;
        if (b0 < 0x80) {
            cp = b0;
            n = 1;
        } else if ((b0 & 0xE0) == 0xC0) {
            cp = b0 & 0x1F;
            n = 2;
        } else if ((b0 & 0xF0) == 0xE0) {
            cp = b0 & 0x0F;
            n = 3;
        } else if ((b0 & 0xF8) == 0xF0) {
            cp = b0 & 0x07;
            n = 4;
        } else
            return false;
        if (i + n > in.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            const auto b = static_cast<uint8_t>(in[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            cp = cp << 6 | (b & 0x3F);
        }
        // The smallest code point allowed for each length; C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp < 0x20 || cp == 0x7F) return false;  // no control characters in a text
        if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600, which splits into D83D and DE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += n;
    }
    return true;
}

}  // namespace

std::unique_ptr<LanguageModule> LanguageModule::Parse(std::span<const uint8_t> bytes) {
    if (bytes.size() > kLanguageModuleMaxBytes) return nullptr;
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (all.substr(0, kLanguageModuleHeader.size()) != kLanguageModuleHeader ||
        all.size() <= kLanguageModuleHeader.size() || all[kLanguageModuleHeader.size()] != '\n')
        return nullptr;
    auto module = std::unique_ptr<LanguageModule>(new LanguageModule);
    size_t pos = kLanguageModuleHeader.size() + 1;
    bool first = true;
    uint32_t last = 0;
    while (pos < all.size()) {
        const size_t end = all.find('\n', pos);
        if (end == std::string_view::npos) return nullptr;  // every line ends with LF
        const std::string_view line = all.substr(pos, end - pos);
        pos = end + 1;
        const size_t tab = line.find('\t');
        // Ten digits are enough for UINT32_MAX and keep the 64-bit sum below from overflowing.
        if (tab == std::string_view::npos || tab == 0 || tab > 10) return nullptr;
        uint64_t id = 0;
        for (size_t i = 0; i < tab; ++i) {
            if (line[i] < '0' || line[i] > '9') return nullptr;
            id = id * 10 + static_cast<uint64_t>(line[i] - '0');
        }
        if (id > UINT32_MAX || (tab > 1 && line[0] == '0')) return nullptr;
        // The flag lets id 0 stand in the first line, where there is no earlier id to compare
        // with.
        if (!first && id <= last) return nullptr;
        std::u16string text;
        // The length counts UTF-16 units after decoding, so a surrogate pair takes two. An empty
        // text passes; a CR before the LF is refused as a control character.
        if (!DecodeUtf8(line.substr(tab + 1), text) || text.size() > kLanguageTextMax) return nullptr;
        module->m_ids.push_back(static_cast<uint32_t>(id));
        module->m_texts.push_back(std::move(text));
        last = static_cast<uint32_t>(id);
        first = false;
    }
    return module;
}

std::unique_ptr<LanguageModule> LanguageModule::Load(std::u16string_view devicePath, std::u16string name) {
    const auto host = platform::os::ResolveDevicePath(devicePath);
    if (!host) return nullptr;
    std::ifstream in(*host, std::ios::binary);
    if (!in) return nullptr;
    std::vector<uint8_t> bytes;
    char buffer[4096];
    // The last short block makes read fail but leaves gcount above 0, so its bytes are still
    // taken; the next pass gets 0 and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (bytes.size() > kLanguageModuleMaxBytes) return nullptr;
    }
    auto module = Parse(bytes);
    if (module) module->m_name = std::move(name);
    return module;
}

// An empty text is found and differs from no entry. The view points into m_texts, so it must not
// outlive the module.
std::optional<std::u16string_view> LanguageModule::Text(uint32_t id) const {
    const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    if (it == m_ids.end() || *it != id) return std::nullopt;
    return std::u16string_view(m_texts[static_cast<size_t>(it - m_ids.begin())]);
}
