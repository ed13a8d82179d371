#!/usr/bin/env python3
"""Writes a simulated docked player's folder: player.txt (the description the docking library
reads, see platform/docking/player_library.h) and PNG artwork, made with zlib only.

    make_player.py DIR [--songs N] [--artists N] [--albums-per-artist N] [--artwork N] [--art-size W H]
                       [--stations N] [--station-tracks N]

With --stations N (1 to 100) the player has the Pandora application too: pandora.txt (see
platform/docking/pandora_app.h) with N stations "Station 000" ... written in reverse name order (so that
ordering by name differs from the written order), each with tracks "Station 000 Track 0" ...; station
k's flags are k % 4, track t's flags are 7 except that every third track allows no skip (5).

Songs are spread over artists, albums, genres and composers in a fixed pattern, so a test knows item
i of every list; two playlists, a podcast with episodes, an audiobook and one video of each kind
follow.
"""

import argparse
import struct
import sys
import zlib
from pathlib import Path

GENRES = ("Rock", "Jazz", "Folk", "Blues")
VIDEO_KINDS = 5


def png(width: int, height: int, pixel) -> bytes:
    """An 8-bit RGB PNG; pixel(x, y) answers (r, g, b)."""
    def chunk(kind: bytes, data: bytes) -> bytes:
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(pixel(x, y))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 6))
            + chunk(b"IEND", b""))


def song(i: int, artists: int, albums: int) -> dict:
    artist = i % artists
    album = (i // artists) % albums
    return {
        "title": f"Song {i:05d}",
        "artist": f"Artist {artist:03d}",
        "album": f"Album {artist:03d}-{album:02d}",
        "genre": GENRES[artist % len(GENRES)],
        "composer": f"Composer {artist % 7}",
        "seconds": 120 + i % 180,
    }


def station_name(k: int) -> str:
    return f"Station {k:03d}"


def write_pandora(folder: Path, stations: int, tracks: int, artwork: int) -> Path:
    """Writes pandora.txt; answers its path. Written order: the highest station number first."""
    lines = ["# made by make_player.py"]
    for k in reversed(range(stations)):
        lines.append("\t".join(("station", station_name(k), str(k % 4))))
        for t in range(tracks):
            art = f"art{t % artwork}.png" if artwork else "-"
            flags = 5 if t % 3 == 2 else 7
            lines.append("\t".join(("track", f"{station_name(k)} Track {t}", f"Artist {k:03d}",
                                    f"Album {k:03d}", str(200 + t), "0", str(flags), art)))
    path = folder / "pandora.txt"
    path.write_text("\n".join(lines) + "\n", encoding="utf-8")
    return path


def write_player(folder: Path, songs: int = 20, artists: int = 5, albums: int = 2, artwork: int = 1,
                 art_size=(320, 320), stations: int = 0, station_tracks: int = 3) -> Path:
    """Writes the folder; answers the path of player.txt."""
    folder.mkdir(parents=True, exist_ok=True)
    lines = ["# made by make_player.py"]
    w, h = art_size
    for n in range(artwork):
        (folder / f"art{n}.png").write_bytes(
            png(w, h, lambda x, y, n=n: ((x + n * 40) & 0xFF, y & 0xFF, (x + y) & 0xFF)))
    for i in range(songs):
        s = song(i, artists, albums)
        art = f"art{i % artwork}.png" if artwork else "-"
        lines.append("\t".join(("song", s["title"], s["artist"], s["album"], s["genre"], s["composer"],
                                str(s["seconds"]), art)))
    if songs:
        lines.append("\t".join(("playlist", "Favourites", ",".join(str(i) for i in range(0, songs, 3)))))
        lines.append("\t".join(("playlist", "Recent", ",".join(str(i) for i in range(songs - 1, -1, -5)))))
    for e in range(3):
        lines.append("\t".join(("podcast", "Morning News", f"Episode {e + 1}", str(900 + e))))
    lines.append("\t".join(("audiobook", "The Long Road", "36000")))
    for kind in range(VIDEO_KINDS):
        lines.append("\t".join(("video", str(kind), f"Video {kind}", str(600 + kind))))
    path = folder / "player.txt"
    path.write_text("\n".join(lines) + "\n", encoding="utf-8")
    if stations:
        write_pandora(folder, stations, station_tracks, artwork)
    return path


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--songs", type=int, default=20)
    parser.add_argument("--artists", type=int, default=5)
    parser.add_argument("--albums-per-artist", type=int, default=2)
    parser.add_argument("--artwork", type=int, default=1)
    parser.add_argument("--art-size", type=int, nargs=2, default=(320, 320))
    parser.add_argument("--stations", type=int, default=0)
    parser.add_argument("--station-tracks", type=int, default=3)
    a = parser.parse_args(argv)
    if a.stations < 0 or a.stations > 100 or a.station_tracks < 1:
        parser.error("stations 0 to 100, at least one track a station")
    if a.songs < 0 or a.songs > 65000 or a.artists < 1 or a.albums_per_artist < 1:
        parser.error("songs 0 to 65000, at least one artist and album")
    write_player(Path(a.folder), a.songs, a.artists, a.albums_per_artist, a.artwork, tuple(a.art_size),
                 a.stations, a.station_tracks)
    return 0


if __name__ == "__main__":
    sys.exit(main())
