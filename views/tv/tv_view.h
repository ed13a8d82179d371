#pragma once
// TvView: the screen of the DVB-T television source (screen and source 8). It is the layout's window
// onto CDVBTData: its script methods answer the layout's questions about channels, lists, languages,
// country and scan and pass its commands to the module; its 100 ms update turns the module's event
// flags into the layout messages 4300 to 4311, or hands them to the DVB-T bar while the picture is
// shown; a 2 s timer asks the module for its signal state and keeps the time zone in step. Its data
// poll paces the module's command queue every 50 ms, whatever the current source.
//
// All of it runs on the main thread; the module's tick thread only raises the flags.
#include <cstdint>

#include "app/base/view_base.h"
#include "platform/os/types.h"
#include "views/tv/tv_view_host.h"

class CDVBTData;
class CDvbtBar;

inline constexpr uint8_t kTvViewId = 8;
inline constexpr uint32_t kTvSignalTimerMs = 2000;
inline constexpr uint32_t kTvMiniWinKind = 10;
inline constexpr uint32_t kTvTextMax = 260;
// ViewMessageIds of the TV view: {a, b}; c is always 0.
inline constexpr uint32_t kTvMsgChannelInfo = 4300;    // {0, 0}
inline constexpr uint32_t kTvMsgFavourites = 4301;     // {0, favourite total}
inline constexpr uint32_t kTvMsgAllChannels = 4302;    // {0, all-channel total}
inline constexpr uint32_t kTvMsgDisplay = 4303;        // {display status, list of favourites}
inline constexpr uint32_t kTvMsgFlag6 = 4305;          // {0, 0}
inline constexpr uint32_t kTvMsgScanReport = 4307;     // {0, 0}
inline constexpr uint32_t kTvMsgScanFinished = 4308;   // {channels found, 0}
inline constexpr uint32_t kTvMsgSearchMode = 4309;     // {0, 0}
inline constexpr uint32_t kTvMsgAudioLanguage = 4310;  // {0, 0}
inline constexpr uint32_t kTvMsgSubtitle = 4311;       // {0, 0}

class TvView : public ViewBase {
public:
    // host: where messages and the mini-window refresh go; null for the program's own.
    explicit TvView(TvViewHost* host = nullptr);
    ~TvView() override;

    void OpenView() override;
    void ViewExit() override;
    void UpdateView() override;
    void PollData() override;
    BOOL KeyHandle(KeyCode, KeyState) override { return 1; }

    // The rear seat's keys 70 to 72 while the rear source is TV; 0 when it is not.
    BOOL RearKeyHandle(KeyCode key, KeyState state);

    // The 2 s signal timer: started (or replaced) and killed; one for the program.
    static void StartSignalTimer();
    static void StopSignalTimer();
    static bool SignalTimerRunning();

    uint8_t UIViewId() const { return m_UIViewId; }

    // The view-wide values of the layout's list.
    uint8_t m_byListFlag = 0;
    uint8_t m_byChannelType = 0;  // 0 all channels, else favourites
    uint8_t m_byLastList = 0;
    int32_t m_nLastIndex = 0;
    char16_t m_szCountry[kTvTextMax] = {};
    char16_t m_szAudio[kTvTextMax] = {};
    char16_t m_szSubtitle[kTvTextMax] = {};
    char16_t m_szSearchMode[kTvTextMax] = {};

    static CDVBTData* Data();
    static CDvbtBar* Bar();

private:
    void xChannelInfoFlag(uint8_t flag, uint8_t request);
    void xDisplayMessage(CDVBTData& dvbt);
    void xScanReport(CDVBTData& dvbt, bool blocked);

    uint8_t m_UIViewId = 0;
    TvViewHost m_programHost;
    TvViewHost* m_pHost;
};
