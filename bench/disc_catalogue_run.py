#!/usr/bin/env python3
"""Whole-program measurement: the largest disc catalogue (511 folders, 5,999 files) read by TK58
from the simulated decoder after the simulated MCU reports the disc source.

Reports the wall time from the source report to the catalogue being ready (the texts request that
ends the reading) and to every name asked for, the requests asked more than once, and the CPU time
TK58 used meanwhile. Run by hand after a build:

    python3 bench/disc_catalogue_run.py [--runs 3]

At the 10 ms tick and the line rate: about 1.6 s to the catalogue (67 structure packets of 250
bytes at 115200 baud) and about 100 s to every name (9 ticks per 6 names).
"""

import argparse
import os
import statistics
import sys
import time
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[1]
os.environ.setdefault("TK58_SOURCE_DIR", str(SOURCE_DIR))
sys.path.insert(0, str(SOURCE_DIR / "tests" / "e2e"))
sys.path.insert(0, str(SOURCE_DIR / "sim" / "mpeg"))
import tk58  # noqa: E402
from sim_mpeg import SimMpeg  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid: int) -> float:
    stat = Path(f"/proc/{pid}/stat").read_text()
    fields = stat[stat.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def one_run() -> dict:
    mpeg = SimMpeg(generate=(511, 5999))
    mpeg.start()
    try:
        with tk58.Session(ports={"COM6:": mpeg.pty_path}) as s:
            s.mcu.wait_frame(0, timeout=tk58.TIMEOUT)
            time.sleep(0.5)
            pid = s.tk._proc.pid
            cpu0 = cpu_seconds(pid)
            t0 = time.monotonic()
            s.mcu.report_source(1)
            mpeg.wait_frame(13, timeout=30)
            ready = time.monotonic() - t0
            every = set(range(5999)) | {6000 + i for i in range(511)}
            while not set(mpeg.name_asks) >= every:
                if time.monotonic() - t0 > 400:
                    raise RuntimeError("names not all asked within 400 s")
                time.sleep(0.2)
            names = time.monotonic() - t0
            cpu = cpu_seconds(pid) - cpu0
            twice = sum(1 for n in mpeg.name_asks.values() if n > 1)
            structure = len(mpeg.frames(15))
            if mpeg.violations:
                raise RuntimeError(f"violations: {mpeg.violations[:5]}")
            return {"ready_s": ready, "names_s": names, "cpu_percent": 100 * cpu / names,
                    "names_asked_twice": twice, "structure_requests": structure}
    finally:
        mpeg.stop()


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=1)
    args = parser.parse_args()
    runs = [one_run() for _ in range(args.runs)]
    for key in runs[0]:
        values = [r[key] for r in runs]
        print(f"{key}: median {statistics.median(values):.3f} (runs: {', '.join(f'{v:.3f}' for v in values)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
