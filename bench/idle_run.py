#!/usr/bin/env python3
"""Whole-program measurement: TK58 idle against every simulated peer of `make run`.

Starts the simulated peers (MCU, Bluetooth, decoder, DVB-T, modules) and TK58 on a fresh device root,
waits for the start-up exchange, brings the program to a scene (the home screen, the tuner screen, a
paused disc) and lets it idle. Beside it runs bench/idle_sleeper, a process that only sleeps 10 ms in
a loop: the floor every figure is divided by, so that the ratios survive a noisy machine. Reads from
/proc, per thread, the CPU time used per second of wall time (the scheduler's nanosecond run time
from task/TID/schedstat, else utime + stime from task/TID/stat) and the wake-ups (voluntary context
switches), and the program's peak resident memory. Run by hand after a build (build/bin and
build/bench):

    python3 bench/idle_run.py [--seconds 20] [--runs 3] [--scene home tuner disc]

Goals: under 0.5 % of one core in total, at most 1.5 times the sleeper's cost for each thread that
wakes, peak resident under 30 MiB.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[1]
os.environ.setdefault("TK58_SOURCE_DIR", str(SOURCE_DIR))
sys.path.insert(0, str(SOURCE_DIR / "tests" / "e2e"))
import tk58  # noqa: E402

SLEEPER = Path(os.environ.get("TK58_BENCH_DIR", tk58.BIN_DIR.parent / "bench")) / "idle_sleeper"
RUN_PEERS = ("mcu", "bt", "mpeg", "dvbt", "modules")  # tools/run's rows
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
CPU_GOAL = 0.5  # percent of one core, all threads
THREAD_GOAL = 1.5  # times the sleeper, each waking thread
MEMORY_GOAL = 30.0  # MiB
WAKING = 20.0  # wake-ups per second from which a thread counts as a periodic one

SOURCE_TUNER, SOURCE_DISC = 5, 1
MPEG_PAUSED = 3  # the decoder's play state for a pause


def thread_sample(pid: int) -> dict[int, tuple[str, float, int]]:
    """tid -> (name, CPU seconds, voluntary context switches) for each thread of pid."""
    out = {}
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            name = (task / "comm").read_text().strip()
            try:
                cpu = int((task / "schedstat").read_text().split()[0]) / 1e9
            except (FileNotFoundError, ValueError, IndexError):
                # utime and stime are fields 14 and 15; the name (field 2) may hold blanks, so split
                # after its closing parenthesis.
                stat = (task / "stat").read_text()
                fields = stat[stat.rindex(")") + 2:].split()
                cpu = (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
            wakes = 0
            for line in (task / "status").read_text().splitlines():
                if line.startswith("voluntary_ctxt_switches:"):
                    wakes = int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            continue  # the thread ended between the listing and the read
        out[int(task.name)] = (name, cpu, wakes)
    return out


def peak_resident_mib(pid: int) -> float:
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024
    raise RuntimeError("no VmHWM in /proc status")


def to_scene(s: tk58.Session, scene: str) -> None:
    """Brings the program to the scene, as the MCU and the decoder would, and waits for its screen."""
    if scene == "home":
        return
    since = s.tk.mark()
    if scene == "tuner":
        s.mcu.report_source(SOURCE_TUNER)
        s.mcu.report_tuner()
        s.tk.wait_line(f"layout OpenDUIView {SOURCE_TUNER}", since=since)
    elif scene == "disc":
        s.mcu.report_source(SOURCE_DISC)
        s.tk.wait_line(f"layout OpenDUIView {SOURCE_DISC}", since=since)
        # The disc plays once the catalogue is read (the time reports start); then the decoder
        # pauses, as its play key would, and reports it.
        s.tk.wait_line(r"^msg @\S+ 5404 ", since=since, timeout=3 * tk58.TIMEOUT)
        with s.mpeg.lock:
            s.mpeg._set_state(MPEG_PAUSED)
    else:
        raise ValueError(scene)


def one_run(scene: str, seconds: float):
    """Per-thread figures {name: (percent of one core, wakes per second)} of TK58 and the sleeper's,
    and the program's peak resident memory."""
    with tk58.Session(peers=RUN_PEERS) as s:
        s.mcu.wait_frame(9, b"\x03", timeout=tk58.TIMEOUT)  # the start-up exchange's last audio group
        s.root.wait_log(r"SystemStart\(\)\.")
        if scene == "disc":
            s.tk.call_ok("RegisteMsgElement", 5404, tk58.Element("disc"))
        to_scene(s, scene)
        time.sleep(2.0)  # let the exchange's tail settle
        sleeper = subprocess.Popen([str(SLEEPER)])
        try:
            time.sleep(0.5)
            pid = s.tk._proc.pid
            a, sa, wall0 = thread_sample(pid), thread_sample(sleeper.pid), time.monotonic()
            time.sleep(seconds)
            b, sb, wall1 = thread_sample(pid), thread_sample(sleeper.pid), time.monotonic()
            peak = peak_resident_mib(pid)
        finally:
            sleeper.terminate()
            sleeper.wait()
        if s.close() != 0:
            raise RuntimeError("TK58 did not end cleanly")
    wall = wall1 - wall0

    def figures(before, after):
        out = {}
        for tid, (name, cpu, wakes) in after.items():
            _, cpu0, wakes0 = before.get(tid, (name, 0.0, 0))
            key = name
            n = 2
            while key in out:  # threads of one name: name, name#2, ...
                key, n = f"{name}#{n}", n + 1
            out[key] = (100.0 * (cpu - cpu0) / wall, (wakes - wakes0) / wall)
        return out

    sleeper_fig = next(iter(figures(sa, sb).values()))
    return figures(a, b), sleeper_fig, peak


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--scene", nargs="+", default=["home", "tuner", "disc"],
                        choices=["home", "tuner", "disc"])
    args = parser.parse_args()
    for path in (tk58.PROGRAM, SLEEPER):
        if not path.exists():
            print(f"idle_run: {path} is missing; build first (make build)", file=sys.stderr)
            return 1
    ok = True
    for scene in args.scene:
        runs = []
        for i in range(args.runs):
            threads, sleeper, peak = one_run(scene, args.seconds)
            total = sum(c for c, _ in threads.values())
            runs.append((threads, sleeper, peak, total))
            print(f"{scene} run {i + 1}: {total:.3f} % of one core (sleeper {sleeper[0]:.4f} %), "
                  f"peak resident {peak:.1f} MiB", flush=True)
        names = sorted({n for r in runs for n in r[0]})
        floor = statistics.median(r[1][0] for r in runs)
        floor_wakes = statistics.median(r[1][1] for r in runs)
        total = statistics.median(r[3] for r in runs)
        peak = statistics.median(r[2] for r in runs)
        print(f"== {scene}: median of {args.runs} runs of {args.seconds:g} s; sleeper {floor:.4f} % "
              f"of one core at {floor_wakes:.0f} wakes/s")
        print(f"   {'thread':<16} {'% core':>8} {'x sleeper':>10} {'wakes/s':>8}")
        worst = 0.0
        for name in names:
            cpu = statistics.median(r[0].get(name, (0.0, 0.0))[0] for r in runs)
            wakes = statistics.median(r[0].get(name, (0.0, 0.0))[1] for r in runs)
            ratio = cpu / floor if floor > 0 else float("inf")
            mark = ""
            if wakes >= WAKING:
                worst = max(worst, ratio)
                mark = " *" if ratio > THREAD_GOAL else ""
            print(f"   {name:<16} {cpu:8.4f} {ratio:10.2f} {wakes:8.1f}{mark}")
        print(f"   total {total:.3f} % of one core = {total / floor:.1f} x sleeper (goal < {CPU_GOAL:g} %); "
              f"worst waking thread {worst:.2f} x sleeper (goal <= {THREAD_GOAL:g}); "
              f"peak resident {peak:.1f} MiB (goal < {MEMORY_GOAL:g} MiB)", flush=True)
        ok = ok and total < CPU_GOAL and worst <= THREAD_GOAL and peak < MEMORY_GOAL
    return 0 if ok else 3


if __name__ == "__main__":
    sys.exit(main())
