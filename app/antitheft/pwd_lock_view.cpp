/*
 * Checks password entries against the anti-theft lock and switches that lock on or off in the
 * system settings held by the protocol object. Settings are changed under the protocol's m_csLock;
 * the messages to the MCU, the beep and the menu event follow once the guard has gone. An entry on
 * the lock screen goes through Compare, where the attempt limiter wraps the check done by Matches.
 * HoldsKeys then combines m_bPassed, the screen shown and the lock flag to tell whether keys stay
 * blocked.
 */
#include "app/antitheft/pwd_lock_view.h"

#include <array>

#include "app/menu_event.h"
#include "app/ui/ui.h"
#include "platform/ini/ini_file.h"
#include "platform/os/constant_time.h"
#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

namespace {

using platform::os::LockGuard;

using platform::ini::kSystemIni;
constexpr char16_t kServiceSection[] = u"Service";
constexpr char16_t kMasterCodeKey[] = u"AntiTheftMasterCode";

constexpr uint32_t kLockOn = 1u << 5;  // dwGeneralFlags
constexpr uint8_t kFailureMask = 0x7F;  // byAntiTheftFailCount bits 0 to 6
constexpr uint8_t kLockPassed = 0x80;   // and bit 7
constexpr uint8_t kSettingsGroupLock = 3;
constexpr uint8_t kAspTypeWithMenu = 2;

// SetLock relies on this before it narrows to 16 bits: 66770 would otherwise be stored as 1234.
bool InRange(int32_t password) {
    return password >= 0 && password <= kMaxLockPassword;
}

// Low byte first, so 1234 (0x04D2) gives D2 04 00 00. The width is fixed, whatever the number of
// digits.
std::array<uint8_t, 4> Bytes(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

bool SameCode(int32_t a, uint32_t b) {
    return platform::os::ConstantTimeEqual(Bytes(static_cast<uint32_t>(a)), Bytes(b));
}

void SendLockGroup(CProtocol& protocol) {
    protocol.TxMcuSetSettingReq(kSettingsGroupLock, 0);
}

void Beep(uint8_t kind) {
    if (g_pUI) g_pUI->TxBeep(kind);
}

}  // namespace

PwdLockView::PwdLockView(platform::os::Clock* clock) : m_limiter({}, clock) {}

void PwdLockView::OpenView() {
    // Reset before the protocol check, so an earlier pass never carries over to a newly opened
    // lock screen.
    m_bPassed = false;
    CProtocol* protocol = RootProtocol();
    if (!protocol) return;
    LockGuard guard(protocol->m_csLock);
    protocol->m_SysSettings.dwMpuStatus |= kMpuAntiTheft;
}

bool PwdLockView::Matches(int32_t entry, uint16_t password, bool withMasterCode) {
    bool match = SameCode(entry, password);
    if (withMasterCode) {
        const int master = platform::ini::ReadPrivateInt(kServiceSection, kMasterCodeKey, -1, kSystemIni);
        // A master code that is no four-digit code is none: it can never pass.
        const bool usable = InRange(master);
        // The comparison runs even without a usable master code, and |= does not skip it after a
        // password match. An entry of -1 would equal the substitute 0xFFFFFFFF, hence the final
        // test of usable.
        match |= SameCode(entry, usable ? static_cast<uint32_t>(master) : 0xFFFFFFFFu) && usable;
    }
    return match;
}

int32_t PwdLockView::SetLock(int32_t password) {
    CProtocol* protocol = RootProtocol();
    if (!protocol || !InRange(password)) return 0;
    {
        // The inner block ends the guard before SendLockGroup runs.
        LockGuard guard(protocol->m_csLock);
        SYSTEM_SETTINGS& s = protocol->m_SysSettings;
        // A lock that is on changes its password only after the owner switched it off.
        if (s.dwGeneralFlags & kLockOn) return 0;
        s.dwGeneralFlags |= kLockOn;
        s.wAntiTheftPassword = static_cast<uint16_t>(password);
    }
    SendLockGroup(*protocol);
    return 1;
}

int32_t PwdLockView::ClearLock(int32_t password, uint8_t length) {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return 0;
    {
        LockGuard guard(protocol->m_csLock);
        SYSTEM_SETTINGS& s = protocol->m_SysSettings;
        // The length keeps short entries apart from ones with leading zeros: with 7 stored, 0007
        // typed in full matches, a single 7 does not.
        if (length != kLockPasswordLength || !InRange(password) || !Matches(password, s.wAntiTheftPassword, false))
            return 0;
        s.dwGeneralFlags &= ~kLockOn;
    }
    SendLockGroup(*protocol);
    return 1;
}

int32_t PwdLockView::Compare(uint8_t unlock, int32_t password, uint8_t length) {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return 0;
    if (m_limiter.WaitLeftMs() > 0) {
        // Guessing waits: the entry is neither checked nor counted.
        Beep(1);
        return 0;
    }
    bool passed = false;
    bool reportStart = false;
    bool openMenu = false;
    {
        LockGuard guard(protocol->m_csLock);
        SYSTEM_SETTINGS& s = protocol->m_SysSettings;
        const uint16_t stored = s.wAntiTheftPassword;
        // A wrong length or an out-of-range value is a failed attempt too, so it reaches the
        // limiter and the failure count below.
        passed = m_limiter.Attempt([&] {
            return length == kLockPasswordLength && InRange(password) && Matches(password, stored, true);
        });
        if (!passed) {
            const uint8_t failures = s.byAntiTheftFailCount & kFailureMask;
            // The count stops at 127 so that it cannot spill into bit 7, which is carried over:
            // 0x85 becomes 0x86, 0xFF stays.
            if (failures < kFailureMask)
                s.byAntiTheftFailCount = static_cast<uint8_t>((s.byAntiTheftFailCount & kLockPassed) | (failures + 1));
        } else if (unlock != 0) {
            m_bPassed = true;
            // Type 2 goes on through the menu event; other types get bit 7 and a source start
            // report instead.
            if (protocol->GetAspChipType() == kAspTypeWithMenu) {
                openMenu = true;
            } else {
                s.byAntiTheftFailCount |= kLockPassed;
                reportStart = true;
            }
        } else {
            // m_bPassed stays false here; HoldsKeys lets keys through because the lock flag is
            // gone.
            s.dwGeneralFlags &= ~kLockOn;
        }
    }
    if (reportStart) protocol->TxMcuSourceStartRep(0);
    if (openMenu) QueueMenuEvent(kViewAfterLock);
    SendLockGroup(*protocol);
    Beep(passed ? 0 : 1);
    return passed ? 1 : 0;
}

bool PwdLockView::HoldsKeys() const {
    if (m_bPassed || !g_pUI || g_pUI->ViewID != kViewPwdLock) return false;
    CProtocol* protocol = RootProtocol();
    if (!protocol) return false;
    LockGuard guard(protocol->m_csLock);
    return (protocol->m_SysSettings.dwGeneralFlags & kLockOn) != 0;
}
