#pragma once
// The byte layouts in which SYSTEM_SETTINGS travels between head unit and MCU: the ten settings
// groups (command 24 and the settings answer 153/154), the device status answer (130/132), the
// device status report (command 3) and the audio groups (command 8, answer 137/138). Every layout is
// a constant table walked by one loop; the handlers and builders add only what is not a bit copy.
#include <cstddef>
#include <span>

#include "protocol/mcu/protocol.h"

namespace settings_layout {

// A field of SYSTEM_SETTINGS by place and width (1, 2 or 4 bytes).
struct FieldRef {
    uint16_t offset;
    uint8_t size;
};

// How a bit range is taken back from a received byte.
enum class Rx : uint8_t {
    kSame,     // the bits as sent
    kSkip,     // not read on receipt
    kNonZero,  // the field bit is set when the whole byte is non-zero
};

// Bits [bit, bit + width) of byte `byte` carry bits [fieldBit, fieldBit + width) of a field. On
// receipt only rxWidth bits (when not 0) are taken.
struct BitField {
    uint8_t byte;
    uint8_t bit;
    uint8_t width;
    FieldRef field;
    uint8_t fieldBit;
    Rx rx = Rx::kSame;
    uint8_t rxWidth = 0;
};

uint32_t ReadField(const SYSTEM_SETTINGS& s, FieldRef f);
void WriteField(SYSTEM_SETTINGS& s, FieldRef f, uint32_t value);

// The bits a field holds: its width in the settings groups (all of its bytes for a field of full
// width), so that what a getter answers is what the MCU gets.
uint32_t FieldMask(FieldRef f);
// The one store of the settings fields: the value cut to the field's width. Every setter (the
// receipt of a settings answer, the program's pages and views) stores through it.
void StoreField(SYSTEM_SETTINGS& s, FieldRef f, uint32_t value);

template <typename T>
FieldRef FieldOf(T SYSTEM_SETTINGS::*member) {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
    static const SYSTEM_SETTINGS probe{};
    const auto offset =
        reinterpret_cast<const uint8_t*>(&(probe.*member)) - reinterpret_cast<const uint8_t*>(&probe);
    return FieldRef{static_cast<uint16_t>(offset), static_cast<uint8_t>(sizeof(T))};
}
template <typename T>
void Store(SYSTEM_SETTINGS& s, T SYSTEM_SETTINGS::*member, uint32_t value) {
    StoreField(s, FieldOf(member), value);
}

// Settings groups 0 to 9: the bytes after the group number (B1 is out[0]).
inline constexpr size_t kMaxGroupBytes = 15;
size_t GroupByteCount(uint8_t group);  // 0 for a group that does not exist
size_t PackGroup(const SYSTEM_SETTINGS& s, uint8_t group, uint8_t* out);

// The settings answer: 57 data bytes holding every group (the clock only when withClock).
inline constexpr size_t kSettingsAnswerBytes = 57;
void UnpackSettingsAnswer(SYSTEM_SETTINGS& s, const uint8_t* data, bool withClock);

// The device status answer: D0 to D17 into dwDeviceStatus and the clock (the bit copies only).
inline constexpr size_t kDeviceStatusBytes = 18;
void UnpackDeviceStatus(SYSTEM_SETTINGS& s, const uint8_t* data);
// The data byte of each video input 0 to 5.
inline constexpr uint8_t kVideoInputByte[6] = {14, 12, 10, 11, 13, 15};

// The device status report: four bytes from dwMpuStatus and dwSysStatus (the bit copies only).
inline constexpr size_t kDeviceReportBytes = 4;
void PackDeviceStatusReport(const SYSTEM_SETTINGS& s, uint8_t* out);

// Audio group 0: the bytes sent with command 8 and those answered by 137/138.
std::span<const FieldRef> AudioGroup0Set();
std::span<const FieldRef> AudioGroup0Answer();
// Audio group 4: the speaker bytes in their order on the wire.
std::span<const FieldRef> AudioGroup4();
// Audio group 1: positions in an EQ_SOURCE_RECORD of the curve bytes of a processor type (empty for
// a type that does not exist).
std::span<const uint8_t> EqLayout(uint8_t chipType);
// Audio group 3: filter bytes of a processor type (0 for types without filters).
size_t FilterByteCount(uint8_t chipType);

}  // namespace settings_layout
