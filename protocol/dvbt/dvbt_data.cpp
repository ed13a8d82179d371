/*
 * Turns requests from the views into short frames for a DVB-T module and answers queries from the
 * state its replies left behind. Send_DVBT_Cmd packs a command into a 12-byte queue record; Main
 * later takes records out at a fixed pace, and TxData builds the frame and writes it under the
 * port lock. A setter that only queues a command leaves the stored value as it was until the
 * matching reply is handled. Two polled deadlines stand in for timers, one for the init status and
 * one for the restart wait. The time zones have a mutex of their own.
 */
#include "protocol/dvbt/dvbt_data.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "platform/os/clock.h"
#include "protocol/ansi_code_page.h"
#include "protocol/mcu/protocol.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"

CDVBTData* CDVBTData::m_Singleton = nullptr;
std::atomic<int> CDVBTData::m_bInitStatus{0};

namespace {

constexpr uint32_t kCmdSlots = 40;
constexpr uint32_t kFrameBufferSize = 20;
constexpr uint32_t kInitWaitMs = 3000;
constexpr uint16_t kTxKindDvbt = 5;  // CUart::TxFrameData: raw, no checksum appended
constexpr uint8_t kCodeTouch = 2;
constexpr uint32_t kDeviceVideoSignal = 1u << 15;  // SYSTEM_SETTINGS::dwDeviceStatus

// Requests whose information request carries one data byte (taken from the command's len).
constexpr bool RequestHasDataByte(uint8_t code) {
    return code == 85 || code == 113;
}

struct StartupRequest {
    uint8_t kind;
    uint8_t code;
    uint32_t len;
    int32_t value;
};
// The 13 entries go out in this order and fit the 40-slot queue even when two runs pile up. At one
// frame per four Main calls a run takes about 50 calls.
constexpr StartupRequest kStartupRequests[] = {
    {kDvbtKindRequest, 17, 0, 0},  {kDvbtKindRequest, 85, 1, 0},  {kDvbtKindRequest, 86, 0, 0},
    {kDvbtKindRequest, 20, 0, 0},  {kDvbtKindRequest, 23, 0, 0},  {kDvbtKindRequest, 32, 0, 0},
    {kDvbtKindRequest, 55, 0, 0},  {kDvbtKindRequest, 48, 0, 0},  {kDvbtKindRequest, 49, 0, 0},
    {kDvbtKindRequest, 22, 0, 0},  {kDvbtKindRequest, 112, 0, 0}, {kDvbtKindRequest, 24, 0, 0},
    {kDvbtKindSetting, 35, 1, 31},
};

void PutLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t GetLe32(const uint8_t* at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

// One step through count positions, wrapping at both ends; an index outside them starts again at an end.
int32_t StepIndex(int32_t index, int32_t count, bool up) {
    // count must be at least 1, which both callers check first. With 5 positions, up from 4 gives
    // 0 and down from 0 gives 4.
    if (up) return (index < 0 || index + 1 >= count) ? 0 : index + 1;
    return (index <= 0 || index > count) ? count - 1 : index - 1;
}

// Whether a deadline on the wrapping millisecond clock has come.
bool Due(uint32_t due) {
    // The signed difference survives the clock's wrap: a deadline of 0x10 seen at 0xFFFFFFF0 gives
    // -32, so it is still to come. Deadlines must lie less than 2^31 ms away.
    return static_cast<int32_t>(platform::os::TickCount() - due) >= 0;
}

// Builds one frame into out (at least 20 bytes); returns its length, 0 when the command has no form.
uint32_t BuildFrame(uint8_t* out, uint8_t kind, uint8_t code, uint32_t len, int32_t value) {
    // The layout is 01, kind, code, data count, data, 03 00 00. With at most two data bytes that
    // makes 9 bytes, well inside the 20-byte buffer.
    uint32_t at = 0;
    out[at++] = 0x01;
    if (kind == kDvbtKindRequest) {
        out[at++] = kDvbtKindRequest;
        out[at++] = code;
        if (RequestHasDataByte(code)) {
            out[at++] = 1;
            out[at++] = static_cast<uint8_t>(len);
        } else {
            out[at++] = 0;
        }
    } else if (code == kCodeTouch) {
        out[at++] = kDvbtKindSetting;
        out[at++] = code;
        out[at++] = 2;
        // Touch positions are scaled from 800 by 480 to one byte each, so x 400 and y 240 both
        // give 127. The 64-bit product cannot overflow before the division.
        out[at++] = static_cast<uint8_t>(uint64_t{len} * 255 / 800);
        out[at++] = static_cast<uint8_t>(uint64_t{static_cast<uint32_t>(value)} * 255 / 480);
    } else {
        // A setting carries at most two data bytes; the 0 returned here makes TxData send nothing.
        if (len > 2) return 0;
        out[at++] = kDvbtKindSetting;
        out[at++] = code;
        out[at++] = static_cast<uint8_t>(len);
        const auto v = static_cast<uint32_t>(value);
        // High byte first: value 0x0123 with len 2 goes out as 01 23, with len 1 as 23 alone, and
        // with len 0 the value is ignored.
        if (len == 2) out[at++] = static_cast<uint8_t>(v >> 8);
        if (len >= 1) out[at++] = static_cast<uint8_t>(v);
    }
    out[at++] = 0x03;
    out[at++] = 0x00;
    out[at++] = 0x00;
    return at;
}

}  // namespace

CDVBTData::CDVBTData(CUart* port) : m_pPort(port), m_ansiCodePage(ReadAnsiCodePage()) {
    for (uint32_t n : {0u, 1u, 2u, 3u, 4u, 6u}) m_abyFlags[n].store(1, std::memory_order_relaxed);
    CSystemData::WriteLog("<CDVBTData::CDVBTData()> Enter\r\n");
    m_pCmdQueue = new (std::nothrow) CMyQueue(kCmdSlots, kDvbtCmdSize);
    if (m_pCmdQueue) m_pCmdQueue->QueueFlush();
    m_pFrame = new (std::nothrow) uint8_t[kFrameBufferSize]();
    InitLanguageList();
    InitCountryList();
    if (m_Singleton == nullptr) m_Singleton = this;
}

CDVBTData::~CDVBTData() {
    if (m_Singleton == this) m_Singleton = nullptr;
    delete m_pCmdQueue;
    m_pCmdQueue = nullptr;
    delete[] m_pFrame;
    m_pFrame = nullptr;
}

CDVBTData* CDVBTData::GetInstance() {
    // The constructor stores the new object in m_Singleton, so the result of new is not needed. If
    // the allocation fails, the caller gets null.
    if (m_Singleton == nullptr) new (std::nothrow) CDVBTData(pSystemData ? pSystemData->m_pDvbtUart : nullptr);
    return m_Singleton;
}

// ---- Commands and lifetime

void CDVBTData::Send_DVBT_Cmd(uint8_t kind, uint8_t code, uint32_t len, int32_t value) {
    if (m_pCmdQueue == nullptr) {
        CSystemData::WriteLog("<Send_DVBT_Cmd()> Queue is NUll bCmdID = %d\r\n", code);
        return;
    }
    uint8_t record[kDvbtCmdSize] = {kind, code};
    PutLe32(record + 4, len);
    PutLe32(record + 8, static_cast<uint32_t>(value));
    uint32_t length = kDvbtCmdSize;
    m_pCmdQueue->QueueIn(record, &length);  // a full queue drops the command
}

void CDVBTData::SendCommand(uint8_t kind, uint8_t code, uint32_t len, int32_t value) {
    Send_DVBT_Cmd(kind, code, len, value);
}

BOOL CDVBTData::Main() {
    PollInitDeadline();
    Work();
    return 1;
}

void CDVBTData::Work() {
    // The first call and every fourth after it may send. The 8-bit counter wraps at 256, a
    // multiple of 4, so the rhythm holds.
    if (m_byWorkCalls++ % 4 != 0) return;
    if (m_pCmdQueue == nullptr) return;
    uint8_t record[kDvbtCmdSize];
    uint32_t length = 0;
    if (!m_pCmdQueue->QueueOutCopy(record, sizeof record, &length) || length < kDvbtCmdSize) return;
    const uint8_t code = record[1];
    // Such a record still uses up its turn, which delays the next frame by four more calls.
    if (code == 255) return;
    TxData(record[0], code, GetLe32(record + 4), static_cast<int32_t>(GetLe32(record + 8)));
}

void CDVBTData::TxData(uint8_t kind, uint8_t code, uint32_t len, int32_t value) {
    if (m_pFrame == nullptr) return;
    std::fill(m_pFrame, m_pFrame + 4, 0);
    const uint32_t length = BuildFrame(m_pFrame, kind, code, len, value);
    if (length == 0 || m_pPort == nullptr) return;
    Lock(1);
    m_pPort->TxFrameData(m_pFrame, static_cast<uint16_t>(length), kTxKindDvbt);
    Lock(0);
}

void CDVBTData::DvbtDataInit(int withTimer) {
    for (const StartupRequest& r : kStartupRequests) Send_DVBT_Cmd(r.kind, r.code, r.len, r.value);
    // The timer is armed last, so a poller that sees the armed flag also reads the new due time. A
    // restart passes 0 and leaves the init status alone.
    if (withTimer) {
        m_bInitStatus = 0;
        m_dwInitDue.store(platform::os::TickCount() + kInitWaitMs);
        m_bInitTimerArmed.store(true);
    }
}

BOOL CDVBTData::Init() {
    DvbtDataInit(1);
    return 1;
}

BOOL CDVBTData::Exit() {
    return 1;
}

void CDVBTData::SetInitStatus(int status) {
    m_bInitStatus = status;
}

int CDVBTData::GetInitStatus() {
    // Polling here too lets the status turn to 1 even between calls of Main.
    PollInitDeadline();
    return m_bInitStatus;
}

void CDVBTData::PollInitDeadline() {
    // The exchange lets just one of several simultaneous callers act on the expiry. The status
    // becomes 1 when the time is up, whether or not replies came.
    if (m_bInitTimerArmed.load() && Due(m_dwInitDue.load()) && m_bInitTimerArmed.exchange(false)) {
        m_bInitStatus = 1;
    }
}

void CDVBTData::CheckRestartDeadline() {
    if (m_bRestartArmed.load() && Due(m_dwRestartDue.load()) && m_bRestartArmed.exchange(false)) {
        DvbtDataInit(0);
    }
}

void CDVBTData::Lock(int enter) {
    if (enter) {
        m_portLock.Enter();
    } else {
        m_portLock.Leave();
    }
}

// ---- Queries

uint8_t CDVBTData::GetDvbtFlag(uint8_t n) const {
    // The acquire load pairs with the release store in RaiseFlag: whoever sees the flag set also
    // sees the data written before it was raised. A number out of range reads as 0.
    return n < kDvbtFlagCount ? m_abyFlags[n].load(std::memory_order_acquire) : 0;
}

void CDVBTData::SetDvbtFlag(uint8_t n, uint8_t on) {
    if (n < kDvbtFlagCount) m_abyFlags[n].store(on != 0 ? 1 : 0, std::memory_order_release);
}

BOOL CDVBTData::IsVideoSignal() const {
    CProtocol* protocol = RootProtocol();
    if (protocol == nullptr) return 0;
    platform::os::LockGuard guard(protocol->m_csLock);
    return (protocol->m_SysSettings.dwDeviceStatus & kDeviceVideoSignal) != 0;
}

const char16_t* CDVBTData::GetDvbtNameOfListInfo(uint8_t list, uint16_t index) const {
    static constexpr char16_t kEmpty[1] = {};
    if (list == 1) return index < m_dwFavListTotal ? m_aszFavNames[index] : kEmpty;
    // The total is set when a list is announced, so a slot whose entry has not come yet still
    // shows its earlier content.
    return index < m_dwAllListTotal ? m_aszAllNames[index] : kEmpty;
}

uint32_t CDVBTData::GetDvbtScanLCNum(uint8_t, uint16_t index) const {
    return index < kDvbtListSize ? m_adwScanLCN[index] : 0;
}

int CDVBTData::CheckCHInFavList() const {
    const int32_t total = std::min<int32_t>(m_dwFavListTotal, kDvbtListSize);
    for (int32_t i = 0; i < total; ++i) {
        if (m_adwFavList[i] == static_cast<uint32_t>(m_dwCurChannelNo)) return i;
    }
    return -1;
}

uint16_t CDVBTData::GetDvbtCountry(uint8_t index) const {
    return index < kDvbtCountryCount ? kDvbtCountries[index].textId : 0;
}

uint8_t CDVBTData::GetDvbtCountryVal() const {
    for (uint8_t i = 0; i < kDvbtCountryCount; ++i) {
        if (m_adwCountries[i] == static_cast<uint32_t>(m_nCountryCode)) return i;
    }
    return 0;
}

namespace {
uint16_t LanguageText(int32_t code) {
    for (const DvbtLanguage& l : kDvbtLanguages) {
        if (l.code == code) return l.textId;
    }
    return kDvbtUnknownLanguageText;
}
}  // namespace

uint16_t CDVBTData::GetDvbtAudioLang() const {
    return LanguageText(m_nAudioLangCode);
}

uint16_t CDVBTData::GetDvbtSubLang() const {
    return LanguageText(m_nSubLangCode);
}

uint8_t CDVBTData::GetDvbtMenuLang() const {
    for (uint8_t i = 0; i < std::size(kDvbtMenuLanguages); ++i) {
        if (kDvbtMenuLanguages[i] == m_nMenuLangCode) return i;
    }
    return 0;
}

uint32_t CDVBTData::GetDvbtLangugeVal(uint8_t index) const {
    return index < std::size(kDvbtMenuLanguages) ? kDvbtMenuLanguages[index] : 0;
}

uint16_t CDVBTData::GetDvbtSearchString() const {
    return m_bySearchMode < std::size(kDvbtSearchModeTexts) ? kDvbtSearchModeTexts[m_bySearchMode] : 0;
}

BOOL CDVBTData::GetSystemVersion(char16_t* buffer, uint16_t size) const {
    if (buffer == nullptr || size < 32) return 1;
    uint32_t at = 0;
    auto append = [&](const char16_t* text) {
        // size counts characters. The two texts of up to 16 and the dash may need 34 with the
        // terminator, so a 32-character buffer keeps the first 31.
        for (; *text != 0 && at + 1 < size; ++text) buffer[at++] = *text;
    };
    append(m_aszVersions[0]);
    append(u"-");
    append(m_aszVersions[1]);
    buffer[at] = 0;
    return 1;
}

void CDVBTData::InitLanguageList() {
    for (uint32_t i = 0; i < kDvbtLanguageCount; ++i) {
        m_adwAudioLangs[i] = kDvbtLanguages[i].code;
        m_adwSubLangs[i] = kDvbtLanguages[i].code;
    }
}

void CDVBTData::InitCountryList() {
    for (uint32_t i = 0; i < kDvbtCountryCount; ++i) m_adwCountries[i] = kDvbtCountries[i].code;
}

void CDVBTData::CheckListIndex(uint8_t list) {
    if (list > 1) return;
    const uint32_t* codes = list == 0 ? m_adwAudioLangs : m_adwSubLangs;
    const int32_t code = list == 0 ? m_nAudioLangCode : m_nSubLangCode;
    uint8_t& index = list == 0 ? m_byAudioIndex : m_bySubIndex;
    for (uint8_t i = 0; i < kDvbtLanguageCount; ++i) {
        // Without a match the index keeps its old value.
        if (codes[i] == static_cast<uint32_t>(code)) index = i;
    }
}

// ---- Commands to the module

void CDVBTData::AutoScan() {
    // Cleared before the command is queued, so that results of the new scan fill the list from
    // slot 0. A reply 102 of 0 then makes ScanAnswer queue setting 97.
    m_byScanCount = 0;
    m_wScanCounter = 0;
    m_byScanTpIndex = 0;
    Send_DVBT_Cmd(kDvbtKindSetting, 102, 0, 0);
}

void CDVBTData::ScanCtr(uint8_t) {
    Send_DVBT_Cmd(kDvbtKindSetting, 101, 0, 0);
}

void CDVBTData::ChannelCtr(uint8_t up, uint8_t mode) {
    switch (mode) {
    case 0:
        // The module does the stepping itself in this mode; the other two step an index kept here
        // and send the resulting channel number or position.
        Send_DVBT_Cmd(kDvbtKindSetting, 33, 1, up ? 1 : 0);
        break;
    case 1: {
        const int32_t total = std::min<int32_t>(m_dwFavListTotal, kDvbtListSize);
        if (total <= 0) return;
        m_nFavIndex = StepIndex(m_nFavIndex, total, up);
        Send_DVBT_Cmd(kDvbtKindSetting, 32, 2, static_cast<int32_t>(m_adwFavList[m_nFavIndex]));
        break;
    }
    case 2: {
        const int32_t count = m_byTpCount;
        if (count == 0) return;
        m_nTpIndex = StepIndex(m_nTpIndex, count, up);
        Send_DVBT_Cmd(kDvbtKindSetting, 98, 1, m_nTpIndex);
        break;
    }
    default:
        break;
    }
}

void CDVBTData::SwitchSource() {
    // Goes round 0, 1, 2 and back to 0 without sending anything; flag 7 tells the pollers.
    m_bySearchMode = m_bySearchMode >= 2 ? 0 : m_bySearchMode + 1;
    RaiseFlag(7);
}

BOOL CDVBTData::SetDvbtCountry(uint8_t index) {
    if (index < kDvbtCountryCount) Send_DVBT_Cmd(kDvbtKindSetting, 55, 2, kDvbtCountries[index].code);
    // Judges the code from the last reply, not the command just queued, whose answer can only come
    // later.
    return m_nCountryCode != kDvbtNoAnswer;
}

BOOL CDVBTData::SetDvbtAudioLang(uint8_t index) {
    if (index < kDvbtLanguageCount) Send_DVBT_Cmd(kDvbtKindSetting, 48, 2, kDvbtLanguages[index].code);
    return m_nAudioLangCode != kDvbtNoAnswer;
}

BOOL CDVBTData::SetDvbtSubLang(uint8_t index) {
    if (index < kDvbtLanguageCount) Send_DVBT_Cmd(kDvbtKindSetting, 49, 2, kDvbtLanguages[index].code);
    return m_nSubLangCode != kDvbtNoAnswer;
}

uint8_t CDVBTData::ChangeLanguage(uint8_t list) {
    if (list > 1) return 0;
    uint8_t& index = list == 0 ? m_byAudioIndex : m_bySubIndex;
    index = index + 1u >= kDvbtLanguageCount ? 0 : index + 1;
    return index;
}

void CDVBTData::CheckSignalStatus() {
    Send_DVBT_Cmd(kDvbtKindRequest, 17, 0, 0);
}

BOOL CDVBTData::SetZoneTime(uint8_t halfHours, uint8_t sign, int save) {
    // The unset value 255 is turned away here, which lets CheckTimeZone pass a zone on without
    // checking it.
    if (halfHours > 48 || sign > 1) return 0;
    {
        std::lock_guard<std::mutex> guard(m_zoneLock);
        m_currentZone = {halfHours, sign};
        if (save) m_savedZone = m_currentZone;
    }
    // The sign goes in the high byte: two half-hours ahead of UTC gives 0x0102.
    Send_DVBT_Cmd(kDvbtKindSetting, 57, 2, (sign << 8) | halfHours);
    return 1;
}

void CDVBTData::SetCountryZoneTime(int32_t countryCode) {
    DvbtZone zone;
    {
        std::lock_guard<std::mutex> guard(m_zoneLock);
        zone = m_savedZone;
    }
    // A saved zone wins over the country's own. The default goes out with save 0, so a later
    // change of country can still replace it.
    if (zone.halfHours == kDvbtNoZone) {
        const DvbtCountry* country = std::find_if(std::begin(kDvbtCountries), std::end(kDvbtCountries),
                                                  [&](const DvbtCountry& c) { return c.code == countryCode; });
        if (country == std::end(kDvbtCountries)) return;
        zone = {country->zone, 1};
    }
    SetZoneTime(zone.halfHours, zone.sign, 0);
}

void CDVBTData::CheckTimeZone() {
    if (m_byEPGStatus != 0) return;
    DvbtZone current;
    {
        std::lock_guard<std::mutex> guard(m_zoneLock);
        if (m_moduleZone == m_currentZone) return;
        // Copied out because SetZoneTime takes the same non-recursive mutex, and calling it with
        // the lock held would deadlock.
        current = m_currentZone;
    }
    SetZoneTime(current.halfHours, current.sign, 0);  // sends nothing while no zone is known
}

DvbtZone CDVBTData::GetCurrentZone() {
    std::lock_guard<std::mutex> guard(m_zoneLock);
    return m_currentZone;
}

BOOL CDVBTData::Delete_List() {
    RaiseFlag(2);
    return 0;
}

BOOL CDVBTData::SetDvbtScreenRatio() {
    // Inverts the value from the last reply 53, so two calls before the next one send the same
    // value.
    Send_DVBT_Cmd(kDvbtKindSetting, 53, 1, GetDvbtScreenRatio() ? 0 : 1);
    return 0;
}

BOOL CDVBTData::SetDvbtMenuLang(uint8_t index) {
    const uint32_t code = GetDvbtLangugeVal(index);
    if (code != 0 && code != static_cast<uint32_t>(m_nMenuLangCode)) {
        Send_DVBT_Cmd(kDvbtKindSetting, 56, 2, static_cast<int32_t>(code));
    }
    return 0;
}
