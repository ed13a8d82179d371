#pragma once
// The simulated Bluetooth module behind Bluetooth.so: flags 1 to 45, the devices found and paired
// (five, kept in settings block 6 through the host's load and save callbacks), calls (current, held,
// waiting), the phone book and call lists, pairing by PIN or SSP number, the phone's player and a
// module update. It speaks the line protocol of README.md on the host's port (out through the send
// callback, in through "ParseBTData") and runs the module's timing on a thread of its own through the
// shared clock. One lock guards the state; callbacks are called outside it, so that a callback may
// come back into the module. Every index, list and count from the host is checked.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/bluetooth/bluetooth_entry_points.h"
#include "platform/bluetooth/bt_line_reader.h"
#include "platform/bluetooth/bt_phone_book.h"

namespace platform::bluetooth {

// Flags this module raises and clears (the host may set any of 1 to 45).
enum BtFlag : int {
    kFlagUp = 1,           // the module answered after power-on
    kFlagUpgrading = 5,    // module firmware being replaced
    kFlagPowerOn = 6,      // the module is powered and up
    kFlagAutoConnect = 7,  // settings
    kFlagAutoAnswer = 8,
    kFlagListCount = 10,  // message flags, cleared by the host once it told the layout
    kFlagListsComplete = 11,
    kFlagPairedList = 12,
    kFlagFoundList = 13,
    kFlagCallState = 15,
    kFlagSyncProgress = 22,
    kFlagPlayer = 25,
    kFlagTelAudio = 41,
    kFlagPairRequest =
        23,            // also the search-result message flag  // a phone asks to pair (name, id, SSP number)
    kFlagReport = 26,  // an update report is waiting (raised by the host)
    kFlagPairedValid = 29,  // the paired list was read
    kFlagPairedEmpty = 30,
    kFlagInquiry = 32,  // inquiry running
    kFlagPhone = 33,    // hands-free profile connected
    kFlagLinkChange = 34,
    kFlagConnecting = 35,
    kFlagMicMute = 36,
    kFlagTransfer = 37,  // call audio on the phone
    kFlagCallChange = 38,
    kFlagTalking = 39,
    kFlagCallEnd = 40,
    kFlagPhoneBook = 42,  // a phone-book list finished downloading
    kFlagA2dp = 43,
};

class BtModule {
public:
    static constexpr int kFlagCount = 45;
    static constexpr size_t kMaxPaired = 5;
    static constexpr size_t kMaxFound = 16;
    static constexpr uint32_t kBootMs = 200;
    // An update tells the host one report every kUpgradeStepMs through its report callback (kind, value):
    // kind 1 a file step (file | files << 16), 2 percent written, 3 a step code, kUpgradeDone at the
    // end or kUpgradeFailed when its image cannot be flashed (missing or empty).
    static constexpr uint32_t kUpgradeStepMs = 100;
    static constexpr uint32_t kUpgradeDone = 6;
    static constexpr uint32_t kUpgradeFailed = 0;

    BtModule();
    ~BtModule();  // stops and joins the timing thread
    BtModule(const BtModule&) = delete;
    BtModule& operator=(const BtModule&) = delete;

    // One method per entry point, named as the entry point.
#define TK58_BT_MODULE_METHOD_(name, method, result, missing, params, args) result name params;
    TK58_BLUETOOTH_ENTRY_POINTS(TK58_BT_MODULE_METHOD_)
#undef TK58_BT_MODULE_METHOD_

    // What the module wrote to its log since the last call (tests), and the custom settings it copied.
    uint16_t CustomSettings() const;
    std::string CustomVersion() const;

private:
    struct Device {
        std::string address;
        std::u16string name;
    };
    struct Call {
        bool present = false;
        uint8_t status = 0;  // 0 active, 1 dialling, 2 alerting, 3 held, 4 incoming, 5 waiting
        std::u16string number;
        std::u16string name;
    };
    // What a step leaves to do once the lock is released.
    struct Outbox {
        std::vector<std::string> lines;
        int power = -1;
        bool save = false;
        std::vector<uint8_t> block;
        std::vector<std::pair<uint32_t, uint32_t>> reports;
    };
    using Guard = std::lock_guard<std::recursive_mutex>;

    void Deliver(Outbox& out);
    void Send(Outbox& out, const std::string& line);
    void Flag(int flag, bool on) {
        m_flags[static_cast<size_t>(flag)] = on;
    }
    bool IsFlag(int flag) const {
        return m_flags[static_cast<size_t>(flag)];
    }
    const char16_t* Text(size_t slot, std::u16string value);
    void Save(Outbox& out);
    void LoadBlock(const uint8_t* block, uint32_t size);
    void ClearLinks();
    void Handle(const BtLine& line, Outbox& out);
    void HandleCall(const BtLine& line);
    void HandlePhoneBook(const BtLine& line);
    // A boot or an update started (m_mutex held): the timing thread looks at the clock again.
    void WakeTiming();
    void TimingThread();
    void Log(const char* direction, const std::string& line);
    bool Up() const {
        return IsFlag(kFlagUp);
    }
    int PairedIndex(const std::string& address) const;
    Call* FindCall(uint8_t status);

    mutable std::recursive_mutex m_mutex;
    std::array<bool, kFlagCount + 1> m_flags{};
    BtSaveFn m_save = nullptr;
    BtLoadFn m_load = nullptr;
    BtSendFn m_send = nullptr;
    BtPowerFn m_power = nullptr;
    BtMcuKeyFn m_key = nullptr;
    BtLinesFn m_lines = nullptr;
    BtReportFn m_report = nullptr;
    BtViewFn m_view = nullptr;

    // From the settings record and the custom settings.
    uint8_t m_moduleType = 0;
    std::string m_passCode;
    std::string m_pin = "0000";
    std::string m_logPath;  // host path; empty: no log
    uint16_t m_customSettings = 0;
    std::string m_customVersion;

    // Settings kept in block 6.
    bool m_powerOnSetting = false;
    bool m_toneSetting = false;
    int m_micGain = 8;
    std::array<std::array<uint8_t, 2>, 4> m_audio{};
    std::array<uint8_t, kMaxPaired> m_icons{};
    std::array<std::string, kMaxPaired> m_memPins{};

    uint8_t m_statusCode = 0;
    uint8_t m_defaultView = 0;
    std::u16string m_version = u"0";
    std::vector<Device> m_found;
    std::vector<Device> m_paired;
    uint8_t m_opDevice = 0;
    int m_connected = -1;  // paired index of the connected phone
    std::u16string m_incomingName;
    std::string m_incomingAddress;
    std::u16string m_sspNumber;
    uint8_t m_battery = 0;
    uint8_t m_signal = 0;
    bool m_voiceAudio = false;

    Call m_current;
    Call m_held;
    Call m_waiting;
    int m_missed = 0;

    BtPhoneBook m_book;
    std::array<bool, BtPhoneBook::kLists> m_syncing{};
    std::array<bool, BtPhoneBook::kLists> m_complete{};
    std::array<int, BtPhoneBook::kLists> m_syncCount{};
    int m_downloaded = 0;
    int m_searchIndex = -1;

    uint8_t m_playState = 0;
    std::u16string m_track[3];
    int m_playerId = 0;

    bool m_booting = false;
    uint32_t m_bootStart = 0;
    uint32_t m_upgradeStep = 0;
    uint32_t m_upgradeAt = 0;
    bool m_upgradeImageOk = false;

    BtLineReader m_reader;
    std::array<std::u16string, 12> m_texts;

    std::mutex m_threadMutex;
    std::condition_variable m_threadWake;
    bool m_stop = false;
    bool m_timed = false;  // under m_threadMutex, set under m_mutex too: a boot or an update is timed
    std::thread m_thread;
};

}  // namespace platform::bluetooth
