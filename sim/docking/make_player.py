#!/usr/bin/env python3
"""Writes a simulated docked player's folder: player.txt (the description the docking library
reads, see platform/docking/player_library.h) and PNG artwork, made with zlib only.

    make_player.py DIR [--songs N] [--artists N] [--albums-per-artist N] [--artwork N] [--art-size W H]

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


def write_player(folder: Path, songs: int = 20, artists: int = 5, albums: int = 2, artwork: int = 1,
                 art_size=(320, 320)) -> Path:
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
    return path


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--songs", type=int, default=20)
    parser.add_argument("--artists", type=int, default=5)
    parser.add_argument("--albums-per-artist", type=int, default=2)
    parser.add_argument("--artwork", type=int, default=1)
    parser.add_argument("--art-size", type=int, nargs=2, default=(320, 320))
    a = parser.parse_args(argv)
    if a.songs < 0 or a.songs > 65000 or a.artists < 1 or a.albums_per_artist < 1:
        parser.error("songs 0 to 65000, at least one artist and album")
    write_player(Path(a.folder), a.songs, a.artists, a.albums_per_artist, a.artwork, tuple(a.art_size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
