"""Touches while the ignition is off: the overlay claims the whole screen from the touch-key driver,
so a touch reaches the UI manager once, by the driver's path; with the ignition back on the claim is
cleared and touches come by the mouse path again.
"""

import re
import time
import unittest

import tk58

DOWN = "<TouchButtonDownProc()> Enter"
UP = "<TouchButtonUpProc()> Enter"


class OverlayTouchTest(tk58.Tk58TestCase):
    def board_wait(self, s, pattern: str) -> None:
        deadline = time.monotonic() + tk58.TIMEOUT
        while not re.search(pattern, s.root.read_text(tk58.BOARD_LOG_FILE)):
            if time.monotonic() > deadline:
                self.fail(f"board log never showed {pattern!r}")
            time.sleep(0.02)

    def wait_count(self, s, text: str, count: int) -> None:
        deadline = time.monotonic() + tk58.TIMEOUT
        while s.root.log_text().count(text) < count:
            if time.monotonic() > deadline:
                self.fail(f"{text!r} seen {s.root.log_text().count(text)} times, wanted {count}")
            time.sleep(0.02)

    def tap(self, s, x: int, y: int) -> None:
        s.tk.touch("down", x, y)
        s.tk.touch("up", x, y)

    def test_ignition_off_hands_touches_to_the_driver_and_on_takes_them_back(self):
        s = self.start_tk58()
        s.mcu.wait_frame(0)
        s.root.wait_log(r"SystemStart\(\)\.\n")
        s.mcu.set_ignition(True)
        s.mcu.set_ignition(False)
        self.board_wait(s, r"Board: DeviceIoControl\(0x230041, 0x55 0 0 800 480\)\r?\n")
        before_down = s.root.log_text().count(DOWN)
        before_up = s.root.log_text().count(UP)
        self.tap(s, 100, 100)
        self.wait_count(s, DOWN, before_down + 1)
        self.wait_count(s, UP, before_up + 1)
        # A command after the tap has run on the main thread: nothing more is on its way.
        s.tk.call("GetRadioArea")
        time.sleep(0.3)
        self.assertEqual(s.root.log_text().count(DOWN), before_down + 1)
        self.assertEqual(s.root.log_text().count(UP), before_up + 1)

        s.mcu.set_ignition(True)
        self.board_wait(s, r"Board: DeviceIoControl\(0x230041, 0xFF 255 255 255 255\)\r?\n")
        self.tap(s, 200, 150)
        self.wait_count(s, DOWN, before_down + 2)
        self.wait_count(s, UP, before_up + 2)
        s.tk.call("GetRadioArea")
        time.sleep(0.3)
        self.assertEqual(s.root.log_text().count(DOWN), before_down + 2)
        self.assertEqual(s.root.log_text().count(UP), before_up + 2)


if __name__ == "__main__":
    unittest.main()
