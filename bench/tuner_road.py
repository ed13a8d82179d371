#!/usr/bin/env python3
"""The tuner road, measured: from the console's "call OnRadioKey 3 0 0" (seek up) to the "msg" line of
5702 that carries the new frequency, over many presses.

    python3 bench/tuner_road.py [--presses 200] [--bin build/bin]

The simulated MCU lands every seek at once (seek time 0), so what is measured is the head unit's own
road: the key request through the MCU send queue and the protocol tick, the report back through the
receive step and CRadioData, and the tuner view's 100 ms update. Each press waits a random part of
the update period first, so that the presses do not lock onto the update's phase. The figures are set
against the sum of the periods on that road (10 ms protocol tick + 100 ms view update = 110 ms).
"""

import argparse
import os
import sys
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(SOURCE_DIR / "tests" / "e2e"))

from console_road import print_figures, time_commands  # noqa: E402
os.environ.setdefault("TK58_SOURCE_DIR", str(SOURCE_DIR))

TICK_MS = 10
VIEW_UPDATE_MS = 100
MSG_FREQ = 5702


def next_station(tuner, stations) -> int:
    on_air = sorted(s.freq for s in stations if not s.am)
    ahead = [f for f in on_air if f > tuner.freq]
    return (ahead or on_air)[0]


def measure(presses: int, program: Path) -> list[float]:
    import tk58
    from mcu_tuner import STATIONS

    with tk58.Session(program=program, seek_time=0.0) as s:
        s.mcu.wait_frame(9, b"\x03", timeout=tk58.TIMEOUT)
        s.tk.call_ok("RegisteMsgElement", MSG_FREQ, tk58.Element("RadioFreq"))
        since = s.tk.mark()
        s.mcu.report_source(5)
        s.mcu.report_tuner()
        s.tk.wait_msg(id=MSG_FREQ, since=since)

        def step():
            khz = next_station(s.mcu.tuner, STATIONS) * 10
            return "call OnRadioKey 3 0 0", lambda line: line.startswith(f"msg @RadioFreq {MSG_FREQ} {khz} ")

        samples = time_commands(s, presses, VIEW_UPDATE_MS, step)
    return samples


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--presses", type=int, default=200)
    parser.add_argument("--bin", type=Path, default=SOURCE_DIR / "build" / "bin", help="folder of TK58")
    args = parser.parse_args(argv)
    samples = measure(args.presses, args.bin / "TK58")
    budget = TICK_MS + VIEW_UPDATE_MS
    print_figures(f"tuner road, {len(samples)} presses (call OnRadioKey 3 0 0 -> msg {MSG_FREQ}):", samples)
    print(f"  periods on the road: {TICK_MS} ms tick + {VIEW_UPDATE_MS} ms view update = {budget} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
