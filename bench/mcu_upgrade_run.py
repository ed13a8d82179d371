#!/usr/bin/env python3
"""The MCU firmware transfer, measured: a signed 131,072-byte image (1,024 blocks of 128 bytes) sent to
the simulated MCU, from "call UpgradeSoft 1" to the end-of-update key, with the line paced at 115200
baud (10 bits a byte) and unpaced.

    python3 bench/mcu_upgrade_run.py [--bin build/bin] [--unpaced-only]

The bound set against the paced figure: each block leaves on the tick after its answer was dispatched,
two ticks after the send, and its answer is back 142 bytes x 10 bits / 115200 = 12.3 ms after it: about
30 ms a block, 31 s for the image (the line alone would take 12.6 s).
"""

import argparse
import os
import subprocess
import sys
import time
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(SOURCE_DIR / "tests" / "e2e"))
os.environ.setdefault("TK58_SOURCE_DIR", str(SOURCE_DIR))

IMAGE_BYTES = 131072
BLOCKS = IMAGE_BYTES // 128
BOUND_S = BLOCKS * 0.030
LINE_S = BLOCKS * (135 + 7) * 10 / 115200


def image() -> bytes:
    body = bytes((i * 13 + 1) & 0xFF for i in range(IMAGE_BYTES - 1))
    return body + bytes([sum(body) & 0xFF])


def measure(program: Path, baud: int) -> float:
    import tk58

    sign = program.parent / "sign-upgrade"
    with tk58.Session(program=program) as s:
        s.mcu.wait_frame(9, b"\x03", timeout=tk58.TIMEOUT)
        secret = s.root.base / "bench.key"
        public = subprocess.run([sign, "keygen", secret], check=True, capture_output=True, text=True).stdout.strip()
        ini = s.root.path("\\FlashDisk\\TK58\\system.ini")
        ini.write_text(ini.read_text(encoding="utf-8") + f"\n[Upgrade]\nPublicKey={public}\n", encoding="utf-8")
        s.root.write("\\Storage Card\\mcu.bin", image())
        subprocess.run([sign, "sign", secret, s.root.path("\\Storage Card"), "mcu.bin"], check=True)
        s.tk.call("OpenProgram", 74, 1)
        time.sleep(0.5)
        s.mcu.pace(baud)
        mark = s.mcu.mark()
        start = time.monotonic()
        s.tk.send("call UpgradeSoft 1")
        end = s.mcu.wait_frame(12, bytes.fromhex("A3 00 00 00 00"), since=mark, timeout=BOUND_S * 3)
        elapsed = end.t - start
        s.mcu.pace(0)
        taken = {f.data[0] << 8 | f.data[1] for f in s.mcu.frames(21, since=mark)}
        if taken != set(range(BLOCKS)):
            raise SystemExit(f"the MCU took {len(taken)} of {BLOCKS} blocks")
    return elapsed


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", type=Path, default=SOURCE_DIR / "build" / "bin", help="folder of TK58")
    parser.add_argument("--unpaced-only", action="store_true")
    args = parser.parse_args(argv)
    program = args.bin / "TK58"
    unpaced = measure(program, 0)
    print(f"MCU image of {IMAGE_BYTES} bytes ({BLOCKS} blocks of 128)")
    print(f"  unpaced          {unpaced:6.1f} s  ({unpaced / BLOCKS * 1000:5.1f} ms a block)")
    if not args.unpaced_only:
        paced = measure(program, 115200)
        print(f"  115200 baud      {paced:6.1f} s  ({paced / BLOCKS * 1000:5.1f} ms a block)")
        print(f"  bound {BOUND_S:.1f} s (line alone {LINE_S:.1f} s): {paced / BOUND_S * 100 - 100:+.1f} %")
    return 0


if __name__ == "__main__":
    sys.exit(main())
