#pragma once
// The parental password's checks: whether typed digits are the stored password (while one is set) or
// the unit's master number, and the proof that lets the rating page change or clear a set password.
//
// The digits never leave the program's own code: the layout asks for a verification, not for the
// password. Every verification goes through the attempt limiter and compares in constant time. The
// master number is the setting "\FlashDisk\TK58\system.ini" [Service] ParentalMasterCode (four
// digits); without it no master number passes. It is read when needed and never logged or shown.
#include <array>
#include <cstdint>
#include <optional>

#include "platform/os/attempt_limiter.h"
#include "platform/os/clock.h"
#include "protocol/mcu/protocol.h"

class ParentalPassword {
public:
    // How long a passed verification allows one change of the password.
    static constexpr uint32_t kProofWindowMs = 120'000;

    using Digits = std::array<uint8_t, 4>;

    // clock: the clock of the limiter and the proof; the clock in force when null.
    explicit ParentalPassword(platform::os::Clock* clock = nullptr);

    // The one instance of the rating page.
    static ParentalPassword& Instance();

    // 1 when typed (0 to 9999) is the password of s (while its flag is set) or the master number; a
    // pass starts the proof window. Another value fails as a wrong guess.
    bool Verify(int32_t typed, const SYSTEM_SETTINGS& s);
    // Uses up the proof: true when a verification passed within the window.
    bool TakeProof();
    // Forgets the proof and every failure.
    void Reset();

    platform::os::AttemptLimiter& Limiter() { return m_limiter; }

    // The four digits of a number 0 to 9999, thousands first.
    static Digits DigitsOf(uint32_t n);
    // The stored password's digits (abyParentalPassword [0] and [1] as BCD).
    static Digits StoredDigits(const SYSTEM_SETTINGS& s);
    // The configured master number; nothing when the setting is absent or not four digits.
    static std::optional<Digits> MasterCode();

private:
    uint32_t Now() const { return m_clock ? m_clock->TickCount() : platform::os::TickCount(); }

    platform::os::Clock* m_clock;
    platform::os::AttemptLimiter m_limiter;
    bool m_proven = false;
    uint32_t m_provenAt = 0;
};
