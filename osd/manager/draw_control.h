#pragma once
// CDDrawControl: the manager of the on-screen display. It owns the overlay layer's objects: an
// 800 x 480 colour-keyed OSD overlay with one back buffer, an off-screen drawing surface that every
// page draws into, the RGB565 video overlay fed by the video port, the fonts, the colour-key brush and
// the loaded language module. Pages draw through it; a finished frame reaches the overlay with one
// copy and one flip (Present).
//
// One object per process (GetInstance). It has no thread, timer or script method of its own; all
// drawing runs on the main thread, and the locks make each drawing step atomic against the others.
// Lock order: only the page lock is held while another of the five is taken (blit, text, present,
// one after another); none is held while CProtocol's lock is taken except through SetMpuStatusFlag.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "osd/manager/skin_cache.h"
#include "osd/page/osd_button.h"
#include "platform/ddraw/direct_draw.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/os/recursive_lock.h"
#include "platform/os/types.h"

class CDDrawPage;
class LanguageModule;

// The font slots: numbers 0-3 for most languages, 0-3 again for Greek and Japanese, 5, 6 and the
// carousel's font.
inline constexpr unsigned kOsdFontCount = 11;
inline constexpr uint16_t kOsdLanguageCurrent = 0xFFFF;  // SetOsdLanguage's -1
inline constexpr uint32_t kStripBackgroundId = 847;
inline constexpr unsigned kOsdTextMax = 260;
inline constexpr uint32_t kColorKey = 0x00FF00FF;
inline constexpr int kOsdWidth = 800;
inline constexpr int kOsdHeight = 480;
// Tries of a lost-surface restore before Present gives up.
inline constexpr unsigned kRestoreTries = 10;

class CDDrawControl {
public:
    // The one object, created on the first call; null only when it cannot be allocated.
    static CDDrawControl* GetInstance();
    // The object if it exists (no creation).
    static CDDrawControl* PeekInstance();
    ~CDDrawControl();
    CDDrawControl(const CDDrawControl&) = delete;
    CDDrawControl& operator=(const CDDrawControl&) = delete;

    // --- overlays and presentation ---
    BOOL ShowOverlay(BOOL show);
    BOOL ClearSurface(BOOL toBack);
    BOOL Present(BOOL flipOnly);
    BOOL ShowVideoOverlay(BOOL show);
    void VideoOverlayOn(uint32_t a, uint32_t b, uint32_t param);
    void VideoOverlayOff();
    BOOL ReleaseVideoOverlay(BOOL release);
    BOOL IsOverlayShown() const { return m_byOsdShown != 0; }
    BOOL IsVideoOverlayShown() const { return m_byVideoOverlayShown != 0; }
    uint8_t GetOsdMode() const { return m_byOsdMode; }

    // --- bitmaps, texts and languages ---
    // The skin path of string-table id into buffer (capacity characters with the terminator).
    BOOL xGetResourcePath(uint32_t id, char16_t* buffer, uint32_t capacity);
    BOOL DrawBitmapById(uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height, BOOL toBack);
    BOOL xBlitBitmap(platform::gdi::Bitmap* bitmap, int32_t x, int32_t y, int32_t width, int32_t height,
                     BOOL toBack);
    void DrawTextById(uint32_t textId, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      uint32_t font, uint32_t colour, BOOL useString, const char16_t* string, uint32_t align);
    void DrawTextItem(const OsdLabelButton* table, uint32_t index, uint32_t font, uint32_t colour);
    BOOL SetOsdLanguage(uint16_t code, BOOL force);
    BOOL LoadLanguageModule(uint16_t code);
    // The text of textId in the loaded language (the program's own table when none is loaded).
    std::u16string LoadOsdText(uint32_t textId) const;
    bool HasLanguageModule() const { return m_hLanguage != nullptr; }
    // The decoded skin bitmaps DrawBitmapById keeps between draws.
    const SkinCache& Skins() const { return m_skins; }
    // The file name of the loaded module ("" for none).
    std::u16string LanguageModuleName() const;

    // White text in rect with the DT_ format, font 0 of the OSD language's set; FALSE when the drawing
    // context could not be taken.
    BOOL DrawPanelText(std::u16string_view text, const platform::gdi::GdiRect& rect, uint32_t format);

    // --- touches and the OSD tick ---
    // 512 pen move, 513 pen down, 514 pen up; lParam x | y << 16. -1 asks the caller to hide the OSD.
    int32_t WndEventProc(uint32_t message, uint32_t wParam, uint32_t lParam);
    // The OSD tick (100 ms), while the OSD overlay is shown.
    void OnTimer();
    // Opens the bar of the disc or file that plays.
    BOOL ShowMediaVideoBar();

    // --- closing and erasing ---
    void CloseOsd();
    // Closes the OSD but keeps a mini window whose top layer must stay.
    void ResetOsd();
    // 0 below the mini window, 1 the bottom strip, 3 the top band; FALSE for another area.
    BOOL EraseArea(uint32_t area);
    BOOL ClearBelowMiniWin(BOOL present);
    BOOL EraseTopArea();

    // --- touch region and small state ---
    BOOL SetTouchRegion(const platform::gdi::GdiRect& rect);
    BOOL ClearTouchRegion();
    void SetHoldSeek(BOOL on);
    BOOL IsHoldSeek();
    BOOL IsDvbtScanning() const { return m_dwDvbtScanStarted && m_dwDvbtScanRunning; }
    void SetDvbtScanning(BOOL on);
    BOOL IsKeypadShown() const { return m_byKeypadShown != 0; }
    BOOL IsMiniWinShown() const { return m_dwMiniWinShown != 0; }
    void ClearMiniWinShown() { m_dwMiniWinShown = 0; }
    void PollMiniWin();
    void DvdBarKeyInput(uint32_t key);
    void RefreshiPodPlayButton();
    void RefreshiPodRepeatButton();
    // The mini window's touch region: compact 719,1-797,78, else 232,11-797,70.
    platform::gdi::GdiRect MiniWinRect() const;

    // --- the strips (drawn by the strips' unit through the page hooks) ---
    BOOL ShowInfoStrip(uint32_t code, uint32_t sub, uint32_t showMode);
    void DrawClock();
    void ToggleAfIcon();
    void DrawRdsIcons();
    BOOL RefreshPlayTimePanel(uint8_t kind);
    BOOL ShowVideoInfoPanel(uint8_t kind);
    // The strips' own drawing (the program's page hooks lead here).
    BOOL PaintInfoStrip(uint32_t code, uint32_t sub, uint32_t showMode);
    void PaintClock();
    void PaintAfIcon();
    void PaintRdsIcons();
    BOOL PaintPlayTimePanel(uint8_t kind);
    BOOL PaintVideoInfoPanel(uint8_t kind);
    // kind 0 audio, 3 navigation, 4 telephone; withFill 0 shows 0 without fill; direct draws into the
    // back buffer and only flips.
    BOOL ShowVolumeBar(uint32_t kind, uint32_t volume, uint32_t maxVolume, uint32_t withFill,
                       uint32_t ampWarning, uint32_t direct);
    BOOL RequestInfoStrip(uint32_t code, uint32_t sub, uint32_t showMode);
    void ResetPlayStatus() { m_byStickyPlayStatus = 255; }
    void ShowiPodPlayStatus();
    void DrawBtIcon(BOOL present);
    void DrawMuteIcon(BOOL amp);
    BOOL DrawPlayTime(uint8_t kind);
    BOOL DrawFileCounter(uint8_t kind);
    void DrawProgressBar(uint32_t value, uint32_t max, uint8_t kind);
    BOOL RefreshiPodPlayTime(BOOL present);
    void DrawiPodPlayTime();
    void DrawiPodTrackCounter();
    // --- picture adjust ---
    BOOL OpenPictureAdjust(BOOL backlightOnly);
    // index 0 minus, 1 plus, 2 row up, 3 row down; only for key states 1 and 3.
    BOOL PictureAdjustKey(uint32_t index, uint32_t state);
    BOOL IsPictureAdjustShown() const { return m_dwPictureShown != 0; }
    void PictureTouch(uint32_t point);
    void PicturePenUp(uint32_t point);

    // --- built-in screens ---
    // Three source codes 1 to 19; FALSE when one is outside.
    BOOL ShowSourceCarousel(uint8_t previous, uint8_t current, uint8_t next);
    BOOL ShowAngleIcon();
    BOOL ShowDvbtBarBackground();
    BOOL ShowPhotoBar();
    BOOL ShowNumberKeypad();
    BOOL ShowShortcutMenu();
    void CloseShortcutMenu();
    struct ShortcutResource {
        uint32_t bitmap;  // the "_N" picture; the pressed one follows; 0 for none
        uint32_t label;   // a text id; 0 for none
    };
    static ShortcutResource GetShortcutResource(uint8_t programId);

    // --- read by the pages and tests ---
    bool HasDirectDraw() const { return m_pDD != nullptr; }
    bool HasOsdOverlay() const { return m_pOsdOverlay != nullptr; }
    bool HasVideoOverlay() const { return m_pVideoOverlay != nullptr; }
    bool HasVideoPort() const { return m_pVideoPort != nullptr; }
    const platform::ddraw::VideoPort* VideoPortObject() const { return m_pVideoPort.get(); }
    platform::ddraw::DDrawSurface* DrawingSurface() const { return m_pDrawSurface.get(); }
    platform::ddraw::DDrawSurface* BackBuffer() const { return m_pBackBuffer.get(); }
    platform::ddraw::DDrawSurface* OsdOverlay() const { return m_pOsdOverlay.get(); }
    platform::ddraw::DDrawSurface* VideoOverlay() const { return m_pVideoOverlay.get(); }
    platform::gdi::Font* OsdFont(unsigned slot) const {
        return slot < kOsdFontCount ? m_hFonts[slot].get() : nullptr;
    }
    int32_t VideoWidth() const { return m_nVideoWidth; }
    int32_t VideoHeight() const { return m_nVideoHeight; }
    uint16_t OsdLanguage() const { return m_wOsdLanguage; }

    // --- state fields (read and written by the built-in screens and the pages) ---
    platform::os::RecursiveLock m_csBlit;
    platform::os::RecursiveLock m_csPresent;
    platform::os::RecursiveLock m_csPage;
    platform::os::RecursiveLock m_csText;
    platform::os::RecursiveLock m_csSeek;
    CDDrawPage* m_pCurrentPage = nullptr;
    platform::gdi::GdiRect m_rcTouch{};
    uint32_t m_dwPortKind = 0;
    int32_t m_nScreenWidth = 0;
    int32_t m_nScreenHeight = 0;
    int32_t m_nOriginX = 0;
    int32_t m_nOriginY = 0;
    int32_t m_nFieldWidth = 0;
    int32_t m_nFieldHeight = 0;
    uint32_t m_dwOverlayParam = 2;
    uint8_t m_byOsdMode = 0;
    uint8_t m_byVideoOverlayShown = 0;
    uint8_t m_byOsdShown = 0;
    uint8_t m_byTouchActive = 0;
    uint8_t m_byCarouselCache[3] = {255, 255, 255};
    uint8_t m_byPenHeld = 0;
    uint8_t m_byHoldPhase = 0;
    uint16_t m_wHoldCounter = 1;
    uint8_t m_byiPodOptionsShown = 0;
    uint8_t m_byiPodSimpleControl = 0;
    uint8_t m_byWideScreen = 0;  // the iPod bar's wide-screen flag
    const OsdButton* m_pPhotoBar = nullptr;
    uint8_t m_byPhotoBarCount = 0;
    uint8_t m_byPhotoBarPressed = 255;
    uint8_t m_byPhotoBarPage = 1;
    uint8_t m_bySubBar = 0;
    uint8_t m_byInfoPanelShown = 0;
    uint8_t m_byVideoBarKind = 0;
    uint8_t m_byVolume = 0;
    uint8_t m_byMaxVolume = 0;
    uint8_t m_byMute = 0;
    uint32_t m_dwStripShown = 0;
    uint8_t m_byStripKind = 0;
    uint32_t m_dwMiniWinShown = 0;
    uint32_t m_dwPageShown = 0;
    uint8_t m_byAfIcon = 0;
    uint32_t m_dwHoldSeek = 0;
    uint8_t m_byAutoHideCountdown = 0;
    uint8_t m_byInfoStripCountdown = 30;
    uint8_t m_byVolumeStripCountdown = 0;
    uint8_t m_bySubTick = 0;
    uint8_t m_byTenTick = 0;
    uint8_t m_byStickyPlayStatus = 255;
    const OsdButton* m_pShortcutArc = nullptr;
    uint8_t m_byShortcutCount = 0;
    uint8_t m_byShortcutPressed = 255;
    uint32_t m_dwDvbtScanStarted = 0;
    uint32_t m_dwDvbtBarState = 0;
    uint32_t m_dwDvbtScanRunning = 0;
    uint32_t m_dwDvbtPopupA = 0;  // the DVB-T bar's two popups
    uint32_t m_dwDvbtPopupB = 0;
    const OsdButton* m_pPictureAdjust = nullptr;
    uint8_t m_byPictureCount = 0;
    uint8_t m_byPicturePressed = 255;
    int32_t m_nBacklight = 10;
    int32_t m_nBrightness = 10;
    int32_t m_nContrast = 10;
    int32_t m_nColour = 10;
    uint8_t m_byPictureRow = 1;
    uint8_t m_byPicturePrevRow = 1;
    uint32_t m_dwPictureShown = 0;
    uint32_t m_dwBacklightOnly = 0;
    const OsdButton* m_pKeypad = nullptr;
    uint8_t m_byKeypadCount = 0;
    uint8_t m_byKeypadPressed = 255;
    uint8_t m_byKeypadShown = 0;
    uint32_t m_dwTouchState = 2;
    uint32_t m_dwRepeat = 0;
    uint32_t m_dwLongPress = 0;
    uint32_t m_dwPenDownTick = 0;
    uint32_t m_dwTimingStarted = 0;

private:
    CDDrawControl();

    // Construction steps.
    bool xInitDirectDraw();
    void xReleaseDirectDraw();
    bool xCreateOsdOverlay();
    void xReleaseOsdOverlay();
    bool xCreateVideoOverlay();
    void xReleaseVideoOverlay();
    bool xCreateDrawingSurface();
    bool xCreateFontsAndBrush();
    void xReleaseFonts();

    // The device context of the drawing surface (or the back buffer): first releasing one still held.
    platform::gdi::DeviceContext* xTakeDC(BOOL toBack);
    void xReleaseDC();
    void xResetHold();

    // The video port.
    BOOL xStartVideoPort();
    void xStopVideoPort();
    // Runs op until it no longer reports a lost surface, restoring the overlay between tries.
    bool xRetryLost(const char* what, bool waitBetween, const std::function<platform::ddraw::HResult()>& op);

    platform::gdi::Font* xSelectFontFor(uint32_t font) const;
    // Fills rect of the drawing surface with the colour key.
    void xFillColourKey(const platform::gdi::GdiRect& rect);
    // Sets OsdMode, clearing the drawing surface only when it changes.
    void xEnterMode(uint8_t mode);

    // Touch handling.
    void xPenDown(uint32_t point);
    void xPenUp(uint32_t point);
    void xPenUpOfMode(uint32_t point);
    void xTapOpensBar();
    void xShowiPodBars();
    // The page of a mode (5, 6, 10 by VideoBarKind, 15); null for others or while none exists.
    CDDrawPage* xPageOfMode(uint8_t mode);
    CDDrawPage* xMiniWin();
    void xRestoreMiniWinRegion();

    // OSD tick steps.
    void xHoldTimer();
    void xHoldTick();
    void xAutoHide();
    void xAutoHideEnd();
    void xStripPeriods();
    void xVolumeStripEnd();
    void xInfoStripEnd();
    void xInfoPanel();
    void xRdsIcons();
    void xResetOsdState();
    void xScanFlagsAfterClose();
    bool xScanShownOnTv() const;
    // Puts the video processor's normal registers back when the keypad set (keypad) or the programme
    // guide set (guide) is loaded.
    static void xRestoreVideoRegisters(bool keypad, bool guide);

    // Built-in screens.
    void xDrawPhotoButton(uint8_t button, uint32_t state);
    void xPhotoBarPage(uint8_t page);
    void xPhotoBarTrack(uint32_t point);
    void xPhotoBarPenUp(uint32_t point);
    void xPhotoBarAction(uint8_t button);
    void xDrawKeypadRow(uint8_t row, uint32_t state);
    void xKeypadTrack(uint32_t point);
    void xKeypadPenUp(uint32_t point);
    void xDrawShortcutRow(uint8_t row, uint32_t state);
    void xShortcutTrack(uint32_t point);
    void xShortcutPenUp(uint32_t point);
    void xShortcutAction(uint8_t row);
    void xEnterProgram(uint8_t programId);
    static void xSendKey(uint32_t key);

    // Strips and picture adjust.
    void xStripBase(BOOL amp);
    void xStripText(const std::u16string& text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    uint32_t font, uint32_t format, BOOL toBack);
    void xDrawPictureRow(uint8_t row, uint32_t state);
    void xPictureSliders(int row);
    void xPictureHighlight();
    void xPictureAction(uint8_t row);
    int32_t* xPictureField(uint8_t valueRow);
    void xClosePictureAdjust();

    std::unique_ptr<LanguageModule> m_hLanguage;
    std::unique_ptr<platform::gdi::Bitmap> m_hStripBackground;
    SkinCache m_skins;
    std::shared_ptr<platform::ddraw::DirectDraw> m_pDD;
    std::shared_ptr<platform::ddraw::DDrawSurface> m_pPrimary;
    platform::ddraw::DriverCaps m_ddCaps;
    std::shared_ptr<platform::ddraw::VideoPortContainer> m_pPortContainer;
    std::shared_ptr<platform::ddraw::VideoPort> m_pVideoPort;
    std::shared_ptr<platform::ddraw::DDrawSurface> m_pVideoOverlay;
    int32_t m_nVideoWidth = 0;
    int32_t m_nVideoHeight = 0;
    std::shared_ptr<platform::ddraw::DDrawSurface> m_pOsdOverlay;
    std::shared_ptr<platform::ddraw::DDrawSurface> m_pBackBuffer;
    std::shared_ptr<platform::ddraw::DDrawSurface> m_pDrawSurface;
    platform::gdi::DeviceContext* m_hDC = nullptr;
    platform::ddraw::DDrawSurface* m_pDCSurface = nullptr;  // the surface m_hDC belongs to
    std::unique_ptr<platform::gdi::Brush> m_hKeyBrush;
    uint16_t m_wOsdLanguage = 0;
    std::array<std::unique_ptr<platform::gdi::Font>, kOsdFontCount> m_hFonts;
    // A module was loaded once by this manager: later unforced calls keep it.
    bool m_bLanguageLoaded = false;
};
