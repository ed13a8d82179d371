"""The iPod screen end to end: TK58 with the simulated MCU and a simulated docked player. The layout
opens the iPod screen, browses the player's songs and plays one, the unit's next key moves on; then
it switches to video, plays a video, gets the picture once the MCU reports the iPod input's signal,
and a tap on the picture opens the iPod video bar whose next button reaches the player.
"""

import tempfile
import time
import unittest
from pathlib import Path

import test_video_window as picture
import tk58

INIT_REQUEST = 0
SOURCE_REQUEST = 6
KIND_IPOD = 2
SOURCE_IPOD = 16
IPOD_VIDEO_INPUT = 5
NEXT_KEY = 20
MESSAGES = list(range(5600, 5614))
SONGS = 20
# The picture of video switch channel 1 (the processor's channel 1, input mode 0).
CHANNEL_1_PATTERN = picture.AV_PATTERN
BAR_TOP = 329


class IpodViewTest(tk58.Tk58TestCase):
    def setUp(self):
        self.s = self.start_tk58(player={"songs": SONGS})
        self.tk = self.s.tk
        self.s.mcu.wait_frame(INIT_REQUEST)
        self.s.mcu.set_device_kinds(KIND_IPOD, 0)
        for msg in MESSAGES:
            self.assertEqual(self.tk.call_ok("RegisteMsgElement", msg, tk58.Element("ipod")), 1)
        self.tk.call_ok("SetWideScreen", 0)
        self.folder = tempfile.TemporaryDirectory(prefix="tk58-ipod-")
        self.addCleanup(self.folder.cleanup)
        self.shots = 0

    def capture(self) -> list[bytes]:
        self.shots += 1
        path = Path(self.folder.name) / f"shot{self.shots}.png"
        return self.tk.capture(path)

    def wait_until(self, condition, what: str):
        deadline = time.monotonic() + tk58.TIMEOUT
        while time.monotonic() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(0.05)
        self.fail(f"timed out waiting for {what}")

    @staticmethod
    def shows_channel_1(rows: list[bytes]) -> bool:
        # The centre of each bar on the middle row, clear of the strips at the top and the bar below.
        row = rows[240]
        return all(tuple(row[3 * x:3 * x + 3]) == picture.bar_colour(CHANNEL_1_PATTERN, x)
                   for x in (bar * 100 + 50 for bar in range(8)))

    def journal(self) -> str:
        answer = self.s.dock.command("journal")
        self.assertTrue(answer.startswith("ok"), answer)
        return answer

    def open_songs(self) -> None:
        since = self.tk.mark()
        self.tk.call("OpenProgram", SOURCE_IPOD, 1)
        self.tk.wait_line(rf"^layout OpenDUIView {SOURCE_IPOD}\b", since=since)
        idle = self.tk.wait_line(r"^msg @ipod 5600 0 0 0$", since=since)
        after = self.tk.lines(since).index(idle) + since
        # Once the player is ready the screen opens its songs.
        self.tk.wait_line(r"^msg @ipod 5600 1 0 0$", since=after)
        self.wait_until(lambda: self.tk.call_ok("GetiPodTotalNum") == SONGS, "the song count")

    def test_browse_and_play_songs(self):
        s, tk = self.s, self.tk
        self.open_songs()
        for index in (0, 4, SONGS - 1):
            self.assertEqual(tk.call_ok("GetiPodNameAt", index), f"Song {index:05d}")

        tk.call_ok("SetiPodUIKey", 10, 4)
        status = self.wait_until(lambda: (st := s.dock.status())["state"] == "1" and st, "playing")
        self.assertEqual(status["track"], "4")
        self.assertIn("play 7 0 4", self.journal(), "song 4 of the songs list")
        self.wait_until(lambda: tk.call_ok("GetiPodPlayState") == 1, "the screen's play state")

        since = tk.mark()
        s.mcu.key(NEXT_KEY, state=0)  # a press and its release at once
        tk.wait_line(rf"^msg @ipod 5603 5 {SONGS} 0$", since=since)
        self.assertEqual(s.dock.status()["track"], "5")
        self.assertIn("control 3", self.journal())
        self.assertEqual(tk.call_ok("GetiPodCurrPlayingMedia"), 0)

    def test_video_from_the_screen_and_its_bar(self):
        s, tk = self.s, self.tk
        self.open_songs()

        since = tk.mark()
        tk.call_ok("SetiPodType", 1)
        # The video list of kind 0 comes up in video mode.
        tk.wait_line(r"^msg @ipod 5600 1 1 0$", since=since)
        self.wait_until(lambda: tk.call_ok("GetiPodNameAt", 0) == "Video 0", "the video list")
        self.assertEqual(s.dock.status()["media"], "1")

        since = tk.mark()
        tk.call_ok("SetiPodUIKey", 10, 0)
        tk.wait_line(r"^msg @ipod 5600 7 1 0$", since=since)
        self.assertEqual(tk.call_ok("GetiPodCurrPlayingMedia"), 1)
        self.assertIn("play 8 1 0", self.journal())

        since = tk.mark()
        s.mcu.set_video_signal(IPOD_VIDEO_INPUT, True)
        tk.wait_line(r"^msg @ipod 5600 5 1 0$", since=since)

        self.assertEqual(tk.call_ok("VideoPlay"), 0)
        video = self.wait_until(lambda: (rows := self.capture()) and self.shows_channel_1(rows) and rows,
                                "the picture of channel 1")

        # A tap on the picture opens the bar over the lower part of the screen.
        tk.touch("down", 400, 200)
        tk.touch("up", 400, 200)
        with_bar = self.wait_until(lambda: (rows := self.capture())[400] != video[400] and rows, "the bar")
        self.assertNotEqual(with_bar[BAR_TOP + 1], video[BAR_TOP + 1])
        self.assertTrue(self.shows_channel_1(with_bar), "the picture stays above the bar")

        before = self.journal().count("control 3")
        since = tk.mark()
        tk.touch("down", 560, 400)
        tk.touch("up", 560, 400)
        self.wait_until(lambda: self.journal().count("control 3") == before + 1, "next in the journal")
        # The next video plays: its track notice reaches the screen.
        tk.wait_line(r"^msg @ipod 5603 \d+ \d+ 0$", since=since)


if __name__ == "__main__":
    unittest.main()
