#pragma once
// The simulated player's library: what a docked player holds, read from the description file
// "player.txt" of its folder. One item a line, fields separated by tabs, UTF-8:
//
//   song      TITLE ARTIST ALBUM GENRE COMPOSER SECONDS ARTWORK   (ARTWORK a PNG file of the folder, or -)
//   playlist  NAME SONGS                                          (song numbers from 0, comma-separated)
//   podcast   SHOW EPISODE SECONDS
//   audiobook TITLE SECONDS
//   video     KIND TITLE SECONDS                                  (KIND 0 to 4)
//
// Blank lines and lines starting with '#' are skipped. The file is read strictly: any other line
// refuses the whole file, with its number. Lists keep file order and are never sorted.
//
// Lists by category and level (index[k] the item chosen at level k):
//   0 playlists > songs;  1 artists > albums > songs;  2 albums > songs;
//   3 genres > artists > albums > songs;  4 composers > albums > songs;  5 podcasts > episodes;
//   6 audiobooks;  7 songs;  8 (level 1, index[0] the kind) videos;  9 the playback list.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/docking/docking_records.h"

namespace platform::docking {

struct PlayerTrack {
    enum class Kind : uint8_t { Song, Episode, Audiobook, Video };
    Kind kind = Kind::Song;
    std::u16string title;
    std::u16string artist;  // show, for an episode
    std::u16string album;
    std::u16string genre;
    std::u16string composer;
    uint16_t seconds = 0;
    std::string artwork;  // file name in the folder; empty for none
    uint8_t videoKind = 0;
};

// One resolved list: its items' three texts, and the tracks that play when an item is picked (empty
// for a list of groups).
struct PlayerList {
    std::vector<std::array<std::u16string, 3>> items;
    std::vector<uint32_t> tracks;  // per item, when the list plays
    std::u16string title;
};

class PlayerLibrary {
public:
    // Reads text as a description; false with "line N: reason" in error.
    bool Parse(std::string_view text, std::string* error);
    // Reads DIR/player.txt; a folder without one is an empty library.
    bool Load(const std::string& folder, std::string* error);

    const std::vector<PlayerTrack>& Tracks() const { return m_tracks; }
    size_t SongCount() const { return m_songs.size(); }
    // The list at an address (the playback list comes from the player); nothing for a bad address.
    std::optional<PlayerList> Resolve(const ItemAttribute& list) const;
    // Bit k set when an item's first text starts with letter 'A' + k (bit 26: anything else).
    static uint32_t AlphabetFlags(const PlayerList& list);

private:
    struct Group {
        std::u16string name;
        std::vector<uint32_t> songs;  // track ids in file order
    };
    static std::vector<Group> GroupBy(const std::vector<PlayerTrack>& tracks,
                                      const std::vector<uint32_t>& ids, std::u16string PlayerTrack::*field);
    PlayerList SongList(const std::vector<uint32_t>& ids, std::u16string title) const;
    static PlayerList GroupList(const std::vector<Group>& groups, std::u16string title);

    std::vector<PlayerTrack> m_tracks;
    std::vector<uint32_t> m_songs;
    std::vector<uint32_t> m_audiobooks;
    std::vector<std::vector<uint32_t>> m_videos;  // by kind
    std::vector<Group> m_playlists;
    std::vector<Group> m_podcasts;
    std::vector<Group> m_artists;
    std::vector<Group> m_albums;
    std::vector<Group> m_genres;
    std::vector<Group> m_composers;
};

}  // namespace platform::docking
