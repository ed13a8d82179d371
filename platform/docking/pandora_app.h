#pragma once
// The simulated player's Pandora application, described by "pandora.txt" of the player's folder (no
// file: no application). One item a line, fields separated by tabs, UTF-8:
//
//   station  NAME FLAGS                                              (FLAGS 0 to 255)
//   track    TITLE ARTIST ALBUM SECONDS RATING FLAGS ARTWORK          (of the station above; ARTWORK
//                                                                      a PNG file of the folder, or -)
//
// Blank lines and lines starting with '#' are skipped; any other line refuses the whole file. At most
// 100 stations exist. Order 0 lists them as written, order 1 by name.
//
// The application is driven by its owner (DockedPlayer), which holds its lock around every call and
// hands over the functions that post a Pandora message and journal an entry.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/docking/pndr_records.h"

namespace platform::docking {

class PandoraApp {
public:
    using Post = std::function<void(uint32_t index, uintptr_t wParam, intptr_t lParam)>;
    using JournalFn = std::function<void(std::string)>;

    struct Track {
        std::u16string title, artist, album;
        uint16_t seconds = 0;
        uint8_t rating = 0;
        uint8_t flags = 0;
        std::string artwork;  // empty: none
    };
    struct Station {
        std::u16string name;
        uint8_t flags = 0;
        uint16_t index = 0;  // its place as written
        std::vector<Track> tracks;
    };

    PandoraApp(Post post, JournalFn journal) : m_post(std::move(post)), m_journal(std::move(journal)) {}

    // Parses a description; false with "pandora.txt line N: reason".
    bool Parse(std::string_view text, std::string* error);
    // Reads DIR/pandora.txt; without one the application is not installed.
    bool Load(const std::string& folder, std::string* error);
    // Installed and not switched off.
    bool Present() const { return m_installed && m_enabled; }
    const std::vector<Station>& Stations() const { return m_stations; }

    // The player switched to Pandora mode: the opening messages. Stop: it left it.
    void Start(uint32_t now);
    void Stop() { m_running = false; }
    bool Running() const { return m_running; }
    // The time message each second while playing.
    void Step(uint32_t now);
    // Back to the described state (the levers stay).
    void Reset();

    // --- the library's calls (0 on success) ---
    int GetStationCount(uint16_t* count);
    int GetStationOrder(uint8_t* order);
    int SetStationOrder(uint8_t order);
    int GetStationItems(uint16_t first, uint16_t count, uint8_t* const* stations, uint16_t* read);
    int GetPlayingTrackInfo(uint8_t* track, uint8_t* station);
    int DoEventControl(uint8_t event, uint32_t value);
    int CreateNewStation(uint8_t kind);
    // Writes the playing track's art fitted to 200 x 200 (at most 160000 bytes).
    int GetAlbumArtDatas(const std::string& folder, uint8_t* buffer, uint32_t* length);

    // A control line already split into words; empty when it is not one of this application's.
    std::string Command(const std::vector<std::string_view>& words);

private:
    std::vector<const Station*> Ordered() const;
    const Track* PlayingTrack() const;
    void PostTrack();

    Post m_post;
    JournalFn m_journal;
    bool m_installed = false;
    bool m_enabled = true;
    bool m_listAvailable = true;
    std::vector<Station> m_stations;
    std::vector<Station> m_described;
    bool m_running = false;
    uint8_t m_order = 0;
    uint8_t m_status = 0;
    uint16_t m_station = 0;  // the playing station's index
    size_t m_track = 0;
    uint16_t m_elapsed = 0;
    uint8_t m_userFlags = 0;
    uint32_t m_secondDue = 0;
    bool m_artLengthSet = false;
    uint32_t m_artLength = 0;
};

}  // namespace platform::docking
