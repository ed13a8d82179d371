"""TK58 with the simulated MCU and the simulated phones (sim/bt) on "COM5:": the Bluetooth library is
loaded, answers the home menu and ends with the program; the same without the library and with a
library that lacks one entry point.
"""

import shutil
import tempfile
import unittest
from pathlib import Path

import tk58

INIT_REQUEST = 0
BT_AUDIO = 24


def program_folder(library: Path | None) -> tuple[tempfile.TemporaryDirectory, Path]:
    """A copy of the program folder with `library` as its Bluetooth.so (none when None)."""
    folder = tempfile.TemporaryDirectory(prefix="tk58-bt-")
    base = Path(folder.name)
    for item in tk58.BIN_DIR.iterdir():
        if item.is_file() and item.name != "Bluetooth.so":
            shutil.copy2(item, base / item.name)
    if library is not None:
        shutil.copy2(library, base / "Bluetooth.so")
    return folder, base / "TK58"


class BluetoothTest(unittest.TestCase):
    def check_program(self, program: Path) -> None:
        with tk58.Session(program=program, peers=("mcu", "bt")) as s:
            s.mcu.wait_frame(INIT_REQUEST)
            # No phone is connected: Bluetooth audio cannot be opened.
            result = s.tk.call("GetDeviceValid", BT_AUDIO, 0)
            self.assertEqual((result.status, result.value), ("ok", 0))
            self.assertEqual(s.close(), 0)  # read thread and library thread joined

    def test_with_the_library(self):
        self.assertTrue((tk58.BIN_DIR / "Bluetooth.so").is_file())
        self.check_program(tk58.PROGRAM)

    def test_without_the_library(self):
        folder, program = program_folder(None)
        self.addCleanup(folder.cleanup)
        self.check_program(program)

    def test_with_one_name_missing(self):
        fake = tk58.BIN_DIR.parent / "tests" / "fake_bluetooth" / "no_GetServiceSupport" / "Bluetooth.so"
        self.assertTrue(fake.is_file(), fake)
        folder, program = program_folder(fake)
        self.addCleanup(folder.cleanup)
        self.check_program(program)


if __name__ == "__main__":
    unittest.main()
