#pragma once
// CDABData: the face of the DAB module library (DABRadio.so in the program folder). It loads the
// library, resolves its entry points by name, registers the four host callbacks, hands it the
// start-up record and then forwards the port's bytes, the MCU's service-link reports and every call of
// the program. It keeps no DAB state, lock or thread of its own; without the library (or one of its
// names) each forwarder does nothing and answers false, 0 or the text "0".
//
// The callbacks carry no context and may run inside the register and init calls, before the root
// object is published, so what they reach (port, MCU protocol, store) is kept beside this unit, set
// before the library sees the callbacks.
#include <array>
#include <cstdint>
#include <functional>

#include "platform/dab/dab_api.h"
#include "platform/os/module_library.h"

class CUart;
class CProtocol;
class CDataManager;

class CDABData {
public:
    enum Index : size_t { TK58_DAB_ENTRY_POINTS(TK58_METHOD_TABLE_INDEX_) kCount };
    static constexpr std::array<const char*, kCount> kNames = {
        TK58_DAB_ENTRY_POINTS(TK58_METHOD_TABLE_NAME_)};

    // Which names to resolve; a name it refuses stays unresolved (tests leave names out with it).
    using NameFilter = std::function<bool(const char* name)>;

    CDABData(CUart* port, CProtocol* protocol, CDataManager* store, NameFilter resolve = {});
    ~CDABData();
    CDABData(const CDABData&) = delete;
    CDABData& operator=(const CDABData&) = delete;

    bool Loaded() const { return m_hModule.Loaded(); }
    bool Has(Index index) const { return m_entryPoints[index] != nullptr; }

    // One forwarder per entry point, passing arguments and answer unchanged. Those named x... are the
    // raw calls behind the constructor, ParseRxData and RxDABSrvLinkInd.
    TK58_DAB_ENTRY_POINTS(TK58_METHOD_TABLE_DECLARE_)

    // Bytes received on the DAB port (its read thread).
    void ParseRxData(const uint8_t* bytes, uint32_t count);
    // The data bytes of the MCU's service-link report; the library gets them in a zeroed record of
    // kDabLinkReportSize bytes, whatever their count.
    bool RxDABSrvLinkInd(const uint8_t* data, uint32_t length);
    // The port is about to go: frame out answers 0 from here on. Returns once no frame is being sent.
    static void DetachPort();

    // The callbacks handed to the library, in their order.
    static uint32_t FrameOut(const uint8_t* bytes, uint32_t count);
    static uint32_t LoadBlock(uint32_t length, uint8_t* buffer);
    static uint32_t SaveBlock(uint32_t length, const uint8_t* buffer);
    static uint32_t ServiceLinkRequest(uint8_t kind, const uint16_t* values);

    platform::os::ModuleLibrary m_hModule;
    std::array<void*, kCount> m_entryPoints{};
};

static_assert(CDABData::kCount == 51);
static_assert(CDABData::kSetDABPTYSetting == 25);   // word 26
static_assert(CDABData::kServiceLinkReport == 50);  // word 51
