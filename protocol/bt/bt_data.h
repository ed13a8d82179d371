#pragma once
// CBTData: the face of the Bluetooth module library (Bluetooth.so in the program folder). It loads the
// library, resolves its entry points, registers the host callbacks, hands it the settings record and
// then forwards the port's bytes and every request of the program. Apart from a few bytes (module
// type, phone-book sync mode, the current and previous Bluetooth page, the power flag, the update
// report) it keeps no state of its own; without the library every forwarder gives its failure answer.
//
// The callbacks run on the port's read thread and on the library's own thread, so what they write
// here is atomic: the update report's words are stored before flag 26 is raised and are read after
// it is seen.
#include <array>
#include <atomic>
#include <cstdint>

#include "platform/bluetooth/bluetooth_entry_points.h"
#include "platform/os/module_library.h"

class CUart;
class CProtocol;
class CDataManager;

class CBTData {
public:
    enum Index : size_t { TK58_BLUETOOTH_ENTRY_POINTS(TK58_METHOD_TABLE_INDEX_) kCount };
    static constexpr std::array<const char*, kCount> kNames = {
        TK58_BLUETOOTH_ENTRY_POINTS(TK58_METHOD_TABLE_NAME_)};

    // port, protocol and store are what the callbacks reach (the Bluetooth port, the MCU protocol,
    // the settings store); each may be null. They are set before the library sees the callbacks, so
    // that a library that loads block 6 or sends at once finds them.
    CBTData(CUart* port, CProtocol* protocol, CDataManager* store);
    ~CBTData();
    CBTData(const CBTData&) = delete;
    CBTData& operator=(const CBTData&) = delete;

    // Whether an entry point was resolved.
    bool Has(Index index) const { return m_entryPoints[index] != nullptr; }

    // One forwarder per entry point, passing arguments and answer unchanged. Those named x... are the
    // raw calls behind the constructor, ResetData and SetBTMicSetting.
    TK58_BLUETOOTH_ENTRY_POINTS(TK58_METHOD_TABLE_DECLARE_)

    uint8_t GetViewType() const { return m_byViewType.load(); }
    bool SetViewType(uint8_t page);  // pages below 19 only
    uint8_t GetPrevViewType() const { return m_byPrevViewType.load(); }
    bool SetPrevViewType(uint8_t page);
    uint8_t GetBluetoothModule() const { return m_byModuleType; }
    uint8_t GetPBSyncMode() const { return m_byPBSyncMode; }

    // Connects (while flag 43 is clear) or disconnects (while it is set) the A2DP profile of device 0.
    bool SendA2DPConnect(bool connect);
    // Module type 2 switches its microphone through the library, others through the board line.
    bool SetBTMicSetting(bool on);
    // Drives the host's lines to the module (callback 4); false when the board refused a line.
    bool BTPowerCtrl(bool on);
    uint8_t GetPowerFlag() const { return m_byPowerFlag.load(); }
    bool SetBtGpio(uint32_t line, uint8_t level);
    void BtDataTimer() {}
    // Mode 0 restores the library's defaults; other modes leave it alone.
    void ResetData(uint8_t mode);
    // The port is about to go: nothing is sent on it from here on.
    void DetachPort();

    // Dial-up networking is not supported.
    bool AddRasEntry() { return false; }
    bool GetRasStatus() { return false; }
    bool GetGPRSAccount() { return false; }
    bool GetGPRSNumber() { return false; }
    bool GPRSConnect() { return false; }
    bool GPRSDisconnect() { return false; }

    // The update report (callback 7): read it after flag 26 is seen.
    uint32_t UpdateReportA() const { return m_dwUpdateReportA.load(std::memory_order_acquire); }
    uint32_t UpdateReportB() const { return m_dwUpdateReportB.load(std::memory_order_acquire); }

    // The view request of callback 8 (kind 1 to 15): the page wanted, or false when refused.
    bool OnViewRequest(uint32_t kind);
    // The line sequence of callback 6.
    static bool ControlLineSequence();

    std::atomic<uint32_t> m_dwUpdateReportA{0};
    std::atomic<uint32_t> m_dwUpdateReportB{0};
    uint8_t m_byModuleType = 0;
    uint8_t m_byPBSyncMode = 0;
    platform::os::ModuleLibrary m_hModule;
    std::atomic<uint8_t> m_byViewType{0};
    std::atomic<uint8_t> m_byPrevViewType{0};
    std::atomic<uint8_t> m_byPowerFlag{0};
    std::array<void*, kCount> m_entryPoints{};
};
