/*
 * Decides what happens when a home icon is chosen, and keeps the icon layout the screen shows.
 * OpenProgram maps the id to an Opening through kOpenings, checks it with IsProgramAvailable, then
 * opens a screen, sends the MCU a source request for both zones, or changes a flag. The same call
 * with kProgramProbe asks for the answer and a beep. s_rearPage steers much of this: while it is
 * set, sources go to the rear zone and slot lookups start at the rear list. Layout edits change
 * s_layout and are saved at once.
 */
#include "app/home/home_view.h"

#include "app/menu_event.h"
#include "views/navi/navi_view.h"

#include <algorithm>
#include <iterator>

#include "app/base/view_message_id.h"
#include "app/program.h"
#include "app/ui/ui.h"
#include "platform/media/media_library.h"
#include "platform/os/recursive_lock.h"
#include "protocol/bt/bt_data.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"

// One layout shared by the static methods. The constructor must have run before they are used,
// since until then all slots are empty.
HOME_LAYOUT_RECORD HomeView::s_layout{};
// 1 while the rear page is shown, set by programs 66 and 67. It chooses the zone for sources and
// the slot range for lookups.
uint8_t HomeView::s_rearPage = 0;
// 1 just while ShortCutEntrySource runs, so that a short cut goes to the front zone even with the
// rear page shown.
uint8_t HomeView::s_shortCutEntry = 0;

namespace {

// The layout's home screen listens for these (shared ids; the screen that registered tells them apart).
constexpr ViewMessageId kMsgHomeRefresh = kMsgSourceAvailable;  // {255, 255, 0} shown, {0, 0, 0} left
constexpr ViewMessageId kMsgHomeKey = kMsgHomeShortCut;         // {key, state, 0}

constexpr uint8_t kBeepAccepted = 0;
constexpr uint8_t kBeepRefused = 1;

// The MCU's front-panel programs, shown together as program 96; 131 has no screen of its own.
constexpr uint8_t kFrontPanelFirst = 128;
constexpr uint8_t kFrontPanelLast = 134;
constexpr uint8_t kFrontPanelNoScreen = 131;
constexpr uint8_t kFrontPanelKey = 193;

constexpr uint8_t kSourceSd = 2;
constexpr uint8_t kSourceRadio = 5;
constexpr uint8_t kSourceHdRadio = 6;
constexpr uint8_t kSourceTelephone = 15;
constexpr uint8_t kSourceiPod = 16;
constexpr uint8_t kSourceCamera = 17;
constexpr uint8_t kSourceNavi = 18;
constexpr uint8_t kSourcePandora = 22;
constexpr uint8_t kSourceRearUsb = 4;

constexpr uint32_t kDevCameraSignal = 1u << 13;
constexpr uint16_t kBTEnabled = 1u << 0;

// Six icons to a front page; the first front page is page 2, the rear page is page 5.
constexpr int32_t kIconsPerPage = 6;
constexpr int32_t kFirstFrontPage = 2;
constexpr int32_t kRearPageNumber = 5;

// Includes 131, so a caller that wants to open a screen must exclude that one itself.
bool IsFrontPanel(uint8_t source) {
    return source >= kFrontPanelFirst && source <= kFrontPanelLast;
}

CSystemData* Root() {
    return GetSystemDataPointer();
}

// The settings the home menu looks at, read together under the protocol lock.
struct Status {
    uint32_t sys = 0;
    uint32_t device = 0;
    uint32_t mpu = 0;
    uint8_t front = 0;
    uint8_t rear = 0;
    uint8_t mediaState = 0;
    uint16_t bt = 0;
};

// Takes no lock itself: the caller must hold the protocol lock. The overload without arguments
// takes it.
Status ReadStatus(const SYSTEM_SETTINGS& s) {
    Status st;
    st.sys = s.dwSysStatus;
    st.device = s.dwDeviceStatus;
    st.mpu = s.dwMpuStatus;
    st.front = s.byFrontSource;
    st.rear = s.byRearSource;
    st.mediaState = s.byMediaState;
    st.bt = s.wBTSettings;
    return st;
}

Status ReadStatus() {
    CProtocol* protocol = RootProtocol();
    // Without a protocol all fields are 0, which reads as no source and no device.
    if (!protocol) return {};
    platform::os::LockGuard guard(protocol->m_csLock);
    return ReadStatus(protocol->m_SysSettings);
}

// The kind is a three-bit field, 0 to 7, inside the status word.
uint8_t RearKind(uint32_t device) {
    return static_cast<uint8_t>((device >> kDevRearKindShift) & 7u);
}
uint8_t HostFrontKind(uint32_t mpu) {
    return static_cast<uint8_t>((mpu >> kMpuFrontKindShift) & 7u);
}

// The rear port must report the player, and the host must see it as either of its two kinds; one
// side alone is not enough.
bool DockedPlayerPresent(const Status& st) {
    const uint8_t host = HostFrontKind(st.mpu);
    return RearKind(st.device) == kDeviceKindiPod && (host == kDeviceKindiPod || host == kDeviceKindPandora);
}

// --- calls into the UI manager and the library ---

uint8_t DefaultView() {
    // 0 stands both for no UI and for no source yet; callers treat the two alike.
    return g_pUI ? g_pUI->DefaultView : 0;
}

void Beep(uint8_t kind) {
    if (g_pUI) g_pUI->TxBeep(kind);
}

void OpenScreen(uint8_t id) {
    if (g_pUI) g_pUI->OpenUIView(id);
}

void AudioOff(uint32_t ctrl) {
    if (g_pUI) g_pUI->AudioOffProc(ctrl);
}

bool NaviAvailable() {
    return g_pUI && g_pUI->IsNaviAvailable();
}

bool BTAudioSupported() {
    return g_pUI && g_pUI->GetBTServiceSupport() != 0;
}

// CiPodData::OnOpeniPodRearVideo: false when the docked player cannot show its video on the rear zone.
bool OpenDockedRearVideo() {
    CSystemData* root = Root();
    // With no player object there is nothing to refuse the video, so the answer is true.
    if (!root || !root->m_piPodData) return true;
    return root->m_piPodData->OnOpeniPodRearVideo() != 0;
}

void CloseDockedRearVideo() {
    CSystemData* root = Root();
    if (!root || !root->m_piPodData) return;
    root->m_piPodData->OnCloseiPodRearVideo();
}

// One request carries both zones. A caller that wants to change one zone must pass the present
// source of the other, or it would be switched too.
void Request(uint8_t front, uint8_t rear) {
    if (CProtocol* protocol = RootProtocol()) protocol->TxMcuSourceReq(front, rear);
}

uint8_t RearSourceNow() {
    CProtocol* protocol = RootProtocol();
    return protocol ? protocol->GetRearSource() : 0;
}

// Clears, then sets bits of one status word of SYSTEM_SETTINGS under the protocol lock.
void ChangeBits(uint32_t SYSTEM_SETTINGS::*word, uint32_t clear, uint32_t set) {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return;
    platform::os::LockGuard guard(protocol->m_csLock);
    uint32_t& w = protocol->m_SysSettings.*word;
    // Clears before it sets, so a bit named in both masks ends up set.
    w = (w & ~clear) | set;
}

void QueueHomeEvent() {
    QueueMenuEvent(kProgramHome);
}

// Leaving the SD card: the media player must leave its loading and control mode first.
void MediaExitStep(uint8_t id) {
    const Status st = ReadStatus();
    // Nothing is done unless the card plays in front, or when the new program is the card itself
    // or the telephone, or while the media state is not 0.
    if (st.front != kSourceSd || id == kSourceSd || id == kSourceTelephone || st.mediaState != 0) return;
    SetNeedQuitLoadingMode(1);
    ExitMediaControlMode(1);
}

// --- availability ---

enum class Need : uint8_t {
    DeviceBit,  // a bit of dwDeviceStatus
    MpuBit,     // a bit of dwMpuStatus
    BTSetting,  // Bluetooth switched on in the settings
    RearUsb,    // a USB device on the rear port
    iPod,       // a docked player on both the rear port and the host
    Navi,
    Pandora,  // Pandora switched on and a docked player
    BTAudio,  // the Bluetooth view and a link that offers audio
};

// bit counts for the two bit needs alone. blockedFronts tells how many places of blockedFront are
// valid.
struct Availability {
    uint8_t id;
    Need need;
    uint8_t bit;
    // Front sources with which the program cannot also play on the rear zone.
    uint8_t blockedFronts;
    uint8_t blockedFront[2];
};

// Programs without an entry are always available.
constexpr Availability kAvailability[] = {
    {1, Need::DeviceBit, 1, 2, {3, 4}}, {2, Need::MpuBit, 30, 0, {}},   {3, Need::DeviceBit, 20, 2, {1, 4}},
    {4, Need::RearUsb, 0, 2, {1, 3}},   {6, Need::DeviceBit, 4, 0, {}}, {15, Need::BTSetting, 0, 0, {}},
    {16, Need::iPod, 0, 0, {}},         {18, Need::Navi, 0, 0, {}},     {20, Need::DeviceBit, 0, 0, {}},
    {22, Need::Pandora, 0, 0, {}},      {24, Need::BTAudio, 0, 0, {}},
};

// Called with the protocol lock held and a status read under that same lock, so it must not read
// the status again.
bool Meets(const Availability& a, const Status& st, CProtocol& protocol) {
    switch (a.need) {
        case Need::DeviceBit:
            // Program 1 uses bit 1: a status word of 2 shifted right by 1 gives 1, so it is
            // available.
            return (st.device >> a.bit) & 1u;
        case Need::MpuBit:
            return (st.mpu >> a.bit) & 1u;
        case Need::BTSetting:
            return st.bt & kBTEnabled;
        case Need::RearUsb:
            return RearKind(st.device) == kDeviceKindUsb;
        case Need::iPod:
            return DockedPlayerPresent(st);
        case Need::Navi:
            return NaviAvailable();
        case Need::Pandora:
            // The setting alone is not enough: the docked player must be present as for program
            // 16.
            return protocol.IsPandoraSettingOn() && DockedPlayerPresent(st);
        case Need::BTAudio:
            return BTAudioSupported();
    }
    return false;
}

// --- opening ---

enum class Opening : uint8_t {
    Other,         // like a source: asked for on the front zone
    None,          // 0
    Source,        // through RequestSource
    NotOpenable,   // 14
    iPod,          // 16
    Camera,        // 17
    Navi,          // 18
    ScreenOnOpen,  // a system screen, opened with act 1
    Screen,        // a system screen, opened whatever act is
    FrontPage,     // 66
    RearPage,      // 67
    RearOff,       // 68
    Home,          // 70
    DisplayOff,    // 94
    FrontPanel,    // 96
};

// Both ends belong to the range.
struct ProgramOpening {
    uint8_t first;
    uint8_t last;
    Opening opening;
};

// The ranges do not overlap, so their order does not matter. Ids in the gaps, such as 5, 6, 15, 22
// and 24, become Opening::Other and are requested on the front zone.
constexpr ProgramOpening kOpenings[] = {
    {0, 0, Opening::None},           {1, 4, Opening::Source},         {8, 8, Opening::Source},
    {11, 13, Opening::Source},       {14, 14, Opening::NotOpenable},  {16, 16, Opening::iPod},
    {17, 17, Opening::Camera},       {18, 18, Opening::Navi},         {19, 19, Opening::ScreenOnOpen},
    {66, 66, Opening::FrontPage},    {67, 67, Opening::RearPage},     {68, 68, Opening::RearOff},
    {69, 69, Opening::ScreenOnOpen}, {70, 70, Opening::Home},         {71, 71, Opening::ScreenOnOpen},
    {72, 72, Opening::Screen},       {73, 76, Opening::ScreenOnOpen}, {78, 79, Opening::ScreenOnOpen},
    {85, 86, Opening::ScreenOnOpen}, {87, 87, Opening::Screen},       {88, 88, Opening::ScreenOnOpen},
    {89, 89, Opening::Screen},       {94, 94, Opening::DisplayOff},   {96, 96, Opening::FrontPanel},
};

Opening OpeningOf(uint8_t id) {
    for (const ProgramOpening& o : kOpenings) {
        if (id >= o.first && id <= o.last) return o.opening;
    }
    return Opening::Other;
}

}  // namespace

// --- the view ---

HomeView::HomeView() {
    s_rearPage = 0;
    s_layout = HOME_LAYOUT_RECORD{};
    // A layout that cannot be loaded is rebuilt from the defaults and saved, so the next start can
    // load it.
    if (!LoadHomeLayout(s_layout)) ResetLayout();
}

void HomeView::OpenView() {
    CSystemData::WriteLog("HomeView::OpenView.\n");
    UI::ViewSendMessage(kMsgHomeRefresh, 255, 255, 0);
}

void HomeView::CloseView() {
    CSystemData::WriteLog("HomeView::CloseView.");
    UI::ViewSendMessage(kMsgHomeRefresh, 0, 0, 0);
}

// Passes the key on to the current source's view and answers 1 in every case, also when there is
// no UI, no source or no view for it.
BOOL HomeView::KeyHandle(KeyCode key, KeyState state) {
    // The layout hears of the key only when a source view took it.
    if (!g_pUI || g_pUI->DefaultView == 0) return 1;
    ViewBase* source = g_pUI->GetSourceView(g_pUI->DefaultView);
    if (!source) return 1;
    source->KeyHandle(key, state);
    UI::ViewSendMessage(kMsgHomeKey, key, state, 0);
    return 1;
}

// --- availability, opening, rear rotation ---

BOOL HomeView::IsProgramAvailable(uint8_t id, BOOL forRear) {
    const auto* entry = std::find_if(std::begin(kAvailability), std::end(kAvailability),
                                     [id](const Availability& a) { return a.id == id; });
    // Answered before the protocol is looked up, so programs without an entry count as available
    // even without a protocol.
    if (entry == std::end(kAvailability)) return 1;
    CProtocol* protocol = RootProtocol();
    if (!protocol) return 0;
    platform::os::LockGuard guard(protocol->m_csLock);  // the whole test sees one state
    const Status st = ReadStatus(protocol->m_SysSettings);
    if (!Meets(*entry, st, *protocol)) return 0;
    if (forRear) {
        for (uint8_t i = 0; i < entry->blockedFronts; ++i) {
            // Program 1 for the rear zone is refused while program 3 or 4 plays in front; program
            // 2 has no such limit.
            if (st.front == entry->blockedFront[i]) return 0;
        }
    }
    return 1;
}

// Returns whether the program can be opened; act tells a probe from a real opening. A probe is not
// free of effects: ids 66 and 67 still switch the page, the Screen ids still open, and 94 still
// toggles the display.
BOOL HomeView::OpenProgram(int id, int act) {
    const bool open = act != kProgramProbe;
    // One snapshot for the decisions below. Where a step needs the rear source as it is at that
    // moment, it is read again.
    const Status st = ReadStatus();
    // A number that is no program id cannot be opened.
    if (id < 0 || id > 255) {
        if (!open) Beep(kBeepRefused);
        return 0;
    }
    auto program = static_cast<uint8_t>(id);
    // With the HD tuner present, program 5 is treated as 6 from here on, including its
    // availability test, which then needs device bit 4.
    if (program == kSourceRadio && (st.device & kDevHdPresent)) program = kSourceHdRadio;
    BOOL avail = IsProgramAvailable(program, 0);

    switch (OpeningOf(program)) {
        case Opening::None:
            // Leaves without a beep, also on a probe.
            return avail;
        case Opening::Source:
            if (avail) {
                RequestSource(act, program);
            } else {
                Beep(kBeepRefused);
            }
            break;
        case Opening::NotOpenable:
            // Turned to 0 so that a probe ends in the refusing beep; opening it does nothing.
            avail = 0;
            break;
        case Opening::iPod:
            if (!open) break;
            // Rear zone branch: the rear page is shown and the call did not come from a short cut.
            if (s_rearPage && !s_shortCutEntry) {
                if (st.front == kSourceiPod) {
                    // The player already plays in front, so both zones share it and no separate
                    // rear video is opened.
                    Request(kSourceiPod, kSourceiPod);
                } else if (st.front == kSourcePandora) {
                    // Pandora in front also depends on the docked player, so the player is not
                    // given to the rear zone as well.
                    avail = 0;
                    Beep(kBeepRefused);
                } else {
                    // The front source stays. If the video cannot be opened, the answer becomes 0,
                    // but the source request has already gone out.
                    Request(st.front, kSourceiPod);
                    if (!OpenDockedRearVideo()) avail = 0;
                }
            } else {
                OpenScreen(kSourceiPod);
                // Front zone: the rear source is passed on unchanged.
                Request(kSourceiPod, RearSourceNow());
            }
            break;
        case Opening::Camera:
            if (!open) {
                // A probe reports whether there is a camera signal. Opening by hand does not ask
                // for one.
                avail = (st.device & kDevCameraSignal) ? 1 : 0;
                break;
            }
            // Set before the request, so the manual mark is already there when the source changes.
            ChangeBits(&SYSTEM_SETTINGS::dwSysStatus, 0, kSysCameraManual);
            Request(kSourceCamera, st.rear);
            break;
        case Opening::Navi:
            if (!open) {
                avail = NaviAvailable() ? 1 : 0;
                break;
            }
            if (!NaviAvailable()) {
                Beep(kBeepRefused);
                // The beep is given here because the one at the end is for probes; returning now
                // also keeps a probe from beeping twice.
                return 0;
            }
            // The marker is asked for only when navigation is not yet running and its view exists.
            if (!(st.sys & kSysNaviRunning) && g_pUI && g_pUI->m_pNaviView) {
                if (NaviView* navi = g_pUI->NaviObject()) navi->SetShowMarker(1);
            }
            Beep(kBeepAccepted);
            Request(kSourceNavi, st.rear);
            break;
        case Opening::ScreenOnOpen:
            if (open) OpenScreen(program);
            break;
        case Opening::Screen:
            OpenScreen(program);
            break;
        case Opening::FrontPage:
            s_rearPage = 0;
            break;
        case Opening::RearPage:
            s_rearPage = 1;
            break;
        case Opening::RearOff:
            if (RearSourceNow() == kSourceiPod) CloseDockedRearVideo();
            // With no source in front the radio is requested there; otherwise the front source
            // stays. The 0 switches the rear zone off.
            if (open) Request(DefaultView() == 0 ? kSourceRadio : st.front, 0);
            break;
        case Opening::Home:
            if (g_pUI && g_pUI->IsSourceSwitchBlocked(0, kProgramHome)) {
                Beep(kBeepRefused);
                return 0;
            }
            // A real opening queues the event in any case; a probe does so unless the home screen
            // is already shown.
            if (open || !g_pUI || g_pUI->ViewID != kProgramHome) QueueHomeEvent();
            break;
        case Opening::DisplayOff:
            // The program is a toggle: the flag tells which way to go. Switching back on also
            // reports the status to the MCU and has the home icons refreshed.
            if (st.mpu & kMpuDisplayOff) {
                ChangeBits(&SYSTEM_SETTINGS::dwMpuStatus, kMpuDisplayOff, 0);
                AudioOff(0);
                if (CProtocol* protocol = RootProtocol()) protocol->TxMpuDeviceStatusRep();
                UI::ViewSendMessage(kMsgHomeRefresh, 255, 255, 0);
            } else {
                ChangeBits(&SYSTEM_SETTINGS::dwMpuStatus, 0, kMpuDisplayOff);
                AudioOff(1);
                OpenScreen(kProgramDisplayOff);
            }
            break;
        case Opening::FrontPanel:
            if (!open) break;
            // Reopens the screen of the front-panel source in use, if it has one. The key request
            // below is sent either way.
            if (const uint8_t source = DefaultView(); IsFrontPanel(source) && source != kFrontPanelNoScreen) {
                OpenScreen(source);
            }
            if (CProtocol* protocol = RootProtocol()) protocol->TxMcuKeyReq(kFrontPanelKey, 0);
            break;
        case Opening::Other:
            if (!open) break;
            if (!avail) {
                Beep(kBeepRefused);
                break;
            }
            // Program is already the current source, so its screen is opened directly instead of
            // relying on the request.
            if (DefaultView() == program) OpenScreen(program);
            Request(program, ReadStatus().rear);
            MediaExitStep(program);
            break;
    }
    // Real openings beep in their own branches; this one gives a probe its answer as a sound.
    if (!open) Beep(avail ? kBeepAccepted : kBeepRefused);
    return avail;
}

// Expects the caller to have checked availability, and answers 1 in every case. The media exit
// step runs for a probe too.
BOOL HomeView::RequestSource(int act, uint8_t id) {
    const bool open = act != kProgramProbe;
    MediaExitStep(id);
    if (s_rearPage && !s_shortCutEntry) {
        // The docked player's video must be closed before another source takes over the rear zone.
        if (RearSourceNow() == kSourceiPod) CloseDockedRearVideo();
        // With no source in front, id goes to both zones: id 3 sends (3, 3). With source 5 in
        // front it sends (5, 3).
        if (open) Request(DefaultView() == 0 ? id : ReadStatus().front, id);
    } else if (open) {
        Request(id, ReadStatus().rear);
        if (DefaultView() == id) OpenScreen(id);
    }
    return 1;
}

BOOL HomeView::ShortCutEntrySource(uint8_t id) {
    // Checked before the flag is set, so a refused short cut leaves no state behind.
    if (g_pUI && g_pUI->IsSourceSwitchBlocked(0, id)) {
        Beep(kBeepRefused);
        return 0;
    }
    s_shortCutEntry = 1;
    const BOOL result = OpenProgram(id, kProgramOpen);
    // Must be cleared right after the call, or later choices on the rear page would go to the
    // front zone.
    s_shortCutEntry = 0;
    return result;
}

// Steps through the rear list in a circle. With 1, 4, 12, 13, 68 and a count of 5, current 1 gives
// 4. Current 0 is looked up as 68, the last entry, and wraps to 1.
uint8_t HomeView::GetNextRearSource(uint8_t current) {
    const bool dockedRear = RearKind(ReadStatus().device) == kDeviceKindiPod;
    uint8_t c = current == 0 ? kProgramRearOff : current;
    // A docked player on the rear port stands in the list as the rear USB icon.
    if (dockedRear && c == kSourceiPod) c = kSourceRearUsb;
    const uint8_t* rear = s_layout.List(kHomeRearList);
    // The count was clamped to the list when the record was loaded; clamp again for a record built
    // here, so that the search never leaves the list.
    const unsigned count =
        std::min<unsigned>(s_layout.abyCount[kHomeRearList], kHomeListPlaces[kHomeRearList].slots);
    // Stays 0 when the current source is not in the list or the count is 0, so the rotation starts
    // at the first slot.
    unsigned next = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (rear[i] == c) {
            next = i + 1 < count ? i + 1 : 0;
            break;
        }
    }
    const uint8_t entry = rear[next];
    // Turns the list's id for "off" back into source 0, the reverse of the step at the top.
    if (entry == kProgramRearOff) return 0;
    // The reverse of the lookup above: with a docked player, the list's 4 is answered as 16, so
    // current 1 gives 16 and current 16 gives 12.
    if (entry == kSourceRearUsb && dockedRear) return kSourceiPod;
    return entry;
}

BOOL HomeView::ResetLayout() {
    BuildHomeLayoutDefaults(s_layout, Root());
    // The layout in memory is already the new one even when saving fails; the answer tells only
    // about the saving.
    return SaveHomeLayout(s_layout);
}

// --- the layout's questions and edits ---

int32_t HomeView::GetProgramTotal(int32_t rear) {
    const HomeList list = rear ? kHomeRearList : kHomeFrontList;
    const uint8_t* ids = s_layout.List(list);
    // Counts the filled slots instead of using abyCount, which edits do not update. The built-in
    // front list gives 14.
    return static_cast<int32_t>(
        std::count_if(ids, ids + kHomeListPlaces[list].slots, [](uint8_t id) { return id != 0; }));
}

uint8_t HomeView::GetIDByIndex(int32_t slot) {
    // A slot outside 0 to 49 answers 0, the same as an empty slot.
    return slot >= 0 && slot < static_cast<int32_t>(kHomeSlotCount) ? s_layout.abySlot[slot] : 0;
}

// Answers the position within the page, not the slot. On the rear page the search runs over slots
// 20 to 49, thus also over the custom and short-cut lists: an id in slot 31 gives 11.
int32_t HomeView::GetIdxByID(uint8_t id) {
    const int32_t first = s_rearPage ? kHomeListPlaces[kHomeRearList].firstSlot : 0;
    const int32_t end =
        s_rearPage ? static_cast<int32_t>(kHomeSlotCount) : kHomeListPlaces[kHomeFrontList].slots;
    for (int32_t slot = first; slot < end; ++slot) {
        // The first match wins when an id stands in several lists. Id 0 finds the first empty
        // slot.
        if (s_layout.abySlot[slot] == id) return slot - first;
    }
    return -1;
}

void HomeView::SaveHomePos(uint8_t a, uint8_t b) {
    if (a == b) return;
    // The front page holds slots 0 to 19; the rear page reaches from slot 20 to the end of the record.
    const unsigned base = s_rearPage ? kHomeListPlaces[kHomeRearList].firstSlot : 0;
    // The highest position on the page: 50 - 1 - 20 = 29 for the rear page, 19 for the front. A
    // larger position is cut to it, so 40 on the rear page means slot 49.
    const unsigned last = s_rearPage ? kHomeSlotCount - 1 - base : kHomeListPlaces[kHomeFrontList].slots - 1u;
    std::swap(s_layout.abySlot[base + std::min<unsigned>(a, last)],
              s_layout.abySlot[base + std::min<unsigned>(b, last)]);
    SaveHomeLayout(s_layout);
}

// Takes index in two forms: 0 to 9 is a place in the short-cut list, 40 to 49 the slot itself, so
// 3 and 43 both write slot 43. Any other index changes nothing, but the layout is still saved.
BOOL HomeView::SaveShortCutPos(uint8_t index, uint8_t id) {
    const HomeListPlace shortCut = kHomeListPlaces[kHomeShortCutList];
    if (index < shortCut.slots) {
        s_layout.abySlot[shortCut.firstSlot + index] = id;
    } else if (index >= shortCut.firstSlot && index < shortCut.firstSlot + shortCut.slots) {
        s_layout.abySlot[index] = id;
    }
    return SaveHomeLayout(s_layout);
}

uint8_t HomeView::GetFocusPro(int32_t rear) {
    const Status st = ReadStatus();
    if (!s_rearPage && rear == 0) {
        // Tested before the display flag, so a front-panel source keeps its icon in focus even
        // with the display off.
        if (IsFrontPanel(st.front)) return kProgramFrontPanel;
        if (st.mpu & kMpuDisplayOff) return kProgramDisplayOff;
        return st.front;
    }
    // The rear zone at 0 puts the focus on the "off" icon.
    return st.rear == 0 ? kProgramRearOff : st.rear;
}

int32_t HomeView::GetFocusPage() {
    if (s_rearPage) return kRearPageNumber;
    // No source yet is no icon: an empty slot is not the source's page.
    const uint8_t source = DefaultView();
    if (source == kProgramNone) return kFirstFrontPage;
    const uint8_t* front = s_layout.List(kHomeFrontList);
    const uint8_t* end = front + kHomeListPlaces[kHomeFrontList].slots;
    const uint8_t* found = std::find(front, end, source);
    if (found == end) return kFirstFrontPage;
    // Whole division gives the page: an icon at place 7 is on 7 / 6 = 1, plus 2, so page 3.
    return static_cast<int32_t>(found - front) / kIconsPerPage + kFirstFrontPage;
}

// Answers for any program icon: 2 when it is the current source of the page's zone, 1 when it is
// available, 0 when it is not.
int32_t HomeView::GetHomeBTStatus(int32_t id) {
    constexpr int32_t kCurrent = 2;
    const Status st = ReadStatus();
    if (s_rearPage) {
        // Source 0 in the rear zone makes the "off" icon the current one. On the front page,
        // below, icon 4 also stands for the docked player.
        if (id == st.rear || (id == kProgramRearOff && st.rear == 0)) return kCurrent;
    } else if (id == st.front || (id == kSourceRearUsb && st.front == kSourceiPod) ||
               (id == kProgramFrontPanel && IsFrontPanel(st.front))) {
        return kCurrent;
    }
    return IsProgramAvailable(static_cast<uint8_t>(id), 0) ? 1 : 0;
}
