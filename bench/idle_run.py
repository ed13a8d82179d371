#!/usr/bin/env python3
"""Whole-program measurement: TK58 idle against the simulated MCU.

Starts the simulated MCU and TK58 (the build's program folder, a fresh device root), waits for the
start-up exchange, then lets the program idle and reads from /proc the CPU time it used per second of
wall time and its peak resident memory. Run by hand after a build:

    python3 bench/idle_run.py [--seconds 20] [--runs 3]

Goals: under 1 % of one core and under 30 MiB.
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
import tk58  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
CPU_GOAL = 1.0  # percent of one core
MEMORY_GOAL = 30.0  # MiB


def cpu_seconds(pid: int) -> float:
    # utime and stime are fields 14 and 15; the command name (field 2) may hold blanks, so split
    # after its closing parenthesis.
    stat = Path(f"/proc/{pid}/stat").read_text()
    fields = stat[stat.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def peak_resident_mib(pid: int) -> float:
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024
    raise RuntimeError("no VmHWM in /proc status")


def one_run(seconds: float) -> tuple[float, float]:
    with tk58.Session() as s:
        s.mcu.wait_frame(3, timeout=tk58.TIMEOUT)  # the head unit's status report ends the exchange
        s.root.wait_log(r"SystemStart\(\)\.")
        time.sleep(1.0)  # let the exchange's tail settle
        pid = s.tk._proc.pid
        cpu0, wall0 = cpu_seconds(pid), time.monotonic()
        time.sleep(seconds)
        cpu1, wall1 = cpu_seconds(pid), time.monotonic()
        peak = peak_resident_mib(pid)
        if s.close() != 0:
            raise RuntimeError("TK58 did not end cleanly")
    return 100.0 * (cpu1 - cpu0) / (wall1 - wall0), peak


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    if not tk58.PROGRAM.exists():
        print(f"idle_run: {tk58.PROGRAM} is missing; build first (make build)", file=sys.stderr)
        return 1
    cpu, mem = [], []
    for i in range(args.runs):
        c, m = one_run(args.seconds)
        cpu.append(c)
        mem.append(m)
        print(f"run {i + 1}: {c:.3f} % of one core, peak resident {m:.1f} MiB", flush=True)
    c, m = statistics.median(cpu), statistics.median(mem)
    print(f"median over {args.runs} runs of {args.seconds:g} s idle: {c:.3f} % of one core "
          f"(goal < {CPU_GOAL:g} %), peak resident {m:.1f} MiB (goal < {MEMORY_GOAL:g} MiB)")
    return 0 if c < CPU_GOAL and m < MEMORY_GOAL else 3


if __name__ == "__main__":
    sys.exit(main())
