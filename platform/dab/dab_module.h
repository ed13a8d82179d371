#pragma once
// DabModule: the simulated DAB module behind the entry points of DABRadio.so. It keeps the tuned
// service, presets, settings, flags and announcements, saves its record through the host's block-8
// callbacks, and runs its timed steps (seek, scans) on a thread of its own through the shared clock.
// The port carries control lines (see platform/modules/module_line.h): each line received is one
// command of the outside world, each answer and event goes back as a line through frame out.
//
// Two host threads call in (the port's read thread and the main thread) besides the module's own.
// State is guarded by one mutex; the host's callbacks are called after it is released, in the order
// they were wanted, so that a callback that calls back in cannot deadlock.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dab/dab_api.h"
#include "platform/dab/dab_preset_record.h"
#include "platform/modules/module_line.h"
#include "platform/os/worker_thread.h"

namespace platform::dab {

// Flags raised for the view: 1 service changed, 2 scan progress, 3 service details or lists changed,
// 4 announcement state changed, 5 advisory message.
inline constexpr uint8_t kDabFlagCount = 5;
// Timed steps, in milliseconds of the shared clock.
inline constexpr uint32_t kDabSeekStepMs = 300;
inline constexpr uint32_t kDabScanStepMs = 200;
inline constexpr uint8_t kDabScanPercentStep = 20;
// List kinds: services of a band, presets of a band, programme types.
enum DabList : uint8_t { kDabListServices = 0, kDabListPresets = 1, kDabListPty = 2 };
// Items of the current-service text.
enum DabInfoItem : uint8_t { kDabInfoLabel = 0, kDabInfoEnsemble = 1, kDabInfoText = 2, kDabInfoChannel = 3 };

struct DabCallbacks {
    DabFrameOutFn frameOut = nullptr;
    DabLoadFn load = nullptr;
    DabSaveFn save = nullptr;
    DabServiceLinkFn serviceLink = nullptr;
};

class DabModule {
public:
    DabModule() = default;
    ~DabModule() { Stop(); }
    DabModule(const DabModule&) = delete;
    DabModule& operator=(const DabModule&) = delete;

    bool Register(const DabCallbacks& callbacks);
    bool Init(const uint8_t* record);
    void Parse(const uint8_t* bytes, uint32_t count);
    bool LinkReport(const uint8_t* report);
    // Stops the timed steps' thread and joins it.
    void Stop();
    // Back to the first state, keeping the callbacks; block 8 is left alone.
    void Reset();

    bool SetFlag(uint8_t flag, bool on);
    bool GetFlag(uint8_t flag);
    bool Service(bool on);
    bool PowerDown(bool off);
    bool TaskExit();
    bool ResetData(uint8_t mode);
    bool PowerOn();

    bool Band();
    bool SearchMode();
    bool Step(uint8_t mode, int direction);
    bool Seek(uint8_t mode, int direction);
    bool Scan(uint8_t mode, bool on);
    bool ServiceScan();
    bool DirectEntry(uint8_t ensemble, uint8_t service);
    bool PresetStore(uint8_t band, uint8_t preset);
    bool PresetLoad(uint8_t band, uint8_t preset);
    bool PresetDelete(uint8_t band, int preset);
    bool AutoStore();
    bool Toggle(uint8_t bit);
    bool PtySeek(uint8_t pty);
    bool PtySeekStop();
    bool ExistOnPreset(uint8_t band, uint8_t preset);
    bool SetDeleteReady(uint8_t band, uint8_t preset);
    bool GetDeleteReady(uint8_t preset);
    uint8_t GetSnr(uint8_t which);
    bool SetSnr(uint8_t which, uint8_t value);

    // The getters of one byte: false when out is null.
    enum class Value {
        Band,
        Preset,
        SearchMode,
        Link,
        Ta,
        LBand,
        TaStatus,
        AudioMode,
        ScanPercent,
        Advisory
    };
    bool Get(Value value, uint8_t* out);
    bool ListTotal(uint8_t list, uint8_t band, int* out);
    bool ListNumber(uint8_t list, uint16_t index, uint16_t* out);
    bool ScanStatus(uint8_t which);
    // Texts, copied into the caller's buffer; false when there is none.
    bool ChannelInfo(uint8_t item, std::u16string& text);
    bool ListName(uint8_t list, uint16_t index, std::u16string& text);
    bool PtyName(std::u16string& text);

private:
    enum class Job : uint8_t { None, Seek, Scan, ServiceScan, PtySeek };
    struct LinkRequest {
        uint8_t kind;
        std::array<uint16_t, kDabServiceLinkValues> values;
    };

    void TuneLocked(uint8_t band, uint8_t service, uint8_t preset);
    const DabService& CurrentLocked() const;
    void RaiseLocked(uint8_t flag) { m_flags[flag] = true; }
    void SaveLocked();
    void LineLocked(std::string_view line);
    void SendLocked(std::string text) { m_outLines.push_back(std::move(text)); }
    void StartJobLocked(Job job, int direction, uint8_t pty = 0);
    void JobStepLocked();
    bool LBandOnLocked() const { return (m_state.settings & kDabSettingLBand) != 0; }
    // Calls what the last steps wanted of the host, outside the lock.
    void Flush();
    void ThreadBody(std::stop_token stop);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    DabCallbacks m_callbacks;
    DabSavedState m_state;
    std::array<bool, kDabFlagCount + 1> m_flags{};
    std::array<std::array<bool, kDabPresetCount>, kDabBandCount> m_deleteReady{};
    std::array<uint8_t, kDabInitRecordSize> m_initRecord{};
    bool m_powered = false;
    bool m_announcement = false;
    uint8_t m_advisory = 0;
    uint8_t m_linkReport = 0;
    Job m_job = Job::None;
    int m_jobDirection = 1;
    uint8_t m_jobPty = 0;
    uint8_t m_scanPercent = 0;
    uint32_t m_jobDue = 0;
    std::u16string m_text;  // the current service's text; a "text" line replaces it
    bool m_textChanged = false;
    modules::ModuleLineReader m_reader;

    std::vector<std::string> m_outLines;
    std::vector<LinkRequest> m_outLinks;
    bool m_outSave = false;
    os::WorkerThread m_thread;
};

}  // namespace platform::dab
