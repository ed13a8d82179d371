"""The SD card's media end to end: the simulated MCU with the card and the parking brake, media files
made for the test on \\SDMMC\\, and TK58 playing them through its media library into silent sinks.

The MCU's source report opens the media screen; the folder is read and, two seconds later, the first
file plays; tags, the next key, a broken file, the card's removal, and videos.
"""

import os
import subprocess
import time
import unittest
from pathlib import Path

import tk58

MAKER = Path(os.environ.get("TK58_BIN_DIR", tk58.PROGRAM.parent)).parent / "tests" / "media_fixture_maker"
MESSAGES = (5400, 5402, 5403, 5404, 5405, 5410, 5411)


class MediaRoadTest(tk58.Tk58TestCase):
    def start_media(self, files, parking=False):
        s = self.start_tk58()
        debug = s.root.path("\\FlashDisk\\TK58\\debug.ini")
        text = debug.read_text() if debug.exists() else ""
        debug.write_text(text + "\n[Media]\nAudioSink=fakesink\nVideoSink=fakesink\n")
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

    def test_a_video_plays_and_its_bar_steps_to_the_next(self):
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
        # The touches over the video reach the overlay through the video window, which is not in the
        # program yet: the next file comes from the layout's key here.
        since = s.tk.mark()
        self.assertEqual(s.tk.call_ok("SetMpuMediaKey", 3, 0), 1)
        s.tk.wait_line("msg @media 5410 9 0 0", since=since)
        deadline = time.monotonic() + tk58.TIMEOUT
        while s.tk.call_ok("GetMpuMediaCurrentFileIdx") != 2:
            self.assertLess(time.monotonic(), deadline, "next did not advance")
            time.sleep(0.1)
        self.assertEqual(s.tk.call_ok("GetMpuPlayingMedia"), 2)


if __name__ == "__main__":
    unittest.main()
