"""The global script objects end to end: the layout's "StartMsgOK" reaches the simulated MCU as key
163, and a new volume from the MCU is shown through the layout's volume screen (while there is no video
window, not by an overlay strip).
"""

import tempfile
import time
import unittest
from pathlib import Path

import tk58


TUNER, VOLUME_SCREEN = 5, 77
KEY_REQUEST, KEY_START_MSG_OK = 12, 163
VOLUME_KEY = 3  # the MCU's key for a turn of the volume knob
AUDIO_REPORT = 138


class GlobalMethodsTest(tk58.Tk58TestCase):
    def setUp(self):
        self.s = self.start_tk58()
        self.s.mcu.wait_frame(0)  # the program is up and asked for the MCU's init data
        self.assertEqual(self.s.tk.call_ok("RegisteMsgElement", 10507, tk58.Element("volume")), 1)
        # A screen opens only after the start-up exchange: from then on key requests go out.
        self.s.mcu.report_source(TUNER)
        self.s.tk.wait_line(r"^layout OpenDUIView %d 0$" % TUNER)
        self.s.tk.wait_msg(element="volume", id=10507)  # the switch is complete

    def test_start_msg_ok_sends_key_163_to_the_mcu(self):
        since = self.s.mcu.mark()
        self.assertEqual(self.s.tk.call_ok("StartMsgOK"), 1)
        frame = self.s.mcu.wait_frame(KEY_REQUEST, bytes([KEY_START_MSG_OK]), prefix=True, since=since)
        self.assertEqual(frame.data, bytes([KEY_START_MSG_OK, 0, 0, 0, 0]))

    def test_a_volume_report_is_what_the_layout_reads(self):
        s = self.s
        s.mcu.set_volume(22)  # audio report 138, group 0
        deadline = time.monotonic() + tk58.TIMEOUT
        while s.tk.call_ok("GetSystemVolume") != 22:
            self.assertLess(time.monotonic(), deadline, "the reported volume never arrived")
            time.sleep(0.02)
        self.assertEqual(s.tk.call_ok("GetSystemMute"), 1)  # not muted

    def test_a_new_volume_with_the_volume_key_shows_the_volume(self):
        s = self.s
        since = s.tk.mark()
        # The knob turns: the MCU reports the new volume, then its volume key.
        s.mcu.set_volume(22)
        s.mcu.key(VOLUME_KEY, state=0)
        param = 22 | 0 << 8 | 1 << 15 | 1 << 16  # volume, main volume type, not muted, shown
        shown = s.tk.wait_line(r"^layout OpenDUIView %d %d$" % (VOLUME_SCREEN, param), since=since)
        told = s.tk.wait_line(r"^msg @volume 10507 1 22 0$", since=since)  # not muted, the new volume
        lines = s.tk.lines(since)
        self.assertLess(lines.index(shown), lines.index(told), "the screen opens before its message")
        # Without a video window the layout shows the volume: the overlay draws no strip of its own.
        with tempfile.TemporaryDirectory(prefix="tk58-volume-") as folder:
            target = Path(folder) / "screen.png"
            rows = s.tk.capture(target)
        self.assertEqual(set(rows), {bytes(800 * 3)}, "an overlay pixel on the composed screen")


if __name__ == "__main__":
    unittest.main()
