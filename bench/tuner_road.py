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
import math
import random
import os
import statistics
import sys
import time
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(SOURCE_DIR / "tests" / "e2e"))
os.environ.setdefault("TK58_SOURCE_DIR", str(SOURCE_DIR))

TICK_MS = 10
VIEW_UPDATE_MS = 100
MSG_FREQ = 5702


def percentile(samples: list[float], p: float) -> float:
    """Nearest-rank percentile."""
    ordered = sorted(samples)
    rank = min(len(ordered), max(1, math.ceil(p / 100 * len(ordered))))
    return ordered[rank - 1]


def next_station(tuner, stations) -> int:
    on_air = sorted(s.freq for s in stations if not s.am)
    ahead = [f for f in on_air if f > tuner.freq]
    return (ahead or on_air)[0]


def measure(presses: int, program: Path) -> list[float]:
    import tk58
    from mcu_tuner import STATIONS

    samples = []
    with tk58.Session(program=program, seek_time=0.0) as s:
        s.mcu.wait_frame(9, b"\x03", timeout=tk58.TIMEOUT)
        s.tk.call_ok("RegisteMsgElement", MSG_FREQ, tk58.Element("RadioFreq"))
        since = s.tk.mark()
        s.mcu.report_source(5)
        s.mcu.report_tuner()
        s.tk.wait_msg(id=MSG_FREQ, since=since)
        rng = random.Random(58)
        for _ in range(presses):
            # A press lands anywhere in the view's update period, not right behind the last message.
            time.sleep(rng.uniform(0, VIEW_UPDATE_MS / 1000))
            khz = next_station(s.mcu.tuner, STATIONS) * 10
            since = s.tk.mark()
            start = time.monotonic()
            s.tk.send("call OnRadioKey 3 0 0")
            s.tk.wait_line(lambda line: line.startswith(f"msg @RadioFreq {MSG_FREQ} {khz} "), since=since)
            samples.append((time.monotonic() - start) * 1000)
    return samples


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--presses", type=int, default=200)
    parser.add_argument("--bin", type=Path, default=SOURCE_DIR / "build" / "bin", help="folder of TK58")
    args = parser.parse_args(argv)
    samples = measure(args.presses, args.bin / "TK58")
    budget = TICK_MS + VIEW_UPDATE_MS
    print(f"tuner road, {len(samples)} presses (call OnRadioKey 3 0 0 -> msg {MSG_FREQ}):")
    print(f"  median {statistics.median(samples):7.1f} ms")
    print(f"  p99    {percentile(samples, 99):7.1f} ms")
    print(f"  min    {min(samples):7.1f} ms   max {max(samples):7.1f} ms")
    print(f"  periods on the road: {TICK_MS} ms tick + {VIEW_UPDATE_MS} ms view update = {budget} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
