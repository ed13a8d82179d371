/*
 * Turns the text of a player description into tracks and lists, then answers list addresses from
 * them. Parse appends each track to one vector, and every list or group holds positions in that
 * vector, so tracks must keep their order once read. Playlists wait until the end of the text,
 * when all songs are known, and the song groupings are built last. Resolve picks a group by the
 * address's indexes and regroups its songs for the deeper levels. A refused text leaves the
 * library empty.
 */
#include "platform/docking/player_library.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/os/utf16.h"

namespace platform::docking {
namespace {

// Kinds run from 0 to 4; the same number sizes m_videos and bounds the kind field, which keeps
// m_videos[k] in range.
constexpr uint8_t kVideoKinds = 5;
constexpr size_t kMaxTracks = 65534;  // list indexes are 16 bits, 0xFFFF meaning none

// Splits at every tab and keeps empty fields, so "song\t\tX" gives three. The result has at least
// one element even for an empty line, which makes f[0] valid in Parse. The views point into the
// caller's text.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    for (;;) {
        const size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos) return fields;
        at = tab + 1;
    }
}

// Accepts plain decimal digits filling the whole field, up to and including max. A sign, a space,
// trailing characters, an empty field or a value beyond 32 bits fails, and then *out keeps its old
// value.
bool Number(std::string_view s, uint32_t max, uint32_t* out) {
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty() || v > max) return false;
    *out = v;
    return true;
}

// A file name of the folder: no separators, not a dot name.
bool PlainFileName(std::string_view s) {
    return !s.empty() && s.find('/') == std::string_view::npos && s.find('\\') == std::string_view::npos &&
           s != "." && s != "..";
}

}  // namespace

// Starts from an empty library, so a second call replaces the first rather than adding to it.
bool PlayerLibrary::Parse(std::string_view text, std::string* error) {
    *this = PlayerLibrary{};
    m_videos.resize(kVideoKinds);
    struct PendingPlaylist {
        std::u16string name;
        std::vector<uint32_t> songs;
        size_t line;
    };
    std::vector<PendingPlaylist> playlists;
    // Holds positions in m_podcasts rather than pointers, since that vector reallocates as shows
    // are added.
    std::unordered_map<std::u16string, size_t> podcastAt;
    size_t number = 0;
    size_t at = 0;
    // Captures the line number by reference, so the message names whatever line it holds at the
    // time of the call. The message is finished before the library is emptied; error may be null.
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        *this = PlayerLibrary{};
        return false;
    };
    // The condition allows at == size so that a text ending in a newline still gets its last,
    // empty line; the end == text.size() tests inside then leave the loop.
    while (at <= text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        // Files with CRLF line ends read the same as LF ones, and a line holding just a CR counts
        // as blank.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') {
            if (end == text.size()) break;
            continue;
        }
        const auto f = Fields(line);
        const std::string_view kind = f[0];
        uint32_t n = 0;
        PlayerTrack t;
        // Tested before the kind is known, so once the limit is reached any further item line is
        // refused, a playlist too.
        if (m_tracks.size() >= kMaxTracks) return fail("too many items");
        if (kind == "song") {
            // The count includes the kind word, hence 8 for 7 fields; the same holds for the other
            // kinds.
            if (f.size() != 8) return fail("a song has 7 fields");
            if (!Number(f[6], 0xFFFF, &n)) return fail("bad seconds");
            t.kind = PlayerTrack::Kind::Song;
            t.title = os::FromUtf8(f[1]);
            t.artist = os::FromUtf8(f[2]);
            t.album = os::FromUtf8(f[3]);
            t.genre = os::FromUtf8(f[4]);
            t.composer = os::FromUtf8(f[5]);
            t.seconds = static_cast<uint16_t>(n);
            if (f[7] != "-") {
                if (!PlainFileName(f[7])) return fail("bad artwork file name");
                t.artwork = std::string(f[7]);
            }
            // The id is the position the track takes at the push_back below the branches, so it
            // must be stored before that push and nothing may be pushed in between.
            m_songs.push_back(static_cast<uint32_t>(m_tracks.size()));
        } else if (kind == "podcast") {
            if (f.size() != 4) return fail("a podcast has 3 fields");
            if (!Number(f[3], 0xFFFF, &n)) return fail("bad seconds");
            t.kind = PlayerTrack::Kind::Episode;
            t.artist = os::FromUtf8(f[1]);
            t.title = os::FromUtf8(f[2]);
            t.seconds = static_cast<uint16_t>(n);
            // Episodes of one show join a single group even when other lines stand between them;
            // the show keeps the place of its first episode.
            auto [it, added] = podcastAt.try_emplace(t.artist, m_podcasts.size());
            if (added) m_podcasts.push_back({t.artist, {}});
            m_podcasts[it->second].songs.push_back(static_cast<uint32_t>(m_tracks.size()));
        } else if (kind == "audiobook") {
            if (f.size() != 3) return fail("an audiobook has 2 fields");
            if (!Number(f[2], 0xFFFF, &n)) return fail("bad seconds");
            t.kind = PlayerTrack::Kind::Audiobook;
            t.title = os::FromUtf8(f[1]);
            t.seconds = static_cast<uint16_t>(n);
            m_audiobooks.push_back(static_cast<uint32_t>(m_tracks.size()));
        } else if (kind == "video") {
            if (f.size() != 4) return fail("a video has 3 fields");
            uint32_t k = 0;
            if (!Number(f[1], kVideoKinds - 1, &k)) return fail("bad video kind");
            if (!Number(f[3], 0xFFFF, &n)) return fail("bad seconds");
            t.kind = PlayerTrack::Kind::Video;
            t.videoKind = static_cast<uint8_t>(k);
            t.title = os::FromUtf8(f[2]);
            t.seconds = static_cast<uint16_t>(n);
            m_videos[k].push_back(static_cast<uint32_t>(m_tracks.size()));
        } else if (kind == "playlist") {
            if (f.size() != 3) return fail("a playlist has 2 fields");
            PendingPlaylist p{os::FromUtf8(f[1]), {}, number};
            std::string_view rest = f[2];
            // An empty field gives an empty playlist. "0,2" reads 0, drops "0,", then reads 2 and
            // stops for want of a comma; "0," is refused because nothing follows the comma.
            // Repeated numbers are kept.
            while (!rest.empty()) {
                const size_t comma = rest.find(',');
                if (!Number(rest.substr(0, comma), 0xFFFF, &n)) return fail("bad song number");
                p.songs.push_back(n);
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
                if (rest.empty()) return fail("bad song number");
            }
            playlists.push_back(std::move(p));
            // A playlist adds no track, so it skips the push_back below and needs its own end
            // test.
            if (end == text.size()) break;
            continue;
        } else {
            return fail("unknown item '" + std::string(kind.substr(0, 32)) + "'");
        }
        m_tracks.push_back(std::move(t));
        if (end == text.size()) break;
    }
    // Playlists name songs by their number among the songs; checked once all songs are known.
    for (const PendingPlaylist& p : playlists) {
        Group g{p.name, {}};
        for (uint32_t s : p.songs) {
            if (s >= m_songs.size()) {
                // The loop has left number at the last line read; it goes back to the playlist's
                // own line for the message.
                number = p.line;
                return fail("playlist '" + os::ToUtf8(p.name) + "' names song " + std::to_string(s));
            }
            // Changes a song number into a track id. With the lines song, podcast, song, song 1 is
            // track 2.
            g.songs.push_back(m_songs[s]);
        }
        m_playlists.push_back(std::move(g));
    }
    // Only songs are grouped, so a podcast's show, though kept in the artist field, does not
    // appear among the artists.
    m_artists = GroupBy(m_tracks, m_songs, &PlayerTrack::artist);
    m_albums = GroupBy(m_tracks, m_songs, &PlayerTrack::album);
    m_genres = GroupBy(m_tracks, m_songs, &PlayerTrack::genre);
    m_composers = GroupBy(m_tracks, m_songs, &PlayerTrack::composer);
    return true;
}

// A missing file counts as success and leaves error untouched.
bool PlayerLibrary::Load(const std::string& folder, std::string* error) {
    std::ifstream in(folder + "/player.txt", std::ios::binary);
    if (!in) {
        *this = PlayerLibrary{};
        // Keeps a list for each kind, so a video address in an empty library gives an empty list
        // instead of a bad address.
        m_videos.resize(kVideoKinds);
        return true;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), error);
}

// Groups appear in the order their names first occur, and ids keep their order within each.
// Artists A, B, A of tracks 0, 1, 2 give A with 0 and 2, then B with 1. Names match exactly, case
// included, and an empty name forms a group too.
std::vector<PlayerLibrary::Group> PlayerLibrary::GroupBy(const std::vector<PlayerTrack>& tracks,
                                                         const std::vector<uint32_t>& ids,
                                                         std::u16string PlayerTrack::*field) {
    std::vector<Group> groups;
    // The keys view the tracks' own strings, which stay put during the call; views into groups
    // would dangle when that vector grows.
    std::unordered_map<std::u16string_view, size_t> at;
    for (uint32_t id : ids) {
        const std::u16string& name = tracks[id].*field;
        auto [it, added] = at.try_emplace(name, groups.size());
        if (added) groups.push_back({name, {}});
        groups[it->second].songs.push_back(id);
    }
    return groups;
}

// Items and tracks run in parallel: item k plays tracks[k]. The texts are title, album, artist, in
// that order.
PlayerList PlayerLibrary::SongList(const std::vector<uint32_t>& ids, std::u16string title) const {
    PlayerList list;
    list.title = std::move(title);
    list.items.reserve(ids.size());
    for (uint32_t id : ids) {
        const PlayerTrack& t = m_tracks[id];
        list.items.push_back({t.title, t.album, t.artist});
    }
    list.tracks = ids;
    return list;
}

// Leaves tracks empty, the sign that picking an item opens another list; callers fill in the
// second text where they want one.
PlayerList PlayerLibrary::GroupList(const std::vector<Group>& groups, std::u16string title) {
    PlayerList list;
    list.title = std::move(title);
    list.items.reserve(groups.size());
    for (const Group& g : groups) list.items.push_back({g.name, {}, {}});
    return list;
}

// The level says how many indexes count: level 2 of category 1 uses index[0] for the artist and
// index[1] for the album. An index past the end gives no list.
std::optional<PlayerList> PlayerLibrary::Resolve(const ItemAttribute& a) const {
    auto pick = [&](const std::vector<Group>& groups, int level) -> const Group* {
        const uint16_t i = a.index[level];
        return i < groups.size() ? &groups[i] : nullptr;
    };
    switch (a.category) {
        case 0:
            if (a.level == 0) return GroupList(m_playlists, u"Playlists");
            if (a.level == 1)
                if (const Group* g = pick(m_playlists, 0)) return SongList(g->songs, g->name);
            return std::nullopt;
        case 1: {
            if (a.level == 0) return GroupList(m_artists, u"Artists");
            const Group* artist = pick(m_artists, 0);
            if (!artist) return std::nullopt;
            // Grouped from this artist's songs alone, so index[1] counts within these albums and
            // not within m_albums.
            const auto albums = GroupBy(m_tracks, artist->songs, &PlayerTrack::album);
            if (a.level == 1) {
                PlayerList list = GroupList(albums, artist->name);
                for (size_t i = 0; i < albums.size(); ++i) list.items[i][1] = artist->name;
                return list;
            }
            if (a.level == 2)
                if (const Group* album = pick(albums, 1)) return SongList(album->songs, album->name);
            return std::nullopt;
        }
        case 2:
            if (a.level == 0) {
                PlayerList list = GroupList(m_albums, u"Albums");
                for (size_t i = 0; i < m_albums.size(); ++i)
                    list.items[i][1] = m_tracks[m_albums[i].songs[0]].artist;
                return list;
            }
            if (a.level == 1)
                if (const Group* g = pick(m_albums, 0)) return SongList(g->songs, g->name);
            return std::nullopt;
        case 3: {
            if (a.level == 0) return GroupList(m_genres, u"Genres");
            const Group* genre = pick(m_genres, 0);
            if (!genre) return std::nullopt;
            const auto artists = GroupBy(m_tracks, genre->songs, &PlayerTrack::artist);
            if (a.level == 1) return GroupList(artists, genre->name);
            // Levels 2 and 3 both need the artist, so it is picked once here; a level above 3
            // falls through to the final nullopt.
            const Group* artist = pick(artists, 1);
            if (!artist) return std::nullopt;
            const auto albums = GroupBy(m_tracks, artist->songs, &PlayerTrack::album);
            if (a.level == 2) {
                PlayerList list = GroupList(albums, artist->name);
                for (size_t i = 0; i < albums.size(); ++i) list.items[i][1] = artist->name;
                return list;
            }
            if (a.level == 3)
                if (const Group* album = pick(albums, 2)) return SongList(album->songs, album->name);
            return std::nullopt;
        }
        case 4: {
            if (a.level == 0) return GroupList(m_composers, u"Composers");
            const Group* composer = pick(m_composers, 0);
            if (!composer) return std::nullopt;
            const auto albums = GroupBy(m_tracks, composer->songs, &PlayerTrack::album);
            if (a.level == 1) {
                PlayerList list = GroupList(albums, composer->name);
                for (size_t i = 0; i < albums.size(); ++i)
                    list.items[i][1] = m_tracks[albums[i].songs[0]].artist;
                return list;
            }
            if (a.level == 2)
                if (const Group* album = pick(albums, 1)) return SongList(album->songs, album->name);
            return std::nullopt;
        }
        case 5:
            if (a.level == 0) return GroupList(m_podcasts, u"Podcasts");
            if (a.level == 1)
                if (const Group* g = pick(m_podcasts, 0)) return SongList(g->songs, g->name);
            return std::nullopt;
        case 6:
            if (a.level == 0) return SongList(m_audiobooks, u"Audiobooks");
            return std::nullopt;
        case 7:
            if (a.level == 0) return SongList(m_songs, u"Songs");
            return std::nullopt;
        case 8:
            // The bound is the actual size because m_videos has no lists at all before loading or
            // after a refused text.
            if (a.level == 1 && a.index[0] < m_videos.size())
                return SongList(m_videos[a.index[0]], u"Videos");
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// Folds a to z onto capitals: "abba" sets bit 0, "Zoo" bit 25, "99" bit 26. Accented letters also
// go to bit 26, and items with an empty first text set nothing.
uint32_t PlayerLibrary::AlphabetFlags(const PlayerList& list) {
    uint32_t flags = 0;
    for (const auto& item : list.items) {
        if (item[0].empty()) continue;
        char16_t c = item[0][0];
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        flags |= c >= u'A' && c <= u'Z' ? 1u << (c - u'A') : 1u << 26;
    }
    return flags;
}

}  // namespace platform::docking
