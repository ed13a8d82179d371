// The mini window's program path: the UI manager's views and the library's data objects. A source
// whose class is not in the program yet answers as absent.
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/miniwin/mini_win_source.h"
#include "platform/os/recursive_lock.h"
#include "protocol/bt/bt_data.h"
#include "protocol/dab/dab_data.h"
#include "protocol/dvbt/dvbt_data.h"
#include "protocol/hd/hd_data.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/pandora/pndr_data.h"
#include "protocol/sxm/sxm_data.h"
#include "protocol/system_data.h"
#include "protocol/video/tw_ctrl.h"
#include "views/bt/bt_view.h"
#include "views/bt/bt_view_state.h"
#include "views/dab/dab_view.h"
#include "views/disc/mpeg_view.h"
#include "views/hd/hd_radio_view.h"
#include "views/media/media_view.h"
#include "views/navi/navi_view.h"
#include "views/radio/radio_view.h"
#include "views/sxm/sxm_view.h"
#include "views/video/video_window.h"

namespace {

constexpr uint8_t kIPodFlag4 = 4;

constexpr size_t kGuidanceText1 = 4;
constexpr size_t kGuidanceText2 = 114;
constexpr size_t kGuidanceTextChars = 55;
// Proves that the second text ends exactly with the record, at 114 + 2 * 55 = 224. GuidanceText
// does no bounds check of its own, so this is what keeps its reads inside the array.
static_assert(kGuidanceText2 + 2 * kGuidanceTextChars == kNaviGuidanceSize);

// Builds a character from two bytes, low byte first, so neither alignment nor the processor's byte
// order matters: 0x41, 0x00 gives 0x0041. A text that fills all 55 places has no closing zero and
// ends by the count.
std::u16string GuidanceText(const std::array<uint8_t, kNaviGuidanceSize>& r, size_t at) {
    std::u16string text;
    for (size_t i = 0; i < kGuidanceTextChars; ++i) {
        const char16_t c = static_cast<char16_t>(r[at + 2 * i] | r[at + 2 * i + 1] << 8);
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

// Building a string from a null pointer is undefined, so null becomes an empty text.
std::u16string Text(const char16_t* text) {
    return text ? std::u16string(text) : std::u16string();
}

// Keeps no data members and looks up g_pUI and the system data as each call needs them, so an
// object that appears later is noticed at the next call. A null on the way gives a default answer
// or no action.
class ProgramSource final : public MiniWinSource {
public:
    // Fills in just the fields the kind can supply and leaves the rest at their defaults. present
    // is set as soon as the main object is found, so a present source can still lack the values
    // that come from a second object.
    MiniWinSourceState State(uint8_t kind) override {
        MiniWinSourceState s;
        CSystemData* root = GetSystemDataPointer();
        switch (kind) {
            case 1:
                if (RadioView* v = g_pUI ? g_pUI->RadioObject() : nullptr) {
                    s.present = true;
                    s.band = v->GetCurrBand();
                    s.freq = v->GetCurrFreq();
                    s.preset = v->GetPresetNo();
                }
                break;
            case 2:
            case 5:
                // Kinds 2 and 5 read the same view. The play state comes from m_pMPEG instead, so
                // without it DrawButton's play comparison works on the default value.
                if (MpegView* v = g_pUI ? g_pUI->MpegObject() : nullptr) {
                    s.present = true;
                    s.uiState = v->GetUIState();
                    s.fileNo = v->GetCurrentFileNo();
                    s.fileTotal = v->GetFileTotal();
                    s.title = Text(v->GetCurFileTitle());
                    if (root && root->m_pMPEG) {
                        s.playState = root->m_pMPEG->m_byPlayState;
                        s.mediaType = root->m_pMPEG->m_byMediaType;
                    }
                }
                break;
            case 3:
                if (CiPodData* ipod = root ? root->m_piPodData : nullptr) {
                    s.present = true;
                    s.playState = ipod->GetCurrPlayState();
                    s.textOff = ipod->GetiPodFlag(kIPodFlag4);
                    // One character longer than the length passed and zeroed first, so a name of
                    // 260 characters still has its closing zero for the assignment below.
                    char16_t info[261] = {};
                    ipod->GetiPodPlayingInfoStr(info, 260);
                    s.name = info;
                    s.title = Text(ipod->GetNowPlayingTrackID3(0));
                }
                break;
            case 4:
                // The getters are called through MediaView, while g_pUI hands out a MediaFace; any
                // other implementation of it makes the cast null and the source absent.
                if (auto* v = g_pUI ? dynamic_cast<MediaView*>(g_pUI->MediaObject()) : nullptr) {
                    s.present = true;
                    s.playState = v->GetPlayState();
                    s.uiState = v->GetMediaUIStatus();
                    s.fileNo = v->GetCurrentFileIndex();
                    s.fileTotal = v->GetDirectoryFileCount(1);
                    s.title = v->Id3(0);
                }
                break;
            case 6:
                if (HdRadioView* v = g_pUI ? g_pUI->HdRadioObject() : nullptr) {
                    s.present = true;
                    // The view supplies the two values DrawButton tests for this kind, the digital
                    // audio status and the preset; band, frequency and station name come from the
                    // data object and may be missing.
                    s.hdStatus = v->GetStatusValue();
                    s.preset = v->GetCurrPresetNo();
                    if (CHDData* hd = root ? root->m_pHDData : nullptr) {
                        s.band = hd->GetHDCurrBand();
                        s.freq = hd->GetHDCurrfreq();
                        s.hdProgram = hd->GethdCurrentProgramNumberValue();
                        s.name = Text(hd->GethdStationNameStatusValue());
                    }
                }
                break;
            case 7:
                if (DabView* v = g_pUI ? g_pUI->DabObject() : nullptr) {
                    s.present = true;
                    s.preset = v->GetCurrPreset();
                    if (CDABData* dab = root ? root->m_pDABData : nullptr) {
                        uint8_t band = 0;
                        // Copied only when the getter reports success, so a failed read leaves the
                        // default band and not the local 0.
                        if (dab->GetCurrBand(&band)) s.band = band;
                        s.title = Text(dab->GetCurrChanInfo(2));
                    }
                }
                break;
            case 8:
                if (CPndrData* pndr = root ? root->m_pPndrData : nullptr) {
                    s.present = true;
                    s.playState = pndr->GetPlayStatus();
                    s.name = Text(pndr->GetActiveStationName());
                    s.title = Text(pndr->GetTrackID3(0));
                }
                break;
            case 9:
                if (BTView* v = g_pUI ? g_pUI->BTObject() : nullptr) {
                    s.present = true;
                    s.playState = v->GetA2dpPlayerState();
                }
                break;
            case 10:
                if (CDVBTData* dvbt = root ? root->m_pDVBTData : nullptr) {
                    s.present = true;
                    s.name = Text(dvbt->GetDvbtCurrChannelName(0));
                }
                break;
            case 11:
                if (SxmView* v = g_pUI ? g_pUI->SxmObject() : nullptr) {
                    s.present = true;
                    s.preset = v->GetCurrPreset();
                    if (CSXmData* sxm = root ? root->m_pSXmData : nullptr) {
                        uint8_t band = 0;
                        if (sxm->GetSxiCurrBand(&band)) s.band = band;
                        s.title = Text(sxm->GetSxiCurrChanInfo(0));
                    }
                }
                break;
            default:
                s.present = true;  // inputs and the camera have no data of their own
                break;
        }
        return s;
    }

    // Passes a key on to the kind's own object. How a and b are read depends on the receiver: some
    // take them as KeyCode and KeyState, others take a alone. Kinds not listed, such as 10 and the
    // inputs 12 to 14, drop the key.
    void SourceKey(uint8_t kind, uint32_t a, uint32_t b) override {
        CSystemData* root = GetSystemDataPointer();
        const auto key = static_cast<KeyCode>(a);
        const auto state = static_cast<KeyState>(b);
        switch (kind) {
            case 1:
                if (RadioView* v = g_pUI ? g_pUI->RadioObject() : nullptr) v->RadioKeyProc(a, 0, 0);
                return;
            case 2:
            case 5:
                if (MpegView* v = g_pUI ? g_pUI->MpegObject() : nullptr) v->KeyHandle(key, state);
                return;
            case 3:
                // a is cut to its low 8 bits here, as for kinds 6 and 8: 0x101 would arrive as 1.
                if (CiPodData* ipod = root ? root->m_piPodData : nullptr)
                    ipod->OnDoPlayControl(static_cast<uint8_t>(a));
                return;
            case 4:
                if (MediaFace* v = g_pUI ? g_pUI->MediaObject() : nullptr) v->KeyHandle(key, state);
                return;
            case 6:
                if (HdRadioView* v = g_pUI ? g_pUI->HdRadioObject() : nullptr)
                    v->HdRadioKeyProc(static_cast<uint8_t>(a), 0, 0);
                return;
            case 7:
                if (DabView* v = g_pUI ? g_pUI->DabObject() : nullptr) v->DabRadioKeyProc(a, 0, 0);
                return;
            case 8:
                if (CPndrData* pndr = root ? root->m_pPndrData : nullptr)
                    pndr->OnPndrKeyControl(static_cast<uint8_t>(a), b);
                return;
            case 9:
            case 17:
                if (BTView* v = g_pUI ? g_pUI->BTObject() : nullptr) v->KeyHandle(key, state);
                return;
            case 11:
                if (SxmView* v = g_pUI ? g_pUI->SxmObject() : nullptr) v->KeyHandle(key, state);
                return;
            default:
                return;
        }
    }

    bool DvbtDisplayOn() override {
        CSystemData* root = GetSystemDataPointer();
        return root && root->m_pDVBTData && root->m_pDVBTData->GetDisplayStatus() != 0;
    }
    // Steps in the search mode the data object is in at that moment, then sends the command;
    // without the object neither happens.
    void DvbtChannelStep(uint8_t up) override {
        CSystemData* root = GetSystemDataPointer();
        CDVBTData* dvbt = root ? root->m_pDVBTData : nullptr;
        if (!dvbt) return;
        dvbt->ChannelCtr(up, dvbt->GetSearchMode());
        dvbt->SendCommand(137, 20, 0, 0);
    }

    MiniWinCall Call() override {
        MiniWinCall call;
        CSystemData* root = GetSystemDataPointer();
        CBTData* bt = root ? root->m_pBTData : nullptr;
        if (!bt) return call;
        int state = -1;
        // The local -1 is dropped if the read fails, and call.state keeps the default of
        // MiniWinCall.
        if (bt->GetCallState(&state)) call.state = state;
        call.name = Text(bt->GetCurrCallInfo(0));
        // Falls back to entry 1 when entry 0 is null or empty, since Text turns both into an empty
        // string.
        if (call.name.empty()) call.name = Text(bt->GetCurrCallInfo(1));
        // The talk time is copied whether or not the call state could be read.
        call.hours = g_BTTalkTime.hours;
        call.minutes = g_BTTalkTime.minutes;
        call.seconds = g_BTTalkTime.seconds;
        return call;
    }

    // The guidance record: the icon index (32 bits, little-endian) at 0, then two texts of 55 UTF-16LE
    // characters each at 4 and 114, each ending at its first zero.
    MiniWinGuidance Guidance() override {
        MiniWinGuidance g;
        NaviView* navi = g_pUI ? g_pUI->NaviObject() : nullptr;
        if (!navi) return g;
        // Works on a local copy, so the icon and both texts are decoded from the same bytes.
        const std::array<uint8_t, kNaviGuidanceSize> r = navi->GetGuidance();
        g.present = true;
        // The bytes are widened to unsigned before shifting because a top byte of 0x80 or more
        // would overflow a signed int at 24 bits. Four bytes of 0xFF give -1.
        g.icon = static_cast<int32_t>(static_cast<uint32_t>(r[0]) | static_cast<uint32_t>(r[1]) << 8 |
                                      static_cast<uint32_t>(r[2]) << 16 | static_cast<uint32_t>(r[3]) << 24);
        g.text1 = GuidanceText(r, kGuidanceText1);
        g.text2 = GuidanceText(r, kGuidanceText2);
        return g;
    }

    MiniWinVideoTap VideoTap() override {
        MiniWinVideoTap tap;
        CSystemData* root = GetSystemDataPointer();
        tap.windowPresent = g_pUI && g_pUI->m_pVideoWindow;
        // windowPresent already covers both pointers, so it must be set first; the && then skips
        // the call when either is null.
        tap.videoOff = tap.windowPresent && g_pUI->m_pVideoWindow->IsVideoOff();
        if (root && root->m_pMPEG) {
            tap.mediaType = root->m_pMPEG->m_byMediaType;
            tap.fileKind = root->m_pMPEG->m_byFileKind;
        }
        tap.frontSource = ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.byFrontSource; });
        // The same flag that State reports as textOff for kind 3.
        if (root && root->m_piPodData) tap.iPodSimpleControl = root->m_piPodData->GetiPodFlag(kIPodFlag4);
        return tap;
    }

    void TxBeep(uint8_t kind) override {
        if (g_pUI) g_pUI->TxBeep(kind);
    }
    // 0 also stands for a missing UI manager, so callers cannot tell the two apart.
    uint8_t ViewID() override { return g_pUI ? g_pUI->ViewID : 0; }
    uint8_t DefaultView() override { return g_pUI ? g_pUI->DefaultView : 0; }
    bool NaviOnTop() override { return ui_status::NaviOnTop(); }
    void OpenUIView(uint8_t id) override {
        if (g_pUI) g_pUI->OpenUIView(id);
    }
    void ShowNaviView(uint32_t show, uint32_t keep) override {
        if (g_pUI) g_pUI->ShowNaviView(show ? 1 : 0, keep ? 1 : 0);
    }
    void RequestInterruptView(uint32_t code, uint32_t keepNavi) override {
        if (g_pUI) g_pUI->RequestInterruptView(code, keepNavi ? 1 : 0);
    }
    // ClearMiniWinRefresh is the counterpart and writes 0 for the same kind; without a UI manager
    // the answer is 0, as if nothing were pending.
    uint32_t GetMiniWinRefresh(uint8_t kind) override { return g_pUI ? g_pUI->GetMiniWinRefresh(kind) : 0; }
    void ClearMiniWinRefresh(uint8_t kind) override {
        if (g_pUI) g_pUI->SetMiniWinRefresh(kind, 0);
    }
    // Answers 0 without system data, which DrawButton cannot tell from model 0: kind 12 then shows
    // kAuxName.
    uint8_t Model() override {
        const CSystemData* root = GetSystemDataPointer();
        return root ? root->m_byModule : 0;
    }
    uint8_t SaleArea() override {
        const CSystemData* root = GetSystemDataPointer();
        return root ? root->m_byArea : 0;
    }
    uint8_t TunerArea() override {
        return ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.byRadioArea; });
    }
    void RestoreVideoRegisters() override {
        CTWCtrl* tw = pSystemData ? pSystemData->m_pTWCtrl : nullptr;
        if (!tw) return;
        // The wide-screen bit is read before the processor's lock is taken.
        const uint8_t wide = static_cast<uint8_t>(
            ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.dwVideoOptions; }) & 1u);
        // Only bit 0 of the options is kept, so 6 gives 0 and 7 gives 1; the restore runs only
        // when ChecKeypadMode returns nonzero.
        if (tw->ChecKeypadMode()) tw->xRestoreRegisters(wide);
    }
};

}  // namespace

// The object is built on the first call and then shared by reference until the program ends;
// callers must not delete it.
MiniWinSource& MiniWinProgramSource() {
    static ProgramSource source;
    return source;
}
