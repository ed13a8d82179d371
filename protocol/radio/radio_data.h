#pragma once
// CRadioData: the library's model of the MCU's FM/AM tuner. It keeps what the MCU last reported (band,
// frequency, presets, signal, tuner and RDS state, the frequency list, PS name, programme type, radio
// text, debug values) with a change mask that the tuner view polls, and persists the PS name stored
// with each FM preset in settings block 4.
//
// Fields are public: the tuner view and the on-screen display read them directly. Writers take
// m_csLock. Text that outlives a single read should be taken with the Get... copies below, which are
// made under the lock, because the protocol tick rewrites the buffers in place.
#include <array>
#include <cstddef>
#include <string>

#include "platform/os/recursive_lock.h"
#include "platform/os/types.h"

inline constexpr size_t kRadioBandCount = 5;  // bands 0-2 FM, 3-4 AM
inline constexpr size_t kRadioFmBandCount = 3;
inline constexpr size_t kRadioFreqSlots = 7;  // the band's current frequency, then presets 1-6
inline constexpr size_t kRadioPresetCount = 6;
inline constexpr size_t kRadioPsLength = 8;     // PS characters, without the terminator
inline constexpr size_t kRadioTextLength = 64;  // radio-text characters, without the terminator
inline constexpr size_t kRdsPtyCount = 30;
inline constexpr size_t kRbdsPtyCount = 27;

// Settings block 4: where the preset names live in the settings file, and the size of their image.
inline constexpr uint32_t kRadioPresetBlock = 4;
inline constexpr uint32_t kRadioPresetBlockOffset = 3084;
inline constexpr uint32_t kRadioPresetImageSize = 362;

// Bits of m_dwChangeMask. The tick sets them; the tuner view clears each one under m_csLock.
inline constexpr uint32_t kRadioChangeBand = 0x1;
inline constexpr uint32_t kRadioChangeSignal = 0x2;
inline constexpr uint32_t kRadioChangeLocal = 0x4;  // the three tuner-status bits are set together
inline constexpr uint32_t kRadioChangeStereo = 0x8;
inline constexpr uint32_t kRadioChangeSeek = 0x80;
inline constexpr uint32_t kRadioChangeTunerStatus = kRadioChangeLocal | kRadioChangeStereo | kRadioChangeSeek;
inline constexpr uint32_t kRadioChangeFreq = 0x10;  // frequency, PS name or programme type
inline constexpr uint32_t kRadioChangePreset = 0x20;
inline constexpr uint32_t kRadioChangePresetList = 0x40;  // preset frequencies or preset names
inline constexpr uint32_t kRadioChangeRadioType = 0x100;
inline constexpr uint32_t kRadioChangeRdsStatus = 0x200;
inline constexpr uint32_t kRadioChangePtyBlinkEnd = 0x400;
inline constexpr uint32_t kRadioChangeRadioText = 0x800;
inline constexpr uint32_t kRadioChangeTrafficInfo = 0x1000;  // TA information, EWS or EON information
inline constexpr uint32_t kRadioChangeDebug = 0x2000;

// The PS name stored with one FM preset. 20 bytes in the block image: byStored, reserved, then nine
// UTF-16 little-endian characters.
struct RADIO_PRESET_NAME {
    uint8_t byStored;  // 1 when a name was stored
    uint8_t byReserved;
    char16_t szName[kRadioPsLength + 1];
};
static_assert(sizeof(RADIO_PRESET_NAME) == 20);

// The whole of settings block 4: [band 0-2][preset index 0-5], then two reserved bytes.
struct RADIO_PRESET_BLOCK {
    RADIO_PRESET_NAME aName[kRadioFmBandCount][kRadioPresetCount];
    uint8_t abyReserved[2];

    auto& operator[](size_t band) { return aName[band]; }
    const auto& operator[](size_t band) const { return aName[band]; }
};
static_assert(sizeof(RADIO_PRESET_BLOCK) == kRadioPresetImageSize);

// One programme type: its code and the name shown for it.
struct RADIO_PTY_ENTRY {
    uint8_t byCode;
    uint8_t byReserved;
    char16_t szName[11];
};
static_assert(sizeof(RADIO_PTY_ENTRY) == 24);

// The MCU's tuner debug values: items 0-3 bytes, 4-6 words, 7-11 bytes. Items 8-11 are the four
// adjustable values that the tuner debug request sends back to the MCU.
struct RADIO_DEBUG_INFO {
    uint8_t abyItem0[4];  // items 0-3
    uint16_t awItem4[3];  // items 4-6
    uint8_t abyItem7[5];  // items 7-11
};

class CRadioData {
public:
    CRadioData();
    virtual ~CRadioData();
    CRadioData(const CRadioData&) = delete;
    CRadioData& operator=(const CRadioData&) = delete;

    // One radio-information payload; d1 is its first data byte (the payload kind), and the bytes
    // behind it up to the kind's length must be readable (the receive slot is zero behind the frame).
    void RxDataHandler(const uint8_t* d1);
    // One tuner debug report: 15 data bytes from d1.
    void RxRadioDBGinfo(const uint8_t* d1);
    // Stores the current PS name with preset index 0-5 of the current FM band and saves block 4.
    // Answers 0 on an AM band, with RDS off or an index above 5; otherwise the save's result.
    BOOL SaveRDSPSInfo(uint8_t index);
    // Modes 1 and 2 clear the preset names and save block 4; other modes do nothing.
    void ResetData(uint8_t mode);
    // Converts RDS bytes to UTF-16 until srcLen bytes, a zero byte or a full destination. dstLen is the
    // destination's capacity in characters, terminator included; the result is always terminated.
    static BOOL RdsInfoAsciiToUnicode(const uint8_t* src, uint32_t srcLen, char16_t* dst, uint32_t dstLen,
                                      uint8_t charset);
    void Lock(int enter);

    uint8_t GetRadioType() const;
    uint8_t GetRadioRTLength() const;

    // Copies of the texts, taken under the lock.
    std::u16string GetPS() const;
    std::u16string GetRadioText() const;
    // The name stored with preset index 0-5 of FM band 0-2; empty for anything else.
    std::u16string GetPresetName(uint8_t band, uint8_t index) const;

    // m_byTunerStatus
    BOOL CheckSeekUpFlag() const;
    BOOL CheckSeekDownFlag() const;
    BOOL CheckPsSwitchFlag() const;
    BOOL CheckAsSwitchFlag() const;
    BOOL CheckStereoSwitchFlag() const;
    BOOL CheckLocalSwitchFlag() const;
    // m_byRdsStatus
    BOOL CheckAFSwitchFlag() const;
    BOOL CheckRdsTAInfoFlag() const;
    BOOL CheckTASwitchFlag() const;
    BOOL CheckRDSStationFlag() const;
    BOOL CheckRBDSSwitchFlag() const;
    BOOL CheckEWSSwitchFlag() const;
    BOOL CheckTPSwitchFlag() const;
    // m_byRdsSwitch
    BOOL CheckAFBlinkFlag() const;
    BOOL CheckPTYBlinkFlag() const;
    BOOL CheckTABlinkFlag() const;
    BOOL CheckRDSSwitchFlag() const;
    BOOL CheckCTSwitchFlag() const;
    BOOL CheckEONSwitchFlag() const;
    BOOL CheckREGSwitchFlag() const;
    // m_byRdsInfo
    BOOL CheckPSSwitchFlag() const;
    BOOL CheckEONInfoFlag() const;

    // The byte image of settings block 4, written and read field by field (UTF-16 little-endian).
    using PresetImage = std::array<uint8_t, kRadioPresetImageSize>;
    static PresetImage PresetNamesToImage(const RADIO_PRESET_BLOCK& names);
    static void PresetNamesFromImage(const PresetImage& image, RADIO_PRESET_BLOCK& names);

    RADIO_PRESET_BLOCK m_PresetNames{};
    uint8_t m_byBand{};
    uint8_t m_byPreset{};
    uint8_t m_bySignal{};
    uint8_t m_byTunerStatus{};
    uint8_t m_byRdsStatus{};
    uint8_t m_byRdsSwitch{};
    uint8_t m_byRdsInfo{};
    uint8_t m_byRdsStatusEx{};
    uint16_t m_awFreqList[kRadioBandCount][kRadioFreqSlots]{};  // FM in 10 kHz, AM in kHz
    char16_t m_szPS[kRadioPsLength + 1]{};
    uint8_t m_byPty{};
    uint8_t m_byPsExtra{};
    char16_t m_szRadioText[kRadioTextLength + 1]{};
    uint8_t m_byRdsCharset{};
    RADIO_DEBUG_INFO m_DebugInfo{};
    RADIO_PTY_ENTRY m_RdsPtyTable[kRdsPtyCount]{};
    RADIO_PTY_ENTRY m_RbdsPtyTable[kRbdsPtyCount]{};
    uint32_t m_dwChangeMask{};
    uint8_t m_byPtyIndex{};
    uint8_t m_byInfoTimeout{};  // the tuner view's countdown
    uint8_t m_byRadioTextLength{};
    mutable platform::os::RecursiveLock m_csLock;
    uint8_t m_byRadioType{};  // 1 while RDS is on

private:
    void xInitRDSPTYQueue();
    void xInitRBDSPTYQueue();
    void ExPlainPtyIndex();

    void RxStatus(const uint8_t* d1);
    void RxFreqList(const uint8_t* d1);
    void RxPs(const uint8_t* d1);
    void RxRadioText(const uint8_t* d1);
    BOOL LoadPresetNames();
    BOOL SavePresetNames();
    void ClearPresetNames();

    enum class Flag : uint8_t;
    BOOL CheckFlag(Flag flag) const;
};
