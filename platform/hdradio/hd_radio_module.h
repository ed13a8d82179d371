#pragma once
// HdRadioModule: the simulated HD Radio tuner behind the entry points of HDRadio.so. It keeps the band,
// frequencies, presets, the digital programmes and their texts, the switches, the flags for the view
// and the song tags; saves its record through the host's block-5 callbacks and its tags in the shared
// tag store, and runs its timed steps (seek, scan, preset scan, PTY seek, auto store, HD acquisition)
// on a thread of its own through the shared clock. The port carries control lines (see
// platform/modules/module_line.h and sim/README.md): each line received is an event of the air or
// the module, each answer and event goes back as a line through frame out.
//
// State is guarded by one mutex; the host's callbacks are called after it is released, in the order
// they were wanted, so that a callback that calls back in cannot deadlock.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hdradio/hd_radio_api.h"
#include "platform/hdradio/hd_radio_record.h"
#include "platform/modules/module_line.h"
#include "platform/os/worker_thread.h"

namespace platform::hdradio {

// Timed steps, in milliseconds of the shared clock.
inline constexpr uint32_t kHdSeekStepMs = 30;     // one dial step of a seek
inline constexpr uint32_t kHdAcquireMs = 600;     // a digital signal found after tuning
inline constexpr uint32_t kHdScanDwellMs = 5000;  // a scan or preset scan plays each stop this long

// The key codes of HDRadioUserKeyProc (written out in sim/README.md).
enum HdKey : uint8_t {
    kHdKeyService = 1,
    kHdKeyBand = 2,
    kHdKeySeekUp = 3,
    kHdKeySeekDown = 4,
    kHdKeyStepUp = 5,
    kHdKeyStepDown = 6,
    kHdKeyTune = 7,
    kHdKeyPresetRecall = 8,
    kHdKeyPresetStore = 9,
    kHdKeyScan = 10,
    kHdKeyLocal = 11,
    kHdKeyNextProgramme = 12,
    kHdKeyTag = 14,
    kHdKeyProgramme = 15,
    kHdKeyPtySeek = 16,
    kHdKeyNextPty = 17,
    kHdKeyPresetScan = 18,
    kHdKeyBlending = 19,
    kHdKeyAutoStore = 20,
    kHdKeyDeleteTags = 21,
    kHdKeySendTags = 22,
    kHdKeyNextSeekUp = 23,
    kHdKeyNextSeekDown = 24,
    kHdKeyHighlight = 25,
};

// The flags raised for the view.
enum HdFlag : uint8_t {
    kHdFlagBand = 1,
    kHdFlagFrequency = 2,
    kHdFlagPreset = 3,
    kHdFlagPresetList = 4,
    kHdFlagLocal = 5,
    kHdFlagBlending = 6,
    kHdFlagSelectedPty = 7,
    kHdFlagPty = 8,
    kHdFlagAudioType = 9,
    kHdFlagStationName = 10,
    kHdFlagPresetScanBreak = 11,
    kHdFlagPtySeekBreak = 12,
    kHdFlagAutoStoreBreak = 13,
    kHdFlagProgramme = 14,
    kHdFlagSong = 15,
    kHdFlagTagLight = 16,
    kHdFlagHighlight = 17,
    kHdFlagAcquired = 18,
    kHdFlagSignal = 19,
    kHdFlagDeleteStatus = 20,
    kHdFlagCopyTag = 21,
    kHdFlagTagStored = 22,
    kHdFlagPlayerFull = 23,
    kHdFlagPlayerUnsupported = 24,
    kHdFlagSeekStarted = 25,
    kHdFlagSeekEnded = 26,
    kHdFlagMuteOn = 27,
    kHdFlagMuteOff = 28,
    kHdFlagTransferCount = 29,
};

struct HdCallbacks {
    HdFrameOutFn frameOut = nullptr;
    HdLoadFn load = nullptr;
    HdSaveFn save = nullptr;
};

class HdRadioModule {
public:
    HdRadioModule() = default;
    ~HdRadioModule() { Stop(); }
    HdRadioModule(const HdRadioModule&) = delete;
    HdRadioModule& operator=(const HdRadioModule&) = delete;

    void Init(const HdCallbacks& callbacks);
    void Parse(const uint8_t* bytes, uint32_t count);
    void Key(uint8_t code, uint32_t value);
    // Stops the timed steps' thread and joins it.
    void Stop();
    // Back to the first state, keeping the callbacks; block 5 and the tags are left alone.
    void Reset();
    int SaveToDefault();

    int GetFlag(uint8_t flag);
    void SetFlag(uint8_t flag, uint8_t value);

    enum class Value {
        Band,
        Preset,
        Local,
        Blending,
        SelectedPty,
        Pty,
        AudioType,
        Signal,
        PresetScanBreak,
        PtySeekBreak,
        AutoStoreBreak,
        Programme,
        TagLight,
        TagBusy,
        Highlight,
        Acquired,
        DeleteStatus,
        Seeking,
        PtySeeking,
        TransferCount,
    };
    uint32_t Get(Value value);
    uint32_t Frequency();
    uint32_t PresetFrequency(uint8_t preset, uint8_t band);

    enum class Text { Station, Artist, Title, Album };
    // The text, or nothing while the tuner has none.
    std::optional<std::u16string> GetText(Text text);

    enum class ViewState { PresetScan, PtySeek, AutoStore, Seek, InitDone, BuildIn };
    void SetViewState(ViewState which, uint8_t value);
    void SetTransferCount(uint8_t number);
    void PlayerRefused(bool full);

private:
    enum class Job : uint8_t { None, Seek, Scan, PresetScan, PtySeek, AutoStore };

    const HdStation* StationLocked() const;
    const HdProgramme* ProgrammeLocked() const;
    bool TagLightLocked() const;
    void RaiseLocked(uint8_t flag) { m_flags[flag] = true; }
    void SendLocked(std::string text) { m_outLines.push_back(std::move(text)); }
    void SaveLocked() { m_outSave = true; }
    void TuneLocked(uint32_t frequency, uint8_t preset);
    void SetBandLocked(uint8_t band);
    void ProgrammeLocked(uint8_t programme);
    void StartJobLocked(Job job, int direction);
    void EndJobLocked();
    void BreakLocked(Job job, uint8_t& breakFlag, uint8_t flag);
    void JobStepLocked(uint32_t now);
    bool StopsHereLocked(uint32_t frequency) const;
    void KeyLocked(uint8_t code, uint32_t value);
    void LineLocked(std::string_view line);
    // Tags the current song into the tag store and asks for a player copy; false when there is none.
    bool TagSong(std::unique_lock<std::mutex>& lock);
    void DeleteTags(std::unique_lock<std::mutex>& lock);
    void Flush();
    void ThreadBody(std::stop_token stop);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    HdCallbacks m_callbacks;
    HdSavedState m_state;
    std::array<bool, kHdFlagCount + 1> m_flags{};
    uint8_t m_programme = 0;
    bool m_acquired = false;
    uint32_t m_acquireDue = 0;
    bool m_acquiring = false;
    // Texts the air replaced ("station", "song" lines); until the next tune.
    std::optional<std::u16string> m_station, m_artist, m_title, m_album;
    std::optional<uint8_t> m_ptyOverride, m_audioOverride, m_signalOverride;
    Job m_job = Job::None;
    int m_jobDirection = 1;
    uint32_t m_jobDue = 0;
    uint32_t m_jobStart = 0;  // where a seek began, to stop after one round
    uint8_t m_jobPty = 0;
    uint8_t m_jobIndex = 0;  // preset scan: the preset playing; auto store: presets found
    uint8_t m_psBreak = 0, m_ptyBreak = 0, m_asBreak = 0;
    uint8_t m_viewSeekState = 0, m_initDone = 0, m_buildIn = 0;
    bool m_tagBusy = false;
    bool m_tagWanted = false;  // a "tag" line was read
    uint8_t m_highlight = 0;
    uint8_t m_deleteStatus = 0;
    uint8_t m_transferCount = 0;
    modules::ModuleLineReader m_reader;

    std::vector<std::string> m_outLines;
    bool m_outSave = false;
    os::WorkerThread m_thread;
};

}  // namespace platform::hdradio
