#pragma once
// RadioView: the screen of the FM/AM tuner (screen and source 5). The tuner itself is the MCU's; its
// state arrives in CRadioData. The view answers the layout's questions from it and from the tuner
// settings, turns the layout's buttons and the keys into MCU key requests, and turns CRadioData's
// change bits into the layout messages 5701 to 5719 and 10509.
//
// Everything here runs on the main thread while the protocol tick writes CRadioData. Each change bit
// is cleared under CRadioData's lock together with the read of the values its message carries, so a
// change that lands meanwhile is either in the message or leaves its bit set for the next round.
#include <cstdint>
#include <string>

#include "app/base/view_base.h"
#include "platform/os/types.h"
#include "views/radio/radio_tuner_state.h"
#include "views/radio/radio_view_host.h"

// ViewMessageIds of the tuner view: {a, b}; c is always 0.
inline constexpr uint32_t kRadioMsgBand = 5701;            // {band, 0}
inline constexpr uint32_t kRadioMsgFreq = 5702;            // {frequency in kHz, 0}
inline constexpr uint32_t kRadioMsgPreset = 5703;          // {preset number, 0}
inline constexpr uint32_t kRadioMsgPresetList = 5704;      // {0, 0}
inline constexpr uint32_t kRadioMsgSeekState = 5707;       // {seek state 0-4, 0}
inline constexpr uint32_t kRadioMsgSignal = 5712;          // {signal, 0}
inline constexpr uint32_t kRadioMsgKey = 5714;             // {key code, key state}
inline constexpr uint32_t kRadioMsgArea = 5715;            // {0, 0}
inline constexpr uint32_t kRadioMsgIndicator = 5716;       // {item, value}
inline constexpr uint32_t kRadioMsgRdsOn = 5717;           // {1 while RDS is on, 0}
inline constexpr uint32_t kRadioMsgInfoPanel = 5718;       // {0 close, 1 FM, 2 AM; second value}
inline constexpr uint32_t kRadioMsgDebug = 5719;           // {0, 0}
inline constexpr uint32_t kRadioMsgRdsIndicators = 10509;  // {RDS indicator word, band}

// Items of kRadioMsgIndicator.
enum RadioIndicatorItem : uint8_t {
    kIndicatorStereo = 0,
    kIndicatorLocal = 1,
    kIndicatorAfSetting = 2,
    kIndicatorTaState = 3,
    kIndicatorEonSetting = 4,
    kIndicatorRegSetting = 5,
    kIndicatorPtyBlinkEnd = 6,
    kIndicatorRadioText = 7,
    kIndicatorRdsStatus = 8,
    kIndicatorTp = 9,
    kIndicatorAfBlink = 10,
};

inline constexpr uint8_t kRadioSourceId = 5;
// The traffic-announcement and alarm layer of the mini window.
inline constexpr uint32_t kMiniWinKindAnnouncement = 16;
inline constexpr uint32_t kMiniWinAnnouncementLayer = 3;
// UpdateView ticks (100 ms) that the information panel stays open.
inline constexpr uint8_t kRadioInfoPanelTicks = 60;
// Kinds of UI::TxBeep.
inline constexpr uint8_t kRadioBeepNormal = 0;
inline constexpr uint8_t kRadioBeepError = 1;

// Set when a held key has run its hold action, so that its release does nothing more.
extern BOOL g_bRadioKeyHeld;

class RadioView : public ViewBase {
public:
    // host: where messages, beeps and the mini window go; null for the program's own.
    explicit RadioView(RadioViewHost* host = nullptr);
    ~RadioView() override = default;

    void OpenView() override;
    void CloseView() override;
    void ViewExit() override;
    void UpdateView() override;
    BOOL KeyHandle(KeyCode key, KeyState state) override;

    // One tuner command (the layout's buttons, the mini window's). Answers 1 but where the information
    // panel (index 24) refuses.
    BOOL RadioKeyProc(uint32_t index, uint32_t p1 = 0, uint32_t p2 = 0);
    // The 50 ms poll, whatever the current view: announcements and, away from the tuner source, the
    // RDS indicators.
    void PollData() override;

    uint8_t GetCurrBand();
    uint32_t GetCurrFreq();  // kHz
    uint8_t GetPresetNo();
    BOOL IsAFOn();
    BOOL IsTAOn();
    BOOL IsREGOn();
    BOOL IsTPOn();
    BOOL IsRDSOn();
    // Byte 0 TA state (0 off, 1 on, 2 announcement running), 1 TP, 2 AF (0, 1, 2 blinking), 3 REG.
    uint32_t GetRdsIndicatorWord();

    // The texts of the script methods: a copy taken under CRadioData's lock into this view's buffer for
    // that method, valid until its next call; "0" when there is no text.
    const char16_t* CurrentPsText();
    const char16_t* PresetNameText(uint32_t preset, uint32_t band);
    const char16_t* RadioText();

    uint8_t m_byRadioArea = 0;  // the tuner area last seen

private:
    void Send(uint32_t id, uint32_t a = 0, uint32_t b = 0) { m_pHost->ViewSendMessage(id, a, b); }
    void KeyReq(uint8_t code, uint32_t value);
    // Clears a change bit under CRadioData's lock; when it was set, tuner receives the fields as they
    // are at that moment.
    static bool TakeChange(uint32_t bit, RadioTunerState& tuner);
    void SetInfoTimeout(uint8_t ticks);
    void SendRdsStatus(const RadioTunerState& tuner, const RadioTunerSettings& settings);
    void HardwareKey(uint32_t key, uint32_t state, const RadioTunerState& tuner);
    BOOL InfoPanel(const RadioTunerState& tuner);

    RadioViewHost m_programHost;
    RadioViewHost* m_pHost;
    std::u16string m_szPsAnswer;
    std::u16string m_szPsListAnswer;
    std::u16string m_szRadioTextAnswer;
};
