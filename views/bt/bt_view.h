#pragma once
// BTView: the screen of the Bluetooth telephone (15) and of Bluetooth audio (24), one object for both.
// All Bluetooth data lives in the module library behind CBTData; the view asks and commands, keeps the
// number being dialled and the search letters (bt_view_state.h), runs the layout's commands
// ("OnBluetoothKey"), takes the unit's keys, turns the library's flags into the layout messages 7100
// to 7124 each 100 ms and runs the 50 ms poll. Main thread only.
//
// bt_view.cpp: the view operations and pages; bt_view_commands.cpp: the command table;
// bt_view_keys.cpp: the keys; bt_view_update.cpp: the flag messages; bt_view_poll.cpp: the poll;
// bt_view_script.cpp: the script object "BTView".
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "app/base/view_base.h"
#include "platform/os/types.h"
#include "views/bt/bt_view_host.h"

class CBTData;

// ViewMessageIds of the Bluetooth view: {a, b}; c is always 0.
inline constexpr uint32_t kBTMsgPage = 7100;
inline constexpr uint32_t kBTMsgListCount = 7101;
inline constexpr uint32_t kBTMsgPairedCount = 7102;
inline constexpr uint32_t kBTMsgTalkTime = 7103;
inline constexpr uint32_t kBTMsgKey = 7107;
inline constexpr uint32_t kBTMsgStatus = 7108;
inline constexpr uint32_t kBTMsgIndicator = 10506;

inline constexpr uint8_t kBTViewTelephone = 15;
inline constexpr uint8_t kBTViewAudio = 24;

// BtFlags of the module library.
enum BTFlag : int {
    kBTFlagUp = 1,
    kBTFlagPowered = 2,
    kBTFlagSetUp = 3,
    kBTFlagSetUpBlocked = 4,
    kBTFlagUpgrading = 5,
    kBTFlagReady = 6,
    kBTFlagAutoConnect = 7,
    kBTFlagAutoAnswer = 8,
    kBTFlagPage = 9,
    kBTFlagPairedList = 12,
    kBTFlagGroupPage = 14,
    kBTFlagStatusCode = 18,
    kBTFlagMicState = 20,
    kBTFlagReport = 26,
    kBTFlagPairedValid = 29,
    kBTFlagPairedEmpty = 30,
    kBTFlagInquiry = 32,
    kBTFlagPhone = 33,
    kBTFlagLinkChange = 34,
    kBTFlagConnecting = 35,
    kBTFlagMicMute = 36,
    kBTFlagTransfer = 37,
    kBTFlagCallChange = 38,
    kBTFlagTalking = 39,
    kBTFlagCallEnd = 40,
    kBTFlagTelAudio = 41,
    kBTFlagA2dp = 43,
    kBTFlagDunReady = 44,
    kBTFlagDunConnected = 45,
};

// Call states of the library.
inline constexpr int kBTCallActive = 0;
inline constexpr int kBTCallAlerting = 2;
inline constexpr int kBTCallIncoming = 4;
inline constexpr int kBTCallWaiting = 5;
inline constexpr int kBTCallNone = 6;
// Player states.
inline constexpr uint8_t kBTPlayerStopped = 0;
inline constexpr uint8_t kBTPlayerPaused = 1;
inline constexpr uint8_t kBTPlayerPlaying = 2;

class BTView : public ViewBase {
public:
    // host: where messages, beeps and the rest go; null for the program's own.
    explicit BTView(BTViewHost* host = nullptr);
    ~BTView() override = default;

    void ViewEnter() override;
    void OpenView() override;
    void CloseView() override;
    void ViewExit() override;
    void UpdateView() override;
    void PollData() override;
    BOOL KeyHandle(KeyCode key, KeyState state) override;
    BOOL AudioOffProc(uint32_t ctrl) override;

    // The command executor of "OnBluetoothKey": 1, or 0 for a refusal the layout must hear of.
    BOOL OnBluetoothKey(uint16_t code, uint32_t a, uint32_t b);
    // A number handed over by another program: dialled when idle, a single character during a call is
    // a tone. Only a plausible telephone number is dialled.
    BOOL DialNumber(std::string_view text);
    uint8_t GetServiceSupport();
    BOOL GetDeviceIndicator();  // the telephone is connected
    uint8_t GetA2dpPlayerState();
    // "PhoneBookSearch": the search buffer becomes the text and the library searches it; answers 0.
    BOOL PhoneBookSearch(const char16_t* text);

    void ChooseGroupPage();
    BOOL ReturnPrevPage();
    // The call pop-up of the mini window; leaving: the view is being left.
    void CallPopupCheck(bool leaving);

    // The library's face, null without a root.
    static CBTData* Data();
    static bool Flag(int flag);
    static void SetFlag(int flag, bool on);

    enum class Result : uint8_t;

private:
    struct Command;
    static std::span<const Command> Commands();
    void Send(uint32_t id, uint32_t a = 0, uint32_t b = 0) { m_pHost->ViewSendMessage(id, a, b); }
    // Stores the page and sends 7100 with it.
    void ShowPage(uint8_t page);
    // Stores the page and raises flag 9 (the page message follows on the next UpdateView).
    void RaisePage(uint8_t page);
    uint8_t Page();
    int CallState();
    uint8_t PlayerState();
    uint8_t CurrentOpDevice();
    bool PairedListEmpty();
    bool AnyCallStatus(std::initializer_list<uint8_t> states);
    void SendSettingsGroup();
    void ToggleBTSetting(uint16_t bit, bool& now);
    void SetBTSetting(uint16_t bit, bool on);
    bool SendPlayPause();

    // Commands (bt_view_commands.cpp).
    Result Power(uint32_t a, uint32_t b);
    Result Group(uint32_t a, uint32_t b);
    Result Connect(uint32_t a, uint32_t b);
    Result Delete(uint32_t a, uint32_t b);
    Result Select(uint32_t a, uint32_t b);
    Result PhoneBookList(uint32_t a, uint32_t b);
    Result Disconnect(uint32_t a, uint32_t b);
    Result Transfer(uint32_t a, uint32_t b);
    Result MicMute(uint32_t a, uint32_t b);
    Result Swap(uint32_t a, uint32_t b);
    Result HangUp(uint32_t a, uint32_t b);
    Result AnswerOrRedial(uint32_t a, uint32_t b);
    Result PadKey(uint32_t a, uint32_t b);
    Result RemoveLast(uint32_t a, uint32_t b);
    Result ClearBuffer(uint32_t a, uint32_t b);
    Result TogglePower(uint32_t a, uint32_t b);
    Result AutoConnect(uint32_t a, uint32_t b);
    Result AutoAnswer(uint32_t a, uint32_t b);
    Result MemPin(uint32_t a, uint32_t b);
    Result ClearPin0(uint32_t a, uint32_t b);
    Result ClearPin1(uint32_t a, uint32_t b);
    Result SendPin(uint32_t a, uint32_t b);
    Result PlayPause(uint32_t a, uint32_t b);
    Result Next(uint32_t a, uint32_t b);
    Result Previous(uint32_t a, uint32_t b);
    Result Stop(uint32_t a, uint32_t b);
    Result Dial(uint32_t a, uint32_t b);
    Result Back(uint32_t a, uint32_t b);
    Result DialEntry(uint32_t a, uint32_t b);
    Result AskDownload(uint32_t a, uint32_t b);
    Result Nothing(uint32_t a, uint32_t b);
    Result Confirm(uint32_t a, uint32_t b);
    Result Cancel(uint32_t a, uint32_t b);
    Result Refuse(uint32_t a, uint32_t b);
    Result PrevPage(uint32_t a, uint32_t b);
    Result SyncCancel(uint32_t a, uint32_t b);
    Result DunPage(uint32_t a, uint32_t b);
    Result Accept(uint32_t a, uint32_t b);
    Result Focus(uint32_t a, uint32_t b);
    Result SubPage(uint32_t a, uint32_t b);
    Result DialIndex(uint32_t a, uint32_t b);
    Result AlphaSearch(uint32_t a, uint32_t b);
    Result Microphone(uint32_t a, uint32_t b);
    Result InquiryStart(uint32_t a, uint32_t b);
    Result InquiryStop(uint32_t a, uint32_t b);
    Result Pair(uint32_t a, uint32_t b);
    Result RefreshInquiry(uint32_t a, uint32_t b);
    Result FastForward(uint32_t a, uint32_t b);
    Result FastBack(uint32_t a, uint32_t b);
    Result PlayerKey(bool (CBTData::*key)(), uint8_t mcuKey);

    // Poll steps (bt_view_poll.cpp).
    void PollPower();
    void PollSetUp();
    void PollTelAudio();
    void PollLinkChange();
    void PollResume();
    void PollHandOver();
    void PollTelChannel();
    void PollTalkTime();
    void PollSecond();
    void TalkTimeStep(uint32_t s);
    void AutoAnswer();
    void CallEndTimer();

    // A play key that undoes a pause the program caused: sent once, and again only after the player
    // state changed or kResumeRetryMs passed.
    struct ResumeGuard {
        bool owed = false;
        bool sent = false;
        uint8_t sentState = 0;
        uint32_t sentTick = 0;
    };
    static constexpr uint32_t kResumeRetryMs = 2500;
    bool ResumeAllowed(uint8_t state);

    BTViewHost m_programHost;
    BTViewHost* m_pHost;
    ResumeGuard m_resume;
    bool m_bHandOverNote = false;
    bool m_bResumeTried = false;
    uint8_t m_byResumeCount = 0;
    uint8_t m_byTelChannelCount = 0;
    uint8_t m_bySecondCount = 0;
    uint8_t m_byAutoAnswerCount = 0;
    uint8_t m_byCallEndCount = 0;
    bool m_bWaitingNote = false;
    bool m_bCallSeen = false;
    uint8_t m_byLastPlayer = 0;
    uint32_t m_dwTalkTick = 0;
};
