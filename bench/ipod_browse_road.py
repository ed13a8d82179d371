#!/usr/bin/env python3
"""The iPod screen's browsing, measured over the console against a docked player of 20,000 songs:
a page of seven "call GetiPodNameAt" in the songs list at random places, and artist to album to
tracks level by level (the select and the first page of seven names of the new level).

    python3 bench/ipod_browse_road.py [--pages 200] [--walks 40] [--bin build/bin]

Every name read is checked against the player's folder, so a wrong page fails the run. The figures
are set against the layout's 100 ms poll; the goal is under 5 ms a page.
"""

import argparse
import os
import random
import sys
import time
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(SOURCE_DIR / "tests" / "e2e"))
os.environ.setdefault("TK58_SOURCE_DIR", str(SOURCE_DIR))

from console_road import print_figures  # noqa: E402

SONGS = 20000
ARTISTS = 200
ALBUMS = 8  # 12 or 13 songs an album: every level fills a page
PAGE = 7
POLL_MS = 100
SOURCE_IPOD = 16
KIND_IPOD = 2
ARTISTS_BUTTON = 3  # the layout's category button for artists


def song_title(i: int) -> str:
    return f"Song {i:05d}"


def album_songs(artist: int, album: int) -> list[int]:
    return [i for i in range(SONGS) if i % ARTISTS == artist and (i // ARTISTS) % ALBUMS == album]


def wait_until(condition, timeout: float):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if value := condition():
            return value
        time.sleep(0.05)
    raise AssertionError("timed out")


def page(s, first: int, expected) -> float:
    """Reads seven names from `first`; answers the ms it took, after checking each name."""
    start = time.monotonic()
    names = [s.tk.call_ok("GetiPodNameAt", first + k) for k in range(PAGE)]
    took = (time.monotonic() - start) * 1000
    want = [expected(first + k) for k in range(PAGE)]
    if names != want:
        raise AssertionError(f"page at {first}: {names} instead of {want}")
    return took


def measure(pages: int, walks: int, program: Path) -> tuple[list[float], dict[str, list[float]]]:
    import tk58

    rng = random.Random(58)
    with tk58.Session(program=program, player={"songs": SONGS, "artists": ARTISTS,
                                               "albums": ALBUMS}) as s:
        s.mcu.wait_frame(0, timeout=tk58.TIMEOUT)
        s.mcu.set_device_kinds(KIND_IPOD, 0)
        s.tk.call("OpenProgram", SOURCE_IPOD, 1)
        wait_until(lambda: s.tk.call_ok("GetiPodTotalNum") == SONGS, 3 * tk58.TIMEOUT)

        songs = []
        for _ in range(pages):
            time.sleep(rng.uniform(0, POLL_MS / 1000))
            songs.append(page(s, rng.randrange(SONGS - PAGE), song_title))

        levels = {"artists": [], "albums": [], "tracks": []}

        def step(name: str, command, first: int, expected, total: int) -> None:
            time.sleep(rng.uniform(0, POLL_MS / 1000))
            start = time.monotonic()
            if command is not None:
                s.tk.call_ok("SetiPodUIKey", *command)
            took = (time.monotonic() - start) * 1000
            took += page(s, first, expected)
            if s.tk.call_ok("GetiPodTotalNum") != total:
                raise AssertionError(f"{name}: the list has {s.tk.call_ok('GetiPodTotalNum')} items")
            levels[name].append(took)

        for _ in range(walks):
            artist, album = rng.randrange(ARTISTS - PAGE), rng.randrange(ALBUMS)
            step("artists", (11, ARTISTS_BUTTON), 0, lambda k: f"Artist {k:03d}", ARTISTS)
            step("albums", (10, artist), 0, lambda k: f"Album {artist:03d}-{k:02d}", ALBUMS)
            tracks = album_songs(artist, album)
            step("tracks", (10, album), 0,
                 lambda k: song_title(tracks[k]), len(tracks))
    return songs, levels


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pages", type=int, default=200)
    parser.add_argument("--walks", type=int, default=40)
    parser.add_argument("--bin", type=Path, default=SOURCE_DIR / "build" / "bin", help="folder of TK58")
    args = parser.parse_args(argv)
    songs, levels = measure(args.pages, args.walks, args.bin / "TK58")
    print_figures(f"iPod songs list of {SONGS}: a page of {PAGE} GetiPodNameAt, {len(songs)} pages:", songs)
    for name, samples in levels.items():
        print_figures(f"iPod {name} level: the select and a page of {PAGE} names, {len(samples)} walks:",
                      samples)
    print(f"  the layout polls every {POLL_MS} ms; goal under 5 ms a page")
    return 0


if __name__ == "__main__":
    sys.exit(main())
