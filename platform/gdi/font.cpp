/*
 * Finds a font file through fontconfig, sizes it with FreeType to fit a requested cell height, and
 * renders glyphs to coverage maps on first use. Font::Create does the lookup and sizing; GlyphOf
 * then serves each character from the font's own cache. The FreeType library and the count of
 * living fonts are shared by the process and guarded by one mutex. That mutex is not recursive, so
 * code holding it must not destroy a Font or call another function that locks it.
 */
#include "platform/gdi/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/os/utf16.h"
#include "platform/win/font_resource.h"

namespace platform::gdi {
namespace {

constexpr int32_t kBoldWeight = 600;

// One FreeType library for the process, used under its lock (faces are not shared between fonts).
std::mutex& LibraryMutex() {
    static std::mutex m;
    return m;
}
FT_Library Library() {
    // Initialised once on first use; a failure is remembered as null and not tried again.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return library;
}

bool SameFamily(FcPattern* font, const std::string& family) {
    FcChar8* name = nullptr;
    // One font can list several family names, for example in different languages, so all of them
    // are compared.
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) return true;
    return false;
}

std::string FileOf(FcPattern* font) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return {};
    return reinterpret_cast<const char*>(file);
}

// Fonts alive. fontconfig keeps state from its first use until FcFini: when the last font goes and
// no font file is registered (the program releases those at its end), that state goes with it.
int g_liveFonts = 0;

void FontCreated() {
    std::lock_guard lock(LibraryMutex());
    ++g_liveFonts;
}
void FontGone() {
    std::lock_guard lock(LibraryMutex());
    if (--g_liveFonts == 0 && !win::FontResourcesHeld()) FcFini();
}

}  // namespace

struct Font::Impl {
    FT_Face face = nullptr;
    bool bold = false;
    std::unordered_map<char32_t, Glyph> glyphs;
    ~Impl() {
        // FT_Done_Face changes the shared library's list of faces, hence the lock.
        std::lock_guard lock(LibraryMutex());
        if (face) FT_Done_Face(face);
    }
};

std::string FindFontFile(std::u16string_view face) {
    const std::string family = os::ToUtf8(face);
    std::string found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(""));
    if (!pattern) return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    // fontconfig answers with the nearest font even for an unknown name, so the match counts only
    // if its family is really the one asked for.
    if (match && SameFamily(match, family)) found = FileOf(match);
    if (found.empty()) {
        // An unknown face: the program's registered font serves.
        if (FcFontSet* app = FcConfigGetFonts(nullptr, FcSetApplication); app && app->nfont > 0)
            found = FileOf(app->fonts[0]);
    }
    // Last resort: the nearest match, whatever its family. FileOf copies the path, so the patterns
    // can be destroyed afterwards.
    if (found.empty() && match) found = FileOf(match);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
}

std::unique_ptr<Font> Font::Create(const LogFont& logFont) {
    // Counted from here, so that fontconfig's state lives while the lookup and the font need it.
    std::unique_ptr<Font> font(new Font);
    // Paired with FontGone in the destructor, which also runs when a later step returns null, so
    // the count stays balanced.
    FontCreated();
    const std::string file = FindFontFile(logFont.face);
    if (file.empty()) return nullptr;
    font->m_log = logFont;
    font->m_file = file;
    font->m_impl = std::make_unique<Impl>();
    // Declared after font, so an early return releases the lock before the font's destructor takes
    // it again.
    std::lock_guard lock(LibraryMutex());
    FT_Library library = Library();
    if (!library || FT_New_Face(library, file.c_str(), 0, &font->m_impl->face) != 0) return nullptr;
    FT_Face face = font->m_impl->face;
    if (!FT_IS_SCALABLE(face)) return nullptr;
    const int cell = std::max(1, std::abs(logFont.height == 0 ? 16 : logFont.height));
    const double units = face->units_per_EM;
    const double cellUnits = std::max<double>(1, face->ascender - face->descender);
    // The cell spans ascender to descender, not the em. With 2048 units per em, ascender 1900,
    // descender -500 and a cell of 20, the em is 20 * 2048 / 2400 = 17.07 pixels, the ascent
    // rounds to 16 and the descent gets the remaining 4.
    const double emY = cell * units / cellUnits;
    double emX = emY;
    if (logFont.width > 0) {
        const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // A requested width is an average character width. Without a usable OS/2 table, half an em
        // stands in for the average.
        const double avg = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : units / 2;
        emX = logFont.width * units / avg;
    }
    // FreeType takes sizes in 1/64 point; at 72 dpi a point is one pixel.
    if (FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(emX * 64)),
                         static_cast<FT_F26Dot6>(std::lround(emY * 64)), 72, 72) != 0)
        return nullptr;
    font->m_ascent = static_cast<int>(std::lround(face->ascender * emY / units));
    font->m_descent = std::max(0, cell - font->m_ascent);
    font->m_impl->bold = logFont.weight >= kBoldWeight;
    return font;
}

Font::~Font() {
    // The face must go before FontGone, which may shut fontconfig down. Each step takes the mutex
    // in turn, so they cannot be nested.
    m_impl.reset();
    FontGone();
}

const Glyph& Font::GlyphOf(char32_t c) {
    // The cache is used outside the lock, so one Font must not be used by two threads at once.
    auto it = m_impl->glyphs.find(c);
    if (it != m_impl->glyphs.end()) return it->second;
    Glyph g;
    {
        std::lock_guard lock(LibraryMutex());
        FT_Face face = m_impl->face;
        if (FT_Load_Char(face, c, FT_LOAD_NO_BITMAP) == 0) {
            if (m_impl->bold && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                // In 1/64 pixel: 24 pixels per em thicken by 64, one whole pixel, and small sizes
                // by at least half a pixel. The advance grows equally, so bold letters keep their
                // spacing.
                const FT_Pos strength = std::max<FT_Pos>(32, face->size->metrics.y_ppem * 64 / 24);
                FT_Outline_Embolden(&face->glyph->outline, strength);
                face->glyph->advance.x += strength;
            }
            if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
                const FT_Bitmap& bm = face->glyph->bitmap;
                g.width = static_cast<int>(bm.width);
                g.height = static_cast<int>(bm.rows);
                g.left = face->glyph->bitmap_left;
                g.top = face->glyph->bitmap_top;
                g.coverage.resize(static_cast<size_t>(g.width) * g.height);
                // FreeType's slot is overwritten by the next load, so the pixels are copied. Its
                // rows are pitch bytes apart, while coverage is packed at exactly width per row,
                // as BlendGlyph expects.
                for (int y = 0; y < g.height; ++y)
                    for (int x = 0; x < g.width; ++x)
                        g.coverage[static_cast<size_t>(y) * g.width + x] = bm.buffer[y * bm.pitch + x];
            }
            // Rounds 1/64 pixels to whole ones: 608 (9.5 pixels) becomes 640 >> 6 = 10.
            g.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        }
    }
    // A character that failed to load is cached too, as an empty glyph, and is not retried.
    // Growing an unordered_map does not move its elements, so references returned earlier stay
    // valid while the font lives.
    return m_impl->glyphs.emplace(c, std::move(g)).first->second;
}

}  // namespace platform::gdi
