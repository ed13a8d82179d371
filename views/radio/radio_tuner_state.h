#pragma once
// What the tuner view reads: one consistent copy of CRadioData's fields, the tuner settings of
// SYSTEM_SETTINGS, and the values the view derives from them (RadioField), which its script methods,
// its messages and the overlay's queries all answer from.
//
// CRadioData is written by the protocol tick; the copy is taken under its lock. The settings are read
// under CProtocol's lock. The two are never held together here (the tick takes CProtocol's first).
#include <cstdint>

#include "platform/os/types.h"

class CRadioData;

// Bits of CRadioData's status bytes.
inline constexpr uint8_t kTunerSeekUp = 1u << 0;
inline constexpr uint8_t kTunerSeekDown = 1u << 1;
inline constexpr uint8_t kTunerPresetScan = 1u << 2;
inline constexpr uint8_t kTunerAutoStore = 1u << 3;
inline constexpr uint8_t kTunerStereo = 1u << 4;
inline constexpr uint8_t kTunerLocal = 1u << 5;
inline constexpr uint8_t kTunerPtySeek = 1u << 6;
inline constexpr uint8_t kRdsStatusAf = 1u << 0;
inline constexpr uint8_t kRdsStatusTaInfo = 1u << 1;  // a traffic announcement is on
inline constexpr uint8_t kRdsStatusEws = 1u << 6;     // an alarm is on
inline constexpr uint8_t kRdsStatusTp = 1u << 7;
inline constexpr uint8_t kRdsSwitchAfBlink = 1u << 0;
inline constexpr uint8_t kRdsSwitchRdsOn = 1u << 4;
inline constexpr uint8_t kRdsInfoPsDisplay = 1u << 0;
inline constexpr uint8_t kRdsInfoEon = 1u << 1;  // an EON traffic announcement
// SYSTEM_SETTINGS::byRdsOptions.
inline constexpr uint8_t kRdsOptionCt = 1u << 1;
inline constexpr uint8_t kRdsOptionAf = 1u << 2;
inline constexpr uint8_t kRdsOptionTa = 1u << 3;
inline constexpr uint8_t kRdsOptionEon = 1u << 4;
inline constexpr uint8_t kRdsOptionReg = 1u << 5;

// One read of the tuner's fields. All zero without a tuner object.
struct RadioTunerState {
    uint8_t band = 0;
    uint8_t preset = 0;
    uint8_t signal = 0;
    uint8_t tunerStatus = 0;
    uint8_t rdsStatus = 0;
    uint8_t rdsSwitch = 0;
    uint8_t rdsInfo = 0;
    uint8_t pty = 0;
    uint8_t radioType = 0;
    uint8_t radioTextLength = 0;
    uint16_t freqWord = 0;  // the current band's frequency word; 0 on a band outside 0-4

    bool RdsOn() const { return radioType == 1; }
    // The current frequency in kHz: FM words count 10 kHz, AM words kHz.
    uint32_t FreqKHz() const;
    // 1 seek up, 2 seek down, 3 preset scan, 4 auto store, 0 none (the first one running).
    uint8_t SeekState() const;
};

// The tuner's settings and the sale area.
struct RadioTunerSettings {
    uint8_t area = 0;  // SYSTEM_SETTINGS::byRadioArea
    uint8_t rdsOptions = 0;
    uint8_t taVolume = 0;
    uint8_t afLevel = 0;
    uint8_t saleArea = 0;  // CSystemData::m_byArea
};

// The library's tuner object, null when there is none.
CRadioData* TunerData();
RadioTunerState ReadRadioTuner();
// The same, from an object whose lock the caller holds.
RadioTunerState ReadRadioTunerLocked(const CRadioData& radio);
RadioTunerSettings ReadRadioSettings();

// Values derived from the tuner and its settings, each 0 or 1 unless said otherwise.
enum class RadioField : uint8_t {
    Band,
    Preset,
    Signal,
    FreqKHz,
    SeekState,  // 0-4
    Stereo,
    Local,
    PtySeek,
    RdsOn,        // CRadioData::m_byRadioType is 1
    RdsSwitchOn,  // the RDS switch bit
    PsDisplay,
    EonInfo,
    TaInfo,
    Ews,
    Tp,
    AfSetting,
    TaSetting,
    EonSetting,
    RegSetting,
    CtSetting,
    AfBlink,
    TaState,        // 0 TA setting off, else 2 while an announcement runs, else 1
    AfState,        // 2 while AF blinks, else the AF setting
    IndicatorWord,  // the RDS indicator word as the layout asks for it: TA 2 whenever an announcement runs
    IndicatorWordUpdate,  // the same as the view's own messages build it, with TaState
    RdsPty,               // the programme type while RDS is on, else 0
    ChangeSourceAllowed,  // 0 while RDS is on and an announcement holds the tuner
    TaVolume,
    AfLevel,
    Area,      // 0-5; 0 for any other value
    Location,  // 1 or 2
    IsOirtArea,
    IsUsaArea,
    FmMax,  // limits of the area table for the current band, 0 where it has none
    FmMin,
    AmMax,
    AmMin,
};

uint32_t RadioFieldValue(RadioField field, const RadioTunerState& tuner, const RadioTunerSettings& settings);
// One field from a fresh read.
uint32_t ReadRadioField(RadioField field);
