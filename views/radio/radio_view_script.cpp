// The script object "RadioView": the tuner screen's 51 script methods.
//
// Arguments that are range-checked are read whole (ScriptValueToUInt / ToInt) before the check, so
// that a value beyond a byte is refused instead of wrapping onto a valid one.
#include <cstdint>
#include <iterator>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/script/shared_script_methods.h"
#include "app/ui/ui.h"
#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mcu/settings_layout.h"
#include "protocol/radio/radio_data.h"
#include "protocol/system_data.h"
#include "views/radio/radio_area.h"
#include "views/radio/radio_view.h"

using platform::os::LockGuard;

namespace {

// The traffic-announcement volume the MCU accepts.
constexpr int32_t kTaVolumeMin = 10;
// Both limits are themselves accepted: 10 and 40 are stored, while 9 and 41 answer 0 and send
// nothing.
constexpr int32_t kTaVolumeMax = 40;
// The AF level is one byte of settings group 6; a value that does not fit it is refused.
constexpr int32_t kAfLevelMin = 0;
constexpr int32_t kAfLevelMax = 255;
constexpr uint8_t kRadioSettingsGroup = 6;

// Serves both as the count reported to the layout and as the bound of the index method, so the two
// can't drift apart. It is signed to match ConstantMethod's template parameter.
constexpr int32_t kRdsPtyCountForLayout = 32;
// The RBDS programme-type codes in the order the layout lists them.
constexpr uint8_t kRbdsCodes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                  14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 29, 30, 31};
// Codes 24 to 28 are left out, so from position 24 on the position and the code differ: 24 gives
// 29, 25 gives 30 and 26 gives 31.
static_assert(std::size(kRbdsCodes) == 27);

// Debug items: 0-3 bytes, 4-6 words, 7-11 bytes; 8-11 are the adjustable ones.
constexpr uint32_t kDebugWordFirst = 4;
// Also the base of the second byte array: item 7 is abyItem7[0], so the adjustable items 8 to 11
// are its elements 1 to 4.
constexpr uint32_t kDebugByteSecond = 7;
constexpr uint32_t kDebugAdjustFirst = 8;
constexpr uint32_t kDebugItemLast = 11;

// The tuner view of the UI manager (a plain view where a test put one in its place).
RadioView* View() {
    // Null until the UI manager has its tuner view. The methods that need the view then return 0
    // without writing a result, which is not the same as answering the value 0.
    return g_pUI ? g_pUI->RadioObject() : nullptr;
}

// The methods that answer one value of the tuner or its settings.
template <RadioField kField>
BOOL FieldMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    // A wrong argument count fails the call and leaves the result untouched. The field is a
    // template argument, so each table entry gets its own plain function pointer and needs no
    // lookup by name.
    if (argc != 0) return 0;
    return ScriptAnswer(result, ReadRadioField(kField));
}

template <int32_t kValue>
BOOL ConstantMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, kValue);
}

BOOL OnRadioKey(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 3) return 0;
    RadioView* view = View();
    if (!view) return 0;
    // The layout has to pass all three arguments even for commands that use none of them, because
    // RadioKeyProc's default parameters don't apply to script calls. The index goes through whole,
    // so a large one can't wrap onto another command.
    return ScriptAnswer(result, view->RadioKeyProc(ScriptValueToUInt(argv[0]), ScriptValueToUInt(argv[1]),
                                                   ScriptValueToUInt(argv[2])));
}

BOOL GetFreqList(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    const uint32_t preset = ScriptValueToUInt(argv[0]);
    const uint32_t band = ScriptValueToUInt(argv[1]);
    uint32_t khz = 0;
    CRadioData* radio = TunerData();
    // Presets count from 1 and index the row directly, so slot 0 is never read here and each row
    // needs kRadioPresetCount + 1 entries. Bands count from 0. Anything out of range answers 0
    // kHz.
    if (radio && preset >= 1 && preset <= kRadioPresetCount && band < kRadioBandCount) {
        LockGuard guard(radio->m_csLock);
        const uint32_t word = radio->m_awFreqList[band][preset];
        // FM entries are stored in units of 10 kHz and the others in kHz, so 8750 on an FM band
        // answers 87500 while 999 on an AM band stays 999.
        khz = IsRadioFmBand(band) ? word * 10 : word;
    }
    return ScriptAnswer(result, khz);
}

BOOL GetRadioStationStep(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, RadioAreaStep(ReadRadioSettings().area, ScriptValueToInt(argv[0])));
}

BOOL GetCurrentPS(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    RadioView* view = View();
    if (!view) return 0;
    // The text lies in the view's own buffer and is overwritten by the next CurrentPsText call, so
    // the pointer must not be kept.
    return ScriptAnswerText(result, view->CurrentPsText());
}

BOOL GetPSList(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    RadioView* view = View();
    if (!view) return 0;
    // The arguments are preset, then band, the same order as in GetFreqList. Both go on unchecked
    // and at full width, which leaves the range check to the view.
    return ScriptAnswerText(result,
                            view->PresetNameText(ScriptValueToUInt(argv[0]), ScriptValueToUInt(argv[1])));
}

BOOL GetRadioRdsRT(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    RadioView* view = View();
    if (!view) return 0;
    return ScriptAnswerText(result, view->RadioText());
}

BOOL GetRadioRDSState(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const uint32_t kind = ScriptValueToUInt(argv[0]);
    // One snapshot supplies the RDS state, the switch bits and the status bits, so the answer
    // can't mix values from before and after a tuner update.
    const RadioTunerState tuner = ReadRadioTuner();
    uint32_t state = 0;
    if (tuner.RdsOn() && kind == 0) {  // AF
        // Blinking wins over the status bit: with kRdsSwitchAfBlink set the answer is 2 whether or
        // not kRdsStatusAf is set. Otherwise it is 1 or 0 from that bit.
        state = (tuner.rdsSwitch & kRdsSwitchAfBlink) != 0 ? 2 : (tuner.rdsStatus & kRdsStatusAf) != 0;
    } else if (tuner.RdsOn() && kind == 1) {  // TA
        // A running announcement answers 2. Without one the answer follows the TP status bit, not
        // the user's TA setting. With RDS off, or for a kind other than 0 and 1, the state stays
        // 0.
        state = (tuner.rdsStatus & kRdsStatusTaInfo) != 0 ? 2 : (tuner.rdsStatus & kRdsStatusTp) != 0;
    }
    return ScriptAnswer(result, state);
}

// Stores one byte of settings group 6 when the value lies in [min, max], then sends the group.
BOOL SetRadioSetting(uint8_t SYSTEM_SETTINGS::*field, int32_t value, int32_t min, int32_t max,
                     ScriptValue* result) {
    CProtocol* protocol = RootProtocol();
    // A refused value is still a completed call: the script gets the answer 0, and neither the
    // settings nor the MCU are touched.
    if (!protocol || value < min || value > max) return ScriptAnswer(result, 0);
    {
        LockGuard guard(protocol->m_csLock);
        // The member pointer lets the TA volume and the AF level share this path. The cast can't
        // wrap a negative value, since both callers pass a minimum of 0 or more.
        settings_layout::Store(protocol->m_SysSettings, field, static_cast<uint32_t>(value));
    }
    // Must follow the store: the request names only the group and carries no value, so sending it
    // first could pass on the old setting.
    protocol->TxMcuSetSettingReq(kRadioSettingsGroup, 0);
    return ScriptAnswer(result, 1);
}

BOOL SetTAVol(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return SetRadioSetting(&SYSTEM_SETTINGS::byTaVolume, ScriptValueToInt(argv[0]), kTaVolumeMin,
                           kTaVolumeMax, result);
}

BOOL SetAFLevel(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return SetRadioSetting(&SYSTEM_SETTINGS::byAfLevel, ScriptValueToInt(argv[0]), kAfLevelMin, kAfLevelMax,
                           result);
}

BOOL GetRadioRdsPtyIndexByNo(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const uint32_t i = ScriptValueToUInt(argv[0]);
    // Here position and code are the same, so 31 answers 31. From 32 on the answer is 0, which
    // can't be told from a valid position 0, so the layout should stay below the total it asked
    // for.
    return ScriptAnswer(result, i < static_cast<uint32_t>(kRdsPtyCountForLayout) ? i : 0);
}

BOOL GetRadioRbdsPtyIndexByNo(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const uint32_t i = ScriptValueToUInt(argv[0]);
    // Position 23 answers 23, position 24 answers 29, and 27 or more answers 0 instead of reading
    // past the table.
    return ScriptAnswer(result, i < std::size(kRbdsCodes) ? kRbdsCodes[i] : 0);
}

BOOL RadioDBGinfoPage(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    // The page is not range-checked and only its low byte is kept.
    const auto page = static_cast<uint8_t>(ScriptValueToInt(argv[0]));
    if (CProtocol* protocol = RootProtocol()) {
        LockGuard guard(protocol->m_csLock);
        protocol->TxMcuRadioDBGReq(page);
    }
    // Answers 1 even when there is no protocol object and nothing was requested.
    return ScriptAnswer(result, 1);
}

BOOL RadioDBGinfoSet(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    const uint32_t item = ScriptValueToUInt(argv[0]);
    const uint8_t value = ScriptValueToByte(argv[1]);
    CRadioData* radio = TunerData();
    // Items 0 to 7 can be read through RadioDBGinfoGet but not set. The lower bound also keeps the
    // subtraction below from going under zero.
    if (!radio || item < kDebugAdjustFirst || item > kDebugItemLast) return ScriptAnswer(result, 0);
    {
        LockGuard guard(radio->m_csLock);
        // Item 8 lands in element 1 and item 11 in element 4. The block ends the tuner's lock
        // before the protocol's is taken.
        radio->m_DebugInfo.abyItem7[item - kDebugByteSecond] = value;
    }
    // Not under the tuner's lock: the request takes CProtocol's lock, which comes first.
    if (CProtocol* protocol = RootProtocol()) {
        LockGuard guard(protocol->m_csLock);
        protocol->TxMcuRadioDBGReq(1);
    }
    return ScriptAnswer(result, 1);
}

BOOL RadioDBGinfoGet(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const uint32_t item = ScriptValueToUInt(argv[0]);
    uint32_t value = 0;
    // The item is unsigned, so the upper bound alone is enough. An unknown item, or no tuner data,
    // answers 0.
    if (CRadioData* radio = TunerData(); radio && item <= kDebugItemLast) {
        LockGuard guard(radio->m_csLock);
        const RADIO_DEBUG_INFO& info = radio->m_DebugInfo;
        if (item < kDebugWordFirst) {
            value = info.abyItem0[item];
        } else if (item < kDebugByteSecond) {
            // Each array is indexed from its own first item: item 5 reads awItem4[1], and item 9
            // reads abyItem7[2] in the branch below.
            value = info.awItem4[item - kDebugWordFirst];
        } else {
            value = info.abyItem7[item - kDebugByteSecond];
        }
    }
    return ScriptAnswer(result, value);
}

// In the order of their registration.
constexpr ScriptMethodRegistrar kRadioViewMethods[] = {
    {u"OnRadioKey", &OnRadioKey},
    {u"GetRadioSTState", &FieldMethod<RadioField::Stereo>},
    {u"GetLocState", &FieldMethod<RadioField::Local>},
    {u"GetCurrentBand", &FieldMethod<RadioField::Band>},
    {u"GetRadioState", &FieldMethod<RadioField::SeekState>},
    {u"GetCurrentFreq", &FieldMethod<RadioField::FreqKHz>},
    {u"GetCurrentPreset", &FieldMethod<RadioField::Preset>},
    {u"GetFreqList", &GetFreqList},
    {u"GetRadioMuteState", &ScriptMethodReturnFalse},
    {u"GetRadioSingalState", &FieldMethod<RadioField::Signal>},
    {u"GetRadioLocation", &FieldMethod<RadioField::Location>},
    {u"GetRadioArea", &FieldMethod<RadioField::Area>},
    {u"IsOIRTRadioArea", &FieldMethod<RadioField::IsOirtArea>},
    {u"IsUSARadioArea", &FieldMethod<RadioField::IsUsaArea>},
    {u"GetRadioStationStep", &GetRadioStationStep},
    {u"GetCurrentAreaFMMax", &FieldMethod<RadioField::FmMax>},
    {u"GetCurrentAreaFMMin", &FieldMethod<RadioField::FmMin>},
    {u"GetCurrentAreaAMMax", &FieldMethod<RadioField::AmMax>},
    {u"GetCurrentAreaAMMin", &FieldMethod<RadioField::AmMin>},
    {u"GetCurrentPS", &GetCurrentPS},
    {u"GetCurrentPTYType", &FieldMethod<RadioField::RdsPty>},
    {u"GetRadioPTYSeekStatus", &FieldMethod<RadioField::PtySeek>},
    {u"GetPSList", &GetPSList},
    {u"GetRadioRDSState", &GetRadioRDSState},
    {u"GetRadioType", &FieldMethod<RadioField::RdsOn>},
    {u"GetRadioChangeSourceFlag", &FieldMethod<RadioField::ChangeSourceAllowed>},
    {u"GetCurrAFState", &FieldMethod<RadioField::AfSetting>},
    {u"GetCurrTAState", &FieldMethod<RadioField::TaSetting>},
    {u"GetCurrEONState", &FieldMethod<RadioField::EonSetting>},
    {u"GetCurrREGState", &FieldMethod<RadioField::RegSetting>},
    {u"GetRdsSetting", &FieldMethod<RadioField::RdsSwitchOn>},
    {u"GetCTSetting", &FieldMethod<RadioField::CtSetting>},
    {u"GetPSSetting", &FieldMethod<RadioField::PsDisplay>},
    {u"GetTAVol", &FieldMethod<RadioField::TaVolume>},
    {u"SetTAVol", &SetTAVol},
    {u"GetRadioRdsRT", &GetRadioRdsRT},
    {u"GetAFLevel", &FieldMethod<RadioField::AfLevel>},
    {u"SetAFLevel", &SetAFLevel},
    {u"GetTAInfo", &FieldMethod<RadioField::TaInfo>},
    {u"GetEWSInfo", &FieldMethod<RadioField::Ews>},
    {u"GetEONInfo", &FieldMethod<RadioField::EonInfo>},
    {u"GetCurrTPState", &FieldMethod<RadioField::Tp>},
    {u"GetRadioRdsPtyTotalNum", &ConstantMethod<kRdsPtyCountForLayout>},
    {u"GetRadioRdsPtyIndexByNo", &GetRadioRdsPtyIndexByNo},
    {u"GetRadioRbdsPtyTotalNum", &ConstantMethod<static_cast<int32_t>(std::size(kRbdsCodes))>},
    {u"GetRadioRbdsPtyIndexByNo", &GetRadioRbdsPtyIndexByNo},
    {u"GetRdsIndicatorInfoStatus", &FieldMethod<RadioField::IndicatorWord>},
    {u"GetRadioRegValue", &ScriptMethodReturnFalseArg1},
    {u"RadioDBGinfoPage", &RadioDBGinfoPage},
    {u"RadioDBGinfoSet", &RadioDBGinfoSet},
    {u"RadioDBGinfoGet", &RadioDBGinfoGet},
};
// Catches an entry lost or added by accident; change the number together with the table.
static_assert(std::size(kRadioViewMethods) == 51);

// Constructed during static initialization, when the UI manager and the protocol may not exist
// yet. That is why the methods look up the view, the tuner data and the protocol on each call
// instead of keeping pointers.
EnrolledScriptObject g_radioViewScript{u"RadioView", kRadioViewMethods};

}  // namespace
