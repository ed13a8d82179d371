#pragma once
// DabView: the screen of the DAB source (screen and source 20). Everything DAB-specific is the DAB
// library's, behind CDABData: the view passes the layout's commands and the keys to it, answers the
// layout's questions from it, turns its flags into the layout messages 9202 to 9208, keeps its TA
// setting in step with the tuner's, and reports traffic announcements to the MCU and, while another
// source plays, on the mini window. Everything here runs on the main thread; the library's own
// threads only raise the flags.
#include <cstdint>

#include "app/base/view_base.h"
#include "platform/os/types.h"
#include "views/dab/dab_view_host.h"

class CDABData;

// ViewMessageIds of the DAB view: {a, b}; c is always 0.
inline constexpr uint32_t kDabMsgService = 9202;       // flag 1: {0, 0}
inline constexpr uint32_t kDabMsgScan = 9204;          // flag 2: {0, scan percent}
inline constexpr uint32_t kDabMsgInfo = 9205;          // flag 3: {0, 0}
inline constexpr uint32_t kDabMsgPresetStored = 9206;  // a digit held: {key, state}
inline constexpr uint32_t kDabMsgKey = 9207;       // a digit pressed or released, the TA step: {key, state}
inline constexpr uint32_t kDabMsgAdvisory = 9208;  // flag 5: {0, 0}

inline constexpr uint8_t kDabSourceId = 20;
inline constexpr uint32_t kDabCommandCount = 20;
// The DAB announcement on the mini window.
inline constexpr uint32_t kDabMiniWinKindAnnouncement = 16;
inline constexpr uint32_t kDabMiniWinAnnouncementParam = 2;
inline constexpr uint32_t kDabMiniWinAnnouncementLayer = 3;
// MCU key requests.
inline constexpr uint8_t kDabMcuKeyTa = 179;  // 1 announcement on, 4 off
inline constexpr uint8_t kDabMcuKeyMode = 17;

class DabView : public ViewBase {
public:
    // host: where messages, beeps and the mini window go; null for the program's own.
    explicit DabView(DabViewHost* host = nullptr);
    ~DabView() override = default;

    void OpenView() override;
    void ViewExit() override;
    void UpdateView() override;
    BOOL KeyHandle(KeyCode key, KeyState state) override;
    // The 50 ms poll, whatever the current view: the announcement state.
    void PollData() override;

    // One DAB command (the layout's buttons, the mini window's previous and next); ends with the key
    // beep and answers the library's result. Commands from kDabCommandCount on are refused.
    BOOL DabRadioKeyProc(uint32_t command, uint32_t p1, uint32_t p2);
    // The current preset, 0 when the library does not answer.
    uint8_t GetCurrPreset();

    // The library's face, null without a root.
    static CDABData* Data();

private:
    static uint8_t CurrentBand();
    static uint8_t CurrentSearchMode();
    // Clears a flag of the library; true when it was set.
    static bool TakeFlag(uint8_t flag);
    static void KeyReq(uint8_t code, uint32_t value);

    DabViewHost m_programHost;
    DabViewHost* m_pHost;
};
