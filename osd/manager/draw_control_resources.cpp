// CDDrawControl: skin bitmaps and texts by string-table id.
#include <cstring>

#include "osd/manager/draw_control.h"
#include "osd/manager/language_module.h"
#include "osd/manager/string_table.h"
#include "platform/gdi/bmp_reader.h"
#include "platform/os/clock.h"

namespace gdi = platform::gdi;

namespace {

constexpr std::u16string_view kSkinFolder = u"\\FlashDisk\\TK58\\DDrawResource\\";
static_assert(kSkinFolder.size() == 30);
constexpr uint32_t kDrawWaitMs = 1;

// Text colours of DrawTextById by number.
constexpr gdi::ColorRef kTextColours[] = {
    gdi::RGB(255, 255, 255), gdi::RGB(0, 0, 0),   gdi::RGB(26, 178, 255), gdi::RGB(22, 135, 217),
    gdi::RGB(102, 102, 102), gdi::RGB(8, 54, 77), gdi::RGB(51, 51, 51),
};
// DrawTextItem's own colours: white, black, its blue, grey.
struct ItemColour {
    uint32_t number;
    gdi::ColorRef colour;
};
// Looked up by number and not by position: 3 is missing, and a number without a row leaves the
// context's colour unchanged.
constexpr ItemColour kItemColours[] = {{0, gdi::RGB(255, 255, 255)},
                                       {1, gdi::RGB(0, 0, 0)},
                                       {2, gdi::RGB(27, 181, 255)},
                                       {4, gdi::RGB(102, 102, 102)}};
// Alignment codes of DrawTextById.
constexpr uint32_t kAlignFormats[] = {gdi::DT_CENTER, gdi::DT_LEFT, gdi::DT_RIGHT, gdi::DT_VCENTER};

// The same two-letter packing as m_wOsdLanguage: 'e' is 0x65 and 'l' is 0x6C, giving 0x656C.
constexpr uint16_t kGreek = 0x656C;
constexpr uint16_t kJapanese = 0x6A61;
// Slots 0 to 3 of m_hFonts hold the first font set and 4 to 7 the second one, followed by the
// single slots for fonts 5 and 6.
constexpr unsigned kSecondSetOffset = 4;
constexpr unsigned kFont5Slot = 8;
constexpr unsigned kFont6Slot = 9;

}  // namespace

// Builds folder plus file name, the name being the program string with this id. The capacity
// counts the closing zero: with the 30-character folder, a 12-character name needs at least 43.
// When the path does not fit, the result is 0 and the buffer holds an empty string rather than a
// cut path. An empty name still succeeds and yields the folder alone.
BOOL CDDrawControl::xGetResourcePath(uint32_t id, char16_t* buffer, uint32_t capacity) {
    if (!buffer || capacity < 2) return 0;
    buffer[0] = 0;
    if (capacity - 1 < kSkinFolder.size()) return 0;
    std::u16string_view name = LoadProgramString(id);
    if (name.size() > kOsdTextMax) name = name.substr(0, kOsdTextMax);
    if (capacity - 1 < name.size() + kSkinFolder.size()) return 0;
    std::memcpy(buffer, kSkinFolder.data(), kSkinFolder.size() * sizeof(char16_t));
    if (!name.empty()) std::memcpy(buffer + kSkinFolder.size(), name.data(), name.size() * sizeof(char16_t));
    buffer[kSkinFolder.size() + name.size()] = 0;
    return 1;
}

// A width or height of -1 takes the bitmap's own size. Other values go to a plain copy, which does
// not scale.
BOOL CDDrawControl::DrawBitmapById(uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                   BOOL toBack) {
    // Holds a share of the cached skin until the copy below is done, so the raw pointer stays
    // valid even if the cache lets go of its own.
    std::shared_ptr<gdi::Bitmap> cached;
    gdi::Bitmap* bitmap = nullptr;
    if (id == kStripBackgroundId && m_hStripBackground) {
        bitmap = m_hStripBackground.get();
    } else {
        char16_t path[kOsdTextMax + 1];
        if (!xGetResourcePath(id, path, kOsdTextMax + 1)) return 0;
        if (id == kStripBackgroundId) {
            // The strip background has its own member outside the skin cache. Once loaded it is
            // used without building the path again; a failed load leaves it null, so the next call
            // tries once more.
            m_hStripBackground = gdi::SHLoadDIBitmap(path);
            bitmap = m_hStripBackground.get();
        } else {
            // Every bar draws its skins on each show: decoded once, kept while the file stays the same.
            cached = m_skins.Get(id, path);
            bitmap = cached.get();
        }
        if (!bitmap) return 0;
    }
    const gdi::BitmapInfo info = bitmap->GetObject();
    if (width == -1) width = info.width;
    if (height == -1) height = info.height;
    // A copy that could not take its device context draws nothing and reports it.
    return xBlitBitmap(bitmap, x, y, width, height, toBack);
}

// Copies through a temporary memory context, because GDI copies from context to context and not
// from a bitmap. The lock covers the whole take, copy and release.
BOOL CDDrawControl::xBlitBitmap(gdi::Bitmap* bitmap, int32_t x, int32_t y, int32_t width, int32_t height,
                                BOOL toBack) {
    if (!bitmap) return 0;
    platform::os::LockGuard guard(m_csBlit);
    auto memory = gdi::DeviceContext::CreateCompatibleDC(nullptr);
    if (!memory) return 0;
    memory->SelectBitmap(bitmap);
    gdi::DeviceContext* dc = xTakeDC(toBack);
    if (!dc) return 0;
    const bool ok = dc->BitBlt(x, y, width, height, *memory, 0, 0, gdi::SRCCOPY);
    // Destroying the memory context ends the bitmap's selection. GDI lets a bitmap sit in one
    // context at a time, and a cached skin will be selected again on its next draw.
    memory.reset();
    if (!toBack) platform::os::Sleep(kDrawWaitMs);
    xReleaseDC();
    return ok ? 1 : 0;
}

// With a module loaded, the program's own table is not consulted at all, even for a text the
// module lacks. Either way the text is cut to kOsdTextMax characters.
std::u16string CDDrawControl::LoadOsdText(uint32_t textId) const {
    if (m_hLanguage) {
        // A text the module lacks is empty.
        const auto text = m_hLanguage->Text(textId);
        return text ? std::u16string(text->substr(0, kOsdTextMax)) : std::u16string();
    }
    return std::u16string(LoadProgramString(textId).substr(0, kOsdTextMax));
}

// Fonts 0 to 3 depend on the language: font 1 is slot 1 normally and slot 5 for Greek or Japanese.
// Fonts 5 and 6 have one slot each. Any other number, 4 included, returns null, and the callers
// then keep the context's own font.
gdi::Font* CDDrawControl::xSelectFontFor(uint32_t font) const {
    if (font <= 3) {
        const bool second = m_wOsdLanguage == kGreek || m_wOsdLanguage == kJapanese;
        return m_hFonts[font + (second ? kSecondSetOffset : 0)].get();
    }
    if (font == 5) return m_hFonts[kFont5Slot].get();
    if (font == 6) return m_hFonts[kFont6Slot].get();
    return nullptr;
}

// The given string is used when useString is exactly 1 and the pointer is not null; otherwise the
// text comes from textId. An align code past the table draws nothing, while an unknown colour or
// font still draws with what the context has.
void CDDrawControl::DrawTextById(uint32_t textId, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                 uint32_t font, uint32_t colour, BOOL useString, const char16_t* string,
                                 uint32_t align) {
    if (align >= std::size(kAlignFormats)) return;
    platform::os::LockGuard guard(m_csText);
    std::u16string text;
    if (useString == 1 && string) {
        text =
            std::u16string(string, std::min<size_t>(std::char_traits<char16_t>::length(string), kOsdTextMax));
    } else {
        text = LoadOsdText(textId);
    }
    gdi::DeviceContext* dc = xTakeDC(0);
    if (!dc) return;
    gdi::Font* selected = xSelectFontFor(font);
    gdi::Font* oldFont = selected ? dc->SelectFont(selected) : nullptr;
    dc->SetBkMode(gdi::TRANSPARENT);
    const gdi::ColorRef oldColour = dc->GetTextColor();
    if (colour < std::size(kTextColours)) dc->SetTextColor(kTextColours[colour]);
    dc->DrawText(text, {left, top, right, bottom}, kAlignFormats[align]);
    // Colour and font are put back before the context is released, so the next user of the surface
    // does not inherit them and the font is no longer selected.
    dc->SetTextColor(oldColour);
    if (selected) dc->SelectFont(oldFont);
    platform::os::Sleep(kDrawWaitMs);
    xReleaseDC();
}

// The index is not checked here, so the caller must keep it inside the table. A label id of 0
// marks a row without text. The label is centred in the row's own rectangle.
void CDDrawControl::DrawTextItem(const OsdLabelButton* table, uint32_t index, uint32_t font,
                                 uint32_t colour) {
    if (!table) return;
    const OsdLabelButton& row = table[index];
    if (row.labelTextId == 0) return;
    const std::u16string text = LoadOsdText(row.labelTextId);
    gdi::DeviceContext* dc = xTakeDC(0);
    if (!dc) return;
    gdi::Font* selected = xSelectFontFor(font);
    gdi::Font* oldFont = selected ? dc->SelectFont(selected) : nullptr;
    dc->SetBkMode(gdi::TRANSPARENT);
    const gdi::ColorRef oldColour = dc->GetTextColor();
    for (const ItemColour& c : kItemColours)
        if (c.number == colour) dc->SetTextColor(c.colour);
    dc->DrawText(text, {row.labelLeft, row.labelTop, row.labelRight, row.labelBottom}, gdi::DT_CENTER);
    dc->SetTextColor(oldColour);
    if (selected) dc->SelectFont(oldFont);
    platform::os::Sleep(kDrawWaitMs);
    xReleaseDC();
}
