// The module's alerts, song tags, service commands and control lines.
#include <algorithm>

#include "platform/sxm/sxm_module.h"
#include "platform/tagging/sxm_tag_record.h"

namespace platform::sxm {
namespace {

// Area numbers given to SaveLocked. They pick which part of the settings is written, so each
// change below must name the area that holds the changed member.
constexpr uint8_t kAreaGeneral = 0, kAreaSongAlerts = 2, kAreaLocks = 3;
// Alert kinds as callers pass them to the seek and jump methods. They are separate from the kind
// of a song alert, which is 0 for a title and 1 for an artist.
constexpr uint8_t kAlertSong = 0, kAlertGame = 1, kAlertTw = 2;
// The only rates a baud line may ask for.
constexpr uint32_t kRates[] = {9600, 19200, 38400, 57600, 115200};
// MemoSongArtistID's result byte.
constexpr uint8_t kMemoStored = 0, kMemoFull = 1, kMemoKnown = 2;

// Words of a control line are split at blanks, so a text carries underscores in their place:
// "Blue_Sky" becomes "Blue Sky".
std::u16string Words(std::string_view word) {
    std::u16string text;
    for (char c : word) text.push_back(c == '_' ? u' ' : static_cast<char16_t>(c));
    return text;
}

}  // namespace

// Adds the title (kind 0) or the artist (kind 1) of what is playing to the alert list. A full list
// and a known text are answers of their own; no value means a bad kind or nothing to store. The
// inner block releases m_mutex before Flush, as in the other methods here that call it.
std::optional<uint8_t> SxmModule::MemoSongArtist(uint8_t kind) {
    uint8_t result = kMemoStored;
    {
        Lock lock(m_mutex);
        if (kind > 1) return std::nullopt;
        const SxmChannel& c = ChannelLocked();
        // m_song[0] is the artist and m_song[1] the title, the reverse of the kind numbers. A text
        // from the last song line wins over the one in the channel table.
        const std::u16string text = kind == 0 ? m_song[1].value_or(c.title) : m_song[0].value_or(c.artist);
        if (text.empty()) return std::nullopt;
        // Kind and text must both match, so the same words can be stored once as a title and once
        // as an artist. This is tested before the size, so a full list still answers known for an
        // entry it has.
        const bool known = std::any_of(m_songAlerts.begin(), m_songAlerts.end(),
                                       [&](const SxmSongAlert& a) { return a.kind == kind && a.text == text; });
        if (known) {
            result = kMemoKnown;
        } else if (m_songAlerts.size() >= kSxmSongAlertsMax) {
            result = kMemoFull;
        } else {
            // A new alert starts switched on.
            m_songAlerts.push_back({kind, true, text.substr(0, kSxmAlertTextChars)});
            SaveLocked(kAreaSongAlerts);
        }
    }
    Flush();
    return result;
}

// index counts through the one list that titles and artists share, and kind only confirms the
// entry. With a title at 0 and an artist at 1, kind 1 index 1 is accepted and kind 0 index 1 is
// refused.
bool SxmModule::EditSongArtist(uint8_t kind, int index, bool on) {
    {
        Lock lock(m_mutex);
        if (index < 0 || static_cast<size_t>(index) >= m_songAlerts.size()) return false;
        SxmSongAlert& a = m_songAlerts[static_cast<size_t>(index)];
        if (a.kind != kind) return false;
        a.on = on;
        SaveLocked(kAreaSongAlerts);
    }
    Flush();
    return true;
}

// False stands for an alert that is off as well as for a bad index or the wrong kind.
bool SxmModule::SongArtistState(uint8_t kind, int index) {
    Lock lock(m_mutex);
    if (index < 0 || static_cast<size_t>(index) >= m_songAlerts.size()) return false;
    const SxmSongAlert& a = m_songAlerts[static_cast<size_t>(index)];
    return a.kind == kind && a.on;
}

// Entries after the erased one move down by one, so indexes a caller got earlier must be fetched
// again.
bool SxmModule::DeleteSongArtist(uint8_t kind, int index) {
    {
        Lock lock(m_mutex);
        if (index < 0 || static_cast<size_t>(index) >= m_songAlerts.size()) return false;
        if (m_songAlerts[static_cast<size_t>(index)].kind != kind) return false;
        m_songAlerts.erase(m_songAlerts.begin() + index);
        SaveLocked(kAreaSongAlerts);
    }
    Flush();
    return true;
}

// Builds the record from one consistent view of the channel and song under the lock and leaves it
// in m_outTag for after the lock. A record still waiting there is replaced.
bool SxmModule::StoreTag() {
    {
        Lock lock(m_mutex);
        const SxmChannel& c = ChannelLocked();
        tagging::SxmTag tag;
        tag.channel = c.id;
        tag.sid = c.sid;
        tag.category = c.category;
        tag.name = c.name;
        tag.artist = m_song[0].value_or(c.artist);
        tag.title = m_song[1].value_or(c.title);
        if (tag.title.empty()) return false;  // nothing playing that can be tagged
        const auto record = tagging::EncodeSxmTag(tag);
        m_outTag.emplace(record.begin(), record.end());
    }
    Flush();
    return true;
}

bool SxmModule::DeleteTag(int index) {
    {
        Lock lock(m_mutex);
        // -1 is let through because it stands for every tag.
        if (index < -1) return false;
        m_outDeleteTag = index;
    }
    Flush();
    return true;
}

// Switching on an alert that exists, or off one that does not, succeeds without changing the list.
// Only a new alert can meet the size limit, and it then fails before anything is saved.
bool SxmModule::GameAlert(int league, int team, bool on) {
    {
        Lock lock(m_mutex);
        // Has to come before the casts below: team 65536 would otherwise turn into team 0 and
        // match the wrong alert.
        if (league < 0 || league >= kSxmLeagues || team < 0 || team > 0xFFFF) return false;
        const SxmGameAlert alert{static_cast<uint8_t>(league), static_cast<uint16_t>(team)};
        auto& games = m_locks.games;
        const auto at = std::find(games.begin(), games.end(), alert);
        if (on && at == games.end()) {
            if (games.size() >= kSxmGameAlertsMax) return false;
            games.push_back(alert);
        } else if (!on && at != games.end()) {
            games.erase(at);
        }
        // Game and city alerts are members of m_locks, so they are saved with the locks and not
        // with the song alerts.
        SaveLocked(kAreaLocks);
    }
    Flush();
    return true;
}

bool SxmModule::GameAlertState(int league, int team) {
    Lock lock(m_mutex);
    if (league < 0 || league >= kSxmLeagues || team < 0 || team > 0xFFFF) return false;
    const SxmGameAlert alert{static_cast<uint8_t>(league), static_cast<uint16_t>(team)};
    return std::find(m_locks.games.begin(), m_locks.games.end(), alert) != m_locks.games.end();
}

// Follows the same rules as GameAlert: repeating a setting succeeds, and a new city is refused
// once the list is full.
bool SxmModule::TwAlert(int city, bool on) {
    {
        Lock lock(m_mutex);
        if (city < 0 || city >= kSxmTwCities) return false;
        auto& cities = m_locks.cities;
        const auto at = std::find(cities.begin(), cities.end(), city);
        if (on && at == cities.end()) {
            if (cities.size() >= kSxmTwAlertsMax) return false;
            cities.push_back(static_cast<uint16_t>(city));
        } else if (!on && at != cities.end()) {
            cities.erase(at);
        }
        SaveLocked(kAreaLocks);
    }
    Flush();
    return true;
}

// Needs no range test: the search compares whole ints, so a negative or too large city matches no
// entry.
bool SxmModule::TwAlertState(int city) {
    Lock lock(m_mutex);
    return std::find(m_locks.cities.begin(), m_locks.cities.end(), city) != m_locks.cities.end();
}

// m_twJumpChannel is -1 while no jump waits. A "tw" control line for a watched city sets it, and
// TwJump clears it.
bool SxmModule::TwAlertPending() {
    Lock lock(m_mutex);
    return m_twJumpChannel >= 0;
}

bool SxmModule::TwJump() {
    {
        Lock lock(m_mutex);
        if (m_twJumpChannel < 0) return false;
        const auto id = static_cast<uint16_t>(m_twJumpChannel);
        // Cleared before tuning, so a jump is used up even when the tune is refused, and a second
        // call answers false.
        m_twJumpChannel = -1;
        if (!TuneLocked(id)) return false;
    }
    Flush();
    return true;
}

// The same test as TwAlertPending, given as a byte.
uint8_t SxmModule::TwPendingMode() {
    Lock lock(m_mutex);
    return m_twJumpChannel >= 0 ? 1 : 0;
}

// Takes no lock because it reads only constants, unlike AlertSeekTotal, whose lists can change
// under it.
std::optional<int> SxmModule::AlertSeekMax(uint8_t kind) {
    switch (kind) {
        case kAlertSong: return static_cast<int>(kSxmSongAlertsMax);
        case kAlertGame: return static_cast<int>(kSxmGameAlertsMax);
        case kAlertTw: return static_cast<int>(kSxmTwAlertsMax);
        default: return std::nullopt;
    }
}

std::optional<int> SxmModule::AlertSeekTotal(uint8_t kind) {
    Lock lock(m_mutex);
    switch (kind) {
        case kAlertSong: return static_cast<int>(m_songAlerts.size());
        case kAlertGame: return static_cast<int>(m_locks.games.size());
        case kAlertTw: return static_cast<int>(m_locks.cities.size());
        default: return std::nullopt;
    }
}

// An item without a value and an item with an empty text both count as no data.
uint8_t SxmModule::MetaDataInd(uint8_t item) {
    const auto text = ChannelInfo(item);
    return text && !text->empty() ? 1 : 0;
}

bool SxmModule::AlertJumpId(uint8_t kind, int* channel, int* alert) {
    Lock lock(m_mutex);
    // Nothing is written through the pointers unless the waiting alert is of the asked kind.
    if (!channel || !alert || m_pending.kind != kind) return false;
    *channel = m_pending.channel;
    *alert = m_pending.alert;
    return true;
}

std::optional<std::u16string> SxmModule::AlertJumpName(uint8_t kind, int index) {
    Lock lock(m_mutex);
    // One alert at most waits at a time, so 0 is the only index with a name.
    if (m_pending.kind != kind || index != 0) return std::nullopt;
    return m_pending.name;
}

// The caller repeats the channel and alert it got from AlertJumpId. If a newer alert has come in
// since, the numbers differ: an answer for channel 200, team 5 is refused while channel 210, team
// 9 waits, and the newer alert stays pending.
bool SxmModule::AlertJump(uint8_t kind, bool accept, int channel, int alert) {
    {
        Lock lock(m_mutex);
        if (m_pending.kind != kind || m_pending.channel != channel || m_pending.alert != alert) return false;
        // Both accepting and declining use up the alert, and so does an accepted jump whose tune
        // fails.
        m_pending = Pending{};
        if (accept && !TuneLocked(static_cast<uint16_t>(channel))) return false;
    }
    Flush();
    return true;
}

// Answers the kind of the entry at this place in the shared list, which callers need in order to
// pass a matching kind and index to EditSongArtist or DeleteSongArtist.
std::optional<uint8_t> SxmModule::MusicAlertType(int index) {
    Lock lock(m_mutex);
    if (index < 0 || static_cast<size_t>(index) >= m_songAlerts.size()) return std::nullopt;
    return m_songAlerts[static_cast<size_t>(index)].kind;
}

// Takes back what a "subscription" control line set. Without a notice it fails and leaves
// m_advisory alone, so another advisory is not wiped.
bool SxmModule::SubscriptionEnter() {
    Lock lock(m_mutex);
    if (!m_subscriptionNotice) return false;
    m_subscriptionNotice = false;
    m_advisory = 0;
    return true;
}

// On and off have flags of their own, so the one raised tells the direction of the change.
bool SxmModule::Diagnostics(bool on) {
    Lock lock(m_mutex);
    m_diagnostics = on;
    RaiseLocked(on ? kSxmFlagDiagnosticsOn : kSxmFlagDiagnosticsOff);
    return true;
}

bool SxmModule::ClearNvm() {
    {
        Lock lock(m_mutex);
        DefaultsLocked();
        // Saving has to follow the reset, or the old settings would be written back.
        SaveAllLocked();
        // The reset can change all of these at once, so each gets its flag.
        for (uint8_t flag : {kSxmFlagChannel, kSxmFlagChannelInfo, kSxmFlagPresets, kSxmFlagBand})
            RaiseLocked(flag);
    }
    Flush();
    return true;
}

// An unknown kind returns before anything is changed, raised or saved.
bool SxmModule::DataReset(uint8_t kind) {
    {
        Lock lock(m_mutex);
        switch (kind) {
            case 2:  // the service page's reset
            case 3:  // every setting of the unit
                DefaultsLocked();
                SaveAllLocked();
                break;
            case 4:  // the user's settings: presets and alerts, the locks kept
                m_presets = SxmPresets{};
                m_songAlerts.clear();
                m_locks.games.clear();
                m_locks.cities.clear();
                SaveAllLocked();
                break;
            // Game and city alerts share m_locks but are not locks, so they are kept here. The
            // mature lock sits in m_general, which is why two areas are saved.
            case 5:  // the locks only
                m_locks.locked.fill(0);
                m_general.matureLock = false;
                SaveLocked(kAreaLocks);
                SaveLocked(kAreaGeneral);
                break;
            default:
                return false;
        }
        RaiseLocked(kSxmFlagPresets);
    }
    Flush();
    return true;
}

std::u16string SxmModule::RadioId() {
    return u"SXM7K58A";
}

// Feeds the bytes to the line reader under the lock, with LineLocked handling each line it yields.
// What the lines leave to send goes out in Flush, after the lock is released.
void SxmModule::Parse(const uint8_t* bytes, uint32_t count) {
    if (!bytes || count == 0) return;
    std::optional<int> baud;
    SxiBaudFn changeRate = nullptr;
    {
        Lock lock(m_mutex);
        m_reader.Feed(bytes, count, [this](std::string_view line) { LineLocked(line); });
        // The swap empties m_outBaud, so the request is acted on once. If one call carries several
        // valid baud lines, the last one counts.
        baud.swap(m_outBaud);
        // Copied under the lock, since the callback itself is called after the lock is gone.
        changeRate = m_callbacks.baud;
    }
    Flush();
    // A rate change always comes from inside the parser, on the port's read thread, after the
    // answers of the same bytes went out at the old rate.
    if (baud && changeRate) changeRate(*baud);
}

// Runs with m_mutex held, inside the reader's Feed. A line with an unknown verb, a wrong number of
// words or a number out of range is dropped without an answer.
void SxmModule::LineLocked(std::string_view text) {
    const auto line = modules::ParseModuleLine(text);
    if (!line) return;
    const std::string& verb = line->verb;
    const size_t n = line->count;
    if (verb == "ping" && n == 0) {
        SendLocked(modules::ModuleLineText("pong"));
    } else if (verb == "baud" && n == 1) {
        // 115200 only bounds the number; the search in kRates decides. 14400 is within the bound
        // and still ignored.
        const auto rate = line->Number(0, 115200);
        if (rate && std::find(std::begin(kRates), std::end(kRates), *rate) != std::end(kRates))
            m_outBaud = static_cast<int>(*rate);
    } else if (verb == "signal" && n == 1) {
        // The condition tests whether there is a number, not its value, so level 0 is accepted.
        if (const auto level = line->Number(0, 3)) {
            m_signal = static_cast<uint8_t>(*level);
            RaiseLocked(kSxmFlagSignal);
        }
    } else if (verb == "song" && n == 3) {
        const auto channel = line->Number(0, 0xFFFF);
        // SxmChannelIndex answers kSxmChannelCount for an id that is not in the channel table. The
        // game and tw lines rely on the same test.
        if (!channel || SxmChannelIndex(static_cast<uint16_t>(*channel)) == kSxmChannelCount) return;
        if (*channel != m_general.channel) return;  // the module shows the texts of the channel it plays
        m_song[0] = Words(line->words[1]);
        m_song[1] = Words(line->words[2]);
        RaiseLocked(kSxmFlagChannelInfo);
        // Runs after both texts are stored, as it compares with the new ones. The index turns kind
        // 0 into the title and kind 1 into the artist; the match is exact, and alerts switched off
        // are passed over.
        for (const SxmSongAlert& a : m_songAlerts)
            if (a.on && a.text == m_song[a.kind == 0 ? 1 : 0]) RaiseLocked(kSxmFlagSongAlert);
    } else if (verb == "game" && n == 3) {
        const auto league = line->Number(0, kSxmLeagues - 1);
        const auto team = line->Number(1, 0xFFFF);
        const auto channel = line->Number(2, 0xFFFF);
        if (!league || !team || !channel || SxmChannelIndex(static_cast<uint16_t>(*channel)) == kSxmChannelCount)
            return;
        const SxmGameAlert alert{static_cast<uint8_t>(*league), static_cast<uint16_t>(*team)};
        // Lines about teams nobody asked for end here, without touching the pending alert.
        if (std::find(m_locks.games.begin(), m_locks.games.end(), alert) == m_locks.games.end()) return;
        // Replaces an alert still waiting; AlertJump then refuses an answer meant for the earlier
        // one. The team number serves as the alert number.
        m_pending = {kAlertGame, static_cast<int>(*channel), static_cast<int>(*team),
                     kSxmChannels[SxmChannelIndex(static_cast<uint16_t>(*channel))].name};
        RaiseLocked(kSxmFlagGameAlert);
    } else if (verb == "tw" && n == 2) {
        const auto city = line->Number(0, kSxmTwCities - 1);
        const auto channel = line->Number(1, 0xFFFF);
        if (!city || !channel || SxmChannelIndex(static_cast<uint16_t>(*channel)) == kSxmChannelCount) return;
        if (std::find(m_locks.cities.begin(), m_locks.cities.end(), *city) == m_locks.cities.end()) return;
        // A later line for a watched city overwrites the waiting channel, so TwJump goes to the
        // newest one.
        m_twJumpChannel = static_cast<int>(*channel);
        m_twCity = static_cast<uint16_t>(*city);
        RaiseLocked(kSxmFlagTwAlert);
    } else if (verb == "subscription" && n == 0) {
        // The notice is what SubscriptionEnter looks for; it clears both this and the advisory.
        m_subscriptionNotice = true;
        m_advisory = 2;
        RaiseLocked(kSxmFlagSubscription);
        RaiseLocked(kSxmFlagAdvisory);
    } else if (verb == "tip" && n == 1) {
        if (const auto tip = line->Number(0, 255)) {
            m_opTip = static_cast<uint8_t>(*tip);
            RaiseLocked(kSxmFlagOpTip);
        }
    }
}

}  // namespace platform::sxm
