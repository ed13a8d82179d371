"""The SD card's media end to end: the simulated MCU with the card and the parking brake, media files
made for the test on \\SDMMC\\, and TK58 playing them through its media library into silent sinks.

The MCU's source report opens the media screen; the folder is read and, two seconds later, the first
file plays; tags, the next key, a broken file, the card's removal, and a video whose bar a tap opens
through the board driver (the library shows its own video), steps to the next file and hides.
"""

import os
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import tk58
from test_disc_bars import SKINS, read_bmp

MAKER = Path(os.environ.get("TK58_BIN_DIR", tk58.PROGRAM.parent)).parent / "tests" / "media_fixture_maker"
MESSAGES = (5400, 5402, 5403, 5404, 5405, 5410, 5411)


class MediaRoadTest(tk58.Tk58TestCase):
    def start_media(self, files, parking=False):
        s = self.start_tk58()
        debug = s.root.path("\\FlashDisk\\TK58\\debug.ini")
        text = debug.read_text() if debug.exists() else ""
        # The video sink keeps to the clock, so that a video plays as long as it lasts.
        debug.write_text(text + "\n[Media]\nAudioSink=fakesink\nVideoSink=fakesink sync=true\n")
        card = s.root.path("\\SDMMC")
        for name, kind, arg in files:
            args = [str(MAKER), kind, str(card / name)] + ([str(a) for a in arg] if arg else [])
            subprocess.run(args, check=True, timeout=60)
        s.mcu.wait_frame(9, b"\x03", timeout=tk58.TIMEOUT)
        for message in MESSAGES:
            self.assertEqual(s.tk.call_ok("RegisteMsgElement", message, tk58.Element("media")), 1)
        s.mcu.set_sd_card(True)
        if parking:
            s.mcu.set_parking(True)
        since = s.tk.mark()
        s.mcu.report_source(2)
        s.tk.wait_line("layout OpenDUIView 2 0", since=since)
        return s, since

    def test_the_card_plays_with_its_tags_the_next_key_and_removal(self):
        s, since = self.start_media([("a.mp3", "mp3", ("Alpha Tune", 3)), ("b.mp3", "mp3", ("Beta Tune", 3))])
        s.tk.wait_line("msg @media 5400 5 0 0", since=since)
        self.assertEqual(s.tk.call_ok("GetMpuMediaID3", 0), "Alpha Tune")
        self.assertEqual(s.tk.call_ok("GetMpuMediaID3", 3), "")
        self.assertEqual(s.tk.call_ok("GetMpuMediaTotalNum", 0), 2)
        since = s.tk.mark()
        self.assertEqual(s.tk.call_ok("SetMpuMediaKey", 3, 0), 1)
        s.tk.wait_line("msg @media 5410 9 0 0", since=since)
        s.tk.wait_line("msg @media 5403 2 2 0", since=since)
        self.assertEqual(s.tk.call_ok("GetMpuMediaCurrentFileIdx"), 2)
        self.assertEqual(s.tk.call_ok("GetMpuMediaCurFileTitle"), "b")
        since = s.tk.mark()
        s.mcu.set_sd_card(False)
        s.tk.wait_line("msg @media 5400 4 3 0", since=since)
        time.sleep(0.5)
        self.assertEqual(len([m for m in s.tk.lines(since) if m == "msg @media 5400 4 3 0"]), 1)
        self.assertEqual(s.tk.call_ok("GetMediaMpuUIState"), 4)

    def test_a_broken_file_is_reported_and_skipped(self):
        s, since = self.start_media([("a_bad.mp3", "broken", None), ("b.mp3", "mp3", ("Beta Tune", 3))])
        s.tk.wait_line("msg @media 5410 14 0 0", since=since)
        after = s.tk.mark()
        s.tk.wait_line("msg @media 5403 2 2 0", since=after)
        self.assertEqual(s.tk.call_ok("GetMpuMediaID3", 0), "Beta Tune")

    def capture(self, s):
        self.shots = getattr(self, "shots", 0) + 1
        path = Path(self.folder.name) / f"shot{self.shots}.png"
        return s.tk.capture(path)

    def shows(self, s, rows, name: str, x: int, y: int) -> bool:
        """The skin's pixels at (x, y) in the capture, sampled clear of labels; magenta is see-through."""
        width, height, bmp = read_bmp(s.root.path(SKINS + name))
        for dy in range(2, min(height, 30), 7):
            for dx in range(2, width - 2, max(1, width // 9)):
                want = bmp[dy][3 * dx:3 * dx + 3]
                if want != b"\xff\x00\xff" and rows[y + dy][3 * (x + dx):3 * (x + dx) + 3] != want:
                    return False
        return True

    def wait_until(self, check, what: str):
        deadline = time.monotonic() + 3 * tk58.TIMEOUT
        while not check():
            if time.monotonic() > deadline:
                self.fail(what() if callable(what) else what)
            time.sleep(0.2)

    def tap(self, s, x: int, y: int) -> None:
        s.tk.touch("down", x, y)
        s.tk.touch("up", x, y)

    def test_a_tap_on_the_video_opens_its_bar_whose_next_steps_and_hide_closes(self):
        self.folder = tempfile.TemporaryDirectory(prefix="tk58-media-")
        self.addCleanup(self.folder.cleanup)
        s, since = self.start_media(
            [("a.mp3", "mp3", ("Alpha Tune", 3)), ("clip1.avi", "avi", (600,)), ("clip2.avi", "avi", (600,))],
            parking=True)
        s.tk.wait_line("msg @media 5400 5 0 0", since=since)
        since = s.tk.mark()
        self.assertEqual(s.tk.call_ok("SetMpuMediaType", 2), 1)
        s.tk.wait_line("msg @media 5400 1 2 0", since=since)
        self.assertEqual(s.tk.call_ok("SetMpuMediaSelect", 0), 1)
        s.tk.wait_line("msg @media 5400 3 2 0", since=since)
        self.assertEqual(s.tk.call_ok("GetMpuMediaCurrentFileIdx"), 1)
        # The layout's video screen starts the picture, as it does for every video.
        self.assertEqual(s.tk.call_ok("VideoPlay"), 0)
        self.assertEqual(s.tk.call_ok("IsMouseableOSDShow"), 0)

        # The library shows its own video: the tap comes through the board's driver.
        self.tap(s, 400, 200)
        self.wait_until(lambda: s.tk.call_ok("IsMouseableOSDShow") == 1, "the tap did not open the bar")
        self.wait_until(lambda: self.shows(s, self.capture(s), "SDVideo_Bar_BG.bmp", 0, 329)
                        and self.shows(s, self.capture(s), "SD_Pause_N.bmp", 8, 371), "the SD bar is not on screen")

        since = s.tk.mark()
        self.tap(s, 560, 400)
        s.tk.wait_line("msg @media 5410 9 0 0", since=since)
        self.wait_until(lambda: s.tk.call_ok("GetMpuMediaCurrentFileIdx") == 2,
                        lambda: f"next did not advance: {s.tk.call_ok('GetMpuMediaCurrentFileIdx')} "
                                f"{s.tk.lines(since)}")
        self.assertEqual(s.tk.call_ok("GetMpuPlayingMedia"), 2)

        # Hide closes the bar; the video plays on under it.
        self.tap(s, 400, 350)
        self.wait_until(lambda: s.tk.call_ok("IsMouseableOSDShow") == 0, "hide did not close the bar")
        self.assertFalse(self.shows(s, self.capture(s), "SDVideo_Bar_BG.bmp", 0, 329))
        self.assertEqual(s.tk.call_ok("GetMediaMpuUIState"), 3)

if __name__ == "__main__":
    unittest.main()
