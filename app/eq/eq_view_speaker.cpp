// EQView: the crossover filters of the three speaker channels, and the speaker gains and delays.
#include <iterator>

#include "app/eq/eq_code_table.h"
#include "app/eq/eq_view.h"
#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"

using platform::os::LockGuard;

namespace {

// A crossover parameter is a code through a table, a bit field of the channel's flag byte, or the
// flag byte's inverted bit 4. Filter types 1 and 2 and the plain type 0 read and write it in their
// own way: a side without a table stores nothing, a side that cannot be read answers kEqNoValue.
enum class CellKind : uint8_t { Code, Bits, Flag };
constexpr int8_t kNoTable = -1;
struct Side {
    int8_t table;  // code cells
    bool readable;
};
struct CrossoverCell {
    CellKind kind;
    uint8_t at;  // index into abyFilter
    uint8_t shift;
    uint8_t mask;  // bit fields, unshifted
    Side types12;  // filter types 1 and 2
    Side type0;    // any other filter type
};
constexpr int8_t T(EqCodeTable t) {
    return static_cast<int8_t>(t);
}
constexpr CrossoverCell Code(uint8_t at, Side types12, Side type0) {
    return {CellKind::Code, at, 0, 0, types12, type0};
}
// The processor takes the flag bits whatever the filter type; only reading depends on it.
constexpr CrossoverCell Bits(uint8_t at, uint8_t shift, bool readable12) {
    return {CellKind::Bits, at, shift, 0x03, {kNoTable, readable12}, {kNoTable, false}};
}
constexpr CrossoverCell Flag(uint8_t at) {
    return {CellKind::Flag, at, 0, 0, {kNoTable, true}, {kNoTable, true}};
}
constexpr CrossoverCell kCrossover[kCrossoverChannelCount][kCrossoverParamCount] = {
    {Code(1, {T(EqCodeTable::B), true}, {T(EqCodeTable::A), true}), Bits(3, 0, true),
     Code(2, {kNoTable, false}, {T(EqCodeTable::A), false}), Bits(3, 2, false), Flag(3)},
    {Code(4, {T(EqCodeTable::C), true}, {T(EqCodeTable::A), true}), Bits(6, 0, true),
     Code(5, {T(EqCodeTable::D), true}, {T(EqCodeTable::A), false}), Bits(6, 2, true), Flag(6)},
    {Code(7, {T(EqCodeTable::E), true}, {T(EqCodeTable::A), false}), Bits(9, 0, true),
     Code(8, {T(EqCodeTable::C), true}, {T(EqCodeTable::A), true}), Bits(9, 2, true), Flag(9)},
};
// The flag byte: bit 4 set for the value 0; bits 5 to 7 cleared with it.
constexpr uint8_t kFlagBit = 1u << 4;
constexpr uint8_t kFlagLowBits = 0x0F;

bool IsFilterType12(uint8_t type) {
    return type == 1 || type == 2;
}

constexpr unsigned kSpeakerDelayAt = 3;

}  // namespace

uint32_t EQView::GetSpkOverParam(uint32_t channel, uint32_t param) {
    CProtocol* protocol = Protocol();
    if (!protocol || !s_pAudioSettings) return kEqNoValue;
    if (channel >= kCrossoverChannelCount || param >= kCrossoverParamCount) return kEqNoValue;
    LockGuard guard(protocol->m_csLock);
    const uint8_t* filter = s_pAudioSettings->abyFilter;
    const CrossoverCell& cell = kCrossover[channel][param];
    const Side& side = IsFilterType12(filter[0]) ? cell.types12 : cell.type0;
    const uint8_t stored = filter[cell.at];
    if (!side.readable) return kEqNoValue;
    switch (cell.kind) {
        case CellKind::Code:
            if (side.table == kNoTable) return kEqNoValue;
            return EqCodeRead(static_cast<EqCodeTable>(side.table), stored);
        case CellKind::Bits:
            return (stored >> cell.shift) & cell.mask;
        case CellKind::Flag:
            return stored <= kFlagLowBits ? 1 : 0;
    }
    return kEqNoValue;
}

void EQView::SetSpkOverParam(uint32_t channel, uint32_t param, uint8_t value) {
    CProtocol* protocol = Protocol();
    if (!protocol || !s_pAudioSettings) return;
    LockGuard guard(protocol->m_csLock);
    if (channel < kCrossoverChannelCount && param < kCrossoverParamCount) {
        uint8_t* filter = s_pAudioSettings->abyFilter;
        const CrossoverCell& cell = kCrossover[channel][param];
        const Side& side = IsFilterType12(filter[0]) ? cell.types12 : cell.type0;
        uint8_t& stored = filter[cell.at];
        switch (cell.kind) {
            case CellKind::Code:
                if (side.table != kNoTable) stored = EqCodeWrite(static_cast<EqCodeTable>(side.table), value);
                break;
            case CellKind::Bits: {
                const uint8_t field = static_cast<uint8_t>(cell.mask << cell.shift);
                stored = static_cast<uint8_t>((stored & ~field) | ((value & cell.mask) << cell.shift));
                break;
            }
            case CellKind::Flag:
                stored = static_cast<uint8_t>((stored & kFlagLowBits) | ((value & 1) == 0 ? kFlagBit : 0));
                break;
        }
    }
    protocol->TxMcuSetFilterSetting();
}

uint32_t EQView::GetSpeakerDelay(uint32_t i) {
    CProtocol* protocol = Protocol();
    if (!protocol || !s_pAudioSettings || i >= kSpeakerDelayCount) return kEqNoValue;
    LockGuard guard(protocol->m_csLock);
    return s_pAudioSettings->abySpeaker[kSpeakerDelayAt + i];
}

BOOL EQView::SetSpeakerDelay(uint32_t i, uint8_t value) {
    CProtocol* protocol = Protocol();
    if (!protocol || !s_pAudioSettings || i >= kSpeakerDelayCount) return 0;
    LockGuard guard(protocol->m_csLock);
    s_pAudioSettings->abySpeaker[kSpeakerDelayAt + i] = value;
    protocol->TxMcuSetSpkSetting();
    return 1;
}

uint32_t EQView::GetSpeakerGain(uint32_t i) {
    CProtocol* protocol = Protocol();
    if (!protocol || !s_pAudioSettings || i >= kSpeakerGainCount) return 0;
    LockGuard guard(protocol->m_csLock);
    return s_pAudioSettings->abySpeaker[i];
}

void EQView::SetSpeakerGain(uint32_t i, uint8_t value) {
    CProtocol* protocol = Protocol();
    if (!protocol || !s_pAudioSettings) return;
    LockGuard guard(protocol->m_csLock);
    if (i < kSpeakerGainCount) s_pAudioSettings->abySpeaker[i] = value;
    protocol->TxMcuSetSpkSetting();
}
