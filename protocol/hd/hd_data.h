#pragma once
// CHDData: the face of the HD Radio module library (HDRadio.so in the program folder). It loads the
// library, resolves its 43 entry points by name, hands it the three host callbacks, feeds it the
// public port's bytes and forwards every call of the view and the docking client. Without the
// library (or one of its names) each forwarder does nothing and answers 0 (texts: null).
//
// The receive path, the key commands, band, preset, local state, frequency, the frequency list and
// the flags run inside m_csLock, so that the library never parses a line while the view reads or
// changes those; the lock is taken also without the library.
//
// The callbacks carry no context and may run inside the init call, before the root object is
// published, so what they reach (port, store) is kept beside this unit, set before the library sees
// the callbacks.
#include <array>
#include <cstdint>
#include <functional>

#include "platform/hdradio/hd_radio_api.h"
#include "platform/os/module_library.h"
#include "platform/os/recursive_lock.h"
#include "platform/os/types.h"

class CUart;
class CDataManager;

class CHDData {
public:
    enum Index : size_t { TK58_HD_ENTRY_POINTS(TK58_METHOD_TABLE_INDEX_) kCount };
    static constexpr std::array<const char*, kCount> kNames = {TK58_HD_ENTRY_POINTS(TK58_METHOD_TABLE_NAME_)};

    // Which names to resolve; a name it refuses stays unresolved (tests leave names out with it).
    using NameFilter = std::function<bool(const char* name)>;

    CHDData(CUart* port, CDataManager* store, NameFilter resolve = {});
    ~CHDData();
    CHDData(const CHDData&) = delete;
    CHDData& operator=(const CHDData&) = delete;

    bool Loaded() const { return m_hModule.Loaded(); }
    bool Has(Index index) const { return m_entryPoints[index] != nullptr; }
    void Lock(bool enter);

    // One forwarder per entry point; those named x... stand behind the methods below.
    TK58_HD_ENTRY_POINTS(TK58_METHOD_TABLE_DECLARE_)

    // The library's service command: key code 1 with no values.
    void HDRadioService();
    // 4: the docked player's tag storage is full; 5: the player does not take tags; else nothing.
    void SetHdTaggingStatus(uint8_t status);
    int ResetHdData();
    int ResetHdDataByHardwareReset();
    // The number of saved song tags, cut to 16 bits.
    uint16_t GetSavedTaggingCountValue();
    // Lets go of the tag file on the way to power-off.
    void HdLinkExit();

    // The port is about to go: frame out answers 0 from here on. Returns once no line is being sent.
    static void DetachPort();

    // The callbacks handed to the library, in their order.
    static uint32_t FrameOut(const uint8_t* bytes, uint32_t count);
    static uint32_t LoadBlock(uint32_t length, uint8_t* buffer);
    static uint32_t SaveBlock(uint32_t length, const uint8_t* buffer);

    platform::os::ModuleLibrary m_hModule;
    platform::os::RecursiveLock m_csLock;
    std::array<void*, kCount> m_entryPoints{};
};

static_assert(CHDData::kCount == 43);
static_assert(CHDData::kHDRadioUserKeyProc + kHdFirstWord == 7);
static_assert(CHDData::kHDRadioDllInit + kHdFirstWord == 14);
static_assert(CHDData::kSetHDRadioIpodIsFullMessage + kHdFirstWord == 44);
static_assert(CHDData::kSetHDRadioBuildInValue + kHdFirstWord == 49);
