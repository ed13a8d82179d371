"""The full-screen picture end to end: the MCU reports an AV source, the AV screen tells the layout
about its signal, the video window routes the input to the video plane (a test pattern per input),
the overlay's volume strip comes and goes over it, and the layout's video methods reach the MCU.
"""

import tempfile
import time
import unittest
from pathlib import Path

import tk58

SOURCE_REQUEST = 6
SETTING_REQUEST = 24
VIDEO_GROUP = 8
VOLUME_KEY = 8

# The test pattern: eight colour bars turned by the input (1 camera, 2 AV, 4 disc with wide screen
# off, counting from the processor's channel and input mode).
BARS = (0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000)
AV_PATTERN = 2
DISC_PATTERN = 4


def bar_colour(pattern: int, x: int) -> tuple[int, int, int]:
    rgb = BARS[(x * 8 // 800 + pattern) % 8]
    return rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF


class VideoWindowTest(tk58.Tk58TestCase):
    def setUp(self):
        self.s = self.start_tk58()
        self.tk = self.s.tk
        self.s.mcu.wait_frame(0)
        self.folder = tempfile.TemporaryDirectory(prefix="tk58-video-")
        self.addCleanup(self.folder.cleanup)
        self.shots = 0
        self.assertEqual(self.tk.call_ok("RegisteMsgElement", 6000, tk58.Element("av")), 1)
        self.tk.call_ok("SetWideScreen", 0)

    def capture(self) -> list[bytes]:
        self.shots += 1
        path = Path(self.folder.name) / f"shot{self.shots}.png"
        return self.tk.capture(path)

    def assert_pattern(self, rows: list[bytes], pattern: int) -> None:
        # Middle row of the bars, the centre of each bar (clear of the label in the top corner).
        row = rows[240]
        for bar in range(8):
            x = bar * 100 + 50
            self.assertEqual(tuple(row[3 * x:3 * x + 3]), bar_colour(pattern, x), f"bar {bar}")

    def test_an_av_source_is_shown_with_its_signal_volume_strip_and_picture_settings(self):
        s, tk = self.s, self.tk
        since = tk.mark()
        s.mcu.report_source(12, 0)
        tk.wait_line(r"^layout OpenDUIView 12 ", since=since)
        tk.wait_line(r"^msg @av 6000 1 0 0$", since=since)

        since = tk.mark()
        s.mcu.set_video_signal(0, True, 0)
        tk.wait_line(r"^msg @av 6000 0 0 0$", since=since)

        self.assertEqual(tk.call_ok("VideoPlay"), 0)
        picture = self.capture()
        self.assert_pattern(picture, AV_PATTERN)

        # The volume key over video: the overlay's volume strip, then gone after its time-out.
        # A slow capture (a loaded machine, the thread checker) may miss a strip shown for 3 s: each
        # further key press shows it again.
        s.mcu.key(VOLUME_KEY, 0)
        deadline = time.monotonic() + tk58.TIMEOUT
        while (with_strip := self.capture()) == picture and time.monotonic() < deadline:
            s.mcu.key(VOLUME_KEY, 0)
            time.sleep(0.1)
        self.assertNotEqual(with_strip, picture, "the volume strip is drawn over the picture")
        self.assertEqual(with_strip[240], picture[240], "the bars around the strip stay")
        deadline = time.monotonic() + 3 + tk58.TIMEOUT
        while (after := self.capture()) != picture and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertEqual(after, picture, "the strip is gone after its time-out")

        # A source asked for by the layout goes to the MCU.
        mark = len(s.mcu.frames())
        self.assertEqual(tk.call_ok("InfoSwitchView", 1), 1)
        frame = s.mcu.wait_frame(SOURCE_REQUEST, bytes([1, 0]), since=mark)
        self.assertEqual(frame.raw, bytes([0x5A, 0xA5, 0x04, 0x06, 0x01, 0x00, 0xF5]))
        self.assertEqual(tk.call_ok("GetNearViewInfo", 1), 5 << 16 | 2)

    def test_disc_video_and_a_picture_setting_sent_once(self):
        s, tk = self.s, self.tk
        since = tk.mark()
        s.mcu.report_source(1, 0)
        tk.wait_line(r"^layout OpenDUIView 1 ", since=since)
        self.assertEqual(tk.call_ok("VideoPlay"), 0)
        self.assertEqual(tk.call_ok("VideoStop"), 0)
        self.assertEqual(tk.call_ok("VideoPlay"), 0)
        self.assert_pattern(self.capture(), DISC_PATTERN)

        mark = len(s.mcu.frames())
        self.assertEqual(tk.call_ok("VideoSetBright", 12), 0)
        frame = s.mcu.wait_frame(SETTING_REQUEST, bytes([VIDEO_GROUP]), prefix=True, since=mark)
        self.assertEqual(frame.data[1], 12, "the brightness byte of the video group")
        self.assertEqual(tk.call_ok("VideoGetBright"), 12)
        self.assertEqual(tk.call_ok("VideoSetBright", 12), 0)
        tk.call_ok("VideoGetBright")  # one more round trip: the second call has been handled
        time.sleep(0.5)  # and the protocol thread had its time to send whatever it queued
        settings = [f for f in s.mcu.frames(cmd=SETTING_REQUEST, since=mark) if f.data[:1] == bytes([VIDEO_GROUP])]
        self.assertEqual(len(settings), 1, "the stored value again sends no group")
        self.assertIn(frame, settings)


if __name__ == "__main__":
    unittest.main()
