// CDDrawControl: the plain white text lines of the mini window's panel.
#include <algorithm>

#include "osd/manager/draw_control.h"

namespace gdi = platform::gdi;

// Draws one white line with the manager's device context, holding m_csText for the whole sequence.
// The old font and text colour go back before xReleaseDC, so the next user does not inherit them.
BOOL CDDrawControl::DrawPanelText(std::u16string_view text, const gdi::GdiRect& rect, uint32_t format) {
    platform::os::LockGuard guard(m_csText);
    gdi::DeviceContext* dc = xTakeDC(0);
    if (!dc) return 0;
    gdi::Font* selected = xSelectFontFor(0);
    gdi::Font* oldFont = selected ? dc->SelectFont(selected) : nullptr;
    dc->SetBkMode(gdi::TRANSPARENT);
    const gdi::ColorRef oldColour = dc->GetTextColor();
    dc->SetTextColor(gdi::RGB(255, 255, 255));
    // Longer text is cut to kOsdTextMax characters.
    dc->DrawText(text.substr(0, std::min<size_t>(text.size(), kOsdTextMax)), rect, format);
    dc->SetTextColor(oldColour);
    if (selected) dc->SelectFont(oldFont);
    xReleaseDC();
    return 1;
}
