// DeviceContext::DrawText: lines, alignment, ellipsis and clipping. The background is never filled
// (the overlay draws every text transparent).
#include <vector>

#include "platform/gdi/device_context.h"

namespace platform::gdi {
namespace {

// Joins UTF-16 surrogate pairs into single code points, so that later steps measure, cut and draw
// whole characters. For D83D DE00 the sum is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate
// without its partner passes through unchanged.
std::u32string Decode(std::u16string_view text) {
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            out += static_cast<char32_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            out += static_cast<char32_t>(c);
        }
    }
    return out;
}

int Width(Font& font, std::u32string_view line) {
    int w = 0;
    for (const char32_t c : line) w += font.Advance(c);
    return w;
}

// Breaks a paragraph into lines of at most maxWidth at spaces (a word wider than that stands alone).
void WrapWords(Font& font, std::u32string_view para, int maxWidth, std::vector<std::u32string>& lines) {
    std::u32string line;
    size_t i = 0;
    while (i < para.size()) {
        size_t end = para.find(U' ', i);
        if (end == std::u32string_view::npos) end = para.size();
        const std::u32string_view word = para.substr(i, end - i);
        std::u32string candidate = line.empty() ? std::u32string(word) : line + U' ' + std::u32string(word);
        // The width test is skipped for an empty line, so an over-wide word is accepted instead of
        // leaving a blank line before it. At 10 pixels a character and a limit of 50, "ab cd ef"
        // breaks into "ab cd" and "ef".
        if (!line.empty() && Width(font, candidate) > maxWidth) {
            lines.push_back(line);
            line = std::u32string(word);
        } else {
            line = std::move(candidate);
        }
        i = end + 1;
    }
    // The last line is still pending here. An empty paragraph also arrives at this point and adds
    // one empty line, which keeps blank lines in the text.
    lines.push_back(line);
}

std::u32string Ellipsis(Font& font, std::u32string line, int maxWidth) {
    if (Width(font, line) <= maxWidth) return line;
    static constexpr std::u32string_view kDots = U"...";
    while (!line.empty() && Width(font, line) + Width(font, kDots) > maxWidth) line.pop_back();
    return line + std::u32string(kDots);
}

}  // namespace

int DeviceContext::TextWidth(std::u16string_view text) {
    if (!m_font) return 0;
    return Width(*m_font, Decode(text));
}

int DeviceContext::DrawText(std::u16string_view text, const GdiRect& rect, uint32_t format) {
    if (!m_font || !m_view.Valid()) return 0;
    Font& font = *m_font;
    const std::u32string all = Decode(text);
    const int boxWidth = rect.right - rect.left;
    std::vector<std::u32string> lines;
    if (format & DT_SINGLELINE) {
        std::u32string one;
        for (const char32_t c : all)
            if (c != U'\r' && c != U'\n') one += c;
        lines.push_back(std::move(one));
    } else {
        size_t start = 0;
        // Text ending in a line feed yields one more, empty line, and empty text yields one line;
        // both count in the returned height.
        while (true) {
            size_t end = all.find(U'\n', start);
            std::u32string para =
                all.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
            if (!para.empty() && para.back() == U'\r') para.pop_back();
            if (format & DT_WORDBREAK)
                WrapWords(font, para, boxWidth, lines);
            else
                lines.push_back(std::move(para));
            if (end == std::u32string::npos) break;
            start = end + 1;
        }
    }
    // This runs after the breaking, so each line is shortened by itself, including a lone word too
    // wide for the box.
    if (format & DT_END_ELLIPSIS)
        for (auto& line : lines) line = Ellipsis(font, std::move(line), boxWidth);

    const int lineHeight = font.LineHeight();
    const int total = lineHeight * static_cast<int>(lines.size());
    int top = rect.top;
    // GDI centres and bottom-aligns only single lines.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect.bottom - lineHeight;
    }
    // The clip starts as the whole target, so DT_NOCLIP lets text leave rect but not the pixel
    // view.
    GdiRect clip{0, 0, m_view.width, m_view.height};
    if (!(format & DT_NOCLIP)) {
        clip.left = std::max(clip.left, rect.left);
        clip.top = std::max(clip.top, rect.top);
        clip.right = std::min(clip.right, rect.right);
        clip.bottom = std::min(clip.bottom, rect.bottom);
    }
    const uint32_t color = ToXrgb(m_textColor);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int w = Width(font, lines[i]);
        int x = rect.left;
        // Text wider than the box gives a negative offset and starts left of rect, so the clip
        // trims both ends. DT_CENTER wins when DT_RIGHT is set too.
        if (format & DT_CENTER)
            x = rect.left + (boxWidth - w) / 2;
        else if (format & DT_RIGHT)
            x = rect.right - w;
        // BlendGlyph places glyphs relative to the baseline, so the ascent is added to the top of
        // the line.
        const int baseline = top + static_cast<int>(i) * lineHeight + font.Ascent();
        for (const char32_t c : lines[i]) {
            const Glyph& g = font.GlyphOf(c);
            BlendGlyph(g, x, baseline, clip, color);
            x += g.advance;
        }
    }
    // The height of all lines, whether or not the clip cut some of them off.
    return total;
}

}  // namespace platform::gdi
