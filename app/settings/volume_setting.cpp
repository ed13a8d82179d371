// The script object "VolumeSetting": the volume offset of each source (byte 1 of its EQ record).
#include <cstdint>
#include <iterator>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/settings/settings_page.h"
#include "platform/os/recursive_lock.h"

namespace {

// The source of each item.
constexpr uint8_t kVolumeSources[] = {1, 3, 2, 5, 15, 12, 13, 14, 8, 18, 16, 7};
// A row's position is the item number scripts pass, its value the index into aEqRecord: item 4
// reaches source 15. Reordering the rows therefore changes what each item means, and the item
// constants below must move with them.
static_assert(std::size(kVolumeSources) == 12);
constexpr uint8_t kOffsetByte = 1;

// Items shown only while their module is there (item 7 by the DAB bit, as the layout has it).
constexpr int32_t kItemDab = 7;
constexpr int32_t kItemTv = 8;
constexpr int32_t kItemSatellite = 11;
constexpr uint32_t kMpuTvPresent = 1u << 8;

// The caller must hold the protocol lock, since the status words are read here. The satellite item
// is hidden whatever the status says.
bool Hidden(const SYSTEM_SETTINGS& s, int32_t item) {
    switch (item) {
        case kItemDab:
            return (s.dwDeviceStatus & kDevDabPresent) == 0;
        case kItemTv:
            return (s.dwMpuStatus & kMpuTvPresent) == 0;
        case kItemSatellite:
            return true;
        default:
            return false;
    }
}

bool InTable(int32_t item) {
    return item >= 0 && static_cast<size_t>(item) < std::size(kVolumeSources);
}

// The item is checked before it indexes the source table, so 12 or -1 answers 0. A hidden item
// answers kItemHidden instead of its stored offset.
BOOL GetVolumeNumber(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const int32_t item = ScriptValueToInt(argv[0]);
    const SYSTEM_SETTINGS* s = SettingsPage::Settings();
    CProtocol* protocol = SettingsPage::Protocol();
    if (!InTable(item) || !s || !protocol) return ScriptAnswer(result, 0);
    platform::os::LockGuard guard(protocol->m_csLock);
    if (Hidden(*s, item)) return ScriptAnswer(result, kItemHidden);
    return ScriptAnswer(result,
                        static_cast<int32_t>(s->Audio.aEqRecord[kVolumeSources[item]].abyData[kOffsetByte]));
}

BOOL SetVolumeNumber(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    const int32_t item = ScriptValueToInt(argv[0]);
    // Only the low 8 bits are kept: 300 becomes 44.
    const auto value = static_cast<uint8_t>(ScriptValueToInt(argv[1]));
    SYSTEM_SETTINGS* s = SettingsPage::Settings();
    CProtocol* protocol = SettingsPage::Protocol();
    if (!InTable(item) || !s || !protocol) return ScriptAnswer(result, 0);
    const uint8_t source = kVolumeSources[item];
    {
        // The lock covers just the store; the MCU is told afterwards, from the local copies of
        // source and value, so it gets what was stored here.
        platform::os::LockGuard guard(protocol->m_csLock);
        s->Audio.aEqRecord[source].abyData[kOffsetByte] = value;
    }
    protocol->TxMcuSetEqBandGain(source, value);
    return ScriptAnswer(result, 1);
}

constexpr ScriptMethodRegistrar kVolumeSettingMethods[] = {
    {u"GetVolumeNumber", &GetVolumeNumber},
    {u"SetVolumeNumber", &SetVolumeNumber},
};

EnrolledScriptObject g_volumeSettingScript{u"VolumeSetting", kVolumeSettingMethods};

}  // namespace
