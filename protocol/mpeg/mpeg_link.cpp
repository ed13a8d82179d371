/*
 * Runs the decoder link as a cycle of queue, send, wait and answer. SendStep steps a small state
 * machine that asks the protocol to transmit and repeats a request left unanswered;
 * TakeNextRequest turns a queue slot into a frame through the codec; RxData matches a received
 * frame to the last request and acts on the codec's result. WatchStep picks the next mode once
 * nothing is awaited, and EnterMode replaces the queue's content with that mode's requests. The
 * wait count m_nReplyWait, the mode and the flags live in CMPEG under its m_csLock, which nested
 * calls take again, so that lock must be recursive.
 */
#include "protocol/mpeg/mpeg_link.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/mpeg/mpeg_codec.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"

namespace {

using platform::os::LockGuard;

constexpr uint8_t kWaitLimit = 50;       // ticks before an answer is asked for again
constexpr uint32_t kGotoTimeGiveUp = 3;  // waiting ticks of request 28 before it is dropped
constexpr uint8_t kIdlePollTicks = 200;  // idle rounds between device-state polls
constexpr uint16_t kReportRepeatTicks = 64;
// An acknowledged report comes back with this added to its code: a pending 3 is cleared by frame
// 131.
constexpr uint8_t kReportAnswerOffset = 128;

struct AnswerPair {
    uint8_t request;
    uint8_t answer;
};
// A table and not a sum, because the ids follow no single rule: request 13 is answered by 141
// (plus 128), but 28 by 172 (plus 144), and 15 and 17 have two answer ids each.
constexpr AnswerPair kAnswerPairs[] = {
    {0, 128},  {1, 129},  {2, 130},  {5, 133},  {9, 137},  {11, 139}, {13, 141}, {15, 143},
    {15, 144}, {17, 145}, {17, 146}, {19, 147}, {21, 149}, {28, 172}, {27, 171}, {26, 170},
};
// Ids the decoder may send unasked. RxData passes them on whatever was requested last; an id in
// neither table is dropped before the codec sees it.
constexpr uint8_t kReportIds[] = {132, 134, 136, 138, 140, 142, 148, 155, 157,
                                  242, 159, 156, 175, 166, 167, 168, 169, 158};

// The request is 255 until something has been sent. No pair has that code, so no answer is
// accepted before the first request.
bool IsAnswerPair(uint32_t request, uint8_t id) {
    for (const AnswerPair& p : kAnswerPairs)
        if (p.request == request && p.answer == id) return true;
    return false;
}
bool IsReportId(uint8_t id) {
    for (uint8_t r : kReportIds)
        if (r == id) return true;
    return false;
}
bool HasCatalogue(uint8_t mediaType) {
    return mediaType == 2 || mediaType == 6 || mediaType == 7;
}

// Both stay 0 when there is no protocol object yet.
struct Sources {
    uint8_t front = 0;
    uint8_t rear = 0;
};
Sources ReadSources() {
    Sources s;
    if (CProtocol* p = RootProtocol()) {
        s.front = p->GetFrontSource();
        s.rear = p->GetRearSource();
    }
    return s;
}

}  // namespace

// Allocation failure leaves a null pointer instead of throwing; IsComplete tells the owner. The
// codec is given the link so that a decoder reset frame can clear the queue.
CMpegLink::CMpegLink(CMPEG* mpeg) : m_mpeg(mpeg) {
    m_queue = new (std::nothrow) CMyQueue(kMpegRequestSlots, kQueueSlotSize);
    m_codec = new (std::nothrow) CMpegCodec(mpeg);
    if (m_codec != nullptr) m_codec->SetLink(this);
}

CMpegLink::~CMpegLink() {
    delete m_codec;
    delete m_queue;
}

uint32_t CMpegLink::QueuedRequests() const {
    return m_queue != nullptr ? m_queue->GetQueueSize() - m_queue->GetQueueFreeSize() : 0;
}

bool CMpegLink::IsMpegSourceSelected() const {
    const Sources s = ReadSources();
    return CProtocol::IsMpegSource(s.front) || CProtocol::IsMpegSource(s.rear);
}

// Clears the link's own state and leaves the wait count and the mode in CMPEG alone, so callers
// handle those themselves. With the last sent code back at 255, a late answer to an earlier
// request matches nothing.
void CMpegLink::Reset() {
    if (m_queue != nullptr) m_queue->QueueFlush();
    m_bySendState = m_byTrigger = m_byWaitTicks = m_byIdlePollTicks = 0;
    m_dwCurrentCode = m_dwLastSentCode = 255;
    m_dwCurrentArg = 0;
    m_dwGotoTimeWaits = 0;
}

// The argument is stored least significant byte first: 0x00030005 becomes 05 00 03 00.
// TakeNextRequest rebuilds it in the same order.
BOOL CMpegLink::QueueRequest(uint8_t code, uint32_t arg) {
    if (m_queue == nullptr) return 0;
    uint8_t slot[kQueueSlotSize] = {};
    slot[mpeg_slot::kCode] = code;
    for (size_t i = 0; i < 4; ++i) slot[mpeg_slot::kArg + i] = static_cast<uint8_t>(arg >> (8 * i));
    return m_queue->QueueIn(slot);
}

uint32_t CMpegLink::TakeNextRequest(uint8_t* out, size_t capacity) {
    if (m_codec == nullptr || m_queue == nullptr || out == nullptr) return 0;
    const uint8_t trigger = m_byTrigger;
    // Taken and cleared in one go: SendStep starts a new request only while the trigger is 0.
    m_byTrigger = 0;
    // Trigger 2 is a resend: no slot is taken, the current code and argument are used again, and
    // the codec is told so that it keeps the busy count.
    if (trigger != 2) {
        uint8_t slot[kQueueSlotSize];
        if (!m_queue->QueueOutCopy(slot, sizeof slot)) return 0;
        m_dwCurrentCode = slot[mpeg_slot::kCode];
        m_dwCurrentArg = 0;
        for (size_t i = 0; i < 4; ++i)
            m_dwCurrentArg |= static_cast<uint32_t>(slot[mpeg_slot::kArg + i]) << (8 * i);
    }
    uint32_t n = 0;
    {
        LockGuard guard(m_mpeg->m_csLock);
        n = m_codec->BuildRequest(m_dwCurrentCode, m_dwCurrentArg, out, capacity, trigger == 2);
    }
    if (n > 0) {
        m_dwLastSentCode = m_dwCurrentCode;
        m_byWaitTicks = 0;
        return n;
    }
    // A request that builds nothing ends the batch: the rest of the queue goes with it.
    uint8_t slot[kQueueSlotSize];
    // Draining overwrites the current code and argument, but not the last sent code, since none of
    // these slots went out.
    while (m_queue->QueueOutCopy(slot, sizeof slot)) {
        m_dwCurrentCode = slot[mpeg_slot::kCode];
        m_dwCurrentArg = 0;
        for (size_t i = 0; i < 4; ++i)
            m_dwCurrentArg |= static_cast<uint32_t>(slot[mpeg_slot::kArg + i]) << (8 * i);
    }
    LockGuard guard(m_mpeg->m_csLock);
    // Nothing was sent, so no answer can end the wait; left standing, it would hold SendStep in
    // state 2.
    m_mpeg->m_nReplyWait = 0;
    return 0;
}

// One tick of the sender: state 0 passes to 1, state 1 sends or notices a wait, state 2 waits for
// the answer. After an answer the machine goes back through 0, so the next request leaves two
// ticks later.
void CMpegLink::SendStep() {
    CMPEG& m = *m_mpeg;
    // Once the decoder is ready, nothing is sent unless the front or rear source is an MPEG one.
    // Before that the connect requests go out whatever the source is.
    if ((m.m_dwStatusFlags & kMpegReady) != 0 && !IsMpegSourceSelected()) {
        LockGuard guard(m.m_csLock);
        m.m_nReplyWait = 0;
        return;
    }
    CProtocol* protocol = RootProtocol();
    switch (m_bySendState) {
        case 0:
            m_bySendState = 1;
            break;
        case 1:
            m_byWaitTicks = 0;
            if (m.m_nReplyWait != 0) {
                m_bySendState = 2;
            } else if (m_queue != nullptr && !m_queue->IsQueueEmpty() && m_byTrigger == 0) {
                m_byTrigger = 1;
                if (protocol != nullptr) protocol->TxMpegData();
            }
            break;
        case 2:
            if (m.m_nReplyWait == 0) {
                m_byWaitTicks = 0;
                m_bySendState = 0;
                break;
            }
            ++m_byWaitTicks;
            // Request 28 is not worth a full wait. From a count of 0, waiting ticks 2, 3 and 4
            // bring it to 3 and tick 5 to 4, which is over the limit, so the wait is dropped long
            // before a resend.
            if (m_dwLastSentCode == kMpegReqGotoTime && m_byWaitTicks >= 2 &&
                ++m_dwGotoTimeWaits > kGotoTimeGiveUp) {
                m_byWaitTicks = 0;
                m_dwGotoTimeWaits = 0;
                LockGuard guard(m.m_csLock);
                m.m_nReplyWait = 0;
            }
            // The comparison is strict: the resend happens on the 51st waiting tick, and the count
            // then starts over for the next one.
            if (m_byWaitTicks > kWaitLimit) {
                m_byTrigger = 2;
                m_byWaitTicks = 0;
                const int32_t busy = m.m_nReplyWait;
                if (protocol != nullptr) protocol->TxMpegData();
                LockGuard guard(m.m_csLock);
                m.m_nReplyWait = busy;
            }
            break;
        default:
            m_bySendState = 0;
            break;
    }
    // The status report is armed from the main thread: its counters are read and stepped under the lock,
    // and the report goes out after it.
    bool report = false;
    {
        LockGuard guard(m.m_csLock);
        if (m.m_wReportPending != 0) {
            report = m.m_wReportTicks == 0;
            // The report goes out at count 0, then the count runs to 63 and wraps, so an
            // unacknowledged report is repeated every 64 passes through here.
            m.m_wReportTicks = static_cast<uint16_t>((m.m_wReportTicks + 1) % kReportRepeatTicks);
        }
    }
    if (report && m_codec != nullptr) m_codec->SendStatusReport();
}

// Chooses what comes next, and only with decoder and catalogue ready and no answer outstanding.
// Outside play mode a play request goes before a user request. In play mode both stay pending
// until its queue has run empty and the fallback below has changed the mode.
void CMpegLink::WatchStep() {
    CMPEG& m = *m_mpeg;
    LockGuard guard(m.m_csLock);
    if ((m.m_dwStatusFlags & (kMpegReady | kMpegCatalogueReady)) != (kMpegReady | kMpegCatalogueReady) ||
        m.m_nReplyWait != 0) {
        return;
    }
    if ((m.m_dwLinkMode & 0xFF) != kMpegModePlay) {
        if (m.m_dwPlayRequest != 0) {
            const uint32_t mode = m.m_dwPlayRequest;
            m.m_dwPlayRequest = 0;
            RequestMode(mode, m.m_dwPlayRequestArg);
            return;
        }
        if (m.m_dwUserRequest != 0) {
            const uint32_t mode = m.m_dwUserRequest;
            m.m_dwUserRequest = 0;
            RequestMode(mode, m.m_dwUserRequestArg);
            return;
        }
    }
    // Passed by value, as RequestMode zeroes both fields first. With no next request the mode is
    // 0, which RequestMode turns into idle, and idle fetches missing names in the background.
    if (m_queue != nullptr && m_queue->IsQueueEmpty()) RequestMode(m.m_dwNextRequest, m.m_dwNextRequestArg);
}

// The gate in front of EnterMode: it checks that the mode is allowed now. The low 16 bits of mode
// select it; for a list the high 16 bits carry the names word. Any pending next request is used up
// here, even if the mode is then refused.
void CMpegLink::RequestMode(uint32_t mode, uint32_t arg) {
    CMPEG& m = *m_mpeg;
    LockGuard guard(m.m_csLock);
    m.m_dwNextRequest = 0;
    m.m_dwNextRequestArg = 0;
    const bool displayCode = (m.m_dwStatusFlags & kMpegDisplayCode) != 0;
    switch (mode & 0xFFFF) {
        case kMpegModeConnect:
            EnterMode(mode, arg);
            break;
        case kMpegModeCatalogue:
            if ((m.m_dwStatusFlags & kMpegReady) != 0) EnterMode(mode, arg);
            break;
        case kMpegModePlay:
            // A file outside the catalogue is not played from the list.
            if ((arg & 0xFFFF) >= m.FileLimit()) break;
            // A file within the catalogue still has to pass the next rule: no play, key or list
            // mode while a display code is shown.
            [[fallthrough]];
        case kMpegModeKey:
        case kMpegModeList:
            if (!displayCode) EnterMode(mode, arg);
            break;
        case kMpegModeTexts:
            if ((m.m_dwStatusFlags & kMpegCatalogueReady) == 0 || displayCode) break;
            if (m.m_byPlayState != 0) {
                EnterMode(mode, arg);
            } else {
                EnterMode(kMpegModeIdle, 0);
                // Set after the clearing at the top, so the texts are asked for again on a later
                // WatchStep, until the play state is non-zero or another request takes their
                // place.
                m.m_dwNextRequest = kMpegModeTexts;
                m.m_dwNextRequestArg = 0;
            }
            break;
        // Idle itself lands here, and so does the update mode, which is reached through
        // StartUpdate and not through this gate.
        default:
            if (!displayCode) EnterMode(kMpegModeIdle, 0);
            break;
    }
}

// Enters a mode without checking it. The old queue is flushed and the wait dropped, so an answer
// still on its way for the previous mode is ignored by RxData.
void CMpegLink::EnterMode(uint32_t mode, uint32_t arg) {
    CMPEG& m = *m_mpeg;
    LockGuard guard(m.m_csLock);
    if (m_queue != nullptr) m_queue->QueueFlush();
    m.m_nReplyWait = 0;
    m.m_dwLinkMode = mode & 0xFF;
    m.m_dwLinkModeArg = arg;
    const bool displayCode = (m.m_dwStatusFlags & kMpegDisplayCode) != 0;
    switch (mode & 0xFFFF) {
        case kMpegModeConnect:
            // The state request goes last: its answer makes RxData enter another mode or connect
            // again, and either would flush requests still queued behind it.
            for (uint8_t code : {kMpegReqOpen, kMpegReqDevice, kMpegReqVersions, kMpegReqState})
                QueueRequest(code);
            break;
        case kMpegModeCatalogue: {
            if (displayCode) break;
            const uint8_t front = ReadSources().front;
            // The position answer brings the folder and file counts and the name cursor, so it is
            // requested ahead of the structure and the names. The last expected name then marks
            // the catalogue ready.
            if (front >= 1 && front <= 4) {
                for (uint8_t code :
                     {kMpegReqPlayStatus, kMpegReqPosition, kMpegReqStructure, kMpegReqNames, kMpegReqId3}) {
                    QueueRequest(code);
                }
            } else {
                // No names are requested for this source, so no answer would set the flag, and
                // WatchStep does nothing without it.
                m.m_dwStatusFlags |= kMpegCatalogueReady;
            }
            break;
        }
        case kMpegModeKey:
            QueueKey(arg);
            break;
        case kMpegModeList:
            // Cleared before the request; RxName raises it again when the last name of the list is
            // in.
            m.m_dwEventFlags &= ~kMpegEventListData;
            QueueNames(mode >> 16);
            break;
        case kMpegModePlay: {
            m.m_dwEventFlags |= kMpegEventNewTrack;
            m.m_bFileInfoChanged = 1;
            m.m_bMiniWinRefresh = 1;
            // The argument holds the list type in bits 16 to 23 and the file in the low half:
            // 0x01020007 gives type 2 and file 7, the top byte being cut off by the cast.
            m.m_byListPlayType = static_cast<uint8_t>(arg >> 16);
            m.m_wCurFileNo = static_cast<uint16_t>(arg);
            m.m_wPlayFolder = m.FileParent(m.m_wCurFileNo);
            m.m_byFileKind = m.FileKind(m.m_wCurFileNo);
            m.m_wFileTotal = m.GetFileNum(m.m_wPlayFolder, m.m_byListPlayType);
            // The old track's texts go at once, since an ID3 answer with an empty text leaves its
            // field as it was.
            std::memset(m.m_szID3, 0, sizeof m.m_szID3);
            QueueEntryNames(m.m_wPlayFolder, m.m_wCurFileNo);
            QueueRequest(kMpegReqId3);
            break;
        }
        case kMpegModeIdle:
            if ((m.m_dwStatusFlags & kMpegNamesComplete) == 0) {
                // One names request per idle round. The cursor moves to the next gap, and 0xFFFF
                // means there is none left, which sets the flag and ends the search.
                m.m_wNameCursor = NextMissingName(m.m_wNameCursor);
                if (m.m_wNameCursor != 0xFFFF)
                    QueueRequest(kMpegReqNames);
                else
                    m.m_dwStatusFlags |= kMpegNamesComplete;
            } else if (m.m_byListPlayType >= 1) {
                // From 0, two hundred idle rounds bring the counter to the limit and the next one
                // polls the device.
                if (m_byIdlePollTicks >= kIdlePollTicks) {
                    m_byIdlePollTicks = 0;
                    QueueRequest(kMpegReqDevice);
                } else {
                    ++m_byIdlePollTicks;
                }
            } else {
                m_byIdlePollTicks = 0;
            }
            break;
        case kMpegModeUpdate:
            QueueRequest(kMpegReqUpdate);
            break;
        case kMpegModeTexts:
            if (!displayCode) QueueRequest(kMpegReqId3);
            break;
        default:
            break;
    }
}

// Looks for an entry without a name: folders from the cursor down to 0, then files from 0 upwards.
// A cursor already among the files skips the folders.
uint16_t CMpegLink::NextMissingName(uint16_t cursor) const {
    const CMPEG& m = *m_mpeg;
    uint32_t file = cursor;
    if (cursor >= kMpegFolderCodeBase) {
        if (m.FolderLimit() > 0) {
            const uint32_t from = std::min<uint32_t>(cursor - kMpegFolderCodeBase, m.FolderLimit() - 1);
            // The test decrements an unsigned index, so the loop visits from, from - 1 and so on
            // to 0 and stops without wrapping. The cursor is first held to the last folder.
            for (uint32_t f = from + 1; f-- > 0;)
                if (!m.FolderLoaded(f)) return static_cast<uint16_t>(kMpegFolderCodeBase + f);
        }
        file = 0;  // every folder has its name: on with the files
    }
    for (uint32_t f = file; f < m.FileLimit(); ++f)
        if (!m.FileLoaded(f)) return static_cast<uint16_t>(f);
    return 0xFFFF;
}

// Asks only for names still missing. Each half of the word is the number plus one, 0 meaning none:
// file 4 and folder 2 give 0x00030005.
void CMpegLink::QueueEntryNames(uint16_t folder, uint16_t file) {
    const CMPEG& m = *m_mpeg;
    const uint32_t filePart = file < m.FileLimit() && !m.FileLoaded(file) ? file + 1u : 0;
    const uint32_t folderPart = folder < m.FolderLimit() && !m.FolderLoaded(folder) ? folder + 1u : 0;
    if (filePart == 0 && folderPart == 0) return;
    const uint8_t front = ReadSources().front;
    if (CProtocol::IsMpegSource(front)) QueueNames(filePart | folderPart << 16);
}

// First row of a six-row page, keeping one row above the position where possible. With 20 entries,
// position 0 starts at 0, position 5 at 4, and positions 15 to 19 at 14, so the last page stays
// full.
uint16_t CMpegLink::MpegListPageStart(uint32_t position, uint32_t length) {
    if (length <= 6) return 0;
    if (position + 6 > length) return static_cast<uint16_t>(length - 6);
    return position == 0 ? 0 : static_cast<uint16_t>(position - 1);
}

// EnterMode has to come last: the reset flushes the queue and would discard the requests of the
// new mode.
void CMpegLink::Restart(uint32_t mode) {
    m_mpeg->FileInit();
    m_mpeg->StateInit();
    if (m_codec != nullptr) m_codec->Reset();
    Reset();
    EnterMode(mode, 0);
}

void CMpegLink::RxData(const uint8_t* frame, uint32_t count) {
    if (frame == nullptr || count == 0 || m_codec == nullptr) return;
    CMPEG& m = *m_mpeg;
    const uint8_t id = frame[0];
    LockGuard guard(m.m_csLock);
    // The acknowledgement of the status report is used up here; it answers no queued request and
    // must not end a wait.
    if (m.m_wReportPending != 0 && id == m.m_wReportPending + kReportAnswerOffset) {
        m.m_wReportPending = 0;
        return;
    }
    if (IsAnswerPair(m_dwLastSentCode, id)) {
        if (m.m_nReplyWait == 0) return;
        // One frame settles these requests. The wait is cleared before the parse because the play
        // status and position handlers may set it back to 1 to have the request sent again.
        if (id < 143 || id > 146) m.m_nReplyWait = 0;
        // The structure and the names come in many frames, one per tick: while they keep coming the
        // decoder is answering, so the wait for a resend starts over with each of them.
        else
            m_byWaitTicks = 0;
    } else if (!IsReportId(id)) {
        return;
    }
    m_codec->SetCount(count);
    MpegParseResult result;
    m_codec->ParseReply(&result, frame, id);
    switch (result.code) {
        case kMpegResultRestarted:
            ++m.m_dwRestarts;
            // While connecting, a restart is just counted; starting over would flush the opening
            // requests each time. Otherwise the remembered source is forgotten too, so choosing it
            // again is not taken as no change.
            if ((m.m_dwLinkMode & 0xFF) != kMpegModeConnect) {
                m.m_dwStatusFlags &= ~kMpegReady;
                m.m_bySwitchSource = 0;
                Restart(kMpegModeConnect);
            }
            break;
        case kMpegResultDecoderState:
            // A non-zero state queues the whole opening sequence again, so the link keeps asking
            // until the decoder reports 0.
            if (result.value != 0) {
                EnterMode(kMpegModeConnect, 0);
            } else {
                m.m_dwStatusFlags |= kMpegReady;
                if ((m.m_dwStatusFlags & kMpegDisplayCode) == 0 && IsMpegSourceSelected())
                    EnterMode(kMpegModeCatalogue, 0);
            }
            break;
        case kMpegResultOtherItem:
            if (HasCatalogue(m.m_byMediaType)) {
                // Left for WatchStep instead of entered here, so it waits its turn and passes the
                // checks of RequestMode.
                m.m_dwPlayRequest = kMpegModePlay;
                m.m_dwPlayRequestArg = result.value;
            }
            break;
        case kMpegResultInvalid:
            if ((m.m_dwStatusFlags & kMpegReady) != 0) Restart(kMpegModeCatalogue);
            break;
        default:
            break;
    }
}

// Returns 0 when the source is unchanged. A ready decoder has its catalogue read afresh; one
// neither ready nor connecting gets its port reopened; one still connecting is left to finish.
BOOL CMpegLink::SwitchSource(uint8_t source) {
    CMPEG& m = *m_mpeg;
    bool reopen = false;
    {
        LockGuard guard(m.m_csLock);
        if (source == m.m_bySwitchSource) return 0;
        m.m_bySwitchSource = source;
        m.DeviceDisp(source);
        if ((m.m_dwStatusFlags & kMpegReady) != 0) {
            m.FileInit();
            m.StateInit();
            Reset();
            if (source != 0) EnterMode(kMpegModeCatalogue, 0);
        } else if ((m.m_dwLinkMode & 0xFF) != kMpegModeConnect) {
            reopen = true;
        }
    }
    if (!reopen) return 1;
    // The port is reopened holding no lock: its read thread may be handing over a frame.
    CSystemData* root = pSystemData;
    if (root != nullptr && root->m_pMpegUart != nullptr) {
        root->m_pMpegUart->ClosePort();
        root->m_pMpegUart->PortInit(kPortMpeg);
    }
    EnterMode(kMpegModeConnect, 0);
    return 1;
}

BOOL CMpegLink::StartUpdate() {
    CMPEG& m = *m_mpeg;
    LockGuard guard(m.m_csLock);
    if (CProtocol* p = RootProtocol()) {
        // The protocol's lock is taken inside CMPEG's, the same order as in the reply handlers;
        // the reverse order could deadlock.
        LockGuard inner(p->m_csLock);
        p->m_SysSettings.byMpegUpdate |= 0x1;
    }
    EnterMode(kMpegModeUpdate, 0);
    return 1;
}
