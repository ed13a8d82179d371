"""The simulated phones (sim/bt) on their line, spoken to as the head unit's module would, and their
control client: pairing and connecting, what is dialled, the player's play/pause key, the audio
profile and refusals of controls that cannot apply.
"""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import time
import tty
import unittest
from pathlib import Path

import sim_path  # noqa: F401

SIM_BT = Path(__file__).resolve().parents[2] / "sim" / "bt"
sys.path.insert(0, str(SIM_BT))
from sim_bt import SimBt  # noqa: E402
from bt_control import control_server  # noqa: E402


class HeadUnitSide:
    """The module's end of the line: writes command lines, reads event lines."""

    def __init__(self, path: str):
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.fd, termios.TCSANOW)
        self.partial = b""

    def close(self) -> None:
        os.close(self.fd)

    def send(self, line: str) -> None:
        os.write(self.fd, line.encode() + b"\n")

    def read_lines(self, until: str, timeout: float = 5.0) -> list[str]:
        """Lines up to and including the first that starts with `until`."""
        lines, deadline = [], time.monotonic() + timeout
        while time.monotonic() < deadline:
            while b"\n" in self.partial:
                raw, self.partial = self.partial.split(b"\n", 1)
                lines.append(raw.decode())
                if lines[-1].startswith(until):
                    return lines
            ready, _, _ = select.select([self.fd], [], [], 0.05)
            if ready:
                self.partial += os.read(self.fd, 4096)
        raise AssertionError(f"no line {until!r}; got {lines}")


class SimBtTest(unittest.TestCase):
    def setUp(self):
        self.bt = SimBt(quiet=True, remote_answer_delay=0.01)
        self.bt.start()
        self.addCleanup(self.bt.stop)
        self.unit = HeadUnitSide(self.bt.pty_path)
        self.addCleanup(self.unit.close)

    def connect(self) -> str:
        phone = self.bt.phones[0]
        self.unit.send(f"PAIR {phone.address}|0000")
        self.assertEqual(self.unit.read_lines("PAIRED"), [f"PAIRED {phone.address}|{phone.name}"])
        self.unit.send(f"CONNECT 1|{phone.address}")
        self.assertEqual(self.unit.read_lines("CONNECTED"), [f"CONNECTED 1|{phone.address}"])
        return phone.address

    def test_dialled_numbers_are_kept_and_the_far_side_answers(self):
        self.unit.send("DIAL 0301234")  # no phone connected yet: nothing happens
        address = self.connect()
        self.assertEqual(address, self.bt.phones[0].address)
        self.unit.send("DIAL 0301234")
        self.assertEqual(self.unit.read_lines("ACTIVE"), ["OUTGOING 0301234|", "ALERTING", "ACTIVE"])
        self.assertEqual(self.bt.dialled, ["0301234"])

    def test_the_play_key_toggles_and_audio_needs_a_connected_phone(self):
        with self.assertRaises(ValueError):
            self.bt.connect_audio()
        address = self.connect()
        self.bt.connect_audio()
        self.assertEqual(self.unit.read_lines("CONNECTED"), [f"CONNECTED 3|{address}"])
        self.bt.set_play_state(2)
        self.assertEqual(self.unit.read_lines("PLAYSTATE"), ["PLAYSTATE 2"])
        for expected in ("PLAYSTATE 1", "PLAYSTATE 2", "PLAYSTATE 1"):
            self.unit.send("AVRCP PLAYPAUSE")
            self.assertEqual(self.unit.read_lines("PLAYSTATE"), [expected])
        self.unit.send("AVRCP STOP")
        self.assertEqual(self.unit.read_lines("PLAYSTATE"), ["PLAYSTATE 0"])
        with self.assertRaises(ValueError):
            self.bt.set_play_state(3)

    def test_control_client_reaches_the_phone(self):
        folder = tempfile.mkdtemp(prefix="sim-bt-")
        self.addCleanup(shutil.rmtree, folder, True)
        socket_path = os.path.join(folder, "ctl")
        server = control_server(self.bt, socket_path)
        server.start()
        self.addCleanup(server.stop)

        def client(*args) -> tuple[int, str]:
            done = subprocess.run([sys.executable, str(SIM_BT / "bt_control.py"), socket_path, *args],
                                  capture_output=True, text=True, timeout=10)
            return done.returncode, done.stdout.strip()

        self.assertEqual(client("audio")[0], 1)  # no phone connected
        self.connect()
        self.assertEqual(client("audio"), (0, "ok"))
        self.unit.read_lines("CONNECTED 3")
        self.assertEqual(client("play", "2"), (0, "ok"))
        self.assertEqual(self.unit.read_lines("PLAYSTATE"), ["PLAYSTATE 2"])
        self.unit.send("DIAL 112")
        self.unit.read_lines("ACTIVE")
        self.assertEqual(client("dialled"), (0, "dialled 112\nok"))


if __name__ == "__main__":
    unittest.main()
