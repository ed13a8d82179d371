/*
 * Pairs learned steering-wheel buttons with functions, working directly on the table in the
 * protocol's settings block. The layout's calls change that table under the protocol's lock, and
 * the senders to the MCU run once the lock is released. In the other direction UpdateView consumes
 * the event byte the MCU's report left there and notifies the layout. The view itself keeps only
 * the function position of each entry, which OpenLearning rebuilds from the stored key codes.
 */
#include "app/swc/swc_view.h"

#include <cstring>
#include <iterator>

#include "app/ui/ui.h"
#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

namespace {

using platform::os::LockGuard;

// The functions a button can take, by position.
constexpr uint8_t kFunctionCodes[kSwcPositionCount] = {
    0,  21, 20, 17, 7,  8,  2,  128, 1,  3,  4,  62, 29, 27, 14, 15, 47, 48, 45, 46, 49, 9,  10,
    31, 53, 12, 59, 60, 61, 44, 52,  54, 43, 63, 64, 33, 34, 35, 36, 37, 38, 39, 40, 41, 32, 0,
};
static_assert(std::size(kFunctionCodes) == 46);

// The bytes "reset" clears: the event byte and the 16 entries.
constexpr size_t kResetBytes = 1 + 2 * kSwcEntryCount;
static_assert(kResetBytes == 33);

// The key that tells the MCU to forget its own table.
constexpr uint8_t kMcuKeySwcReset = 164;
constexpr uint32_t kSwcResetValue = 3;

constexpr KeyCode kFirstLayoutKey = 45;
constexpr KeyCode kLastLayoutKey = 49;

}  // namespace

// Stays null until a view is constructed while a root protocol exists. Learned() and Code()
// dereference it unchecked, so every caller tests it first.
uint8_t* SwcView::s_pEvent = nullptr;

SwcView::SwcView() {
    CProtocol* protocol = RootProtocol();
    s_pEvent = protocol ? &protocol->m_SysSettings.bySwcEvent : nullptr;
}

uint8_t SwcView::FunctionCode(uint32_t position) {
    return position < kSwcPositionCount ? kFunctionCodes[position] : 0;
}

void SwcView::UpdateView() {
    CProtocol* protocol = RootProtocol();
    if (!protocol || !s_pEvent) return;
    {
        LockGuard guard(protocol->m_csLock);
        const uint8_t event = s_pEvent[0];
        // Zero means no step is pending; clearing the byte below makes each report reach the
        // layout once.
        if (event == 0) return;
        // A rejected step names its entry from 1; anything else would reach past the table.
        const uint8_t k = event & 0x7F;
        // Bit 7 marks a rejected step and the low bits its entry: 0x83 gives k = 3 and clears
        // entry 2. Without bit 7 the table stays as it is.
        if ((event & 0x80) != 0 && k >= 1 && k <= kSwcEntryCount) {
            Learned(k - 1) = 0;
            Code(k - 1) = 0;
        }
        s_pEvent[0] = 0;
    }
    UI::ViewSendMessage(kSwcMsgStep, 1, 0, 0);
}

BOOL SwcView::KeyHandle(KeyCode key, KeyState state) {
    // Only the release is forwarded, so holding a key sends the layout nothing.
    if (state == kKeyRelease && key >= kFirstLayoutKey && key <= kLastLayoutKey)
        UI::ViewSendMessage(kSwcMsgKey, key, 0, 0);
    return 1;
}

int32_t SwcView::OpenLearning(int32_t on) {
    CProtocol* protocol = RootProtocol();
    if (!protocol || !s_pEvent) return 0;
    {
        LockGuard guard(protocol->m_csLock);
        uint32_t& status = protocol->m_SysSettings.dwMpuStatus;
        status = on ? (status | kMpuSwcLearning) : (status & ~kMpuSwcLearning);
    }
    // Sent before the test of on, so that the MCU side learns of closing as well as opening.
    protocol->TxMpuDeviceStatusRep();
    if (on == 0) return 1;
    LockGuard guard(protocol->m_csLock);
    for (size_t i = 0; i < kSwcEntryCount; ++i) {
        // An entry never confirmed as learned loses its provisional function when the screen
        // opens.
        if (Learned(i) == 0) {
            m_adwPosition[i] = 0;
            Code(i) = 0;
            continue;
        }
        m_adwPosition[i] = 0;
        // Turns a key code back into its position: code 7 gives 4. The search covers 44 down to 1,
        // so the unsigned counter cannot wrap, and code 0 or an unknown code leaves position 0.
        for (uint32_t position = kSwcPositionCount - 2; position >= 1; --position) {
            if (kFunctionCodes[position] == Code(i)) {
                m_adwPosition[i] = position;
                break;
            }
        }
    }
    return 1;
}

int32_t SwcView::Position(int32_t entry) const {
    return IsEntry(entry) ? static_cast<int32_t>(m_adwPosition[entry]) : 0;
}

int32_t SwcView::SetFunction(int32_t entry, int32_t position) {
    CProtocol* protocol = RootProtocol();
    if (!protocol || !s_pEvent || !IsEntry(entry) || position < 0 ||
        position >= static_cast<int32_t>(kSwcPositionCount))
        return 0;
    bool learned = false;
    {
        LockGuard guard(protocol->m_csLock);
        m_adwPosition[entry] = static_cast<uint32_t>(position);
        Code(entry) = kFunctionCodes[position];
        // Read under the lock; an entry not yet learned is only stored, and goes out when
        // SetLearned sends the table.
        learned = Learned(entry) != 0;
    }
    if (learned) protocol->TxMcuSetSwc();
    return 1;
}

int32_t SwcView::SetLearned(int32_t entry, int32_t flag) {
    CProtocol* protocol = RootProtocol();
    if (!protocol || !s_pEvent || !IsEntry(entry)) return 0;
    {
        LockGuard guard(protocol->m_csLock);
        // A button without a function cannot be flagged, so SetFunction with a nonzero code has to
        // come first.
        if (Code(entry) == 0) return 0;
        Learned(entry) = static_cast<uint8_t>(flag);
    }
    protocol->TxMcuSetSwc();
    return 0;
}

int32_t SwcView::StartStep(uint8_t mode, uint8_t entry) {
    CProtocol* protocol = RootProtocol();
    if (!protocol || !s_pEvent) return 0;
    // Mode 0 drops the unlearned entries before the step starts; other modes leave the table
    // alone.
    if (mode == 0) {
        LockGuard guard(protocol->m_csLock);
        for (size_t i = 0; i < kSwcEntryCount; ++i) {
            if (Learned(i) != 0) continue;
            m_adwPosition[i] = 0;
            Code(i) = 0;
        }
    }
    // The wire numbers entries from 1.
    protocol->TxMcuSwcSetMode(mode, static_cast<uint8_t>(entry + 1));
    return 1;
}

int32_t SwcView::ResetTable() {
    CProtocol* protocol = RootProtocol();
    if (!protocol || !s_pEvent) return 0;
    {
        LockGuard guard(protocol->m_csLock);
        // Relies on the entries following the event byte without a gap: entry 15 ends at byte 32.
        // A step still pending is dropped too.
        std::memset(s_pEvent, 0, kResetBytes);
    }
    protocol->TxMcuKeyReq(kMcuKeySwcReset, kSwcResetValue);
    return 1;
}
