#pragma once
// The two records the Bluetooth face hands to its library: the 592-byte settings record of
// "InitBTSetting" and the 16-byte reset record of "ResetBTSetting" (also the settings record's last
// 16 bytes). Little-endian, written byte by byte. The pairing PIN and the pass code come from
// "\FlashDisk\TK58\system.ini" [Bluetooth] (PairingPin, PassCode); the module log is written only when
// "\FlashDisk\TK58\debug.ini" [Debug] BluetoothLog is set.
#include <array>
#include <cstdint>

#include "platform/bluetooth/bluetooth_entry_points.h"

struct BtRecordSettings {
    std::array<char, 4> pin{'7', '2', '6', '1'};
    std::array<char, 4> passCode{'5', '8', '2', '4'};
    bool moduleLog = false;
};

class BtSettingsRecord {
public:
    using Settings = std::array<uint8_t, kBtSettingsRecordSize>;
    using Reset = std::array<uint8_t, kBtResetRecordSize>;

    // The settings as the ini files give them; a value that is not four ASCII digits falls back to its
    // default with a log line (the value itself is never logged).
    static BtRecordSettings Read();
    static Settings BuildSettings(const BtRecordSettings& settings);
    static Reset BuildReset(const BtRecordSettings& settings);

    // Offsets of the settings record.
    static constexpr uint32_t kModuleType = 0;
    static constexpr uint32_t kPowerLine = 8;
    static constexpr uint32_t kResetLine = 12;
    static constexpr uint32_t kControlLine = 16;
    static constexpr uint32_t kPortName = 22;
    static constexpr uint32_t kPortNameChars = 11;
    static constexpr uint32_t kOptions = 44;
    static constexpr uint32_t kPassCode = 48;
    static constexpr uint32_t kLogPath = 54;
    static constexpr uint32_t kLogPathChars = 261;
    static constexpr uint32_t kResetPart = 576;
    static_assert(kLogPath + 2 * kLogPathChars == kResetPart);
    static_assert(kResetPart + kBtResetRecordSize == kBtSettingsRecordSize);
    static_assert(kPortName + 2 * kPortNameChars == kOptions);
};

// Board lines of the module.
inline constexpr uint32_t kBtPowerLine = 0x10018;
inline constexpr uint32_t kBtResetLine = 0x2001B;
inline constexpr uint32_t kBtControlLine = 0x10017;
inline constexpr uint32_t kBtMicLine = 0x20019;
