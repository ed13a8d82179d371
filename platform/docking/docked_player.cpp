/*
 * Simulates a docked music player: library calls and text control lines change one state, and a
 * worker thread moves the time on and posts window messages about it. Initialize registers the
 * window and loads the library, Connect starts a delay, and when it ends the thread marks the
 * player ready, which most calls require. Selecting a list item turns that list into the play
 * queue, which the thread then plays second by second. One mutex guards the state; methods ending
 * in Locked expect it to be held, and public methods that call other public ones must release it
 * first.
 */
#include "platform/docking/docked_player.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gdi/png_reader.h"
#include "platform/os/clock.h"
#include "platform/os/device_path.h"
#include "platform/os/utf16.h"
#include "platform/win/window.h"

namespace platform::docking {
namespace {

// How often the thread looks at the clock while something is timed; deadlines are met to about
// this precision.
constexpr std::chrono::milliseconds kClockLook{10};
constexpr uint32_t kSecondMs = 1000;
constexpr uint32_t kMaxArtFileBytes = 4u << 20;
constexpr uint8_t kPlaybackCategory = 9;

// The signed difference keeps the comparison right when the 32-bit tick count wraps. With due
// 0xFFFFFFF0 and now 0x10 the difference is 32, so it is due; the other way round it is -32 and is
// not. This holds while the two are less than 2^31 ms apart, about 24 days.
bool Due(uint32_t now, uint32_t due) {
    return static_cast<int32_t>(now - due) >= 0;
}

// Runs of blanks count as one separator and never give empty words. The views point into line, so
// they are good only as long as its text is.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The whole word must be a decimal number that fits 32 bits: "12x", "-1", the empty word and
// 4294967296 are all refused, and out is then left alone.
bool Number(std::string_view s, uint32_t* out) {
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return false;
    *out = v;
    return true;
}

// Escapes quotes and backslashes so that a name with blanks or quotes stays one readable value in
// the status line.
std::string Quoted(const std::u16string& text) {
    std::string out = "\"";
    for (char c : os::ToUtf8(text)) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// The pattern of a lever-sized artwork: each pixel tells its own position.
void Pattern(uint32_t width, uint32_t height, std::vector<uint8_t>* pixels) {
    pixels->assign(static_cast<size_t>(width) * height * 4, 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = pixels->data() + (static_cast<size_t>(y) * width + x) * 4;
            // The bytes wrap at 256: the pixel at x 200, y 100 gets 200, 100 and 44, since 300 -
            // 256 = 44. The fourth byte stays 0.
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x + y);
        }
}

}  // namespace

DockedPlayer& DockedPlayer::Instance() {
    static DockedPlayer player;
    return player;
}

// Both callbacks keep this pointer, which holds because the one player never moves. They take no
// lock: m_pandora is called with m_mutex already held.
DockedPlayer::DockedPlayer()
    : m_pandora([this](uint32_t index, uintptr_t w, intptr_t l) { PostPndr(index, w, l); },
                [this](std::string entry) { Journal(std::move(entry)); }) {}

DockedPlayer::~DockedPlayer() {
    Reset();
}

// Stops the thread, then puts the playing and connection state back to the start. The folder
// override and the loaded library are kept, so the player can be initialized again without
// SetFolder.
void DockedPlayer::Reset() {
    {
        // The stop is requested under the lock so that the thread cannot test its wait condition
        // just before it and then sleep through the wake-up below. The lock must be free again
        // before Stop, since the thread needs it to leave its wait.
        Lock lock(m_mutex);
        m_thread.RequestStop();
    }
    m_wake.notify_all();
    m_thread.Stop();
    Lock lock(m_mutex);
    m_window = nullptr;
    m_callbacks = {};
    m_connected = m_ready = m_undocked = false;
    m_readyDue.reset();
    m_readyWord = kReadyVideo;
    m_readyDelay = kDefaultReadyDelayMs;
    m_mode = {};
    m_acc = {};
    m_volume = 0;
    m_shuffle = m_repeat = m_speed = m_playState = 0;
    m_queue.clear();
    m_current = kNoIndex;
    m_elapsed = 0;
    m_refused.clear();
    m_journal.clear();
    m_artSize.reset();
    m_resolvedAt.reset();
    m_resume = {};
    m_pndrWindow = nullptr;
    m_pndrIds = {};
    m_connectFunction = 0;
    m_pandora.Reset();
}

// The folder set by SetFolder wins over the one mapped to the port; an empty answer means that
// there is no player folder.
std::string DockedPlayer::FolderLocked() {
    if (!m_folder.empty()) return m_folder;
    const auto path = os::PortPath("IPD1:");
    return path ? *path : std::string();
}

bool DockedPlayer::Present() {
    Lock lock(m_mutex);
    const std::string folder = FolderLocked();
    // With an error code the directory test does not throw; a folder that cannot be examined
    // counts as absent.
    std::error_code ec;
    return !m_undocked && !folder.empty() && std::filesystem::is_directory(folder, ec);
}

// Only the cached list is dropped here; the library of the new folder is read at the next Reload.
void DockedPlayer::SetFolder(const std::string& folder) {
    Lock lock(m_mutex);
    m_folder = folder;
    m_resolvedAt.reset();
}

// Reads the library and the Pandora data again. The cached list goes first because it was resolved
// from the old library. Takes the lock itself, so it must not be called with the lock held.
bool DockedPlayer::Reload(std::string* error) {
    Lock lock(m_mutex);
    const std::string folder = FolderLocked();
    m_resolvedAt.reset();
    if (folder.empty()) {
        m_library = PlayerLibrary{};
        m_pandora.Load("", error);
        return m_library.Parse("", error);
    }
    // The Pandora data is read only after the library has loaded, so error tells of the first
    // failure.
    return m_library.Load(folder, error) && m_pandora.Load(folder, error);
}

// ---------------------------------------------------------------------------------------------
// Messages and the thread

void DockedPlayer::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Before Initialize and after Reset there is no window, and the message is silently dropped.
    // The message argument is an index into the registered ids, not a window message number.
    if (!m_window || message >= kDockMessageCount) return;
    win::PostMessage(m_window, m_ids[message], wParam, lParam);
}

void DockedPlayer::PostPndr(uint32_t index, uintptr_t wParam, intptr_t lParam) {
    if (!m_pndrWindow || index >= kPndrMessageCount) return;
    win::PostMessage(m_pndrWindow, m_pndrIds.ids[index], wParam, lParam);
}

void DockedPlayer::Journal(std::string entry) {
    // Keeps the newest 4096 entries, so a long run cannot grow the journal without end.
    if (m_journal.size() >= 4096) m_journal.pop_front();
    m_journal.push_back(std::move(entry));
}

// Records the call before deciding, so the journal also shows calls that are then refused. The
// name must be the one given to the `refuse` control line.
bool DockedPlayer::Refused(const char* name) {
    Journal(name);
    return m_refused.count(name) != 0;
}

// The wake-up is sent even when the thread already runs: it may be asleep in the quiet state and
// has to look at the changed state.
void DockedPlayer::EnsureThreadLocked() {
    if (!m_thread.Running())
        m_thread.Start([this](std::stop_token stop) { ThreadBody(stop); }, os::WorkerThread::Priority::Normal,
                       "docked-player");
    m_wake.notify_all();
}

// The lock is held throughout except inside the waits, so a step sees and changes the state as a
// whole.
void DockedPlayer::ThreadBody(std::stop_token stop) {
    Lock lock(m_mutex);
    while (!stop.stop_requested()) {
        StepLocked(os::TickCount());
        // With no player connected nothing is timed: sleep until a connect (or the stop) wakes us.
        if (QuietLocked())
            m_wake.wait(lock, [&] { return stop.stop_requested() || !QuietLocked(); });
        else
            m_wake.wait_for(lock, kClockLook);
    }
}

// True when no deadline can come due. Whatever adds a new timed activity has to be counted here,
// or the thread sleeps past it, and has to wake the thread when it begins.
bool DockedPlayer::QuietLocked() const {
    return !m_connected && !m_readyDue && !m_pandora.Running() && m_playState != 1;
}

void DockedPlayer::StepLocked(uint32_t now) {
    // The deadline is cleared first, so one connect gives one ready message.
    if (m_readyDue && Due(now, *m_readyDue)) {
        m_readyDue.reset();
        // A Pandora connect reports Pandora mode (bit 2) when the application is there.
        uint32_t word = m_readyWord & ~4u;
        // The configured word cannot set bit 2 itself. A word of 5 on an ordinary connect is
        // posted as 1; a word of 1 on a Pandora connect with the application there is posted as 5.
        if (m_connectFunction == 1 && m_pandora.Present()) word |= 4u;
        // Bit 0 decides whether later calls are accepted. A configured word without it still posts
        // the message, but the player stays not ready.
        m_ready = (word & 1u) != 0;
        Post(kDockReady, word, 0);
    }
    m_pandora.Step(now);
    // Only state 1 counts time; stopped (0), paused (2) and seeking (3 and 4) leave the elapsed
    // seconds as they are.
    if (m_playState != 1 || m_current == kNoIndex || m_current >= m_queue.size()) return;
    if (!Due(now, m_secondDue)) return;
    // Counted from now and not from the old deadline, so a delayed thread does not catch up with a
    // burst of notices.
    m_secondDue = now + kSecondMs;
    const uint16_t seconds = m_library.Tracks()[m_queue[m_current]].seconds;
    // The full length is never reported as elapsed: a 3-second track posts 1 and 2, and the third
    // second moves on to the next track.
    if (m_elapsed + 1u >= seconds) {
        if (m_current + 1u < m_queue.size()) {
            ++m_current;
            m_elapsed = 0;
            PostTrackLocked();
        } else {
            // At the end of the queue the last track stays current at time 0, so a play command
            // starts that track again.
            m_playState = 0;
            m_elapsed = 0;
            Post(kDockDeviceNotice, 2, 0);
        }
        return;
    }
    ++m_elapsed;
    // Elapsed seconds go in the low 16 bits and the length above them: 5 of 200 seconds gives 200
    // * 65536 + 5 = 13107205.
    Post(kDockDeviceNotice, 0, static_cast<intptr_t>(m_elapsed | static_cast<uint32_t>(seconds) << 16));
}

// Puts the current track's picture, or the test pattern when a size is set, into the artwork
// fields. They are cleared first, so after a failure GetAlbumArtDatas refuses instead of giving
// the previous track's picture.
bool DockedPlayer::LoadArtworkLocked() {
    m_artWidth = m_artHeight = 0;
    m_artPixels.clear();
    if (m_artSize) {
        m_artWidth = m_artSize->first;
        m_artHeight = m_artSize->second;
        // Computed in 64 bits because 65535 x 65535 x 4 does not fit 32. A size beyond the buffer
        // is still announced, but without pixels, so fetching it is refused.
        if (uint64_t{m_artWidth} * m_artHeight * 4 <= kAlbumArtBufferSize)
            Pattern(m_artWidth, m_artHeight, &m_artPixels);
        return m_artWidth != 0 || m_artHeight != 0;
    }
    // Also catches the no-index marker while the queue is empty.
    if (m_current >= m_queue.size()) return false;
    const std::string& file = m_library.Tracks()[m_queue[m_current]].artwork;
    if (file.empty()) return false;
    std::ifstream in(FolderLocked() + "/" + file, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> bytes;
    // One byte more than the limit is asked for, so that a file of exactly 4194304 bytes passes
    // and a longer one is recognized without reading it whole.
    bytes.resize(kMaxArtFileBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (bytes.size() > kMaxArtFileBytes) return false;
    gdi::PngPicture picture;
    // The decoder's limit is in pixels, hence the division by the 4 bytes of each.
    if (!gdi::DecodePng32(bytes, kAlbumArtBufferSize / 4, &picture)) return false;
    m_artWidth = picture.width;
    m_artHeight = picture.height;
    m_artPixels = std::move(picture.pixels);
    return true;
}

// Needs a valid m_current, which the callers check. The pixels are in place before the artwork
// message goes out, so the receiver can fetch them as soon as it arrives.
void DockedPlayer::PostTrackLocked() {
    const PlayerTrack& t = m_library.Tracks()[m_queue[m_current]];
    const uint32_t media = t.kind == PlayerTrack::Kind::Video ? 1 : 0;
    // The queue index is in the low 16 bits and the media kind above: the video at index 3 gives
    // 0x10003.
    Post(kDockDeviceNotice, 1, static_cast<intptr_t>(m_current | media << 16));
    if (LoadArtworkLocked())
        Post(kDockArtwork, 1, static_cast<intptr_t>((m_artWidth & 0xFFFF) | (m_artHeight & 0xFFFF) << 16));
    else
        Post(kDockArtwork, 0, 0);
}

// Replaces the queue and plays from index, which the caller has checked against tracks. The order
// of messages is track, artwork, then play state 1.
void DockedPlayer::StartLocked(const std::vector<uint32_t>& tracks, uint16_t index) {
    m_queue = tracks;
    m_current = index;
    m_elapsed = 0;
    m_playState = 1;
    m_secondDue = os::TickCount() + kSecondMs;
    PostTrackLocked();
    Post(kDockDeviceNotice, 2, 1);
    EnsureThreadLocked();
}

// ---------------------------------------------------------------------------------------------
// The library's calls

int DockedPlayer::Initialize(win::WindowHandle window, const uint32_t* ids,
                             const IpodCallbackFunctions* callbacks) {
    {
        // The lock covers only the registration, because Reload below takes it again.
        Lock lock(m_mutex);
        Journal("iPodDockingInitialize");
        if (!window || !ids || !callbacks) return 1;
        m_window = window;
        std::copy(ids, ids + kDockMessageCount, m_ids);
        // The record is copied, so the caller's own need not outlive the call; the functions it
        // points to must.
        m_callbacks = *callbacks;
        EnsureThreadLocked();
    }
    std::string error;
    if (Reload(&error)) return 0;
    // The player is refused as a whole; say why, as the dock command does.
    std::fprintf(stderr, "TK58: docked player refused: %s\n", error.c_str());
    return 1;
}

int DockedPlayer::Connect(const uint8_t* acc, const uint8_t* mode) {
    Lock lock(m_mutex);
    if (Refused("OniPodConnect") || !acc || !mode) return 1;
    const std::string folder = FolderLocked();
    std::error_code ec;
    // The folder is tested at each connect, so one that has disappeared since the load is noticed
    // here.
    if (m_undocked || folder.empty() || !std::filesystem::is_directory(folder, ec)) return 1;
    m_acc = AccInfo::Decode(acc);
    m_mode = SelectedMode::Decode(mode);
    m_connectFunction = m_mode.functionType;
    m_pandora.Stop();
    // The host's callback runs with the lock held, so library calls from other threads wait until
    // it returns.
    if (m_callbacks.fetchResume) m_callbacks.fetchResume(m_resume.data());
    m_connected = true;
    m_ready = false;
    // Success here only means that the connect was accepted. Calls that need readiness are refused
    // until the delay ends, and connecting again starts the delay afresh.
    m_readyDue = os::TickCount() + m_readyDelay;
    EnsureThreadLocked();
    return 0;
}

// Ends playback without posting anything; the queue and the current index are kept.
int DockedPlayer::Disconnect() {
    Lock lock(m_mutex);
    if (Refused("OniPodDisconnect")) return 1;
    m_connected = m_ready = false;
    m_readyDue.reset();
    m_playState = 0;
    m_pandora.Stop();
    return 0;
}

// Reads the refusal set directly, so these calls leave no journal entry. Function type 1 is ready
// only after a connect with type 1, type 0 after any connect, and other types never.
int DockedPlayer::IsReady(uint8_t functionType) {
    Lock lock(m_mutex);
    if (m_refused.count("IsiPodReady")) return 1;
    if (functionType == 1) return m_connected && m_ready && m_connectFunction == 1 ? 0 : 1;
    return m_connected && m_ready && functionType == 0 ? 0 : 1;
}

int DockedPlayer::SelectControlMode(const uint8_t* mode) {
    Lock lock(m_mutex);
    if (Refused("SelectControlMode") || !mode || !m_ready) return 1;
    const SelectedMode m = SelectedMode::Decode(mode);
    // Checked before m_mode is assigned, so a mode out of range leaves the old one in force.
    if (m.controlMode > 3 || m.mediaType > 1) return 1;
    m_mode = m;
    Journal("mode " + std::to_string(m.mediaType) + " " + std::to_string(m.controlMode) + " " +
            std::to_string(m.functionType) + " " + std::to_string(m.rearSeat));
    if (m.functionType == 1) {
        // The Pandora application answers on its own messages, not with a switch.
        if (m.controlMode == 3)
            m_pandora.Stop();
        else if (m_pandora.Present())
            m_pandora.Start(os::TickCount());
        else
            return 1;
        EnsureThreadLocked();
        return 0;
    }
    // Media type in the low half, control mode above: media 1 with mode 2 gives 0x20001. The
    // current play state goes along as the second value.
    Post(kDockSwitchFinished,
         static_cast<uintptr_t>(m.mediaType | static_cast<uint32_t>(m.controlMode) << 16), m_playState);
    return 0;
}

int DockedPlayer::DoPlayerControl(uint8_t command) {
    Lock lock(m_mutex);
    if (Refused("DoPlayerControl") || !m_ready || m_queue.empty()) return 1;
    Journal("control " + std::to_string(command));
    switch (command) {
        case 1:  // play / pause
            // Pauses only from play; from stop, pause or either seek it goes to play.
            m_playState = m_playState == 1 ? 2 : 1;
            // Starts a full new second; the old deadline passed during the pause and would count
            // one at once.
            m_secondDue = os::TickCount() + kSecondMs;
            Post(kDockDeviceNotice, 2, m_playState);
            return 0;
        case 2:  // stop
            // The elapsed time is kept, so a following play command goes on from there.
            m_playState = 0;
            Post(kDockDeviceNotice, 2, 0);
            return 0;
        case 3:  // next
        case 4:  // previous
            // At either end of the queue the index stays, and the same track is announced again
            // from time 0. The play state does not change.
            if (command == 3 && m_current + 1u < m_queue.size()) ++m_current;
            if (command == 4 && m_current > 0) --m_current;
            m_elapsed = 0;
            PostTrackLocked();
            return 0;
        case 5:  // fast forward
        case 6:  // rewind
            // Seeking from any other state is accepted but does nothing.
            if (m_playState != 1 && m_playState != 2) return 0;
            m_playState = command == 5 ? 3 : 4;
            Post(kDockDeviceNotice, 2, m_playState);
            return 0;
        case 7:  // end of seek: play on from where the seek stopped
            if (m_playState != 3 && m_playState != 4) return 0;
            m_playState = 1;
            m_secondDue = os::TickCount() + kSecondMs;
            Post(kDockDeviceNotice, 2, m_playState);
            return 0;
        default:
            // Command 0 is accepted without effect; unknown commands are refused.
            return command == 0 ? 0 : 1;
    }
}

// Journals the call, then acts as DoPlayerControl, which can also be refused under its own name.
// The media type is recorded but does not change the result.
int DockedPlayer::DoSimpleControl(uint8_t command, uint8_t media) {
    {
        Lock lock(m_mutex);
        Journal("simple " + std::to_string(command) + " " + std::to_string(media));
        if (m_refused.count("DoSimpleControl")) return 1;
    }
    // Called after the lock is released, since DoPlayerControl takes it itself.
    return DoPlayerControl(command);
}

// Takes the field by reference so that its value is read only once the lock is held.
int DockedPlayer::GetByte(const char* name, const uint8_t& field, uint8_t* out) {
    Lock lock(m_mutex);
    if (Refused(name) || !out || !m_ready) return 1;
    *out = field;
    return 0;
}

// Values from 0 to max are stored; a larger one is refused and not clipped.
int DockedPlayer::SetByte(const char* name, uint8_t& field, uint8_t value, uint8_t max) {
    Lock lock(m_mutex);
    if (Refused(name) || !m_ready || value > max) return 1;
    field = value;
    return 0;
}

int DockedPlayer::GetCurrentPlayingTrackInfo(uint8_t* info, uint16_t* count) {
    Lock lock(m_mutex);
    if (Refused("GetCurrentPlayingTrackInfo") || !info || !count || !m_ready) return 1;
    PlayingTrackInfo p;
    // With nothing queued the caller still gets a success, with a default record and a count of 0.
    if (m_current < m_queue.size()) {
        const PlayerTrack& t = m_library.Tracks()[m_queue[m_current]];
        p.texts = {t.title, t.artist, t.album, t.genre};
        p.elapsed = m_elapsed;
        p.total = t.seconds;
        p.index = m_current;
    }
    const auto bytes = p.Encode();
    std::copy(bytes.begin(), bytes.end(), info);
    *count = static_cast<uint16_t>(m_queue.size());
    return 0;
}

int DockedPlayer::SetAudioVolume(uint16_t volume) {
    Lock lock(m_mutex);
    if (Refused("SetiPodAudioVolume")) return 1;
    m_volume = volume;
    return 0;
}

int DockedPlayer::GetAlbumArtDatas(uint8_t* buffer, uint32_t size) {
    Lock lock(m_mutex);
    if (Refused("GetAlbumArtDatas") || !buffer) return 1;
    // Empty pixels stand for no artwork as well as for an announced size too large to hold.
    if (m_artPixels.empty() || m_artPixels.size() > size) return 1;
    std::copy(m_artPixels.begin(), m_artPixels.end(), buffer);
    return 0;
}

int DockedPlayer::SaveiTunesTagging(uint8_t source, uint8_t count) {
    Lock lock(m_mutex);
    if (Refused("SaveiTunesTagging") || !m_ready || source > 1) return 1;
    Journal("tag " + std::to_string(source) + " " + std::to_string(count));
    return 0;
}

// Gives the list named by the attribute, or null when the library has none. The pointer leads to
// m_resolved, so it is good only under the lock and until the next list is resolved. Consecutive
// calls for the same list, as when a host pages through it, reuse the kept result.
const PlayerList* DockedPlayer::ResolveLocked(const ItemAttribute& list) {
    const auto key = list.Encode();
    if (m_resolvedAt && *m_resolvedAt == key) return &m_resolved;
    if (list.category == kPlaybackCategory) {
        // The playback list is never kept: it changes with what plays.
        m_resolvedAt.reset();
        m_resolved = {};
        for (uint32_t id : m_queue) {
            const PlayerTrack& t = m_library.Tracks()[id];
            m_resolved.items.push_back({t.title, t.album, t.artist});
        }
        // The tracks follow the queue's order, so a position in this list is also a queue index.
        m_resolved.tracks = m_queue;
        m_resolvedAlphabet = PlayerLibrary::AlphabetFlags(m_resolved);
        return &m_resolved;
    }
    auto resolved = m_library.Resolve(list);
    // Returns before touching the cache, so the previously kept list still matches its key.
    if (!resolved) return nullptr;
    m_resolved = std::move(*resolved);
    m_resolvedAlphabet = PlayerLibrary::AlphabetFlags(m_resolved);
    m_resolvedAt = key;
    return &m_resolved;
}

int DockedPlayer::GetListItemCount(const uint8_t* list, uint16_t* count, char16_t* title) {
    Lock lock(m_mutex);
    if (Refused("GetListItemCount") || !list || !count || !m_ready) return 1;
    const ItemAttribute a = ItemAttribute::Decode(list);
    const PlayerList* l = ResolveLocked(a);
    if (!l) return 1;
    *count = static_cast<uint16_t>(std::min<size_t>(l->items.size(), kNoIndex - 1));
    if (title) {
        // A long title is cut to leave room for the closing zero.
        const size_t n = std::min(l->title.size(), kPlayerTextChars - 1);
        std::copy(l->title.begin(), l->title.begin() + static_cast<ptrdiff_t>(n), title);
        title[n] = 0;
    }
    Post(kDockAlphabet, a.category == kPlaybackCategory ? 2 : 1, static_cast<intptr_t>(m_resolvedAlphabet));
    return 0;
}

int DockedPlayer::GetListItems(const uint8_t* list, uint16_t first, uint16_t count, uint8_t* const* items,
                               uint16_t* read, uint32_t* alphabet) {
    Lock lock(m_mutex);
    if (Refused("GetListItems") || !list || !items || !read || !m_ready) return 1;
    const ItemAttribute a = ItemAttribute::Decode(list);
    const PlayerList* l = ResolveLocked(a);
    if (!l || first >= l->items.size()) return 1;
    // For a list of 25 items, first 20 and count 10 give 5 records. A first at or past the end was
    // refused above.
    const size_t n = std::min<size_t>(count, l->items.size() - first);
    for (size_t i = 0; i < n; ++i) {
        IpodTrack t;
        t.texts = l->items[first + i];
        t.EncodeInto(items[i]);
    }
    *read = static_cast<uint16_t>(n);
    if (alphabet) *alphabet = m_resolvedAlphabet;
    return 0;
}

int DockedPlayer::SelectListItemToPlay(const uint8_t* list, uint16_t index) {
    Lock lock(m_mutex);
    if (Refused("SelectListItemToPlay") || !list || !m_ready) return 1;
    const ItemAttribute a = ItemAttribute::Decode(list);
    const PlayerList* l = ResolveLocked(a);
    // Compared with the tracks and not the items, because a list may hold entries that are not
    // themselves playable.
    if (!l || l->tracks.empty() || index >= l->tracks.size()) return 1;
    Journal("play " + std::to_string(a.category) + " " + std::to_string(a.level) + " " +
            std::to_string(index));
    const std::vector<uint32_t> tracks = l->tracks;
    // The whole list becomes the queue, so next and previous move through the list that the user
    // picked from.
    StartLocked(tracks, index);
    return 0;
}

// Finds the first item whose first text begins with the given text, ignoring case. Empty text
// matches the first item, if there is one.
int DockedPlayer::SearchListItem(const uint8_t* list, const char16_t* text, uint16_t* found) {
    Lock lock(m_mutex);
    if (Refused("SearchListItem") || !list || !text || !found || !m_ready) return 1;
    const PlayerList* l = ResolveLocked(ItemAttribute::Decode(list));
    if (!l) return 1;
    const std::u16string_view want(text, std::char_traits<char16_t>::length(text));
    *found = kNoIndex;
    for (size_t i = 0; i < l->items.size() && i < kNoIndex; ++i) {
        const std::u16string& name = l->items[i][0];
        if (name.size() >= want.size() &&
            os::EqualsNoCase(std::u16string_view(name).substr(0, want.size()), want)) {
            *found = static_cast<uint16_t>(i);
            break;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Control lines

void DockedPlayer::DockLocked(bool docked) {
    // Set before anything else, so that a connect is refused from here on even though the folder
    // still exists.
    m_undocked = !docked;
    if (!docked && m_connected) {
        // The player keeps where it was, as a real one does, through the host's callback.
        m_resume = {static_cast<uint8_t>(m_current & 0xFF),
                    static_cast<uint8_t>(m_current >> 8),
                    static_cast<uint8_t>(m_elapsed & 0xFF),
                    static_cast<uint8_t>(m_elapsed >> 8),
                    m_playState,
                    0};
        if (m_callbacks.storeResume) m_callbacks.storeResume(m_resume.data());
        m_connected = m_ready = false;
        m_readyDue.reset();
        m_playState = 0;
        m_pandora.Stop();
        Post(kDockNotReady, 0, 0);
    }
    static const uint32_t insertMessage = win::RegisterWindowMessage(u"iPodInsertMessage");
    // The main window is told of each dock and undock line, even when nothing was connected. A
    // message that could not be registered is 0 and is not posted.
    if (win::WindowHandle main = win::GetMainWindow(); main && insertMessage)
        win::PostMessage(main, insertMessage, docked ? 1 : 0, 0);
}

std::string DockedPlayer::StatusLocked() {
    std::ostringstream s;
    std::error_code ec;
    const std::string folder = FolderLocked();
    const bool docked = !m_undocked && !folder.empty() && std::filesystem::is_directory(folder, ec);
    // The byte fields are widened to int because a stream would print them as characters. A
    // missing current track shows as -1.
    s << "ok docked=" << docked << " connected=" << m_connected << " ready=" << m_ready
      << " name=" << Quoted(m_acc.name) << " manufacturer=" << Quoted(m_acc.manufacturer)
      << " model=" << Quoted(m_acc.model) << " id=" << Quoted(m_acc.identifier)
      << " capabilities=" << m_acc.capabilities << " media=" << int{m_mode.mediaType}
      << " control=" << int{m_mode.controlMode} << " function=" << int{m_mode.functionType}
      << " rear=" << int{m_mode.rearSeat} << " volume=" << m_volume << " state=" << int{m_playState}
      << " track=" << (m_current == kNoIndex ? -1 : int{m_current}) << " time=" << m_elapsed
      << " songs=" << m_library.SongCount();
    return s.str();
}

// Runs one control line and gives its answer, beginning with "ok" or "error" for the lines handled
// here. A known word with wrong arguments matches no branch and falls through to the Pandora
// commands and then to the error at the end.
std::string DockedPlayer::Command(std::string_view line) {
    const auto w = Words(line);
    if (w.empty()) return "error empty line";
    Lock lock(m_mutex);
    uint32_t a = 0, b = 0, c = 0;
    if (w[0] == "dock" && w.size() == 1) {
        // Reload takes the lock itself. If it fails, the docked state is left as it was and the
        // main window hears nothing.
        lock.unlock();
        std::string error;
        if (!Reload(&error)) return "error " + error;
        lock.lock();
        DockLocked(true);
        return "ok";
    }
    if (w[0] == "undock" && w.size() == 1) {
        DockLocked(false);
        return "ok";
    }
    if (w[0] == "status" && w.size() == 1) return StatusLocked();
    if (w[0] == "journal" && w.size() == 1) {
        std::string out = "ok";
        for (const std::string& e : m_journal) out += " " + e;
        return out;
    }
    if (w[0] == "next" && w.size() == 1) {
        // Unlike the library's next command, this one fails at the end of the queue, and it does
        // not need a ready player.
        if (m_queue.empty() || m_current + 1u >= m_queue.size()) return "error nothing next";
        ++m_current;
        m_elapsed = 0;
        PostTrackLocked();
        return "ok";
    }
    if (w[0] == "ready" && w.size() == 2 && Number(w[1], &a)) {
        // Used when a connect's delay ends, so a player that is already ready is not affected.
        m_readyWord = a;
        return "ok";
    }
    if (w[0] == "ready-delay" && w.size() == 2 && Number(w[1], &a)) {
        m_readyDelay = a;
        return "ok";
    }
    if (w[0] == "artwork-size" && w.size() == 2 && w[1] == "file") {
        m_artSize.reset();
        return "ok";
    }
    // Both sizes are held to 16 bits because the artwork message packs them into one 32-bit value.
    if (w[0] == "artwork-size" && w.size() == 3 && Number(w[1], &a) && Number(w[2], &b) && a <= 0xFFFF &&
        b <= 0xFFFF) {
        m_artSize = std::make_pair(a, b);
        // Announces the current track again, so that the new size reaches the window without a
        // track change.
        if (m_current < m_queue.size()) PostTrackLocked();
        return "ok";
    }
    // Takes the name that the call journals, such as OniPodConnect, without the CoreApi_ prefix.
    // Unknown names are accepted and have no effect.
    if ((w[0] == "refuse" || w[0] == "accept") && w.size() == 2) {
        if (w[0] == "refuse")
            m_refused.insert(std::string(w[1]));
        else
            m_refused.erase(std::string(w[1]));
        return "ok";
    }
    if (w[0] == "tag" && w.size() == 4 && Number(w[1], &a) && Number(w[2], &b) && Number(w[3], &c) &&
        a <= 0xFFFF && b <= 0xFF) {
        // For `tag 5 2 9` the first value is 5 + 2 * 65536 = 0x20005 and the second is 9.
        Post(kDockTagging, a | b << 16, static_cast<intptr_t>(c));
        return "ok";
    }
    // Asked last, so the player's own commands win over Pandora ones of the same name. An empty
    // answer means that the words were not recognized.
    if (std::string answer = m_pandora.Command(w); !answer.empty()) return answer;
    return "error unknown command";
}

// ---------------------------------------------------------------------------------------------
// The Pandora side

int DockedPlayer::PndrInitialize(win::WindowHandle window, const uint8_t* messages) {
    Lock lock(m_mutex);
    Journal("PndrInitialize");
    if (!window || !messages) return 1;
    m_pndrWindow = window;
    m_pndrIds = PndrMessages::Decode(messages);
    return 0;
}

// The common gate of the Pandora calls: journals the name, refuses when told to or not ready, and
// runs call with the lock held. Since call finishes before this returns, the callers' lambdas may
// capture their arguments by reference.
int DockedPlayer::PndrCall(const char* name, const std::function<int()>& call) {
    Lock lock(m_mutex);
    if (Refused(name) || !m_ready) return 1;
    return call();
}

int DockedPlayer::GetPndrStationCount(uint16_t* count) {
    return PndrCall("GetPndrStationCount", [&] { return m_pandora.GetStationCount(count); });
}

int DockedPlayer::GetPndrStationOrder(uint8_t* order) {
    return PndrCall("GetPndrStationOrder", [&] { return m_pandora.GetStationOrder(order); });
}

int DockedPlayer::SetPndrStationOrder(uint8_t order) {
    return PndrCall("SetPndrStationOrder", [&] { return m_pandora.SetStationOrder(order); });
}

int DockedPlayer::GetPndrStationItems(uint16_t first, uint16_t count, uint8_t* const* stations, uint16_t* read) {
    return PndrCall("GetPndrStationItems", [&] { return m_pandora.GetStationItems(first, count, stations, read); });
}

int DockedPlayer::GetPndrPlayingTrackInfo(uint8_t* track, uint8_t* station) {
    return PndrCall("GetPndrPlayingTrackInfo", [&] { return m_pandora.GetPlayingTrackInfo(track, station); });
}

int DockedPlayer::DoPndrEventControl(uint8_t event, uint32_t value) {
    return PndrCall("DoPndrEventControl", [&] { return m_pandora.DoEventControl(event, value); });
}

int DockedPlayer::PndrCreateNewStation(uint8_t kind) {
    return PndrCall("PndrCreateNewStation", [&] { return m_pandora.CreateNewStation(kind); });
}

int DockedPlayer::GetPndrAlbumArtDatas(uint8_t* buffer, uint32_t* length) {
    // The folder is looked up inside the lambda because FolderLocked needs the lock that PndrCall
    // takes.
    return PndrCall("GetPndrAlbumArtDatas", [&] { return m_pandora.GetAlbumArtDatas(FolderLocked(), buffer, length); });
}

}  // namespace platform::docking
