#pragma once
// SxmView: the screen of the satellite-radio source (screen and source 7). Everything satellite-
// specific is the satellite library's, behind CSXmData: the view starts and stops the module link,
// passes the layout's 43 commands to the library, answers the layout's questions from it and turns
// the library's flags into the layout messages 9000 to 9021. It hands every hardware key to the
// layout, which answers with the matching command. All of it runs on the main thread.
#include <cstdint>

#include "app/base/view_base.h"
#include "platform/os/types.h"
#include "views/sxm/sxm_view_host.h"

class CSXmData;

// ViewMessageIds of the satellite view: {a, b}; c is always 0.
inline constexpr uint32_t kSxmMsgKey = 9000;
inline constexpr uint32_t kSxmMsgBand = 9001;
inline constexpr uint32_t kSxmMsgChannel = 9002;
inline constexpr uint32_t kSxmMsgSignal = 9004;
inline constexpr uint32_t kSxmMsgReplayPosition = 9013;
inline constexpr uint32_t kSxmMsgTagging = 9017;
inline constexpr uint32_t kSxmMsgDiagnostics = 9018;

inline constexpr uint8_t kSxmSourceId = 7;
// Commands from this one on fail.
inline constexpr uint8_t kSxmCommandCount = 43;
inline constexpr uint16_t kSxmTagsMax = 100;

class SxmView : public ViewBase {
public:
    // host: where messages, beeps and the mini window go; null for the program's own.
    explicit SxmView(SxmViewHost* host = nullptr);
    ~SxmView() override;

    void OpenView() override;
    void CloseView() override;
    void ViewExit() override;
    void UpdateView() override;
    void PollData() override;
    // Every key goes to the layout (9000); also the mini window's previous and next buttons.
    BOOL KeyHandle(KeyCode key, KeyState state) override;

    // One layout command: the library's answer, with its beep; 1 or 0.
    BOOL SxmRadioKeyProc(uint8_t command, uint32_t p1, uint32_t p2);
    // The library's current preset, 0 when it has none.
    uint8_t GetCurrPreset();
    // The UI manager saw the tuner's presence bit change; wasPresent is the bit before.
    void UpdateSxmLink(uint32_t wasPresent);

    // The library's face, null without a root.
    static CSXmData* Data();
    // The current band and search mode, 0 when the query fails.
    static uint8_t CurrentBand();
    static uint8_t CurrentSearchMode();

private:
    bool StoreTag(CSXmData& sxm);

    SxmViewHost m_programHost;
    SxmViewHost* m_pHost;
};
