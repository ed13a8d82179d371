/*
 * Copies the tuner's fields and settings into plain structs and derives the radio screen's values
 * from those copies. ReadRadioTuner and ReadRadioSettings each copy under their own lock and let
 * it go on return, so RadioFieldValue needs no lock and one pair of copies can answer many fields
 * in agreement. It tries the table of one-bit fields first, then a switch for the rest. The two
 * copies are taken one after the other, so they may stem from slightly different moments.
 */
#include "views/radio/radio_tuner_state.h"

#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/radio/radio_data.h"
#include "protocol/system_data.h"
#include "views/radio/radio_area.h"

using platform::os::LockGuard;

namespace {

uint32_t Bit(uint8_t byte, uint8_t mask) {
    return (byte & mask) != 0 ? 1 : 0;
}

// The fields that are one bit of a status byte or of the RDS options.
enum class Source : uint8_t { TunerStatus, RdsStatus, RdsSwitch, RdsInfo, RdsOptions };
struct BitField {
    RadioField field;
    Source source;
    uint8_t mask;
};
// RadioFieldValue searches this table before its switch, so a field listed here never reaches a
// case there. A new one-bit field needs a row and no code.
constexpr BitField kBitFields[] = {
    {RadioField::Stereo, Source::TunerStatus, kTunerStereo},
    {RadioField::Local, Source::TunerStatus, kTunerLocal},
    {RadioField::PtySeek, Source::TunerStatus, kTunerPtySeek},
    {RadioField::TaInfo, Source::RdsStatus, kRdsStatusTaInfo},
    {RadioField::Ews, Source::RdsStatus, kRdsStatusEws},
    {RadioField::Tp, Source::RdsStatus, kRdsStatusTp},
    {RadioField::AfBlink, Source::RdsSwitch, kRdsSwitchAfBlink},
    {RadioField::RdsSwitchOn, Source::RdsSwitch, kRdsSwitchRdsOn},
    {RadioField::PsDisplay, Source::RdsInfo, kRdsInfoPsDisplay},
    {RadioField::EonInfo, Source::RdsInfo, kRdsInfoEon},
    {RadioField::CtSetting, Source::RdsOptions, kRdsOptionCt},
    {RadioField::AfSetting, Source::RdsOptions, kRdsOptionAf},
    {RadioField::TaSetting, Source::RdsOptions, kRdsOptionTa},
    {RadioField::EonSetting, Source::RdsOptions, kRdsOptionEon},
    {RadioField::RegSetting, Source::RdsOptions, kRdsOptionReg},
};

uint8_t ByteOf(Source source, const RadioTunerState& t, const RadioTunerSettings& s) {
    switch (source) {
        case Source::TunerStatus:
            return t.tunerStatus;
        case Source::RdsStatus:
            return t.rdsStatus;
        case Source::RdsSwitch:
            return t.rdsSwitch;
        case Source::RdsInfo:
            return t.rdsInfo;
        case Source::RdsOptions:
            return s.rdsOptions;
    }
    // Reached only by a value outside the enumerators; it keeps the return value defined.
    return 0;
}

uint32_t TaState(const RadioTunerState& tuner, const RadioTunerSettings& settings) {
    // The setting is tested first: with TA off the answer is 0 even while an announcement runs.
    if ((settings.rdsOptions & kRdsOptionTa) == 0) return 0;
    return (tuner.rdsStatus & kRdsStatusTaInfo) != 0 ? 2 : 1;
}

uint32_t AfState(const RadioTunerState& tuner, const RadioTunerSettings& settings) {
    // Blinking wins over the setting, so the answer can be 2 with AF switched off.
    return (tuner.rdsSwitch & kRdsSwitchAfBlink) != 0 ? 2 : Bit(settings.rdsOptions, kRdsOptionAf);
}

uint32_t IndicatorWord(uint32_t ta, const RadioTunerState& tuner, const RadioTunerSettings& settings) {
    // One byte per indicator: TA in bits 0-7, TP from bit 8, AF from bit 16, REG from bit 24. TA
    // 2, TP 1, AF 1 and REG 0 give 0x00010102. The caller passes the TA value because the two
    // indicator words differ only in that byte.
    return ta | Bit(tuner.rdsStatus, kRdsStatusTp) << 8 | AfState(tuner, settings) << 16 |
           Bit(settings.rdsOptions, kRdsOptionReg) << 24;
}

uint32_t Limit(const RadioTunerState& tuner, const RadioTunerSettings& settings, RadioWave wave, bool max) {
    // The tuned band picks the table row even when the other wave is asked about, so area 5 tuned
    // to band 3 answers 0 for both FM limits.
    const RadioBandRange range = RadioAreaRange(settings.area, wave, tuner.band);
    return static_cast<uint32_t>(max ? range.max : range.min);
}

}  // namespace

uint32_t RadioTunerState::FreqKHz() const {
    // FM word 8750 is 87500 kHz, AM word 999 is 999 kHz. The unsigned factor makes the product 32
    // bits wide; it would not fit the 16-bit word.
    return IsRadioFmBand(band) ? freqWord * 10u : freqWord;
}

uint8_t RadioTunerState::SeekState() const {
    // The order sets both the answer and the priority: with seek down and auto store both set, the
    // loop stops at index 1 and answers 2.
    constexpr uint8_t kRunning[] = {kTunerSeekUp, kTunerSeekDown, kTunerPresetScan, kTunerAutoStore};
    for (uint8_t i = 0; i < 4; ++i) {
        if ((tunerStatus & kRunning[i]) != 0) return static_cast<uint8_t>(i + 1);
    }
    return 0;
}

CRadioData* TunerData() {
    return pSystemData ? pSystemData->m_pRadioData : nullptr;
}

RadioTunerState ReadRadioTunerLocked(const CRadioData& radio) {
    RadioTunerState s;
    s.band = radio.m_byBand;
    s.preset = radio.m_byPreset;
    s.signal = radio.m_bySignal;
    s.tunerStatus = radio.m_byTunerStatus;
    s.rdsStatus = radio.m_byRdsStatus;
    s.rdsSwitch = radio.m_byRdsSwitch;
    s.rdsInfo = radio.m_byRdsInfo;
    s.pty = radio.m_byPty;
    s.radioType = radio.m_byRadioType;
    s.radioTextLength = radio.m_byRadioTextLength;
    // A band the list has no row for has no frequency.
    if (s.band < kRadioBandCount) s.freqWord = radio.m_awFreqList[s.band][0];
    return s;
}

RadioTunerState ReadRadioTuner() {
    CRadioData* radio = TunerData();
    // Without a tuner object the state is all zero, which reads as band 0 with RDS off.
    if (!radio) return {};
    LockGuard guard(radio->m_csLock);
    return ReadRadioTunerLocked(*radio);
}

RadioTunerSettings ReadRadioSettings() {
    RadioTunerSettings s;
    if (!pSystemData) return s;
    // Filled before the protocol check, so the sale area is known even when the other settings
    // stay at 0.
    s.saleArea = pSystemData->m_byArea;
    CProtocol* protocol = pSystemData->m_pProtocol;
    if (!protocol) return s;
    LockGuard guard(protocol->m_csLock);
    // A reference into the live block, not a copy, so the fields must be taken while the guard is
    // held.
    const SYSTEM_SETTINGS& block = protocol->m_SysSettings;
    s.area = block.byRadioArea;
    s.rdsOptions = block.byRdsOptions;
    s.taVolume = block.byTaVolume;
    s.afLevel = block.byAfLevel;
    return s;
}

uint32_t RadioFieldValue(RadioField field, const RadioTunerState& t, const RadioTunerSettings& s) {
    for (const BitField& bit : kBitFields) {
        if (bit.field == field) return Bit(ByteOf(bit.source, t, s), bit.mask);
    }
    switch (field) {
        case RadioField::Band:
            return t.band;
        case RadioField::Preset:
            return t.preset;
        case RadioField::Signal:
            return t.signal;
        case RadioField::FreqKHz:
            return t.FreqKHz();
        case RadioField::SeekState:
            return t.SeekState();
        case RadioField::RdsOn:
            return t.RdsOn() ? 1 : 0;
        case RadioField::TaState:
            return TaState(t, s);
        case RadioField::AfState:
            return AfState(t, s);
        case RadioField::IndicatorWord: {
            // Asked for by the layout: a running announcement shows whatever the TA setting.
            const uint32_t ta = (t.rdsStatus & kRdsStatusTaInfo) != 0 ? 2 : Bit(s.rdsOptions, kRdsOptionTa);
            return IndicatorWord(ta, t, s);
        }
        case RadioField::IndicatorWordUpdate:
            // Differs from the case above only with the TA setting off during an announcement: the
            // TA byte is 0 here and 2 there.
            return IndicatorWord(TaState(t, s), t, s);
        case RadioField::RdsPty:
            return t.RdsOn() ? t.pty : 0;
        case RadioField::ChangeSourceAllowed:
            // The && binds before the ?:, so 0 needs both RDS on and an announcement; otherwise
            // the source may change.
            return t.RdsOn() && (t.rdsStatus & kRdsStatusTaInfo) != 0 ? 0 : 1;
        case RadioField::TaVolume:
            return s.taVolume;
        case RadioField::AfLevel:
            return s.afLevel;
        case RadioField::Area:
            // Only this answer maps an unknown area to 0. The cases below use the raw value: area
            // 9 reads as 0 here, yet IsUsaArea answers 0 and the limits are 0.
            return s.area < kRadioAreaCount ? s.area : 0;
        case RadioField::Location:
            return RadioAreaLocation(s.area);
        case RadioField::IsOirtArea:
            return s.area == kRadioAreaOirt ? 1 : 0;
        case RadioField::IsUsaArea:
            return s.area == kRadioAreaUsa ? 1 : 0;
        case RadioField::FmMax:
            return Limit(t, s, RadioWave::Fm, true);
        case RadioField::FmMin:
            return Limit(t, s, RadioWave::Fm, false);
        case RadioField::AmMax:
            return Limit(t, s, RadioWave::Am, true);
        case RadioField::AmMin:
            return Limit(t, s, RadioWave::Am, false);
        default:
            return 0;  // the bit fields are answered above
    }
}

uint32_t ReadRadioField(RadioField field) {
    // Each call takes both locks, one after the other. For several fields that must agree, read
    // the two structs once and call RadioFieldValue on them.
    return RadioFieldValue(field, ReadRadioTuner(), ReadRadioSettings());
}
