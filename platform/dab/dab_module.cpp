/*
 * Plays a DAB radio module in memory: calls change the tuned band and service, presets and
 * settings, and text lines from the host raise events and set values. One mutex guards the state,
 * and methods ending in Locked expect it held. Output is queued under the lock; Flush takes it out
 * and runs the host's callbacks without the lock, so callers release the mutex before calling it.
 * Seeks and scans run as a single timed job on a worker thread, which flushes after each step.
 */
#include "platform/dab/dab_module.h"

#include <algorithm>
#include <chrono>

#include "platform/os/clock.h"
#include "platform/os/utf16.h"

namespace platform::dab {
namespace {

using Lock = std::unique_lock<std::mutex>;

// The longest real wait between two looks at the shared clock while a timed step is due: a test's
// clock moves without waking anyone.
constexpr std::chrono::milliseconds kClockLook{10};

// The signed difference survives the wrap of the 32-bit tick count while the two times are less
// than 2^31 ms apart. With due 0x10, now 0xFFFFFFF8 gives -24, not yet due, and now 0x12 gives 2,
// due.
bool Due(uint32_t now, uint32_t due) {
    return static_cast<int32_t>(now - due) >= 0;
}

std::string Number(uint32_t value) {
    return std::to_string(value);
}

}  // namespace

bool DabModule::Register(const DabCallbacks& callbacks) {
    Lock lock(m_mutex);
    m_callbacks = callbacks;
    return true;
}

// A missing load callback, one that answers 0, or bytes that do not decode leave the default
// state, and the call still succeeds. Only a null record is refused.
bool DabModule::Init(const uint8_t* record) {
    if (!record) return false;
    DabLoadFn load;
    {
        Lock lock(m_mutex);
        std::copy(record, record + kDabInitRecordSize, m_initRecord.begin());
        load = m_callbacks.load;
    }
    // Block 8 is read without the lock: the host's store may take its time.
    std::array<uint8_t, kDabRecordSize> bytes{};
    const bool loaded = load && load(kDabRecordSize, bytes.data()) != 0;
    const auto saved = loaded ? DecodeDabRecord(bytes.data(), bytes.size()) : std::nullopt;
    Lock lock(m_mutex);
    m_state = saved.value_or(DabSavedState{});
    m_text = CurrentLocked().text;
    return true;
}

void DabModule::Parse(const uint8_t* bytes, uint32_t count) {
    if (!bytes) return;
    {
        Lock lock(m_mutex);
        // LineLocked runs inside Feed with the lock held, so it must not call Flush; the replies
        // to the lines completed by these bytes go out together below.
        m_reader.Feed(bytes, count, [this](std::string_view line) { LineLocked(line); });
    }
    Flush();
}

bool DabModule::LinkReport(const uint8_t* report) {
    if (!report) return false;
    Lock lock(m_mutex);
    // Only the first byte of the report is kept and echoed: a report starting with 3 is answered
    // with the verb linked and the number 3.
    m_linkReport = report[0];
    SendLocked(modules::ModuleLineText("linked", Number(m_linkReport)));
    // Flush locks m_mutex itself, and a std::mutex is not recursive, so calling it with the lock
    // still held would deadlock.
    lock.unlock();
    Flush();
    return true;
}

void DabModule::Stop() {
    {
        // Under the lock, so that the thread cannot miss the request between its look and its wait.
        Lock lock(m_mutex);
        m_job = Job::None;
        m_thread.RequestStop();
    }
    m_wake.notify_all();
    // Called without the lock, because the thread must take m_mutex again to leave its wait and
    // see the stop request.
    m_thread.Stop();
}

// The thread is stopped first, so that no old job step works on the cleared state. Queued output
// is dropped together with a pending save, so the host's stored settings are not overwritten, and
// the callbacks stay registered.
void DabModule::Reset() {
    Stop();
    Lock lock(m_mutex);
    const DabCallbacks callbacks = m_callbacks;
    m_state = DabSavedState{};
    m_flags = {};
    m_deleteReady = {};
    m_initRecord = {};
    m_powered = m_announcement = false;
    m_advisory = m_linkReport = 0;
    m_scanPercent = 0;
    m_text = CurrentLocked().text;
    m_reader.Clear();
    m_outLines.clear();
    m_outLinks.clear();
    m_outSave = false;
    m_callbacks = callbacks;
}

bool DabModule::SetFlag(uint8_t flag, bool on) {
    // Flags count from 1 and index m_flags directly, so the array needs kDabFlagCount + 1 places.
    if (flag == 0 || flag > kDabFlagCount) return false;
    Lock lock(m_mutex);
    m_flags[flag] = on;
    return true;
}

bool DabModule::GetFlag(uint8_t flag) {
    if (flag == 0 || flag > kDabFlagCount) return false;
    Lock lock(m_mutex);
    return m_flags[flag];
}

bool DabModule::Service(bool on) {
    Lock lock(m_mutex);
    m_powered = on;
    // Switching off also cancels a running seek or scan; the tuned service and the presets stay.
    if (!on) m_job = Job::None;
    return true;
}

bool DabModule::PowerDown(bool off) {
    return Service(!off);
}

bool DabModule::PowerOn() {
    Lock lock(m_mutex);
    return m_powered;
}

bool DabModule::TaskExit() {
    Stop();
    return true;
}

// Mode 0 goes back to the default state and asks for a save, while a running job, the flags and
// the power state stay. Other modes succeed without changing anything.
bool DabModule::ResetData(uint8_t mode) {
    {
        Lock lock(m_mutex);
        if (mode == 0) {
            m_state = DabSavedState{};
            m_deleteReady = {};
            m_text = CurrentLocked().text;
            RaiseLocked(1);
            RaiseLocked(3);
            SaveLocked();
        }
    }
    Flush();
    return true;
}

const DabService& DabModule::CurrentLocked() const {
    const auto services = DabServicesOfBand(m_state.band);
    // A stored index beyond the list falls back to the last service: index 9 in a list of 4 gives
    // service 3. The band must have at least one service, since size() - 1 would wrap for an empty
    // list.
    return services[std::min<size_t>(m_state.service[m_state.band], services.size() - 1)];
}

// Tuning goes through here, so that the text, the event, the report line and the save request stay
// in step. preset counts from 1, and 0 means that the service was not reached through a preset.
// Band 1 and service 3 report "1 3".
void DabModule::TuneLocked(uint8_t band, uint8_t service, uint8_t preset) {
    m_state.band = band;
    m_state.service[band] = service;
    m_state.preset[band] = preset;
    m_text = CurrentLocked().text;
    RaiseLocked(1);
    SendLocked(modules::ModuleLineText("tuned", Number(band) + " " + Number(service)));
    SaveLocked();
}

void DabModule::SaveLocked() {
    // Only marks the need. Several changes before the next Flush cost one save, which holds the
    // state at that moment.
    m_outSave = true;
}

bool DabModule::Band() {
    {
        Lock lock(m_mutex);
        uint8_t band = static_cast<uint8_t>((m_state.band + 1) % kDabBandCount);
        // With the L band switched off, the step onto it goes to band 0 instead. Each band
        // remembers its own service and preset, which the tuning below restores.
        if (band == kDabLBand && !LBandOnLocked()) band = 0;
        TuneLocked(band, m_state.service[band], m_state.preset[band]);
    }
    Flush();
    return true;
}

bool DabModule::SearchMode() {
    Lock lock(m_mutex);
    m_state.searchMode = static_cast<uint8_t>((m_state.searchMode + 1) % kDabSearchModeCount);
    SaveLocked();
    lock.unlock();
    Flush();
    return true;
}

bool DabModule::Step(uint8_t mode, int direction) {
    if (mode >= kDabSearchModeCount) return false;
    {
        Lock lock(m_mutex);
        const uint8_t band = m_state.band;
        const auto services = DabServicesOfBand(band);
        const size_t count = services.size();
        size_t at = m_state.service[band];
        if (mode == 2) {  // presets: the next stored one
            const uint8_t from = m_state.preset[band];
            for (uint8_t k = 1; k <= kDabPresetCount; ++k) {
                // from counts from 1 (0 for none) and p from 0; two extra rounds keep the dividend
                // from going negative when stepping down. If there were 6 presets, going up from
                // preset 6 would give (6 - 1 + 1 + 12) % 6 = 0, the first slot.
                const int p = (from - 1 + direction * k + 2 * kDabPresetCount) % kDabPresetCount;
                const uint32_t id = m_state.presets[band][p];
                if (id == 0) continue;
                for (size_t i = 0; i < count; ++i)
                    if (services[i].id == id)
                        TuneLocked(band, static_cast<uint8_t>(i), static_cast<uint8_t>(p + 1));
                // The lock is released early because this return skips the Flush at the end of the
                // method.
                lock.unlock();
                Flush();
                return true;
            }
            return false;  // nothing stored
        }
        if (mode == 1) {  // ensembles: the first service of the next one
            const uint8_t ensemble = services[at].ensemble;
            // Stops at the first service of another ensemble, or back at the start when the band
            // has just one. Going down, that is the last service of the ensemble, so the loop that
            // follows walks to its first. With ensembles 1 1 2 2 3, index 4 steps to 3 and then
            // back to 2.
            do {
                at = (at + count + static_cast<size_t>(direction)) % count;
            } while (services[at].ensemble == ensemble && at != m_state.service[band]);
            while (direction < 0 && at > 0 && services[at - 1].ensemble == services[at].ensemble) --at;
        } else {
            // Cast to size_t, a direction of -1 wraps, and the unsigned sum wraps back: at 0 with
            // 5 services gives 5 - 1 = 4.
            at = (at + count + static_cast<size_t>(direction)) % count;
        }
        TuneLocked(band, static_cast<uint8_t>(at), 0);
    }
    Flush();
    return true;
}

// There is one job at a time: a new one replaces whatever was running and sets the percentage back
// to 0. The first step falls due one step time from now, not at once.
void DabModule::StartJobLocked(Job job, int direction, uint8_t pty) {
    m_job = job;
    m_jobDirection = direction;
    m_jobPty = pty;
    m_scanPercent = 0;
    const bool timed = job == Job::Seek || job == Job::PtySeek;
    m_jobDue = os::TickCount() + (timed ? kDabSeekStepMs : kDabScanStepMs);
    // The thread is reused from job to job. A new one begins by taking m_mutex, so it sees the job
    // only after the caller has let go of the lock.
    if (!m_thread.Running())
        m_thread.Start([this](std::stop_token stop) { ThreadBody(stop); }, os::WorkerThread::Priority::Normal,
                       "DabModule");
    m_wake.notify_all();
}

bool DabModule::Seek(uint8_t mode, int direction) {
    // Only one search mode can seek. True means that the seek was started; its result comes later
    // from the worker thread.
    if (mode != kDabSeekSearchMode) return false;
    Lock lock(m_mutex);
    StartJobLocked(Job::Seek, direction);
    return true;
}

bool DabModule::Scan(uint8_t mode, bool on) {
    if (mode >= kDabSearchModeCount) return false;
    Lock lock(m_mutex);
    if (!on) {
        // Switching off ends a plain scan alone; a service scan or a seek that has replaced it
        // keeps running.
        if (m_job == Job::Scan) m_job = Job::None;
        return true;
    }
    StartJobLocked(Job::Scan, 1);
    return true;
}

bool DabModule::ServiceScan() {
    Lock lock(m_mutex);
    StartJobLocked(Job::ServiceScan, 1);
    return true;
}

bool DabModule::PtySeek(uint8_t pty) {
    // Type 0 cannot be searched for, although the lists count it as an entry.
    if (pty == 0 || pty >= kDabPtyCount) return false;
    Lock lock(m_mutex);
    StartJobLocked(Job::PtySeek, 1, pty);
    return true;
}

bool DabModule::PtySeekStop() {
    Lock lock(m_mutex);
    if (m_job != Job::PtySeek) return false;
    m_job = Job::None;
    return true;
}

void DabModule::JobStepLocked() {
    const uint8_t band = m_state.band;
    const auto services = DabServicesOfBand(band);
    const size_t count = services.size();
    const size_t from = m_state.service[band];
    switch (m_job) {
        case Job::None:
            return;
        case Job::Seek:
            m_job = Job::None;
            TuneLocked(band,
                       static_cast<uint8_t>((from + count + static_cast<size_t>(m_jobDirection)) % count), 0);
            return;
        case Job::PtySeek:
            m_job = Job::None;
            // The search begins after the tuned service and looks at that one last, so a match
            // elsewhere wins. With 4 services and the tuned one at 2, the order is 3, 0, 1, 2.
            for (size_t k = 1; k <= count; ++k) {
                const size_t at = (from + k) % count;
                if (services[at].pty == m_jobPty) {
                    TuneLocked(band, static_cast<uint8_t>(at), 0);
                    return;
                }
            }
            SendLocked(modules::ModuleLineText("ptyseek", "none"));
            return;
        case Job::Scan:
        case Job::ServiceScan:
            // The sum is capped at 100. A scan line from the host writes the same field, so a
            // running scan carries on from the value it set.
            m_scanPercent = static_cast<uint8_t>(std::min(100, m_scanPercent + kDabScanPercentStep));
            RaiseLocked(2);
            if (m_scanPercent < 100) {
                // Counted from the previous due time rather than from now, so late wake-ups do not
                // add up. After a jump of the clock the overdue steps run one after another, each
                // with its own Flush.
                m_jobDue += kDabScanStepMs;
                return;
            }
            if (m_job == Job::ServiceScan) RaiseLocked(3);
            m_job = Job::None;
            // A finished scan moves on by one service, wrapping at the end of the band. The
            // percentage stays at 100 until a new job, a scan line or a reset changes it.
            TuneLocked(band, static_cast<uint8_t>((from + 1) % count), 0);
            return;
    }
}

void DabModule::ThreadBody(std::stop_token stop) {
    for (;;) {
        {
            Lock lock(m_mutex);
            if (stop.stop_requested()) return;
            if (m_job == Job::None) {
                // The predicate is checked before sleeping, so a job set before the wait is not
                // missed, and a wake-up without cause goes back to sleep.
                m_wake.wait(lock, [&] { return stop.stop_requested() || m_job != Job::None; });
                continue;
            }
            const uint32_t now = os::TickCount();
            if (!Due(now, m_jobDue)) {
                // The wait releases the lock, so the job may be cancelled or replaced meanwhile;
                // going round the loop checks it again before a step is taken.
                m_wake.wait_for(lock, std::min(kClockLook, std::chrono::milliseconds(m_jobDue - now)));
                continue;
            }
            JobStepLocked();
        }
        Flush();
    }
}

// Both numbers count from 0, and services of one ensemble must stand next to each other in the
// list. For ensembles 7 7 9, entry (1, 0) finds index 2 and entry (0, 1) finds index 1.
bool DabModule::DirectEntry(uint8_t ensemble, uint8_t service) {
    {
        Lock lock(m_mutex);
        const auto services = DabServicesOfBand(m_state.band);
        // The service-th service of the ensemble-th ensemble of the band.
        uint8_t seenEnsembles = 0;
        // -1 marks that no service has been looked at, so the first ensemble keeps number 0
        // instead of being counted as a change.
        int lastEnsemble = -1;
        uint8_t inEnsemble = 0;
        bool found = false;
        for (size_t i = 0; i < services.size() && !found; ++i) {
            if (services[i].ensemble != lastEnsemble) {
                if (lastEnsemble >= 0) ++seenEnsembles;
                lastEnsemble = services[i].ensemble;
                inEnsemble = 0;
            } else {
                ++inEnsemble;
            }
            if (seenEnsembles == ensemble && inEnsemble == service) {
                TuneLocked(m_state.band, static_cast<uint8_t>(i), 0);
                found = true;
            }
        }
        if (!found) return false;
    }
    Flush();
    return true;
}

bool DabModule::PresetStore(uint8_t band, uint8_t preset) {
    if (band >= kDabBandCount || preset >= kDabPresetCount) return false;
    {
        Lock lock(m_mutex);
        if (band != m_state.band) return false;  // only the tuned service can be stored
        m_state.presets[band][preset] = CurrentLocked().id;
        // The slot given by the caller counts from 0, the remembered preset from 1: storing in
        // slot 0 makes preset 1 the current one.
        m_state.preset[band] = static_cast<uint8_t>(preset + 1);
        m_deleteReady[band][preset] = false;
        RaiseLocked(3);
        SaveLocked();
    }
    Flush();
    return true;
}

// Loading may also change the band. An empty slot, or an id that the band does not list, is
// refused before anything is changed.
bool DabModule::PresetLoad(uint8_t band, uint8_t preset) {
    if (band >= kDabBandCount || preset >= kDabPresetCount) return false;
    {
        Lock lock(m_mutex);
        const uint32_t id = m_state.presets[band][preset];
        if (id == 0) return false;
        const auto services = DabServicesOfBand(band);
        const auto it =
            std::find_if(services.begin(), services.end(), [&](const DabService& s) { return s.id == id; });
        if (it == services.end()) return false;
        TuneLocked(band, static_cast<uint8_t>(it - services.begin()), static_cast<uint8_t>(preset + 1));
    }
    Flush();
    return true;
}

bool DabModule::PresetDelete(uint8_t band, int preset) {
    // preset is a signed int here, so negative numbers need a test of their own before it is used
    // as an index.
    if (band >= kDabBandCount || preset < 0 || preset >= kDabPresetCount) return false;
    {
        Lock lock(m_mutex);
        if (m_state.presets[band][preset] == 0) return false;
        m_state.presets[band][preset] = 0;
        m_deleteReady[band][preset] = false;
        // Deleting the current preset leaves its service tuned, but no longer as a preset.
        if (m_state.preset[band] == preset + 1) m_state.preset[band] = 0;
        RaiseLocked(3);
        SaveLocked();
    }
    Flush();
    return true;
}

bool DabModule::AutoStore() {
    {
        Lock lock(m_mutex);
        const uint8_t band = m_state.band;
        // The slots take the band's services in list order, and slots beyond the list are emptied:
        // with 3 services, slots 0 to 2 are filled and the rest become 0. Earlier presets of this
        // band are lost.
        const auto services = DabServicesOfBand(band);
        for (size_t p = 0; p < kDabPresetCount; ++p)
            m_state.presets[band][p] = p < services.size() ? services[p].id : 0;
        m_deleteReady[band] = {};
        TuneLocked(band, 0, 1);
        RaiseLocked(3);
    }
    Flush();
    return true;
}

bool DabModule::Toggle(uint8_t bit) {
    {
        Lock lock(m_mutex);
        // The exclusive or flips this one setting and leaves the others: settings 5 with bit 4
        // become 1, and a second call makes them 5 again.
        m_state.settings ^= bit;
        // Leaving the L band while its page is tuned goes back to the first page.
        if (bit == kDabSettingLBand && !LBandOnLocked() && m_state.band == kDabLBand)
            TuneLocked(0, m_state.service[0], m_state.preset[0]);
        SaveLocked();
    }
    Flush();
    return true;
}

bool DabModule::ExistOnPreset(uint8_t band, uint8_t preset) {
    if (band >= kDabBandCount || preset >= kDabPresetCount) return false;
    Lock lock(m_mutex);
    return m_state.presets[band][preset] != 0;
}

// Only a slot that holds a preset can be marked. Storing to the slot, deleting it or an automatic
// store of the band clears the mark.
bool DabModule::SetDeleteReady(uint8_t band, uint8_t preset) {
    if (band >= kDabBandCount || preset >= kDabPresetCount) return false;
    Lock lock(m_mutex);
    if (m_state.presets[band][preset] == 0) return false;
    m_deleteReady[band][preset] = true;
    return true;
}

bool DabModule::GetDeleteReady(uint8_t preset) {
    if (preset >= kDabPresetCount) return false;
    Lock lock(m_mutex);
    // Takes the tuned band, unlike SetDeleteReady, which is given one; a mark made on another band
    // shows only after tuning to it.
    return m_deleteReady[m_state.band][preset];
}

uint8_t DabModule::GetSnr(uint8_t which) {
    if (which >= m_state.snr.size()) return 0;
    Lock lock(m_mutex);
    return m_state.snr[which];
}

bool DabModule::SetSnr(uint8_t which, uint8_t value) {
    if (which >= m_state.snr.size()) return false;
    {
        Lock lock(m_mutex);
        m_state.snr[which] = value;
        SaveLocked();
    }
    Flush();
    return true;
}

// Switches are written as 1 or 0. The preset counts from 1, with 0 for none, and belongs to the
// tuned band.
bool DabModule::Get(Value value, uint8_t* out) {
    if (!out) return false;
    Lock lock(m_mutex);
    switch (value) {
        case Value::Band:
            *out = m_state.band;
            break;
        case Value::Preset:
            *out = m_state.preset[m_state.band];
            break;
        case Value::SearchMode:
            *out = m_state.searchMode;
            break;
        case Value::Link:
            *out = (m_state.settings & kDabSettingLink) != 0;
            break;
        case Value::Ta:
            *out = (m_state.settings & kDabSettingTa) != 0;
            break;
        case Value::LBand:
            *out = (m_state.settings & kDabSettingLBand) != 0;
            break;
        case Value::TaStatus:
            *out = m_announcement;
            break;
        case Value::AudioMode:
            *out = CurrentLocked().audioMode;
            break;
        case Value::ScanPercent:
            *out = m_scanPercent;
            break;
        case Value::Advisory:
            *out = m_advisory;
            break;
    }
    return true;
}

bool DabModule::ListTotal(uint8_t list, uint8_t band, int* out) {
    // The band is checked even for the lists whose length does not depend on it.
    if (!out || band >= kDabBandCount) return false;
    Lock lock(m_mutex);
    switch (list) {
        case kDabListServices:
            *out = static_cast<int>(DabServicesOfBand(band).size());
            return true;
        case kDabListPresets:
            *out = kDabPresetCount;
            return true;
        case kDabListPty:
            *out = kDabPtyCount;
            return true;
        default:
            return false;
    }
}

// Works on the tuned band with an index from 0. Ids are cut to their low 16 bits, so 0x12345 comes
// out as 0x2345, and an empty preset slot succeeds with 0.
bool DabModule::ListNumber(uint8_t list, uint16_t index, uint16_t* out) {
    if (!out) return false;
    Lock lock(m_mutex);
    const auto services = DabServicesOfBand(m_state.band);
    switch (list) {
        case kDabListServices:
            if (index >= services.size()) return false;
            *out = static_cast<uint16_t>(services[index].id);
            return true;
        case kDabListPresets:
            if (index >= kDabPresetCount) return false;
            *out = static_cast<uint16_t>(m_state.presets[m_state.band][index]);
            return true;
        case kDabListPty:
            if (index >= kDabPtyCount) return false;
            *out = index;
            return true;
        default:
            return false;
    }
}

bool DabModule::ScanStatus(uint8_t which) {
    Lock lock(m_mutex);
    switch (which) {
        case 0:
            return m_job == Job::Scan;
        case 1:
            return m_job == Job::ServiceScan;
        case 2:
            return m_job == Job::Seek || m_job == Job::PtySeek;
        default:
            return false;
    }
}

bool DabModule::ChannelInfo(uint8_t item, std::u16string& text) {
    Lock lock(m_mutex);
    const DabService& s = CurrentLocked();
    switch (item) {
        case kDabInfoLabel:
            text = s.label;
            return true;
        case kDabInfoEnsemble:
            text = s.ensembleLabel;
            return true;
        case kDabInfoText:
            // The text set by the last tuning, or by a later text line from the host, which lasts
            // until the next tuning.
            text = m_text;
            return true;
        case kDabInfoChannel:
            text = s.channel;
            return true;
        default:
            return false;
    }
}

bool DabModule::ListName(uint8_t list, uint16_t index, std::u16string& text) {
    Lock lock(m_mutex);
    const auto services = DabServicesOfBand(m_state.band);
    switch (list) {
        case kDabListServices:
            if (index >= services.size()) return false;
            text = services[index].label;
            return true;
        case kDabListPresets: {
            if (index >= kDabPresetCount) return false;
            const uint32_t id = m_state.presets[m_state.band][index];
            const auto it = std::find_if(services.begin(), services.end(),
                                         [&](const DabService& s) { return s.id == id; });
            // An empty slot has no name and is refused here, whereas ListNumber answers 0 for it.
            if (id == 0 || it == services.end()) return false;
            text = it->label;
            return true;
        }
        case kDabListPty:
            if (index >= kDabPtyCount) return false;
            text = DabPtyName(static_cast<uint8_t>(index));
            return true;
        default:
            return false;
    }
}

bool DabModule::PtyName(std::u16string& text) {
    Lock lock(m_mutex);
    text = DabPtyName(CurrentLocked().pty);
    return true;
}

// Each line gets one reply: pong for ping, an error for a line that does not parse, and otherwise
// ok or error with the verb. An unknown verb or a wrong number of words matches no branch and ends
// as an error.
void DabModule::LineLocked(std::string_view text) {
    const auto line = modules::ParseModuleLine(text);
    if (!line) {
        SendLocked(modules::ModuleLineText("error", "line"));
        return;
    }
    const std::string& verb = line->verb;
    bool ok = false;
    if (verb == "ping" && line->count == 0) {
        SendLocked(modules::ModuleLineText("pong"));
        return;
    } else if (verb == "ta" && line->count == 1 && line->Switch(0)) {
        // The condition above asks whether the word is a switch at all; the value is taken here,
        // so switching off is accepted as well.
        m_announcement = *line->Switch(0);
        RaiseLocked(4);
        ok = true;
    } else if (verb == "scan" && line->count == 1 && line->Number(0, 100)) {
        m_scanPercent = static_cast<uint8_t>(*line->Number(0, 100));
        RaiseLocked(2);
        ok = true;
    } else if (verb == "advisory" && line->count == 1 && line->Number(0, 255)) {
        m_advisory = static_cast<uint8_t>(*line->Number(0, 255));
        RaiseLocked(5);
        ok = true;
    } else if (verb == "flag" && line->count == 1 && line->Number(0, kDabFlagCount) &&
               *line->Number(0, kDabFlagCount) != 0) {
        RaiseLocked(static_cast<uint8_t>(*line->Number(0, kDabFlagCount)));
        ok = true;
    } else if (verb == "link" && line->count == 1 + kDabServiceLinkValues && line->Number(0, 255)) {
        LinkRequest request{static_cast<uint8_t>(*line->Number(0, 255)), {}};
        ok = true;
        // One bad value fails the whole request. The loop still runs to its end with 0 in that
        // place, but the request is queued only when the six values were good.
        for (size_t i = 0; i < kDabServiceLinkValues; ++i) {
            const auto value = line->Number(1 + i, 0xFFFF);
            if (!value) ok = false;
            request.values[i] = static_cast<uint16_t>(value.value_or(0));
        }
        if (ok) m_outLinks.push_back(request);
    } else if (verb == "text" && line->count >= 1) {
        std::string joined;
        for (size_t i = 0; i < line->count; ++i) joined += (i ? " " : "") + line->words[i];
        m_text = os::FromUtf8(joined);
        RaiseLocked(3);
        ok = true;
    }
    SendLocked(modules::ModuleLineText(ok ? "ok" : "error", verb));
}

// Callbacks run without the lock, because the host may call the module again from inside them.
// What was queued is taken out first, so output without a registered callback is dropped and not
// kept for later.
void DabModule::Flush() {
    std::vector<std::string> lines;
    std::vector<LinkRequest> links;
    std::array<uint8_t, kDabRecordSize> record{};
    bool save = false;
    DabCallbacks callbacks;
    {
        Lock lock(m_mutex);
        lines.swap(m_outLines);
        links.swap(m_outLinks);
        save = m_outSave;
        m_outSave = false;
        // Encoded while the lock is held, so that the record shows one consistent state even if
        // another thread tunes during the callbacks.
        if (save) record = EncodeDabRecord(m_state);
        callbacks = m_callbacks;
    }
    for (const std::string& line : lines)
        if (callbacks.frameOut)
            callbacks.frameOut(reinterpret_cast<const uint8_t*>(line.data()),
                               static_cast<uint32_t>(line.size()));
    // Lines go out first, then link requests, then the save. The pointers handed over refer to
    // locals of this call, so a callback must copy what it wants to keep.
    for (const LinkRequest& link : links)
        if (callbacks.serviceLink) callbacks.serviceLink(link.kind, link.values.data());
    if (save && callbacks.save) callbacks.save(kDabRecordSize, record.data());
}

}  // namespace platform::dab
