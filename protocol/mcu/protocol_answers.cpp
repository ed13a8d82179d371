// CProtocol: the handlers of the MCU's answers and reports, the power-status parse and the clock.
#include <cstring>

#include "platform/board/board.h"
#include "platform/os/local_time.h"
#include "protocol/dab/dab_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mcu/settings_layout.h"
#include "protocol/radio/radio_data.h"
#include "protocol/system_data.h"
#include "protocol/upgrade/upgrade_data.h"

namespace {

using platform::os::LockGuard;

constexpr uint8_t kCameraSource = 17;
constexpr uint8_t kNaviSource = 18;
constexpr uint16_t kYearFallback = 2010;
constexpr uint16_t kLanguageEnglish = 0x656E;  // "en"

// Data byte k of a handler's frame (the frame points at the CMD byte).
inline uint8_t D(const uint8_t* frame, size_t k) {
    return frame[k + 1];
}

bool IsLeapYear(unsigned y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(unsigned y, unsigned m) {
    static constexpr uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Day of week (0 Sunday) of a valid Gregorian date, or 255.
uint8_t WeekDay(unsigned y, unsigned m, unsigned d) {
    // The order matters: the month is tested before DaysInMonth uses it as an index. Callers take
    // 255 as the sign of an invalid date.
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return 255;
    static constexpr uint8_t kOffset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as months of the year before, so that the leap day falls at the
    // end of the counted year. For 1 January 2010, y becomes 2009 and 2009 + 502 - 20 + 5 + 0 + 1
    // = 2497, which leaves 5, a Friday.
    if (m < 3) y -= 1;
    return static_cast<uint8_t>((y + y / 4 - y / 100 + y / 400 + kOffset[m - 1] + d) % 7);
}

// The MCU's version texts: answer bytes into the fields of the block, each cut to leave a terminator.
struct VersionText {
    size_t offset;
    size_t size;
    uint8_t at;
};
// The answer positions follow one another: each is the previous one plus that text's size, such as
// 8 + 16 = 24, and the texts take 80 bytes in all. Text 3 comes before text 4 in the answer,
// though the block holds them the other way round.
constexpr VersionText kVersionTexts[] = {
    {offsetof(SYSTEM_SETTINGS, szMcuText1), sizeof(SYSTEM_SETTINGS::szMcuText1), 0},
    {offsetof(SYSTEM_SETTINGS, szMcuText2), sizeof(SYSTEM_SETTINGS::szMcuText2), 8},
    {offsetof(SYSTEM_SETTINGS, szMcuText3), sizeof(SYSTEM_SETTINGS::szMcuText3), 24},
    {offsetof(SYSTEM_SETTINGS, szMcuText4), sizeof(SYSTEM_SETTINGS::szMcuText4), 40},
    {offsetof(SYSTEM_SETTINGS, szMcuText5), sizeof(SYSTEM_SETTINGS::szMcuText5), 56},
    {offsetof(SYSTEM_SETTINGS, szMcuText6), sizeof(SYSTEM_SETTINGS::szMcuText6), 72},
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start-up and state answers

void CProtocol::RxMcuInitCfm(const uint8_t* frame) {
    LockGuard guard(m_csLock);
    m_SysSettings.byMcuInitInfo = D(frame, 0);
    m_SysSettings.byRearSource = D(frame, 2);
    // Stored before the requests below, because the type decides whether the filter group, 3, is
    // asked for at all.
    m_SysSettings.Audio.byAspChipType = D(frame, 3);
    // The rest of the start-up exchange, answered in this order after the key table (34).
    TxMcuGetSettingsReq();
    TxMcuVersionReq();
    TxMcuMonitorReq();
    TxMcuDeviceReq();
    TxMcuAudioReq(0);
    TxMcuAudioReq(2);
    if (settings_layout::FilterByteCount(m_SysSettings.Audio.byAspChipType) != 0) TxMcuAudioReq(3);
    TxMpuDeviceStatusRep();
    m_byMcuInitInfo2 = D(frame, 1);
}

// Callers hold the lock, and the block must still contain the old date, or the change goes unseen
// and the day of week is left as it was.
void CProtocol::xStoreClock(uint8_t hour, uint8_t minute, uint16_t year, uint8_t month, uint8_t day) {
    SYSTEM_SETTINGS& s = m_SysSettings;
    const bool dateChanged = s.wYear != year || s.byMonth != month || s.byDay != day;
    s.byHour = hour;
    s.byMinute = minute;
    s.wYear = year;
    s.byMonth = month;
    s.byDay = day;
    // Any change of the date, not only of the day, moves the day of week.
    if (dateChanged) s.byWeekDay = GetWeekByDay();
}

void CProtocol::RxMcuDeviceStatusCfm(const uint8_t* frame) {
    bool reverseChanged = false;
    bool telAudioDiffers = false;
    {
        LockGuard guard(m_csLock);
        SYSTEM_SETTINGS& s = m_SysSettings;
        // The unpacking overwrites the status word and the date in place, so the old values are
        // saved first: the word to find the changed bits, the date for xStoreClock to compare.
        const uint32_t oldDevice = s.dwDeviceStatus;
        const uint16_t oldYear = s.wYear;
        const uint8_t oldMonth = s.byMonth;
        const uint8_t oldDay = s.byDay;

        settings_layout::UnpackDeviceStatus(s, frame + 1);

        const uint32_t changed = oldDevice ^ s.dwDeviceStatus;
        reverseChanged = (changed & kDevReverseGear) != 0;
        if ((changed & kDevParkingBrake) != 0) s.dwSysStatus |= kSysParkingChanged;
        // Compares the MCU's telephone audio bit with the head unit's own. A mismatch is answered
        // with the head unit's status report after the guard's scope ends.
        telAudioDiffers = ((s.dwDeviceStatus & kDevTelAudio) != 0) != ((s.dwMpuStatus & kMpuTelAudio) != 0);

        // The table stored the clock bytes as they came; take the date back through the one setter.
        const uint16_t year = s.wYear < 1900 ? kYearFallback : s.wYear;
        const uint8_t month = s.byMonth;
        const uint8_t day = s.byDay;
        // The old date goes back so that xStoreClock sees a real difference. Without this it would
        // compare the new date with itself and not refresh the day of week.
        s.wYear = oldYear;
        s.byMonth = oldMonth;
        s.byDay = oldDay;
        xStoreClock(s.byHour, s.byMinute, year, month, day);

        for (uint8_t i = 0; i < std::size(settings_layout::kVideoInputByte); ++i) {
            const uint8_t b = D(frame, settings_layout::kVideoInputByte[i]);
            const uint32_t bit = kDevVideoSignal0 << i;
            // The low half of the byte tells whether there is a signal; the high half gives the
            // format, stored plus one. A byte 0x21 for input 2 sets bit 14 and stores format 3.
            s.dwDeviceStatus = (b & 0x0F) != 0 ? (s.dwDeviceStatus | bit) : (s.dwDeviceStatus & ~bit);
            s.abyVideoFormat[i] = static_cast<uint8_t>((b >> 4) + 1);
        }
    }
    if (telAudioDiffers) TxMpuDeviceStatusRep();
    if (reverseChanged) xQueueEvent(kDefaultMenuEvent, kCameraSource);
}

void CProtocol::RxMcuSourceCfm(const uint8_t* frame) {
    const uint8_t source = D(frame, 0);
    uint8_t mpegSource = 0;
    {
        LockGuard guard(m_csLock);
        SYSTEM_SETTINGS& s = m_SysSettings;
        s.dwSysStatus &= ~kSysReportPending;
        // With front source 3 and an answer of 17, the front source stays 3, the decoder link
        // still gets 3 and the event carries 17. A repeated answer with the same source leaves the
        // previous source alone.
        if (source != s.byFrontSource && source != kCameraSource && source != kNaviSource) {
            s.byPrevFrontSource = s.byFrontSource;
            s.byFrontSource = source;
        }
        s.byRearSource = D(frame, 1);
        mpegSource = IsMpegSource(s.byFrontSource) ? s.byFrontSource : 0;
        // The decoder link takes the catalogue's lock, which is never taken under this one, and the tick
        // calls every handler under it: the switch runs once the tick has left the lock.
        m_byMpegSwitchSource = mpegSource;
        // Set even when the source is 0, so leaving a decoder source is passed on too. A second
        // answer before the switch runs overwrites the first, and the last one counts.
        m_bMpegSwitchPending = true;
    }
    xQueueEvent(kDefaultMenuEvent, source);
}

// Takes the request and clears it under the lock, then calls the decoder link with its own guard
// released, so one answer gives at most one switch.
void CProtocol::RunDeferredMpegSwitch() {
    uint8_t source = 0;
    {
        LockGuard guard(m_csLock);
        if (!m_bMpegSwitchPending) return;
        m_bMpegSwitchPending = false;
        source = m_byMpegSwitchSource;
    }
    MpegSwitchSource(source);
}

void CProtocol::RxMcuAudioCfm(const uint8_t* frame) {
    LockGuard guard(m_csLock);
    SYSTEM_SETTINGS& s = m_SysSettings;
    AUDIO_SETTINGS& a = s.Audio;
    const uint8_t* data = frame + 2;  // the group's bytes start at D1
    switch (D(frame, 0)) {
        case 0: {
            size_t i = 0;
            for (const settings_layout::FieldRef& f : settings_layout::AudioGroup0Answer()) {
                settings_layout::WriteField(s, f, data[i++]);
            }
            s.dwSysStatus |= kSysVolumeAnswer;
            // The flag above goes in first, so a watcher woken by the event finds it set.
            m_volumeAnswerEvent.Set();
            break;
        }
        case 1: {
            // The source indexes the 25 EQ records: a source beyond them is not taken at all.
            const uint8_t source = data[0];
            if (source > kMaxEqSource) break;
            a.byEqSource = source;
            const auto layout = settings_layout::EqLayout(a.byAspChipType);
            if (layout.empty()) break;
            EQ_SOURCE_RECORD& rec = a.aEqRecord[source];
            rec.abyData[0] = data[1];
            // Data from the third byte on lands where the processor type's layout says: data[2]
            // goes to abyData[layout[0]], data[3] to abyData[layout[1]], and so on.
            for (size_t i = 0; i < layout.size(); ++i) rec.abyData[layout[i]] = data[2 + i];
            if (a.byAspChipType == 0 && (s.dwSysStatus & kSysEqResetAsked) != 0)
                s.dwSysStatus |= kSysEqResetAnswered;
            break;
        }
        case 2:
            // Brings the gains of sources 1 to 24, D1 for source 1 up to D24 for source 24; source
            // 0 gets none. The modes and curves stay as they are. TxMcuKeyReq sends nothing until
            // the flag set below is there.
            for (size_t src = 1; src < kEqSourceCount; ++src) a.aEqRecord[src].abyData[1] = data[src - 1];
            s.dwSysStatus |= kSysStartupDone;
            break;
        case 3: {
            const size_t n = settings_layout::FilterByteCount(a.byAspChipType);
            for (size_t i = 0; i < n; ++i) a.abyFilter[i] = data[i];
            break;
        }
        case 4:
            if (a.byAspChipType == 2) {
                size_t i = 0;
                for (const settings_layout::FieldRef& f : settings_layout::AudioGroup4()) {
                    settings_layout::WriteField(s, f, data[i++]);
                }
            }
            break;
        default:
            break;
    }
}

void CProtocol::RxMcuKeyInd(const uint8_t* frame) {
    // The first two data bytes change places: D1 goes to event byte 1 and D0 to byte 2. D2 follows
    // in byte 3 and D6 in byte 7.
    xQueueEvent(kKeyInputEvent, D(frame, 1), D(frame, 0), D(frame, 2), D(frame, 6));
}

void CProtocol::RxRadioInfoCfm(const uint8_t* frame) {
    CSystemData* root = Root();
    if (root != nullptr && root->m_pRadioData != nullptr) root->m_pRadioData->RxDataHandler(frame + 1);
}

void CProtocol::RxCDCInfoCfm(const uint8_t* /*frame*/) {}

void CProtocol::RxUpgradeCfm(const uint8_t* frame, int kind) {
    CSystemData* root = Root();
    if (root == nullptr || root->m_pUpgradeData == nullptr) return;
    root->m_pUpgradeData->RxDataHandler(frame, kind);
}

void CProtocol::RxMcuVersionCfm(const uint8_t* frame) {
    LockGuard guard(m_csLock);
    auto* block = reinterpret_cast<uint8_t*>(&m_SysSettings);
    for (const VersionText& t : kVersionTexts) {
        // Copies the full field and then overwrites its last byte, so an 8-byte field keeps at
        // most 7 characters and a 16-byte one 15.
        std::memcpy(block + t.offset, frame + 1 + t.at, t.size);
        block[t.offset + t.size - 1] = 0;
    }
}

void CProtocol::RxMcuGetSettingCfm(const uint8_t* frame) {
    // Id 153, the answer to command 25, is handled as the settings answer with a clock; for
    // another id the date and the system time are not set.
    const bool withClock = frame[0] == 153;
    LockGuard guard(m_csLock);
    SYSTEM_SETTINGS& s = m_SysSettings;
    const uint16_t oldYear = s.wYear;
    const uint8_t oldMonth = s.byMonth;
    const uint8_t oldDay = s.byDay;

    settings_layout::UnpackSettingsAnswer(s, frame + 1, withClock);

    // Bit 1 of the video options is read as the complement of bit 2.
    settings_layout::Store(s, &SYSTEM_SETTINGS::dwVideoOptions,
                           (s.dwVideoOptions & (1u << 2)) != 0 ? (s.dwVideoOptions & ~(1u << 1))
                                                               : (s.dwVideoOptions | (1u << 1)));
    if (s.byVideoBrightness == 255) s.byVideoBrightness = 130;
    if (s.byVideoContrast == 255) s.byVideoContrast = 100;
    if (s.byVideoSaturation == 255) s.byVideoSaturation = 100;
    if (s.byVideoItem4 == 255) s.byVideoItem4 = 0;
    // These replacements must follow the unpacking, which would overwrite them. This item is
    // limited differently from the four above: a value from 4 up, 255 included, becomes 2.
    if (s.byVideoItem5 >= 4) s.byVideoItem5 = 2;
    if (s.wOsdLanguage == 0) {
        CSystemData::WriteLog("<RxMcuGetSettingCfm()> Rx from mcu Language Code is ZERO!!!!!!!!\r\n");
        s.wOsdLanguage = kLanguageEnglish;
    }
    if (withClock) {
        const uint16_t year = s.wYear < 1900 ? kYearFallback : s.wYear;
        const uint8_t month = s.byMonth;
        const uint8_t day = s.byDay;
        s.wYear = oldYear;
        s.byMonth = oldMonth;
        s.byDay = oldDay;
        xStoreClock(s.byHour, s.byMinute, year, month, day);
        // Recomputed even when the date is unchanged, a case in which xStoreClock leaves the day
        // of week alone.
        s.byWeekDay = GetWeekByDay();
        // An invalid date from the MCU leaves the clock alone.
        SetSysTime();
    }
}

void CProtocol::RxMcuAutoDimInd(const uint8_t* frame) {
    LockGuard guard(m_csLock);
    if (m_SysSettings.byAutoDimMode == 0) m_SysSettings.byAutoDimLevel = D(frame, 0);
}

void CProtocol::RxMcuSwcCfm(const uint8_t* frame) {
    LockGuard guard(m_csLock);
    // Copies 33 bytes whatever the answer's length. The slot is zero behind the frame, so a
    // shorter answer clears the remaining entries. bySwcEvent, the byte just before the table, is
    // left alone.
    std::memcpy(m_SysSettings.SwcKeyTable.abyData, frame + 1, sizeof(SWC_KEY_TABLE));
}

void CProtocol::RxMcuSwcInd(const uint8_t* frame) {
    LockGuard guard(m_csLock);
    m_SysSettings.bySwcEvent = D(frame, 0);
}

void CProtocol::RxMcuRadioDBGinfo(const uint8_t* frame) {
    CSystemData* root = Root();
    if (root != nullptr && root->m_pRadioData != nullptr) root->m_pRadioData->RxRadioDBGinfo(frame + 1);
}

void CProtocol::RxMcuDABSrvLinkInd(const uint8_t* frame, int length) {
    CSystemData* root = Root();
    if (root == nullptr || root->m_pDABData == nullptr) return;
    // A negative length becomes 0; cast directly it would turn into a huge unsigned count.
    root->m_pDABData->RxDABSrvLinkInd(frame + 1, length > 0 ? static_cast<uint32_t>(length) : 0);
}

void CProtocol::RxMcuDebugInd(const uint8_t* frame) {
    LockGuard guard(m_csLock);
    MCU_DEBUG_BLOCK& dbg = m_SysSettings.McuDebug;
    // Set for each report, also for one of an unknown type. Case 1 replaces just bits 0 to 3, so
    // this bit survives it.
    dbg.dwFlags |= kDebugNewData;
    switch (D(frame, 0)) {
        case 0:
            for (int i = 0; i < 4; ++i) dbg.abyData[i] = D(frame, 1 + i);
            // Two 16-bit values, sent high byte first, kept low byte first.
            dbg.abyData[4] = D(frame, 6);
            dbg.abyData[5] = D(frame, 5);
            dbg.abyData[6] = D(frame, 8);
            dbg.abyData[7] = D(frame, 7);
            break;
        case 1:
            for (int i = 0; i < 6; ++i) dbg.abyData[8 + i] = D(frame, 1 + i);
            dbg.dwFlags = (dbg.dwFlags & ~0x0Fu) | (D(frame, 7) & 0x0Fu);
            break;
        case 2:
            dbg.abyData[14] = D(frame, 1);
            dbg.abyData[15] = D(frame, 2);
            break;
        default:
            break;
    }
}

void CProtocol::PowerStatusParse(uint8_t flags) {
    const uint8_t chip = GetAspChipType();
    uint8_t screen = 0;
    if ((flags & 0x01) != 0) {
        CSystemData* root = Root();
        if (root != nullptr) root->SystemDataReset(1);
        // Bit 4 is tested before bit 5, and both before the processor type: flags 0x31 give 65,
        // 0x21 give 64, and 0x01 gives 95 with type 2 and no screen otherwise.
        if ((flags & 0x10) != 0) {
            screen = 65;
        } else if ((flags & 0x20) != 0) {
            screen = 64;
        } else if (chip == 2) {
            screen = 95;
        }
    } else if ((flags & 0x02) != 0 && chip == 2) {
        screen = 95;
    }
    if (screen != 0) {
        xQueueEvent(kDefaultMenuEvent, screen);
    } else {
        TxMcuSourceStartRep(0);
    }
}

// ---------------------------------------------------------------------------------------------
// Clock

uint8_t CProtocol::GetWeekByDay() {
    LockGuard guard(m_csLock);
    return WeekDay(m_SysSettings.wYear, m_SysSettings.byMonth, m_SysSettings.byDay);
}

bool CProtocol::SetSysTime(const platform::os::SystemTime* time) {
    platform::os::SystemTime t;
    if (time != nullptr) {
        t = *time;
    } else {
        // The fields are copied under one hold of the lock so that date and time belong together,
        // and the guard ends before the clocks are set. The block keeps no seconds, so they start
        // at 0.
        LockGuard guard(m_csLock);
        t.year = m_SysSettings.wYear;
        t.month = m_SysSettings.byMonth;
        t.day = m_SysSettings.byDay;
        t.hour = m_SysSettings.byHour;
        t.minute = m_SysSettings.byMinute;
        t.second = 0;
        t.millisecond = 0;
        t.dayOfWeek = WeekDay(t.year, t.month, t.day);
    }
    // Only a valid calendar time sets the clocks; the host clock is never touched.
    if (WeekDay(t.year, t.month, t.day) == 255 || t.hour > 23 || t.minute > 59 || t.second > 59) return false;
    // The real-time clock is written only after the system has accepted the time, so a refusal
    // leaves it as it was.
    if (!platform::os::SetLocalTime(t)) return false;
    platform::board::SetRTCTime(&t);
    return true;
}
