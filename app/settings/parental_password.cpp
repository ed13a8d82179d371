/*
 * Checks a typed number against two four-digit codes and keeps a one-time proof of the last pass.
 * Verify splits the number into digits and compares them inside the limiter's attempt; a pass
 * stamps the time. TakeProof spends that stamp, so each protected change needs its own Verify
 * before it.
 */
#include "app/settings/parental_password.h"

#include <iterator>

#include "platform/ini/ini_file.h"
#include "platform/os/constant_time.h"

namespace {

constexpr uint16_t kPasswordSetBit = 1u << 2;
constexpr int32_t kMaxDigits = 9999;

}  // namespace

ParentalPassword::ParentalPassword(platform::os::Clock* clock) : m_clock(clock), m_limiter({}, clock) {}

ParentalPassword& ParentalPassword::Instance() {
    static ParentalPassword instance;
    return instance;
}

ParentalPassword::Digits ParentalPassword::DigitsOf(uint32_t n) {
    // 407 gives {0, 4, 0, 7}: leading zeros count as digits, so 407 and 0407 are the same entry.
    return {static_cast<uint8_t>(n / 1000 % 10), static_cast<uint8_t>(n / 100 % 10),
            static_cast<uint8_t>(n / 10 % 10), static_cast<uint8_t>(n % 10)};
}

ParentalPassword::Digits ParentalPassword::StoredDigits(const SYSTEM_SETTINGS& s) {
    const uint8_t hi = s.abyParentalPassword[0];
    const uint8_t lo = s.abyParentalPassword[1];
    // Bytes 0x12 0x34 give {1, 2, 3, 4}. A nibble above 9 matches no entry, since DigitsOf yields
    // only 0 to 9.
    return {static_cast<uint8_t>(hi >> 4), static_cast<uint8_t>(hi & 0x0F), static_cast<uint8_t>(lo >> 4),
            static_cast<uint8_t>(lo & 0x0F)};
}

std::optional<ParentalPassword::Digits> ParentalPassword::MasterCode() {
    char16_t text[8] = {};
    platform::ini::ReadPrivateString(u"Service", u"ParentalMasterCode", u"", text, std::size(text),
                                     platform::ini::kSystemIni);
    Digits digits{};
    // Rejects longer text; shorter text such as "12" fails in the loop, where its terminator is
    // not a digit.
    bool valid = text[4] == 0;
    for (size_t i = 0; i < digits.size(); ++i) {
        valid = valid && text[i] >= u'0' && text[i] <= u'9';
        if (valid) digits[i] = static_cast<uint8_t>(text[i] - u'0');
    }
    for (char16_t& c : text) c = 0;  // the setting does not linger on the stack
    if (!valid) return std::nullopt;
    return digits;
}

bool ParentalPassword::Verify(int32_t typed, const SYSTEM_SETTINGS& s) {
    const bool wellFormed = typed >= 0 && typed <= kMaxDigits;
    // A number out of range is compared as 0000; wellFormed below still keeps it from passing.
    const Digits entry = DigitsOf(wellFormed ? static_cast<uint32_t>(typed) : 0);
    const Digits stored = StoredDigits(s);
    const bool passwordSet = (s.wGroup0Flags & kPasswordSetBit) != 0;
    const bool passed = m_limiter.Attempt([&] {
        const std::optional<Digits> master = MasterCode();
        // Both comparisons always run, so the time does not tell which one matched.
        const bool isPassword = platform::os::ConstantTimeEqual(entry, stored);
        const bool isMaster = master && platform::os::ConstantTimeEqual(entry, *master);
        return wellFormed && ((passwordSet && isPassword) || isMaster);
    });
    if (passed) {
        m_proven = true;
        m_provenAt = Now();
    }
    return passed;
}

bool ParentalPassword::TakeProof() {
    // Unsigned subtraction stays right when the tick count wraps: 0x100 - 0xFFFFFF00 is 512 ms.
    const bool valid = m_proven && Now() - m_provenAt <= kProofWindowMs;
    m_proven = false;
    return valid;
}

void ParentalPassword::Reset() {
    m_proven = false;
    m_limiter.Reset();
}
