#pragma once
// CProtocol: the one copy of everything the head unit knows from and tells the MCU (the settings
// block SYSTEM_SETTINGS), the builders of every MCU request, the handlers of every MCU answer and
// report, and the forwards of the disc and USB requests to the MPEG decoder link.
//
// SYSTEM_SETTINGS is an in-memory block that the program reads and edits in place (it keeps pointers
// into it) under CProtocol::Lock. It never travels as a struct: requests pack its fields byte by byte
// and answers unpack them the same way (settings_layout.h).
#include <cstddef>

#include "platform/os/local_time.h"
#include "platform/os/recursive_lock.h"
#include "platform/os/types.h"
#include "platform/os/wake_event.h"

class CSystemData;

// ---------------------------------------------------------------------------------------------
// Slots and frames

// Every MCU send slot, receive slot and UI event is one 521-byte record.
inline constexpr size_t kMcuSlotSize = 521;
// MCU_TX_SLOT: byte 0 command id, byte 1 bytes to send (LEN + 2), then 5A A5 LEN CMD DATA.
inline constexpr size_t kTxSlotCmd = 0;
inline constexpr size_t kTxSlotCount = 1;
inline constexpr size_t kTxSlotFrame = 2;
// The largest data part a request may carry: byte 1 (LEN + 2 = data + 4) must fit a byte.
inline constexpr size_t kMaxRequestData = 255 - 4;
// MCU_RX_SLOT: byte 0 is 1, byte 1 LEN, byte 2 CMD (the id), data from byte 3. Handlers get &slot[2].
inline constexpr size_t kRxSlotLen = 1;
inline constexpr size_t kRxSlotCmd = 2;
// Blocks queued for the Bluetooth and satellite-radio ports: byte 0 zero, byte 1 count, then bytes.
// The count must fit byte 1; longer blocks are written at once.
inline constexpr size_t kMaxQueuedModuleBlock = 255;

// UI_EVENT kinds (byte 0 of an event slot).
enum : uint8_t {
    kDefaultMenuEvent = 0,
    kKeyInputEvent = 1,
    kDefaultResetEvent = 2,
};

// Device notification of the window system's device-change message: a port device ("DSK3", "DSK4")
// arrived or was removed.
inline constexpr uint32_t kDeviceTypePort = 3;
struct DEVICE_BROADCAST_HDR {
    uint32_t dwSize = 0;
    uint32_t dwDeviceType = 0;
    uint32_t dwReserved = 0;
};
struct DEVICE_BROADCAST_PORT {
    DEVICE_BROADCAST_HDR hdr;
    char16_t szName[32] = {};  // zero-terminated
};

// ---------------------------------------------------------------------------------------------
// Status words

// SYSTEM_SETTINGS::dwSysStatus: program and library state.
inline constexpr uint32_t kSysStartupDone = 1u << 1;       // start-up data complete (audio answer group 2)
inline constexpr uint32_t kSysTouchCalibration = 1u << 2;  // reported as D2 bit 2
inline constexpr uint32_t kSysNaviRunning = 1u << 3;
inline constexpr uint32_t kSysNaviOnTop = 1u << 4;      // reported as D1 bit 4
inline constexpr uint32_t kSysCameraPicture = 1u << 6;  // reported as D1 bit 3
inline constexpr uint32_t kSysCameraManual = 1u << 7;
inline constexpr uint32_t kSysCameraShown = 1u << 8;
inline constexpr uint32_t kSysOsdState = 1u << 9;  // set at construction
inline constexpr uint32_t kSysEqResetAsked = 1u << 10;
inline constexpr uint32_t kSysEqResetAnswered = 1u << 11;
inline constexpr uint32_t kSysParkingChanged = 1u << 12;
inline constexpr uint32_t kSysVolumeAnswer = 1u << 13;
inline constexpr uint32_t kSysMediaViewOpen = 1u << 14;
inline constexpr uint32_t kSysMonitorOn = 1u << 15;  // set at construction
inline constexpr uint32_t kSysVideoPlaying = 1u << 16;
inline constexpr uint32_t kSysReportPending = 1u << 17;  // report sent with telephone audio or MPU flag 0
inline constexpr uint32_t kSysBTViewOpen = 1u << 18;
inline constexpr uint32_t kSysMpegState1 = 1u << 19;
inline constexpr uint32_t kSysMpegState2 = 1u << 20;
inline constexpr uint32_t kSysWaitPowerOff = 1u << 21;

// SYSTEM_SETTINGS::dwDeviceStatus: vehicle and device state from the MCU.
inline constexpr uint32_t kDevDabPresent = 1u << 0;
inline constexpr uint32_t kDevDiscInserted = 1u << 1;
inline constexpr uint32_t kDevSxmPresent = 1u << 3;
inline constexpr uint32_t kDevHdPresent = 1u << 4;
inline constexpr uint32_t kDevReverseGear = 1u << 6;
inline constexpr uint32_t kDevParkingBrake = 1u << 7;
inline constexpr uint32_t kDevIllumination = 1u << 9;
inline constexpr uint32_t kDevTelAudio = 1u << 10;
inline constexpr uint32_t kDevVideoSignal0 = 1u << 12;  // inputs 0 to 5: bits 12 to 17
inline constexpr uint32_t kDevFrontUsb = 1u << 20;
inline constexpr uint32_t kDevAccOn = 1u << 22;
inline constexpr uint32_t kDevAmpWarning = 1u << 23;
inline constexpr unsigned kDevFrontKindShift = 24;  // three bits
inline constexpr unsigned kDevRearKindShift = 27;   // three bits

// SYSTEM_SETTINGS::dwMpuStatus: the head unit's own state, reported to the MCU (command 3).
inline constexpr uint32_t kMpuUpgradeRequested = 1u << 0;  // key 162 with value 0; cleared by key 163
inline constexpr uint32_t kMpuUpgradeOnly = 1u << 1;       // only upgrade frames pass the tick
inline constexpr uint32_t kMpuConstructed = 1u << 2;       // set at construction; D0 bit 0
inline constexpr uint32_t kMpuTelAudio = 1u << 3;          // telephone audio channel active
inline constexpr uint32_t kMpuStatusFlag0 = 1u << 6;
inline constexpr uint32_t kMpuKeyPadMenu = 1u << 17;
inline constexpr uint32_t kMpuViewSwitch = 1u << 19;
inline constexpr uint32_t kMpuSwcLearning = 1u << 20;
inline constexpr uint32_t kMpuMute = 1u << 21;
inline constexpr uint32_t kMpuAntiTheft = 1u << 22;
inline constexpr uint32_t kMpuDisplayOff = 1u << 23;
inline constexpr uint32_t kMpuStatusFlag1 = 1u << 24;
inline constexpr uint32_t kMpuiPodAnalogAudio = 1u << 25;
inline constexpr unsigned kMpuFrontKindShift = 26;  // three bits
inline constexpr uint32_t kMpuFrontKindMask = 7u << kMpuFrontKindShift;
inline constexpr uint32_t kMpuStorageCard = 1u << 30;

// Front device kinds (dwMpuStatus bits 26 to 28, dwDeviceStatus bits 24 to 26 and 27 to 29).
enum : uint8_t {
    kDeviceKindNone = 0,
    kDeviceKindUsb = 1,
    kDeviceKindiPod = 2,
    kDeviceKindPandora = 5,
};

// ---------------------------------------------------------------------------------------------
// The settings block

inline constexpr size_t kEqSourceCount = 25;  // EQ records, index = SourceId 0 to 24
inline constexpr uint8_t kMaxEqSource = kEqSourceCount - 1;
inline constexpr uint8_t kSettingGroupCount = 10;

// One source's EQ: byte 0 mode, byte 1 gain, bytes 2 to 125 the curve area (used by processor type).
struct EQ_SOURCE_RECORD {
    uint8_t abyData[126];
};
static_assert(sizeof(EQ_SOURCE_RECORD) == 126);

struct AUDIO_SETTINGS {
    uint8_t byAspChipType;  // audio-processor type 0, 1 or 2 (init answer)
    uint8_t byEqSource;     // source of the last EQ answer
    uint8_t abyFaderBalance[4];
    uint8_t byMute;
    uint8_t byVolume;  // 0 to 40
    uint8_t byMaxVolume;
    uint8_t byFadItem0;
    uint8_t bySpare0;
    uint8_t byVolume2;  // volume of channel type 2
    uint8_t byVolume3;  // volume of channel type 3
    uint8_t abyFadItems[4];
    uint8_t abyFilter[10];
    uint8_t abySpeaker[9];
    EQ_SOURCE_RECORD aEqRecord[kEqSourceCount];
    uint8_t abySpare1[2];
};
static_assert(sizeof(AUDIO_SETTINGS) == 3188);

// Factory debug data filled by the MCU's debug report.
struct MCU_DEBUG_BLOCK {
    uint8_t abyData[16];
    uint32_t dwFlags;  // bits 0 to 2 TFT page data, 3 page active, 4 new data
};
static_assert(sizeof(MCU_DEBUG_BLOCK) == 20);
inline constexpr uint32_t kDebugNewData = 1u << 4;

// Steering-wheel key table: entry i (0 to 15) is byte 2i (learned flag) and 2i + 1 (key code).
struct SWC_KEY_TABLE {
    uint8_t abyData[33];
};
static_assert(sizeof(SWC_KEY_TABLE) == 33);

struct SYSTEM_SETTINGS {
    uint32_t dwSysStatus;
    uint8_t bySpare0;
    uint8_t byFrontSource;
    uint8_t byPrevFrontSource;
    uint8_t byRearSource;
    uint8_t byAutoDimLevel;
    uint8_t bySpare1;
    uint8_t byMediaState;
    uint8_t byMcuInitInfo;
    char szMcuText1[8];
    char szMcuText2[16];
    char szMcuText4[16];
    char szMcuText3[16];
    char szMcuText5[16];
    char szMcuText6[8];
    char szMpegText1[9];
    uint8_t abySpare2[16];
    char szMpegText3[17];
    uint8_t abySpare3[3];
    char szMpegText2[20];
    uint8_t abySpare4[11];
    MCU_DEBUG_BLOCK McuDebug;
    uint32_t dwDeviceStatus;
    uint8_t bySpare5;
    uint8_t abyVideoFormat[6];
    uint8_t abySpare6[5];
    uint32_t dwMpuStatus;
    // MPEG decoder disc data (written by the decoder link): the upgrade-file byte and the new versions.
    uint8_t byUpgradeFiles;
    char szNewMpegVersion[10];
    char szNewMcuVersion[10];
    char szNewSystemVersion[10];
    char szNewBTVersion[16];
    uint8_t abySpare7[10];
    char szNewItem4Version[10];
    uint8_t byMpegMode;    // 1 or 3, written by the decoder link
    uint8_t byMpegUpdate;  // bit 0 while the decoder's software is updated
    uint8_t bySpare8;
    uint8_t bySwcEvent;  // the learning view reads the key table right behind this byte
    SWC_KEY_TABLE SwcKeyTable;
    uint16_t wGroup0Flags;
    uint16_t wOsdLanguage;  // two letters: first * 256 + second
    uint16_t wLanguageItem1;
    uint16_t wLanguageItem2;
    uint16_t wLanguageItem3;
    uint8_t byGroup0Item1;
    uint8_t byGroup0Item2;
    uint8_t byRatingLevel;
    uint8_t abyParentalPassword[3];
    uint8_t bySystemNumber;
    // MPEG decoder texts (written by the decoder link).
    char szMpegText4[11];
    char szMpegText5[9];
    uint8_t abyMpegInfo[2];
    uint8_t bySpare9;
    uint16_t wBTSettings;
    uint8_t abyBTPairCode[2];
    uint8_t byBTItem4;
    uint8_t byBTItem5;
    uint8_t abySpare10[2];
    uint32_t dwGeneralFlags;
    uint8_t byScreenOffDelay;
    uint8_t byAutoDimMode;
    uint8_t byFactoryItem1;
    uint8_t byUIColor;
    uint16_t wAntiTheftPassword;
    uint8_t byAntiTheftFailCount;
    uint8_t bySpare11;
    uint16_t wYear;
    uint8_t byMonth;
    uint8_t byDay;
    uint8_t byWeekDay;
    uint8_t byHour;
    uint8_t byMinute;
    uint8_t byTimeItem2;
    uint32_t dwTimeFlags;
    AUDIO_SETTINGS Audio;
    uint32_t dwAudioOptions;
    uint8_t bySoundItem1;
    uint8_t bySoundItem12;
    uint8_t abySpare12[2];
    uint16_t wFactoryOptions;
    uint8_t byGeneralItem13;
    uint8_t bySpare13;
    uint8_t byTunerFlags;
    uint8_t byRadioArea;
    uint8_t byRadioItem0;
    uint8_t abyRadioNumber[4];
    uint8_t byRadioItem1;
    uint8_t byRdsOptions;
    uint8_t byRadioItem2;
    uint8_t byTaVolume;
    uint8_t byAfLevel;
    uint32_t dwVideoOptions;
    uint8_t byVideoItem1;
    uint8_t abySpare14[3];
    uint32_t dwCameraOptions;
    uint32_t dwOtherOptions;
    uint32_t dwVolumeOptions;
    uint8_t byVideoBrightness;
    uint8_t byVideoContrast;
    uint8_t byVideoSaturation;
    uint8_t byVideoItem4;
    uint8_t byVideoItem5;
    uint8_t byDimmerDay;
    uint8_t byDimmerNight;
    uint8_t bySpare15;
    uint32_t dwFactoryOptions;
};
// The block keeps its fields in order without padding; the views' pointer walks rely on it.
static_assert(sizeof(SYSTEM_SETTINGS) == 3628);
static_assert(offsetof(SYSTEM_SETTINGS, McuDebug) == 168);
static_assert(offsetof(SYSTEM_SETTINGS, dwMpuStatus) == 204);
static_assert(offsetof(SYSTEM_SETTINGS, SwcKeyTable) == offsetof(SYSTEM_SETTINGS, bySwcEvent) + 1);
static_assert(offsetof(SYSTEM_SETTINGS, bySystemNumber) ==
              offsetof(SYSTEM_SETTINGS, abyParentalPassword) + 3);
static_assert(offsetof(SYSTEM_SETTINGS, Audio) == 384);
static_assert(offsetof(SYSTEM_SETTINGS, dwFactoryOptions) == 3624);

// Where the initial parental text comes from: "\FlashDisk\TK58\system.ini" [Parental] InitialPassword.
inline constexpr char16_t kParentalIniSection[] = u"Parental";
inline constexpr char16_t kParentalIniKey[] = u"InitialPassword";
inline constexpr char16_t kParentalDefault[] = u"907856";

// ---------------------------------------------------------------------------------------------

class CProtocol {
public:
    // root: the object whose queues, ports and data objects this protocol uses; pSystemData when null
    // (the root constructs its protocol before pSystemData is set, so it passes itself).
    explicit CProtocol(CSystemData* root = nullptr);
    virtual ~CProtocol();
    CProtocol(const CProtocol&) = delete;
    CProtocol& operator=(const CProtocol&) = delete;

    void Lock(bool on);

    // Accessors (under the lock unless said otherwise).
    uint8_t GetFrontSource();
    uint8_t GetRearSource();
    uint8_t GetAudioSource();
    uint8_t GetAspChipType();
    static bool IsMpegSource(uint8_t source);  // no lock
    uint8_t GetMultiVolume(int type);
    int GetMultiVolumeType();
    bool GetMpuStatusFlag(int n);
    bool IsPandoraSettingOn();
    bool IsUseExternalMicrophone();
    bool GetVideoWideScreen();
    bool GetKeyPadMenu();
    bool IsiPodUseAnologAudio();
    bool IsCurrentTelAudioChannel();
    bool IsFrontiPodExist();
    bool IsReariPodExist();
    bool IsMpuDetectediPod();
    bool GetParkingStatus();
    bool IsUnitAccOn();
    bool IsAmpWarning();
    bool IsCurrCameraMode();
    bool IsManualCameraMode();
    bool IsForceCameraMode();
    bool IsUnitWaitPowerOff();
    uint8_t GetDimmerValue();
    bool SetDimmerValue(uint8_t level);
    uint8_t GetCurrentView() const { return m_byCurrentView; }  // read without the lock
    void SetCurrentView(uint8_t view);

    // Request builders: each queues one MCU_TX_SLOT into the MCU send queue. The result is 1 when the
    // slot was queued, 0 when it was refused (out-of-range argument, data that does not fit a frame,
    // no queue, or a full queue).
    BOOL TxMcuInitReq();
    BOOL TxMcuMonitorReq();
    BOOL TxMcuDeviceReq();
    BOOL TxMpuDeviceStatusRep();
    BOOL TxMcuSourceStartRep(uint8_t code);
    BOOL TxMcuSourceReq(uint8_t front, uint8_t rear);
    BOOL TxMcuSetFadReq();
    BOOL TxMcuSetEQReq(uint8_t source, uint8_t mode);
    BOOL TxMcuSetEqBandGain(uint8_t source, uint8_t gain);
    BOOL TxMcuSetFilterSetting();
    BOOL TxMcuSetSpkSetting();
    BOOL TxMcuAudioReq(uint8_t group);
    // 0 (nothing sent) until the start-up data is complete, else 1.
    BOOL TxMcuKeyReq(uint8_t code, uint32_t value);
    BOOL TxRadioInfoReq(uint8_t x);
    BOOL TxCDCInfoReq();
    BOOL TxMcuUPGStartReq();
    BOOL TxMcuUPGDataReq(uint16_t block, const uint8_t* bytes, uint16_t count);
    BOOL TxMcuUPGCheckSumReq(uint16_t sum);
    BOOL TxMcuVersionReq();
    BOOL TxMcuSetSettingReq(uint8_t group, uint8_t unused);
    BOOL TxMcuGetSettingsReq();
    BOOL TxMcuDebugReq(uint8_t type, uint8_t a, uint8_t b);
    BOOL TxMcuSwcReq();
    BOOL TxMcuSetSwc();
    BOOL TxMcuSwcSetMode(uint8_t mode, uint8_t key);
    BOOL TxMcuCanBTInfo(const uint8_t* bytes);  // 12 bytes
    BOOL TxMcuRadioDBGReq(uint8_t x);
    BOOL TxMcuServiceLinkReq(uint8_t x, const uint16_t* values);  // six values, or null for zeros
    BOOL TxHdRadioBandInfo(uint8_t x);
    BOOL TxMcuLcdInfoRep() { return 0; }  // nothing is sent

    // Changes of the head unit's state that are reported to the MCU.
    void SetMpuStatusFlag(int n, bool on);
    bool SetiPodUseAnologAudio(bool on);
    void DeviceInsertOrRemove(const DEVICE_BROADCAST_HDR* header, bool arrived);
    void iPodInsertOrRemove(bool inserted);
    void SetiPodAudioMute(bool on);
    void SetVideoWideScreen(bool on);
    void SetKeyPadMenu(bool on);
    void DetectInsertedDevice();
    int SetNavigationVRMic(bool on);
    int ResetNavigationVRMic();
    void TxBTData(const uint8_t* bytes, uint32_t count);
    void TxXmData(const uint8_t* bytes, uint32_t count, int now);

    // Disc and USB forwards to the MPEG decoder link.
    void TxMpegKey(uint8_t key, uint8_t value);
    void MpegSwitchSource(uint8_t source);
    void RepMpegTsPos(uint32_t point, uint32_t state);
    void TxMpegDeviceRep();
    void TxMpegGotoTime(uint32_t title, uint32_t time);
    void TxMpegGotoChapter(uint32_t title, uint32_t chapter);
    void TxMpegGotoTrack(uint32_t a, uint32_t b);
    void TxMpegRearRemoteCtr(uint8_t key);
    BOOL UpdMpeg();
    BOOL TxMpegData();
    void RxMpegData(const uint8_t* bytes, uint32_t count);

    // Answer and report handlers: frame points at the CMD byte of an MCU_RX_SLOT (data byte k at
    // frame[k + 1]; the slot is zero behind the frame). They run on the tick under m_csLock.
    void RxMcuInitCfm(const uint8_t* frame);
    void RxMcuDeviceStatusCfm(const uint8_t* frame);
    void RxMcuSourceCfm(const uint8_t* frame);
    // Runs the decoder-link switch a source answer asked for; called without m_csLock held (the tick
    // calls it after each dispatched frame).
    void RunDeferredMpegSwitch();
    void RxMcuAudioCfm(const uint8_t* frame);
    void RxMcuKeyInd(const uint8_t* frame);
    void RxRadioInfoCfm(const uint8_t* frame);
    void RxCDCInfoCfm(const uint8_t* frame);
    void RxUpgradeCfm(const uint8_t* frame, int kind);
    void RxMcuVersionCfm(const uint8_t* frame);
    void RxMcuGetSettingCfm(const uint8_t* frame);
    void RxMcuAutoDimInd(const uint8_t* frame);
    void RxMcuSwcCfm(const uint8_t* frame);
    void RxMcuSwcInd(const uint8_t* frame);
    void RxMcuRadioDBGinfo(const uint8_t* frame);
    void RxMcuDABSrvLinkInd(const uint8_t* frame, int length);
    void RxMcuDebugInd(const uint8_t* frame);
    void PowerStatusParse(uint8_t flags);

    // Sets the system's own time from time, or from the MCU clock of the block when null, then the
    // board's real-time clock. False (nothing set) when the date is not a valid calendar date.
    bool SetSysTime(const platform::os::SystemTime* time = nullptr);
    // Day of week (0 Sunday) of the stored date, 255 when it is not a valid calendar date.
    uint8_t GetWeekByDay();

    // The request and indication tables.
    static bool IsReqFrame(uint8_t cmd);
    static bool IsReqAck(uint8_t cmd, uint8_t id);
    static bool IsIndInfo(uint8_t id);

    SYSTEM_SETTINGS m_SysSettings;
    uint8_t m_byCurrentView = 0;
    uint8_t m_byMcuInitInfo2 = 0;  // init answer D1 (the power-status byte)
    uint8_t m_byVRMicLevel = 63;
    uint8_t m_bySpare = 0;
    platform::os::RecursiveLock m_csLock;
    // Set together with kSysVolumeAnswer, so that the volume watcher sleeps until there is one.
    platform::os::WakeEvent m_volumeAnswerEvent;

private:
    CSystemData* Root() const;
    bool m_bMpegSwitchPending = false;  // under m_csLock
    uint8_t m_byMpegSwitchSource = 0;
    // Builds and queues one request: cmd with count data bytes (count <= kMaxRequestData).
    BOOL xQueueRequest(uint8_t cmd, const uint8_t* data, size_t count);
    void xQueueEvent(uint8_t kind, uint8_t b1, uint8_t b2 = 0, uint8_t b3 = 0, uint8_t b7 = 0);
    void xChangeMpuStatus(uint32_t mask, uint32_t value);  // under the lock, then the report
    void xStoreClock(uint8_t hour, uint8_t minute, uint16_t year, uint8_t month, uint8_t day);
    void xLoadInitialParentalText();

    CSystemData* m_root = nullptr;
};
