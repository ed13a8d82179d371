#pragma once
// MpegView: the screen of the sources the MPEG decoder plays: the disc (screen and source 1) and the
// front and rear USB devices (3 and 4), one object for all three. The view never talks to the
// decoder port: it reads CMPEG's catalogue and status, posts keys and list requests through CMPEG and
// go-to requests through CProtocol, and tells the layout which disc screen to show (the UI state,
// message 5400) and what changed (5401 to 5412).
//
// Main thread only. The decoder link writes CMPEG on the protocol thread: related fields are read and
// CMPEG's flags cleared under CMPEG::m_csLock. Where a step needs both locks it takes CMPEG's before
// CProtocol's, never the reverse, and no lock is held across the view's waits.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/base/view_base.h"
#include "platform/os/types.h"
#include "views/disc/mpeg_view_host.h"

class CMPEG;

// ViewMessageIds of the disc view: {a, b}; c is always 0.
inline constexpr uint32_t kMpegMsgState = 5400;      // {MediaUIState, list type or state 4's sub-code}
inline constexpr uint32_t kMpegMsgFolder = 5401;     // {folders, folders + files}
inline constexpr uint32_t kMpegMsgListPage = 5402;   // {list start + folders, folders + files}
inline constexpr uint32_t kMpegMsgFile = 5403;       // {file number, files (0xFFFFFFFF: audio list)}
inline constexpr uint32_t kMpegMsgTime = 5404;       // {elapsed s, total s}
inline constexpr uint32_t kMpegMsgPlayState = 5405;  // {play state, sub-state}
inline constexpr uint32_t kMpegMsgPlayMode = 5406;   // {play mode, 0}
inline constexpr uint32_t kMpegMsgKey = 5407;        // {key, KeyState or a replacement state}
inline constexpr uint32_t kMpegMsgNotice = 5410;     // {notice kind, value}
inline constexpr uint32_t kMpegMsgCatalogue = 5411;  // {1, 0}
inline constexpr uint32_t kMpegMsgSubtitle = 5412;   // {3, 0}

// MediaUIState of the disc view.
enum MediaUIState : uint8_t {
    kUIStateIdle = 0,
    kUIStateList = 1,
    kUIStatePicture = 2,
    kUIStateVideo = 3,
    kUIStateError = 4,
    kUIStateAudio = 5,
    kUIStateDecoderPicture = 6,
};
// The view's own sub-codes of state 4 (the others are the decoder's error status).
inline constexpr uint8_t kSubNothingPlayable = 10;
inline constexpr uint8_t kSubNoDisc = 11;
inline constexpr uint8_t kSubRegionError = 14;

// The MpegVideoFlag set: indexes 0 to 8 but 2 and 7.
inline constexpr uint32_t kMpegVideoFlagCount = 9;
inline constexpr uint8_t kVideoFlagRepeat = 0;
inline constexpr uint8_t kVideoFlagAudio = 1;
inline constexpr uint8_t kVideoFlagSubtitle = 3;
inline constexpr uint8_t kVideoFlagAngle = 4;
inline constexpr uint8_t kVideoFlagModeBit3 = 5;
inline constexpr uint8_t kVideoFlagPlayState = 6;
inline constexpr uint8_t kVideoFlagMenu = 8;

// The waits of the view, on the injectable clock.
inline constexpr uint32_t kParentalDigitWaitMs = 600;
inline constexpr uint32_t kWindWaitMs = 1500;
inline constexpr uint32_t kProgressBarWaitMs = 2000;

class MpegView : public ViewBase {
public:
    // host: where messages, beeps and overlay requests go; null for the program's own.
    explicit MpegView(MpegViewHost* host = nullptr);
    ~MpegView() override = default;

    void ViewEnter() override;
    void OpenView() override;
    void CloseView() override;
    void ViewExit() override;
    void UpdateView() override;
    BOOL KeyHandle(KeyCode key, KeyState state) override;
    BOOL AudioOffProc(uint32_t ctrl) override;

    // --- UI state ---
    BOOL UIStateChange(uint8_t state, uint8_t sub);
    void DeriveUIState();
    uint8_t GetUIState();
    void RefreshMiniWin();

    // --- read-outs ---
    uint8_t GetCurMediaType();
    uint8_t GetMenuState();
    uint8_t GetPlayMode();
    uint32_t GetPlayState();  // play state << 16 | sub-state
    uint32_t GetCurrentFileNo();
    uint32_t GetFileTotal();

    // --- keys, notices and video flags ---
    // 0 when the rear zone plays no decoder source (the caller beeps), else 1.
    BOOL RearKeyHandle(KeyCode key, KeyState state);
    BOOL ShowInfoStrip(uint32_t code, uint32_t arg);
    uint8_t OnPlayModeChange(uint8_t mode, uint8_t previous);
    void OnDecoderNotice();
    void PollVideoEvents();
    BOOL SetVideoFlag(uint32_t index, uint32_t on);
    uint8_t GetVideoFlag(uint32_t index);
    BOOL ClearVideoFlags();
    // Relays a DVD parental code as four digit keys and enter. The code is never logged.
    BOOL SubmitParentalCode(uint16_t code);
    BOOL GotoChapter(uint32_t title, uint32_t chapter);

    // --- the layout's buttons ---
    BOOL UIKeyAction(uint32_t action, uint32_t value);

    // --- the list ---
    void SetFolder(uint16_t folder, BOOL notify);
    void SendListPage();
    void RequestListPage(uint32_t start, uint32_t count);
    BOOL SelectEntry(uint32_t n);
    BOOL GoRoot();
    BOOL FolderUp();
    BOOL StepFolder(BOOL next);
    void EnterAudioScreen();
    BOOL ShowPlayingFolder();
    int32_t GetPlayingEntryPos();
    uint32_t GetEntryCount();
    // Name of entry n of the list (a copy, valid until the next call); asks for its page while the
    // decoder has not delivered it. Empty for an entry beyond the list.
    const char16_t* GetEntryName(uint32_t n);
    // 3 for a sub-folder entry, else the list type.
    uint32_t GetEntryType(uint32_t n);
    // "Root", or the current folder's name cut to 28 characters (m_szFolderName).
    const char16_t* GetCurFolderName();
    BOOL SetListType(uint32_t type);
    // The playing file's folder and name from its catalogue record; 0 and empty when it has none.
    uint32_t GetCurPlayingFolderNo();
    const char16_t* GetCurFileTitle();

    // --- audio preview ---
    BOOL EnterPreview();
    BOOL QuitPreview();
    BOOL MovePreview(uint32_t dir);
    const char16_t* GetNeighbourFolderName(uint32_t dir);
    const char16_t* GetNeighbourFileName(uint32_t dir);

    // --- the layout's key codes and the information texts ---
    BOOL MediaKeyProc(uint32_t key, uint32_t value);
    // Item 0 to 17 of the video information (others the empty text), as a copy: an overlay panel can
    // hold two items at once.
    std::u16string GetVideoInfoText(uint32_t item);
    // The same into the view's text buffer, for the script method; valid until the next call.
    const char16_t* VideoInfoAnswer(uint32_t item);
    static std::u16string FormatTime(uint32_t seconds);
    static std::u16string FormatNumber(uint32_t value);
    const char16_t* GetFormatName(uint32_t kind);
    uint32_t GetPlayTime();  // total << 16 | elapsed
    const char16_t* GetID3Text(uint32_t i);
    BOOL SetProgressBarKey(uint32_t on);
    BOOL HasFilesOfType(uint32_t type);
    BOOL SaveDiscRotate(uint32_t on);
    void EraseVideoOsd() { m_pHost->ResetOsd(); }

    // The members of the view (one object for the program), all 0 at start unless said otherwise.
    CMPEG* m_pMPEG = nullptr;
    uint8_t m_byUIState = 0;
    uint8_t m_byListType = 0;
    // State 4's sub-code, kept apart from the list type so that a later state keeps its own list type.
    uint8_t m_bySubCode = 0;
    uint8_t m_bRegionError = 0;
    uint8_t m_bShown = 0;
    uint8_t m_byLastListType = 0;
    uint8_t m_bTimeReports = 0;
    uint8_t m_bTimeStep = 0;
    uint8_t m_bStateDeferred = 0;
    uint8_t m_bListRequested = 0;
    uint8_t m_bySelectTicks = 0;
    uint8_t m_bSelectHold = 0;
    uint8_t m_bSelectPending = 0;
    uint16_t m_wSelectedFile = 0xFFFF;
    uint8_t m_bPreview = 0;
    uint16_t m_wPreviewTicks = 0;
    uint16_t m_wPreviewFile = 0;
    uint16_t m_wPreviewFolder = 0;
    uint16_t m_wListStart = 0;
    uint16_t m_wFocus = 0;
    uint16_t m_wCurFileNo = 0;
    uint16_t m_wFileCount = 0;
    uint16_t m_wFolderCount = 0;
    uint16_t m_wCurFolder = 0;
    uint8_t m_VideoFlags[kMpegVideoFlagCount] = {};
    uint32_t m_bErrorKeyArmed = 0;
    char16_t m_szText[11] = {};
    char16_t m_szFolderName[29] = {};
    std::u16string m_strNeighbour;

private:
    using KeyProc = void (MpegView::*)(KeyCode key, KeyState state);
    struct KeyRow {
        KeyCode first;
        KeyCode last;
        KeyProc proc;
    };
    static const KeyRow kKeyRows[];

    void Send(uint32_t id, uint32_t a = 0, uint32_t b = 0) { m_pHost->ViewSendMessage(id, a, b); }
    void ToLayout(KeyCode key, uint32_t state) { Send(kMpegMsgKey, key, state); }
    void Decoder(uint8_t key, uint16_t value = 0);
    // The second value of a 5400 that names the list type: state 4's sub-code in state 4.
    uint8_t StateSub(uint8_t state) const { return state == kUIStateError ? m_bySubCode : m_byListType; }
    // UIStateChange's steps; withDefer false sends the state as it is (the deferred tick).
    BOOL xChangeState(uint8_t state, uint8_t sub, bool withDefer);
    void ReDerive();  // DeriveUIState, then UIStateChange (state, its list type or sub-code)

    // Poll steps.
    bool xPollError();
    void xPollPlayState();
    void xPollPlayMode();
    void xPollIdle();
    void xPollList();
    void xPollPlaying();
    void xPollError4();
    void xPollAudio();
    void xTimeReport();
    void xFileReport();
    void xFolderFollow();

    // Key handlers.
    void PlayKeyProc(KeyCode key, KeyState state);
    void StopKeyProc(KeyCode key, KeyState state);
    void SkipKeyProc(KeyCode key, KeyState state);
    void SeekKeyProc(KeyCode key, KeyState state);
    void ModeKeyProc(KeyCode key, KeyState state);
    void VideoKeyProc(KeyCode key, KeyState state);
    void DiscKeyProc(KeyCode key, KeyState state);
    void DigitKeyProc(KeyCode key, KeyState state);
    void GotoKeyProc(KeyCode key, KeyState state);
    void CursorKeyProc(KeyCode key, KeyState state);
    void EnterKeyProc(KeyCode key, KeyState state);
    void KeypadKeyProc(KeyCode key, KeyState state);
    void Key51Proc(KeyCode key, KeyState state);
    void MenuKeyProc(KeyCode key, KeyState state);

    bool Parked();
    bool DvdVideo();
    bool VideoPlaying();
    bool DiscScreen();  // UI::ViewID is 1, 3 or 4
    bool ShortRelease(KeyState state) { return state == kKeyRelease && m_pHost->KeyRepeatCount() < 2; }

    // The file of entry n of the list, when there is one (the catalogue's look-ups answer 0 for none).
    bool xFileOfEntry(uint32_t n, uint16_t* file);
    bool xFolderOfEntry(uint32_t n, uint16_t* folder);
    // Copies a text into an answer buffer.
    const char16_t* xAnswer(std::u16string& buffer, std::u16string_view text);

    std::u16string m_strEntryName;
    std::u16string m_strFolderText;
    std::u16string m_strTitle;
    std::u16string m_strID3;
    std::u16string m_strInfo;

    MpegViewHost m_programHost;
    MpegViewHost* m_pHost;
};
