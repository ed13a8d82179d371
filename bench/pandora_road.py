#!/usr/bin/env python3
"""The Pandora station list, measured over the console against a docked player with 100 stations:
"call SetPndrUIKey 9 0" (the station list opened) and a page of seven "call GetPndrListItemName" at a
random place, each round at a random moment of the layout's 100 ms poll.

    python3 bench/pandora_road.py [--rounds 200] [--bin build/bin]

Every name read is checked against the player's stations, so a wrong page fails the run. Goal: under
5 ms median a round.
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

STATIONS = 100
PAGE = 7
POLL_MS = 100
KIND_IPOD = 2
SOURCE_PANDORA = 22
KEY_STATION_LIST = 9


def station(index: int) -> str:
    """The list in the player's own order: the station written last comes first."""
    return f"Station {STATIONS - 1 - index:03d}"


def wait_until(condition, timeout: float):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if value := condition():
            return value
        time.sleep(0.05)
    raise AssertionError("timed out")


def measure(rounds: int, program: Path) -> list[float]:
    import tk58

    rng = random.Random(58)
    with tk58.Session(program=program, player={"songs": 5, "stations": STATIONS}) as s:
        s.mcu.wait_frame(0, timeout=tk58.TIMEOUT)
        s.mcu.set_device_kinds(KIND_IPOD, 0)
        if s.dock.command("dock") != "ok":
            raise AssertionError("the player does not dock")
        wait_until(lambda: s.dock.status()["ready"] == "1", 3 * tk58.TIMEOUT)
        since = s.tk.mark()
        s.mcu.report_source(SOURCE_PANDORA)
        s.tk.wait_line(f"layout OpenDUIView {SOURCE_PANDORA}", since=since)
        wait_until(lambda: s.tk.call_ok("GetPndrConnectState") == 1, 3 * tk58.TIMEOUT)
        s.tk.call_ok("SetPndrUIKey", KEY_STATION_LIST, 0)
        wait_until(lambda: s.tk.call_ok("GetPndrListNum") == STATIONS, 3 * tk58.TIMEOUT)

        samples = []
        for _ in range(rounds):
            time.sleep(rng.uniform(0, POLL_MS / 1000))
            first = rng.randrange(STATIONS - PAGE)
            start = time.monotonic()
            opened = s.tk.call_ok("SetPndrUIKey", KEY_STATION_LIST, 0)
            names = [s.tk.call_ok("GetPndrListItemName", first + k) for k in range(PAGE)]
            samples.append((time.monotonic() - start) * 1000)
            want = [station(first + k) for k in range(PAGE)]
            if opened != 1 or names != want:
                raise AssertionError(f"page at {first}: opened {opened}, {names} instead of {want}")
    return samples


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=200)
    parser.add_argument("--bin", type=Path, default=SOURCE_DIR / "build" / "bin", help="folder of TK58")
    args = parser.parse_args(argv)
    samples = measure(args.rounds, args.bin / "TK58")
    print_figures(f"Pandora station list of {STATIONS}: opened and a page of {PAGE} names, "
                  f"{len(samples)} rounds:", samples)
    print(f"  the layout polls every {POLL_MS} ms; goal under 5 ms median")
    return 0


if __name__ == "__main__":
    sys.exit(main())
