#pragma once
// UI: the program's UI manager. One object, created by ProgramInit and reached by everybody through
// g_pUI. It owns every view object and the video window, knows which screen is shown (ViewID) and
// which source view plays (DefaultView), and is the only code that opens and closes the layout's
// screens (OpenUIView). It also hands the program's messages to the layout elements that registered
// for them, and keeps the layout's small key-value store.
//
// Lock order: UI::m_csLock guards only the calls into the layout and the mini-window refresh flags;
// CProtocol::m_csLock is never taken while it is held.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "app/base/view_base.h"
#include "app/base/view_message_id.h"
#include "platform/os/recursive_lock.h"
#include "platform/os/types.h"
#include "platform/uiengine/script_value.h"
#include "platform/win/win_types.h"

class ViewBase;
class VideoWindow;
class HomeView;
class RadioView;
class WallpaperView;
class DabView;
class MediaFace;
class HdRadioView;
class SxmView;
class MpegView;
class iPodView;
class PndrView;
class SetupView;
class UpgradeView;
class PwdLockView;
class BTView;
class TvView;
class NaviView;
class CProtocol;
class CDDrawControl;
namespace platform::ddraw {
class Surface;
}
enum class SaveScreenResult : uint8_t;

// One refresh flag per MiniWinKind 1 to 17.
inline constexpr unsigned kMiniWinKindCount = 17;

// UI::m_dwFlags.
inline constexpr uint32_t kUIFlagScreenOpened = 1u << 0;   // a screen has been opened since start
inline constexpr uint32_t kUIFlagSwitching = 1u << 1;      // a switch is under way
inline constexpr uint32_t kUIFlagAutoDimState = 1u << 2;   // illumination last applied by the dimmer
inline constexpr uint32_t kUIFlagPowerOffWait = 1u << 3;   // power-off requested, waiting for the modules
inline constexpr uint32_t kUIFlagTouchHandOver = 1u << 6;  // whole screen handed to the touch driver
inline constexpr uint32_t kUIFlagHomeKey = 1u << 8;        // the Home key is being handled

// UIViewId: the number of a screen, also the layout's screen id. A SourceId is the UIViewId of its
// source's screen. The screens that the manager treats specially:
inline constexpr uint8_t kViewAvIn1 = 12;  // also every id without a screen of its own
inline constexpr uint8_t kViewTelephone = 15;
inline constexpr uint8_t kViewCamera = 17;
inline constexpr uint8_t kViewNavi = 18;
inline constexpr uint8_t kViewBTAudio = 24;
inline constexpr uint8_t kViewHome = 70;
inline constexpr uint8_t kViewVolumeOverlay = 77;
inline constexpr uint8_t kViewMpu = 87;
inline constexpr uint8_t kViewKeepObject = 88;  // the current object stays current
inline constexpr uint8_t kViewRefused = 93;     // SetViewByID does not follow it
inline constexpr uint8_t kViewDisplayOff = 94;
// Screens of the key and tick handling.
inline constexpr uint8_t kViewDisc = 1;
inline constexpr uint8_t kViewTuner = 5;
inline constexpr uint8_t kViewSetup = 71;
inline constexpr uint8_t kViewEQ = 72;
inline constexpr uint8_t kViewUpgrade = 74;
inline constexpr uint8_t kViewSourceMenu = 97;      // key 132's screen; the layout's own
inline constexpr uint8_t kFirstFrontProgram = 128;  // DefaultView of a front-panel program

// The views the manager creates, in the order it creates them (the video window comes first).
enum class ViewKind : uint8_t {
    Lock,
    EQ,
    Home,
    Tuner,
    OsdLanguage,
    Factory,
    Swc,
    Navi,
    Upgrade,
    Setup,
    BT,
    Media,
    AV,
    Disc,
    TV,
    iPod,
    Pandora,
    Light,
    Wallpaper,
    Sxm,
    Dab,
    HdRadio,
};
inline constexpr unsigned kViewKindCount = 22;

// Makes the object of one view; null when it cannot be made (the view then stays absent).
using ViewFactory = std::function<std::unique_ptr<ViewBase>(ViewKind kind)>;

class UI {
public:
    // The tuner view, or null while its slot holds another view (a test's plain view).
    RadioView* RadioObject() const;
    WallpaperView* WallpaperObject() const;  // null while the slot holds another view
    // The DAB view, or null while its slot holds another view.
    DabView* DabObject() const;
    // The media view, or null while its slot holds another view.
    MediaFace* MediaObject() const;
    // The HD Radio view, or null while its slot holds another view.
    HdRadioView* HdRadioObject() const;
    // The satellite-radio view, or null while its slot holds another view.
    SxmView* SxmObject() const;
    // The disc view, or null while its slot holds another view.
    MpegView* MpegObject() const;
    // The iPod view, or null while its slot holds another view.
    iPodView* iPodObject() const;
    // Its rear-seat keys; 0 without the view or a ready player.
    BOOL iPodRearKeyHandle(KeyCode key, KeyState state) const;
    // The Pandora view, or null while its slot holds another view.
    PndrView* PndrObject() const;
    // The disc view's rear-zone keys (0: the rear zone plays no decoder source, or no disc view), its
    // play state (play state << 16 | sub-state) and the decoder's media type; 0 without the view.
    BOOL DiscRearKeyHandle(KeyCode key, KeyState state) const;
    uint32_t DiscPlayState() const;
    uint8_t DiscMediaType() const;
    // The setup view, or null while its slot holds another view.
    SetupView* SetupObject() const;
    UpgradeView* UpgradeObject() const;
    // Progress of the Bluetooth module's update: to the upgrade view while the update runs.
    void OnBTUpgradeProgress(uint32_t kind, uint32_t value);
    // The Bluetooth view, or null while its slot holds another view.
    BTView* BTObject() const;
    // The TV view, or null while its slot holds another view.
    TvView* TvObject() const;

    // Creates the program's own views.
    UI();
    // Creates each view with factory (tests install their own views this way).
    explicit UI(const ViewFactory& factory);
    virtual ~UI();
    UI(const UI&) = delete;
    UI& operator=(const UI&) = delete;

    // The factory of the program's own views: each view's class, or a plain ViewBase (all defaults) for
    // a view whose class does not exist yet.
    static std::unique_ptr<ViewBase> MakeProgramView(ViewKind kind);

    // --- view switching ---

    // Switches to screen id: the one operation through which every screen change passes.
    void OpenUIView(uint8_t id);
    // The layout switched to a screen by itself: follow it without calling any view operation. 0 for
    // the screens the manager does not follow (17, 18, 93), else 1.
    BOOL SetViewByID(uint8_t id);
    // Calls the layout's "OpenDUIView" (id, param) / "DestroyWindow" (id) under m_csLock. {1, 0}
    // without a UI manager.
    static ScriptValue OpenDUIView(uint32_t id, uint32_t param);
    static ScriptValue DestroyUIView(uint32_t id);

    // --- volume, audio hand-over and shared services ---

    // Shows the current volume: the overlay's volume bar in overlay mode, else the layout's volume
    // screen (77); then the volume message (10507) and the navigation program's mute setting.
    void ShowVolume();
    // The MCU reported a new volume: hands it to the players whose volume the program sets itself (the
    // docked player, the media library) or to the navigation voice. Main thread only: those players
    // are main-thread objects.
    void ApplyVolumeChange();
    // For the volume watch thread: has the main window's loop apply the new volume. A change posted
    // and not yet applied is not posted again. FALSE when there is no main window to post to.
    static BOOL PostVolumeChange();
    // The message PostVolumeChange posts; the main window's procedure answers it with
    // OnVolumeChangeMessage, which applies the volume (ApplyVolumeChange) and answers 0.
    static BOOL IsVolumeChangeMessage(uint32_t message);
    static BOOL OnVolumeChangeMessage();
    // ctrl 1: another audio takes the audio away from the source; ctrl 0: it gives it back. The
    // player source concerned pauses or resumes through its view. Always 1.
    BOOL AudioOffProc(uint32_t ctrl);
    // A player source's state: 2 playing, 1 paused, other values as the player reports; 0 for a
    // source that is no player.
    uint32_t GetSourcePlayState(uint8_t source);

    // The navigation voice: on 1 while the navigation program speaks a prompt.
    void NaviVoiceProc(BOOL on);
    // Lowers (on) or restores the players while the navigation voice plays.
    void SetPlayerNaviAttenuation(BOOL on);
    // The fade steps the players are lowered by: 0 or 8.
    uint32_t GetNaviAttenuation();
    // The navigation voice mixing setting changed (mute: the navigation voice is off).
    void OnNaviMixSetting(BOOL mute);
    // The navigation prompt setting changed.
    void OnNaviPromptSetting(uint32_t state);

    // A notification of the media library (message 0x8086): code in the low byte of wParam.
    void OnMediaNotify(platform::win::WParam wParam, platform::win::LParam lParam);
    // Shows or hides the media library's own video; stop ends the media playback instead.
    void ShowMediaVideo(BOOL show, BOOL stop);
    // The media library's video of the SD card is the front picture. mode 0: and no camera is wanted;
    // mode 1: whatever the camera.
    BOOL IsMediaVideoOnFront(uint32_t mode);
    // The wide-screen setting (1 without the library's root object).
    static BOOL GetWideScreen();
    // Changes the wide-screen setting and sends it to the MCU; answers 0.
    static BOOL SetWideScreen(BOOL on);
    // A Bluetooth device is connected.
    BOOL IsBTConnected();
    // The Bluetooth services of the connected device; 0 without the Bluetooth view.
    uint8_t GetBTServiceSupport();
    // Hands a key to the view of a source; 0 when the source has no view.
    BOOL SourceKeyHandle(uint8_t source, KeyCode key, KeyState state);
    // The wallpapers back to their default pictures.
    void ResetWallpapers();
    // The home menu's arrangement back to its defaults (while the home view exists).
    void ResetHomeLayout();
    // The picture of the camera (while it is wanted) or of the current AV input is missing.
    BOOL IsNoVideoSignal();
    // The normal beep, then the program's mute toggles and the device state goes to the MCU and the
    // MPEG decoder.
    void TxMute();

    // --- camera and navigation: what the layout asks ---

    // The navigation program is in front of the main window.
    static BOOL IsNaviForground();
    // Leaves the camera screen and goes back to the screen to return to. 0 when only the camera's
    // state was cleared (a manual camera still waiting for its picture), else 1.
    BOOL CameraExit();
    // Clears the camera state and reports the device state.
    void CameraCleanup();
    // Leaves a full-screen view of the layout (87) for the screen to return to. Always 1.
    BOOL ExitMpuView();
    // --- camera and navigation hand-over ---
    // Screen 17: the camera over the current screen (or its state brought up to date when open).
    void xIntoCamera();
    // Screen 18: the navigation program in front instead of a screen.
    void OpenNaviView();
    // Shows (show 1) or hides the navigation program; mark: asked through the navigation key.
    BOOL ShowNaviView(BOOL show, BOOL mark);
    // The key goes to the navigation program in front that asked for keys; 0 when not delivered.
    BOOL NotifyNaviKey();
    void PingNavi();
    // Message 3033 of the navigation program (its code and value).
    void OnNaviNotify(platform::win::WParam wParam, platform::win::LParam lParam);
    // WM_COPYDATA of the navigation program: kind 7 time, 44 guidance, 47 a number to dial.
    void OnNaviCopyData(uint32_t kind, const platform::win::COPYDATASTRUCT* data);
    // The exact form each kind must have (a valid time, the record's size, an even count up to 64).
    static BOOL ValidNaviCopyData(uint32_t kind, const platform::win::COPYDATASTRUCT* data);
    // The main window lost the focus / got it back.
    void UISuspend();
    void UIResume();
    // The layout's first element on (1) or suspended with drawing (0).
    static void LayoutSuspend(BOOL on);
    void RequestInterruptView(uint32_t code, BOOL keepNavi);
    // Where to go back after the camera or a full-screen view; recorded by every OpenUIView.
    void UpdateReturnView();
    // Key 128 (the navigation key) and key 135.
    void NaviKeyProc(KeyState state);
    void NaviProcessKeyProc(KeyState state);
    // The navigation controller, or null while its slot holds another view.
    NaviView* NaviObject() const;

    // --- queries ---

    // The overlay manager (the video window's); null when it could not be made.
    CDDrawControl* OsdControl() const;

    ViewBase* GetSourceView(uint8_t source) const;
    // As GetSourceView, and the navigation controller for 18.
    ViewBase* GetViewObject(uint8_t id) const;
    BOOL IsProgramAvailable(uint8_t id) const;
    // The navigation controller's answer whether navigation can run; 0 without a controller.
    BOOL IsNaviAvailable() const;
    BOOL IsSourceSwitchBlocked(uint32_t mode, uint8_t id) const;
    BOOL IsMediaView() const { return ViewID == 2; }
    BOOL IsMediaSource() const { return DefaultView == 2; }
    uint8_t GetDefaultMiniWinKind();
    void CloseVolumeOverlay();
    // The 50 ms data poll.
    void PollViewData();

    // --- mini-window refresh flags ---

    // The flag of MiniWinKind 1 to 17, under m_csLock: views set it when their data changed, the mini
    // window reads and clears it. Other kinds are ignored (and read as 0).
    void SetMiniWinRefresh(uint32_t kind, uint32_t on);
    uint32_t GetMiniWinRefresh(uint32_t kind);

    // --- layout messages ---

    // Hands {id, a, b, c} to the element registered for id: the engine's answer, 0 without element or
    // without a UI manager. Synchronous on the caller's thread; takes no lock.
    static BOOL ViewSendMessage(ViewMessageId id, uint32_t a, uint32_t b, uint32_t c);
    // Registers element for id (replacing an earlier one); a null element removes the registration.
    // 0 when the table could not grow (nothing stored), else 1.
    static BOOL RegisteMsgElement(uint32_t id, platform::uiengine::ElementHandle element);
    // 0 when the table could not grow (nothing stored), else 1.
    static BOOL SetSystemData(uint32_t key, uint32_t value);
    // The stored value, 0 for an absent key.
    static uint32_t GetSystemData(uint32_t key);

    // --- tick, keys, touch and screenshots ---

    // The 100 ms tick: key repeat, clock, power-off watch, the views' updates, then the watchers.
    void TimerTick();
    // Waits, while a power-off is requested, for the modules to be down; then closes the settings
    // file and tells the MCU the unit is ready (key 161).
    void PowerOffWatch();
    bool ModulesDown() const;
    void ApplyDimmerMode();
    void AutoDimmerProc();
    void ParkingWatch();
    // The idle screen-off step: 1 when the monitor was switched off on this tick.
    BOOL ScreenOffWatch();
    // Idle ticks after which the screen goes off for a byScreenOffDelay value; 0: never.
    static uint32_t ScreenOffThreshold(uint8_t delay);
    void CameraSignalWatch();
    void AmpWarningWatch();
    void IgnitionWatch();
    // ViewMessageId 10500 when the time changed since it was last sent (always with force).
    void SendClockMessage(BOOL force);
    // minute | hour << 8 | (dwTimeFlags bit 0) << 16.
    uint32_t GetCurTime();
    // The first source whose availability changed (its code), 0 for none, -1 before the first screen.
    int DetectSourceChange();
    void StatusIconProc(int code);

    // A KeyInputEvent: key, MCU state 0 (single press), 1 (pressed) or 2 (released), data, origin.
    void KeyInputProc(uint8_t key, uint8_t state, uint32_t data, uint8_t origin);
    void KeyRepeatProc();
    // The global key handling; always 1.
    BOOL KeyProc(KeyCode key, KeyState state);
    // A key that is not one of the global keys: the overlay, the current view, the rear disc view.
    void DefaultKeyProc(KeyCode key, KeyState state);
    BOOL OverlayKeyProc(KeyCode key, KeyState state);
    void PowerOffProc(KeyState state);
    void HomeKeyProc(KeyState state);
    void ShortCutKeyProc();
    void CloseShortCutBar();
    void GoHome();
    void PictureKeyProc(KeyState state);
    void ModeKeyProc(KeyState state);
    // The key beep (kind 0 normal, 1 error), sent only while g_bBeepGate is 1.
    void TxBeep(uint8_t kind);
    // Key 69: from byRearSource, the next source that available accepts (rear off, 0, always
    // ends the walk); tells the layout (10510) and asks the MCU for it.
    void RequestNextRearSource(const std::function<uint8_t(uint8_t)>& next,
                               const std::function<bool(uint8_t)>& available);
    // Key 69 on a short release: RequestNextRearSource through the home view's rear list.
    void RearSourceKeyProc(KeyState state);
    // The walk of RequestNextRearSource; it visits at most 256 ids and ends at rear off.
    static uint8_t NextRearSource(uint8_t from, const std::function<uint8_t(uint8_t)>& next,
                                  const std::function<bool(uint8_t)>& available);

    // Touches on the main window (lParam = x | y << 16); each answers 1.
    BOOL TouchButtonDownProc(uint32_t message, platform::win::WParam wParam, platform::win::LParam lParam);
    BOOL TouchButtonUpProc(uint32_t message, platform::win::WParam wParam, platform::win::LParam lParam);
    BOOL TouchMoveProc(uint32_t message, platform::win::WParam wParam, platform::win::LParam lParam);
    // Video plays, the navigation program is in front or the video window shows video: the program's
    // own overlay then takes the volume bar, the short-cut menu and the picture adjustment.
    BOOL IsOverlayMode();

    // Saves the screen as the next free "\Storage card\Picture<n>.bmp" when the card folder exists.
    void TakeScreenshot();
    // Saves the screen (or source, when given) as a new BMP file at path.
    SaveScreenResult SaveScreen(std::u16string_view path, const platform::ddraw::Surface* source = nullptr);
    // A storage device was removed.
    void OnDeviceChange();

    // Ticks the power-off path has tried to close the settings file.
    uint8_t m_byStoreCloseTries = 0;

    VideoWindow* m_pVideoWindow = nullptr;
    ViewBase* m_pTvView = nullptr;
    ViewBase* m_piPodView = nullptr;
    ViewBase* m_pPndrView = nullptr;
    ViewBase* m_pWallpaperView = nullptr;
    ViewBase* m_pNaviView = nullptr;
    ViewBase* CurrentViewObj = nullptr;  // object of the screen ViewID; null for screens without one
    ViewBase* DefaultViewObj = nullptr;  // the view that plays the current source (the one entered)
    ViewBase* m_pPwdLockView = nullptr;
    ViewBase* m_pEQView = nullptr;
    ViewBase* m_pHomeView = nullptr;
    ViewBase* m_pRadioView = nullptr;
    ViewBase* m_pOsdLanguageView = nullptr;
    ViewBase* m_pFactoryView = nullptr;
    ViewBase* m_pSetupView = nullptr;
    ViewBase* m_pUpgradeView = nullptr;
    ViewBase* m_pSwcView = nullptr;
    ViewBase* m_pBTView = nullptr;
    ViewBase* m_pAuxView = nullptr;
    ViewBase* m_pMpegView = nullptr;
    ViewBase* m_pMediaView = nullptr;
    ViewBase* m_pLightView = nullptr;
    ViewBase* m_pSxmView = nullptr;
    ViewBase* m_pDabView = nullptr;
    ViewBase* m_pHdRadioView = nullptr;

    uint32_t m_dwFlags = 0;
    uint32_t ShotCount = 0;       // number of the next screenshot file
    uint8_t DefaultView = 0;      // the current source screen; 0 before the first source
    uint8_t PrevDefaultView = 0;  // DefaultView as it was before the last OpenUIView
    uint8_t ViewID = 0;           // the screen shown
    uint8_t ReturnViewID = 0;     // where to go back after the camera or a full-screen view
    uint8_t PhoneReturnView = 0;  // the source screen current when the telephone became the source
    uint8_t AudioTakenView = 0;   // the source screen whose audio was last taken away
    uint8_t DimmerMode = 255;     // dimmer mode last applied to the backlight
    uint8_t ShortCutMode = 0;     // short-cut bar mode set by the layout
    uint32_t TouchInVideo = 0;    // 1 after a pen-down while video is shown, until the pen-up
    uint8_t KeyHeldState = 0;
    uint8_t HeldKey = 0;
    uint32_t KeyDownTick = 0;
    uint32_t KeyHeldTime = 0;
    // Guards only the calls into the layout and the mini-window refresh flags. Never hold it while
    // taking CProtocol::m_csLock.
    platform::os::RecursiveLock m_csLock;
    uint32_t MiniWinRefresh[kMiniWinKindCount] = {};

private:

    using ViewField = ViewBase* UI::*;
    // The field that holds the view of kind.
    static ViewField xViewField(ViewKind kind);
    // The protocol of the library's root object, or null while there is none.
    static CProtocol* xProtocol();
    // Clears, then sets bits of SYSTEM_SETTINGS::dwMpuStatus under CProtocol::m_csLock.
    static void xChangeMpuStatus(uint32_t clear, uint32_t set);

    // The views' own operations that the manager calls, for views whose classes come later: each
    // answers null until its class replaces the plain view, so that every such call is skipped.
    HomeView* HomeObject() const;  // null while the home slot holds another view
    PwdLockView* PwdLockObject() const;  // null while the lock slot holds another view

    // OpenUIView's steps.
    void xMapView(uint8_t id);
    void xChangeSource(uint8_t oldDefault);
    void xEnterSource();
    void xSendSwitchMessages();
    void xReportDeviceState();
};

// The one UI manager; null until ProgramInit creates it and again once ProgramExit has deleted it.
extern UI* g_pUI;

// 100 ms ticks since the last user input, for the screen-off delay; every key or menu event clears it.
extern uint8_t g_byIdleTicks;

// Key beeps go to the MCU only while it is 1. Every switch opens it; the key dispatcher closes it
// around a view's own key handling.
extern uint8_t g_bBeepGate;
