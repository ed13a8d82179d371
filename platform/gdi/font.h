#pragma once
// A font of the drawing layer: a FreeType face found through fontconfig by its face name, sized so
// that the cell height (ascent plus descent) is the height asked for and the average character width
// the width asked for. A face that fontconfig does not know by that name falls back to the font file
// that the program registered (the first application font), else to fontconfig's best match.
// Weights of 600 and more are emboldened. Glyphs are grey anti-aliased.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gdi {

inline constexpr uint8_t kDefaultCharset = 1;
inline constexpr uint8_t kOemCharset = 255;
inline constexpr uint8_t kClearTypeQuality = 5;

struct LogFont {
    int32_t height = 0;  // cell height in pixels (a negative value is taken as its size)
    int32_t width = 0;   // average width; 0: the face's own proportion
    int32_t weight = 400;
    uint8_t charset = kDefaultCharset;
    uint8_t quality = 0;
    std::u16string face;
};

// A grey glyph: coverage 0 to 255, left/top relative to the pen on the baseline.
struct Glyph {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int advance = 0;  // pixels
    std::vector<uint8_t> coverage;
};

class Font {
public:
    // Null when no face can be loaded at all.
    static std::unique_ptr<Font> Create(const LogFont& logFont);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const LogFont& Log() const { return m_log; }
    const std::string& File() const { return m_file; }
    int Ascent() const { return m_ascent; }
    int Descent() const { return m_descent; }
    int LineHeight() const { return m_ascent + m_descent; }
    // The glyph of a code point (cached).
    const Glyph& GlyphOf(char32_t c);
    int Advance(char32_t c) { return GlyphOf(c).advance; }

private:
    struct Impl;
    Font() = default;
    LogFont m_log;
    std::string m_file;
    int m_ascent = 0;
    int m_descent = 0;
    std::unique_ptr<Impl> m_impl;
};

// The file fontconfig finds for a face name: the matching face, else the registered font. (Used by
// Font::Create, which keeps fontconfig's state alive around it.)
std::string FindFontFile(std::u16string_view face);

}  // namespace platform::gdi
