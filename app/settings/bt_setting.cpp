// The script object "BTSetting": the Bluetooth options (power-on, auto connect, auto answer,
// microphone, ring tone) and the pairing code. Each option is stored in SYSTEM_SETTINGS, sent with
// settings group 1 and handed to the Bluetooth module library while the lock holds the bit.
#include <array>
#include <cstdint>
#include <iterator>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/settings/settings_page.h"
#include "platform/os/recursive_lock.h"
#include "protocol/bt/bt_data.h"
#include "protocol/system_data.h"

namespace {

constexpr uint8_t kGroupBT = 1;
constexpr int32_t kMaxPairCode = 9999;

// Null when the system data or its Bluetooth data is missing. Callers then skip the library call
// alone, so a pairing code is still stored and sent.
CBTData* BT() {
    return pSystemData ? pSystemData->m_pBTData : nullptr;
}

bool Bit(const SYSTEM_SETTINGS& s, uint8_t bit) {
    return (s.wBTSettings >> bit) & 1u;
}

// The library is told the bit as stored.
template <uint8_t kBit, bool (CBTData::*kTell)(bool)>
void Tell(SYSTEM_SETTINGS& s, int32_t) {
    // The script's value is ignored and the bit read back from wBTSettings, so the library's
    // answer does not depend on how the row's store mode or inversion made a bit of that value.
    // The field has to be written before this hook runs.
    if (CBTData* bt = BT()) (bt->*kTell)(Bit(s, kBit));
}

// Builds the row of a one-bit option in wBTSettings. Item and bit are separate parameters because
// they part after item 3: item 6 uses bit 4 and item 7 bit 5. A null tell leaves the row without a
// library call, as for item 6.
constexpr PageItem BTBit(uint32_t item, uint8_t bit, ItemStore store, bool inverted,
                         void (*tell)(SYSTEM_SETTINGS&, int32_t)) {
    PageItem row{item};
    row.field = TK58_SETTING(wBTSettings);
    row.bit = bit;
    row.store = store;
    row.inverted = inverted;
    row.request = ItemRequest::kGroup;
    row.arg = kGroupBT;
    row.underLock = tell;
    return row;
}

// Row of an option that fills a field of its own. No hook is set, so items 4 and 5 make no library
// call.
constexpr PageItem BTByte(uint32_t item, settings_layout::FieldRef field) {
    PageItem row{item};
    row.field = field;
    row.store = ItemStore::kWhole;
    row.request = ItemRequest::kGroup;
    row.arg = kGroupBT;
    return row;
}

// Bit 3 is shared with item 19 of GeneralSetting, where the row is inverted; a change to the
// microphone bit has to suit both tables.
constexpr PageItem kBTItems[] = {
    BTBit(0, 0, ItemStore::kBool, false, &Tell<0, &CBTData::SetPowerOnSetting>),
    BTBit(1, 1, ItemStore::kBool, false, &Tell<1, &CBTData::SetAutoConnectSetting>),
    BTBit(2, 2, ItemStore::kBool, false, &Tell<2, &CBTData::SetAutoAnswerSetting>),
    BTBit(3, 3, ItemStore::kLowBit, false, &Tell<3, &CBTData::SetBTMicSetting>),
    BTByte(4, TK58_SETTING(byBTItem4)),
    BTByte(5, TK58_SETTING(byBTItem5)),
    BTBit(6, 4, ItemStore::kBool, true, nullptr),
    BTBit(7, 5, ItemStore::kBool, true, &Tell<5, &CBTData::SetToneSelectSetting>),
};
static_assert(std::size(kBTItems) == 8);

BOOL GetBTSeleted(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, SettingsPage::Get(kBTItems, ScriptValueToInt(argv[0])));
}

BOOL SetBTSeleted(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    return ScriptAnswer(result,
                        SettingsPage::Set(kBTItems, ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1])));
}

// The code is kept as packed BCD, the earlier digit in the upper half of each byte: 0x12 0x34
// gives 1 * 1000 + 2 * 100 + 3 * 10 + 4 = 1234. An answer of 0 can mean the code 0000 or missing
// settings.
BOOL GetBTPairCode(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    const SYSTEM_SETTINGS* s = SettingsPage::Settings();
    CProtocol* protocol = SettingsPage::Protocol();
    if (!s || !protocol) return ScriptAnswer(result, 0);
    // Covers both reads, so that a SetBTPairCode running at the same time cannot mix half of an
    // old code with half of a new one.
    platform::os::LockGuard guard(protocol->m_csLock);
    const uint8_t hi = s->abyBTPairCode[0];
    const uint8_t lo = s->abyBTPairCode[1];
    return ScriptAnswer(result, (hi >> 4) * 1000 + (hi & 0x0F) * 100 + (lo >> 4) * 10 + (lo & 0x0F));
}

// A code outside 0 to 9999 has no four digits: nothing is stored or sent.
BOOL SetBTPairCode(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const int32_t code = ScriptValueToInt(argv[0]);
    SYSTEM_SETTINGS* s = SettingsPage::Settings();
    CProtocol* protocol = SettingsPage::Protocol();
    if (code < 0 || code > kMaxPairCode || !s || !protocol) return ScriptAnswer(result, 0);
    // Splitting by decimal place keeps leading zeros: 42 becomes 0, 0, 4, 2, which is stored as
    // 0x00 0x42 and reaches the library as "0042".
    const std::array<uint8_t, 4> digits = {
        static_cast<uint8_t>(code / 1000), static_cast<uint8_t>(code / 100 % 10),
        static_cast<uint8_t>(code / 10 % 10), static_cast<uint8_t>(code % 10)};
    {
        // Held for the two byte writes alone and released before the send and the library call,
        // unlike the option hooks, which run under it.
        platform::os::LockGuard guard(protocol->m_csLock);
        s->abyBTPairCode[0] = static_cast<uint8_t>(digits[0] << 4 | digits[1]);
        s->abyBTPairCode[1] = static_cast<uint8_t>(digits[2] << 4 | digits[3]);
    }
    protocol->TxMcuSetSettingReq(kGroupBT, 0);
    // The library takes four ASCII digits; the terminator is for safety only.
    uint8_t text[5] = {};
    for (size_t i = 0; i < digits.size(); ++i) text[i] = static_cast<uint8_t>('0' + digits[i]);
    if (CBTData* bt = BT()) bt->SendPINCodeCmd(text);
    // Reached with or without Bluetooth data, so 1 means stored and requested, not that the
    // library took the code.
    return ScriptAnswer(result, 1);
}

constexpr ScriptMethodRegistrar kBTSettingMethods[] = {
    {u"GetBTSeleted", &GetBTSeleted},
    {u"SetBTSeleted", &SetBTSeleted},
    {u"GetBTPairCode", &GetBTPairCode},
    {u"SetBTPairCode", &SetBTPairCode},
};

EnrolledScriptObject g_btSettingScript{u"BTSetting", kBTSettingMethods};

}  // namespace
