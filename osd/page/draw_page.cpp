/*
 * Keeps the registry of page objects and the shared steps by which a page takes over the overlay.
 * PageInstance registers each object with its slot, and DestroyPage searches those rows, so a page
 * it does not find there is left alone. EnterPage erases the surface and then writes the page's
 * identity into the manager.
 */
#include "osd/page/draw_page.h"

#include <vector>

#include "osd/manager/draw_control.h"

namespace {

struct InstanceRow {
    CDDrawPage* page;
    CDDrawPage** slot;
};

// Pages run on the main thread only; the registry needs no lock.
std::vector<InstanceRow>& Instances() {
    static std::vector<InstanceRow> rows;
    return rows;
}

}  // namespace

CDDrawControl* CDDrawPage::Owner() const {
    return CDDrawControl::PeekInstance();
}

void CDDrawPage::xRegisterInstance(CDDrawPage* page, CDDrawPage** slot) {
    *slot = page;
    Instances().push_back({page, slot});
}

void CDDrawPage::DestroyPage(CDDrawPage* page) {
    auto& rows = Instances();
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (it->page != page) continue;
        *it->slot = nullptr;
        // The row goes before the object, so the registry does not hold a freed page while the
        // destructor runs.
        rows.erase(it);
        delete page;
        return;
    }
}

BOOL CDDrawPage::HasOverlay() {
    const CDDrawControl* owner = Owner();
    return owner && owner->HasOsdOverlay();
}

BOOL CDDrawPage::ClearPage() {
    CDDrawControl* owner = Owner();
    if (!owner) return 0;
    if (owner->IsMiniWinShown()) {
        owner->ClearBelowMiniWin(0);
    } else {
        owner->ClearSurface(0);
    }
    return 1;
}

BOOL CDDrawPage::EnterPage(uint8_t kind, uint8_t mode, uint8_t subBar) {
    HasOverlay();
    ClearPage();
    CDDrawControl* owner = Owner();
    if (!owner) return 0;
    owner->m_dwPageShown = 1;
    owner->m_byVideoBarKind = kind;
    if (owner->m_byOsdMode != mode) owner->m_byOsdMode = mode;
    owner->m_bySubBar = subBar;
    owner->SetOsdLanguage(kOsdLanguageCurrent, 0);
    return 1;
}
