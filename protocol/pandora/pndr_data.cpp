/*
 * Keeps the state of a Pandora session and passes requests between the UI, the host and the
 * docking library. OnEnterPndrSource either connects at once or selects the control mode,
 * ReceivediPodReady handles the ready message, and OnPndrConnect starts or ends the connection.
 * Keys pass through a rule table that decides on a tip, an event and an answer. Station records
 * are fetched one at a time on demand, and album art goes to named shared memory. Methods call
 * each other while holding m_lock, so it has to be recursive.
 */
#include "protocol/pandora/pndr_data.h"

#include <algorithm>
#include <cstring>

#include "protocol/ipod/accessory_info.h"
#include "protocol/pandora/pndr_host.h"

using platform::docking::kPndrAlbumArtSize;
using platform::docking::PndrStation;
using platform::os::LockGuard;

namespace {

constexpr uint32_t kScreenWidth = 800;
constexpr uint32_t kScreenHeight = 480;
constexpr uint32_t kSwitchWaitMs = 100;
constexpr uint8_t kSourceiPod = 16;
constexpr uint8_t kFunctionPandora = 1;
// SelectMode sends restore when the source is entered or the player reports ready, and release
// when the source is left.
constexpr uint8_t kControlRestore = 2;
constexpr uint8_t kControlRelease = 3;
constexpr uint8_t kiPodOwnControl = 1;

}  // namespace

// A null argument falls back to the library's own object, so the methods use m_calls and m_host
// without testing them.
CPndrData::CPndrData(platform::docking::DockingCalls* calls, PndrHost* host)
    : m_calls(calls ? calls : &platform::docking::LibraryCalls()),
      m_host(host ? host : &PndrHost::Library()) {
    xPndrDataInit();
}

CPndrData::~CPndrData() = default;

// Runs at construction and again on disconnect. The count returns to unknown, so the next
// GetStationTotal asks the player again; the station order, the focus and the playing station are
// not touched here.
void CPndrData::xPndrDataInit() {
    LockGuard lock(m_lock);
    m_track = {};
    m_flags = 0;
    m_list.cachedIndex = 0;
    m_list.cachedCount = 0;
    m_list.count = kPndrUnknownCount;
    m_list.available = false;
    m_mode = {0, 0, kFunctionPandora, 0};
}

// ---------------------------------------------------------------------------------------------
// Notices, flags and state

void CPndrData::Notify(uint32_t message, uint32_t wParam, intptr_t lParam) {
    // The callback is copied once, so the pointer tested is the pointer called even if the member
    // is cleared in between.
    UINotifyCallback notify = m_pfnUINotify;
    if (notify) notify(message, wParam, lParam);
}

void CPndrData::NotifyState(uint8_t state, uint32_t lParam) {
    // Stored before the notice goes out, so a listener that calls GetPndrUIState in response reads
    // the new state.
    SetPndrUIState(state);
    Notify(kPndrNoticeUIState, state, static_cast<intptr_t>(lParam));
}

uint8_t CPndrData::GetPndrUIState() {
    LockGuard lock(m_lock);
    return m_uiState;
}

void CPndrData::SetPndrUIState(uint8_t state) {
    if (state >= kPndrStateCount) return;
    LockGuard lock(m_lock);
    m_uiState = state;
}

bool CPndrData::GetPndrStatusFlag(int flag) {
    // The range check also keeps the shift count valid for the bit mask; the setter has the same
    // guard.
    if (flag < 0 || flag >= kPndrFlagCount) return false;
    LockGuard lock(m_lock);
    return (m_flags >> flag & 1u) != 0;
}

void CPndrData::SetPndrStatusFlag(int flag, bool on) {
    if (flag < 0 || flag >= kPndrFlagCount) return;
    LockGuard lock(m_lock);
    if (on)
        m_flags |= 1u << flag;
    else
        m_flags &= ~(1u << flag);
}

platform::docking::SelectedMode CPndrData::GetSelectedMode() {
    LockGuard lock(m_lock);
    return m_mode;
}

int CPndrData::PndrMessageRegistor(platform::win::WindowHandle window, uint32_t base, uint32_t count) {
    // The window must reserve at least kPndrMessageCount consecutive message ids. They are
    // assigned in order, so ids[0] is base and ids[2] is base + 2.
    if (count < platform::docking::kPndrMessageCount || !window) return 0;
    platform::docking::PndrMessages messages;
    for (uint32_t i = 0; i < platform::docking::kPndrMessageCount; ++i) messages.ids[i] = base + i;
    const auto bytes = messages.Encode();
    m_calls->PndrInitialize(window, bytes.data());
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Station list

uint16_t CPndrData::GetStationTotal() {
    LockGuard lock(m_lock);
    // The library is asked only while the count is unknown. A failed call leaves it unknown, so
    // the next caller tries again.
    if (m_list.count == kPndrUnknownCount) {
        uint16_t count = 0;
        if (m_calls->GetPndrStationCount(&count) == 0) m_list.count = count;
    }
    return m_list.count;
}

uint8_t CPndrData::GetStationOrder() {
    LockGuard lock(m_lock);
    // Fetched once and then kept, like the station count; a failed read is retried on the next
    // call.
    if (m_list.order == kPndrUnknownOrder) {
        uint8_t order = 0;
        if (m_calls->GetPndrStationOrder(&order) == 0) m_list.order = order;
    }
    return m_list.order;
}

// The library answers 0 for success and this class answers 1. The cached order is not changed
// here; OnGotoStationList reads it afresh.
int CPndrData::OnSetStationOrder(uint8_t order) {
    return m_calls->SetPndrStationOrder(order) == 0 ? 1 : 0;
}

uint8_t CPndrData::GetStationFocus() {
    LockGuard lock(m_lock);
    return m_focus;
}

void CPndrData::SetStationFocus(uint8_t index) {
    LockGuard lock(m_lock);
    m_focus = index;
}

void CPndrData::OnGotoStationList() {
    // Both values are copied out under the lock so that the notice below runs after this method
    // has released it.
    uint8_t order = 0;
    bool available = false;
    {
        LockGuard lock(m_lock);
        // Called for its side effect of filling m_list.count; the result is not needed.
        GetStationTotal();
        // Unlike GetStationOrder, this asks the player even when an order is cached, and a failed
        // read keeps the old one.
        uint8_t read = 0;
        if (m_calls->GetPndrStationOrder(&read) == 0) m_list.order = read;
        // Drops the cached station, so the next item request goes to the player again.
        m_list.cachedCount = 0;
        order = m_list.order;
        available = m_list.available;
    }
    NotifyState(available ? kPndrStateStationList : kPndrStateWaitList, order);
}

bool CPndrData::xCacheStation(uint16_t index) {
    LockGuard lock(m_lock);
    // The lower bound is tested first, so the subtraction cannot go negative. With cachedIndex 5
    // and cachedCount 1, only index 5 is a hit.
    if (m_list.cachedCount != 0 && index >= m_list.cachedIndex &&
        index - m_list.cachedIndex < m_list.cachedCount)
        return true;
    // Invalidated before the call because the buffers may be overwritten even when the read fails.
    m_list.cachedCount = 0;
    uint8_t* buffers[kStationBuffers];
    for (uint32_t i = 0; i < kStationBuffers; ++i) buffers[i] = m_list.buffers[i].data();
    uint16_t read = 0;
    if (m_calls->GetPndrStationItems(index, 1, buffers, &read) != 0 || read == 0) return false;
    // The player may claim more than was asked: only the one asked for was read.
    m_list.cachedIndex = index;
    m_list.cachedCount = 1;
    return true;
}

const char16_t* CPndrData::GetStationItemName(uint16_t index) {
    GetStationTotal();
    LockGuard lock(m_lock);
    // The lock is held from the fetch through the decode, so another thread cannot replace the
    // cached record in between.
    if (!xCacheStation(index)) return nullptr;
    m_list.name = PndrStation::Decode(m_list.buffers[index - m_list.cachedIndex].data()).name;
    // Points into m_list.name, so the text is good only until the next call replaces it.
    return m_list.name.c_str();
}

uint8_t CPndrData::GetStationItemFlags(uint16_t index) {
    const uint16_t total = GetStationTotal();
    // An index past a known total falls back to the first station: with 10 stations, index 12
    // reads the flags of station 0. While the total is unknown, the index is used as given.
    if (total != kPndrUnknownCount && index >= total) index = 0;
    LockGuard lock(m_lock);
    if (!xCacheStation(index)) return 0;
    return PndrStation::Decode(m_list.buffers[index - m_list.cachedIndex].data()).flags;
}

const char16_t* CPndrData::GetActiveStationName() {
    LockGuard lock(m_lock);
    // Null stands for no playing name. Otherwise the pointer refers to the stored name itself and
    // is valid only while that name is unchanged.
    return m_list.playing.name.empty() ? nullptr : m_list.playing.name.c_str();
}

uint8_t CPndrData::GetActiveStationFlags() {
    LockGuard lock(m_lock);
    return m_list.playing.flags;
}

uint16_t CPndrData::GetPlayingStationIndex() {
    LockGuard lock(m_lock);
    return m_list.playing.index;
}

// ---------------------------------------------------------------------------------------------
// Track

#define TK58_PNDR_GETTER(type, name, expr) \
    type CPndrData::name() {               \
        LockGuard lock(m_lock);            \
        return expr;                       \
    }
// Each generated getter returns its value as a copy made under the lock. Those that read m_track
// see a cleared track after xPndrDataInit.
TK58_PNDR_GETTER(uint16_t, GetTrackCurrTime, m_track.elapsed)
TK58_PNDR_GETTER(uint16_t, GetTrackTotalTime, m_track.duration)
TK58_PNDR_GETTER(uint8_t, GetTrackFlags, m_track.trackFlags)
TK58_PNDR_GETTER(uint8_t, GetTrackUserFlags, m_track.userFlags)
TK58_PNDR_GETTER(uint8_t, GetPlayingTrackRating, m_track.rating)
TK58_PNDR_GETTER(uint8_t, GetPlayStatus, m_playStatus)
#undef TK58_PNDR_GETTER

const char16_t* CPndrData::GetTrackID3(uint8_t kind) {
    if (kind > 2) return nullptr;
    LockGuard lock(m_lock);
    if (m_track.texts[kind].empty()) return nullptr;
    // Each kind has its own copy, so the returned pointer outlives a change of track and is
    // replaced only by a later call for the same kind.
    m_texts[kind] = m_track.texts[kind];
    return m_texts[kind].c_str();
}

// ---------------------------------------------------------------------------------------------
// Keys

namespace {

constexpr uint32_t kNoTip = 0xFFFFFFFF;

// What a key does: the tip shown first (kNoTip none), whether its event is sent, the answer when not.
struct KeyDecision {
    uint32_t tip;
    bool send;
    int answer;
};
constexpr KeyDecision kSend{kNoTip, true, 0};
constexpr KeyDecision kRefuse{kNoTip, false, 0};
constexpr KeyDecision RefuseWith(uint32_t tip) {
    return {tip, false, 0};
}

}  // namespace

// Nested in CPndrData so that the decide functions can reach private members such as m_host. Each
// one receives a copy of the table's event and may replace it, as PlayPause does.
struct CPndrData::KeyRule {
    uint8_t key;
    uint8_t event;
    KeyDecision (*decide)(CPndrData& d, uint8_t* event);

    // Any play status other than 2 sends event 2, even during telephone audio. At status 2 the
    // table's event 1 is sent, but telephone audio refuses it.
    static KeyDecision PlayPause(CPndrData& d, uint8_t* event) {
        if (d.GetPlayStatus() != 2) {
            *event = 2;
            return kSend;
        }
        return d.m_host->TelephoneAudio() ? kRefuse : kSend;
    }
    static KeyDecision Skip(CPndrData& d, uint8_t*) {
        // During telephone audio the key answers 1 although nothing is sent. Otherwise track flag
        // 0x02 decides between sending with tip 2 and refusing with tip 14.
        if (d.m_host->TelephoneAudio()) return {kNoTip, false, 1};
        return (d.GetTrackFlags() & 0x02) ? KeyDecision{2, true, 0} : RefuseWith(14);
    }
    static KeyDecision Rate(CPndrData& d, uint8_t*) {
        // Needs track flag 0x01 set and station flag 0x02 clear: track flags 0x01 with station
        // flags 0x02 are refused with tip 14.
        return (d.GetTrackFlags() & 0x01) && !(d.GetActiveStationFlags() & 0x02) ? kSend : RefuseWith(14);
    }
    static KeyDecision Always(CPndrData&, uint8_t*) { return kSend; }
    static KeyDecision Key7(CPndrData& d, uint8_t*) {
        if (!d.m_pfnUINotify) return kRefuse;
        // The user flag is tested before the track flag, so a track with user flag 0x01 gives tip
        // 19 even if track flag 0x04 is clear.
        if (d.GetTrackUserFlags() & 0x01) return RefuseWith(19);
        return (d.GetTrackFlags() & 0x04) ? kSend : RefuseWith(14);
    }
    // Same order of tests as Key7, with user flag 0x02 and tip 18, but it does not depend on a UI
    // callback.
    static KeyDecision Key8(CPndrData& d, uint8_t*) {
        if (d.GetTrackUserFlags() & 0x02) return RefuseWith(18);
        return (d.GetTrackFlags() & 0x04) ? kSend : RefuseWith(14);
    }
    // The list is opened locally and no event is sent, so the 0 in this key's table row never
    // reaches the library.
    static KeyDecision StationList(CPndrData& d, uint8_t*) {
        d.OnGotoStationList();
        return {kNoTip, false, 1};
    }
};

int CPndrData::SendEvent(uint8_t event, uint32_t value) {
    return m_calls->DoPndrEventControl(event, value) == 0 ? 1 : 0;
}

int CPndrData::OnPndrKeyControl(uint8_t key, uint32_t value) {
    // Key and event numbers differ in places: keys 1 and 2 share one rule, and key 10 sends event
    // 9. A key without a row answers 0.
    static constexpr KeyRule kKeys[] = {
        {1, 1, &KeyRule::PlayPause}, {2, 1, &KeyRule::PlayPause}, {3, 3, &KeyRule::Skip},
        {4, 4, &KeyRule::Rate},      {5, 5, &KeyRule::Rate},      {6, 6, &KeyRule::Always},
        {7, 7, &KeyRule::Key7},      {8, 8, &KeyRule::Key8},      {9, 0, &KeyRule::StationList},
        {10, 9, &KeyRule::Always},
    };
    if (!Ready()) return 0;
    for (const KeyRule& rule : kKeys) {
        if (rule.key != key) continue;
        uint8_t event = rule.event;
        const KeyDecision d = rule.decide(*this, &event);
        // The tip is shown before the event is sent, so it appears even if the library then
        // rejects the event.
        if (d.tip != kNoTip) Tip(d.tip);
        return d.send ? SendEvent(event, value) : d.answer;
    }
    return 0;
}

int CPndrData::OnNewPndrStation(uint8_t kind) {
    // The count is read first: while it is unknown (0xFFFF) it must not read as full.
    const uint16_t total = GetStationTotal();
    if (total != kPndrUnknownCount && total >= platform::docking::kPndrMaxStations) {
        Tip(9);
        return 0;
    }
    return m_calls->PndrCreateNewStation(kind) == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Entering, leaving, connecting

int CPndrData::SelectMode(uint8_t controlMode) {
    platform::docking::SelectedMode::Bytes bytes;
    {
        LockGuard lock(m_lock);
        m_mode.functionType = kFunctionPandora;
        m_mode.controlMode = controlMode;
        bytes = m_mode.Encode();
    }
    return m_calls->SelectControlMode(bytes.data()) == 0 ? 1 : 0;
}

int CPndrData::OnEnterPndrSource() {
    m_host->A2dpConnect(false);
    m_host->RefreshIpodVolume();
    m_host->SetIpodFunctionType(kFunctionPandora);
    // Raised before any mode is selected, because ReceivediPodReady selects a mode or shows its
    // tip only while this flag is set.
    SetPndrStatusFlag(kPndrFlagEntered, true);
    m_host->SetAnalogAudio(false);
    SetPndrUIState(kPndrStateEntered);
    if (m_calls->IsReady(kFunctionPandora) != 0) {
        Notify(kPndrNoticeUIState, kPndrStateEntered, 0);
        // With the library already ready no mode is selected: a detected player is connected at
        // once, and otherwise the UI is told that there is none.
        if (m_host->MpuDetectediPod()) return OnPndrConnect(1, 0);
        NotifyState(kPndrStateNoPlayer);
        return 0;
    }
    Notify(kPndrNoticeUIState, kPndrStateEntered, 0);
    // Raised by an earlier ready message that reported no Pandora mode; the user gets the tip and
    // no selection is sent.
    if (Flag(kPndrFlagNotPandoraMode)) {
        Tip(13);
        return 0;
    }
    // The player leaves its own control (video out) before it can switch.
    if (m_host->FrontSource() == kSourceiPod && m_host->IpodControlMode() == kiPodOwnControl)
        m_host->Sleep(kSwitchWaitMs);
    return SelectMode(kControlRestore);
}

int CPndrData::OnExitPndrSource(uint8_t next) {
    // Lowered first, so a ready message that arrives during or after the exit no longer selects a
    // mode.
    SetPndrStatusFlag(kPndrFlagEntered, false);
    int answer = 0;
    if (m_calls->IsReady(kFunctionPandora) == 0) {
        {
            LockGuard lock(m_lock);
            // Stored even when the next source is the iPod, where no selection is sent.
            // OnPndrConnect encodes m_mode as it finds it.
            m_mode.controlMode = kControlRelease;
        }
        if (next != kSourceiPod) {
            m_host->A2dpConnect(true);
            answer = SelectMode(kControlRelease);
        }
    }
    SetPndrUIState(kPndrStateEntered);
    return answer;
}

int CPndrData::OnPndrConnect(int connect, platform::win::LParam) {
    {
        LockGuard lock(m_lock);
        m_mode.functionType = kFunctionPandora;
    }
    // A disconnect resets the track, the flags and the list, and it succeeds even if nothing was
    // connected.
    if (!connect) {
        SetPndrStatusFlag(kPndrFlagConnecting, false);
        SetPndrStatusFlag(kPndrFlagReady, false);
        xPndrDataInit();
        return 1;
    }
    // Refuses a second attempt while either the iPod client or this one is still connecting.
    if (m_host->IpodConnecting() || Flag(kPndrFlagConnecting)) return 0;
    const uint8_t module = m_host->Module();
    const uint8_t area = m_host->Area();
    SetPndrStatusFlag(kPndrFlagConnecting, true);
    SetPndrStatusFlag(kPndrFlagReady, false);
    LockGuard lock(m_lock);
    m_list.available = false;
    const auto acc = BuildAccessoryInfo(AccessoryFunction::Pandora, module, area).Encode();
    const auto mode = m_mode.Encode();
    // A nonzero result means the attempt did not start, so the connecting flag is lowered again;
    // left raised, it would make the next call return 0.
    if (m_calls->Connect(acc.data(), mode.data()) != 0) {
        SetPndrStatusFlag(kPndrFlagConnecting, false);
        return 0;
    }
    // Means only that the attempt has started; the connecting flag stays up until
    // ReceivediPodReady or a disconnect lowers it.
    return 1;
}

void CPndrData::ReceivediPodReady(platform::win::WParam wParam, platform::win::LParam) {
    // Bit 0 must be set for the message to count, and bit 2 reports Pandora mode. A value of 5
    // clears the not-Pandora flag, 1 raises it, and 4 is ignored.
    if ((wParam & 1u) == 0) return;
    // The connection is no longer under way either way: a flag left raised would block the next
    // connect of both clients until the player is removed.
    SetPndrStatusFlag(kPndrFlagConnecting, false);
    if (wParam & 4u) {
        SetPndrStatusFlag(kPndrFlagNotPandoraMode, false);
        // Selects the mode only if the source is still entered; otherwise the cleared flag just
        // lets the next OnEnterPndrSource go ahead.
        if (Flag(kPndrFlagEntered)) SelectMode(kControlRestore);
        return;
    }
    SetPndrStatusFlag(kPndrFlagNotPandoraMode, true);
    if (Flag(kPndrFlagEntered)) Tip(13);
}

// ---------------------------------------------------------------------------------------------
// Album art

int CPndrData::DrawAblumArt(const char16_t* name, uint32_t width, uint32_t height) {
    // A size above 800 x 480 is refused, while a zero width or height stands for the full screen
    // measure.
    if (!name || !*name || width > kScreenWidth || height > kScreenHeight) return 0;
    if (width == 0) width = kScreenWidth;
    if (height == 0) height = kScreenHeight;
    LockGuard lock(m_lock);
    if (!m_artMemory) m_artMemory = std::make_unique<platform::uiengine::NamedSharedMemory>();
    // Four bytes per pixel: 200 x 200 needs 160000 bytes, and the full screen needs 1536000.
    const size_t size = static_cast<size_t>(width) * height * 4;
    // The block stays mapped between draws of the same name and size.
    if (!m_artMemory->Data() || m_artName != name || m_artMemory->Size() != size) {
        // Forgotten before the open, so after a failure the name cannot match and the next draw
        // opens the block again.
        m_artName.clear();
        if (m_artMemory->Open(name, size) == platform::uiengine::NamedSharedMemory::Result::Failed) return 0;
        m_artName = name;
    }
    // Zeroed before every read, so that no earlier picture's tail stays.
    m_artBuffer.assign(kPndrAlbumArtSize, 0);
    uint32_t length = 0;
    // A failed read returns before the copy, so the shared block and m_artLength keep their
    // earlier contents.
    if (m_calls->GetPndrAlbumArtDatas(m_artBuffer.data(), &length) != 0) return 0;
    // The reported length is capped at the buffer size. The copy below does not use it: it takes
    // the whole buffer, zeros included, or as much as a smaller block can hold.
    m_artLength = std::min<uint32_t>(length, static_cast<uint32_t>(kPndrAlbumArtSize));
    // The picture is 200 x 200 at the start of the block; a larger block keeps the rest as it was.
    std::memcpy(m_artMemory->Data(), m_artBuffer.data(), std::min(kPndrAlbumArtSize, m_artMemory->Size()));
    return 1;
}

// Gives the capped length from the last successful read, not the size of the shared block.
uint32_t CPndrData::GetAlbumArtLength() {
    LockGuard lock(m_lock);
    return m_artLength;
}
