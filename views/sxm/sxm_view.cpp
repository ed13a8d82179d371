/*
 * Links the satellite library and the layout in both directions. A layout command enters
 * SxmRadioKeyProc, picks an entry of a function table by its number, and the library's yes or no
 * becomes a beep and the return value. News travels the other way: the library raises flags, and
 * UpdateView walks a second table that turns each raised flag into a layout message and clears it.
 * The module link is started when the view opens or the tuner appears, and ended when the view
 * exits or the tuner goes. The library is looked up afresh on each use, so a missing one leads to
 * a zero or a failure.
 */
#include "views/sxm/sxm_view.h"

#include <algorithm>
#include <iterator>

#include "protocol/mcu/protocol.h"
#include "protocol/sxm/sxm_data.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"

namespace {

constexpr uint8_t kBeepNormal = 0;
constexpr uint8_t kBeepError = 1;
constexpr uint8_t kCommandSetCode = 9;
// Must stay equal to the position of the null entry in kCommands: SxmRadioKeyProc takes this
// number out before it indexes the table, and calling the null entry would crash.
constexpr uint8_t kCommandStoreTag = 18;
constexpr uint8_t kReplayPaused = 2;
constexpr uint8_t kLinkExitView = 0;
constexpr uint8_t kLinkExitRemoved = 2;

// The layout's commands, by number; 18 (store a song tag) is the view's own.
using Command = bool (*)(CSXmData&, uint32_t p1, uint32_t p2);
// Keeps the low eight bits, so a parameter of 0x105 reaches the library as 5.
uint8_t Byte(uint32_t v) {
    return static_cast<uint8_t>(v);
}
int Int(uint32_t v) {
    return static_cast<int>(v);
}
// clang-format off
constexpr Command kCommands[kSxmCommandCount] = {
    [](CSXmData& d, uint32_t, uint32_t) { return d.SxmBandProc(); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.SxmSearchModeProc(); },
    [](CSXmData& d, uint32_t p1, uint32_t) { return d.SxmChanDnProc(Byte(p1)); },
    [](CSXmData& d, uint32_t p1, uint32_t) { return d.SxmChanUpProc(Byte(p1)); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.SxmChanScanProc(SxmView::CurrentSearchMode()); },
    [](CSXmData& d, uint32_t p1, uint32_t p2) { return d.SxmDirectSelectProc(Byte(p1), Int(p2)); },
    [](CSXmData& d, uint32_t, uint32_t p2) { return d.SxmDirectSelectProc(11, Int(p2)); },
    [](CSXmData& d, uint32_t p1, uint32_t) { return d.SxmPresetMemoryProc(SxmView::CurrentBand(), Byte(p1)); },
    [](CSXmData& d, uint32_t, uint32_t p2) { return d.SxmDirectSelectProc(1, Int(p2)); },
    [](CSXmData& d, uint32_t p1, uint32_t) { return d.SetLockPwd(Int(p1)); },
    [](CSXmData& d, uint32_t p1, uint32_t p2) { return d.SetChanLockAttr(Int(p1), p2 != 0); },
    [](CSXmData& d, uint32_t p1, uint32_t) { d.SetSxiFlag(2, p1 != 0); return true; },
    [](CSXmData& d, uint32_t, uint32_t) { uint8_t r = 0; return d.MemoSongArtistID(0, &r); },
    [](CSXmData& d, uint32_t, uint32_t) { uint8_t r = 0; return d.MemoSongArtistID(1, &r); },
    [](CSXmData& d, uint32_t p1, uint32_t p2) { return d.EditSongArtistID(0, Int(p1), p2 != 0); },
    [](CSXmData& d, uint32_t p1, uint32_t p2) { return d.EditSongArtistID(1, Int(p1), p2 != 0); },
    [](CSXmData& d, uint32_t p1, uint32_t) { return d.DeleteSongArtistID(0, Int(p1)); },
    [](CSXmData& d, uint32_t p1, uint32_t) { return d.DeleteSongArtistID(1, Int(p1)); },
    nullptr,  // 18: the view's tag store
    [](CSXmData& d, uint32_t p1, uint32_t) { return d.DeleteTaggingProc(Int(p1)); },
    [](CSXmData& d, uint32_t p1, uint32_t) { d.SetSxiFlag(3, p1 != 0); return true; },
    [](CSXmData& d, uint32_t p1, uint32_t p2) {
        // Two numbers share p1: bits 16 to 23 are the first argument and the low 16 bits the
        // second. 0x00020011 gives 2 and 17; the top eight bits are dropped.
        return d.MonGameAlert(Int(p1 >> 16 & 0xFF), Int(p1 & 0xFFFF), p2 != 0); },
    [](CSXmData& d, uint32_t p1, uint32_t) { d.SetSxiFlag(4, p1 != 0); return true; },
    [](CSXmData& d, uint32_t p1, uint32_t p2) { return d.MonTrafficWeatherAlert(Int(p1), p2 != 0); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.ToRePlayProc(); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.IRLiveProc(); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.IRPlayProc(); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.IRPauseProc(); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.IRPreviousProc(); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.IRNextProc(); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.IRFFProc(); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.IRFRProc(); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.IRJumpTimeOffsetEnd(); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.SxmChanRapidSeekDown(SxmView::CurrentSearchMode()); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.SxmChanRapidSeekUp(SxmView::CurrentSearchMode()); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.SxmChanRapidSeekEnd(); },
    [](CSXmData& d, uint32_t p1, uint32_t p2) { return d.SxmPresetDeleteReady(Byte(p1), Byte(p2)); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.SxmPresetDeleteProc(SxmView::CurrentBand()); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.SxmCategorySkipUp(); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.SxmCategorySkipDn(); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.TrafficWeatherJumpProc(); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.SxmUnlockToPlay(); },
    [](CSXmData& d, uint32_t, uint32_t) { return d.SxmLockKeyPadExit(); },
};
// clang-format on

// The keys the layout answers with a command; their half-second hold state is not reported.
constexpr KeyCode kViewKeys[] = {17, 18, 20, 21, 22, 23, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 44, 49, 62, 67};
// Key 17 goes to the layout as 18 while replay is paused, so the layout need not ask for the play
// state itself.
constexpr KeyCode kKeyReplay = 17;
constexpr KeyCode kKeyReplayPaused = 18;

// The flags UpdateView answers, in the order it tests them.
struct FlagRow {
    // Flags 2 to 4 must not get a row: commands 11, 20 and 22 keep the alert settings there, and
    // UpdateView would clear them after one message.
    uint8_t flag;
    uint32_t message;
    // Both readers run while the flag is still raised. C++ leaves their order open, so neither may
    // rely on the other having run.
    uint32_t (*a)(CSXmData&);
    uint32_t (*b)(CSXmData&);
    bool refreshMiniWin;
};
uint32_t Zero(CSXmData&) {
    return 0;
}
uint32_t One(CSXmData&) {
    return 1;
}
// Turns a library getter with an out-parameter into a plain function that fits FlagRow. The getter
// is a template argument, so the table needs no captured state. A failed call and a true value of
// 0 look the same to the layout.
template <typename T, bool (CSXmData::*kGet)(T*)>
uint32_t Out(CSXmData& d) {
    T v = 0;
    return (d.*kGet)(&v) ? v : 0;
}
uint32_t Band(CSXmData&) {
    return SxmView::CurrentBand();
}
uint32_t Mode(CSXmData&) {
    return SxmView::CurrentSearchMode();
}
uint32_t Scan(CSXmData& d) {
    return d.GetSxiScanStatus();
}
uint32_t TagStatus(CSXmData& d) {
    return d.GetTaggingStatus();
}
uint32_t TagValue(CSXmData& d) {
    return static_cast<uint32_t>(d.GetTaggingValue());
}
using D = CSXmData;
// Shared by the rows of flags 7 and 23, which both report the current channel as a.
constexpr auto kChannel = &Out<uint16_t, &D::GetSxiCurrChanID>;
constexpr FlagRow kFlags[] = {
    {5, kSxmMsgBand, &Band, &Zero, true},
    {6, 9010, &Mode, &Zero, false},
    {7, kSxmMsgChannel, kChannel, &Out<uint8_t, &D::GetSxiAdvChanMsgType>, true},
    {8, 9006, &Zero, &Zero, false},
    {10, 9007, &Zero, &Zero, false},
    {9, 9003, &Zero, &Zero, false},
    {14, 9011, &Zero, &Zero, false},
    {23, 9005, kChannel, &Out<uint8_t, &D::GetSxiAdvisoryMsgType>, false},
    {12, kSxmMsgSignal, &Out<uint8_t, &D::GetSxiCurrSignal>, &Zero, false},
    {13, 9009, &Scan, &Zero, false},
    {15, kSxmMsgReplayPosition, &Out<uint8_t, &D::GetIRPBPct>, &Out<uint8_t, &D::GetIRTipMsg>, true},
    {16, 9012, &Out<uint8_t, &D::GetIRRecPct>, &Zero, false},
    {17, 9014, &Zero, &Zero, false},
    {18, 9015, &Zero, &Zero, false},
    {19, 9016, &Zero, &Zero, false},
    {20, kSxmMsgTagging, &TagStatus, &TagValue, false},
    {25, 9008, &Zero, &Zero, false},
    {21, kSxmMsgDiagnostics, &Zero, &Zero, false},
    {22, kSxmMsgDiagnostics, &One, &Zero, false},
    {11, 9020, &Zero, &Zero, false},
    {24, 9021, &Out<uint8_t, &D::GetOpTipMsg>, &Zero, false},
};
// Flags 21 and 22 share one message and differ only in a, 0 or 1. A new row needs this number
// raised.
static_assert(std::size(kFlags) == 21);

// Reads the presence bit between Lock(true) and Lock(false) and keeps only the result, so the lock
// is released before the caller acts on it. A return between the two calls would leave it held. No
// root or no protocol counts as no tuner.
bool TunerPresent() {
    CProtocol* protocol = pSystemData ? pSystemData->m_pProtocol : nullptr;
    if (!protocol) return false;
    protocol->Lock(true);
    const bool present = (protocol->m_SysSettings.dwDeviceStatus & kDevSxmPresent) != 0;
    protocol->Lock(false);
    return present;
}

}  // namespace

// A host passed in is not owned and must outlive the view. Otherwise the pointer refers to the
// view's own member, which a copied view would still share; SxmViewHost forbids copying, and so
// the view cannot be copied either.
SxmView::SxmView(SxmViewHost* host) : m_pHost(host ? host : &m_programHost) {}

SxmView::~SxmView() = default;

CSXmData* SxmView::Data() {
    return pSystemData ? pSystemData->m_pSXmData : nullptr;
}

uint8_t SxmView::CurrentBand() {
    CSXmData* sxm = Data();
    uint8_t band = 0;
    return sxm && sxm->GetSxiCurrBand(&band) ? band : 0;
}

uint8_t SxmView::CurrentSearchMode() {
    CSXmData* sxm = Data();
    uint8_t mode = 0;
    return sxm && sxm->GetSxiCurrSearchMode(&mode) ? mode : 0;
}

uint8_t SxmView::GetCurrPreset() {
    CSXmData* sxm = Data();
    uint8_t preset = 0;
    return sxm && sxm->GetSxiCurrPreset(&preset) ? preset : 0;
}

// With 99 tags the store goes ahead; with 100 it is refused and the tagging status becomes 1. A
// store that the library itself rejects leaves the status as it was, so only a full list sets 1
// here.
bool SxmView::StoreTag(CSXmData& sxm) {
    if (sxm.GetCurrentTags() >= kSxmTagsMax) {
        sxm.SetViewTaggingStatus(1);
        return false;
    }
    if (!sxm.StoreTaggingProc()) return false;
    sxm.SetViewTaggingStatus(0);
    return true;
}

BOOL SxmView::SxmRadioKeyProc(uint8_t command, uint32_t p1, uint32_t p2) {
    // A new lock code is never written to the log.
    if (command == kCommandSetCode)
        CSystemData::WriteLog("OnSxmRadioKey ( Key = %d, Param1 = ****, Param2 = %d )\n", command, p2);
    else
        CSystemData::WriteLog("OnSxmRadioKey ( Key = %d, Param1 = %d, Param2 = %d )\n", command, p1, p2);
    CSXmData* sxm = Data();
    bool ok = false;
    // The range test comes before the table is indexed: 42 is the last valid command, 43 already
    // fails.
    if (sxm && command < kSxmCommandCount)
        ok = command == kCommandStoreTag ? StoreTag(*sxm) : kCommands[command](*sxm, p1, p2);
    // The beep follows every outcome, so an unknown command or a missing library also gives the
    // error beep.
    m_pHost->TxBeep(ok ? kBeepNormal : kBeepError);
    return ok ? 1 : 0;
}

// Answers 1 for every key, which marks it as handled. The key list decides only which keys lose
// their half-second hold report; keys outside it are passed on in every state.
BOOL SxmView::KeyHandle(KeyCode key, KeyState state) {
    const bool viewKey = std::find(std::begin(kViewKeys), std::end(kViewKeys), key) != std::end(kViewKeys);
    if (viewKey && state == kKeyHeldHalfSecond) return 1;
    KeyCode reported = key;
    if (viewKey && key == kKeyReplay) {
        CSXmData* sxm = Data();
        uint8_t play = 0;
        // If the query fails or the library is missing, the key stays 17.
        if (sxm && sxm->GetIRPlayState(&play) && play == kReplayPaused) reported = kKeyReplayPaused;
    }
    m_pHost->ViewSendMessage(kSxmMsgKey, reported, state);
    return 1;
}

void SxmView::UpdateView() {
    CSXmData* sxm = Data();
    if (!sxm) return;
    for (const FlagRow& row : kFlags) {
        if (!sxm->GetSxiFlag(row.flag)) continue;
        // A flag holds no count: if the library raises it three times between two passes, the
        // layout gets one message with the values of this moment.
        m_pHost->ViewSendMessage(row.message, row.a(*sxm), row.b(*sxm));
        sxm->SetSxiFlag(row.flag, false);
        if (row.refreshMiniWin) m_pHost->RefreshMiniWin();
    }
}

void SxmView::PollData() {
    if (CSXmData* sxm = Data()) sxm->SXmDataTimer();
}

void SxmView::OpenView() {
    CSystemData::WriteLog("SxmView::OpenView.\n");
    CSXmData* sxm = Data();
    if (!sxm) return;
    // The opened mark is set with or without a tuner. If the tuner appears later, UpdateSxmLink
    // starts the link.
    sxm->SetViewOpened(true);
    if (TunerPresent()) {
        CSystemData::WriteLog("SxmLinkStart.\n");
        sxm->SxmLinkStart();
    }
}

// Only takes back the opened mark. The link stays up until ViewExit or the loss of the tuner ends
// it.
void SxmView::CloseView() {
    CSystemData::WriteLog("SxmView::CloseView.\n");
    if (CSXmData* sxm = Data()) sxm->SetViewOpened(false);
}

void SxmView::ViewExit() {
    CSystemData::WriteLog("SxmView::ViewExit.\n");
    CSystemData::WriteLog("SxmLinkExit.\n");
    if (CSXmData* sxm = Data()) sxm->SxmLinkExit(kLinkExitView);
}

// Acts on a change only, comparing the earlier bit with a fresh reading. With wasPresent 0 and the
// tuner now there, the link starts; if both agree, nothing happens. wasPresent may be the raw
// masked bit, so it is tested against 0 and not against 1.
void SxmView::UpdateSxmLink(uint32_t wasPresent) {
    CSystemData* root = pSystemData;
    if (!root || !root->m_pSXmData || !root->m_pXmUart) return;
    const bool present = TunerPresent();
    if (wasPresent != 0 && !present) {
        root->m_pXmUart->ClosePort();
        CSystemData::WriteLog("SxmLinkExit.\n");
        root->m_pSXmData->SxmLinkExit(kLinkExitRemoved);
    } else if (wasPresent == 0 && present) {
        // The port has to be set up before the link starts, since the link start that follows
        // needs it.
        root->m_pXmUart->PortInit(kPortSxm);
        CSystemData::WriteLog("SxmLinkStart.\n");
        root->m_pSXmData->SxmLinkStart();
    }
}
