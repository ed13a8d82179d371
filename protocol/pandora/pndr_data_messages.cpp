// CPndrData: the docking library's Pandora window messages and the tips they carry.
#include <array>

#include "protocol/pandora/pndr_data.h"

using platform::docking::PndrStation;
using platform::docking::PndrTrackInfo;
using platform::os::LockGuard;
using platform::win::LParam;
using platform::win::WParam;

namespace {

// Stands for "the row ignores the kind". It is negative, so OnTipMessage must test for it before
// it casts the row's kind to unsigned.
constexpr int kAnyKind = -1;
constexpr int kNoUserBit = -1;
// A row with this code changes fields but shows no tip. Code 0 cannot mark that case, because
// OnPlayStatusMessage uses 0 as a real tip.
constexpr uint32_t kNoTipCode = 0xFFFFFFFF;
constexpr uint32_t kTipConnectionEnded = 255;

}  // namespace

// One row of the tip table: a tip message of type and kind (kAnyKind: any) shows code, may raise a
// user-flag bit and may take the kind as the track's rating. The first matching row applies.
struct CPndrData::TipRule {
    uint32_t type;
    int kind;
    uint32_t code;
    // Bit number in the track's user flags, not a mask: 0 sets 0x01 and 1 sets 0x02.
    int userBit;
    bool rating;
};

// Uses the index as the position in the handler table and returns 1 when a handler ran, or 0 for
// an index past the table.
int CPndrData::AnalyzedWndMessage(uint32_t index, WParam wParam, LParam lParam) {
    using Handler = void (*)(CPndrData&, WParam, LParam);
    // The order of the entries is the message numbering, so moving one sends its message to the
    // wrong handler.
    static constexpr std::array<Handler, platform::docking::kPndrMessageCount> kHandlers = {
        [](CPndrData& d, WParam w, LParam) { d.OnConnectionMessage(static_cast<uint32_t>(w)); },
        [](CPndrData& d, WParam w, LParam) { d.OnPlayStatusMessage(static_cast<uint8_t>(w)); },
        [](CPndrData& d, WParam w, LParam) { d.OnTrackMessage(static_cast<uint32_t>(w)); },
        [](CPndrData& d, WParam w, LParam l) {
            d.OnTimeMessage(static_cast<uint32_t>(w), static_cast<uint32_t>(l));
        },
        [](CPndrData& d, WParam w, LParam l) {
            d.OnStationMessage(static_cast<uint32_t>(w), static_cast<uint32_t>(l));
        },
        [](CPndrData& d, WParam w, LParam) { d.Notify(kPndrNotice5, w != 0 ? 2 : 0, 0); },
        [](CPndrData& d, WParam w, LParam l) {
            d.OnTipMessage(static_cast<uint32_t>(w), static_cast<uint32_t>(l));
        },
        [](CPndrData& d, WParam w, LParam l) {
            d.OnStationListMessage(static_cast<uint32_t>(w), static_cast<uint32_t>(l));
        },
    };
    if (index >= kHandlers.size()) return 0;
    kHandlers[index](*this, wParam, lParam);
    return 1;
}

// The two low bits are tested separately. A value of 3 sets the ready flag and still reports the
// end of the connection.
void CPndrData::OnConnectionMessage(uint32_t wParam) {
    SetPndrStatusFlag(kPndrFlagReady, (wParam & 1u) != 0);
    if (wParam & 2u) {
        NotifyState(kPndrStateEnded);
        Tip(kTipConnectionEnded);
    }
}

void CPndrData::OnPlayStatusMessage(uint8_t status) {
    uint8_t state = 0;
    {
        LockGuard lock(m_lock);
        m_playStatus = status;
        // A copy of the state, so that both tip tests below judge the same value even though
        // notices leave in between.
        state = m_uiState;
    }
    const bool ready = Ready();
    if (ready) {
        SetPndrStatusFlag(kPndrFlagNewData, true);
        Notify(kPndrNoticePlayStatus, status, 0);
    }
    // Tips 0 and 1 need a ready connection and a view past the entered state; tips 11 and 10
    // appear only while the connection is not ready. Status 2 in the ended state shows no tip.
    if (status == 1 && ready && state != kPndrStateEntered) Tip(0);
    if (status == 2 && ready && state != kPndrStateEntered && state != kPndrStateEnded) Tip(1);
    if (status == 4 && !ready) Tip(11);
    if (status == 5 && !ready) Tip(10);
}

void CPndrData::OnTrackMessage(uint32_t wParam) {
    if (!Ready()) return;
    uint8_t state = 0;
    {
        LockGuard lock(m_lock);
        PndrTrackInfo::Bytes track{};
        PndrStation::Bytes station{};
        // Zero means success. After a failed read the former track, station and focus stay, but
        // the notice below still leaves.
        if (m_calls->GetPndrPlayingTrackInfo(track.data(), station.data()) == 0) {
            m_track = PndrTrackInfo::Decode(track.data());
            m_list.playing = PndrStation::Decode(station.data());
            m_focus = static_cast<uint8_t>(m_list.playing.index);
        }
        state = m_uiState;
    }
    // In these three states a track message moves the view to now playing. In the others, the
    // station list included, the state stays and only the track notice goes out.
    if (state == kPndrStateEntered || state == kPndrStateNoPlayer || state == kPndrStateEnded)
        NotifyState(kPndrStateNowPlaying);
    else
        Notify(kPndrNoticeTrack, wParam, 0);
    SetPndrStatusFlag(kPndrFlagNewData, true);
}

void CPndrData::OnTimeMessage(uint32_t elapsed, uint32_t duration) {
    {
        // The times are stored even while the connection is not ready; only the notice waits for
        // it.
        LockGuard lock(m_lock);
        m_track.elapsed = static_cast<uint16_t>(elapsed);
        m_track.duration = static_cast<uint16_t>(duration);
    }
    if (Ready()) Notify(kPndrNoticeTime, elapsed, static_cast<intptr_t>(duration));
}

// No notice leaves here, so the lock can cover the whole method.
void CPndrData::OnStationMessage(uint32_t index, uint32_t count) {
    LockGuard lock(m_lock);
    m_list.playing.index = static_cast<uint16_t>(index);
    m_focus = static_cast<uint8_t>(index);
    m_list.count = static_cast<uint16_t>(count);
}

void CPndrData::OnTipMessage(uint32_t type, uint32_t kind) {
    static constexpr TipRule kTips[] = {
        {0, 0, 7, kNoUserBit, false},        {0, 1, 9, kNoUserBit, false},
        {0, 2, 15, kNoUserBit, false},       {0, 4, 17, kNoUserBit, false},
        {0, 5, 17, kNoUserBit, false},       {0, 6, 16, kNoUserBit, false},
        {0, 7, 20, kNoUserBit, false},       {1, 2, 19, 0, false},
        {1, 1, 5, kNoUserBit, false},        {2, 2, 18, 1, false},
        {2, 1, 6, kNoUserBit, false},        {3, 1, 3, kNoUserBit, true},
        {3, 2, 4, kNoUserBit, true},         {3, kAnyKind, kNoTipCode, kNoUserBit, true},
        {4, kAnyKind, 8, kNoUserBit, false}, {5, kAnyKind, 12, kNoUserBit, false},
    };
    // Specific kinds must stand before the kAnyKind row of their type. Type 3 with kind 5 passes
    // the rows for 1 and 2, then stores rating 5 without a tip. Type 0 with kind 3 matches no row
    // and changes nothing.
    for (const TipRule& rule : kTips) {
        if (rule.type != type || (rule.kind != kAnyKind && static_cast<uint32_t>(rule.kind) != kind))
            continue;
        {
            // The fields change before the tip goes out, so a view that reads them on the notice
            // gets the new values.
            LockGuard lock(m_lock);
            if (rule.userBit != kNoUserBit) m_track.userFlags |= static_cast<uint8_t>(1u << rule.userBit);
            if (rule.rating) m_track.rating = static_cast<uint8_t>(kind);
        }
        if (rule.code != kNoTipCode) Tip(rule.code);
        return;
    }
}

void CPndrData::OnStationListMessage(uint32_t available, uint32_t order) {
    uint8_t state = 0;
    {
        LockGuard lock(m_lock);
        m_list.order = static_cast<uint8_t>(order);
        // Empties the one-item cache, since the same index may mean another station after a list
        // or order change.
        m_list.cachedCount = 0;
        m_list.available = available != 0;
        state = m_uiState;
    }
    // An available list ends the wait or refreshes a list already on show, and a lost list sends
    // the view back to waiting. In the other states only the fields change.
    if (available != 0) {
        if (state == kPndrStateWaitList)
            NotifyState(kPndrStateStationList, order & 0xFF);
        else if (state == kPndrStateStationList)
            Notify(kPndrNoticeStationList, 0, 0);
    } else if (state == kPndrStateStationList) {
        NotifyState(kPndrStateWaitList, order & 0xFF);
    }
}
