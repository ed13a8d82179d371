/*
 * Simulates the radio: a call changes state under m_mutex, queues what the host must be told, and
 * calls Flush once the lock is released. Flush empties the queues and runs the host's callbacks
 * without the mutex. Methods ending in Locked expect the caller to hold it, except the
 * ChannelLocked overload with arguments, which takes it itself. Steps, direct choices, category
 * skips, unlocking and timed jobs change the channel through TuneLocked. While the link is up,
 * ThreadBody drives the replay buffer, scan and rapid seek.
 */
#include "platform/sxm/sxm_module.h"

#include <algorithm>
#include <chrono>

#include "platform/ini/ini_file.h"
#include "platform/os/clock.h"
#include "platform/tagging/sxm_tag_record.h"

namespace platform::sxm {
namespace {

using platform::ini::kSystemIni;
// Longest single sleep of the thread while linked. After it the tick count is read again, so a due
// time is noticed soon even if the tick count does not advance in step with the condition
// variable's clock.
constexpr auto kClockLook = std::chrono::milliseconds(20);
// Area numbers index kSxmAreaSize and m_outSave and go to the host's load and save callbacks, so
// renumbering them would misplace state the host has already stored.
constexpr uint8_t kAreaGeneral = 0, kAreaPresets = 1, kAreaSongAlerts = 2, kAreaLocks = 3;
constexpr uint8_t kAdvisoryLocked = 1;

// The signed difference survives the wrap of the 32-bit tick count: with now 5 and due 0xFFFFFFF0
// it is 21, so the time has come, where a plain comparison would say no. It holds while the two
// lie less than 2^31 ticks apart.
bool Due(uint32_t now, uint32_t due) {
    return static_cast<int32_t>(now - due) >= 0;
}

// The code a module leaves the factory with: four digits of the service settings, none without them.
int FactoryCode() {
    // The buffer is larger than a code, so a longer setting shows by its length and is refused
    // instead of being cut to its first four digits.
    char16_t text[8] = {};
    const uint32_t n = ini::ReadPrivateString(u"Service", u"SxmFactoryLockCode", u"", text, 8, kSystemIni);
    if (n != 4) return kSxmNoCode;
    int code = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (text[i] < u'0' || text[i] > u'9') return kSxmNoCode;
        // Reads digits from the left: 0427 goes 0, 4, 42, 427.
        code = code * 10 + (text[i] - u'0');
    }
    return code;
}

// One bit for each id, lowest bit first: id 33 is bit 1 of byte 4. The range test comes first and
// keeps the index within 32 bytes, so ids from 256 up count as unlocked.
bool Locked(const SxmLocks& locks, uint16_t id) {
    return id < 256 && (locks.locked[id / 8] >> (id % 8) & 1) != 0;
}

}  // namespace

void SxmModule::Register(const SxmCallbacks& callbacks) {
    Lock lock(m_mutex);
    m_callbacks = callbacks;
}

// Resets just the four areas the host stores. Link, flags, jobs and replay are left to Reset. The
// caller holds m_mutex, and the settings file is read under it.
void SxmModule::DefaultsLocked() {
    m_general = SxmGeneral{};
    m_general.lockCode = FactoryCode();
    m_presets = SxmPresets{};
    m_songAlerts.clear();
    m_locks = SxmLocks{};
}

// The record argument is not used. Defaults go in first, so an area that fails to load or decode
// keeps them while the others still take their stored values.
void SxmModule::Init(const uint8_t*) {
    SxmCallbacks callbacks;
    {
        Lock lock(m_mutex);
        DefaultsLocked();
        callbacks = m_callbacks;
    }
    if (!callbacks.load) return;
    // Each area read outside the lock: the host's store may take its time.
    std::vector<uint8_t> area;
    // The four reads share one buffer, so an area must be decoded before the next read overwrites
    // it. It is sized and zeroed each time, giving the callback exactly kSxmAreaSize[n] bytes to
    // fill.
    auto read = [&](uint8_t n) -> const std::vector<uint8_t>* {
        area.assign(kSxmAreaSize[n], 0);
        return callbacks.load(n, kSxmAreaSize[n], area.data()) ? &area : nullptr;
    };
    std::optional<SxmGeneral> general;
    std::optional<SxmPresets> presets;
    std::optional<std::vector<SxmSongAlert>> alerts;
    std::optional<SxmLocks> locks;
    if (auto* a = read(kAreaGeneral)) general = DecodeSxmGeneral(a->data(), a->size());
    if (auto* a = read(kAreaPresets)) presets = DecodeSxmPresets(a->data(), a->size());
    if (auto* a = read(kAreaSongAlerts)) alerts = DecodeSxmSongAlerts(a->data(), a->size());
    if (auto* a = read(kAreaLocks)) locks = DecodeSxmLocks(a->data(), a->size());
    // The decoded areas go in together under one lock, so no other call sees half of them
    // replaced.
    Lock lock(m_mutex);
    if (general) m_general = *general;
    if (presets) m_presets = *presets;
    if (alerts) m_songAlerts = std::move(*alerts);
    if (locks) m_locks = std::move(*locks);
}

// The stop is requested under the mutex, so it cannot slip in between the thread's test of its
// wait condition and its going to sleep. The join comes after the lock is released, because the
// thread needs the mutex to see the request and leave.
void SxmModule::Stop() {
    {
        Lock lock(m_mutex);
        m_thread.RequestStop();
    }
    m_wake.notify_all();
    m_thread.Stop();
}

// The thread is joined first, so it cannot step or flush in the middle of the reset. It stays
// stopped until the next link start, scan or rapid seek.
void SxmModule::Reset() {
    Stop();
    Lock lock(m_mutex);
    const SxmCallbacks callbacks = m_callbacks;
    DefaultsLocked();
    m_flags.fill(false);
    // No link means the link-down flag is up. LinkStart takes it down and LinkExit raises it
    // again.
    m_flags[kSxmFlagLinkDown] = true;
    m_linked = false;
    m_signal = 3;
    m_advChannel = m_advisory = m_opTip = m_replayTip = 0;
    m_lockPad = false;
    m_deleteMarks.fill(false);
    m_job = Job::None;
    m_replay = kSxmReplayLive;
    m_replayFill = 0;
    // 100 is the live edge, so an empty buffer with position 100 is the resting state.
    m_replayPosition = 100;
    m_diagnostics = m_subscriptionNotice = false;
    m_twJumpChannel = -1;
    m_pending = Pending{};
    m_song = {};
    m_reader.Clear();
    // Queued output is dropped, not flushed: a reset sends no line and leaves the areas the host
    // has stored untouched.
    m_outLines.clear();
    m_outSave.fill(false);
    m_outBaud.reset();
    m_outPowerUp = false;
    m_outTag.reset();
    m_outDeleteTag.reset();
    m_callbacks = callbacks;
}

void SxmModule::SetFlag(uint8_t flag, bool on) {
    Lock lock(m_mutex);
    // Flags count from 1, so 0 is refused along with numbers above the count.
    if (flag >= 1 && flag <= kSxiFlagCount) m_flags[flag] = on;
}

// Reading leaves the flag as it is; whoever handles it takes it down with SetFlag. An unknown
// number reads as false.
bool SxmModule::GetFlag(uint8_t flag) {
    Lock lock(m_mutex);
    return flag >= 1 && flag <= kSxiFlagCount && m_flags[flag];
}

// The current channel, with the mutex held by the caller. An id that is not in the table, as
// stored state might hold, falls back to the first row, so the reference is valid in any case.
const SxmChannel& SxmModule::ChannelLocked() const {
    const size_t i = SxmChannelIndex(m_general.channel);
    return kSxmChannels[i < kSxmChannelCount ? i : 0];
}

// Two separate reasons: the channel's own lock bit, or the mature lock together with the channel's
// mature mark.
bool SxmModule::LockedOut(const SxmChannel& channel) const {
    return Locked(m_locks, channel.id) || (m_general.matureLock && channel.mature);
}

// True means the request was taken, not that the channel plays: a locked channel also gives true
// but leaves the old one tuned and opens the keypad. False means the id is unknown and nothing
// changed.
bool SxmModule::TuneLocked(uint16_t id) {
    const size_t i = SxmChannelIndex(id);
    if (i == kSxmChannelCount) return false;
    if (LockedOut(kSxmChannels[i])) {
        // The channel plays once its code is given (the keypad's unlock).
        m_lockPad = true;
        // Remembered for UnlockToPlay, which has no channel argument of its own.
        m_lockedWanted = id;
        m_advChannel = kAdvisoryLocked;
        RaiseLocked(kSxmFlagLockPad);
        return true;
    }
    // Has to be read before the channel changes, or the test for a new category below would
    // compare the new category with itself.
    const uint8_t oldCategory = ChannelLocked().category;
    m_general.channel = id;
    // The selected preset follows the channel. It is cleared first, so a channel stored nowhere in
    // this band leaves none selected; with several matches the last one stays.
    m_general.preset[m_general.band] = kSxmNoPreset;
    for (uint8_t p = 0; p < kSxmPresets; ++p)
        if (m_presets[m_general.band][p] == id) m_general.preset[m_general.band] = p;
    // Texts received for the old channel are dropped, so ChannelInfo shows the table's artist and
    // title until new ones arrive.
    m_song = {};
    m_advChannel = 0;
    // A new channel starts live, but the fill of the replay buffer is kept.
    m_replay = kSxmReplayLive;
    m_replayPosition = 100;
    RaiseLocked(kSxmFlagChannel);
    RaiseLocked(kSxmFlagChannelInfo);
    if (kSxmChannels[i].category != oldCategory) RaiseLocked(kSxmFlagCategory);
    SendLocked(modules::ModuleLineText("tuned", std::to_string(id)));
    SaveLocked(kAreaGeneral);
    return true;
}

void SxmModule::SaveAllLocked() {
    m_outSave.fill(true);
}

bool SxmModule::LinkStart() {
    Lock lock(m_mutex);
    // Set before the thread is started or woken, since ThreadBody sleeps for as long as this is
    // false.
    m_linked = true;
    m_flags[kSxmFlagLinkDown] = false;
    // Flush makes the power-up call before it sends lines, so the host hears of power before the
    // link line.
    m_outPowerUp = true;
    for (uint8_t flag : {kSxmFlagBand, kSxmFlagChannel, kSxmFlagChannelInfo, kSxmFlagSignal, kSxmFlagSearchMode})
        RaiseLocked(flag);
    SendLocked(modules::ModuleLineText("link", "up"));
    StartThreadLocked();
    // Flush takes the mutex itself and calls the host, so the lock has to be given up first.
    lock.unlock();
    Flush();
    return true;
}

bool SxmModule::LinkExit(uint8_t kind) {
    {
        Lock lock(m_mutex);
        // Refused before anything changes, so a wrong kind leaves the link up.
        if (kind > 2) return false;
        m_linked = false;
        // A scan or rapid seek ends with the link and does not resume at the next start.
        m_job = Job::None;
        SaveAllLocked();
        SendLocked(modules::ModuleLineText("link", "down " + std::to_string(kind)));
    }
    Flush();
    Lock lock(m_mutex);
    // Raised once its state is saved and its last line is out: power-off may go on.
    RaiseLocked(kSxmFlagLinkDown);
    return true;
}

// Steps to the next band and wraps to 0 after the last. The tuned channel stays, and the preset
// reported from now on is the one kept for the new band.
bool SxmModule::Band() {
    {
        Lock lock(m_mutex);
        m_general.band = static_cast<uint8_t>((m_general.band + 1) % kSxmBands);
        RaiseLocked(kSxmFlagBand);
        SaveLocked(kAreaGeneral);
    }
    Flush();
    return true;
}

// Works like Band for the search mode. Step and Scan do not read this value; they take their mode
// as an argument.
bool SxmModule::SearchMode() {
    {
        Lock lock(m_mutex);
        m_general.searchMode = static_cast<uint8_t>((m_general.searchMode + 1) % kSxmSearchModes);
        RaiseLocked(kSxmFlagSearchMode);
        SaveLocked(kAreaGeneral);
    }
    Flush();
    return true;
}

// Gives positions in the table behind the list, not ids, so callers must index the matching table.
// On channel 5, of category 2, the category list is 1, 2, 3. An unknown list is empty.
std::vector<size_t> SxmModule::ListLocked(uint8_t list) const {
    std::vector<size_t> out;
    const uint8_t category = ChannelLocked().category;
    switch (list) {
        case kSxmListChannels:
            for (size_t i = 0; i < kSxmChannelCount; ++i) out.push_back(i);
            break;
        case kSxmListCategoryChannels:
            for (size_t i = 0; i < kSxmChannelCount; ++i)
                if (kSxmChannels[i].category == category) out.push_back(i);
            break;
        case kSxmListCategories:
            for (size_t i = 0; i < kSxmCategoryCount; ++i) out.push_back(i);
            break;
        case kSxmListSongAlerts:
            for (size_t i = 0; i < m_songAlerts.size(); ++i) out.push_back(i);
            break;
        default:
            break;
    }
    return out;
}

// Mode 0 steps through all channels, other modes through those of the current category. A locked
// target still gives true, with the keypad opened by TuneLocked.
bool SxmModule::Step(int direction, uint8_t mode) {
    {
        Lock lock(m_mutex);
        if (mode >= kSxmSearchModes) return false;
        const std::vector<size_t> list = ListLocked(mode == 0 ? kSxmListChannels : kSxmListCategoryChannels);
        const size_t here = SxmChannelIndex(m_general.channel);
        auto at = std::find(list.begin(), list.end(), here);
        // A current id missing from the table has index kSxmChannelCount, which is in no list, so
        // the step is refused here.
        if (list.empty() || at == list.end()) return false;
        const size_t pos = static_cast<size_t>(at - list.begin());
        // The list size is added so that stepping down from 0 stays positive: with 14 channels,
        // position 0 and direction -1 it is (0 + 14 + 13) % 14 = 13. Up from 13 it is 42 % 14 = 0.
        const size_t next = (pos + list.size() + static_cast<size_t>(direction + static_cast<int>(list.size()))) % list.size();
        TuneLocked(kSxmChannels[list[next]].id);
    }
    Flush();
    return true;
}

// Can be called again while the thread runs. The wake is sent either way, so a thread asleep on an
// old due time or on a missing link looks at the state again.
void SxmModule::StartThreadLocked() {
    if (!m_thread.Running())
        m_thread.Start([this](std::stop_token stop) { ThreadBody(stop); }, os::WorkerThread::Priority::Normal,
                       "SxmModule");
    m_wake.notify_all();
}

bool SxmModule::Scan(uint8_t mode) {
    {
        Lock lock(m_mutex);
        if (mode >= kSxmSearchModes) return false;
        // A running scan is switched off; a rapid seek is replaced by the scan.
        m_job = m_job == Job::Scan ? Job::None : Job::Scan;
        m_jobMode = mode;
        m_jobDirection = 1;
        // The channel playing now gets a full dwell before the first step.
        m_jobDue = os::TickCount() + kSxmScanDwellMs;
        RaiseLocked(kSxmFlagScan);
        StartThreadLocked();
    }
    Flush();
    return true;
}

// Each kind turns number into a channel id, and range tests come before the casts and table
// accesses. List index 3 gives channel 8, and service id 170 gives channel 70.
bool SxmModule::DirectSelect(uint8_t kind, int number) {
    {
        Lock lock(m_mutex);
        uint16_t id = 0;
        if (kind == kSxmSelectChannel && number >= 0 && number <= 0xFFFF) {
            id = static_cast<uint16_t>(number);
        } else if (kind == kSxmSelectPreset && number >= 0 && number < kSxmPresets) {
            id = m_presets[m_general.band][static_cast<size_t>(number)];
        } else if (kind == kSxmSelectListIndex && number >= 0 && static_cast<size_t>(number) < kSxmChannelCount) {
            id = kSxmChannels[static_cast<size_t>(number)].id;
        } else if (kind == kSxmSelectSid) {
            for (const SxmChannel& c : kSxmChannels)
                if (c.sid == number) id = c.id;
        }
        // Zero stands for no channel. It covers an unknown kind, a number out of range, a service
        // id without a match and an empty preset.
        if (id == 0 || !TuneLocked(id)) return false;
        // TuneLocked selects by channel id and could settle on another preset with the same
        // channel, so the one asked for is written over it.
        if (kind == kSxmSelectPreset) m_general.preset[m_general.band] = static_cast<uint8_t>(number);
    }
    Flush();
    return true;
}

// Stores the current channel, replacing what the preset held. The selection moves to it only when
// the band is the current one.
bool SxmModule::PresetStore(uint8_t band, uint8_t preset) {
    {
        Lock lock(m_mutex);
        if (band >= kSxmBands || preset >= kSxmPresets) return false;
        m_presets[band][preset] = m_general.channel;
        if (band == m_general.band) m_general.preset[band] = preset;
        RaiseLocked(kSxmFlagPresets);
        SaveLocked(kAreaPresets);
        // The selected preset of each band is kept in the general area, so both areas are saved.
        SaveLocked(kAreaGeneral);
    }
    Flush();
    return true;
}

bool SxmModule::PresetDeleteInit() {
    Lock lock(m_mutex);
    m_deleteMarks.fill(false);
    return true;
}

bool SxmModule::PresetDeleteStatus(uint8_t preset) {
    Lock lock(m_mutex);
    return preset < kSxmPresets && m_deleteMarks[preset];
}

bool SxmModule::PresetDeleteMark(uint8_t preset, bool on) {
    Lock lock(m_mutex);
    // Marks are judged against the current band, where an empty preset cannot be marked. The band
    // to delete from is named later, in PresetDelete.
    if (preset >= kSxmPresets || m_presets[m_general.band][preset] == 0) return false;
    m_deleteMarks[preset] = on;
    return true;
}

bool SxmModule::PresetDelete(uint8_t band) {
    {
        Lock lock(m_mutex);
        if (band >= kSxmBands || std::none_of(m_deleteMarks.begin(), m_deleteMarks.end(), [](bool b) { return b; }))
            return false;
        for (uint8_t p = 0; p < kSxmPresets; ++p)
            if (m_deleteMarks[p]) {
                m_presets[band][p] = 0;
                // A selection pointing at a removed preset would outlive it, so it is cleared too.
                if (m_general.preset[band] == p) m_general.preset[band] = kSxmNoPreset;
            }
        // The marks are used up, so a second call without new ones gives false.
        m_deleteMarks.fill(false);
        RaiseLocked(kSxmFlagPresetDelete);
        RaiseLocked(kSxmFlagPresets);
        SaveLocked(kAreaPresets);
        SaveLocked(kAreaGeneral);
    }
    Flush();
    return true;
}

// Replaces a running scan and sets the first step one kSxmRapidStepMs ahead. Only the job is set
// here; the tuning and its callbacks come from the module's thread.
bool SxmModule::RapidSeek(int direction, uint8_t mode) {
    Lock lock(m_mutex);
    if (mode >= kSxmSearchModes) return false;
    m_job = Job::Rapid;
    m_jobMode = mode;
    m_jobDirection = direction;
    m_jobDue = os::TickCount() + kSxmRapidStepMs;
    StartThreadLocked();
    return true;
}

bool SxmModule::RapidSeekEnd() {
    Lock lock(m_mutex);
    // A scan is not ended by this call: the job must be a rapid seek.
    if (m_job != Job::Rapid) return false;
    m_job = Job::None;
    return true;
}

bool SxmModule::CategorySkip(int direction) {
    {
        Lock lock(m_mutex);
        const size_t here = SxmCategoryIndex(ChannelLocked().category);
        if (here == kSxmCategoryCount) return false;
        // Same wrap as in Step: with 8 categories, going down from the first gives (0 + 8 + 7) % 8
        // = 7, the last.
        const size_t next = (here + kSxmCategoryCount + static_cast<size_t>(direction + static_cast<int>(kSxmCategoryCount))) %
                            kSxmCategoryCount;
        // The table is in channel order, so the skip lands on the lowest channel of the category:
        // Rock gives 33. If that one is locked, the keypad opens and later channels are not tried.
        for (const SxmChannel& c : kSxmChannels)
            if (c.category == kSxmCategories[next].id) {
                TuneLocked(c.id);
                break;
            }
    }
    Flush();
    return true;
}

bool SxmModule::UnlockToPlay() {
    {
        Lock lock(m_mutex);
        if (!m_lockPad) return false;
        m_lockPad = false;
        // With the locks in place TuneLocked would open the keypad again, so they are lifted for
        // this one call and put back under the same lock, where no other call can see them
        // missing. Flush encodes the general area after that, so the saved record still has the
        // mature lock.
        const SxmLocks keep = m_locks;
        const bool mature = m_general.matureLock;
        // Played once: the lock stays for the next time the channel is chosen.
        m_locks.locked.fill(0);
        m_general.matureLock = false;
        TuneLocked(m_lockedWanted);
        m_locks = keep;
        m_general.matureLock = mature;
    }
    Flush();
    return true;
}

// Gives up the wanted channel. The old one was never left, so only the keypad and its advisory are
// cleared.
bool SxmModule::LockPadExit() {
    Lock lock(m_mutex);
    if (!m_lockPad) return false;
    m_lockPad = false;
    m_advChannel = 0;
    return true;
}

bool SxmModule::KeepAliveLockPad() {
    Lock lock(m_mutex);
    return m_lockPad;
}

// An empty answer means there is no value now: no preset selected or no jump channel. The other
// values are there even without a link.
std::optional<int> SxmModule::Get(Value value) {
    Lock lock(m_mutex);
    const SxmChannel& c = ChannelLocked();
    switch (value) {
        case Value::Signal: return m_signal;
        case Value::Band: return m_general.band;
        case Value::Preset:
            if (m_general.preset[m_general.band] == kSxmNoPreset) return std::nullopt;
            return m_general.preset[m_general.band];
        case Value::SearchMode: return m_general.searchMode;
        case Value::Channel: return c.id;
        // Relies on the table being in ascending channel order; the last row gives 160.
        case Value::MaxChannel: return kSxmChannels[kSxmChannelCount - 1].id;
        case Value::Sid: return c.sid;
        case Value::Category: return c.category;
        case Value::AdvChannel: return m_advChannel;
        case Value::Advisory: return m_advisory;
        case Value::ReplayState: return m_replay;
        case Value::ReplayFill: return m_replayFill;
        case Value::ReplayPosition: return m_replayPosition;
        // Times are derived from the position, not measured: 3 seconds a percent, so position 90
        // reads 270 of 300. Both track values are 0 when live.
        case Value::ReplayTrackTime: return m_replay == kSxmReplayLive ? 0 : m_replayPosition * 3;
        case Value::ReplayTrackTotal: return m_replay == kSxmReplayLive ? 0 : 300;
        // A full buffer is 100 * 36 = 3600 seconds long; position 90 is 360 seconds behind live,
        // and 100 gives 0.
        case Value::ReplayToLive: return (100 - m_replayPosition) * 36;
        case Value::ReplayTip: return m_replayTip;
        case Value::OpTip: return m_opTip;
        case Value::TwJumpChannel:
            if (m_twJumpChannel < 0) return std::nullopt;
            return m_twJumpChannel;
    }
    return std::nullopt;
}

uint8_t SxmModule::ScanStatus() {
    Lock lock(m_mutex);
    return m_job == Job::Scan ? 1 : 0;
}

std::optional<std::u16string> SxmModule::ChannelInfo(uint8_t item) {
    Lock lock(m_mutex);
    const SxmChannel& c = ChannelLocked();
    switch (item) {
        case kSxmItemName: return std::u16string(c.name);
        // A text received from the air wins over the table's one. TuneLocked clears both texts on
        // a channel change.
        case kSxmItemArtist: return m_song[0].value_or(c.artist);
        case kSxmItemTitle: return m_song[1].value_or(c.title);
        case kSxmItemCategory: {
            const size_t i = SxmCategoryIndex(c.category);
            if (i < kSxmCategoryCount) return std::u16string(kSxmCategories[i].name);
            return std::nullopt;
        }
        default: return std::nullopt;
    }
}

bool SxmModule::ExistOnPreset(uint8_t band, uint8_t preset) {
    Lock lock(m_mutex);
    return band < kSxmBands && preset < kSxmPresets && m_presets[band][preset] != 0;
}

std::optional<uint8_t> SxmModule::PresetOfChannel(int channel) {
    Lock lock(m_mutex);
    // Scans the current band from preset 0 and gives the first match. Channels of 0 and below are
    // refused, since 0 marks an empty preset and would match one.
    for (uint8_t p = 0; p < kSxmPresets; ++p)
        if (channel > 0 && m_presets[m_general.band][p] == channel) return p;
    return std::nullopt;
}

std::optional<uint16_t> SxmModule::PresetChannel(uint8_t band, uint8_t preset, bool sid) {
    Lock lock(m_mutex);
    if (band >= kSxmBands || preset >= kSxmPresets || m_presets[band][preset] == 0) return std::nullopt;
    const uint16_t id = m_presets[band][preset];
    return sid ? kSxmChannels[SxmChannelIndex(id)].sid : id;
}

std::optional<int> SxmModule::ListTotal(uint8_t list) {
    Lock lock(m_mutex);
    // Separates an unknown list from an empty one, which ListLocked alone reports alike.
    if (list > kSxmListSongAlerts) return std::nullopt;
    return static_cast<int>(ListLocked(list).size());
}

std::optional<uint16_t> SxmModule::ListNumber(uint8_t list, uint16_t index) {
    Lock lock(m_mutex);
    const std::vector<size_t> items = ListLocked(list);
    if (index >= items.size()) return std::nullopt;
    if (list == kSxmListCategories) return kSxmCategories[items[index]].id;
    // A song alert has no number of its own, so its kind is given. ListName gives its text.
    if (list == kSxmListSongAlerts) return m_songAlerts[items[index]].kind;
    return kSxmChannels[items[index]].id;
}

std::optional<std::u16string> SxmModule::ListName(uint8_t list, uint16_t index) {
    Lock lock(m_mutex);
    const std::vector<size_t> items = ListLocked(list);
    if (index >= items.size()) return std::nullopt;
    if (list == kSxmListCategories) return std::u16string(kSxmCategories[items[index]].name);
    if (list == kSxmListSongAlerts) return m_songAlerts[items[index]].text;
    return std::u16string(kSxmChannels[items[index]].name);
}

// Finds where the current table index sits in the list. On channel 8, index 3 of the table, the
// category list is 1, 2, 3, so the answer is 2.
std::optional<int> SxmModule::PlayIndex(uint8_t list) {
    Lock lock(m_mutex);
    const std::vector<size_t> items = ListLocked(list);
    const size_t want = list == kSxmListCategories ? SxmCategoryIndex(ChannelLocked().category)
                                                   : SxmChannelIndex(m_general.channel);
    // The wanted value is a channel index here and could equal an alert's index by chance, so
    // alerts are turned away before the search.
    if (list == kSxmListSongAlerts) return std::nullopt;
    const auto at = std::find(items.begin(), items.end(), want);
    if (at == items.end()) return std::nullopt;
    return static_cast<int>(at - items.begin());
}

// Needs no lock, as it reads nothing but the constant table.
std::optional<uint8_t> SxmModule::CategoryType(uint8_t index) {
    if (index >= kSxmCategoryCount) return std::nullopt;
    return kSxmCategories[index].id;
}

bool SxmModule::SetLockCode(int code) {
    {
        Lock lock(m_mutex);
        // Four digits at most, with 0 a valid code; having no code is the separate value
        // kSxmNoCode.
        if (code < 0 || code > 9999) return false;
        m_general.lockCode = code;
        SaveLocked(kAreaGeneral);
    }
    Flush();
    return true;
}

std::optional<int> SxmModule::LockCode() {
    Lock lock(m_mutex);
    if (m_general.lockCode == kSxmNoCode) return std::nullopt;
    return m_general.lockCode;
}

// Takes effect at the next tuning: a mature channel already playing goes on.
bool SxmModule::SetMatureLock(bool on) {
    {
        Lock lock(m_mutex);
        m_general.matureLock = on;
        SaveLocked(kAreaGeneral);
    }
    Flush();
    return true;
}

bool SxmModule::SetChannelLock(int channel, bool on) {
    {
        Lock lock(m_mutex);
        if (channel <= 0 || channel > 0xFFFF || SxmChannelIndex(static_cast<uint16_t>(channel)) == kSxmChannelCount)
            return false;
        // The same bit layout as in Locked: channel 33 gives mask 0x02 in byte 4. The table test
        // above also bounds the byte index, as the highest id, 160, lies in byte 20.
        const auto bit = static_cast<uint8_t>(1u << (channel % 8));
        uint8_t& byte = m_locks.locked[static_cast<size_t>(channel / 8)];
        byte = on ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
        SaveLocked(kAreaLocks);
    }
    Flush();
    return true;
}

// Takes the mutex itself, unlike the overload without arguments. Kind 0 reads the channel's own
// bit and kind 1 the mature lock, so a channel may be locked by either, both or neither.
bool SxmModule::ChannelLocked(uint8_t kind, int channel) {
    Lock lock(m_mutex);
    if (channel <= 0 || channel > 0xFFFF) return false;
    const size_t i = SxmChannelIndex(static_cast<uint16_t>(channel));
    if (i == kSxmChannelCount) return false;
    if (kind == 0) return Locked(m_locks, kSxmChannels[i].id);
    if (kind == 1) return m_general.matureLock && kSxmChannels[i].mature;
    return false;
}

// Position and fill are percentages: the buffer reaches from 100 - fill up to 100, the live edge.
// No line or save is queued here, so there is no Flush.
bool SxmModule::Replay(uint8_t what) {
    {
        Lock lock(m_mutex);
        switch (what) {
            case 0:  // enter replay
            case 2:  // play
                if (m_replayFill == 0) return false;
                // From live, playback starts 10 percent back, or at the oldest point when less is
                // held: a fill of 4 starts at 96. From pause the position is kept.
                if (m_replay == kSxmReplayLive) m_replayPosition = static_cast<uint8_t>(100 - std::min<int>(m_replayFill, 10));
                m_replay = kSxmReplayPlay;
                break;
            case 1:  // live
            case 8:  // jump to the end of the buffer
                m_replay = kSxmReplayLive;
                m_replayPosition = 100;
                break;
            case 3:
                if (m_replay == kSxmReplayLive) return false;
                m_replay = kSxmReplayPause;
                break;
            case 4:
            case 7:  // previous track, fast backward
                if (m_replay == kSxmReplayLive) return false;
                // Stops at the oldest point held: with a fill of 30 and position 75, previous
                // would reach 65 but stays at 70.
                m_replayPosition = static_cast<uint8_t>(std::max<int>(100 - m_replayFill, m_replayPosition - (what == 4 ? 10 : 2)));
                break;
            case 5:
            case 6:  // next track, fast forward
                if (m_replay == kSxmReplayLive) return false;
                // Capped at the live edge: from 95, next gives 100, and reaching 100 switches back
                // to live.
                m_replayPosition = static_cast<uint8_t>(std::min(100, m_replayPosition + (what == 5 ? 10 : 2)));
                if (m_replayPosition == 100) m_replay = kSxmReplayLive;
                break;
            default:
                return false;
        }
        RaiseLocked(kSxmFlagReplayPosition);
    }
    return true;
}

// Each pass handles what is due under the lock and then either flushes without it or sleeps. State
// is read afresh in each pass, so an early or spurious wake does no harm.
void SxmModule::ThreadBody(std::stop_token stop) {
    for (;;) {
        {
            Lock lock(m_mutex);
            if (stop.stop_requested()) return;
            if (!m_linked) {
                m_wake.wait(lock, [&] { return stop.stop_requested() || m_linked; });
                // Time spent without a link does not count: after the wait, the next replay step
                // is a full period away.
                m_replayDue = os::TickCount() + kSxmReplayStepMs;
                continue;
            }
            const uint32_t now = os::TickCount();
            bool stepped = false;
            if (Due(now, m_replayDue)) {
                // Counted from now and not from the old due time, so a late thread makes one step
                // instead of a burst to catch up.
                m_replayDue = now + kSxmReplayStepMs;
                if (m_replayFill < 100) {
                    ++m_replayFill;
                    RaiseLocked(kSxmFlagReplayBuffer);
                }
                if (m_replay == kSxmReplayPlay && m_replayPosition < 100) {
                    ++m_replayPosition;
                    RaiseLocked(kSxmFlagReplayPosition);
                }
                stepped = true;
            }
            if (m_job != Job::None && Due(now, m_jobDue)) {
                const std::vector<size_t> list =
                    ListLocked(m_jobMode == 0 ? kSxmListChannels : kSxmListCategoryChannels);
                // The list is built anew for each step, because the category list follows the
                // tuned channel.
                const auto at = std::find(list.begin(), list.end(), SxmChannelIndex(m_general.channel));
                if (!list.empty() && at != list.end()) {
                    const size_t pos = static_cast<size_t>(at - list.begin());
                    // The same wrap as in Step: going down adds size - 1, so position 0 of 14
                    // leads to 27 % 14 = 13.
                    const size_t next = (pos + list.size() + (m_jobDirection > 0 ? 1 : list.size() - 1)) % list.size();
                    TuneLocked(kSxmChannels[list[next]].id);
                }
                // Set even when no channel was found, or the job would stay due and the loop would
                // spin without sleeping.
                m_jobDue = now + (m_job == Job::Scan ? kSxmScanDwellMs : kSxmRapidStepMs);
                stepped = true;
            }
            if (!stepped) {
                // Neither due time has passed at this point, so the unsigned differences are true
                // waiting times. With replay 700 ms away and a job 150 ms away the wait is 150,
                // which kClockLook then cuts to 20.
                uint32_t wait = m_replayDue - now;
                if (m_job != Job::None) wait = std::min(wait, m_jobDue - now);
                m_wake.wait_for(lock, std::min(kClockLook, std::chrono::milliseconds(wait)));
                continue;
            }
        }
        // The lock's scope has closed, so the host's callbacks run on this thread without the
        // mutex.
        Flush();
    }
}

// Runs on whichever thread queued the work, the caller's or the module's, so the host must expect
// callbacks from both. The caller must not hold m_mutex.
void SxmModule::Flush() {
    std::vector<std::string> lines;
    std::array<std::vector<uint8_t>, kSxmAreaCount> saves;
    bool powerUp = false;
    std::optional<std::vector<uint8_t>> tag;
    std::optional<int> deleteTag;
    SxmCallbacks callbacks;
    {
        Lock lock(m_mutex);
        // Swapping with empty locals takes and clears a queue in one step, so two threads flushing
        // at once do not deliver the same item twice.
        lines.swap(m_outLines);
        // Areas are encoded here and not when they were marked, so several changes before one
        // flush give a single save with the latest state.
        if (m_outSave[kAreaGeneral]) saves[kAreaGeneral] = EncodeSxmGeneral(m_general);
        if (m_outSave[kAreaPresets]) saves[kAreaPresets] = EncodeSxmPresets(m_presets);
        if (m_outSave[kAreaSongAlerts]) saves[kAreaSongAlerts] = EncodeSxmSongAlerts(m_songAlerts);
        if (m_outSave[kAreaLocks]) saves[kAreaLocks] = EncodeSxmLocks(m_locks);
        m_outSave.fill(false);
        std::swap(powerUp, m_outPowerUp);
        tag.swap(m_outTag);
        deleteTag.swap(m_outDeleteTag);
        // A copy, so the calls below use one consistent set even if Register runs meanwhile.
        callbacks = m_callbacks;
    }
    // Power-up comes before the lines and saves follow them. Anything whose callback is not
    // registered is dropped, since its queue is already empty.
    if (powerUp && callbacks.powerUp) callbacks.powerUp();
    for (const std::string& line : lines)
        if (callbacks.frameOut)
            callbacks.frameOut(reinterpret_cast<const uint8_t*>(line.data()), static_cast<uint32_t>(line.size()));
    for (uint8_t area = 0; area < kSxmAreaCount; ++area)
        if (!saves[area].empty() && callbacks.save)
            callbacks.save(area, static_cast<uint32_t>(saves[area].size()), saves[area].data());
    if (tag && callbacks.storeTag) callbacks.storeTag(tag->data());
    if (deleteTag && callbacks.deleteTag) callbacks.deleteTag(*deleteTag);
}

}  // namespace platform::sxm
