/*
 * Builds the byte records that configure the Bluetooth library. Read collects the two codes and
 * the log switch from the ini files, and BuildSettings and BuildReset lay them out at fixed
 * offsets in zero-filled arrays. Both go through PutReset, so the reset record and the tail of the
 * settings record cannot drift apart in layout.
 */
#include "protocol/bt/bt_settings_record.h"

#include <string_view>

#include "platform/ini/ini_file.h"
#include "protocol/system_data.h"

namespace {

using platform::ini::kSystemIni;
constexpr const char16_t* kDebugIni = u"\\FlashDisk\\TK58\\debug.ini";
constexpr std::u16string_view kPortNameText = u"COM5:";
constexpr std::u16string_view kLogPathText = u"\\Storage Card\\Bluetooth.log";
constexpr uint8_t kModuleTypeDefault = 2;
constexpr uint32_t kResetFlags = 0x1;  // bit 0 set, bits 1 to 4 clear
constexpr uint32_t kResetTail = 5;

// The lowest byte goes first: 0x10018 becomes 18 00 01 00.
void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Writes no terminator and checks no length: the zero-filled record ends the text, and the field
// must be large enough for it. The port name takes 10 of its 22 bytes.
void PutText(uint8_t* at, std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        at[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        at[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
}

// Four ASCII digits from the ini file, else the default.
void ReadDigits(const char16_t* key, std::array<char, 4>& digits) {
    char16_t buffer[16] = {};
    // The buffer holds more than four characters so that a longer value shows its length and is
    // refused: 12345 gives n = 5 instead of passing as 1234.
    const uint32_t n = platform::ini::ReadPrivateString(u"Bluetooth", key, u"", buffer, 16, kSystemIni);
    if (n == 0) return;  // not set: the default
    bool ok = n == 4;
    for (uint32_t i = 0; ok && i < 4; ++i) ok = buffer[i] >= u'0' && buffer[i] <= u'9';
    if (!ok) {
        CSystemData::WriteLog("BTData: [Bluetooth] %s is not four digits, the default is used\r\n",
                              key == std::u16string_view(u"PairingPin") ? "PairingPin" : "PassCode");
        return;
    }
    for (int i = 0; i < 4; ++i) digits[i] = static_cast<char>(buffer[i]);
}

void PutReset(uint8_t* at, const BtRecordSettings& settings) {
    PutU32(at, kResetFlags);
    at[4] = 4;  // PIN length
    for (int i = 0; i < 4; ++i) at[5 + i] = static_cast<uint8_t>(settings.pin[i]);
    at[9] = 0;
    at[10] = at[11] = 0;
    PutU32(at + 12, kResetTail);
}

}  // namespace

BtRecordSettings BtSettingsRecord::Read() {
    BtRecordSettings settings;
    ReadDigits(u"PairingPin", settings.pin);
    ReadDigits(u"PassCode", settings.passCode);
    settings.moduleLog = platform::ini::ReadPrivateInt(u"Debug", u"BluetoothLog", 0, kDebugIni) != 0;
    return settings;
}

BtSettingsRecord::Settings BtSettingsRecord::BuildSettings(const BtRecordSettings& settings) {
    Settings r{};
    PutU32(&r[kModuleType], kModuleTypeDefault);
    PutU32(&r[kPowerLine], kBtPowerLine);
    PutU32(&r[kResetLine], kBtResetLine);
    PutU32(&r[kControlLine], kBtControlLine);
    PutText(&r[kPortName], kPortNameText);
    // With the options at 0, the CBTData constructor, which reads this word back from the record,
    // leaves its sync mode off.
    PutU32(&r[kOptions], 0);
    for (int i = 0; i < 4; ++i) r[kPassCode + i] = static_cast<uint8_t>(settings.passCode[i]);
    // Off, the path stays empty and the library keeps no log.
    if (settings.moduleLog) PutText(&r[kLogPath], kLogPathText);
    PutReset(&r[kResetPart], settings);
    return r;
}

BtSettingsRecord::Reset BtSettingsRecord::BuildReset(const BtRecordSettings& settings) {
    Reset r{};
    PutReset(r.data(), settings);
    return r;
}
