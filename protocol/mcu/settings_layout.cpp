/*
 * Copies bits between SYSTEM_SETTINGS and the bytes exchanged with the MCU, driven by constant
 * tables that pair a bit range of a byte with a bit range of a field. Sending runs from PackGroup
 * or PackDeviceStatusReport through PackAt, which reads with ReadField; receiving runs from
 * UnpackSettingsAnswer or UnpackDeviceStatus through UnpackAt, which writes with StoreField.
 * StoreField cuts each value to the field's width, and static_asserts check those widths against
 * the group tables at build time. The audio, EQ and filter functions hand out tables or counts and
 * copy nothing themselves. No state is kept here; the caller supplies the settings and the
 * buffers.
 */
#include "protocol/mcu/settings_layout.h"

#include <cstring>
#include <utility>

namespace settings_layout {
namespace {

// The size is taken from the member expression itself, so an array element such as
// abyRadioNumber[2] yields the offset and size of that element, not of the array. The member must
// be 1, 2 or 4 bytes wide, because ReadField and WriteField treat any size other than 1 or 2 as 4.
#define TK58_FIELD(member)                                                        \
    FieldRef {                                                                    \
        static_cast<uint16_t>(offsetof(SYSTEM_SETTINGS, member)),                 \
            static_cast<uint8_t>(sizeof(std::declval<SYSTEM_SETTINGS&>().member)) \
    }

constexpr BitField Bits(uint8_t byte, uint8_t bit, uint8_t width, FieldRef field, uint8_t fieldBit = 0,
                        Rx rx = Rx::kSame, uint8_t rxWidth = 0) {
    return BitField{byte, bit, width, field, fieldBit, rx, rxWidth};
}
// A whole byte of a field (8 bits from fieldBit).
constexpr BitField Byte(uint8_t byte, FieldRef field, uint8_t fieldBit = 0) {
    // A 16-bit field takes two entries, and the tables give the high half (fieldBit 8) the lower
    // byte number: a wYear of 0x1234 travels as 0x12, then 0x34.
    return BitField{byte, 0, 8, field, fieldBit, Rx::kSame, 0};
}

// Settings groups; byte 1 is B1, the first byte after the group number.
constexpr BitField kGroup0[] = {
    Byte(1, TK58_FIELD(wOsdLanguage), 8),         Byte(2, TK58_FIELD(wOsdLanguage), 0),
    Byte(3, TK58_FIELD(wLanguageItem1), 8),       Byte(4, TK58_FIELD(wLanguageItem1), 0),
    Byte(5, TK58_FIELD(wLanguageItem2), 8),       Byte(6, TK58_FIELD(wLanguageItem2), 0),
    Byte(7, TK58_FIELD(wLanguageItem3), 8),       Byte(8, TK58_FIELD(wLanguageItem3), 0),
    Bits(9, 0, 2, TK58_FIELD(wGroup0Flags), 0),   Bits(9, 2, 3, TK58_FIELD(byGroup0Item1)),
    Bits(9, 5, 3, TK58_FIELD(byGroup0Item2)),     Bits(10, 0, 7, TK58_FIELD(byRatingLevel)),
    Bits(10, 7, 1, TK58_FIELD(wGroup0Flags), 2),  Byte(11, TK58_FIELD(abyParentalPassword[0])),
    Byte(12, TK58_FIELD(abyParentalPassword[1])), Byte(13, TK58_FIELD(abyParentalPassword[2])),
    Byte(14, TK58_FIELD(bySystemNumber)),         Bits(15, 0, 1, TK58_FIELD(wGroup0Flags), 3, Rx::kNonZero),
};
constexpr BitField kGroup1[] = {
    Bits(1, 0, 6, TK58_FIELD(wBTSettings)), Byte(2, TK58_FIELD(abyBTPairCode[0])),
    Byte(3, TK58_FIELD(abyBTPairCode[1])),  Byte(4, TK58_FIELD(byBTItem4)),
    Byte(5, TK58_FIELD(byBTItem5)),
};
// The two pairs of dwTimeFlags in B7 are not in field order: flags 0x08 give B7 = 0x01, while
// flags 0x02 give B7 = 0x04. Bit 0 of the same field travels in group 3.
constexpr BitField kGroup2[] = {
    Byte(1, TK58_FIELD(byHour)),
    Byte(2, TK58_FIELD(byMinute)),
    Byte(3, TK58_FIELD(wYear), 8),
    Byte(4, TK58_FIELD(wYear), 0),
    Byte(5, TK58_FIELD(byMonth)),
    Byte(6, TK58_FIELD(byDay)),
    Bits(7, 0, 2, TK58_FIELD(dwTimeFlags), 3),
    Bits(7, 2, 2, TK58_FIELD(dwTimeFlags), 1),
    Byte(8, TK58_FIELD(byTimeItem2)),
};
// dwGeneralFlags is scattered over B1, B3 and B4; together the entries carry its bits 0 to 12,
// which is the 0x1FFF of kFieldWidths. Moving or adding a flag means keeping both tables in step.
constexpr BitField kGroup3[] = {
    Bits(1, 0, 1, TK58_FIELD(dwTimeFlags), 0),    Bits(1, 1, 2, TK58_FIELD(dwGeneralFlags), 0),
    Bits(1, 3, 2, TK58_FIELD(byScreenOffDelay)),  Bits(1, 5, 1, TK58_FIELD(dwCameraOptions), 0),
    Bits(1, 6, 1, TK58_FIELD(dwGeneralFlags), 4), Bits(1, 7, 1, TK58_FIELD(dwGeneralFlags), 3),
    Byte(2, TK58_FIELD(byFactoryItem1)),          Bits(3, 0, 7, TK58_FIELD(byUIColor)),
    Bits(3, 7, 1, TK58_FIELD(dwGeneralFlags), 2), Bits(4, 0, 5, TK58_FIELD(dwGeneralFlags), 6),
    Bits(4, 5, 1, TK58_FIELD(dwGeneralFlags), 5), Bits(4, 6, 2, TK58_FIELD(dwGeneralFlags), 11),
    Byte(5, TK58_FIELD(wAntiTheftPassword), 8),   Byte(6, TK58_FIELD(wAntiTheftPassword), 0),
    Byte(7, TK58_FIELD(byAntiTheftFailCount)),
};
// wFactoryOptions and dwFactoryOptions are two separate fields that share B1.
constexpr BitField kGroup4[] = {
    Bits(1, 0, 3, TK58_FIELD(wFactoryOptions), 0),
    Bits(1, 3, 2, TK58_FIELD(dwFactoryOptions), 0),
    Bits(1, 5, 3, TK58_FIELD(byAutoDimMode)),
    Byte(2, TK58_FIELD(byGeneralItem13)),
};
constexpr BitField kGroup5[] = {
    Bits(1, 0, 4, TK58_FIELD(byRadioArea)),
    Bits(1, 4, 4, TK58_FIELD(byRadioItem0)),
    Byte(2, TK58_FIELD(abyRadioNumber[0])),
    Byte(3, TK58_FIELD(abyRadioNumber[1])),
    Byte(4, TK58_FIELD(abyRadioNumber[2])),
    Byte(5, TK58_FIELD(abyRadioNumber[3])),
    Bits(6, 0, 1, TK58_FIELD(byTunerFlags), 0),
    // Sent as three bits, taken back as two.
    Bits(6, 1, 3, TK58_FIELD(byRadioItem1), 0, Rx::kSame, 2),
};
// byRdsOptions travels without its bit 0: a value of 0x06 is shifted down to 3 and lands in B1 as
// 0x0C. Its width mask 0x3E therefore also leaves out bit 0.
constexpr BitField kGroup6[] = {
    Bits(1, 0, 2, TK58_FIELD(byRadioItem2)),
    Bits(1, 2, 5, TK58_FIELD(byRdsOptions), 1),
    Byte(2, TK58_FIELD(byTaVolume)),
    Byte(3, TK58_FIELD(byAfLevel)),
};
constexpr BitField kGroup7[] = {
    Bits(1, 0, 2, TK58_FIELD(byVideoItem1)),
    Bits(1, 2, 1, TK58_FIELD(dwVideoOptions), 0),
    // On receipt dwVideoOptions bit 1 is the complement of bit 2, not this bit.
    Bits(1, 3, 1, TK58_FIELD(dwVideoOptions), 1, Rx::kSkip),
    Bits(1, 4, 1, TK58_FIELD(dwVideoOptions), 2),
    Bits(1, 5, 1, TK58_FIELD(dwCameraOptions), 2),
    Bits(2, 0, 3, TK58_FIELD(dwAudioOptions), 0),
    Bits(2, 3, 3, TK58_FIELD(bySoundItem1)),
    Bits(2, 6, 1, TK58_FIELD(dwCameraOptions), 1),
    Bits(2, 7, 1, TK58_FIELD(dwAudioOptions), 3),
    Bits(3, 0, 4, TK58_FIELD(dwOtherOptions), 0),
    Bits(3, 4, 2, TK58_FIELD(dwCameraOptions), 3),
    Bits(3, 6, 1, TK58_FIELD(bySoundItem12)),
};
constexpr BitField kGroup8[] = {
    Byte(1, TK58_FIELD(byVideoBrightness)), Byte(2, TK58_FIELD(byVideoContrast)),
    Byte(3, TK58_FIELD(byVideoSaturation)), Byte(4, TK58_FIELD(byVideoItem4)),
    Byte(5, TK58_FIELD(byVideoItem5)),      Byte(6, TK58_FIELD(byDimmerDay)),
    Byte(7, TK58_FIELD(byDimmerNight)),
};
// The two halves of dwVolumeOptions change places and B1 bit 2 stays zero: a value of 0x06 has 1
// in bits 2 to 3 and 2 in bits 0 to 1, so B1 = 1 + (2 << 3) = 0x11.
constexpr BitField kGroup9[] = {
    Bits(1, 0, 2, TK58_FIELD(dwVolumeOptions), 2),
    Bits(1, 3, 2, TK58_FIELD(dwVolumeOptions), 0),
};

struct GroupLayout {
    std::span<const BitField> fields;
    uint8_t bytes;  // B1 to Bn
};
// Indexed by group number, so the order matters. The byte count must reach the highest byte its
// table names, since PackAt silently drops entries beyond it, and must not exceed kMaxGroupBytes,
// the row size used when unpacking.
constexpr GroupLayout kGroups[kSettingGroupCount] = {
    {kGroup0, 15}, {kGroup1, 5}, {kGroup2, 8}, {kGroup3, 7}, {kGroup4, 2},
    {kGroup5, 6},  {kGroup6, 3}, {kGroup7, 3}, {kGroup8, 7}, {kGroup9, 1},
};

// Where the settings answer carries each group's bytes: count bytes from B`first` at D`at`.
struct AnswerRun {
    uint8_t group;
    uint8_t first;
    uint8_t count;
    uint8_t at;
    bool clock;  // taken only from the answer that carries the clock
};
// The runs follow each other from D0 to D56 without a gap, but one group may be split over
// several: group 3 comes from D0, D44 to D45, D47 and D52 to D54. Only B1 to B6 of group 2 count
// as clock; its B7 and B8 at D49 and D50 are taken from every answer.
constexpr AnswerRun kAnswerRuns[] = {
    {3, 1, 1, 0, false},  {4, 1, 1, 1, false},   {5, 1, 6, 2, false},  {6, 1, 3, 8, false},
    {7, 1, 1, 11, false}, {7, 2, 1, 12, false},  {8, 1, 5, 13, false}, {1, 1, 5, 18, false},
    {2, 1, 6, 23, true},  {0, 1, 15, 29, false}, {3, 2, 2, 44, false}, {4, 2, 1, 46, false},
    {3, 4, 1, 47, false}, {7, 3, 1, 48, false},  {2, 7, 2, 49, false}, {9, 1, 1, 51, false},
    {3, 5, 3, 52, false}, {8, 6, 2, 55, false},
};
// Only the total is compared, so when a run is changed its first and at values have to be kept
// right by hand.
static_assert([] {
    size_t n = 0;
    for (const AnswerRun& r : kAnswerRuns) n += r.count;
    return n == kSettingsAnswerBytes;
}());

// Device status answer, D0 to D17.
constexpr FieldRef kDev = TK58_FIELD(dwDeviceStatus);
// Bytes are numbered from 0 here, unlike the groups, so this table is walked with firstByte 0.
// Bits 2, 11 to 17, 30 and 31 of dwDeviceStatus have no entry and keep their old value on receipt.
constexpr BitField kDeviceStatus[] = {
    Bits(0, 0, 1, kDev, 0),        Bits(0, 1, 1, kDev, 1),        Bits(0, 4, 1, kDev, 3),
    Bits(0, 7, 1, kDev, 4),        Bits(0, 5, 1, kDev, 5),        Bits(0, 6, 1, kDev, 18),
    Bits(0, 2, 1, kDev, 19),       Bits(0, 3, 1, kDev, 20),       Bits(1, 0, 1, kDev, 6),
    Bits(1, 1, 1, kDev, 7),        Bits(1, 2, 1, kDev, 8),        Bits(1, 3, 1, kDev, 9),
    Bits(1, 4, 1, kDev, 21),       Bits(1, 5, 1, kDev, 22),       Bits(1, 7, 1, kDev, 23),
    Bits(2, 0, 1, kDev, 10),       Byte(3, TK58_FIELD(byHour)),   Byte(4, TK58_FIELD(byMinute)),
    Byte(5, TK58_FIELD(wYear), 8), Byte(6, TK58_FIELD(wYear), 0), Byte(7, TK58_FIELD(byMonth)),
    Byte(8, TK58_FIELD(byDay)),    Bits(17, 0, 3, kDev, 24),      Bits(17, 4, 3, kDev, 27),
};

// Device status report, D0 to D3.
constexpr FieldRef kMpu = TK58_FIELD(dwMpuStatus);
constexpr FieldRef kSys = TK58_FIELD(dwSysStatus);
// Used for sending only. Positions without an entry, such as D0 bit 3 or D2 bit 6, go out as zero.
constexpr BitField kDeviceReport[] = {
    Bits(0, 0, 1, kMpu, 2),  Bits(0, 1, 1, kMpu, 4),  Bits(0, 2, 1, kMpu, 8),  Bits(0, 5, 1, kMpu, 30),
    Bits(1, 0, 1, kMpu, 3),  Bits(1, 1, 1, kMpu, 6),  Bits(1, 2, 1, kMpu, 7),  Bits(1, 3, 1, kSys, 6),
    Bits(1, 4, 1, kSys, 4),  Bits(1, 5, 1, kMpu, 21), Bits(2, 0, 1, kMpu, 19), Bits(2, 1, 1, kMpu, 20),
    Bits(2, 2, 1, kSys, 2),  Bits(2, 3, 1, kMpu, 22), Bits(2, 4, 1, kMpu, 23), Bits(2, 5, 1, kMpu, 18),
    Bits(2, 7, 1, kMpu, 25), Bits(3, 0, 3, kMpu, 26),
};

constexpr FieldRef kAudioGroup0Set[] = {
    TK58_FIELD(Audio.byMute),
    TK58_FIELD(Audio.byVolume),
    TK58_FIELD(Audio.abyFaderBalance[0]),
    TK58_FIELD(Audio.abyFaderBalance[1]),
    TK58_FIELD(Audio.abyFaderBalance[2]),
    TK58_FIELD(Audio.abyFaderBalance[3]),
    TK58_FIELD(Audio.byFadItem0),
    TK58_FIELD(Audio.abyFadItems[0]),
    TK58_FIELD(Audio.abyFadItems[1]),
    TK58_FIELD(Audio.abyFadItems[2]),
    TK58_FIELD(Audio.abyFadItems[3]),
    TK58_FIELD(Audio.byVolume3),
};
// Has byMaxVolume as its third entry, which the set list lacks, so every later field sits one
// place further on: abyFaderBalance[0] is entry 2 when set and entry 3 when answered.
constexpr FieldRef kAudioGroup0Answer[] = {
    TK58_FIELD(Audio.byMute),
    TK58_FIELD(Audio.byVolume),
    TK58_FIELD(Audio.byMaxVolume),
    TK58_FIELD(Audio.abyFaderBalance[0]),
    TK58_FIELD(Audio.abyFaderBalance[1]),
    TK58_FIELD(Audio.abyFaderBalance[2]),
    TK58_FIELD(Audio.abyFaderBalance[3]),
    TK58_FIELD(Audio.byFadItem0),
    TK58_FIELD(Audio.abyFadItems[0]),
    TK58_FIELD(Audio.abyFadItems[1]),
    TK58_FIELD(Audio.abyFadItems[2]),
    TK58_FIELD(Audio.abyFadItems[3]),
    TK58_FIELD(Audio.byVolume3),
};
// The wire starts at abySpeaker[3] and wraps round: position i holds element (i + 3) % 9, so
// position 6 holds element 0.
constexpr FieldRef kAudioGroup4[] = {
    TK58_FIELD(Audio.abySpeaker[3]), TK58_FIELD(Audio.abySpeaker[4]), TK58_FIELD(Audio.abySpeaker[5]),
    TK58_FIELD(Audio.abySpeaker[6]), TK58_FIELD(Audio.abySpeaker[7]), TK58_FIELD(Audio.abySpeaker[8]),
    TK58_FIELD(Audio.abySpeaker[0]), TK58_FIELD(Audio.abySpeaker[1]), TK58_FIELD(Audio.abySpeaker[2]),
};
static_assert(std::size(kAudioGroup0Set) == 12 && std::size(kAudioGroup0Answer) == 13);

// EQ curve bytes by processor type.
constexpr uint8_t kEqType0[] = {3,  7,  11, 16, 20, 24, 29, 33, 37, 42, 46, 50,
                                55, 59, 63, 68, 72, 76, 81, 85, 89, 94, 98, 102};
constexpr uint8_t kEqType1[] = {2, 15, 28, 43, 44, 45, 47, 48, 49, 51, 52, 53};
constexpr uint8_t kEqType2[] = {2,   15,  28,  107, 108, 109, 111, 112, 113,
                                115, 116, 117, 119, 120, 121, 123, 124, 125};
static_assert(std::size(kEqType0) == 24 && std::size(kEqType1) == 12 && std::size(kEqType2) == 18);

// Fields narrower than their bytes, and the bits each holds.
struct FieldWidth {
    FieldRef field;
    // Counted in the field's own bits, so it need not start at bit 0.
    uint32_t mask;
};
// A field not listed here counts as full width. One that the groups carry only in part must be
// listed, or WidthsCoverTheGroups stops the build.
constexpr FieldWidth kFieldWidths[] = {
    {TK58_FIELD(wGroup0Flags), 0x0F},
    {TK58_FIELD(byGroup0Item1), 0x07},
    {TK58_FIELD(byGroup0Item2), 0x07},
    {TK58_FIELD(byRatingLevel), 0x7F},
    {TK58_FIELD(wBTSettings), 0x3F},
    {TK58_FIELD(dwGeneralFlags), 0x1FFF},
    {TK58_FIELD(byScreenOffDelay), 0x03},
    {TK58_FIELD(byAutoDimMode), 0x07},
    {TK58_FIELD(byUIColor), 0x7F},
    {TK58_FIELD(dwTimeFlags), 0x1F},
    {TK58_FIELD(dwAudioOptions), 0x0F},
    {TK58_FIELD(bySoundItem1), 0x07},
    {TK58_FIELD(bySoundItem12), 0x01},
    {TK58_FIELD(wFactoryOptions), 0x07},
    {TK58_FIELD(byTunerFlags), 0x01},
    {TK58_FIELD(byRadioArea), 0x0F},
    {TK58_FIELD(byRadioItem0), 0x0F},
    {TK58_FIELD(byRadioItem1), 0x03},
    {TK58_FIELD(byRdsOptions), 0x3E},
    {TK58_FIELD(byRadioItem2), 0x03},
    {TK58_FIELD(dwVideoOptions), 0x07},
    {TK58_FIELD(byVideoItem1), 0x03},
    {TK58_FIELD(dwCameraOptions), 0x1F},
    {TK58_FIELD(dwOtherOptions), 0x0F},
    // Bit 4 is the program's own; it does not travel.
    {TK58_FIELD(dwVolumeOptions), 0x1F},
    {TK58_FIELD(dwFactoryOptions), 0x03},
};

#undef TK58_FIELD

// Every entry stays inside its byte and its field.
template <size_t N>
constexpr bool Valid(const BitField (&fields)[N]) {
    for (const BitField& f : fields) {
        // For example, bit 5 with width 4 would end at 9, past the byte, and is refused. The byte
        // number itself is not checked here.
        if (f.width == 0 || f.bit + f.width > 8 || f.fieldBit + f.width > f.field.size * 8) return false;
        if (f.field.offset + f.field.size > sizeof(SYSTEM_SETTINGS)) return false;
    }
    return true;
}
static_assert(Valid(kGroup0) && Valid(kGroup1) && Valid(kGroup2) && Valid(kGroup3) && Valid(kGroup4));
static_assert(Valid(kGroup5) && Valid(kGroup6) && Valid(kGroup7) && Valid(kGroup8) && Valid(kGroup9));
static_assert(Valid(kDeviceStatus) && Valid(kDeviceReport));

// Declared early because ReceivedBits calls it. The body must still come before the static_assert
// on WidthsCoverTheGroups, since a constant expression cannot call a function that is not yet
// defined.
constexpr uint32_t Mask(uint8_t width);

constexpr uint32_t FullMask(FieldRef f) {
    // Four bytes are handled apart because shifting a 32-bit value by 32 is undefined.
    return f.size >= 4 ? 0xFFFFFFFFu : (1u << (f.size * 8)) - 1;
}
constexpr uint32_t WidthMask(FieldRef f) {
    for (const FieldWidth& w : kFieldWidths) {
        // The offset alone identifies the field, so a listed mask applies whatever size the
        // FieldRef gives.
        if (w.field.offset == f.offset) return w.mask;
    }
    return FullMask(f);
}
// What a settings group takes back into a field on receipt.
constexpr uint32_t ReceivedBits(const BitField& f) {
    if (f.rx == Rx::kSkip) return 0;
    // Mirrors the choice of width in UnpackAt and must change together with it. For byRadioItem1
    // it gives two bits, 0x03, which fit the listed width; the three sent bits, 0x07, would not.
    const uint8_t width = f.rx == Rx::kNonZero ? 1 : (f.rxWidth != 0 ? f.rxWidth : f.width);
    return Mask(width) << f.fieldBit;
}
constexpr bool WidthsCoverTheGroups() {
    for (const GroupLayout& g : kGroups) {
        for (const BitField& f : g.fields) {
            // A received bit outside the width would be lost in StoreField without notice.
            if ((ReceivedBits(f) & ~WidthMask(f.field)) != 0) return false;
            // A field that the groups carry only in part must have its width.
            uint32_t carried = 0;
            // All groups are searched because a field can be split between them: dwTimeFlags gets
            // 0x1E from group 2 and 0x01 from group 3, together 0x1F.
            for (const GroupLayout& other : kGroups) {
                for (const BitField& o : other.fields) {
                    if (o.field.offset == f.field.offset) carried |= Mask(o.width) << o.fieldBit;
                }
            }
            if ((carried & FullMask(f.field)) != FullMask(f.field) && WidthMask(f.field) == FullMask(f.field))
                return false;
        }
    }
    return true;
}

constexpr uint32_t Mask(uint8_t width) {
    return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
}
static_assert(WidthsCoverTheGroups());

void PackAt(const SYSTEM_SETTINGS& s, std::span<const BitField> fields, uint8_t firstByte, uint8_t* out,
            size_t count) {
    // The loop only ORs bits in, so the bytes must start at zero; this also sends positions
    // without an entry as zero.
    std::memset(out, 0, count);
    for (const BitField& f : fields) {
        // A byte number below firstByte would wrap to a huge value and be dropped by the next
        // test, like one past the end.
        const size_t at = f.byte - firstByte;
        if (at >= count) continue;
        const uint32_t v = (ReadField(s, f.field) >> f.fieldBit) & Mask(f.width);
        // Fields sharing a byte build it up together: a byRatingLevel of 0x12 with bit 2 of
        // wGroup0Flags set gives B10 = 0x12 | 0x80 = 0x92.
        out[at] = static_cast<uint8_t>(out[at] | (v << f.bit));
    }
}

// The input has no length, so it must reach the highest byte the table names. A null present means
// every byte was received; otherwise it is indexed like the input, and fields of absent bytes stay
// unchanged.
void UnpackAt(SYSTEM_SETTINGS& s, std::span<const BitField> fields, uint8_t firstByte, const uint8_t* in,
              const bool* present) {
    for (const BitField& f : fields) {
        const size_t at = f.byte - firstByte;
        if (f.rx == Rx::kSkip || (present != nullptr && !present[at])) continue;
        uint32_t v;
        uint8_t width = f.width;
        // The entry's bit position is ignored here: a B15 of 0x40 in group 0 still sets bit 3 of
        // wGroup0Flags.
        if (f.rx == Rx::kNonZero) {
            v = in[at] != 0 ? 1 : 0;
            width = 1;
        } else {
            if (f.rxWidth != 0) width = f.rxWidth;
            v = (static_cast<uint32_t>(in[at]) >> f.bit) & Mask(width);
        }
        const uint32_t mask = Mask(width) << f.fieldBit;
        // Reading the old value first lets several entries fill one field and keeps bits that do
        // not travel, such as bit 4 of dwVolumeOptions. With an old wYear of 0xAABB and bytes
        // 0x12, 0x34, the field becomes 0x12BB, then 0x1234.
        const uint32_t old = ReadField(s, f.field);
        StoreField(s, f.field, (old & ~mask) | (v << f.fieldBit));
    }
}

}  // namespace

uint32_t ReadField(const SYSTEM_SETTINGS& s, FieldRef f) {
    const auto* p = reinterpret_cast<const uint8_t*>(&s) + f.offset;
    switch (f.size) {
        case 1:
            return *p;
        case 2: {
            uint16_t v;
            // Copied with memcpy because the address is a plain byte offset; the value is in the
            // machine's own byte order, and the order on the wire comes from the tables alone.
            std::memcpy(&v, p, sizeof v);
            return v;
        }
        default: {
            uint32_t v;
            std::memcpy(&v, p, sizeof v);
            return v;
        }
    }
}

// Cuts the value only to the size of the field, not to its width in the groups; StoreField adds
// that mask.
void WriteField(SYSTEM_SETTINGS& s, FieldRef f, uint32_t value) {
    auto* p = reinterpret_cast<uint8_t*>(&s) + f.offset;
    switch (f.size) {
        case 1:
            *p = static_cast<uint8_t>(value);
            break;
        case 2: {
            const auto v = static_cast<uint16_t>(value);
            std::memcpy(p, &v, sizeof v);
            break;
        }
        default:
            std::memcpy(p, &value, sizeof value);
            break;
    }
}

uint32_t FieldMask(FieldRef f) {
    return WidthMask(f);
}

// Excess bits are dropped, not limited to the maximum: storing 5 in byRadioItem1, whose mask is
// 0x03, leaves 1.
void StoreField(SYSTEM_SETTINGS& s, FieldRef f, uint32_t value) {
    WriteField(s, f, value & WidthMask(f));
}

size_t GroupByteCount(uint8_t group) {
    return group < kSettingGroupCount ? kGroups[group].bytes : 0;
}

// The output needs room for GroupByteCount(group) bytes. An unknown group returns 0 and leaves the
// output untouched.
size_t PackGroup(const SYSTEM_SETTINGS& s, uint8_t group, uint8_t* out) {
    if (group >= kSettingGroupCount) return 0;
    PackAt(s, kGroups[group].fields, 1, out, kGroups[group].bytes);
    return kGroups[group].bytes;
}

// All 57 bytes must be there even without the clock, because the runs after it are read
// regardless.
void UnpackSettingsAnswer(SYSTEM_SETTINGS& s, const uint8_t* data, bool withClock) {
    // Gather each group's bytes from the answer, then take every group back through its own table.
    uint8_t bytes[kSettingGroupCount][kMaxGroupBytes] = {};
    // Tells a byte that was not taken from one received as zero. Without it, skipping the clock
    // would set the stored time and date to zero.
    bool present[kSettingGroupCount][kMaxGroupBytes] = {};
    for (const AnswerRun& r : kAnswerRuns) {
        if (r.clock && !withClock) continue;
        for (uint8_t i = 0; i < r.count; ++i) {
            // Group bytes count from 1 and the arrays from 0: the run {2, 7, 2, 49} puts D49 in
            // bytes[2][6] and D50 in bytes[2][7].
            bytes[r.group][r.first - 1 + i] = data[r.at + i];
            present[r.group][r.first - 1 + i] = true;
        }
    }
    for (uint8_t g = 0; g < kSettingGroupCount; ++g) UnpackAt(s, kGroups[g].fields, 1, bytes[g], present[g]);
}

// Needs data up to D17. The clock in D3 to D8 is stored on every call; unlike the settings answer,
// there is no switch to leave it out.
void UnpackDeviceStatus(SYSTEM_SETTINGS& s, const uint8_t* data) {
    UnpackAt(s, kDeviceStatus, 0, data, nullptr);
}

void PackDeviceStatusReport(const SYSTEM_SETTINGS& s, uint8_t* out) {
    PackAt(s, kDeviceReport, 0, out, kDeviceReportBytes);
}

// The spans returned here and below view constant tables, so they stay valid for the whole run of
// the program.
std::span<const FieldRef> AudioGroup0Set() {
    return kAudioGroup0Set;
}
std::span<const FieldRef> AudioGroup0Answer() {
    return kAudioGroup0Answer;
}
std::span<const FieldRef> AudioGroup4() {
    return kAudioGroup4;
}

std::span<const uint8_t> EqLayout(uint8_t chipType) {
    switch (chipType) {
        case 0:
            return kEqType0;
        case 1:
            return kEqType1;
        case 2:
            return kEqType2;
        default:
            return {};
    }
}

// Type 0 and unknown types both give 0, so the result does not tell whether a type exists;
// EqLayout does, by an empty span.
size_t FilterByteCount(uint8_t chipType) {
    switch (chipType) {
        case 1:
            return 3;
        case 2:
            return 10;
        default:
            return 0;
    }
}

}  // namespace settings_layout
