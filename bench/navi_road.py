#!/usr/bin/env python3
"""The camera and navigation roads, measured end to end (TK58, the simulated MCU, sim_navi):

  camera   reverse-gear report (132) at the MCU to "layout OpenDUIView 17"      goal p99 < 150 ms
  start    "call OpenProgram 18 1" to "render suspend", the process start included  goal median < 300 ms
  beep     notice 51 from the navigation program to the beep request at the MCU     goal < 50 ms

    python3 bench/navi_road.py [--count 50] [--bin build/bin]
"""

import argparse
import os
import sys
import time
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(SOURCE_DIR / "tests" / "e2e"))
os.environ.setdefault("TK58_SOURCE_DIR", str(SOURCE_DIR))

from console_road import print_figures  # noqa: E402

TUNER, CAMERA = 5, 17
KEY_REQUEST, BEEP_KEY = 12, 165


def camera_road(s, count: int) -> list[float]:
    s.mcu.set_video_signal(1, True, report=False)
    samples = []
    for _ in range(count):
        since = s.tk.mark()
        start = time.monotonic()
        s.mcu.set_reverse(True)
        s.tk.wait_line(r"^layout OpenDUIView %d " % CAMERA, since=since)
        samples.append((time.monotonic() - start) * 1000)
        since = s.tk.mark()
        s.mcu.set_reverse(False)
        s.tk.wait_line(r"^msg @camera 7800 0 ", since=since)
        since = s.tk.mark()
        s.tk.call_ok("CameraExit")
        s.tk.wait_line(r"^layout OpenDUIView %d " % TUNER, since=since)
    return samples


def start_road(s, count: int) -> tuple[list[float], list[float]]:
    starts, beeps = [], []
    for _ in range(count):
        since = s.tk.mark()
        start = time.monotonic()
        s.tk.send("call OpenProgram 18 1")
        s.tk.wait_line(r"^render suspend$", since=since)
        starts.append((time.monotonic() - start) * 1000)
        s.navi.wait_log(r"^post 3033 18 ")  # ready
        mark = s.mcu.mark()
        start = time.monotonic()
        s.navi.command("notice 51 0")
        s.mcu.wait_frame(KEY_REQUEST, bytes([BEEP_KEY]), prefix=True, since=mark, timeout=10)
        beeps.append((time.monotonic() - start) * 1000)
        since = s.tk.mark()
        s.navi.command("exit")
        s.tk.wait_line(r"^render resume$", since=since)
        # The next start waits until the exit steps ran on the main thread.
        deadline = time.monotonic() + 10
        while s.root.log_text().count("NaviExit()") < len(starts) and time.monotonic() < deadline:
            time.sleep(0.01)
        s.navi.log_path.unlink(missing_ok=True)
    return starts, beeps


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--count", type=int, default=50)
    parser.add_argument("--bin", default=str(SOURCE_DIR / "build" / "bin"))
    args = parser.parse_args()
    os.environ["TK58_BIN_DIR"] = str(Path(args.bin).resolve())
    import tk58

    with tk58.Session(navi=True) as s:
        s.mcu.wait_frame(0)
        s.tk.call_ok("RegisteMsgElement", 7800, tk58.Element("camera"))
        since = s.tk.mark()
        s.mcu.report_source(TUNER)
        s.tk.wait_line(r"^layout OpenDUIView %d 0$" % TUNER, since=since)
        print_figures("reverse gear to the camera screen (goal p99 < 150 ms)", camera_road(s, args.count))
    with tk58.Session(navi=True) as s:
        s.mcu.wait_frame(0)
        since = s.tk.mark()
        s.mcu.report_source(TUNER)
        s.tk.wait_line(r"^layout OpenDUIView %d 0$" % TUNER, since=since)
        starts, beeps = start_road(s, max(5, args.count // 5))
        print_figures("OpenProgram 18 to render suspend, with the start (goal median < 300 ms)", starts)
        print_figures("notice 51 to the beep at the MCU (goal < 50 ms)", beeps)
    return 0


if __name__ == "__main__":
    sys.exit(main())
