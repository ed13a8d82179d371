/*
 * Turns bytes of a named charset into UTF-16 through iconv, with a result only when the whole
 * buffer converts. The calls that need a converter go through Decode, which borrows a descriptor
 * from a per-thread cache. A descriptor holds conversion state, so keeping the cache thread_local
 * stops threads from mixing theirs and spares a lock. FromUtf16 needs no converter: it joins byte
 * pairs itself and lets unpaired surrogates through.
 */
#include "platform/os/text_converter.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace platform::os {

namespace {

// Opening a converter costs more than converting a name, so each thread keeps a few open.
class ConverterCache {
public:
    ~ConverterCache() {
        for (Entry& e : m_entries)
            if (e.cd != kNone) iconv_close(e.cd);
    }
    // The cache keeps ownership, so the caller must not close the result. Slots are replaced in
    // turn, whatever was used last: opening a fifth charset closes the first.
    iconv_t Get(const char* charset) {
        for (Entry& e : m_entries)
            if (e.cd != kNone && e.name == charset) return e.cd;
        // Naming the LE form makes iconv write no byte order mark and fixes the order in which
        // Decode reads the bytes back.
        const iconv_t cd = iconv_open("UTF-16LE", charset);
        if (cd == kNone) return kNone;
        Entry& slot = m_entries[m_next];
        m_next = (m_next + 1) % m_entries.size();
        if (slot.cd != kNone) iconv_close(slot.cd);
        slot.cd = cd;
        slot.name = charset;
        return cd;
    }

    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

private:
    struct Entry {
        iconv_t cd = kNone;
        std::string name;
    };
    std::array<Entry, 4> m_entries;
    size_t m_next = 0;
};

thread_local ConverterCache t_cache;

}  // namespace

std::optional<std::u16string> TextConverter::Decode(const char* charset, const uint8_t* bytes, size_t count) {
    if (charset == nullptr) return std::nullopt;
    // Answered before the charset is looked up; bytes may be null here.
    if (count == 0) return std::u16string();
    if (bytes == nullptr) return std::nullopt;
    const iconv_t cd = t_cache.Get(charset);
    if (cd == ConverterCache::kNone) return std::nullopt;
    // A cached descriptor may still carry state from an earlier conversion that stopped half-way.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // initial shift state

    // A byte never gives more than two UTF-16 units (four output bytes).
    std::string out(count * 4 + 4, '\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
    size_t inLeft = count;
    char* dst = out.data();
    size_t outLeft = out.size();
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) {
        return std::nullopt;
    }
    // A converter may hold back a last character until it is told that the input has ended; this
    // call writes it out.
    if (iconv(cd, nullptr, nullptr, &dst, &outLeft) == static_cast<size_t>(-1)) return std::nullopt;
    const size_t produced = out.size() - outLeft;
    std::u16string text(produced / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        // Joined by hand, so the host's byte order does not matter: 0xAC 0x20 gives U+20AC.
        text[i] = static_cast<char16_t>(static_cast<uint8_t>(out[2 * i]) |
                                        static_cast<uint8_t>(out[2 * i + 1]) << 8);
    }
    return text;
}

std::optional<std::u16string> TextConverter::FromUtf8(const uint8_t* bytes, size_t count) {
    return Decode("UTF-8", bytes, count);
}

std::optional<std::u16string> TextConverter::FromGb18030(const uint8_t* bytes, size_t count) {
    return Decode("GB18030", bytes, count);
}

std::optional<std::u16string> TextConverter::FromCodePage(uint32_t codePage, const uint8_t* bytes,
                                                          size_t count) {
    const std::string name = "CP" + std::to_string(codePage);
    return Decode(name.c_str(), bytes, count);
}

std::u16string TextConverter::FromUtf16(const uint8_t* bytes, size_t count, bool bigEndian) {
    std::u16string text;
    if (bytes == nullptr) return text;
    text.reserve(count / 2);
    for (size_t i = 0; i + 1 < count; i += 2) {
        const uint8_t hi = bigEndian ? bytes[i] : bytes[i + 1];
        const uint8_t lo = bigEndian ? bytes[i + 1] : bytes[i];
        text.push_back(static_cast<char16_t>(hi << 8 | lo));
    }
    return text;
}

}  // namespace platform::os
