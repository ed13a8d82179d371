#include "views/radio/radio_view.h"

#include <algorithm>
#include <iterator>

#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/radio/radio_data.h"
#include "protocol/system_data.h"
#include "views/radio/radio_area.h"

using platform::os::LockGuard;

BOOL g_bRadioKeyHeld = 0;

namespace {

constexpr char16_t kNoText[] = u"0";
constexpr uint8_t kSaleAreaLongWave = 4;  // band 4 is long wave and band 2 is skipped

// --- the command table of RadioKeyProc --------------------------------------------------------

enum class Command : uint8_t {
    Nothing,    // no request, no beep
    Send,       // code, 0
    SendP1,     // code, p1
    NextBand,   // code, the band after the current one in the sale area's cycle
    Recall,     // code, p1 - 1; p1 0: error beep only
    Store,      // as Recall, then the PS name is stored with the preset
    Frequency,  // code, p1 on AM bands and p1 / 10 on FM bands (p1 in kHz); p1 0: beep only
    Stop,       // the stop code of what runs; nothing running: error beep only
    Hardware,   // a hardware key p1 in KeyState p2
    InfoPanel,  // the information panel
    PsDisplay,  // code, 1 to switch the PS display on, 0 to switch it off
};

struct CommandRow {
    Command command;
    uint8_t code;
};

constexpr CommandRow kCommands[] = {
    {Command::NextBand, 0},  {Command::Send, 1},       {Command::Send, 2},      {Command::Send, 3},
    {Command::Send, 4},      {Command::Send, 11},      {Command::Nothing, 0},   {Command::Recall, 10},
    {Command::Store, 9},     {Command::Send, 5},       {Command::Frequency, 7}, {Command::Nothing, 0},
    {Command::Nothing, 0},   {Command::Nothing, 0},    {Command::Stop, 0},      {Command::Nothing, 0},
    {Command::Hardware, 0},  {Command::Send, 18},      {Command::Send, 17},     {Command::Send, 21},
    {Command::Send, 19},     {Command::Send, 16},      {Command::Send, 20},     {Command::SendP1, 22},
    {Command::InfoPanel, 0}, {Command::PsDisplay, 25}, {Command::Send, 12},     {Command::Send, 6},
};
static_assert(std::size(kCommands) == 28);

// The code that stops what runs, by seek state (none, seek up, seek down, preset scan, auto store).
constexpr uint8_t kStopCodes[] = {0, 3, 4, 12, 5};

// The band after each band: the plain cycle, and the one of the long-wave sale area.
constexpr uint8_t kNextBand[] = {1, 2, 3, 0, 0};
constexpr uint8_t kNextBandLongWave[] = {1, 3, 3, 4, 0};

uint8_t NextBand(uint8_t band, uint8_t saleArea) {
    if (band >= std::size(kNextBand)) return 0;  // no such band: start the cycle again
    return saleArea == kSaleAreaLongWave ? kNextBandLongWave[band] : kNextBand[band];
}

// --- hardware keys (RadioKeyProc 16) ------------------------------------------------------------

enum class KeyCommand : uint8_t { Send, SendBeep, NextPreset, PreviousPreset, NextBand };

struct HardwareKeyRow {
    uint32_t key;
    uint32_t state;
    KeyCommand command;
    uint8_t code;
};

constexpr HardwareKeyRow kHardwareKeys[] = {
    {48, kKeyRelease, KeyCommand::NextPreset, 10},
    {66, kKeyRelease, KeyCommand::NextPreset, 10},
    {47, kKeyRelease, KeyCommand::PreviousPreset, 10},
    {65, kKeyRelease, KeyCommand::PreviousPreset, 10},
    {20, kKeyRelease, KeyCommand::Send, 3},
    {21, kKeyRelease, KeyCommand::Send, 4},
    {45, kKeyHeldHalfSecond, KeyCommand::Send, 3},
    {45, kKeyRelease, KeyCommand::Send, 1},
    {46, kKeyHeldHalfSecond, KeyCommand::Send, 4},
    {46, kKeyRelease, KeyCommand::Send, 2},
    {49, kKeyRelease, KeyCommand::SendBeep, 5},
    {131, kKeyRelease, KeyCommand::SendBeep, 5},
    {62, kKeyRelease, KeyCommand::NextBand, 0},
};

// The recall index of the next preset (preset 6 wraps to the first) and of the previous one (the first
// wraps to the sixth; none gives the first).
uint32_t NextPresetIndex(uint8_t preset) {
    return preset < 6 ? preset : 0;
}
uint32_t PreviousPresetIndex(uint8_t preset) {
    if (preset == 0) return 0;
    return preset == 1 ? 5 : preset - 2u;
}

// --- keys while the tuner is shown (KeyHandle) ------------------------------------------------

struct KeyBinding {
    KeyCode first;
    KeyCode last;
    uint8_t holdState;  // the KeyState of the hold action; 0 for keys without one
    uint8_t holdIndex;  // RadioKeyProc index of the hold action
    uint8_t releaseIndex;
    uint32_t releaseP1;  // for the digit keys p1 is the digit (key - 32) in both actions
    uint32_t releaseP2;
    bool digit;
    bool notify;  // 5714 after the action
};

constexpr KeyBinding kKeyBindings[] = {
    {20, 20, kKeyHeldOneSecond, 3, 16, 48, kKeyRelease, false, true},  // next: seek up / next preset
    {21, 21, kKeyHeldOneSecond, 4, 16, 47, kKeyRelease, false,
     true},                                                 // previous: seek down / previous preset
    {22, 22, 0, 0, 1, 0, 0, false, true},                   // up
    {23, 23, 0, 0, 2, 0, 0, false, true},                   // down
    {33, 38, kKeyHeldTwoSeconds, 8, 7, 0, 0, true, false},  // digits 1-6: store / recall
    {62, 62, 0, 0, 0, 0, 0, false, false},                  // band
};

// --- UpdateView: change bits to messages --------------------------------------------------------

enum class ChangeRule : uint8_t {
    Always,
    WhenRdsOn,  // the bit is cleared either way, the message only goes while RDS is on
    RdsStatus,  // the RDS-icon flag, the message, and while RDS is on the indicators behind it
};

struct MessageValue {
    bool isField;
    RadioField field;
    uint32_t constant;
};
constexpr MessageValue Value(uint32_t constant) {
    return {false, RadioField::Band, constant};
}
constexpr MessageValue Value(RadioField field) {
    return {true, field, 0};
}

struct ChangeMessage {
    uint32_t bit;
    ChangeRule rule;
    uint32_t id;
    MessageValue a;
    MessageValue b;
    bool refreshMiniWin;
};

// In the order the layout hears of them.
constexpr ChangeMessage kChangeMessages[] = {
    {kRadioChangeRadioType, ChangeRule::Always, kRadioMsgRdsOn, Value(RadioField::RdsOn), Value(0), false},
    {kRadioChangeRdsStatus, ChangeRule::RdsStatus, kRadioMsgIndicator, Value(kIndicatorRdsStatus), Value(0),
     false},
    {kRadioChangePtyBlinkEnd, ChangeRule::WhenRdsOn, kRadioMsgIndicator, Value(kIndicatorPtyBlinkEnd),
     Value(1), false},
    {kRadioChangeRadioText, ChangeRule::WhenRdsOn, kRadioMsgIndicator, Value(kIndicatorRadioText), Value(0),
     false},
    {kRadioChangeBand, ChangeRule::Always, kRadioMsgBand, Value(RadioField::Band), Value(0), true},
    {kRadioChangeSignal, ChangeRule::Always, kRadioMsgSignal, Value(RadioField::Signal), Value(0), false},
    {kRadioChangeLocal, ChangeRule::Always, kRadioMsgIndicator, Value(kIndicatorLocal),
     Value(RadioField::Local), false},
    {kRadioChangeStereo, ChangeRule::Always, kRadioMsgIndicator, Value(kIndicatorStereo),
     Value(RadioField::Stereo), false},
    {kRadioChangePresetList, ChangeRule::Always, kRadioMsgPresetList, Value(0), Value(0), false},
    {kRadioChangePreset, ChangeRule::Always, kRadioMsgPreset, Value(RadioField::Preset), Value(0), true},
    {kRadioChangeSeek, ChangeRule::Always, kRadioMsgSeekState, Value(RadioField::SeekState), Value(0), false},
    {kRadioChangeFreq, ChangeRule::Always, kRadioMsgFreq, Value(RadioField::FreqKHz), Value(0), true},
    {kRadioChangeDebug, ChangeRule::Always, kRadioMsgDebug, Value(0), Value(0), false},
};

// What follows a change of the RDS status while RDS is on, in this order (then 10509).
struct IndicatorRow {
    RadioIndicatorItem item;
    RadioField value;
};
constexpr IndicatorRow kRdsStatusIndicators[] = {
    {kIndicatorAfSetting, RadioField::AfSetting},
    {kIndicatorTaState, RadioField::TaState},
    {kIndicatorEonSetting, RadioField::EonSetting},
    {kIndicatorRegSetting, RadioField::RegSetting},
    {kIndicatorTp, RadioField::Tp},
    {kIndicatorAfBlink, RadioField::AfBlink},
};

uint32_t Evaluate(const MessageValue& value, const RadioTunerState& tuner,
                  const RadioTunerSettings& settings) {
    return value.isField ? RadioFieldValue(value.field, tuner, settings) : value.constant;
}

}  // namespace

RadioView::RadioView(RadioViewHost* host) : m_pHost(host ? host : &m_programHost) {
    m_byRadioArea = ReadRadioSettings().area;
}

// --- ViewBase -------------------------------------------------------------------------------

void RadioView::OpenView() {
    CSystemData::WriteLog("RadioView::OpenView().\n");
    bool panelOpen = false;
    if (CRadioData* radio = TunerData()) {
        LockGuard guard(radio->m_csLock);
        panelOpen = radio->m_byInfoTimeout != 0;
        radio->m_byInfoTimeout = 0;
    }
    if (panelOpen) Send(kRadioMsgInfoPanel, 0, 0);
    RadioMiniWin* miniWin = m_pHost->MiniWin();
    if (miniWin && miniWin->ShowsTunerAnnouncement()) miniWin->CloseLayer(kMiniWinAnnouncementLayer, 1);
}

void RadioView::CloseView() {
    CSystemData::WriteLog("RadioView::CloseView().\n");
}

void RadioView::ViewExit() {
    CSystemData::WriteLog("RadioView::ViewExit().\n");
}

void RadioView::UpdateView() {
    const RadioTunerSettings settings = ReadRadioSettings();
    if (settings.area != m_byRadioArea) {
        m_byRadioArea = settings.area;
        Send(kRadioMsgArea);
    }
    for (const ChangeMessage& change : kChangeMessages) {
        RadioTunerState tuner;
        if (!TakeChange(change.bit, tuner)) continue;
        if (change.rule == ChangeRule::RdsStatus) {
            if (BOOL* iconsChanged = m_pHost->RdsIconsChangedFlag()) *iconsChanged = 1;
        }
        if (change.rule == ChangeRule::WhenRdsOn && !tuner.RdsOn()) continue;
        Send(change.id, Evaluate(change.a, tuner, settings), Evaluate(change.b, tuner, settings));
        if (change.rule == ChangeRule::RdsStatus && tuner.RdsOn()) SendRdsStatus(tuner, settings);
        if (change.refreshMiniWin) m_pHost->RefreshMiniWin();
    }
    // The information panel counts down one tick per update and closes at 0.
    bool panelClosed = false;
    if (CRadioData* radio = TunerData()) {
        LockGuard guard(radio->m_csLock);
        if (radio->m_byInfoTimeout != 0) panelClosed = --radio->m_byInfoTimeout == 0;
    }
    if (panelClosed) Send(kRadioMsgInfoPanel, 0, 0);
}

BOOL RadioView::KeyHandle(KeyCode key, KeyState state) {
    if (state == kKeyPress) g_bRadioKeyHeld = 0;
    const auto binding = std::find_if(std::begin(kKeyBindings), std::end(kKeyBindings),
                                      [key](const KeyBinding& b) { return key >= b.first && key <= b.last; });
    if (binding == std::end(kKeyBindings)) {
        m_pHost->TxBeep(kRadioBeepError);
        return 1;
    }
    const bool hasHold = binding->holdState != 0;
    const uint32_t digit = binding->digit ? key - 32u : 0;
    if (hasHold && state == binding->holdState) {
        // Later hold steps of the same press (every 0.5 s after 2 s) do not repeat the action.
        if (!g_bRadioKeyHeld) {
            g_bRadioKeyHeld = 1;
            RadioKeyProc(binding->holdIndex, digit, 0);
            if (binding->notify) Send(kRadioMsgKey, key, state);
        }
        return 1;
    }
    if (state != kKeyRelease) return 1;
    if (hasHold && g_bRadioKeyHeld) {
        g_bRadioKeyHeld = 0;  // the hold did the work
        return 1;
    }
    RadioKeyProc(binding->releaseIndex, binding->digit ? digit : binding->releaseP1,
                 binding->digit ? 0 : binding->releaseP2);
    if (binding->notify) Send(kRadioMsgKey, key, state);
    if (hasHold) g_bRadioKeyHeld = 0;
    return 1;
}

// --- commands ---------------------------------------------------------------------------------

BOOL RadioView::RadioKeyProc(uint32_t index, uint32_t p1, uint32_t p2) {
    if (index >= std::size(kCommands)) return 1;
    const CommandRow& row = kCommands[index];
    const RadioTunerState tuner = ReadRadioTuner();
    switch (row.command) {
        case Command::Nothing:
            return 1;
        case Command::Send:
            KeyReq(row.code, 0);
            break;
        case Command::SendP1:
            KeyReq(row.code, p1);
            break;
        case Command::NextBand:
            KeyReq(row.code, NextBand(tuner.band, ReadRadioSettings().saleArea));
            break;
        case Command::Recall:
        case Command::Store:
            if (p1 == 0) {
                m_pHost->TxBeep(kRadioBeepError);
                return 1;
            }
            KeyReq(row.code, p1 - 1);
            if (row.command == Command::Store) {
                // A preset number beyond a byte must not wrap onto a real preset: the store refuses it.
                if (CRadioData* radio = TunerData())
                    radio->SaveRDSPSInfo(static_cast<uint8_t>(std::min(p1 - 1, 255u)));
            }
            break;
        case Command::Frequency:
            if (p1 != 0) KeyReq(row.code, IsRadioFmBand(tuner.band) ? p1 / 10 : p1);
            break;
        case Command::Stop: {
            const uint8_t code = kStopCodes[tuner.SeekState()];
            if (code == 0) {
                m_pHost->TxBeep(kRadioBeepError);
                return 1;
            }
            KeyReq(code, 0);
            break;
        }
        case Command::Hardware:
            HardwareKey(p1, p2, tuner);
            return 1;
        case Command::InfoPanel:
            return InfoPanel(tuner);
        case Command::PsDisplay:
            KeyReq(row.code, (tuner.rdsInfo & kRdsInfoPsDisplay) != 0 ? 0 : 1);
            break;
    }
    m_pHost->TxBeep(kRadioBeepNormal);
    return 1;
}

void RadioView::HardwareKey(uint32_t key, uint32_t state, const RadioTunerState& tuner) {
    const auto row = std::find_if(std::begin(kHardwareKeys), std::end(kHardwareKeys),
                                  [&](const HardwareKeyRow& r) { return r.key == key && r.state == state; });
    if (row == std::end(kHardwareKeys)) return;
    switch (row->command) {
        case KeyCommand::Send:
            KeyReq(row->code, 0);
            break;
        case KeyCommand::SendBeep:
            KeyReq(row->code, 0);
            m_pHost->TxBeep(kRadioBeepNormal);
            break;
        case KeyCommand::NextPreset:
            KeyReq(row->code, NextPresetIndex(tuner.preset));
            break;
        case KeyCommand::PreviousPreset:
            KeyReq(row->code, PreviousPresetIndex(tuner.preset));
            break;
        case KeyCommand::NextBand:
            // The plain cycle through all five bands, whatever the sale area.
            KeyReq(row->code, tuner.band + 1u < std::size(kNextBand) ? tuner.band + 1u : 0);
            break;
    }
}

BOOL RadioView::InfoPanel(const RadioTunerState& tuner) {
    const uint8_t area = ReadRadioSettings().area;
    if (RadioAreaLocation(area) == 2) {
        if (IsRadioAmBand(tuner.band)) {
            Send(kRadioMsgInfoPanel, 2, 0);
            SetInfoTimeout(kRadioInfoPanelTicks);
            m_pHost->TxBeep(kRadioBeepError);
            return 0;
        }
        Send(kRadioMsgInfoPanel, 1, 1);
        m_pHost->TxBeep(kRadioBeepNormal);
        return 1;
    }
    if (area == kRadioAreaUsa) {
        Send(kRadioMsgInfoPanel, 1, 1);
        m_pHost->TxBeep(kRadioBeepNormal);
        return 0;
    }
    Send(kRadioMsgInfoPanel, 1, 0);
    SetInfoTimeout(kRadioInfoPanelTicks);
    m_pHost->TxBeep(kRadioBeepError);
    return 0;
}

void RadioView::PollData() {
    const uint8_t defaultView = m_pHost->DefaultView();
    RadioTunerState tuner;
    if (TakeChange(kRadioChangeTrafficInfo, tuner)) {
        if (defaultView == kRadioSourceId) {
            Send(kRadioMsgFreq, tuner.FreqKHz());
        } else if (RadioMiniWin* miniWin = m_pHost->MiniWin()) {
            if ((tuner.rdsStatus & kRdsStatusTaInfo) != 0 || (tuner.rdsInfo & kRdsInfoEon) != 0) {
                miniWin->Show(kMiniWinKindAnnouncement, 0, 0, 0);  // traffic announcement
            } else if ((tuner.rdsStatus & kRdsStatusEws) != 0) {
                miniWin->Show(kMiniWinKindAnnouncement, 0, 1, 0);  // alarm
            } else {
                miniWin->CloseLayer(kMiniWinAnnouncementLayer, 1);
            }
        }
    }
    // On the tuner source UpdateView reports the RDS status itself.
    if (defaultView != kRadioSourceId && TakeChange(kRadioChangeRdsStatus, tuner)) {
        Send(kRadioMsgRdsIndicators, RadioFieldValue(RadioField::IndicatorWord, tuner, ReadRadioSettings()),
             tuner.band);
    }
}

// --- queries ----------------------------------------------------------------------------------

uint8_t RadioView::GetCurrBand() {
    return ReadRadioTuner().band;
}
uint32_t RadioView::GetCurrFreq() {
    return ReadRadioTuner().FreqKHz();
}
uint8_t RadioView::GetPresetNo() {
    return ReadRadioTuner().preset;
}
BOOL RadioView::IsAFOn() {
    return static_cast<BOOL>(ReadRadioField(RadioField::AfSetting));
}
BOOL RadioView::IsTAOn() {
    return static_cast<BOOL>(ReadRadioField(RadioField::TaSetting));
}
BOOL RadioView::IsREGOn() {
    return static_cast<BOOL>(ReadRadioField(RadioField::RegSetting));
}
BOOL RadioView::IsTPOn() {
    return static_cast<BOOL>(ReadRadioField(RadioField::Tp));
}
BOOL RadioView::IsRDSOn() {
    return static_cast<BOOL>(ReadRadioField(RadioField::RdsSwitchOn));
}
uint32_t RadioView::GetRdsIndicatorWord() {
    return ReadRadioField(RadioField::IndicatorWord);
}

const char16_t* RadioView::CurrentPsText() {
    CRadioData* radio = TunerData();
    if (!radio) return kNoText;
    {
        LockGuard guard(radio->m_csLock);
        const RadioTunerState tuner = ReadRadioTunerLocked(*radio);
        if (!tuner.RdsOn() || (tuner.rdsInfo & kRdsInfoPsDisplay) == 0) return kNoText;
        m_szPsAnswer = radio->GetPS();
    }
    return m_szPsAnswer.empty() ? kNoText : m_szPsAnswer.c_str();
}

const char16_t* RadioView::PresetNameText(uint32_t preset, uint32_t band) {
    CRadioData* radio = TunerData();
    if (!radio || preset < 1 || preset > kRadioPresetCount || band >= kRadioFmBandCount) return kNoText;
    {
        LockGuard guard(radio->m_csLock);
        if (radio->m_byRadioType != 1) return kNoText;
        m_szPsListAnswer = radio->GetPresetName(static_cast<uint8_t>(band), static_cast<uint8_t>(preset - 1));
    }
    return m_szPsListAnswer.empty() ? kNoText : m_szPsListAnswer.c_str();
}

const char16_t* RadioView::RadioText() {
    CRadioData* radio = TunerData();
    if (!radio) return kNoText;
    {
        LockGuard guard(radio->m_csLock);
        if (radio->m_byRadioTextLength == 0) return kNoText;
        m_szRadioTextAnswer = radio->GetRadioText();
    }
    return m_szRadioTextAnswer.empty() ? kNoText : m_szRadioTextAnswer.c_str();
}

// --- helpers ----------------------------------------------------------------------------------

void RadioView::KeyReq(uint8_t code, uint32_t value) {
    if (CProtocol* protocol = RootProtocol()) protocol->TxMcuKeyReq(code, value);
}

bool RadioView::TakeChange(uint32_t bit, RadioTunerState& tuner) {
    CRadioData* radio = TunerData();
    if (!radio) return false;
    LockGuard guard(radio->m_csLock);
    if ((radio->m_dwChangeMask & bit) == 0) return false;
    radio->m_dwChangeMask &= ~bit;
    tuner = ReadRadioTunerLocked(*radio);
    return true;
}

void RadioView::SetInfoTimeout(uint8_t ticks) {
    if (CRadioData* radio = TunerData()) {
        LockGuard guard(radio->m_csLock);
        radio->m_byInfoTimeout = ticks;
    }
}

void RadioView::SendRdsStatus(const RadioTunerState& tuner, const RadioTunerSettings& settings) {
    for (const IndicatorRow& row : kRdsStatusIndicators) {
        Send(kRadioMsgIndicator, row.item, RadioFieldValue(row.value, tuner, settings));
    }
    Send(kRadioMsgRdsIndicators, RadioFieldValue(RadioField::IndicatorWordUpdate, tuner, settings),
         tuner.band);
}
