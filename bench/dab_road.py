#!/usr/bin/env python3
"""The DAB road, measured: from the console's "call OnDABRadioKey 3 0 0" (next service) to its "msg"
line of 9202, over many commands.

    python3 bench/dab_road.py [--commands 200] [--bin build/bin]

The library tunes inside the call and raises its flag; the view's 100 ms update turns the flag into
9202. Each command waits a random part of the update period first, so that the commands do not lock
onto the update's phase. The figures are set against that period (goal: median under 150 ms, p99
under 250 ms).
"""

import argparse
import os
import sys
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(SOURCE_DIR / "tests" / "e2e"))

from console_road import print_figures, time_commands  # noqa: E402
os.environ.setdefault("TK58_SOURCE_DIR", str(SOURCE_DIR))

VIEW_UPDATE_MS = 100
MSG_SERVICE = 9202


def measure(commands: int, program: Path) -> list[float]:
    import tk58

    with tk58.Session(program=program, peers=("mcu", "modules"), area=1) as s:
        s.mcu.wait_frame(9, b"\x03", timeout=tk58.TIMEOUT)
        s.tk.call_ok("RegisteMsgElement", MSG_SERVICE, tk58.Element("DabService"))
        since = s.tk.mark()
        s.mcu.report_source(20)
        s.tk.wait_line("layout OpenDUIView 20", since=since)
        fits = lambda line: line.startswith(f"msg @DabService {MSG_SERVICE} ")  # noqa: E731
        samples = time_commands(s, commands, VIEW_UPDATE_MS, lambda: ("call OnDABRadioKey 3 0 0", fits))
    return samples


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--commands", type=int, default=200)
    parser.add_argument("--bin", type=Path, default=SOURCE_DIR / "build" / "bin", help="folder of TK58")
    args = parser.parse_args(argv)
    samples = measure(args.commands, args.bin / "TK58")
    print_figures(f"DAB road, {len(samples)} commands (call OnDABRadioKey 3 0 0 -> msg {MSG_SERVICE}):", samples)
    print(f"  against the view's {VIEW_UPDATE_MS} ms update (goal: median < 150 ms, p99 < 250 ms)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
