"""Browsing the disc as a new user would: TK58 with the simulated MCU and the simulated decoder with
its fixture. The layout picks the list type, reads the folder list and its names (one held back by
the decoder until it is released), plays a file, jumps in time and to a track, and reads the ID3
texts of a Chinese and of a Japanese title.
"""

import re
import time
import unittest

import tk58

MESSAGES = list(range(5400, 5408)) + [5410, 5411, 5412]
AUDIO, PICTURE = 0, 1
LONG_NAME = "歌" * 48 + "🎵" + "尾.mp3"


def list_type(kind: int) -> int:
    return 0 if kind <= 4 else (1 if kind == 5 else 2)


def checksum(body: bytes) -> int:
    return (-sum(body)) & 0xFF


class DiscBrowseTest(tk58.Tk58TestCase):
    def start(self, module: int | None = None, area: int | None = None, withheld=()):
        s = self.start_tk58(peers=("mcu", "mpeg"), area=area, module=module,
                            peer_options={"mpeg": {"area": area or 0}})
        self.s = s
        cat = s.mpeg.catalogue
        s.mpeg.withheld = {i for i, f in enumerate(cat.files) if f.name in withheld}
        s.mcu.wait_frame(9, b"\x03", timeout=tk58.TIMEOUT)
        for msg in MESSAGES:
            self.assertEqual(s.tk.call_ok("RegisteMsgElement", msg, tk58.Element("disc")), 1)
        self.addCleanup(lambda: self.assertEqual(s.mpeg.violations, []))
        since = s.tk.mark()
        s.mcu.report_source(1)
        s.tk.wait_line("layout OpenDUIView 1", since=since)
        self.wait_msg(5400, (5, 0, 0), since)
        return s

    def wait_msg(self, id, abc, since, timeout=3 * tk58.TIMEOUT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for m in self.s.tk.msgs("disc", id, since=since):
                if (m.a, m.b, m.c) == abc:
                    return self.s.tk.mark()
            time.sleep(0.02)
        seen = [(m.a, m.b, m.c) for m in self.s.tk.msgs("disc", id, since=since)]
        raise AssertionError(f"no {id} {abc}; the disc element had {seen}")

    # What the list of a folder holds, from the decoder's own catalogue.
    def holds(self, folder: int, type_: int) -> bool:
        cat = self.s.mpeg.catalogue
        if any(f.parent == folder and f.kind and list_type(f.kind) == type_ for f in cat.files):
            return True
        return any(d.parent == folder and self.holds(i, type_) for i, d in enumerate(cat.folders) if i)

    def entries(self, folder: int, type_: int) -> tuple[list[int], list[int]]:
        cat = self.s.mpeg.catalogue
        subs = [i for i, d in enumerate(cat.folders) if i and d.parent == folder and self.holds(i, type_)]
        files = [i for i, f in enumerate(cat.files) if f.parent == folder and f.kind and list_type(f.kind) == type_]
        return subs, files

    def test_list_types_names_and_a_choice(self):
        s = self.start(withheld=(LONG_NAME,))
        cat = s.mpeg.catalogue
        # The first track's ID3 takes the list back to the playing folder: let it come first.
        self.wait_audio_id3()
        self.assertEqual(s.tk.call_ok("SetMediaType", AUDIO), 0, "the type shown")
        since = s.tk.mark()
        self.assertEqual(s.tk.call_ok("SetMediaType", PICTURE), 1)
        self.wait_msg(5400, (1, 1, 0), since)
        pictures = next(i for i, d in enumerate(cat.folders) if d.name == "Pictures")
        subs, files = self.entries(pictures, PICTURE)
        self.assertEqual(s.tk.call_ok("GetMediaTotalNum"), (len(subs) + len(files)) | len(subs) << 16)
        self.assertEqual(self.wait_text("GetCurFolderName", "Pictures"), "Pictures")

        # The audio list of the playing folder (the root), then into the Chinese folder.
        self.assertEqual(s.tk.call_ok("SetMediaType", AUDIO), 1)
        subs, files = self.entries(0, AUDIO)
        self.assertEqual(s.tk.call_ok("GetMediaTotalNum"), (len(subs) + len(files)) | len(subs) << 16)
        chinese = next(i for i, d in enumerate(cat.folders) if d.name == "中文歌曲")
        self.assertEqual(self.wait_text("GetMediaNameAt", "中文歌曲", subs.index(chinese)), "中文歌曲")
        self.assertEqual(s.tk.call_ok("SetMediaSelect", subs.index(chinese)), 1)
        self.assertEqual(s.tk.call_ok("GetCurFolderName"), "中文歌曲")
        subs, files = self.entries(chinese, AUDIO)
        held = next(i for i in files if cat.files[i].name == LONG_NAME)
        n = len(subs) + files.index(held)
        self.assertEqual(s.tk.call_ok("GetMediaNameAt", n), "")
        since = s.tk.mark()
        s.mpeg.withheld = set()
        s.tk.wait_msg("disc", 5402, since=since, timeout=3 * tk58.TIMEOUT)
        name = s.tk.call_ok("GetMediaNameAt", n)
        self.assertEqual(name, "歌" * 48, "cut to 49 units without splitting the note's surrogate pair")

        first = files[0]
        frames = s.mpeg.mark()
        self.assertEqual(s.tk.call_ok("SetMediaSelect", len(subs)), 1)
        body = bytes([0x06, 0x05, 0xF1, 0x01, first >> 8, first & 0xFF])
        got = s.mpeg.wait_frame(5, since=frames, timeout=tk58.TIMEOUT,
                                match=lambda f: f.data[:1] == b"\xf1")
        self.assertEqual(got.raw, b"\x5a\xa5" + body + bytes([checksum(body)]))


    def test_go_to_a_time_and_a_track(self):
        s = self.start()
        cat = s.mpeg.catalogue
        every = set(range(len(cat.files))) | {6000 + i for i in range(len(cat.folders))}
        deadline = time.monotonic() + 3 * tk58.TIMEOUT
        while not set(s.mpeg.name_asks) >= every:  # the idle name fetch is through
            self.assertLess(time.monotonic(), deadline, "every name asked")
            time.sleep(0.05)
        frames = s.mpeg.mark()
        self.assertEqual(s.tk.call_ok("GotoPlayTime", 1, 3725), 1)
        self.assertEqual(s.mpeg.wait_frame(28, since=frames, timeout=tk58.TIMEOUT).raw,
                         bytes.fromhex("5a a5 05 1c 01 0e 8d 43"))
        frames = s.mpeg.mark()
        self.assertEqual(s.tk.call_ok("MediaGotoTrack", 0, 5), 1)
        self.assertEqual(s.mpeg.wait_frame(26, since=frames, timeout=tk58.TIMEOUT).raw,
                         bytes.fromhex("5a a5 04 1a 07 05 d6"))

    def wait_audio_id3(self) -> None:
        """Waits until the audio screen's poll has seen the playing track's ID3: the texts are stored
        first, and a poll that reports the time (5404) looks at the ID3 right after. Two reports, as
        the first may have been on its way when the texts were read."""
        self.wait_id3(0, "Opening")
        since = self.s.tk.mark()
        deadline = time.monotonic() + 3 * tk58.TIMEOUT
        while len(self.s.tk.msgs("disc", 5404, since=since)) < 2:
            self.assertLess(time.monotonic(), deadline, "the audio screen stopped reporting the time")
            time.sleep(0.05)

    def wait_text(self, method: str, want: str, *args) -> str:
        """Asks until the answer is want (a name the decoder has not delivered yet is empty)."""
        deadline = time.monotonic() + 3 * tk58.TIMEOUT
        while (text := self.s.tk.call_ok(method, *args)) != want and time.monotonic() < deadline:
            time.sleep(0.05)
        return text

    def wait_id3(self, i: int, want=None) -> str:
        deadline = time.monotonic() + 3 * tk58.TIMEOUT
        while time.monotonic() < deadline:
            text = self.s.tk.call_ok("GetMediaID3", i)
            if text and (want is None or text == want):
                return text
            time.sleep(0.05)
        self.fail(f"GetMediaID3 {i} stayed {text!r}")

    def test_a_gb18030_artist_in_sale_area_0(self):
        s = self.start(area=0)
        cat = s.mpeg.catalogue
        song = next(i for i, f in enumerate(cat.files) if f.tags.encoding == "gb18030")
        s.mpeg.play_file(song)
        # The library shows control characters as spaces.
        artist = re.sub(r"[\x00-\x1f]", " ", cat.files[song].tags.artist)
        self.assertEqual(self.wait_id3(1, artist), artist)

    def test_a_shift_jis_title_of_model_2_in_area_4_ends_in_the_fullwidth_tilde(self):
        s = self.start(module=2, area=4)
        cat = s.mpeg.catalogue
        song = next(i for i, f in enumerate(cat.files) if f.tags.encoding == "shift-jis")
        s.mpeg.play_file(song)
        deadline = time.monotonic() + 3 * tk58.TIMEOUT
        title = ""
        while time.monotonic() < deadline and not title.endswith("\uff5e"):
            title = s.tk.call_ok("GetMediaID3", 0)
            time.sleep(0.05)
        self.assertTrue(title.endswith("\uff5e"), title)


if __name__ == "__main__":
    unittest.main()
