/*
 * Runs a simulated tuner as a state machine under one mutex: keys, control lines and a worker
 * thread change the state, raise flags for the view to poll, and queue answer lines and a save
 * request. Retuning goes through TuneLocked, which drops what belonged to the old station and
 * starts the wait for the digital signal. Flush then takes the queue out and calls the host with
 * the lock released. Functions ending in Locked expect the mutex to be held; TagSong and
 * DeleteTags take the held lock and let go of it around file work, so state may change across
 * them.
 */
#include "platform/hdradio/hd_radio_module.h"

#include <algorithm>
#include <chrono>

#include "platform/os/clock.h"
#include "platform/tagging/tag_file_manage.h"

namespace platform::hdradio {
namespace {

using Lock = std::unique_lock<std::mutex>;

// The longest real wait between two looks at the shared clock while a timed step is due: a test's
// clock moves without waking anyone.
constexpr std::chrono::milliseconds kClockLook{10};
// The weakest signal a seek stops at: any station on DX, strong ones only on local.
constexpr uint8_t kDxSignal = 1;
constexpr uint8_t kLocalSignal = 3;

// The signed difference keeps this right when the 32-bit clock wraps: due 0xFFFFFFF0 and now 0x10
// give 0x20, so the step is due. It holds while the two times are less than 2^31 ms apart.
bool Due(uint32_t now, uint32_t due) {
    return static_cast<int32_t>(now - due) >= 0;
}

std::string Number(uint32_t value) {
    return std::to_string(value);
}

std::optional<std::u16string> NonEmpty(const char16_t* text) {
    if (!text || !*text) return std::nullopt;
    return std::u16string(text);
}

}  // namespace

void HdRadioModule::Init(const HdCallbacks& callbacks) {
    {
        Lock lock(m_mutex);
        m_callbacks = callbacks;
    }
    // Block 5 is read without the lock: the host's store may take its time.
    std::array<uint8_t, kHdRecordSize> bytes{};
    // A failed load and a record that does not decode both end in the default state below.
    const bool loaded = callbacks.load && callbacks.load(kHdRecordSize, bytes.data()) != 0;
    const auto saved = loaded ? DecodeHdRecord(bytes.data(), bytes.size()) : std::nullopt;
    Lock lock(m_mutex);
    m_state = saved.value_or(HdSavedState{});
    const uint8_t band = m_state.band;
    TuneLocked(m_state.frequency[band], m_state.preset[band]);
    m_outLines.clear();  // nothing to tell the air at start
    // TuneLocked has just asked for a save; dropping the request avoids writing back the record
    // that was only now read. The flags it raised stay up for the view.
    m_outSave = false;
}

void HdRadioModule::Parse(const uint8_t* bytes, uint32_t count) {
    if (!bytes) return;
    std::vector<std::string> lines;
    Lock lock(m_mutex);
    // Lines are copied out before the first one is handled, because TagSong lets go of the lock
    // and must not do so while the reader is in the middle of Feed.
    m_reader.Feed(bytes, count, [&](std::string_view line) { lines.emplace_back(line); });
    for (const std::string& line : lines) {
        LineLocked(line);
        // LineLocked has no lock object to release, so a "tag" line only sets m_tagWanted and the
        // work is done here, before the next line, which keeps the answers in order. On failure
        // TagSong has already queued the error, so only success is answered.
        if (!m_tagWanted) continue;
        m_tagWanted = false;
        if (TagSong(lock)) SendLocked(modules::ModuleLineText("ok", "tag"));
    }
    // Flush takes the same mutex, which is not recursive.
    lock.unlock();
    Flush();
}

void HdRadioModule::Stop() {
    {
        // Under the lock, so that the thread cannot miss the request between its look and its wait.
        Lock lock(m_mutex);
        m_job = Job::None;
        m_acquiring = false;
        m_thread.RequestStop();
    }
    // An idle thread waits without a timeout, so it needs this wake to see the request. The join
    // comes after the lock is released, since the thread must take the lock to notice the stop.
    m_wake.notify_all();
    m_thread.Stop();
}

// The thread is joined first, so no timed step can run into the half-cleared state. The fields are
// set without TuneLocked: no flag goes up and no acquisition begins until a later call tunes.
void HdRadioModule::Reset() {
    Stop();
    Lock lock(m_mutex);
    const HdCallbacks callbacks = m_callbacks;
    m_state = HdSavedState{};
    m_flags = {};
    m_programme = 0;
    m_acquired = m_acquiring = false;
    m_station.reset();
    m_artist.reset();
    m_title.reset();
    m_album.reset();
    m_ptyOverride.reset();
    m_audioOverride.reset();
    m_signalOverride.reset();
    m_psBreak = m_ptyBreak = m_asBreak = 0;
    m_viewSeekState = m_initDone = m_buildIn = 0;
    m_tagBusy = false;
    m_highlight = m_deleteStatus = m_transferCount = 0;
    m_reader.Clear();
    m_outLines.clear();
    m_outSave = false;
    m_callbacks = callbacks;
}

int HdRadioModule::SaveToDefault() {
    {
        Lock lock(m_mutex);
        m_job = Job::None;
        m_state = HdSavedState{};
        // This also asks for the save that Flush carries out, so the defaults replace the host's
        // record. The flags below cover what TuneLocked does not raise itself.
        TuneLocked(m_state.frequency[m_state.band], m_state.preset[m_state.band]);
        RaiseLocked(kHdFlagBand);
        RaiseLocked(kHdFlagPresetList);
        RaiseLocked(kHdFlagLocal);
        RaiseLocked(kHdFlagBlending);
    }
    Flush();
    return 1;
}

// Reading does not clear a flag: it stays up until SetFlag lowers it or Reset clears them all.
// Flags count from 1 and the array has kHdFlagCount + 1 entries, so kHdFlagCount is itself a valid
// index.
int HdRadioModule::GetFlag(uint8_t flag) {
    if (flag == 0 || flag > kHdFlagCount) return 0;
    Lock lock(m_mutex);
    return m_flags[flag] ? 1 : 0;
}

void HdRadioModule::SetFlag(uint8_t flag, uint8_t value) {
    if (flag == 0 || flag > kHdFlagCount) return;
    Lock lock(m_mutex);
    m_flags[flag] = value != 0;
}

const HdStation* HdRadioModule::StationLocked() const {
    return HdStationAt(m_state.band, m_state.frequency[m_state.band]);
}

// Null until the digital signal is acquired, so the getters fall back to 0 or no text during the
// wait after a tune even when the station has programmes.
const HdProgramme* HdRadioModule::ProgrammeLocked() const {
    const HdStation* station = StationLocked();
    if (!m_acquired || !station || m_programme >= station->programmes.size()) return nullptr;
    return &station->programmes[m_programme];
}

bool HdRadioModule::TagLightLocked() const {
    if (!m_acquired) return false;
    // An artist from a "song" line decides alone, even an empty one: it puts the light out
    // although the station's own programme names an artist. TagSong uses this same test to refuse
    // a tag.
    if (m_artist) return !m_artist->empty();
    const HdProgramme* p = ProgrammeLocked();
    return p && p->artist && *p->artist;
}

uint32_t HdRadioModule::Get(Value value) {
    Lock lock(m_mutex);
    const HdProgramme* programme = ProgrammeLocked();
    const HdStation* station = StationLocked();
    switch (value) {
        case Value::Band:
            return m_state.band;
        case Value::Preset:
            return m_state.preset[m_state.band];
        case Value::Local:
            return m_state.local;
        case Value::Blending:
            return m_state.blending;
        case Value::SelectedPty:
            return m_state.selectedPty;
        case Value::Pty:
            // A value set by a control line wins, then the programme's own, then 0. Signal works
            // the same way but asks the station, so it reads true before acquisition.
            return m_ptyOverride.value_or(programme ? programme->pty : 0);
        case Value::AudioType:
            return m_audioOverride.value_or(programme ? programme->audioType : 0);
        case Value::Signal:
            return m_signalOverride.value_or(station ? station->signal : 0);
        case Value::PresetScanBreak:
            return m_psBreak;
        case Value::PtySeekBreak:
            return m_ptyBreak;
        case Value::AutoStoreBreak:
            return m_asBreak;
        case Value::Programme:
            return m_programme;
        case Value::TagLight:
            return TagLightLocked() ? 1 : 0;
        case Value::TagBusy:
            return m_tagBusy ? 1 : 0;
        case Value::Highlight:
            return m_highlight;
        case Value::Acquired:
            return m_acquired ? 1 : 0;
        case Value::DeleteStatus:
            return m_deleteStatus;
        case Value::Seeking:
            // 1 is a seek and 2 a scan. A PTY seek has its own value below; preset scan and auto
            // store read 0 in both.
            return m_job == Job::Seek ? 1 : m_job == Job::Scan ? 2 : 0;
        case Value::PtySeeking:
            return m_job == Job::PtySeek ? 1 : 0;
        case Value::TransferCount:
            return m_transferCount;
    }
    return 0;
}

uint32_t HdRadioModule::Frequency() {
    Lock lock(m_mutex);
    return m_state.frequency[m_state.band];
}

uint32_t HdRadioModule::PresetFrequency(uint8_t preset, uint8_t band) {
    // Every index from outside is bounded: a preset or band the tuner does not have answers 0.
    if (preset >= kHdPresetCount || band >= kHdBandCount) return 0;
    Lock lock(m_mutex);
    return m_state.presets[band][preset];
}

std::optional<std::u16string> HdRadioModule::GetText(Text text) {
    Lock lock(m_mutex);
    const HdProgramme* p = ProgrammeLocked();
    switch (text) {
        case Text::Station: {
            // A name from a "station" line shows at once, while the station's own name waits for
            // acquisition.
            if (m_station) return NonEmpty(m_station->c_str());
            const HdStation* station = StationLocked();
            return m_acquired && station ? NonEmpty(station->name) : std::nullopt;
        }
        case Text::Artist:
            // A replaced text that is empty gives nothing and does not fall back to the programme.
            // So a "song" line with two words, which sets an empty album, hides the programme's
            // album too.
            return m_artist ? NonEmpty(m_artist->c_str()) : NonEmpty(p ? p->artist : nullptr);
        case Text::Title:
            return m_title ? NonEmpty(m_title->c_str()) : NonEmpty(p ? p->title : nullptr);
        case Text::Album:
            return m_album ? NonEmpty(m_album->c_str()) : NonEmpty(p ? p->album : nullptr);
    }
    return std::nullopt;
}

void HdRadioModule::SetViewState(ViewState which, uint8_t value) {
    Lock lock(m_mutex);
    switch (which) {
        case ViewState::PresetScan:
            // Only 0 acts, as the view's request to end that job; other values are ignored.
            if (value == 0) BreakLocked(Job::PresetScan, m_psBreak, kHdFlagPresetScanBreak);
            break;
        case ViewState::PtySeek:
            if (value == 0) BreakLocked(Job::PtySeek, m_ptyBreak, kHdFlagPtySeekBreak);
            break;
        case ViewState::AutoStore:
            if (value == 0) BreakLocked(Job::AutoStore, m_asBreak, kHdFlagAutoStoreBreak);
            break;
        case ViewState::Seek:
            // What the view shows of a seek; the seek itself runs on.
            m_viewSeekState = value;
            break;
        case ViewState::InitDone:
            m_initDone = value;
            break;
        case ViewState::BuildIn:
            m_buildIn = value;
            break;
    }
}

void HdRadioModule::BreakLocked(Job job, uint8_t& breakFlag, uint8_t flag) {
    // A late request for a job that has ended or been replaced must not end the one now running.
    if (m_job != job) return;
    breakFlag = 1;
    RaiseLocked(flag);
    EndJobLocked();
}

void HdRadioModule::SetTransferCount(uint8_t number) {
    Lock lock(m_mutex);
    m_transferCount = number;
    // The transfer is over: this and PlayerRefused end the busy state that TagSong or the send key
    // began.
    m_tagBusy = false;
    RaiseLocked(kHdFlagTransferCount);
    RaiseLocked(kHdFlagTagLight);
}

void HdRadioModule::PlayerRefused(bool full) {
    Lock lock(m_mutex);
    m_tagBusy = false;
    RaiseLocked(full ? kHdFlagPlayerFull : kHdFlagPlayerUnsupported);
    RaiseLocked(kHdFlagTagLight);
}

// Does not end a running job, because the scans tune through here at each stop and carry on; a
// caller that wants the job over calls EndJobLocked first.
void HdRadioModule::TuneLocked(uint32_t frequency, uint8_t preset) {
    const uint8_t band = m_state.band;
    m_state.frequency[band] = frequency;
    // Without a given preset, the first slot holding this frequency is taken: if slots 1 and 4
    // hold it, the answer is 1. A recall passes its own slot, so pressing 4 stays 4.
    if (preset == kHdNoPreset) {
        const auto& presets = m_state.presets[band];
        const auto it = std::find(presets.begin(), presets.end(), frequency);
        if (it != presets.end()) preset = static_cast<uint8_t>(it - presets.begin());
    }
    m_state.preset[band] = preset;
    // Raised only when a signal is really lost. The texts and overrides cleared below described
    // the old station.
    if (m_acquired) RaiseLocked(kHdFlagAcquired);
    m_acquired = false;
    m_programme = 0;
    m_station.reset();
    m_artist.reset();
    m_title.reset();
    m_album.reset();
    m_ptyOverride.reset();
    m_audioOverride.reset();
    m_signalOverride.reset();
    const HdStation* station = StationLocked();
    // A station without programmes has nothing to acquire. This also cancels a wait left from the
    // previous frequency.
    m_acquiring = station && !station->programmes.empty();
    if (m_acquiring) {
        // Each tune starts the wait afresh, so stepping faster than kHdAcquireMs never acquires on
        // the way. The thread is started only when first needed.
        m_acquireDue = os::TickCount() + kHdAcquireMs;
        if (!m_thread.Running())
            m_thread.Start([this](std::stop_token stop) { ThreadBody(stop); },
                           os::WorkerThread::Priority::Normal, "HdRadioModule");
        m_wake.notify_all();
    }
    for (uint8_t flag : {kHdFlagFrequency, kHdFlagPreset, kHdFlagProgramme, kHdFlagStationName, kHdFlagSong,
                         kHdFlagTagLight, kHdFlagSignal, kHdFlagPty, kHdFlagAudioType})
        RaiseLocked(flag);
    SendLocked(modules::ModuleLineText("tuned", Number(band) + " " + Number(frequency)));
    SaveLocked();
}

void HdRadioModule::SetBandLocked(uint8_t band) {
    // The band must change first, since TuneLocked reads it to know which frequency and preset to
    // set. Each band returns to where it was left.
    m_state.band = band;
    RaiseLocked(kHdFlagBand);
    TuneLocked(m_state.frequency[band], m_state.preset[band]);
}

void HdRadioModule::ProgrammeLocked(uint8_t programme) {
    const HdStation* station = StationLocked();
    // Refused without an answer; LineLocked finds out by comparing m_programme afterwards. The
    // station name and signal override are kept below, as they belong to the station and not to
    // one programme.
    if (!m_acquired || !station || programme >= station->programmes.size()) return;
    m_programme = programme;
    m_artist.reset();
    m_title.reset();
    m_album.reset();
    m_ptyOverride.reset();
    m_audioOverride.reset();
    for (uint8_t flag : {kHdFlagProgramme, kHdFlagSong, kHdFlagTagLight, kHdFlagPty, kHdFlagAudioType})
        RaiseLocked(flag);
}

void HdRadioModule::StartJobLocked(Job job, int direction) {
    // Ending the old job first gives the view its end flags before the new start flags.
    if (m_job != Job::None) EndJobLocked();
    m_job = job;
    m_jobDirection = direction;
    m_jobIndex = 0;
    m_jobStart = m_state.frequency[m_state.band];
    m_jobDue = os::TickCount() + kHdSeekStepMs;
    if (job == Job::PresetScan) m_psBreak = 0;
    if (job == Job::PtySeek) m_ptyBreak = 0;
    if (job == Job::AutoStore) {
        m_asBreak = 0;
        // The sweep starts at the bottom of the dial, and m_jobStart marks the end of the round,
        // so the whole dial is covered at most once.
        m_jobStart = HdDialOfBand(m_state.band).first;
        m_state.frequency[m_state.band] = m_jobStart;
    }
    if (job == Job::Seek || job == Job::Scan || job == Job::PtySeek) RaiseLocked(kHdFlagSeekStarted);
    RaiseLocked(kHdFlagMuteOn);
    if (!m_thread.Running())
        m_thread.Start([this](std::stop_token stop) { ThreadBody(stop); }, os::WorkerThread::Priority::Normal,
                       "HdRadioModule");
    m_wake.notify_all();
}

void HdRadioModule::EndJobLocked() {
    // Must look at m_job before it is cleared, to know whether a seek is what ended.
    if (m_job == Job::Seek || m_job == Job::Scan || m_job == Job::PtySeek) RaiseLocked(kHdFlagSeekEnded);
    m_job = Job::None;
    RaiseLocked(kHdFlagMuteOff);
}

bool HdRadioModule::StopsHereLocked(uint32_t frequency) const {
    const HdStation* station = HdStationAt(m_state.band, frequency);
    // A station of signal 2 stops a seek on DX (2 >= 1) but is passed over on local (2 < 3). Auto
    // store uses the same test.
    return station && station->signal >= (m_state.local ? kLocalSignal : kDxSignal);
}

void HdRadioModule::JobStepLocked(uint32_t now) {
    const uint8_t band = m_state.band;
    const HdDial dial = HdDialOfBand(band);
    // A reference into the state: each dial step moves the tuned frequency at once, but texts,
    // preset and saving wait for TuneLocked at a stop.
    uint32_t& frequency = m_state.frequency[band];
    auto stepDial = [&] {
        if (m_jobDirection > 0)
            frequency = frequency >= dial.last ? dial.first : frequency + dial.step;
        else
            frequency = frequency <= dial.first ? dial.last : frequency - dial.step;
        RaiseLocked(kHdFlagFrequency);
    };
    // Steps keep their pace on the shared clock, so a clock that jumps ahead catches up step by step.
    m_jobDue += kHdSeekStepMs;
    switch (m_job) {
        case Job::None:
            return;
        case Job::Seek:
        case Job::Scan:
        case Job::PtySeek: {
            if (m_job == Job::Scan && m_jobIndex == 1) m_jobIndex = 0;  // dwelt: seek on
            stepDial();
            bool stop = StopsHereLocked(frequency);
            // The station must pass the signal test and carry the wanted type on at least one of
            // its programmes. This reads the station's data directly, so no acquisition is needed.
            if (stop && m_job == Job::PtySeek) {
                const HdStation* s = HdStationAt(band, frequency);
                stop = s && std::any_of(s->programmes.begin(), s->programmes.end(),
                                        [&](const HdProgramme& p) { return p.pty == m_jobPty; });
            }
            // Tested before the end of the round, so a seek that comes back to its own station
            // counts as a stop. Stops do not move m_jobStart: a scan begun between stations ends
            // on returning there, while one begun at a stop dwells and goes on until it is ended.
            if (stop) {
                TuneLocked(frequency, kHdNoPreset);
                if (m_job == Job::Scan) {
                    m_jobIndex = 1;
                    m_jobDue = now + kHdScanDwellMs;
                    return;
                }
                EndJobLocked();
            } else if (frequency == m_jobStart) {
                // One round without a stop.
                if (m_job == Job::PtySeek) {
                    // 2 tells the view that nothing was found; 1 means the view broke the seek
                    // off.
                    m_ptyBreak = 2;
                    RaiseLocked(kHdFlagPtySeekBreak);
                    SendLocked(modules::ModuleLineText("ptyseek", "none"));
                }
                TuneLocked(frequency, kHdNoPreset);
                EndJobLocked();
            }
            return;
        }
        case Job::PresetScan: {
            const auto& presets = m_state.presets[band];
            while (m_jobIndex < kHdPresetCount && presets[m_jobIndex] == 0) ++m_jobIndex;
            // A frequency of 0 marks an empty slot. With only slots 0 and 2 filled, the scan plays
            // 0, skips 1, plays 2, and ends here after the second dwell, staying on the last
            // preset.
            if (m_jobIndex >= kHdPresetCount) {
                EndJobLocked();
                return;
            }
            TuneLocked(presets[m_jobIndex], m_jobIndex);
            ++m_jobIndex;
            m_jobDue = now + kHdScanDwellMs;
            return;
        }
        case Job::AutoStore: {
            // The frequency is tested before the dial moves, so the first one of the band is not
            // missed.
            if (StopsHereLocked(frequency) && m_jobIndex < kHdPresetCount)
                m_state.presets[band][m_jobIndex++] = frequency;
            stepDial();
            if (frequency != m_jobStart && m_jobIndex < kHdPresetCount) return;
            // Slots the sweep did not fill are emptied, so no old preset is left behind the new
            // ones.
            for (uint8_t p = m_jobIndex; p < kHdPresetCount; ++p) m_state.presets[band][p] = 0;
            RaiseLocked(kHdFlagPresetList);
            TuneLocked(m_state.presets[band][0] ? m_state.presets[band][0] : dial.first, kHdNoPreset);
            EndJobLocked();
            return;
        }
    }
}

void HdRadioModule::ThreadBody(std::stop_token stop) {
    for (;;) {
        {
            Lock lock(m_mutex);
            // Looked at under the lock that Stop holds while asking, so the request cannot slip in
            // between this look and the wait.
            if (stop.stop_requested()) return;
            if (m_job == Job::None && !m_acquiring) {
                m_wake.wait(lock, [&] { return stop.stop_requested() || m_job != Job::None || m_acquiring; });
                continue;
            }
            const uint32_t now = os::TickCount();
            bool stepped = false;
            if (m_acquiring && Due(now, m_acquireDue)) {
                m_acquiring = false;
                m_acquired = true;
                for (uint8_t flag : {kHdFlagAcquired, kHdFlagStationName, kHdFlagSong, kHdFlagTagLight,
                                     kHdFlagPty, kHdFlagAudioType, kHdFlagProgramme})
                    RaiseLocked(flag);
                stepped = true;
            }
            // Catches up on missed steps: with the due time at 1000 and now at 1095, seek steps
            // run for 1000, 1030, 1060 and 1090, and the next is due at 1120.
            while (m_job != Job::None && Due(now, m_jobDue)) {
                JobStepLocked(now);
                stepped = true;
            }
            if (!stepped) {
                // Nothing was due, so these differences are above zero and cannot wrap. The wait
                // has no condition, since the loop looks at everything again after any wake.
                uint32_t wait = m_acquiring ? m_acquireDue - now : UINT32_MAX;
                if (m_job != Job::None) wait = std::min(wait, m_jobDue - now);
                m_wake.wait_for(lock, std::min(kClockLook, std::chrono::milliseconds(wait)));
                continue;
            }
        }
        // Reached only after a step, with the lock released by the end of the block above.
        Flush();
    }
}

void HdRadioModule::Key(uint8_t code, uint32_t value) {
    Lock lock(m_mutex);
    // The three tag keys are handled here because they release the lock around the tag store;
    // KeyLocked keeps it throughout.
    if (code == kHdKeyTag) {
        TagSong(lock);
    } else if (code == kHdKeyDeleteTags) {
        DeleteTags(lock);
    } else if (code == kHdKeySendTags) {
        lock.unlock();
        const uint32_t count = tagging::HdTagStore().Count();
        lock.lock();
        // With no tags stored the key does nothing and sends no answer.
        if (count > 0) {
            m_tagBusy = true;
            RaiseLocked(kHdFlagCopyTag);
            RaiseLocked(kHdFlagTagLight);
        }
    } else {
        KeyLocked(code, value);
    }
    lock.unlock();
    Flush();
}

void HdRadioModule::KeyLocked(uint8_t code, uint32_t value) {
    const uint8_t band = m_state.band;
    const HdDial dial = HdDialOfBand(band);
    const uint32_t frequency = m_state.frequency[band];
    // A case that returns has dealt with the key; one that breaks falls to the error line at the
    // end.
    switch (code) {
        case kHdKeyService:
            // Tunes again in place: the preset stays, replaced texts are dropped and acquisition
            // starts over.
            TuneLocked(frequency, m_state.preset[band]);
            return;
        case kHdKeyBand:
            if (m_job != Job::None) EndJobLocked();
            SetBandLocked(static_cast<uint8_t>((band + 1) % kHdBandCount));
            return;
        case kHdKeySeekUp:
        case kHdKeyNextSeekUp:
            StartJobLocked(Job::Seek, 1);
            return;
        case kHdKeySeekDown:
        case kHdKeyNextSeekDown:
            StartJobLocked(Job::Seek, -1);
            return;
        case kHdKeyStepUp:
        case kHdKeyStepDown: {
            if (m_job != Job::None) EndJobLocked();
            uint32_t next = frequency;
            if (code == kHdKeyStepUp)
                next = frequency >= dial.last ? dial.first : frequency + dial.step;
            else
                next = frequency <= dial.first ? dial.last : frequency - dial.step;
            TuneLocked(next, kHdNoPreset);
            return;
        }
        case kHdKeyTune:
            if (!HdOnDial(band, value)) break;
            if (m_job != Job::None) EndJobLocked();
            TuneLocked(value, kHdNoPreset);
            return;
        case kHdKeyPresetRecall:
            if (value >= kHdPresetCount || m_state.presets[band][value] == 0) break;
            if (m_job != Job::None) EndJobLocked();
            TuneLocked(m_state.presets[band][value], static_cast<uint8_t>(value));
            return;
        case kHdKeyPresetStore:
            if (value >= kHdPresetCount) break;
            // Stores without tuning, so the acquired signal and the texts stay.
            m_state.presets[band][value] = frequency;
            m_state.preset[band] = static_cast<uint8_t>(value);
            RaiseLocked(kHdFlagPreset);
            RaiseLocked(kHdFlagPresetList);
            SaveLocked();
            return;
        case kHdKeyScan:
            if (m_job == Job::Scan)
                EndJobLocked();
            else
                StartJobLocked(Job::Scan, 1);
            return;
        case kHdKeyLocal:
            m_state.local ^= 1;
            RaiseLocked(kHdFlagLocal);
            SaveLocked();
            return;
        case kHdKeyNextProgramme: {
            const HdStation* station = StationLocked();
            if (!m_acquired || !station || station->programmes.empty()) break;
            // After the last programme comes 0 again: with three, (2 + 1) % 3 is 0.
            ProgrammeLocked(static_cast<uint8_t>((m_programme + 1) % station->programmes.size()));
            return;
        }
        case kHdKeyProgramme:
            if (value >= kHdProgrammesMax) break;
            ProgrammeLocked(static_cast<uint8_t>(value));
            return;
        case kHdKeyPtySeek:
            if (value >= kHdPtyCount) break;
            // 0 stands for the selected type. It is set before the job starts because every step
            // compares against it.
            m_jobPty = value ? static_cast<uint8_t>(value) : m_state.selectedPty;
            StartJobLocked(Job::PtySeek, 1);
            return;
        case kHdKeyNextPty:
            // Goes round 1 to kHdPtyCount - 1 and never returns to 0: with a count of 5, 3 becomes
            // 4, and 4 becomes 4 % 4 + 1 = 1.
            m_state.selectedPty = static_cast<uint8_t>(m_state.selectedPty % (kHdPtyCount - 1) + 1);
            RaiseLocked(kHdFlagSelectedPty);
            SaveLocked();
            return;
        case kHdKeyPresetScan:
            if (m_job == Job::PresetScan) {
                EndJobLocked();
            } else {
                StartJobLocked(Job::PresetScan, 1);
                m_jobDue = os::TickCount();  // the first preset at once
            }
            return;
        case kHdKeyBlending:
            m_state.blending ^= 1;
            RaiseLocked(kHdFlagBlending);
            SaveLocked();
            return;
        case kHdKeyAutoStore:
            StartJobLocked(Job::AutoStore, 1);
            return;
        case kHdKeyHighlight:
            m_highlight ^= 1;
            RaiseLocked(kHdFlagHighlight);
            return;
        default:
            break;
    }
    SendLocked(modules::ModuleLineText("error", "key " + Number(code)));
}

bool HdRadioModule::TagSong(Lock& lock) {
    if (!TagLightLocked()) {
        SendLocked(modules::ModuleLineText("error", "tag"));
        return false;
    }
    // The record is filled with copies while the lock is held, so a retune during the write cannot
    // mix two songs.
    tagging::TagRecord record;
    record.source = tagging::kTagSourceHd;
    record.programme = m_programme;
    record.frequency = m_state.frequency[m_state.band];
    const HdProgramme* p = ProgrammeLocked();
    const HdStation* station = StationLocked();
    record.station = m_station.value_or(station ? station->name : u"");
    record.artist = m_artist.value_or(p && p->artist ? p->artist : u"");
    record.title = m_title.value_or(p && p->title ? p->title : u"");
    record.album = m_album.value_or(p && p->album ? p->album : u"");
    // The file is written without the tuner's lock: the view's getters go on meanwhile.
    lock.unlock();
    const bool saved = tagging::HdTagStore().Add(record);
    const uint32_t count = tagging::HdTagStore().Count();
    lock.lock();
    if (!saved) {
        SendLocked(modules::ModuleLineText("error", "tag"));
        return false;
    }
    // The song may have changed during the write, so from here on nothing read before it is used
    // except the store's results.
    m_tagBusy = true;
    RaiseLocked(kHdFlagTagStored);
    RaiseLocked(kHdFlagCopyTag);
    RaiseLocked(kHdFlagTagLight);
    SendLocked(modules::ModuleLineText("tagged", Number(count)));
    return true;
}

void HdRadioModule::DeleteTags(Lock& lock) {
    lock.unlock();
    const bool cleared = tagging::HdTagStore().Clear();
    lock.lock();
    // 1 is cleared and 2 is failed; 0 means no delete since the start or the last Reset.
    m_deleteStatus = cleared ? 1 : 2;
    RaiseLocked(kHdFlagDeleteStatus);
}

void HdRadioModule::Flush() {
    std::vector<std::string> lines;
    std::array<uint8_t, kHdRecordSize> record{};
    bool save = false;
    HdCallbacks callbacks;
    {
        Lock lock(m_mutex);
        // Taking the whole queue lets a callback call back in: what that call queues goes to a
        // fresh list and is not added to the one being sent.
        lines.swap(m_outLines);
        save = m_outSave;
        m_outSave = false;
        // Encoded under the lock, so the record is one consistent state. Several save requests
        // since the last Flush become one write.
        if (save) record = EncodeHdRecord(m_state);
        callbacks = m_callbacks;
    }
    for (const std::string& line : lines)
        if (callbacks.frameOut)
            callbacks.frameOut(reinterpret_cast<const uint8_t*>(line.data()),
                               static_cast<uint32_t>(line.size()));
    if (save && callbacks.save) callbacks.save(kHdRecordSize, record.data());
}

}  // namespace platform::hdradio
