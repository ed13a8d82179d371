/*
 * Simulates the Pandora application of the docked player: it reads stations and tracks from a text
 * description, plays them against a clock value the caller passes in, and answers the library's
 * queries. The parsed description is kept apart from a working copy that a session may change, and
 * Reset restores that copy. Start opens a session and Step then advances it, while changes are
 * reported through the post and journal callbacks. The library's calls answer 0 on success and 1
 * on refusal, which includes every call made while no session runs. Nothing here takes a lock, so
 * the caller must serialise the calls.
 */
#include "platform/docking/pandora_app.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/docking/docking_records.h"
#include "platform/gdi/png_reader.h"
#include "platform/os/utf16.h"

namespace platform::docking {
namespace {

constexpr uint32_t kSecondMs = 1000;
constexpr uint32_t kMaxArtFileBytes = 4u << 20;
constexpr uint32_t kMaxArtPixels = 4096u * 4096u;

// Compares through the signed difference so that the 32-bit millisecond clock may wrap: now 5 and
// due 0xFFFFFFFB differ by 10, which counts as due. This holds while the two lie less than 2^31 ms
// apart.
bool Due(uint32_t now, uint32_t due) {
    return static_cast<int32_t>(now - due) >= 0;
}

// Empty fields are kept, so two tabs in a row give an empty field between them and an empty line
// gives one empty field. The result therefore has at least one entry, and its views point into the
// caller's text.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (true) {
        const size_t tab = line.find('\t', at);
        out.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos) break;
        at = tab + 1;
    }
    return out;
}

// Accepts only a whole field of decimal digits: "12x" fails because the end is not reached, and
// 4294967296 fails as out of range. *out is written only on success.
bool Number(std::string_view s, uint32_t max, uint32_t* out) {
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v > max) return false;
    *out = v;
    return true;
}

}  // namespace

// Collects into a local list and installs it only after the last line, so a refused description
// leaves the earlier stations and session state untouched.
bool PandoraApp::Parse(std::string_view text, std::string* error) {
    std::vector<Station> stations;
    size_t number = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "pandora.txt line " + std::to_string(number) + ": " + why;
        return false;
    };
    size_t at = 0;
    // The last line sets the position to size + 1, which ends the loop. Text that ends in a
    // newline yields one more empty line, which is skipped below.
    while (at <= text.size()) {
        const size_t nl = text.find('\n', at);
        std::string_view line =
            text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        at = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        const auto f = Fields(line);
        uint32_t a = 0, b = 0, c = 0;
        // The field count is tested before f[1] and f[2] are touched. A station line with a bad
        // name, count or number falls through to the "not an item" failure.
        if (f[0] == "station" && f.size() == 3 && !f[1].empty() && Number(f[2], 255, &a)) {
            if (stations.size() >= kPndrMaxStations) return fail("more than 100 stations");
            Station s;
            s.name = os::FromUtf8(f[1]);
            s.flags = static_cast<uint8_t>(a);
            // The index is the position in the description and stays with the station when Ordered
            // sorts by name.
            s.index = static_cast<uint16_t>(stations.size());
            stations.push_back(std::move(s));
            continue;
        }
        if (f[0] == "track" && f.size() == 8 && Number(f[4], 0xFFFF, &a) && Number(f[5], 2, &b) &&
            Number(f[6], 7, &c)) {
            // Tracks belong to the station line above them, so back() below needs at least one
            // station.
            if (stations.empty()) return fail("a track before any station");
            Track t{os::FromUtf8(f[1]),
                    os::FromUtf8(f[2]),
                    os::FromUtf8(f[3]),
                    static_cast<uint16_t>(a),
                    static_cast<uint8_t>(b),
                    static_cast<uint8_t>(c),
                    f[7] == "-" ? std::string() : std::string(f[7])};
            // GetAlbumArtDatas appends this name to the folder path, so a name with a slash, or
            // ".." itself, is refused here.
            if (t.artwork.find('/') != std::string::npos || t.artwork == "..")
                return fail("an artwork outside the folder");
            stations.back().tracks.push_back(std::move(t));
            continue;
        }
        return fail("not an item");
    }
    m_described = std::move(stations);
    m_installed = true;
    // Must follow the move above, because Reset copies m_described into the working stations. It
    // also ends a running session.
    Reset();
    return true;
}

bool PandoraApp::Load(const std::string& folder, std::string* error) {
    std::ifstream in;
    if (!folder.empty()) in.open(folder + "/pandora.txt", std::ios::binary);
    // A missing file, or an empty folder name, is no error: it means that the application is not
    // installed, so the answer is still true.
    if (!in.is_open()) {
        m_installed = false;
        m_described.clear();
        Reset();
        return true;
    }
    std::ostringstream s;
    s << in.rdbuf();
    // Cleared first because Parse sets it again only on success; after a refused description the
    // application counts as not installed.
    m_installed = false;
    return Parse(s.str(), error);
}

void PandoraApp::Reset() {
    // Ratings and created stations change only m_stations, so this copy discards them. The
    // control-line settings (enabled, list available, artwork length) are not touched and survive
    // a Reset.
    m_stations = m_described;
    m_running = false;
    m_order = 0;
    m_status = 0;
    m_station = 0;
    m_track = 0;
    m_elapsed = 0;
    m_userFlags = 0;
}

// The pointers refer into m_stations and are good only until that vector changes, so use them
// within one call. Order 1 sorts by name, with equal names staying in index order; otherwise the
// stations keep index order.
std::vector<const PandoraApp::Station*> PandoraApp::Ordered() const {
    std::vector<const Station*> out;
    for (const Station& s : m_stations) out.push_back(&s);
    if (m_order == 1)
        std::stable_sort(out.begin(), out.end(),
                         [](const Station* a, const Station* b) { return a->name < b->name; });
    return out;
}

// Null when there is no station or the current one has no tracks; callers rely on this check
// before they index either vector.
const PandoraApp::Track* PandoraApp::PlayingTrack() const {
    if (m_station >= m_stations.size()) return nullptr;
    const auto& tracks = m_stations[m_station].tracks;
    return m_track < tracks.size() ? &tracks[m_track] : nullptr;
}

// Set m_track before calling this. The elapsed time and user flags are cleared ahead of the
// message, so a query made in answer to it sees the new track from its start.
void PandoraApp::PostTrack() {
    m_elapsed = 0;
    m_userFlags = 0;
    m_post(kPndrTrack, 1, 0);
}

// The state is set before the first message, because the queries a program makes in answer would
// be refused while m_running is false. Status is 1 when there is a track to play and 2 when there
// is none. The station and track positions are left as they are.
void PandoraApp::Start(uint32_t now) {
    m_running = true;
    m_status = PlayingTrack() ? 1 : 2;
    m_secondDue = now + kSecondMs;
    m_post(kPndrConnection, 1, 0);
    m_post(kPndrPlayStatus, m_status, 0);
    m_post(kPndrStationMsg, m_station, static_cast<intptr_t>(m_stations.size()));
    m_post(kPndrStationList, m_listAvailable ? 1 : 0, m_order);
    PostTrack();
    m_post(kPndrMessage5, 0, 0);
}

// Counts at most one second a call, and only in status 1. The next second is measured from now,
// not from the missed time: due at 1000 but called at 1300, the next falls at 2300.
void PandoraApp::Step(uint32_t now) {
    if (!m_running || m_status != 1 || !Due(now, m_secondDue)) return;
    m_secondDue = now + kSecondMs;
    const Track* t = PlayingTrack();
    if (!t) return;
    // The last second is not reported: a track of 3 seconds posts times 1 and 2, and the third
    // tick moves to the next track. After the last track the first follows, so a station with one
    // track repeats it.
    if (m_elapsed + 1u >= t->seconds) {
        m_track = (m_track + 1) % m_stations[m_station].tracks.size();
        PostTrack();
        return;
    }
    ++m_elapsed;
    m_post(kPndrTime, m_elapsed, t->seconds);
}

int PandoraApp::GetStationCount(uint16_t* count) {
    if (!m_running || !count) return 1;
    *count = static_cast<uint16_t>(m_stations.size());
    return 0;
}

int PandoraApp::GetStationOrder(uint8_t* order) {
    if (!m_running || !order) return 1;
    *order = m_order;
    return 0;
}

int PandoraApp::SetStationOrder(uint8_t order) {
    if (!m_running || order > 1) return 1;
    m_order = order;
    m_journal("pndr-order " + std::to_string(order));
    // Posted even when the order is unchanged. Only the listing order changes; m_station still
    // refers to the unsorted list, so the playing station stays the same.
    m_post(kPndrStationList, m_listAvailable ? 1 : 0, m_order);
    return 0;
}

int PandoraApp::GetStationItems(uint16_t first, uint16_t count, uint8_t* const* stations, uint16_t* read) {
    if (!m_running || !stations || !read || !m_listAvailable) return 1;
    const auto ordered = Ordered();
    if (first >= ordered.size()) return 1;
    // Cannot underflow, since first was checked above. With 5 stations, first 3 and count 10, n is
    // 2, and only the first two record pointers are used.
    const size_t n = std::min<size_t>(count, ordered.size() - first);
    for (size_t i = 0; i < n; ++i) {
        const Station& s = *ordered[first + i];
        PndrStation r;
        r.name = s.name;
        r.index = s.index;
        r.flags = s.flags;
        r.EncodeInto(stations[i]);
    }
    *read = static_cast<uint16_t>(n);
    return 0;
}

int PandoraApp::GetPlayingTrackInfo(uint8_t* track, uint8_t* station) {
    if (!m_running || !track || !station) return 1;
    const Track* t = PlayingTrack();
    if (!t) return 1;
    PndrTrackInfo info;
    info.duration = t->seconds;
    info.elapsed = m_elapsed;
    info.rating = t->rating;
    info.trackFlags = t->flags;
    info.userFlags = m_userFlags;
    info.texts = {t->title, t->artist, t->album};
    const auto tb = info.Encode();
    std::copy(tb.begin(), tb.end(), track);
    // In range because PlayingTrack found a track in this station.
    const Station& s = m_stations[m_station];
    PndrStation r;
    r.name = s.name;
    r.index = s.index;
    r.flags = s.flags;
    r.EncodeInto(station);
    return 0;
}

int PandoraApp::DoEventControl(uint8_t event, uint32_t value) {
    if (!m_running || event < 1 || event > 9) return 1;
    // Journalled before the event is carried out, so a rating refused below for want of a track
    // still appears in the journal.
    m_journal("pndr-event " + std::to_string(event) + " " + std::to_string(value));
    switch (event) {
        case 1:
        case 2:
            m_status = event;
            m_post(kPndrPlayStatus, m_status, 0);
            return 0;
        case 3:
            // Without the check for tracks the remainder would divide by zero. The status is not
            // changed, so a skip while paused stays paused.
            if (m_station < m_stations.size() && !m_stations[m_station].tracks.empty()) {
                m_track = (m_track + 1) % m_stations[m_station].tracks.size();
                PostTrack();
            }
            return 0;
        case 4:
        case 5: {
            if (m_station >= m_stations.size() || m_track >= m_stations[m_station].tracks.size()) return 1;
            // Event 4 gives rating 1 and event 5 gives rating 2. It is stored on the working
            // track, so GetPlayingTrackInfo reports it until the next Reset.
            const uint8_t rating = static_cast<uint8_t>(event - 3);
            m_stations[m_station].tracks[m_track].rating = rating;
            m_post(kPndrTip, 3, rating);
            return 0;
        }
        case 7:
            m_post(kPndrTip, 1, 1);
            return 0;
        case 8:
            m_post(kPndrTip, 2, 1);
            return 0;
        // Events 6 and 9 end here: they are journalled and succeed without any other effect.
        default:
            return 0;
    }
}

int PandoraApp::CreateNewStation(uint8_t kind) {
    if (!m_running || m_stations.size() >= kPndrMaxStations) return 1;
    Station s;
    // Taken before the station is added, so the index is the new last position while the name
    // counts from one: with 4 stations the new one has index 4 and the name "New Station 5".
    s.index = static_cast<uint16_t>(m_stations.size());
    s.name = os::FromUtf8("New Station " + std::to_string(s.index + 1));
    // The new station gets a copy of the current station's tracks so that it has something to
    // play. Playback itself stays where it is.
    if (m_station < m_stations.size()) s.tracks = m_stations[m_station].tracks;
    m_stations.push_back(std::move(s));
    m_journal("pndr-create " + std::to_string(kind));
    m_post(kPndrStationMsg, m_station, static_cast<intptr_t>(m_stations.size()));
    m_post(kPndrStationList, m_listAvailable ? 1 : 0, m_order);
    return 0;
}

int PandoraApp::GetAlbumArtDatas(const std::string& folder, uint8_t* buffer, uint32_t* length) {
    if (!m_running || !buffer || !length) return 1;
    const Track* t = PlayingTrack();
    if (!t || t->artwork.empty()) return 1;
    std::ifstream in(folder + "/" + t->artwork, std::ios::binary);
    if (!in) return 1;
    // One byte more than the limit, so that a file of exactly 4 MiB passes while a longer one
    // fills the extra byte and is refused.
    std::vector<uint8_t> bytes(kMaxArtFileBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (bytes.size() > kMaxArtFileBytes) return 1;
    gdi::PngPicture picture;
    if (!gdi::DecodePng32(bytes, kMaxArtPixels, &picture) || picture.width == 0 || picture.height == 0)
        return 1;
    // Fitted by stretching, nearest pixel: the buffer always holds 200 x 200.
    for (uint32_t y = 0; y < kPndrArtSide; ++y)
        for (uint32_t x = 0; x < kPndrArtSide; ++x) {
            // Rounds down, so the result stays below the picture's width: for a width of 500, x =
            // 199 gives 497. A narrower picture repeats pixels: for a width of 100, x = 0 and 1
            // both give 0.
            const size_t sx = static_cast<size_t>(x) * picture.width / kPndrArtSide;
            const size_t sy = static_cast<size_t>(y) * picture.height / kPndrArtSide;
            const uint8_t* from = picture.pixels.data() + (sy * picture.width + sx) * 4;
            std::copy(from, from + 4, buffer + (static_cast<size_t>(y) * kPndrArtSide + x) * 4);
        }
    *length = m_artLengthSet ? m_artLength : static_cast<uint32_t>(kPndrAlbumArtSize);
    return 0;
}

// Expects at least one word, since w[0] is read at once. An empty answer means that no command
// here matched, which includes a pndr- or album-art-length line with bad arguments.
std::string PandoraApp::Command(const std::vector<std::string_view>& w) {
    uint32_t a = 0, b = 0;
    const auto onOff = [&](bool* field) {
        if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return false;
        *field = w[1] == "on";
        return true;
    };
    if (w[0] == "pandora") {
        if (!onOff(&m_enabled)) return "error pandora on|off";
        // Ends the session without a connection message, unlike pndr-end. Switching on again does
        // not start one.
        if (!m_enabled) m_running = false;
        return "ok";
    }
    if (w[0] == "stations") {
        if (!onOff(&m_listAvailable)) return "error stations on|off";
        // While no session runs only the setting changes; Start reports it later.
        if (m_running) m_post(kPndrStationList, m_listAvailable ? 1 : 0, m_order);
        return "ok";
    }
    if (w[0] == "pndr-end" && w.size() == 1) {
        m_running = false;
        m_post(kPndrConnection, 2, 0);
        return "ok";
    }
    if (w[0] == "pndr-status" && w.size() == 2 && Number(w[1], 255, &a)) {
        // Any byte is taken, but Step counts time only in status 1, so every other value freezes
        // playback.
        m_status = static_cast<uint8_t>(a);
        m_post(kPndrPlayStatus, m_status, 0);
        return "ok";
    }
    if (w[0] == "pndr-tip" && w.size() == 3 && Number(w[1], 255, &a) && Number(w[2], 255, &b)) {
        m_post(kPndrTip, a, static_cast<intptr_t>(b));
        return "ok";
    }
    if (w[0] == "album-art-length" && w.size() == 2 && w[1] == "true") {
        m_artLengthSet = false;
        return "ok";
    }
    if (w[0] == "album-art-length" && w.size() == 2 && Number(w[1], 0xFFFFFFFFu, &a)) {
        // Changes only the length that GetAlbumArtDatas reports; the picture is still written in
        // full. The word "true" brings back the real size.
        m_artLengthSet = true;
        m_artLength = a;
        return "ok";
    }
    return {};
}

}  // namespace platform::docking
