#pragma once
// UI: the program's UI manager. One object, created by ProgramInit and reached by everybody through
// g_pUI. It owns every view object and the video window, knows which screen is shown (ViewID) and
// which source view plays (DefaultView), and is the only code that opens and closes the layout's
// screens.
#include <cstdint>

#include "platform/os/recursive_lock.h"

class ViewBase;
class VideoWindow;
class TvView;
class iPodView;
class PndrView;
class WallpaperView;
class NaviView;
class PwdLockView;
class EQView;
class HomeView;
class RadioView;
class OsdLanguageView;
class FactoryView;
class SetupView;
class UpgradeView;
class SwcView;
class BTView;
class AuxView;
class MpegView;
class MediaView;
class LightView;
class SxmView;
class DabView;
class HdRadioView;

// One refresh flag per MiniWinKind 1 to 17.
inline constexpr unsigned kMiniWinKindCount = 17;

// UI::m_dwFlags.
inline constexpr uint32_t kUIFlagScreenOpened = 1u << 0;   // a screen has been opened since start
inline constexpr uint32_t kUIFlagSwitching = 1u << 1;      // a switch is under way
inline constexpr uint32_t kUIFlagAutoDimState = 1u << 2;   // illumination last applied by the dimmer
inline constexpr uint32_t kUIFlagPowerOffWait = 1u << 3;   // power-off requested, waiting for the modules
inline constexpr uint32_t kUIFlagTouchHandOver = 1u << 6;  // whole screen handed to the touch driver
inline constexpr uint32_t kUIFlagHomeKey = 1u << 8;        // the Home key is being handled

class UI {
public:
    UI();
    virtual ~UI();
    UI(const UI&) = delete;
    UI& operator=(const UI&) = delete;

    VideoWindow* m_pVideoWindow = nullptr;
    TvView* m_pTvView = nullptr;
    iPodView* m_piPodView = nullptr;
    PndrView* m_pPndrView = nullptr;
    WallpaperView* m_pWallpaperView = nullptr;
    NaviView* m_pNaviView = nullptr;
    ViewBase* CurrentViewObj = nullptr;  // object of the screen ViewID; null for screens without one
    ViewBase* DefaultViewObj = nullptr;  // the view that plays the current source
    PwdLockView* m_pPwdLockView = nullptr;
    EQView* m_pEQView = nullptr;
    HomeView* m_pHomeView = nullptr;
    RadioView* m_pRadioView = nullptr;
    OsdLanguageView* m_pOsdLanguageView = nullptr;
    FactoryView* m_pFactoryView = nullptr;
    SetupView* m_pSetupView = nullptr;
    UpgradeView* m_pUpgradeView = nullptr;
    SwcView* m_pSwcView = nullptr;
    BTView* m_pBTView = nullptr;
    AuxView* m_pAuxView = nullptr;
    MpegView* m_pMpegView = nullptr;
    MediaView* m_pMediaView = nullptr;
    LightView* m_pLightView = nullptr;
    SxmView* m_pSxmView = nullptr;
    DabView* m_pDabView = nullptr;
    HdRadioView* m_pHdRadioView = nullptr;

    uint32_t m_dwFlags = 0;
    uint32_t ShotCount = 0;        // number of the next screenshot file
    uint8_t DefaultView = 0;       // the current source screen; 0 before the first source
    uint8_t PrevDefaultView = 0;   // DefaultView as it was before the last OpenUIView
    uint8_t ViewID = 0;            // the screen shown
    uint8_t ReturnViewID = 0;      // where to go back after the camera or a full-screen view
    uint8_t PhoneReturnView = 0;   // the source screen current when the telephone became the source
    uint8_t AudioTakenView = 0;    // the source screen whose audio was last taken away
    uint8_t DimmerMode = 255;      // dimmer mode last applied to the backlight
    uint8_t ShortCutMode = 0;      // short-cut bar mode set by the layout
    uint32_t TouchInVideo = 0;     // 1 after a pen-down while video is shown, until the pen-up
    uint8_t KeyHeldState = 0;
    uint8_t HeldKey = 0;
    uint32_t KeyDownTick = 0;
    uint32_t KeyHeldTime = 0;
    // Guards only the calls into the layout and the mini-window refresh flags. Never hold it while
    // taking CProtocol::m_csLock.
    platform::os::RecursiveLock m_csLock;
    uint32_t MiniWinRefresh[kMiniWinKindCount] = {};
};

// The one UI manager; null until ProgramInit creates it and again once ProgramExit has deleted it.
extern UI* g_pUI;

// 100 ms ticks since the last user input, for the screen-off delay; every key or menu event clears it.
extern uint8_t g_byIdleTicks;
