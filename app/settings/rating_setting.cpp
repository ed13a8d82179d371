// The script object "RatingSetting": the parental rating level, the system number, the parental
// password and the reset of every setting.
//
// The layout never sees the password's digits: "GetPassword" answers only whether one is set,
// "VerifyPassword" checks what the user typed, and a set password is changed or cleared only within
// a short time after a passed verification.
#include <cstdint>
#include <iterator>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/settings/parental_password.h"
#include "app/settings/settings_page.h"
#include "app/ui/ui.h"
#include "platform/os/recursive_lock.h"
#include "protocol/system_data.h"

namespace {

constexpr uint8_t kGroupRating = 0;
constexpr uint16_t kPasswordSetBit = 1u << 2;
constexpr uint8_t kItem4Bit = 4;
constexpr int32_t kPasswordFlag = 100000;
// "GetPassword": the flag with a digit part that no four-digit entry equals, so that a layout that
// still compares what it answers fails closed.
constexpr int32_t kNoDigits = 10000;
constexpr int32_t kNoMasterNumber = -1;
constexpr uint8_t kKeyRestoreSettings = 164;

int32_t RatingLevel(const SYSTEM_SETTINGS& s) {
    return s.byRatingLevel & 7;
}

// Bit 4 is the program's own: group 0 carries bits 0 to 3 only, so it is written past the field's
// carried width and lasts until the next start.
int32_t ReadItem4(const SYSTEM_SETTINGS& s) {
    return (s.wGroup0Flags >> kItem4Bit) & 1u;
}
void StoreItem4(SYSTEM_SETTINGS& s, int32_t value) {
    const auto bit = static_cast<uint16_t>(1u << kItem4Bit);
    s.wGroup0Flags = static_cast<uint16_t>((value & 1) ? (s.wGroup0Flags | bit) : (s.wGroup0Flags & ~bit));
}

constexpr PageItem kRatingItems[] = {
    {.item = 1,
     .field = TK58_SETTING(byRatingLevel),
     .store = ItemStore::kWhole,
     .request = ItemRequest::kGroup,
     .arg = kGroupRating,
     .read = &RatingLevel},
    {.item = 3,
     .field = TK58_SETTING(bySystemNumber),
     .store = ItemStore::kWhole,
     .request = ItemRequest::kGroup,
     .arg = kGroupRating},
    {.item = 4,
     .request = ItemRequest::kGroup,
     .arg = kGroupRating,
     .read = &ReadItem4,
     .underLock = &StoreItem4},
};

BOOL GetRatingSeleted(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, SettingsPage::Get(kRatingItems, ScriptValueToInt(argv[0])));
}

// Every item, one outside the table too, sends group 0 and answers 1.
BOOL SetRatingSeleted(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    const int32_t item = ScriptValueToInt(argv[0]);
    if (SettingsPage::Find(kRatingItems, static_cast<uint32_t>(item))) {
        return ScriptAnswer(result, SettingsPage::Set(kRatingItems, item, ScriptValueToInt(argv[1])));
    }
    CProtocol* protocol = SettingsPage::Protocol();
    if (!SettingsPage::Settings() || !protocol) return ScriptAnswer(result, 0);
    protocol->TxMcuSetSettingReq(kGroupRating, 0);
    return ScriptAnswer(result, 1);
}

BOOL GetPassword(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    const SYSTEM_SETTINGS* s = SettingsPage::Settings();
    CProtocol* protocol = SettingsPage::Protocol();
    if (!s || !protocol) return ScriptAnswer(result, 0);
    platform::os::LockGuard guard(protocol->m_csLock);
    const bool set = (s->wGroup0Flags & kPasswordSetBit) != 0;
    return ScriptAnswer(result, set ? kPasswordFlag + kNoDigits : kNoDigits);
}

BOOL VerifyPassword(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const SYSTEM_SETTINGS* s = SettingsPage::Settings();
    CProtocol* protocol = SettingsPage::Protocol();
    if (!s || !protocol) return ScriptAnswer(result, 0);
    SYSTEM_SETTINGS copy;
    {
        platform::os::LockGuard guard(protocol->m_csLock);
        copy = *s;
    }
    return ScriptAnswer(result, ParentalPassword::Instance().Verify(ScriptValueToInt(argv[0]), copy) ? 1 : 0);
}

// n of 100000 or more sets the password to n's four lowest digits; below, it clears the flag and
// keeps the digits. While a password is set either needs a passed verification.
BOOL SetPassword(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const int32_t n = ScriptValueToInt(argv[0]);
    SYSTEM_SETTINGS* s = SettingsPage::Settings();
    CProtocol* protocol = SettingsPage::Protocol();
    if (n < 0 || !s || !protocol) return ScriptAnswer(result, 0);
    {
        platform::os::LockGuard guard(protocol->m_csLock);
        const bool set = (s->wGroup0Flags & kPasswordSetBit) != 0;
        if (set && !ParentalPassword::Instance().TakeProof()) return ScriptAnswer(result, 0);
        if (n >= kPasswordFlag) {
            const ParentalPassword::Digits d = ParentalPassword::DigitsOf(static_cast<uint32_t>(n % 10000));
            s->abyParentalPassword[0] = static_cast<uint8_t>(d[0] << 4 | d[1]);
            s->abyParentalPassword[1] = static_cast<uint8_t>(d[2] << 4 | d[3]);
            s->abyParentalPassword[2] = 0;
            s->wGroup0Flags = static_cast<uint16_t>(s->wGroup0Flags | kPasswordSetBit);
        } else {
            s->wGroup0Flags = static_cast<uint16_t>(s->wGroup0Flags & ~kPasswordSetBit);
        }
    }
    protocol->TxMcuSetSettingReq(kGroupRating, 0);
    return ScriptAnswer(result, 1);
}

// The layout no longer gets a master number to compare: it asks "VerifyPassword".
BOOL GetSuperPassword(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, kNoMasterNumber);
}

BOOL ResetSetting(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    // The layout builds the source and home screens again from the restored settings.
    if (g_pUI) {
        if (g_pUI->DefaultView != 0) UI::DestroyUIView(g_pUI->DefaultView);
        UI::DestroyUIView(kViewHome);
        g_pUI->ResetHomeLayout();
        g_pUI->ResetWallpapers();
    }
    if (pSystemData) pSystemData->SystemDataReset(0);
    if (CProtocol* protocol = SettingsPage::Protocol()) protocol->TxMcuKeyReq(kKeyRestoreSettings, 0);
    return ScriptAnswer(result, 1);
}

// In registration order.
constexpr ScriptMethodRegistrar kRatingSettingMethods[] = {
    {u"GetRatingSeleted", &GetRatingSeleted}, {u"SetRatingSeleted", &SetRatingSeleted},
    {u"GetPassword", &GetPassword},           {u"SetPassword", &SetPassword},
    {u"GetSuperPassword", &GetSuperPassword}, {u"ResetSetting", &ResetSetting},
    {u"VerifyPassword", &VerifyPassword},
};
static_assert(std::size(kRatingSettingMethods) == 7);

EnrolledScriptObject g_ratingSettingScript{u"RatingSetting", kRatingSettingMethods};

}  // namespace
