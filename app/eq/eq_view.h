#pragma once
// EQView: the audio screen (screens 72 and 89). Equaliser curves of the playing source, the DBB
// switch, fader and balance, the processor's extra levels, the user EQ of the processor's own kind,
// speaker gains and delays and the crossover filters. Every value lives in the library's
// AUDIO_SETTINGS; the view edits it under CProtocol::m_csLock and sends it with the audio requests.
// Which bytes mean what depends on the audio processor type (AUDIO_SETTINGS::byAspChipType).
//
// The view works on the EQ record of the audio source (CProtocol::GetAudioSource). The MCU may name
// a source beyond the 25 records: every value of the record then reads 0 and no change is stored.
#include <cstdint>

#include "app/base/view_base.h"
#include "app/base/view_message_id.h"
#include "platform/os/types.h"

struct AUDIO_SETTINGS;
class CProtocol;

inline constexpr uint8_t kViewEQSecond = 89;  // the audio screen's second entry (72 is kViewEQ)

// ViewMessageIds of the view.
inline constexpr ViewMessageId kEqMsgResetDone = 8500;  // {0, 0, 0}: the layout reads every value again
inline constexpr ViewMessageId kEqMsgKey = 8501;        // {key, state, 0}

// The EQ value items of "GetEQValue" / "SetEQValue".
inline constexpr uint32_t kEqItemCount = 12;
// The modes whose 13-byte group lies inside the record (mode 3 is the user EQ).
inline constexpr uint8_t kEqLastMode = 8;
inline constexpr uint8_t kEqUserMode = 3;
// The three type levels, crossover channels and parameters, speaker delays and gains.
inline constexpr uint32_t kEqTypeLevelCount = 3;
inline constexpr uint32_t kCrossoverChannelCount = 3;
inline constexpr uint32_t kCrossoverParamCount = 5;
inline constexpr uint32_t kSpeakerDelayCount = 6;
inline constexpr uint32_t kSpeakerGainCount = 3;
// What a crossover parameter or speaker delay answers when it has no value.
inline constexpr uint32_t kEqNoValue = 255;

// What the view asks of the program: the layout's messages. The base is the program's own path;
// tests put one of their own in its place.
class EQViewHost {
public:
    virtual ~EQViewHost() = default;
    virtual BOOL ViewSendMessage(ViewMessageId id, uint32_t a, uint32_t b, uint32_t c);
};

class EQView : public ViewBase {
public:
    explicit EQView(EQViewHost* host = nullptr);
    ~EQView() override;

    // Ends the EQ reset: once the library has seen the MCU's answer, tells the layout (8500).
    void UpdateView() override;
    // Hands the key to the layout (8501) and answers what it did.
    BOOL KeyHandle(KeyCode key, KeyState state) override;

    // The audio settings the view edits; null while there is no library.
    static AUDIO_SETTINGS* AudioSettings() { return s_pAudioSettings; }

    // The script methods. Each answers as the layout reads it; setters answer 1 unless said.
    uint32_t GetEQMode();
    void SetEQMode(uint8_t mode);
    uint32_t GetEQValue(uint32_t item);
    void SetEQValue(uint32_t item, uint8_t value);
    uint32_t GetEQTypeLevel(uint32_t type);
    void SetEQTypeLevel(uint32_t type, uint8_t level);
    uint32_t GetDBBMode();
    void SetDBBMode();
    uint32_t GetFadeBanlance();
    void SetFadeBanlance(uint32_t value);
    void ResetEQvalue();
    uint32_t GetEQFilterType();
    uint32_t GetCustomEQParamVal(uint32_t band, uint32_t param);
    void SetCustomEQParamVal(uint32_t band, uint32_t param, uint8_t value);
    uint32_t GetSpkOverParam(uint32_t channel, uint32_t param);
    void SetSpkOverParam(uint32_t channel, uint32_t param, uint8_t value);
    uint32_t GetSpeakerDelay(uint32_t i);
    BOOL SetSpeakerDelay(uint32_t i, uint8_t value);  // 0 for a delay that does not exist
    uint32_t GetSpeakerGain(uint32_t i);
    void SetSpeakerGain(uint32_t i, uint8_t value);

private:
    // The library's protocol, or null while there is none.
    static CProtocol* Protocol();
    // The EQ record of the audio source; null for a source beyond the records. Under the lock.
    static uint8_t* SourceRecord(CProtocol& protocol);
    // The key beep of every change the user made.
    static void Beep();

    static AUDIO_SETTINGS* s_pAudioSettings;

    EQViewHost m_programHost;
    EQViewHost* m_pHost;
};
