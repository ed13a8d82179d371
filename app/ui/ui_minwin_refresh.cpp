// UI: the mini window's refresh flags, one per MiniWinKind 1 to 17.
#include "app/ui/ui.h"

namespace {

bool IsMiniWinKind(uint32_t kind) {
    return kind >= 1 && kind <= kMiniWinKindCount;
}

}  // namespace

void UI::SetMiniWinRefresh(uint32_t kind, uint32_t on) {
    if (!IsMiniWinKind(kind)) return;
    platform::os::LockGuard guard(m_csLock);
    MiniWinRefresh[kind - 1] = on;
}

uint32_t UI::GetMiniWinRefresh(uint32_t kind) {
    if (!IsMiniWinKind(kind)) return 0;
    platform::os::LockGuard guard(m_csLock);
    return MiniWinRefresh[kind - 1];
}
