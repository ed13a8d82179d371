// The DVB-T module's replies: one handler per code, each reading only the data bytes the reply carries.
// A reply shorter than what its handler reads is ignored, except where a handler says otherwise.
#include <algorithm>
#include <iterator>

#include "platform/os/clock.h"
#include "platform/os/text_converter.h"
#include "protocol/dvbt/dvbt_data.h"

namespace {

// High byte first, so 01 2C reads as 300; the caller must have checked that both bytes came.
uint16_t Word(const uint8_t* d) {
    return static_cast<uint16_t>((d[0] << 8) | d[1]);
}

// count big-endian characters from d into out (kDvbtNameLength + 1 or more), the rest cleared and the
// terminator written last.
void StoreText(char16_t* out, uint32_t capacity, const uint8_t* d, uint32_t count) {
    count = std::min(count, capacity - 1);
    for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<char16_t>(Word(d + 2 * i));
    std::fill(out + count, out + capacity, u'\0');
}

// A list entry (replies 85, 86 and 97 with n of 21 or more): d0, d1, the channel number d2d3 and the
// name as 16 words from d4; a shorter entry keeps the name characters that came.
struct ListEntry {
    uint8_t d0;
    uint8_t d1;
    uint16_t channel;
    const uint8_t* name;
    uint32_t nameChars;
};
constexpr uint8_t kListEntryMin = 21;

ListEntry ReadEntry(const uint8_t* d, uint8_t n) {
    // An odd last byte is dropped: n of 21 gives 8 characters and n of 36 or more gives 16. Below
    // 4 the unsigned subtraction would wrap, so callers check kListEntryMin first.
    return {d[0], d[1], Word(d + 2), d + 4, std::min<uint32_t>((n - 4u) / 2u, kDvbtNameLength)};
}

void StoreChars(char16_t* out, uint32_t capacity, const std::u16string& text) {
    const size_t count = std::min<size_t>(text.size(), capacity - 1);
    std::copy_n(text.begin(), count, out);
    std::fill(out + count, out + capacity, u'\0');
}

}  // namespace

// Handlers for the replies, gathered in a friend struct so that they can write CDVBTData's private
// fields. RxData looks the code up in kRows, checks the length and calls the handler. A handler
// stores its values first and raises its flag, if it has one, afterwards, so that pollers see
// complete data.
struct DvbtReplies {
    using Handler = void (*)(CDVBTData& self, uint8_t code, const uint8_t* d, uint8_t n);
    struct Row {
        uint8_t code;
        uint8_t minN;  // data bytes the handler reads; a shorter reply is ignored
        Handler handle;
    };

    static void Status(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) {
        s.m_byStatusBit2 = (d[0] >> 2) & 1;
        s.m_byStatusBit0 = d[0] & 1;
        const uint8_t signal = (d[0] >> 1) & 1;
        if (signal != s.m_bySignal) {
            s.m_bySignal = signal;
            s.m_byDisplayStatus = signal ? 2 : 0;
            s.RaiseFlag(5);
        } else if (!signal && s.m_byDisplayStatus == 2) {
            // The display starts as 2 while the stored signal starts as 0, so a first report of no
            // signal is no change; this branch still takes the picture down. A display of 1 is
            // left as it is.
            s.m_byDisplayStatus = 0;
            s.RaiseFlag(5);
        }
    }
    static void Reply18(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) {
        for (int i = 0; i < 3; ++i) s.m_awReply18[i] = Word(d + 2 * i);
    }
    static void Reply19(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) {
        s.m_abyReply19[0] = d[0];
        s.m_abyReply19[1] = d[1];
    }
    static void ChannelName(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) {
        StoreText(s.m_szChannelName, std::size(s.m_szChannelName), d, kDvbtNameLength);
        s.RaiseFlag(0);
    }
    static void Reply21(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) {
        // Bits 5 down to 0 go to entries 0 to 5, so 0x21 sets the first and the last.
        for (int i = 0; i < 6; ++i) s.m_abyReply21[i] = (d[0] >> (5 - i)) & 1;
    }
    static void EpgStatus(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) {
        // Stored first, because CheckTimeZone reads it and does nothing unless it is 0.
        s.m_byEPGStatus = d[0];
        if (d[0] == 0) s.CheckTimeZone();
    }
    static void ProgramText(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t n) {
        if (n == 0) {
            std::fill(std::begin(s.m_szProgramText), std::end(s.m_szProgramText), u'\0');
            // An empty answer is asked for again up to ten times while the display is not 0; at
            // the count of ten the counter goes back to 0 and nothing is queued.
            if (s.m_byProgramRetries >= 10) {
                s.m_byProgramRetries = 0;
            } else if (s.m_byDisplayStatus != 0) {
                s.Send_DVBT_Cmd(kDvbtKindRequest, 23, 0, 0);
                ++s.m_byProgramRetries;
            }
            return;
        }
        // After a 4-byte header come the characters; a reply too short for the header is an empty text.
        const uint32_t chars = n < 4 ? 0 : (n - 4u) / 2u;
        // With n of 10 there are 3 characters. With 0 characters d is not read and the whole text
        // is cleared.
        StoreText(s.m_szProgramText, kDvbtProgramLength, d + 4, chars);
        s.RaiseFlag(11);
    }
    // Two 16-byte texts in the ANSI code page, each up to its first zero byte.
    static void Versions(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) {
        for (int i = 0; i < 2; ++i) {
            const uint8_t* text = d + 16 * i;
            const size_t length = std::find(text, text + 16, 0) - text;
            const auto converted = platform::os::TextConverter::FromCodePage(s.m_ansiCodePage, text, length);
            // A failed conversion is stored as an empty text.
            const std::u16string value = converted.value_or(std::u16string());
            StoreChars(s.m_aszVersions[i], kDvbtNameLength + 1, value);
        }
    }
    static void CurrentChannel(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t n) {
        // Without its two data bytes the reply leaves the channel as it is.
        if (n >= 2) s.m_dwCurChannelNo = Word(d);
        // The name and programme text belong to the channel, so both are asked for afresh, even
        // when the reply brought no number.
        s.Send_DVBT_Cmd(kDvbtKindRequest, 20, 0, 0);
        s.Send_DVBT_Cmd(kDvbtKindRequest, 23, 0, 0);
    }
    static void Reply33(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) { s.m_nChannelNum33 = Word(d); }
    static void Setting35(CDVBTData& s, uint8_t code, const uint8_t* d, uint8_t) {
        // Reply 35 keeps the whole byte, reply 37 just its lowest bit, in the same field.
        s.m_bySetting35 = code == 35 ? d[0] : (d[0] & 1);
    }
    static void AudioLanguage(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) {
        s.m_nAudioLangCode = Word(d);
        s.CheckListIndex(0);
        s.RaiseFlag(8);
    }
    static void SubtitleLanguage(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) {
        s.m_nSubLangCode = Word(d);
        s.CheckListIndex(1);
        s.RaiseFlag(9);
    }
    static void Options50(CDVBTData& s, uint8_t code, const uint8_t* d, uint8_t) {
        // Codes 50 to 54 map to entries 0 to 4; code 50 keeps two bits, the others one.
        s.m_abyReply50[code - 50] = code == 50 ? (d[0] & 3) : (d[0] & 1);
    }
    static void Country(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) {
        s.m_nCountryCode = Word(d);
        // Queues the saved zone when there is one, else the country's own; with no saved zone, a
        // code that is not in the table changes nothing.
        s.SetCountryZoneTime(s.m_nCountryCode);
    }
    static void MenuLanguage(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) { s.m_nMenuLangCode = Word(d); }
    static void Zone(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) {
        std::lock_guard<std::mutex> guard(s.m_zoneLock);
        s.m_moduleZone = {d[1], d[0]};
        // The module's zone is adopted just while none is known here. Otherwise the difference
        // stays until CheckTimeZone sends our zone again.
        if (s.m_currentZone.halfHours == kDvbtNoZone) s.m_currentZone = s.m_moduleZone;
    }
    static void AnswerWord(CDVBTData& s, uint8_t code, const uint8_t* d, uint8_t) {
        int32_t& answer = code == 64 ? s.m_dwDeleteReply : code == 80 ? s.m_dwFavAddReply : s.m_dwFavRemoveReply;
        answer = Word(d);
    }
    static void Reply81(CDVBTData& s, uint8_t code, const uint8_t* d, uint8_t) {
        s.m_abyReply81[code - 81] = d[0] & 1;
    }
    static void Reply84(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) { s.m_byReply84 = d[1]; }

    // The data length tells the forms apart: 0 clears the list byte, 2 announces the total, 21 or
    // more is one entry, and other lengths are ignored.
    static void AllChannelList(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t n) {
        if (n == 0) {
            s.m_byListByte = 0;
        } else if (n == 2) {
            s.m_wAllCounter = 0;
            s.m_dwAllListTotal = std::min<int32_t>(Word(d), kDvbtListSize);
        } else if (n >= kListEntryMin) {
            const ListEntry e = ReadEntry(d, n);
            s.m_byListByte = e.d0;
            s.m_nTpIndex = e.d0;
            if (s.m_wAllCounter >= kDvbtListSize) return;  // past the 256th entry: dropped
            s.m_adwScanLCN[s.m_wAllCounter] = e.channel;
            StoreText(s.m_aszAllNames[s.m_wAllCounter], kDvbtNameLength + 1, e.name, e.nameChars);
            ++s.m_wAllCounter;
            // Tested just after an entry was added, so an announced total of 0 never completes. An
            // announced 300 is held as 256 and completes on the 256th entry.
            if (s.m_dwAllListTotal == s.m_wAllCounter) {
                s.m_byScanCount = s.m_wAllCounter;
                s.Send_DVBT_Cmd(kDvbtKindRequest, 113, s.m_byListByte, 0);
                s.RaiseFlag(2);
            }
        }
    }
    static void FavouriteList(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t n) {
        if (n == 0) {
            s.m_byListReceiving = 0;
            s.m_dwFavListTotal = 0;
        } else if (n == 2) {
            s.m_byListReceiving = 1;
            s.m_wFavCounter = 0;
            s.m_dwFavListTotal = std::min<int32_t>(Word(d), kDvbtListSize);
        } else if (n >= kListEntryMin) {
            if (s.m_wFavCounter >= kDvbtListSize) return;
            const ListEntry e = ReadEntry(d, n);
            s.m_adwFavList[s.m_wFavCounter] = e.channel;
            StoreText(s.m_aszFavNames[s.m_wFavCounter], kDvbtNameLength + 1, e.name, e.nameChars);
            ++s.m_wFavCounter;
        }
    }
    static void ScanReport(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t n) {
        if (n == 0) {
            // Full entries are ignored while this is 0; the one-byte form opens a report.
            s.m_byListReceiving = 0;
            s.m_wScanCounter = 0;
        } else if (n == 1) {
            s.m_byListReceiving = 1;
            s.m_byScanTpIndex = d[0];
            s.RaiseFlag(3);
        } else if (n >= kListEntryMin && s.m_byListReceiving == 1) {
            const ListEntry e = ReadEntry(d, n);
            s.m_byLastReportN = n;
            s.m_byScanTpIndex = e.d0;
            s.m_byLastReportFound = e.d1;
            // Nothing was found at this position: progress is noted, but no list slot is used.
            if (e.d1 == 0) return;
            // The first stored entry sets where ChannelCtr's mode 2 steps on from.
            if (s.m_wScanCounter == 0) s.m_nTpIndex = e.d0;
            if (s.m_wScanCounter < kDvbtListSize) {
                s.m_adwScanLCN[s.m_wScanCounter] = e.channel;
                StoreText(s.m_aszScanNames[s.m_wScanCounter], kDvbtNameLength + 1, e.name, e.nameChars);
                ++s.m_wScanCounter;
            }
            s.m_byScanCount = s.m_wScanCounter;
            s.RaiseFlag(3);
            // Positions count from 0, so with 40 of them the last is 39. A count of 0 gives -1 in
            // int arithmetic, which matches no position.
            if (static_cast<int>(s.m_byScanTpIndex) == static_cast<int>(s.m_byTpCount) - 1) s.RaiseFlag(4);
        }
    }
    static void SearchModeBits(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) {
        s.m_bySearchModeBits = d[0] & 0x11;
    }
    static void Restart(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) {
        s.m_byReply101 = d[0];
        s.m_byScanTpIndex = 0;
        // The start-up requests go again 500 ms later, from the tick, which goes on meanwhile.
        s.m_dwRestartDue.store(platform::os::TickCount() + kDvbtRestartWaitMs);
        // Set after the due time, so that CheckRestartDeadline does not find a newly armed flag
        // with an old deadline.
        s.m_bRestartArmed.store(true);
    }
    static void ScanAnswer(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) {
        s.m_byScanAnswer = d[0];
        if (d[0] == 0) s.Send_DVBT_Cmd(kDvbtKindSetting, 97, 0, 0);
    }
    static void Reply104(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) { s.m_byReply104 = d[0] & 1; }
    static void Reply105(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) {
        s.m_byListByte = d[0];
        s.m_dwCurChannelNo = d[1] * 257;
    }
    // Sets the range for ChannelCtr's mode 2 and the end test in ScanReport.
    static void TransponderCount(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) { s.m_byTpCount = d[0]; }
    static void Reply113(CDVBTData& s, uint8_t, const uint8_t* d, uint8_t) {
        // High byte first; the casts keep a first byte of 0x80 or more from overflowing int in the
        // 24-bit shift.
        s.m_dwReply113 = (uint32_t{d[0]} << 24) | (uint32_t{d[1]} << 16) | (uint32_t{d[2]} << 8) | d[3];
    }

    // A minimum of 0 marks the handlers that sort out the length themselves. Each code may appear
    // once, as RxData stops at the first match.
    static constexpr Row kRows[] = {
        {17, 1, &Status},          {18, 6, &Reply18},          {19, 2, &Reply19},
        {20, 32, &ChannelName},    {21, 1, &Reply21},          {22, 1, &EpgStatus},
        {23, 0, &ProgramText},     {24, 32, &Versions},        {32, 0, &CurrentChannel},
        {33, 2, &Reply33},         {35, 1, &Setting35},        {37, 1, &Setting35},
        {48, 2, &AudioLanguage},   {49, 2, &SubtitleLanguage}, {50, 1, &Options50},
        {51, 1, &Options50},       {52, 1, &Options50},        {53, 1, &Options50},
        {54, 1, &Options50},       {55, 2, &Country},          {56, 2, &MenuLanguage},
        {57, 2, &Zone},            {64, 2, &AnswerWord},       {80, 2, &AnswerWord},
        {81, 1, &Reply81},         {82, 1, &Reply81},          {83, 2, &AnswerWord},
        {84, 2, &Reply84},         {85, 0, &AllChannelList},   {86, 0, &FavouriteList},
        {87, 1, &SearchModeBits},  {97, 0, &ScanReport},       {101, 1, &Restart},
        {102, 1, &ScanAnswer},     {104, 1, &Reply104},        {105, 2, &Reply105},
        {112, 1, &TransponderCount}, {113, 4, &Reply113},
    };
};

// reply[0] is the code and the data starts at reply[2], so reply must hold n + 2 bytes. Unknown
// codes and short replies change nothing, and the result is 1 in every case.
BOOL CDVBTData::RxData(const uint8_t* reply, uint8_t n) {
    if (reply == nullptr) return 1;
    const uint8_t code = reply[0];
    for (const DvbtReplies::Row& row : DvbtReplies::kRows) {
        if (row.code != code) continue;
        if (n >= row.minN) row.handle(*this, code, reply + 2, n);
        break;
    }
    return 1;
}
