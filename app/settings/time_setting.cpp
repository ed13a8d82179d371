// The script object "TimeSetting": the clock page (time format, date, time and the clock options).
#include <cstdint>
#include <iterator>

#include "app/script/enrolled_script_object.h"
#include "views/navi/navi_view.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/settings/settings_page.h"
#include "app/ui/ui.h"
#include "platform/os/recursive_lock.h"

using platform::os::LockGuard;

namespace {

constexpr uint8_t kClockGroup = 2;
// Shared by item 0, which stores this bit, and SendNaviTimeFormat, which tests it; both must keep
// to the same position.
constexpr uint32_t kTimeFromNaviBit = 3;

// Runs after each set of item 0 that finds the settings and the protocol, even when the stored bit
// did not change, since the changed argument is ignored.
void PingNavi(const SYSTEM_SETTINGS&, int32_t, bool) {
    if (g_pUI) g_pUI->PingNavi();
}

// Runs after the store, outside the lock. The navigation view is told only while bit 3 of the time
// flags is set and both the UI and the view exist.
void SendNaviTimeFormat(const SYSTEM_SETTINGS& s, int32_t, bool) {
    const bool fromNavi = (s.dwTimeFlags >> kTimeFromNaviBit) & 1u;
    if (NaviView* navi = g_pUI ? g_pUI->NaviObject() : nullptr; fromNavi && navi) navi->SendNaviSetting(7);
}

constexpr settings_layout::FieldRef kTimeFlags = TK58_SETTING(dwTimeFlags);

// The same bit and group as item 3 of kTimeItems, but without its after callback: SetTimeFormat
// stores and sends the format without calling SendNaviSetting. A change to the bit, the inversion
// or the group belongs in both rows.
constexpr PageItem kTimeFormat{.item = 3,
                               .field = kTimeFlags,
                               .bit = 0,
                               .store = ItemStore::kBool,
                               .inverted = true,
                               .request = ItemRequest::kGroup,
                               .arg = 3};

// Four items share dwTimeFlags: item 3 holds bit 0, item 1 bits 1 and 2, item 0 bit 3 and item 5
// bit 4, so a new item must stay clear of these. Item 1 keeps the value's two low bits: 5 is
// stored as 1. Items 3 and 4 go out with group 3, the others with the clock group.
constexpr PageItem kTimeItems[] = {
    {.item = 0,
     .field = kTimeFlags,
     .bit = kTimeFromNaviBit,
     .store = ItemStore::kBool,
     .request = ItemRequest::kGroup,
     .arg = kClockGroup,
     .after = &PingNavi},
    {.item = 1,
     .field = kTimeFlags,
     .bit = 1,
     .width = 2,
     .store = ItemStore::kMasked,
     .request = ItemRequest::kGroup,
     .arg = kClockGroup},
    {.item = 2,
     .field = TK58_SETTING(byTimeItem2),
     .store = ItemStore::kWhole,
     .request = ItemRequest::kGroup,
     .arg = kClockGroup},
    {.item = 3,
     .field = kTimeFlags,
     .bit = 0,
     .store = ItemStore::kBool,
     .inverted = true,
     .request = ItemRequest::kGroup,
     .arg = 3,
     .after = &SendNaviTimeFormat},
    {.item = 4,
     .field = TK58_SETTING(dwGeneralFlags),
     .bit = 4,
     .store = ItemStore::kBool,
     .request = ItemRequest::kGroup,
     .arg = 3},
    {.item = 5,
     .field = kTimeFlags,
     .bit = 4,
     .store = ItemStore::kBool,
     .request = ItemRequest::kGroup,
     .arg = kClockGroup},
};
static_assert(std::size(kTimeItems) == 6);

// The clock group; what the MCU keeps is what it gets.
void SendClock() {
    if (CProtocol* protocol = SettingsPage::Protocol()) protocol->TxMcuSetSettingReq(kClockGroup, 0);
}

BOOL GetTimeOption(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, SettingsPage::Get(kTimeItems, ScriptValueToInt(argv[0])));
}

BOOL SetTimeOption(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    const int32_t item = ScriptValueToInt(argv[0]);
    // Tested here because the path for unknown items does not go through SettingsPage::Set, which
    // makes this check itself; without it the clock group could go out before the settings block
    // is set.
    if (!SettingsPage::Settings()) return ScriptAnswer(result, 0);
    // An item outside the table changes nothing, but the clock group goes out all the same.
    if (!SettingsPage::Find(kTimeItems, static_cast<uint32_t>(item))) {
        SendClock();
        return ScriptAnswer(result, 1);
    }
    return ScriptAnswer(result, SettingsPage::Set(kTimeItems, item, ScriptValueToInt(argv[1])));
}

BOOL GetTimeFormat(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    // The single row is passed as a table of length one, so it takes the same locked path as the
    // items of the full table.
    return ScriptAnswer(result, SettingsPage::Get({&kTimeFormat, 1}, kTimeFormat.item));
}

BOOL SetTimeFormat(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result,
                        SettingsPage::Set({&kTimeFormat, 1}, kTimeFormat.item, ScriptValueToInt(argv[0])));
}

BOOL GetDate(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    const SYSTEM_SETTINGS* s = SettingsPage::Settings();
    CProtocol* protocol = SettingsPage::Protocol();
    if (!s || !protocol) return ScriptAnswer(result, 0);
    LockGuard guard(protocol->m_csLock);
    // Packs the date in decimal as year, month, day: 9 March 2024 gives 20240309. Even year 65535
    // stays within int32_t.
    return ScriptAnswer(result, static_cast<int32_t>(s->wYear * 10000u + s->byMonth * 100u + s->byDay));
}

// A calendar date by the week-day rule, and nothing else, reaches the block and the MCU's clock.
BOOL SetDate(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 3) return 0;
    const int32_t year = ScriptValueToInt(argv[0]);
    const int32_t month = ScriptValueToInt(argv[1]);
    const int32_t day = ScriptValueToInt(argv[2]);
    SYSTEM_SETTINGS* s = SettingsPage::Settings();
    CProtocol* protocol = SettingsPage::Protocol();
    // Checked whole, before any cut to the fields' widths could turn a wrong date into a right one.
    if (!s || !protocol || year < 0 || year > 0xFFFF || month < 0 || month > 0xFF || day < 0 || day > 0xFF) {
        // Year 67560 cut to 16 bits would become 2024, and month 259 cut to 8 bits would become 3.
        // Values that fit but name no real date, such as month 13, are left to the week-day check
        // below.
        return ScriptAnswer(result, 0);
    }
    {
        LockGuard guard(protocol->m_csLock);
        // GetWeekByDay takes no date argument, so the new date has to be in the block before the
        // call. The old one is kept to undo that.
        const uint16_t oldYear = s->wYear;
        const uint8_t oldMonth = s->byMonth;
        const uint8_t oldDay = s->byDay;
        settings_layout::Store(*s, &SYSTEM_SETTINGS::wYear, static_cast<uint32_t>(year));
        settings_layout::Store(*s, &SYSTEM_SETTINGS::byMonth, static_cast<uint32_t>(month));
        settings_layout::Store(*s, &SYSTEM_SETTINGS::byDay, static_cast<uint32_t>(day));
        const uint8_t weekDay = protocol->GetWeekByDay();
        // 255 means the date was refused. The old date goes back under the same lock, so code that
        // takes the lock never sees the refused one, and nothing is sent.
        if (weekDay == 255) {
            s->wYear = oldYear;
            s->byMonth = oldMonth;
            s->byDay = oldDay;
            return ScriptAnswer(result, 0);
        }
        // Written only once the date is accepted, so a refused date leaves the old week day beside
        // the old date.
        s->byWeekDay = weekDay;
    }
    // Sent after the block above has released the lock, and reached only with an accepted date.
    SendClock();
    return ScriptAnswer(result, 1);
}

BOOL GetTime(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    const SYSTEM_SETTINGS* s = SettingsPage::Settings();
    CProtocol* protocol = SettingsPage::Protocol();
    if (!s || !protocol) return ScriptAnswer(result, 0);
    LockGuard guard(protocol->m_csLock);
    // Packs the time in decimal as hours, minutes, seconds, with the seconds always 00: 14:05
    // gives 140500, and 00:07 gives 700.
    return ScriptAnswer(result, static_cast<int32_t>((s->byHour * 100u + s->byMinute) * 100u));
}

// The seconds are not kept: the MCU's clock takes hours and minutes.
BOOL SetTime(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    // The layout must pass three arguments, though the third is never read.
    if (argc != 3) return 0;
    const int32_t hour = ScriptValueToInt(argv[0]);
    const int32_t minute = ScriptValueToInt(argv[1]);
    SYSTEM_SETTINGS* s = SettingsPage::Settings();
    CProtocol* protocol = SettingsPage::Protocol();
    // The range is tested on the full integers, so 24:00 or a minute of 60 is refused before
    // anything is stored. Hour 256 cannot slip through as 0 by being cut to a byte.
    if (!s || !protocol || hour < 0 || hour > 23 || minute < 0 || minute > 59) return ScriptAnswer(result, 0);
    {
        // Both fields change under one lock, so a reader that takes it, such as GetTime, never
        // gets the new hour with the old minute.
        LockGuard guard(protocol->m_csLock);
        settings_layout::Store(*s, &SYSTEM_SETTINGS::byHour, static_cast<uint32_t>(hour));
        settings_layout::Store(*s, &SYSTEM_SETTINGS::byMinute, static_cast<uint32_t>(minute));
    }
    SendClock();
    return ScriptAnswer(result, 1);
}

// In registration order.
constexpr ScriptMethodRegistrar kTimeSettingMethods[] = {
    {u"GetTimeOption", &GetTimeOption},
    {u"SetTimeOption", &SetTimeOption},
    {u"GetTimeFormat", &GetTimeFormat},
    {u"SetTimeFormat", &SetTimeFormat},
    {u"GetDate", &GetDate},
    {u"SetDate", &SetDate},
    {u"GetTime", &GetTime},
    {u"SetTime", &SetTime},
};
static_assert(std::size(kTimeSettingMethods) == 8);

EnrolledScriptObject g_timeSettingScript{u"TimeSetting", kTimeSettingMethods};

}  // namespace
