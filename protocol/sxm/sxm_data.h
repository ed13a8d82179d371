#pragma once
// CSXmData: the face of the satellite-radio module library (SiriusXm.so in the program folder). It
// loads the library, resolves its 98 entry points by name, hands it the nine host callbacks and the
// settings record, feeds it the satellite port's bytes and forwards every call of the view, the UI
// manager and the docking client. Without the library (or one of its names) each forwarder does
// nothing and answers false or 0 (texts: "0"). The library serialises its own state: no lock here.
//
// The callbacks carry no context and may run inside the constructor, before the root object is
// published, so what they reach (port, MCU protocol, store, sale area, this object) is kept beside
// this unit, set before the library sees the callbacks.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/os/attempt_limiter.h"
#include "platform/os/module_library.h"
#include "platform/os/types.h"
#include "platform/sxm/sxm_api.h"

class CUart;
class CProtocol;
class CDataManager;
class CiPodData;

class CSXmData {
public:
    enum Index : size_t { TK58_SXM_ENTRY_POINTS(TK58_METHOD_TABLE_INDEX_) kCount };
    static constexpr std::array<const char*, kCount> kNames = {TK58_SXM_ENTRY_POINTS(TK58_METHOD_TABLE_NAME_)};
    static constexpr char kHostVersion[] = "1.07.1.35";

    // What the callbacks reach; each may be null (a callback then answers 0).
    struct Links {
        CUart* port = nullptr;
        CProtocol* protocol = nullptr;
        CDataManager* store = nullptr;
        uint8_t area = 0;
        // The docking client, told that a tag waits to be copied; read when a tag is stored.
        std::function<CiPodData*()> ipod;
    };
    // Which names to resolve; a name it refuses stays unresolved (tests leave names out with it).
    using NameFilter = std::function<bool(const char* name)>;

    explicit CSXmData(Links links, NameFilter resolve = {});
    ~CSXmData();
    CSXmData(const CSXmData&) = delete;
    CSXmData& operator=(const CSXmData&) = delete;

    bool Loaded() const { return m_hModule.Loaded(); }
    bool Has(Index index) const { return m_entryPoints[index] != nullptr; }

    // One forwarder per entry point; those named x... are called by the constructor or stand behind
    // the methods below.
    TK58_SXM_ENTRY_POINTS(TK58_METHOD_TABLE_DECLARE_)

    // Kind 1 (power-off) closes the tag file first; 0 the view leaving, 2 a removed tuner.
    bool SxmLinkExit(uint8_t kind);
    // Modes 0, 1, 2 reset the library's data with kinds 3, 4, 5; other modes do nothing.
    void ResetData(uint8_t mode);
    // 0, 3 (with value), 4, 5 are stored and flag 20 raised; any other status answers false.
    bool SetSxmTaggingStatus(uint8_t status, long value);
    // The view's own tag results (status 0 stored, 1 memory full), then flag 20.
    void SetViewTaggingStatus(uint8_t status);
    uint8_t GetTaggingStatus() const { return m_byTaggingStatus.load(std::memory_order_acquire); }
    int32_t GetTaggingValue() const { return m_lTaggingValue.load(std::memory_order_acquire); }
    uint16_t GetCurrentTags();
    void CloseTaggingFile();
    void SetViewOpened(bool opened) { m_bViewOpened.store(opened ? 1 : 0); }
    bool GetViewOpened() const { return m_bViewOpened.load() != 0; }
    void SXmDataTimer() {}
    // 1 when code is the user's channel-lock code, else 0; through the one limiter of typed codes.
    // The stored code is compared in constant time and kept in no field.
    int VerifyLockPwd(int code);

    // The port is about to go: frame out answers 0 from here on. Returns once no frame is being sent.
    static void DetachPort();

    // The callbacks handed to the library, in their order.
    static int ScreenVisible();
    static int BaudChange(int baud);
    static int PowerUp();
    static int SaveArea(uint8_t area, uint32_t length, const uint8_t* buffer);
    static int LoadArea(uint8_t area, uint32_t length, uint8_t* buffer);
    static int FrameOut(const uint8_t* bytes, uint32_t count);
    static int StoreTag(const uint8_t* record);
    static int DeleteTag(int index);
    static int HostVersion(char* buffer);
    // The settings record handed to "InitSXiDllSetting".
    static std::array<uint8_t, kSxiInitRecordSize> InitRecord();

    std::atomic<uint8_t> m_byTaggingStatus{0};
    std::atomic<int32_t> m_lTaggingValue{0};
    platform::os::ModuleLibrary m_hModule;
    std::atomic<uint8_t> m_bViewOpened{0};
    std::array<void*, kCount> m_entryPoints{};

private:
    void StoreStatus(uint8_t status, int32_t value);
    platform::os::AttemptLimiter m_lockAttempts;
};

static_assert(CSXmData::kCount == 98);
static_assert(CSXmData::kRegisterSXiCBFunc + kSxiFirstWord == 4);
static_assert(CSXmData::kInitSXiDllSetting + kSxiFirstWord == 6);
static_assert(CSXmData::kSXiChanUnLockToPlay + kSxiFirstWord == 28);
static_assert(CSXmData::kGetSXiLockPassword + kSxiFirstWord == 52);
static_assert(CSXmData::kSXiTaggingStoreProc + kSxiFirstWord == 79);
static_assert(CSXmData::kLockedKeyPadKeepLive + kSxiFirstWord == 97);
static_assert(CSXmData::kSXiDataReset + kSxiFirstWord == 101);
