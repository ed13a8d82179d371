/*
 * Runs the service screen's debug pages on top of the debug block inside the protocol's settings.
 * SetDebugSwitch raises or drops the active flag there and sends the request to the MCU;
 * UpdateView takes each new data set out of the block and sends its values to the layout, chosen
 * by the page recorded in SetCurrentPage. Flags and data are touched under the protocol lock,
 * while requests and messages go out after it is released.
 */
#include "app/factory/factory_view.h"

#include <array>

#include "app/ui/ui.h"
#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/store/data_manager.h"
#include "protocol/system_data.h"

namespace {

using platform::os::LockGuard;

constexpr uint32_t kPageActive = 1u << 3;  // MCU_DEBUG_BLOCK::dwFlags
constexpr uint8_t kMcuKeySettings = 164;
constexpr uint32_t kRestoreSettings = 1;

// The request that ends each page's debug output.
struct PageEnd {
    uint32_t page;
    uint8_t type, a, b;
};
// a stands where SetDebugSwitch sends the active flag, b where it sends the refresh flag. Pages
// without an entry send nothing when they are left.
constexpr PageEnd kPageEnds[] = {
    {kFactoryPageTft, kDebugTypeTft, 0, 1},
    {kFactoryPageDvd, kDebugTypeDvd, 0, 1},
    {kFactoryPageKeys, kDebugTypeKeys, 0, 0},
};

struct Message {
    uint32_t id, a, b;
};

}  // namespace

uint32_t FactoryView::s_dwPage = kFactoryNoPage;
MCU_DEBUG_BLOCK* FactoryView::s_pDebug = nullptr;

FactoryView::FactoryView() {
    CProtocol* protocol = RootProtocol();
    // Points into the protocol's own settings, so it must not outlive the protocol. It is null
    // when there was none at construction, which is why users test both pointers.
    s_pDebug = protocol ? &protocol->m_SysSettings.McuDebug : nullptr;
    s_dwPage = kFactoryNoPage;
}

void FactoryView::OpenView() {
    // Page 0 matches no debug page, so no values are sent until SetCurrentPage is called.
    s_dwPage = 0;
}

void FactoryView::CloseView() {
    SetCurrentPage(kFactoryNoPage);
    s_dwPage = kFactoryNoPage;
}

void FactoryView::SetCurrentPage(uint32_t page) {
    // Choosing the shown page again must not end its running output.
    if (page == s_dwPage) return;
    CProtocol* protocol = RootProtocol();
    if (protocol && s_pDebug) {
        bool active = false;
        {
            LockGuard guard(protocol->m_csLock);
            active = (s_pDebug->dwFlags & kPageActive) != 0;
            // Tested and cleared under one lock, so a change of the flag cannot slip in between.
            s_pDebug->dwFlags &= ~kPageActive;
        }
        if (active) {
            for (const PageEnd& end : kPageEnds)
                if (end.page == s_dwPage) protocol->TxMcuDebugReq(end.type, end.a, end.b);
        }
    }
    // Recorded last, because the loop above still needs the old page to find its end request.
    s_dwPage = page;
}

void FactoryView::UpdateView() {
    CProtocol* protocol = RootProtocol();
    if (!protocol || !s_pDebug) return;
    std::array<uint8_t, 16> d{};
    uint32_t flags = 0;
    {
        LockGuard guard(protocol->m_csLock);
        if ((s_pDebug->dwFlags & kDebugNewData) == 0) return;
        // Cleared under the lock that also covers the copy, so a set stored later raises the flag
        // again and is picked up by the next call.
        s_pDebug->dwFlags &= ~kDebugNewData;
        flags = s_pDebug->dwFlags;
        for (size_t i = 0; i < d.size(); ++i) d[i] = s_pDebug->abyData[i];
    }
    auto bit = [flags](unsigned n) { return (flags >> n) & 1u; };
    // Low byte first: d[8] = 0x34 and d[9] = 0x12 give 0x34 + 256 * 0x12 = 4660.
    const auto word = [&d](size_t low) { return static_cast<uint32_t>(d[low] + 256u * d[low + 1]); };
    switch (s_dwPage) {
        case kFactoryPageTft: {
            const Message messages[] = {
                {kFactoryMsgTft, 2, word(8)}, {kFactoryMsgTft, 3, d[10]}, {kFactoryMsgTft, 4, d[11]},
                {kFactoryMsgTft, 5, d[12]},   {kFactoryMsgTft, 6, d[13]}, {kFactoryMsgTft, 7, bit(0)},
                {kFactoryMsgTft, 8, bit(1)},  {kFactoryMsgTft, 9, bit(2)},
            };
            for (const Message& m : messages) UI::ViewSendMessage(m.id, m.a, m.b, 0);
            break;
        }
        case kFactoryPageDvd:
            UI::ViewSendMessage(kFactoryMsgDvd, 2, word(14), 0);
            break;
        case kFactoryPageKeys:
            UI::ViewSendMessage(kFactoryMsgKey, 1, d[0], 0);
            UI::ViewSendMessage(kFactoryMsgKey, 3, d[3], 0);
            break;
        // On any other page the data set has already been taken and is dropped.
        default:
            break;
    }
}

// Answers in the sense SetDebugSwitch takes: 1 means the output is stopped, 0 that it runs. Index
// 0 is the one real switch; others answer 0.
int32_t FactoryView::DebugSwitch(int32_t i) {
    CProtocol* protocol = RootProtocol();
    if (i != 0 || !protocol || !s_pDebug) return 0;
    LockGuard guard(protocol->m_csLock);
    return (s_pDebug->dwFlags & kPageActive) == 0 ? 1 : 0;
}

void FactoryView::SetDebugSwitch(uint8_t type, int32_t i, int32_t value) {
    CProtocol* protocol = RootProtocol();
    if (!protocol || !s_pDebug) return;
    // The key page has no refresh.
    if (i != 0 && (i != 1 || type == kDebugTypeKeys)) return;
    uint8_t active = 0;
    {
        LockGuard guard(protocol->m_csLock);
        if (i == 0) {
            if (value != 1)
                s_pDebug->dwFlags |= kPageActive;
            else
                s_pDebug->dwFlags &= ~kPageActive;
        }
        // Read after the change, so index 0 sends the new state, while a refresh (index 1) repeats
        // the current state.
        active = (s_pDebug->dwFlags & kPageActive) != 0 ? 1 : 0;
    }
    protocol->TxMcuDebugReq(type, active, i == 1 ? 1 : 0);
}

bool FactoryView::ResetSettings() {
    CProtocol* protocol = RootProtocol();
    // The file goes first: if that fails, the MCU is not asked and keeps its settings. Without a
    // protocol the request is skipped and the answer is still true.
    if (!pDataManager || !pDataManager->MemFileDestroy()) return false;
    if (protocol) protocol->TxMcuKeyReq(kMcuKeySettings, kRestoreSettings);
    return true;
}
