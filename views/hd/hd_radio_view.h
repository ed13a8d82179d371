#pragma once
// HdRadioView: the screen of the HD Radio source (screen and source 6). Everything HD-specific is the
// HD Radio library's, behind CHDData: the view maps the layout's commands and the hardware keys to the
// library's key codes, answers the layout's questions from it, turns its flags into the layout
// messages 9101 to 9133, tells the MCU of band changes and of the library's two requests, and has
// the docking client copy a song tag to the docked player. All of it runs on the main thread.
#include <cstdint>

#include "app/base/view_base.h"
#include "platform/os/types.h"
#include "views/hd/hd_radio_view_host.h"

class CHDData;

// ViewMessageIds of the HD Radio view: {a, b}; c is always 0.
inline constexpr uint32_t kHdMsgBand = 9101;
inline constexpr uint32_t kHdMsgFrequency = 9102;
inline constexpr uint32_t kHdMsgPreset = 9103;
inline constexpr uint32_t kHdMsgSelectedPty = 9109;
inline constexpr uint32_t kHdMsgPty = 9110;
inline constexpr uint32_t kHdMsgAudioType = 9112;
inline constexpr uint32_t kHdMsgPresetScanBreak = 9113;
inline constexpr uint32_t kHdMsgProgramme = 9116;
inline constexpr uint32_t kHdMsgTagLight = 9118;
inline constexpr uint32_t kHdMsgKey = 9127;  // every press and release: {key, 1 press or 2 release}
inline constexpr uint32_t kHdMsgTransferCount = 9131;

inline constexpr uint8_t kHdSourceId = 6;
// Layout commands from this index on do nothing.
inline constexpr uint32_t kHdCommandCount = 33;
// MCU key requests.
inline constexpr uint8_t kHdMcuKeyAmBand = 184;  // 1 while the AM band is on
inline constexpr uint8_t kHdMcuKeyRequest = 181;
inline constexpr uint8_t kHdBandAm = 3;

class HdRadioView : public ViewBase {
public:
    // host: where messages, beeps, the mini window and the player copy go; null for the program's own.
    explicit HdRadioView(HdRadioViewHost* host = nullptr);
    ~HdRadioView() override = default;

    void OpenView() override;
    void CloseView() override;
    void ViewExit() override { CloseView(); }
    void UpdateView() override;
    BOOL KeyHandle(KeyCode key, KeyState state) override;

    // One layout command (also the mini window's, 1 to 4). Answers 1.
    BOOL HdRadioKeyProc(uint8_t index, uint32_t p1, uint32_t p2);
    // The preset number for the layout: the library's preset index + 1 (0 for none).
    uint8_t GetCurrPresetNo();
    uint8_t GetStatusValue();
    // The tag light: a song can be tagged and no tag is on its way to the player.
    static uint32_t TagLight();

    // The library's face, null without a root.
    static CHDData* Data();

private:
    void Key(uint8_t code, uint32_t value);
    static void McuKey(uint8_t code, uint32_t value);
    static bool TakeFlag(uint8_t flag);

    HdRadioViewHost m_programHost;
    HdRadioViewHost* m_pHost;
};
