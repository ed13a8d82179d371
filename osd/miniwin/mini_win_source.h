#pragma once
// What the mini window asks of the rest of the program: what each source shows, its commands, the
// telephone, the navigation's guidance and the UI manager's services. MiniWinProgramSource is the
// program's own path; tests put a fake in its place (CMiniWin::SetSource).
#include <cstdint>
#include <string>

// What a source shows; each kind reads the fields its getters fill.
struct MiniWinSourceState {
    bool present = false;   // the kind's view or data object exists
    uint8_t playState = 0;  // the kind's own play-state getter
    uint8_t preset = 0;     // tuner, HD Radio, DAB, satellite
    uint8_t band = 0;       // tuner, HD Radio, DAB, satellite
    uint32_t freq = 0;      // tuner kHz; HD Radio the module's word
    uint8_t hdStatus = 0;   // HD Radio: digital audio
    uint8_t hdProgram = 0;  // HD Radio: program number
    uint8_t uiState = 0;    // disc/USB and SD: the view's UI state
    uint8_t mediaType = 0;  // disc/USB: the decoder's media type
    uint32_t fileNo = 0;    // disc/USB: zero-based; SD: the view's index
    uint32_t fileTotal = 0;
    bool textOff = false;  // iPod: its text is not shown (flag 4)
    std::u16string name;   // station, channel or info line
    std::u16string title;  // file name, title or channel information
};

struct MiniWinGuidance {
    bool present = false;
    int32_t icon = 0;
    std::u16string text1;
    std::u16string text2;
};

struct MiniWinCall {
    int32_t state = -1;   // the module's call state; 6 or -1: none
    std::u16string name;  // the caller's name, else the number
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
};

struct MiniWinVideoTap {
    bool windowPresent = false;  // the video window exists
    bool videoOff = false;
    uint8_t mediaType = 0;
    uint8_t fileKind = 0;
    uint8_t frontSource = 0;
    bool iPodSimpleControl = false;
};

class MiniWinSource {
public:
    virtual ~MiniWinSource() = default;

    virtual MiniWinSourceState State(uint8_t kind) = 0;
    // A source command a, b of kind: tuner, HD Radio and DAB key procedures (a, 0, 0); disc, SD,
    // Bluetooth and satellite KeyHandle (a, b); iPod play control (a); Pandora key control (a, b).
    virtual void SourceKey(uint8_t kind, uint32_t a, uint32_t b) = 0;
    // DVB-T: the module shows a picture or list; a channel step (0 previous, 1 next) and its request.
    virtual bool DvbtDisplayOn() = 0;
    virtual void DvbtChannelStep(uint8_t up) = 0;

    virtual MiniWinCall Call() = 0;
    virtual MiniWinGuidance Guidance() = 0;
    virtual MiniWinVideoTap VideoTap() = 0;

    // The UI manager.
    virtual void TxBeep(uint8_t kind) = 0;  // 0 normal, 1 error
    virtual uint8_t ViewID() = 0;
    virtual uint8_t DefaultView() = 0;
    virtual bool NaviOnTop() = 0;
    virtual void OpenUIView(uint8_t id) = 0;
    virtual void ShowNaviView(uint32_t show, uint32_t keep) = 0;
    virtual void RequestInterruptView(uint32_t code, uint32_t keepNavi) = 0;
    virtual uint32_t GetMiniWinRefresh(uint8_t kind) = 0;
    virtual void ClearMiniWinRefresh(uint8_t kind) = 0;
    // The customer model, the sale area and the tuner area.
    virtual uint8_t Model() = 0;
    virtual uint8_t SaleArea() = 0;
    virtual uint8_t TunerArea() = 0;
    // The video processor back from its keypad registers.
    virtual void RestoreVideoRegisters() = 0;
};

// The program's own path: the views of the UI manager and the library's data objects.
MiniWinSource& MiniWinProgramSource();
