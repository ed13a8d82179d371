#!/usr/bin/env python3
"""The phone-book search, measured: from the console's "call PhoneBookSearch TEXT 0" to the "msg" line of
7111 that carries the index found, over a 2,000-entry book downloaded from the simulated phone.

    python3 bench/bt_search_road.py [--searches 200] [--bin build/bin]

Each search is the whole name of an entry picked at random, so the library reads the book up to that
entry and the line tells which one it found. Each search waits a random part of the view's update period
first, so that the searches do not lock onto the update's phase. The goal: the 99th percentile under
150 ms; the road holds the 100 ms update of the Bluetooth view.
"""

import argparse
import os
import random
import re
import sys
import time
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(SOURCE_DIR / "tests" / "e2e"))

from console_road import percentile, print_figures, time_commands  # noqa: E402
os.environ.setdefault("TK58_SOURCE_DIR", str(SOURCE_DIR))

BOOK_SIZE = 2000
VIEW_UPDATE_MS = 100
GOAL_P99_MS = 150
MSG_SEARCH = 7111


def wait_until(check, what: str, timeout: float = 20.0) -> None:
    deadline = time.monotonic() + timeout
    while not check():
        if time.monotonic() > deadline:
            raise SystemExit(f"gave up waiting for {what}")
        time.sleep(0.05)


def measure(searches: int, program: Path) -> list[float]:
    import tk58

    with tk58.Session(program=program, peers=("mcu", "bt"), peer_options={"bt": {"book_size": BOOK_SIZE}}) as s:
        tk = s.tk
        s.mcu.wait_frame(0, timeout=tk58.TIMEOUT)
        tk.call_ok("OnBluetoothKey", 1000, 1, 0)
        wait_until(lambda: tk.call_ok("GetBTPowerState") == 1, "the module")
        tk.call_ok("SetViewByID", 15)
        phone = s.bt.phones[0]
        tk.call_ok("OnBluetoothKey", 1047, 0, 0)
        wait_until(lambda: tk.call_ok("GetBTInquiryDeviceTotal") >= 1, "the inquiry")
        tk.call_ok("OnBluetoothKey", 1049, 0, 0)
        wait_until(lambda: tk.call_ok("GetPairListCount") >= 1, "the pairing")
        tk.call_ok("OnBluetoothKey", 1004, 0, 0)
        tk.call_ok("OnBluetoothKey", 1002, 1, 0)
        wait_until(lambda: tk.call_ok("GetBTDevInd") == 1, "the connection")
        tk.call_ok("OnBluetoothKey", 1029, 0, 0)
        tk.call_ok("OnBluetoothKey", 1033, 0, 0)
        wait_until(lambda: tk.call_ok("GetPBCompleted", 0) == 1, "the phone book", timeout=60)
        tk.call_ok("OnBluetoothKey", 1005, 0, 0)
        if tk.call_ok("GetPhoneBookListCount") != BOOK_SIZE:
            raise SystemExit("the phone book is not complete")

        rng = random.Random(25)

        def step():
            entry = rng.randrange(BOOK_SIZE)
            name = phone.book[entry][0]
            first = next(i for i, (n, _) in enumerate(phone.book) if n.lower().startswith(name.lower()))
            pattern = re.compile(rf"^msg @bt {MSG_SEARCH} {first} 0 0$")
            return f'call PhoneBookSearch "{name}" 0', lambda line: bool(pattern.match(line))

        return time_commands(s, searches, VIEW_UPDATE_MS, step)


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--searches", type=int, default=200)
    parser.add_argument("--bin", type=Path, default=SOURCE_DIR / "build" / "bin", help="folder of TK58")
    args = parser.parse_args(argv)
    samples = measure(args.searches, args.bin / "TK58")
    print_figures(f"phone-book search, {len(samples)} searches over {BOOK_SIZE} entries "
                  f"(call PhoneBookSearch -> msg {MSG_SEARCH}):", samples)
    p99 = percentile(samples, 99)
    print(f"  goal: p99 under {GOAL_P99_MS} ms ({'met' if p99 < GOAL_P99_MS else 'missed'}); "
          f"the view's update period is {VIEW_UPDATE_MS} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
