#pragma once
// PwdLockView: the anti-theft lock screen (screen 64). While the lock is on (the MCU keeps it in
// settings group 3) the MCU starts the unit on this screen, and only the owner's password, or a
// master code the unit was given, lets it go on. The screen also switches the lock on and off.
//
// Entries go through the shared attempt limiter; the master code is a per-unit setting
// (`AntiTheftMasterCode` in [Service] of system.ini, absent by default), read when an entry is
// checked, never logged or answered, and compared in constant time like the password.
#include <cstdint>

#include "app/base/view_base.h"
#include "platform/os/attempt_limiter.h"
#include "platform/os/types.h"

inline constexpr uint8_t kViewPwdLock = 64;
// The screen the UI event opens after a passed entry on audio-processor type 2.
inline constexpr uint8_t kViewAfterLock = 95;
// Passwords are four digits.
inline constexpr int32_t kMaxLockPassword = 9999;
inline constexpr uint8_t kLockPasswordLength = 4;

class PwdLockView : public ViewBase {
public:
    // clock: the limiter's clock (the clock in force when null).
    explicit PwdLockView(platform::os::Clock* clock = nullptr);
    ~PwdLockView() override = default;

    // Tells the MCU that the lock screen is shown (dwMpuStatus bit 22).
    void OpenView() override;
    // Every key is swallowed: a press answers 0, anything else 1.
    BOOL KeyHandle(KeyCode /*key*/, KeyState state) override { return state == kKeyPress ? 0 : 1; }

    // "SetGaftPwdLock": switches the lock on with a new password; refused (0) while it is on or for
    // a password outside 0 to 9999.
    int32_t SetLock(int32_t password);
    // "ClearGaftPwdLock": switches the lock off with the owner's password (never the master code).
    int32_t ClearLock(int32_t password, uint8_t length);
    // "GaftPwdCompare": checks an entry on the lock screen; unlock 0 also switches the lock off.
    int32_t Compare(uint8_t unlock, int32_t password, uint8_t length);

    // True while the lock holds every key but power: the lock is on and screen 64 is up, until an
    // entry with unlock not 0 passed.
    bool HoldsKeys() const;

private:
    // Whether the entry is the owner's password or the master code, in constant time.
    static bool Matches(int32_t entry, uint16_t password, bool withMasterCode);

    platform::os::AttemptLimiter m_limiter;
    bool m_bPassed = false;
};
