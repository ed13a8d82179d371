#pragma once
// CDVBTData: the library's client of the DVB-T module on its own line ("COM9:", shared with the HD Radio
// module). It paces queued commands to the module as DVBT_FRAMEs (at most one every fourth call of Main),
// parses the module's replies that the protocol tick hands over one at a time, and keeps what they say for
// the TV screen and the DVB-T bar, which poll the event flags and read the fields below.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/os/recursive_lock.h"
#include "platform/os/types.h"
#include "protocol/dvbt/dvbt_tables.h"

class CMyQueue;
class CUart;

// One queued command: kind 0x88 (key or setting) or 0x89 (information request), the code (255 is
// discarded unsent), len (data length, the data byte of requests 85 and 113, or the touch x) and value
// (the data, or the touch y). Queued as 12 bytes: kind, code, two zero bytes, len and value little-endian.
struct DVBT_CMD {
    uint8_t kind = 0;
    uint8_t code = 0;
    uint32_t len = 0;
    int32_t value = 0;
};
inline constexpr uint32_t kDvbtCmdSize = 12;

inline constexpr uint8_t kDvbtKindSetting = 0x88;
inline constexpr uint8_t kDvbtKindRequest = 0x89;
inline constexpr uint32_t kDvbtFlagCount = 12;
inline constexpr uint32_t kDvbtListSize = 256;
inline constexpr uint32_t kDvbtNameLength = 16;      // characters of a channel name on the wire
inline constexpr uint32_t kDvbtProgramLength = 128;  // characters of the programme text, terminator included
inline constexpr int32_t kDvbtNoAnswer = 0xFFFF;     // an answer word or code that counts as failure / unset
inline constexpr uint8_t kDvbtNoZone = 255;
inline constexpr uint32_t kDvbtRestartWaitMs = 500;  // after the module announced a restart

// A time zone: half-hours 0 to 48 (255 none) and a sign (1 ahead of UTC, 0 behind).
struct DvbtZone {
    uint8_t halfHours = kDvbtNoZone;
    uint8_t sign = 0;
    bool operator==(const DvbtZone&) const = default;
};

class CDVBTData {
public:
    // port: the DVB-T line the frames go out on (the root's "COM9:" port); null sends nothing.
    explicit CDVBTData(CUart* port = nullptr);
    virtual ~CDVBTData();
    CDVBTData(const CDVBTData&) = delete;
    CDVBTData& operator=(const CDVBTData&) = delete;

    // The first object constructed; creates one on the root's DVB-T port only when none exists.
    static CDVBTData* GetInstance();

    // Commands and lifetime.
    void Send_DVBT_Cmd(uint8_t kind, uint8_t code, uint32_t len, int32_t value);
    void SendCommand(uint8_t kind, uint8_t code, uint32_t len, int32_t value);
    BOOL Main();
    BOOL RxData(const uint8_t* reply, uint8_t n);
    void DvbtDataInit(int withTimer);
    BOOL Init();
    BOOL Exit();
    void SetInitStatus(int status);
    int GetInitStatus();
    void Lock(int enter);
    void TxTsData(uint8_t, uint32_t, int32_t) {}
    // The restart wait: once the module has announced a restart, the start-up requests are queued again
    // 500 ms later. Checked on every protocol tick.
    void CheckRestartDeadline();

    // Queries.
    uint8_t GetDvbtFlag(uint8_t n) const;
    void SetDvbtFlag(uint8_t n, uint8_t on);
    uint8_t GetSignalStatus() const { return m_bySignal; }
    BOOL IsVideoSignal() const;
    uint8_t GetEPGStatus() const { return m_byEPGStatus; }
    void SetEPGStatus(int status) { m_byEPGStatus = static_cast<uint8_t>(status); }
    uint8_t GetSearchMode() const { return m_bySearchMode; }
    void SetSearchMode(uint8_t mode) { m_bySearchMode = mode; }
    uint8_t GetDisplayStatus() const { return m_byDisplayStatus; }
    void SetDisplayStatus(uint8_t status) { m_byDisplayStatus = status; }
    uint8_t CurrModule() const { return m_byModuleId; }
    uint8_t CurrModel() const { return m_byModelId; }
    const char16_t* GetDvbtCurrChannelName(uint8_t) const { return m_szChannelName; }
    const char16_t* GetDvbtCurrProgramName() const { return m_szProgramText; }
    int32_t GetDvbtCurrChannelNum() const { return m_nChannelNum33; }
    const char16_t* GetDvbtNameOfListInfo(uint8_t list, uint16_t index) const;
    int32_t GetDvbtAllListTotal() const { return m_dwAllListTotal; }
    int32_t GetDvbtFavListTotal() const { return m_dwFavListTotal; }
    uint32_t GetDvbtScanLCNum(uint8_t, uint16_t index) const;
    int CheckCHInFavList() const;
    uint8_t GetDvbtTotalTPNum() const { return m_byTpCount; }
    uint8_t GetDvbtCurrSearchMode() const { return m_bySearchModeBits; }
    uint8_t GetDvbtCountryTotal() const { return kDvbtCountryCount; }
    uint16_t GetDvbtCountry(uint8_t index) const;
    uint8_t GetDvbtCountryVal() const;
    uint16_t GetDvbtAudioLang() const;
    uint16_t GetDvbtSubLang() const;
    uint8_t GetDvbtMenuLang() const;
    uint32_t GetDvbtLangugeVal(uint8_t index) const;
    uint8_t GetDvbtScreenRatio() const { return m_abyReply50[3]; }
    BOOL SetDvbtOptioVal(uint8_t, uint8_t) { return 0; }
    uint16_t GetDvbtSearchString() const;
    BOOL GetSystemVersion(char16_t* buffer, uint16_t size) const;
    void InitLanguageList();
    void InitCountryList();
    void CheckListIndex(uint8_t list);

    // Commands to the module.
    void AutoScan();
    void ScanCtr(uint8_t);
    void ChannelCtr(uint8_t up, uint8_t mode);
    void SwitchSource();
    BOOL SetDvbtCountry(uint8_t index);
    BOOL SetDvbtAudioLang(uint8_t index);
    BOOL SetDvbtSubLang(uint8_t index);
    uint8_t ChangeLanguage(uint8_t list);
    void CheckSignalStatus();
    BOOL SetZoneTime(uint8_t halfHours, uint8_t sign, int save);
    void SetCountryZoneTime(int32_t countryCode);
    void CheckTimeZone();
    BOOL Delete_List();
    BOOL SetDvbtScreenRatio();
    BOOL SetDvbtMenuLang(uint8_t index);
    // The zone last set (half-hours 255 while none is known).
    DvbtZone GetCurrentZone();

    // Read and written directly by the TV view and the DVB-T bar.
    // Written by the module's replies on the protocol thread, read by the TV screen and bar.
    std::atomic<uint8_t> m_byEPGStatus{0};
    // Written by the module's replies on the protocol thread, read by the TV screen and bar.
    std::atomic<uint8_t> m_byDisplayStatus{2};  // 0 no signal, 1 channel list, 2 picture
    std::atomic<uint8_t> m_byScanTpIndex{0};
    std::atomic<uint16_t> m_byScanCount{0};  // 0 to 256
    int32_t m_dwCurChannelNo = 0;
    int32_t m_dwAllListTotal = 0;  // 0 to 256: a larger announced list keeps its first 256 entries
    int32_t m_dwFavListTotal = 0;
    uint32_t m_adwScanLCN[kDvbtListSize] = {};
    uint32_t m_adwFavList[kDvbtListSize] = {};
    int32_t m_dwDeleteReply = 0;
    int32_t m_dwFavAddReply = 0;
    int32_t m_dwFavRemoveReply = 0;

    static CDVBTData* m_Singleton;
    static std::atomic<int> m_bInitStatus;

private:
    using Name = char16_t[kDvbtNameLength + 1];

    void Work();
    void TxData(uint8_t kind, uint8_t code, uint32_t len, int32_t value);
    void RaiseFlag(uint32_t n) { m_abyFlags[n].store(1, std::memory_order_release); }
    void PollInitDeadline();

    // The reply handlers, one per reply code (dvbt_replies.cpp).
    friend struct DvbtReplies;

    uint8_t m_byModuleId = 1;
    uint8_t m_byModelId = 0;
    uint8_t* m_pFrame = nullptr;  // 20 bytes: the frame being built
    uint8_t m_byStatusBit2 = 0;
    uint8_t m_bySignal = 0;
    uint8_t m_byStatusBit0 = 0;
    uint16_t m_awReply18[3] = {};
    uint8_t m_abyReply19[2] = {};
    char16_t m_szChannelName[kDvbtNameLength + 1] = {};
    char16_t m_szProgramText[kDvbtProgramLength] = {};
    uint8_t m_abyReply21[6] = {};
    int32_t m_nChannelNum33 = 0;
    uint8_t m_bySetting35 = 0;
    int32_t m_nAudioLangCode = 0;
    int32_t m_nSubLangCode = 0;
    uint8_t m_abyReply50[5] = {};  // replies 50 to 54; 53 is the screen ratio
    int32_t m_nCountryCode = 0;
    int32_t m_nMenuLangCode = 0;
    uint8_t m_abyReply81[2] = {};
    uint8_t m_byReply84 = 0;
    Name m_aszAllNames[kDvbtListSize] = {};
    Name m_aszFavNames[kDvbtListSize] = {};
    uint8_t m_bySearchModeBits = 0;
    uint8_t m_byLastReportN = 0;
    uint8_t m_byLastReportFound = 0;
    Name m_aszScanNames[kDvbtListSize] = {};
    uint8_t m_byReply104 = 0;
    uint8_t m_byReply101 = 0;
    uint8_t m_byScanAnswer = 0;
    uint8_t m_byListByte = 0;
    uint8_t m_byTpCount = 0;
    uint32_t m_adwAudioLangs[kDvbtLanguageCount] = {};
    uint32_t m_adwSubLangs[kDvbtLanguageCount] = {};
    uint32_t m_adwCountries[kDvbtCountryCount] = {};
    Name m_aszVersions[2] = {};
    uint32_t m_dwReply113 = 0;
    std::atomic<uint8_t> m_abyFlags[kDvbtFlagCount] = {};
    // One entry counter per list (all channels, favourites, scan), each 0 to 256.
    uint16_t m_wAllCounter = 0;
    uint16_t m_wFavCounter = 0;
    uint16_t m_wScanCounter = 0;
    uint8_t m_byListReceiving = 0;  // favourite list or scan report under way
    CMyQueue* m_pCmdQueue = nullptr;
    platform::os::RecursiveLock m_portLock;
    uint8_t m_byAudioIndex = 0;
    uint8_t m_bySubIndex = 0;
    uint8_t m_bySearchMode = 0;
    int32_t m_nFavIndex = 0;
    int32_t m_nTpIndex = 0;
    uint8_t m_byProgramRetries = 0;
    // The three zones are set by the main thread (the views) and by the tick (replies 22, 55, 57).
    std::mutex m_zoneLock;
    DvbtZone m_savedZone;
    DvbtZone m_currentZone;
    DvbtZone m_moduleZone;

    CUart* m_pPort = nullptr;
    uint32_t m_ansiCodePage = 0;  // of the version texts
    uint8_t m_byWorkCalls = 0;  // Main's call counter: one frame every fourth call
    std::atomic<bool> m_bInitTimerArmed{false};
    std::atomic<uint32_t> m_dwInitDue{0};
    std::atomic<bool> m_bRestartArmed{false};
    std::atomic<uint32_t> m_dwRestartDue{0};
};
