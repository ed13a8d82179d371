// The request side of the codec: the frames of each request code, the three forms of the names
// request, the device status report, and the text conversion entry points.
#include "protocol/mpeg/mpeg_codec.h"

#include <algorithm>

#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/mpeg/mpeg_link.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"

namespace {

using platform::os::LockGuard;

constexpr uint8_t kListPageSize = 7;

bool HasCatalogue(uint8_t mediaType) {
    return mediaType == 2 || mediaType == 6 || mediaType == 7;
}
// Narrower than list type 0, which also takes in kind 1: a file of kind 1 is listed as audio but
// its texts are never requested.
bool HasTexts(uint8_t fileKind) {
    return fileKind >= 2 && fileKind <= 4;
}

}  // namespace

// The code page is read once here and reused for every conversion. The methods use mpeg without a
// null check, so it must stay valid as long as they are called.
CMpegCodec::CMpegCodec(CMPEG* mpeg) : m_mpeg(mpeg), m_ansiCodePage(ReadAnsiCodePage()) {}

CMpegCodec::~CMpegCodec() = default;

CSystemData* CMpegCodec::Root() const {
    return pSystemData;
}

// Built anew for each conversion, so that a change of module or area in the root takes effect at
// once. Without a root those two keep the values TextContext starts with.
mpeg_text::TextContext CMpegCodec::Context() const {
    mpeg_text::TextContext context;
    if (const CSystemData* root = Root()) {
        context.module = root->m_byModule;
        context.area = root->m_byArea;
    }
    context.ansiCodePage = m_ansiCodePage;
    return context;
}

BOOL CMpegCodec::DecodeText(const uint8_t* bytes, int length, char16_t* out, int capacity, uint8_t type) {
    return mpeg_text::DecodeText(bytes, length, out, capacity, type, Context());
}

BOOL CMpegCodec::DecodeShiftJis(const uint8_t* bytes, int length, char16_t* out, int capacity) {
    return mpeg_text::DecodeShiftJis(bytes, length, out, capacity);
}

char16_t CMpegCodec::LookupShiftJis(uint16_t code) {
    return mpeg_text::LookupShiftJis(code);
}

// A cursor of 0 makes the idle names request search from file 0 again. The awaited packets are not
// touched.
void CMpegCodec::Reset() {
    m_mpeg->m_wNameCursor = 0;
    m_mpeg->m_byMenuState = 0;
    m_mpeg->m_bMenuChanged = 0;
}

// Replaces the whole set, so packets still outstanding from an earlier request are forgotten.
void CMpegCodec::SetAwaited(uint32_t packets) {
    m_awaited.reset();
    // Zero packets still await packet 0 (the decoder sends one empty packet).
    for (uint32_t p = 0; p < std::max<uint32_t>(packets, 1) && p < kMpegMaxPackets; ++p) m_awaited.set(p);
    MirrorAwaited();
}

// The busy count is the mask of awaited packets; bit 31 stands for packet 31 and every packet above it,
// so that a catalogue of more than 32 packets keeps the link busy until its last packet.
void CMpegCodec::MirrorAwaited() {
    uint32_t mask = 0;
    for (uint32_t p = 0; p < 31; ++p)
        if (m_awaited.test(p)) mask |= 1u << p;
    for (uint32_t p = 31; p < kMpegMaxPackets; ++p)
        if (m_awaited.test(p)) mask |= 1u << 31;
    // With bit 31 set the stored value is negative, so a busy test has to compare with 0 for
    // inequality, not for greater than.
    m_mpeg->m_nReplyWait = static_cast<int32_t>(mask);
}

// Returns the number of bytes written, or 0 when there is nothing to send; some of those cases
// settle the matter through flags instead. A resend leaves the reply wait as it is, so that
// answers already received are not awaited again.
uint32_t CMpegCodec::BuildRequest(uint32_t code, uint32_t arg, uint8_t* out, size_t capacity, bool resend) {
    // Five bytes hold the longest fixed request, the key with its code and four argument bytes;
    // BuildNames checks its own larger need.
    if (out == nullptr || capacity < 5) return 0;
    CMPEG& m = *m_mpeg;
    const bool displayCode = (m.m_dwStatusFlags & kMpegDisplayCode) != 0;
    const uint32_t mode = m.m_dwLinkMode & 0xFF;
    uint32_t n = 0;
    out[n++] = static_cast<uint8_t>(code);
    switch (code) {
        case kMpegReqOpen:
            out[n++] = 0x00;
            break;
        case kMpegReqState:
            out[n++] = 0x1F;
            break;
        case kMpegReqDevice:
        case kMpegReqUpdate:
        case kMpegReqVersions:
            break;
        case kMpegReqKey:
            // Sent high byte first, so an argument packed by KeyControl as 0x11020005 goes out as
            // 11 02 00 05: key, key argument, value.
            for (int shift = 24; shift >= 0; shift -= 8) out[n++] = static_cast<uint8_t>(arg >> shift);
            break;
        case kMpegReqPlayStatus:
        case kMpegReqPosition:
            if (displayCode) return 0;
            break;
        case kMpegReqId3:
            // A file without texts gets no request; in play mode the ID3 event is raised anyway,
            // so that a reader of the flags does not wait for texts that will not come.
            if (!HasTexts(m.m_byFileKind)) {
                if (mode == kMpegModePlay) {
                    m.m_dwEventFlags |= kMpegEventId3;
                    m.m_dwEventFlags &= ~kMpegEventNewTrack;
                }
                return 0;
            }
            // With play state 0 in catalogue mode, the texts are put off: they become the next
            // request and nothing is sent now.
            if (mode == kMpegModeCatalogue && m.m_byPlayState == 0) {
                m.m_dwNextRequest = kMpegModeTexts;
                m.m_dwNextRequestArg = 0;
                return 0;
            }
            break;
        case kMpegReqStructure: {
            // A medium without a catalogue is marked complete and ready at once, since no
            // structure or names will follow for it.
            if (!HasCatalogue(m.m_byMediaType)) {
                m.m_byListPlayType = 2;
                m.m_dwStatusFlags |= kMpegNamesComplete | kMpegCatalogueReady;
                return 0;
            }
            if (displayCode) return 0;
            if (!resend) {
                const uint32_t entries = m.FolderLimit() + m.FileLimit();
                // Rounds up so that a partly filled last packet is awaited too: if a packet held
                // 10 entries, 21 entries would need 3.
                SetAwaited((entries + kMpegPacketEntries - 1) / kMpegPacketEntries);
            }
            // Leaves before the common reply wait below, which would overwrite the packet mask
            // that SetAwaited has just stored.
            return n;
        }
        case kMpegReqNames:
            return BuildNames(arg, out, capacity, resend);
        case kMpegReqGotoTrack:
        case kMpegReqGotoChapter:
            // Low byte first, unlike the codes of a names request, which go out high byte first.
            out[n++] = static_cast<uint8_t>(arg);
            out[n++] = static_cast<uint8_t>(arg >> 8);
            break;
        case kMpegReqGotoTime:
            // Bits 8 to 15 of the argument are not sent: 0x0A1E0002 goes out as 02 0A 1E.
            out[n++] = static_cast<uint8_t>(arg);
            out[n++] = static_cast<uint8_t>(arg >> 24);
            out[n++] = static_cast<uint8_t>(arg >> 16);
            break;
        default:
            return 0;
    }
    if (!resend) m.m_nReplyWait = 1;
    return n;
}

// Collects the codes of names not yet loaded on the page from start to start + size - 1,
// sub-folders before files as in the list itself.
uint32_t CMpegCodec::PageCodes(uint16_t f, uint8_t t, uint32_t start, uint32_t size, uint16_t* codes) const {
    const CMPEG& m = *m_mpeg;
    uint32_t n = 0;
    if (f >= m.FolderLimit()) return 0;
    // The folder's own name is asked for as well, but it takes no position in the list.
    if (!m.FolderLoaded(f)) codes[n++] = static_cast<uint16_t>(kMpegFolderCodeBase + f);
    const uint32_t end = start + size;
    uint32_t index = 0;  // position in the list: sub-folders holding type t, then files of type t
    const uint32_t firstSub = m.FolderField(f, mpeg_record::kFolderFirstSub);
    if (firstSub != 0) {
        const uint32_t last = std::min<uint32_t>(
            firstSub - 1 + m.FolderField(f, mpeg_record::kFolderSubCount), m.FolderLimit());
        for (uint32_t s = firstSub - 1; s < last && index < end && n < kMpegMaxNameCodes; ++s) {
            if (s == f || m.IsFolderAvail(static_cast<uint16_t>(s), t) == 0) continue;
            // The position is advanced before the loaded check, so that entries with known names
            // still take up their place on the page; swapping the two tests would shift the page.
            if (index++ >= start && !m.FolderLoaded(s))
                codes[n++] = static_cast<uint16_t>(kMpegFolderCodeBase + s);
        }
    }
    const uint32_t firstFile = m.FolderField(f, mpeg_record::kFolderFirstFile);
    if (firstFile != 0) {
        for (uint32_t file = firstFile - 1;
             file < m.FileLimit() && m.FileParent(file) == f && index < end && n < kMpegMaxNameCodes;
             ++file) {
            if (!CMPEG::KindMatches(m.FileKind(file), t)) continue;
            if (index++ >= start && !m.FileLoaded(file)) codes[n++] = static_cast<uint16_t>(file);
        }
    }
    return n;
}

// The link mode decides which names are wanted: a few missing ones when idle, the playing entry in
// play mode, one list page in the catalogue and list modes.
uint32_t CMpegCodec::BuildNames(uint32_t arg, uint8_t* out, size_t capacity, bool resend) {
    CMPEG& m = *m_mpeg;
    if (!HasCatalogue(m.m_byMediaType) || (m.m_dwStatusFlags & kMpegDisplayCode) != 0) return 0;
    const uint32_t mode = m.m_dwLinkMode & 0xFF;
    uint16_t codes[kMpegMaxNameCodes + 1];
    uint32_t n = 0;
    bool page = false;
    if (mode == kMpegModeIdle) {
        // Below 6000 the cursor is a file index and the search runs upwards; from 6000 it is a
        // folder code and the search runs down to folder 0, so 6003 tries folders 3, 2, 1, 0. The
        // cursor itself is not moved here.
        const uint32_t cursor = m.m_wNameCursor;
        if (cursor < kMpegFolderCodeBase) {
            for (uint32_t f = cursor; f < m.FileLimit() && n < kMpegNamesPerIdleRequest; ++f)
                if (!m.FileLoaded(f)) codes[n++] = static_cast<uint16_t>(f);
        } else if (m.FolderLimit() > 0) {
            const uint32_t from = std::min<uint32_t>(cursor - kMpegFolderCodeBase, m.FolderLimit() - 1);
            for (uint32_t f = from + 1; f-- > 0 && n < kMpegNamesPerIdleRequest;)
                if (!m.FolderLoaded(f)) codes[n++] = static_cast<uint16_t>(kMpegFolderCodeBase + f);
        }
    } else if (mode == kMpegModePlay) {
        // Only entries of the catalogue: a code the decoder cannot answer would keep the link busy.
        const uint32_t file = arg & 0xFFFF;
        // Both halves are index + 1 with 0 for none: 0x0003000B asks for file 10 and folder 2,
        // that is codes 10 and 6002.
        const uint32_t folder = arg >> 16;
        if (file != 0 && file - 1 < m.FileLimit()) codes[n++] = static_cast<uint16_t>(file - 1);
        if (folder != 0 && folder - 1 < m.FolderLimit())
            codes[n++] = static_cast<uint16_t>(folder - 1 + kMpegFolderCodeBase);
    } else if (mode == kMpegModeCatalogue || mode == kMpegModeList) {
        page = true;
        uint16_t f = 0;
        uint8_t t = 0;
        uint32_t size = 0;
        uint32_t start = 0;
        if (mode == kMpegModeCatalogue) {
            f = m.m_wPlayFolder;
            t = m.m_byListPlayType;
            size = kListPageSize;
            const uint32_t subs = m.GetFolderNum(f, t);
            // Sub-folders come first in the list, so with 2 of them the file numbered 9 stands at
            // position 11.
            const uint32_t position = subs + m.GetFileNoByIndex(m.m_wCurFileNo, t);
            start = CMpegLink::MpegListPageStart(position, subs + m.GetFileNum(f, t));
        } else {
            // Folder and start come from the argument GetList stored. The count is in the low byte
            // of arg and the type in the next, so 0x0107 means 7 entries of type 1.
            f = static_cast<uint16_t>(m.m_dwLinkModeArg >> 16);
            start = m.m_dwLinkModeArg & 0xFFFF;
            size = arg & 0xFF;
            t = static_cast<uint8_t>(arg >> 8);
        }
        m.m_wListPageStart = static_cast<uint16_t>(start);
        n = PageCodes(f, t, start, size, codes);
    }
    n = std::min(n, kMpegMaxNameCodes);
    if (n == 0 || capacity < 3 + 2 * n) {
        // A page with nothing left to ask for still raises the list event, because no names reply
        // will come to raise it.
        if (page) m.m_dwEventFlags |= kMpegEventListData;
        return 0;
    }
    uint32_t k = 0;
    out[k++] = kMpegReqNames;
    // Codes 10 and 6002 give a count of 00 02 followed by 00 0A 17 72, 7 bytes with the request
    // code.
    out[k++] = static_cast<uint8_t>(n >> 8);
    out[k++] = static_cast<uint8_t>(n);
    for (uint32_t i = 0; i < n; ++i) {
        out[k++] = static_cast<uint8_t>(codes[i] >> 8);
        out[k++] = static_cast<uint8_t>(codes[i]);
    }
    // The wait is the number of names asked for, not 1 as for the simple requests.
    if (!resend) m.m_nReplyWait = static_cast<int32_t>(n);
    return k;
}

// Reads the settings under the protocol's lock, whose scope ends before the UART write, so that
// the settings are not held while the frame goes out.
void CMpegCodec::SendStatusReport() {
    CSystemData* root = Root();
    if (root == nullptr || root->m_pProtocol == nullptr) return;
    uint8_t frame[8] = {0x5A, 0xA5, 0x04, 0x03};
    {
        CProtocol& p = *root->m_pProtocol;
        LockGuard guard(p.m_csLock);
        const SYSTEM_SETTINGS& s = p.m_SysSettings;
        // Each condition sets its own bit, so mute together with the audio option gives 0x0C.
        uint8_t d0 = 0;
        if ((s.dwMpuStatus & (1u << 8)) != 0) d0 |= 0x1;
        if ((s.dwMpuStatus & (1u << 19)) != 0) d0 |= 0x2;
        if ((s.dwMpuStatus & kMpuMute) != 0) d0 |= 0x4;
        if ((s.dwAudioOptions & 0x1) != 0) d0 |= 0x8;
        frame[4] = d0;
        // A front source outside the EQ records reports mode 0.
        frame[5] = s.byFrontSource < kEqSourceCount ? s.Audio.aEqRecord[s.byFrontSource].abyData[0] : 0;
    }
    if (root->m_pMpegUart != nullptr) root->m_pMpegUart->TxFrameData(frame, 6, kPortMpeg);
}
