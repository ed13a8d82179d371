// The disc view's information texts (the video information items, times, numbers and format names,
// the ID3 texts), the layout's key codes, the progress bar's hold and the disc-rotation setting.
//
// Texts that CMPEG holds are copied under its lock: the protocol thread rewrites them.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "platform/os/clock.h"
#include "platform/os/recursive_lock.h"
#include "platform/os/utf16.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/system_data.h"
#include "views/disc/mpeg_view.h"

using platform::os::LockGuard;

namespace {

constexpr uint8_t kBeepNormal = 0;
constexpr uint8_t kBeepError = 1;
constexpr uint32_t kGeneralDiscRotate = 1u << 10;
constexpr uint8_t kSettingsGroupGeneral = 3;
// A bit rate with this value has no reading: item 17 then shows "---" instead of a number.
constexpr uint16_t kNoBitRate = 65535;
constexpr uint32_t kVideoInfoItems = 18;

// The format names, 10-character fields in this order; a kind names its field below.
constexpr char16_t kFormatNames[][10] = {
    u"MP3",     u"WMA",      u"CDDA",     u"JPEG",    u"MP4",  u"MPEG", u"OGG",       u"ASF",
    u"DivX6.0", u"DivX3.11", u"DivX4.12", u"DivX5.0", u"XVID", u"AVI",  u"DVD Video",
};
static_assert(std::size(kFormatNames) == 15);
constexpr uint32_t kFormatAvi = 13;
constexpr uint32_t kFormatDvdVideo = 14;

// Kinds firstKind to lastKind, both included, map to consecutive entries of kFormatNames from
// firstName on.
struct FormatRange {
    uint32_t firstKind;
    uint32_t lastKind;
    uint32_t firstName;
};
// Kind 9 lies in {7, 10, 4}, so its name is entry 4 + (9 - 7) = 6, "OGG". Kinds in the gaps, such
// as 6 or 11 to 16, match no range and get "AVI". Reordering kFormatNames means changing firstName
// here.
constexpr FormatRange kFormatRanges[] = {{2, 5, 0}, {7, 10, 4}, {17, 22, 8}};

bool IsDvdVideo(uint8_t media) {
    return media == 1 || media == 3;
}

std::u16string Ascii(const char* text) {
    return platform::os::FromUtf8(text);
}

}  // namespace

std::u16string MpegView::FormatNumber(uint32_t value) {
    return Ascii(std::to_string(value).c_str());
}

// Hours are not padded and not capped: 3725 seconds give "1:02:05". The largest 32-bit value still
// fits the buffer, with seven digits of hours.
std::u16string MpegView::FormatTime(uint32_t seconds) {
    char text[24];
    std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return Ascii(text);
}

const char16_t* MpegView::GetFormatName(uint32_t kind) {
    // Kind 0 has a name of its own only on DVD video; on other media it falls through to the "AVI"
    // default.
    if (kind == 0 && IsDvdVideo(GetCurMediaType())) return kFormatNames[kFormatDvdVideo];
    for (const FormatRange& r : kFormatRanges)
        if (kind >= r.firstKind && kind <= r.lastKind)
            return kFormatNames[r.firstName + (kind - r.firstKind)];
    return kFormatNames[kFormatAvi];
}

std::u16string MpegView::GetVideoInfoText(uint32_t item) {
    if (!m_pMPEG || item >= kVideoInfoItems) return {};
    CMPEG& m = *m_pMPEG;
    // Held for the whole switch, so a text or number is not rewritten by the protocol thread while
    // it is being copied.
    LockGuard guard(m.m_csLock);
    // A language text the decoder left empty shows as "---", written into the catalogue.
    auto language = [](char16_t* field) {
        // Four characters are copied, so the terminator goes into the field along with the dashes.
        if (field[0] == 0) std::copy_n(u"---", 4, field);
        return std::u16string(field);
    };
    const bool dvd = IsDvdVideo(m.m_byMediaType);
    // Title and chapter numbers mean something only on DVD video; other media show "-" in their
    // place.
    auto dvdNumber = [dvd](uint32_t v) { return dvd ? FormatNumber(v) : std::u16string(u"-"); };
    switch (item) {
        case 0:
            return language(m.m_szAudioLang);
        case 1:
            return FormatNumber(m.m_wAudioNo);
        case 2:
            return FormatNumber(m.m_wAudioCount);
        case 3:
            return FormatNumber(m.m_byInfo3);
        case 4:
            return FormatNumber(m.m_dwInfo4);
        case 5:
            return language(m.m_szSubtitleLang);
        case 6:
            return FormatNumber(m.m_wSubtitleNo);
        case 7:
            return FormatNumber(m.m_wSubtitleCount);
        case 8:
            return GetFormatName(m.m_byFileKind);
        case 9:
            return dvdNumber(m.m_wTitleNo);
        case 10:
            return dvdNumber(m.m_wTitleCount);
        case 11:
            return dvdNumber(m.m_wChapterNo);
        case 12:
            return dvdNumber(m.m_wChapterCount);
        case 13:
            return FormatTime(m.m_wPlayTime);
        case 14:
            return FormatTime(m.m_wTotalTime);
        case 15:
            return FormatNumber(m.m_wAngleNo);
        case 16:
            return FormatNumber(m.m_wAngleCount);
        // Only item 17 arrives here, since larger ones were turned away at the top. The rate is
        // divided by 1000: 8500 gives "8.500Mbps", and 65534 gives "65.534Mbps", which just fills
        // the ten characters VideoInfoAnswer can hold.
        default: {
            if (m.m_wBitRate == kNoBitRate) return u"---";
            char text[24];
            std::snprintf(text, sizeof text, "%5.3fMbps", m.m_wBitRate * 0.001);
            return Ascii(text);
        }
    }
}

const char16_t* MpegView::VideoInfoAnswer(uint32_t item) {
    const std::u16string text = GetVideoInfoText(item);
    // Language texts and format names go into a string that grows with them, so they are not cut
    // at ten characters.
    if (item == 0 || item == 5 || item == 8) return xAnswer(m_strInfo, text);
    // Every other text fits the shared buffer: ten characters and the terminator.
    const size_t n = std::min(text.size(), std::size(m_szText) - 1);
    std::copy_n(text.begin(), n, m_szText);
    m_szText[n] = 0;
    return m_szText;
}

uint32_t MpegView::GetPlayTime() {
    if (!m_pMPEG) return 0;
    CMPEG& m = *m_pMPEG;
    LockGuard guard(m.m_csLock);
    // Media 4 and 5 report the total of the whole disc, others that of the current item. A total
    // of 300 s with 65 s elapsed packs into 300 * 65536 + 65 = 19660865.
    const bool tracks = m.m_byMediaType == 4 || m.m_byMediaType == 5;
    const uint32_t total = tracks ? m.m_wDiscTotalTime : m.m_wTotalTime;
    return total << 16 | m.m_wPlayTime;
}

const char16_t* MpegView::GetID3Text(uint32_t i) {
    if (!m_pMPEG) return xAnswer(m_strID3, {});
    CMPEG& m = *m_pMPEG;
    LockGuard guard(m.m_csLock);
    // Any index other than 1 and 2 is treated as the title, so no index reads beyond the array.
    if (i == 1 || i == 2) return xAnswer(m_strID3, m.m_szID3[i]);
    char16_t* title = m.m_szID3[0];
    // Tested only for media 6. File number 0 gives "Track01", because the number shown counts from
    // 1.
    if (title[0] == 0 && m.m_byMediaType == 6) {
        // A track without a title is named by its number, and keeps that name.
        char text[16];
        std::snprintf(text, sizeof text, "Track%02u", static_cast<unsigned>(m_wCurFileNo) + 1u);
        const std::u16string name = Ascii(text);
        std::copy_n(name.c_str(), name.size() + 1, title);
    }
    return xAnswer(m_strID3, title);
}

BOOL MpegView::SetProgressBarKey(uint32_t on) {
    if (on == 0) {
        // Time reports stop while the bar is held, so that they do not pull it away from the
        // user's position.
        m_bTimeReports = 0;
    } else if (on == 1 && !m_bTimeReports) {
        // The bar was released: the decoder's next time reports only after it has moved there.
        platform::os::Sleep(kProgressBarWaitMs);
        m_bTimeReports = 1;
        m_bTimeStep = 1;
    }
    return 1;
}

BOOL MpegView::SaveDiscRotate(uint32_t on) {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return 1;
    {
        // The flag is changed in one locked step and the lock is released before the settings
        // group is sent, so the request goes out after the new value is in place.
        LockGuard guard(protocol->m_csLock);
        uint32_t& flags = protocol->m_SysSettings.dwGeneralFlags;
        flags = on ? (flags | kGeneralDiscRotate) : (flags & ~kGeneralDiscRotate);
    }
    protocol->TxMcuSetSettingReq(kSettingsGroupGeneral, 0);
    return 1;
}

// Answers 1 with a normal beep, also for keys it does not know. The exceptions are key 17 in the
// list, which returns SelectEntry's answer without a beep here, and a key 50 that cannot go up a
// folder, which gives the error beep and 0.
BOOL MpegView::MediaKeyProc(uint32_t key, uint32_t /*value*/) {
    BOOL answer = 1;
    CProtocol* protocol = RootProtocol();
    switch (key) {
        case 17:
            if (m_byUIState == kUIStateAudio) Decoder(17);
            if (m_byUIState == kUIStateList) return SelectEntry(m_wFocus);
            break;
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case 27:
        case 29:
        case 30:
            Decoder(static_cast<uint8_t>(key));
            break;
        case 44:
            if (protocol) {
                LockGuard guard(protocol->m_csLock);
                // Remembers that key 44 came first; the next key 50 uses this mark up.
                protocol->m_SysSettings.dwMpuStatus |= kMpuKeyPadMenu;
            }
            break;
        case 50: {
            bool keypad = false;
            if (protocol) {
                LockGuard guard(protocol->m_csLock);
                // Read and cleared in one locked step, then acted on outside it, so CProtocol's
                // lock is not held when FolderUp runs. If the mark was set, key 50 only clears it
                // and beeps, and the folder stays as it is.
                keypad = (protocol->m_SysSettings.dwMpuStatus & kMpuKeyPadMenu) != 0;
                protocol->m_SysSettings.dwMpuStatus &= ~kMpuKeyPadMenu;
            }
            if (keypad) break;
            if (m_byUIState == kUIStateList) {
                if (!FolderUp()) {
                    m_pHost->TxBeep(kBeepError);
                    return 0;
                }
            } else if (m_byUIState == kUIStateAudio) {
                ReDerive();
            }
            break;
        }
        default:
            break;
    }
    m_pHost->TxBeep(kBeepNormal);
    return answer;
}
