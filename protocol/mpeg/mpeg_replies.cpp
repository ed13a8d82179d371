// The reply side of the codec: what each frame from the decoder carries and where it is stored.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/os/recursive_lock.h"
#include "platform/os/text_converter.h"
#include "platform/os/utf16.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/mpeg/mpeg_codec.h"
#include "protocol/mpeg/mpeg_link.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"

namespace {

using platform::os::LockGuard;
using namespace mpeg_record;

constexpr uint8_t kOpenEqScreen = 72;
constexpr uint8_t kOpenUpgradeView = 74;
constexpr uint8_t kSettingGroupAudio = 7;

// On these media types a position answer without folders or files means the counts are not there
// yet, so RxPosition asks again.
bool HasCatalogue(uint8_t mediaType) {
    return mediaType == 2 || mediaType == 6 || mediaType == 7;
}

// The rest of the slot is zero. Without an event queue the event is dropped silently.
void QueueUiEvent(uint8_t b1) {
    CSystemData* root = pSystemData;
    if (root == nullptr || root->m_pEventQueue == nullptr) return;
    uint8_t event[kQueueSlotSize] = {};
    event[0] = kDefaultMenuEvent;
    event[1] = b1;
    root->m_pEventQueue->QueueIn(event);
}

CProtocol* Protocol() {
    return RootProtocol();
}

// Sets or clears a bit of dwSysStatus under the protocol's lock.
void SetSysBit(uint32_t bit, bool on) {
    CProtocol* p = Protocol();
    if (p == nullptr) return;
    LockGuard guard(p->m_csLock);
    uint32_t& w = p->m_SysSettings.dwSysStatus;
    w = on ? (w | bit) : (w & ~bit);
}

}  // namespace

// Searched from the top, the first match being used. Ids bound to RxPlain0 carry nothing to store.
// An id missing here leaves the result at none, so a new reply needs an entry here as well as one
// in the link's id tables.
const CMpegCodec::Handler CMpegCodec::kHandlers[] = {
    {128, &CMpegCodec::RxPlain0},
    {133, &CMpegCodec::RxPlain0},
    {143, &CMpegCodec::RxPlain0},
    {145, &CMpegCodec::RxPlain0},
    {172, &CMpegCodec::RxPlain0},
    {136, &CMpegCodec::RxPlain0},
    {170, &CMpegCodec::RxPlain0},
    {171, &CMpegCodec::RxPlain0},
    {129, &CMpegCodec::RxDecoderState},
    {130, &CMpegCodec::RxDeviceState},
    {132, &CMpegCodec::RxDeviceState},
    {134, &CMpegCodec::RxKeyRequest},
    {137, &CMpegCodec::RxPlayStatusAnswer},
    {138, &CMpegCodec::RxPlayStatus},
    {139, &CMpegCodec::RxPosition},
    {140, &CMpegCodec::RxPositionReport},
    {141, &CMpegCodec::RxId3Answer},
    {142, &CMpegCodec::RxId3Report},
    {144, &CMpegCodec::RxStructure},
    {146, &CMpegCodec::RxName},
    {147, &CMpegCodec::RxUpdateAnswer},
    {148, &CMpegCodec::RxUpgradeFiles},
    {149, &CMpegCodec::RxVersions},
    {155, &CMpegCodec::RxSysState19},
    {157, &CMpegCodec::RxSysState20},
    {156, &CMpegCodec::RxPlayNotice},
    {158, &CMpegCodec::RxVideoEvent},
    {159, &CMpegCodec::RxDecoderReset},
    {166, &CMpegCodec::RxFrameRate},
    {167, &CMpegCodec::RxResolution},
    {168, &CMpegCodec::RxAudioUnsupported},
    {169, &CMpegCodec::RxRegion},
    {175, &CMpegCodec::RxZoom},
    {242, &CMpegCodec::RxRestarted},
};

// SetCount must come first: the count limits what the handlers can read. The frame is borrowed for
// this call alone, and the pointer is cleared afterwards so that no later read can reach a buffer
// that is gone.
MpegParseResult* CMpegCodec::ParseReply(MpegParseResult* result, const uint8_t* frame, uint8_t id) {
    if (result == nullptr) return nullptr;
    *result = MpegParseResult{};
    if (frame == nullptr || m_count == 0) return result;
    m_frame = frame;
    for (const Handler& h : kHandlers) {
        if (h.id != id) continue;
        (this->*h.handle)(*result);
        break;
    }
    m_frame = nullptr;
    return result;
}

// RxData takes 0 as ready and anything else as a reason to connect again.
void CMpegCodec::RxDecoderState(MpegParseResult& r) {
    r.code = kMpegResultDecoderState;
    r.value = D(0);
}

// Turns the state bytes of the selected source into the display code. While a code is shown, only
// the good state of that source lifts it; with none shown, the state may set one. The sources are
// copied under the protocol's lock, which is released before CMPEG is changed.
void CMpegCodec::RxDeviceState(MpegParseResult& r) {
    CMPEG& m = *m_mpeg;
    uint8_t front = 0;
    uint8_t rear = 0;
    uint32_t rearKind = 0;
    if (CProtocol* p = Protocol()) {
        LockGuard guard(p->m_csLock);
        front = p->m_SysSettings.byFrontSource;
        rear = p->m_SysSettings.byRearSource;
        rearKind = (p->m_SysSettings.dwDeviceStatus >> kDevRearKindShift) & 7;
    }
    const bool shown = (m.m_dwStatusFlags & kMpegDisplayCode) != 0;
    // Keeps code and flag in step: 0 means nothing is shown.
    auto setCode = [&m](uint8_t code) {
        m.m_byErrorStatus = code;
        if (code != 0)
            m.m_dwStatusFlags |= kMpegDisplayCode;
        else
            m.m_dwStatusFlags &= ~kMpegDisplayCode;
    };
    // The invalid result is no complaint about the frame: it makes RxData, once the decoder is
    // ready, read the catalogue from the start, as the medium may be a new one.
    auto clearShown = [&m, &r]() {
        m.m_dwStatusFlags &= ~kMpegDisplayCode;
        r.code = kMpegResultInvalid;
    };
    struct StateCode {
        uint8_t value;
        uint8_t code;
    };
    // State value to display code: a first byte of 2 shows code 4. Values not listed, such as 1,
    // leave the code as it is.
    static constexpr StateCode kDisc[] = {{0, 1}, {2, 4}, {3, 14}, {4, 15}};
    static constexpr StateCode kSecond[] = {{0, 3}, {2, 6}};
    // The order is a priority across front and rear: with front 2 and rear 1, the first state byte
    // decides and the second is only stored.
    if (front == 1 || rear == 1) {
        if (shown) {
            if (D(0) == 1) clearShown();
        } else {
            for (const StateCode& c : kDisc)
                if (D(0) == c.value) setCode(c.code);
        }
    } else if (front == 2 || rear == 2) {
        if (shown) {
            if (D(1) == 1) clearShown();
        } else {
            for (const StateCode& c : kSecond)
                if (D(1) == c.value) setCode(c.code);
        }
    } else if (front == 3 || front == 4 || rear == 3 || rear == 4) {
        if (shown) {
            if (D(2) >= 1 && D(2) <= 3) clearShown();
        } else if (front == 4 && rearKind != kDeviceKindUsb) {
            setCode(2);
        } else {
            setCode(0);
        }
    } else {
        setCode(0);
    }
    m.m_byDiscState = D(0);
    m.m_byUsbState = D(1);
    // The third state byte is what the display code of kind 3 reads.
    m.m_byDeviceState3 = D(2);
    const bool touch = (D(3) & 0x1) != 0;
    // Compared before the flag is updated, to catch the moment the touch bit goes from set to
    // clear; that change raises the play state event.
    if ((m.m_dwStatusFlags & kMpegTouchActive) != 0 && !touch) m.m_dwEventFlags |= kMpegEventPlayState;
    m.m_dwStatusFlags =
        touch ? (m.m_dwStatusFlags | kMpegTouchActive) : (m.m_dwStatusFlags & ~kMpegTouchActive);
    // Code 10 comes last and yields to a code already shown for the source.
    if ((m.m_dwStatusFlags & kMpegDisplayCode) == 0 && (D(3) & 0x2) != 0) setCode(10);
    m.m_byDeviceInfo = D(4);
}

void CMpegCodec::RxKeyRequest(MpegParseResult&) {
    CProtocol* p = Protocol();
    if (p == nullptr) return;
    switch (D(1)) {
        case 3: {
            // The lock covers just the toggle and is released before the two reports go out.
            LockGuard guard(p->m_csLock);
            p->m_SysSettings.dwMpuStatus ^= kMpuMute;
        }
            p->TxMpegDeviceRep();
            p->TxMpuDeviceStatusRep();
            break;
        case 4:
            QueueUiEvent(kOpenEqScreen);
            break;
        case 6: {
            {
                LockGuard guard(p->m_csLock);
                p->m_SysSettings.dwAudioOptions ^= 0x1;
                p->TxMcuSetSettingReq(kSettingGroupAudio, 0);
            }
            p->TxMpegDeviceRep();  // the catalogue's lock is never taken under the protocol's
            break;
        }
        default:
            break;
    }
}

// Byte 1 packs the play state in its high half and a detail in the low half. The detail is mapped
// to one sub state: 0x43 gives state 4 and sub state 9, 0x63 gives 6 and 3, 0x82 gives 8 and 6.
// States outside these cases get 0.
void CMpegCodec::RxPlayStatus(MpegParseResult&) {
    CMPEG& m = *m_mpeg;
    m.m_byMediaType = D(0);
    const uint8_t s = D(1) >> 4;
    const uint8_t d = D(1) & 0x0F;
    uint8_t sub = 0;
    if (s == 4) {
        if (d != 0) {
            sub = 9;
            m.m_wPlayTime = 0;
            m.m_dwEventFlags |= kMpegEventTime;
        }
    } else if (s == 6 || s == 7) {
        sub = d;
    } else if (s == 8 || s == 9) {
        sub = d != 0 ? static_cast<uint8_t>(d + 4) : 0;
    }
    bool changed = false;
    if (m.m_byPlayState != s) {
        m.m_byPlayState = s;
        changed = true;
    }
    if (m.m_byPlaySubState != sub) {
        m.m_byPlaySubState = sub;
        changed = true;
    }
    // Before the catalogue is ready the values are stored without raising the play state or play
    // mode event.
    const bool ready = (m.m_dwStatusFlags & kMpegCatalogueReady) != 0;
    if (changed && ready) m.m_dwEventFlags |= kMpegEventPlayState;
    if (m.m_byPlayMode != D(2)) {
        // The previous mode has to be saved before the new one overwrites it.
        m.m_byPrevPlayMode = m.m_byPlayMode;
        m.m_byPlayMode = D(2);
        if (ready) m.m_dwEventFlags |= kMpegEventPlayMode;
    }
}

// Shares the parse with the unasked report 138, but only this answer may set the wait again:
// RxData has just cleared it, and with 1 the sender waits and repeats the request.
void CMpegCodec::RxPlayStatusAnswer(MpegParseResult& r) {
    RxPlayStatus(r);
    // Media type 15: the decoder is still reading; asked again after the resend time.
    if (m_mpeg->m_byMediaType == 15) m_mpeg->m_nReplyWait = 1;
}

// Bytes 1 to 4 are stored in two readings, as two 16-bit numbers and as four single ones. With 0,
// 5, 0, 12 the file is 5 of 12, while the chapter is 0 of 0 and the title 5 of 12.
void CMpegCodec::StorePositionHead() {
    CMPEG& m = *m_mpeg;
    m.m_byFileKind = D(0);
    m.m_wCurFileNo = D16(1);
    m.m_wFileTotal = D16(3);
    m.m_wChapterNo = D(1);
    m.m_wChapterCount = D(3);
    m.m_wTitleNo = D(2);
    m.m_wTitleCount = D(4);
    // The change flag is raised only on a real change, so repeated reports with the same menu
    // state do not trigger it.
    if (m.m_byMenuState != D(5)) {
        m.m_byMenuState = D(5);
        m.m_bMenuChanged = 1;
    }
}

void CMpegCodec::StoreTimes(size_t at) {
    CMPEG& m = *m_mpeg;
    m.m_wPlayTime = D16(at);
    m.m_wDiscTotalTime = D16(at + 2);
    m.m_wTotalTime = D16(at + 4);
}

// Stores the full answer, unlike the periodic report, which leaves the folder and file counts
// alone. Those counts must be in before the structure is read.
void CMpegCodec::RxPosition(MpegParseResult&) {
    CMPEG& m = *m_mpeg;
    StorePositionHead();
    StoreTimes(6);
    m.m_wPlayFolder = D16(12);
    m.m_wFolderCount = D16(14);
    m.m_wFileCount = D16(16);
    // Kind 0 says nothing about the type, so the last list type is kept.
    if (D(0) != 0) m.m_byListPlayType = CMPEG::KindType(D(0));
    // Counts beyond the tables, or none on a medium with a catalogue: asked again after the resend
    // time; the walks keep within the tables meanwhile.
    if (m.m_wFileCount >= kMpegFileRecords || m.m_wFolderCount >= kMpegFolderRecords ||
        ((m.m_wFileCount == 0 || m.m_wFolderCount == 0) && HasCatalogue(m.m_byMediaType))) {
        m.m_nReplyWait = 1;
    }
    // Points at the last folder, since NextMissingName walks the folders downwards: three folders
    // give the folder base plus 2.
    m.m_wNameCursor = static_cast<uint16_t>(m.m_wFolderCount + kMpegFolderCodeBase - 1);
}

// Reads a language text of at most four bytes, ended early by a zero. The field must have room for
// 10 characters, all of which are cleared. Bytes past the end of the frame read 0 and simply
// shorten the text.
void CMpegCodec::StoreLanguage(size_t at, char16_t* field) {
    uint8_t bytes[4];
    for (size_t i = 0; i < 4; ++i) bytes[i] = D(at + i);
    // Cleared and terminated: a shorter text never shows the rest of the old one.
    std::memset(field, 0, 10 * sizeof(char16_t));
    const auto text = platform::os::FromUtf8(std::string_view(
        reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), 4)));
    mpeg_text::StoreText(text, field, 10);
}

void CMpegCodec::RxPositionReport(MpegParseResult& r) {
    CMPEG& m = *m_mpeg;
    // Counts reports in a row from a type 7 medium without files. It stops at 255, as a wrap to 0
    // would look like a fresh start.
    if (m.m_wFileCount == 0 && m.m_byMediaType == 7) {
        if (m.m_byDiscNotice < 255) ++m.m_byDiscNotice;
    } else {
        m.m_byDiscNotice = 0;
    }
    if ((m.m_dwStatusFlags & kMpegCatalogueReady) == 0) return;
    const uint16_t item = D16(1);
    // On media types 1, 3, 4 and 5 a new item is taken over directly, without a play request. The
    // rest of the frame is skipped; the next report brings the details.
    if (item != m.m_wCurFileNo && m.m_byMediaType >= 1 && m.m_byMediaType <= 5 && m.m_byMediaType != 2) {
        m.m_bMiniWinRefresh = 1;
        m.m_wCurFileNo = item;
        m.m_dwEventFlags |= kMpegEventNewTrack;
        return;
    }
    const uint8_t kind = D(0);
    // Another item or list type here means the decoder moved on by itself. Only the times are
    // stored; the result carries kind, type and item in the layout EnterMode takes for play mode,
    // which then sets the remaining fields.
    if (kind != 0 && (item != m.m_wCurFileNo || CMPEG::KindType(kind) != m.m_byListPlayType)) {
        StoreTimes(6);
        m.m_byDiscNotice = 0;
        r.code = kMpegResultOtherItem;
        r.value =
            static_cast<uint32_t>(kind) << 24 | static_cast<uint32_t>(CMPEG::KindType(kind)) << 16 | item;
        return;
    }
    // An unchanged play time ends the work here, so audio, subtitle and angle are refreshed only
    // when the time moves. The test must come before StoreTimes overwrites the old value.
    if (D16(6) == m.m_wPlayTime) return;
    m.m_dwEventFlags |= kMpegEventTime;
    StorePositionHead();
    StoreTimes(6);
    m.m_wAudioCount = D(19);
    // Compared before it is stored, so the flag marks a switch of track and not every report;
    // subtitle and angle below work the same way.
    if (m.m_wAudioNo != D(18)) {
        m.m_wAudioNo = D(18);
        m.m_bAudioChanged = 1;
    }
    m.m_byInfo3 = D(20);
    m.m_dwInfo4 = D(21);
    StoreLanguage(22, m.m_szAudioLang);
    if (m.m_wSubtitleNo != D(26)) {
        m.m_wSubtitleNo = D(26);
        m.m_bSubtitleChanged = 1;
    }
    m.m_wSubtitleCount = D(27);
    StoreLanguage(28, m.m_szSubtitleLang);
    if (m.m_wAngleNo != D(32)) {
        m.m_wAngleNo = D(32);
        m.m_bAngleChanged = 1;
    }
    m.m_wAngleCount = D(33);
    m.m_wBitRate = D16(34);
}

// Fills the three text fields from one of two layouts, chosen by the sale area. Areas 1 to 4 send
// tagged fields with a length and a type; other areas, or a missing root, get plain
// zero-terminated texts.
bool CMpegCodec::ParseId3() {
    CMPEG& m = *m_mpeg;
    const uint32_t count = DataCount();
    const uint8_t* data = m_frame + 1;
    const uint8_t area = Root() ? Root()->m_byArea : 0;
    if (area >= 1 && area <= 4) {
        size_t at = 0;
        for (auto& field : m.m_szID3) {
            // Cleared before the length is looked at, so in this layout an empty text blanks the
            // field, while the plain layout keeps the old one.
            std::memset(field, 0, sizeof field);
            const uint8_t length = D(at);
            if (length != 0) {
                // The text stays within the frame whatever its length byte says.
                const size_t from = at + 2;
                // The length includes the type byte. With length 5 at offset 0 the type is at 1,
                // the text at 2 to 5, and the next field starts at 7, one byte being skipped after
                // the text.
                const size_t want = length - 1u;
                const size_t have = from < count ? std::min<size_t>(want, count - from) : 0;
                DecodeText(data + from, static_cast<int>(have), field, kMpegNameChars, D(at + 1));
            }
            at += length + 2u;
        }
        return true;
    }
    bool stored = false;
    size_t at = 0;
    for (size_t i = 0; i < 3; ++i) {
        bool gb = false;
        // In the second and third text a leading FF 00 marks GB18030 instead of UTF-8. It is
        // stepped over before the search for the end, as its 00 would otherwise be found as the
        // terminator.
        if (i > 0 && D(at) == 0xFF && at + 1 < count && D(at + 1) == 0x00) {
            gb = true;
            at += 2;
        }
        // After a text without a terminator the offset is one past the count. Held to the count,
        // the search covers nothing and the remaining texts come out empty.
        const size_t from = std::min<size_t>(at, count);
        const void* nul = std::memchr(data + from, 0, count - from);
        const size_t end = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : count;
        const uint8_t* text = data + from;
        const size_t n = end - from;
        at = end + 1;
        // An empty text, like one that fails to convert below, leaves its field unchanged and does
        // not count as stored.
        if (n == 0) continue;
        std::u16string converted;
        if (gb) {
            converted = platform::os::TextConverter::FromGb18030(text, n).value_or(std::u16string());
        } else {
            converted = platform::os::FromUtf8(std::string_view(reinterpret_cast<const char*>(text), n));
        }
        if (converted.empty()) continue;
        if (i > 0) {
            // A line break becomes two spaces, keeping the length. A lone CR or LF stays, and the
            // first text is not touched.
            for (size_t k = 0; k + 1 < converted.size(); ++k) {
                if (converted[k] == u'\r' && converted[k + 1] == u'\n')
                    converted[k] = converted[k + 1] = u' ';
            }
        }
        std::memset(m.m_szID3[i], 0, sizeof m.m_szID3[i]);
        mpeg_text::StoreText(converted, m.m_szID3[i], kMpegNameChars);
        stored = true;
    }
    // Runs over all three fields, also those not replaced this time. Characters 128 to 255 become
    // an asterisk: U+00E9 is replaced, U+0151 is not.
    for (auto& field : m.m_szID3)
        for (char16_t& c : field)
            if (c >= 128 && c <= 255) c = u'*';
    return stored;
}

void CMpegCodec::RxId3Answer(MpegParseResult&) {
    CMPEG& m = *m_mpeg;
    if (ParseId3()) {
        // Raised even for blank texts in the tagged layout, where ParseId3 returns true in every
        // case.
        m.m_dwEventFlags |= kMpegEventId3;
    } else if ((m.m_dwLinkMode & 0xFF) == kMpegModePlay) {
        // An empty answer in play mode withdraws the new track event and leaves it to report 142
        // to announce the texts.
        m.m_dwEventFlags &= ~kMpegEventNewTrack;
        m_emptyId3 = true;
    } else {
        m.m_dwEventFlags |= kMpegEventId3;
        m_emptyId3 = false;
    }
}

void CMpegCodec::RxId3Report(MpegParseResult&) {
    CMPEG& m = *m_mpeg;
    if (ParseId3()) {
        m.m_dwEventFlags |= kMpegEventId3;
    } else if (m_emptyId3) {
        // The waiting ends with this report even if it is empty too, so the event is raised once
        // and further empty reports stay silent.
        m_emptyId3 = false;
        m.m_dwEventFlags |= kMpegEventId3;
    }
}

// Builds the folder tree from packets of 98 entries, numbered through all folders first and then
// all files. An entry carries its parent folder and a kind, which is used for files only. A packet
// out of turn or a file with an unknown parent returns invalid, and RxData then reads the whole
// catalogue again.
void CMpegCodec::RxStructure(MpegParseResult& r) {
    CMPEG& m = *m_mpeg;
    const uint32_t p = D(0);
    uint32_t lowest = kMpegMaxPackets;
    if (m.m_nReplyWait != 0) {
        for (uint32_t i = 0; i < kMpegMaxPackets; ++i) {
            if (m_awaited.test(i)) {
                lowest = i;
                break;
            }
        }
    }
    // Only the lowest packet still awaited is taken; with none awaited every packet is out of turn.
    if (lowest == kMpegMaxPackets || p != lowest) {
        r.code = kMpegResultInvalid;
        return;
    }
    // The counts below are added up, so a packet taken twice would count its entries twice. With
    // its bit cleared, a repeat is out of turn and refused.
    m_awaited.reset(p);
    MirrorAwaited();
    const uint32_t folders = m.FolderLimit();
    const uint32_t total = folders + m.FileLimit();
    const uint32_t first = p * kMpegPacketEntries;
    // The last packet may be partly filled: 5 folders and 200 files make 205 entries, so packet 2
    // covers 196 to 204.
    const uint32_t end = std::min(first + kMpegPacketEntries, total);
    for (uint32_t e = first; e < end; ++e) {
        const uint32_t j = e - first;
        // Two entries share five bytes: one byte with both kinds, then two parents. Entry 3 has
        // its base at 6, its kind in the high half of byte 6 and its parent in bytes 9 and 10.
        const size_t base = 1 + (j / 2) * 5;
        const uint8_t kind = (j % 2 == 0) ? (D(base) & 0x0F) : (D(base) >> 4);
        const uint16_t q = D16(base + 1 + (j % 2) * 2);
        if (e < folders) {
            // A parent outside the table is stored as it is, but no folder gets a subfolder
            // counted for it.
            if (q < folders) {
                // First subfolder and first file are kept one higher than their number, so that 0
                // can mean none.
                if (m.FolderField(q, kFolderFirstSub) == 0)
                    m.SetFolderField(q, kFolderFirstSub, static_cast<uint16_t>(e + 1));
                m.SetFolderField(q, kFolderSubCount,
                                 static_cast<uint16_t>(m.FolderField(q, kFolderSubCount) + 1));
            }
            m.SetFolderField(e, kFolderParent, q);
            continue;
        }
        const uint32_t f = e - folders;
        m.SetFileEntry(f, kind, q);
        // Checked before the parent is used as an index. The packet is abandoned at once, as the
        // re-read replaces what was stored so far.
        if (q >= folders) {
            r.code = kMpegResultInvalid;
            return;
        }
        if (m.FolderField(q, kFolderFirstFile) == 0)
            m.SetFolderField(q, kFolderFirstFile, static_cast<uint16_t>(f + 1));
        const uint8_t type = CMPEG::KindType(kind);
        // Types 0 to 2 select one of three neighbouring two-byte counters: type 2 is 4 bytes past
        // the first. Other types are not counted.
        if (type <= 2) {
            const size_t at = kFolderAudio + 2u * type;
            m.SetFolderField(q, at, static_cast<uint16_t>(m.FolderField(q, at) + 1));
        }
    }
}

// Stores one name, sent as a two-byte code and UTF-8 text. Codes below the file limit are files;
// those from the folder base up are folders. A frame with no bytes after the code gives an empty
// name.
void CMpegCodec::RxName(MpegParseResult&) {
    CMPEG& m = *m_mpeg;
    const uint32_t code = D16(0);
    const uint32_t count = DataCount();
    const std::string_view bytes =
        count > 2 ? std::string_view(reinterpret_cast<const char*>(m_frame + 3), count - 2)
                  : std::string_view();
    bool stored = false;
    if (code < m.FileLimit()) {
        // A name already present is neither replaced nor counted. If a repeated frame lowered the
        // wait, the request would seem finished with a name still to come.
        if (!m.FileLoaded(code)) {
            m.SetFileName(code, platform::os::FromUtf8(bytes));
            stored = true;
        }
    } else if (code >= kMpegFolderCodeBase && code - kMpegFolderCodeBase < m.FolderLimit()) {
        if (!m.FolderLoaded(code - kMpegFolderCodeBase)) {
            m.SetFolderName(code - kMpegFolderCodeBase, platform::os::FromUtf8(bytes));
            stored = true;
        }
    }
    if (stored && m.m_nReplyWait > 0) --m.m_nReplyWait;
    if (m.m_nReplyWait != 0) return;
    const uint32_t mode = m.m_dwLinkMode & 0xFF;
    // Reached when no more names are awaited. In catalogue mode this is the step that lets
    // WatchStep begin to choose modes.
    if (mode == kMpegModeCatalogue) m.m_dwStatusFlags |= kMpegCatalogueReady;
    if (mode == kMpegModeList) m.m_dwEventFlags |= kMpegEventListData;
}

void CMpegCodec::RxUpdateAnswer(MpegParseResult&) {
    if (CProtocol* p = Protocol()) {
        LockGuard guard(p->m_csLock);
        p->m_SysSettings.byMpegMode = D(0) != 0 ? 3 : 1;
    }
}

void CMpegCodec::RxUpgradeFiles(MpegParseResult&) {
    // Without upgrade files the stored versions stay and no view is opened.
    if (D(0) == 0) return;
    if (CProtocol* p = Protocol()) {
        LockGuard guard(p->m_csLock);
        SYSTEM_SETTINGS& s = p->m_SysSettings;
        s.byUpgradeFiles = D(0);
        char* texts[] = {s.szNewMpegVersion, s.szNewMcuVersion, s.szNewSystemVersion, s.szNewBTVersion,
                         s.szNewItem4Version};
        size_t at = 1;
        // The texts lie 16 bytes apart from byte 1, and the first ten of each are copied: bytes 1
        // to 10, 17 to 26 and so on. A short frame fills the rest with zeros.
        for (char* t : texts) {
            for (size_t i = 0; i < 10; ++i) t[i] = static_cast<char>(D(at + i));
            at += 16;
        }
    }
    QueueUiEvent(kOpenUpgradeView);
}

void CMpegCodec::RxVersions(MpegParseResult&) {
    CProtocol* p = Protocol();
    if (p == nullptr) return;
    LockGuard guard(p->m_csLock);
    SYSTEM_SETTINGS& s = p->m_SysSettings;
    struct Text {
        char* field;
        size_t from;
        size_t count;
    };
    // Each field needs room for its count and the terminator: 9, 20 and 17 characters.
    const Text texts[] = {{s.szMpegText1, 0, 8}, {s.szMpegText2, 7, 19}, {s.szMpegText3, 25, 16}};
    for (const Text& t : texts) {
        for (size_t i = 0; i < t.count; ++i) t.field[i] = static_cast<char>(D(t.from + i));
        t.field[t.count] = '\0';
    }
}

void CMpegCodec::RxSysState19(MpegParseResult&) {
    SetSysBit(kSysMpegState1, (D(0) & 1) != 0);
}
void CMpegCodec::RxSysState20(MpegParseResult&) {
    SetSysBit(kSysMpegState2, (D(0) & 1) != 0);
}
void CMpegCodec::RxPlayNotice(MpegParseResult&) {
    m_mpeg->m_bPlayNotice = 1;
}
void CMpegCodec::RxVideoEvent(MpegParseResult&) {
    // Values 1 to 5 map to slots 0 to 4; the check keeps any other value from indexing outside
    // them.
    if (D(0) >= 1 && D(0) <= 5) m_mpeg->m_abyVideoEvent[D(0) - 1] = 1;
}
// The link is reset but no mode is entered, and the result stays none, so RxData does nothing
// further for this frame. The status is sent last, once the old requests are gone.
void CMpegCodec::RxDecoderReset(MpegParseResult&) {
    const uint8_t value = D(0);
    m_mpeg->ResetProc();
    if (m_link != nullptr) m_link->Reset();
    m_mpeg->TxMpegComStatus(value);
}
// Like the notices around it, this only raises a flag; nothing in the reply side lowers it.
void CMpegCodec::RxFrameRate(MpegParseResult&) {
    m_mpeg->m_bFrameRateUnsupported = 1;
}
void CMpegCodec::RxResolution(MpegParseResult&) {
    m_mpeg->m_bResolutionUnsupported = 1;
}
void CMpegCodec::RxAudioUnsupported(MpegParseResult&) {
    m_mpeg->m_bAudioUnsupported = 1;
}
void CMpegCodec::RxRegion(MpegParseResult&) {
    m_mpeg->m_bRegionError = 1;
}
void CMpegCodec::RxZoom(MpegParseResult&) {
    m_mpeg->m_byZoom = D(0);
}
// Just reported here: the restart resets the codec as well, so RxData does it after the parse has
// returned.
void CMpegCodec::RxRestarted(MpegParseResult& r) {
    r.code = kMpegResultRestarted;
}
