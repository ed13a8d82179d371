"""The TV screen end to end with the simulated MCU and DVB-T module: the start-up requests when TV
becomes the source, the channel list and its names, choosing a channel, a channel scan without
signal that finishes and asks for the module's state again, and the DVB-T bar over the picture: its
Next button, and the country list's last place, which holds no country."""

import struct
import tempfile
import time
import unittest
from pathlib import Path

import tk58

SOURCE_TV = 8
STARTUP_CODES = [17, 85, 86, 20, 23, 32, 55, 48, 49, 22, 112, 24, 35]
SKINS = "\\FlashDisk\\TK58\\DDrawResource\\"
SET_COUNTRY = 55
# What the module's clock brings at any moment: the signal timer's status request (kind 89, code 17)
# and the time-zone setting (kind 88, code 57).
TIMER_FRAMES = (bytes([0x89, 17]), bytes([0x88, 57]))
STARTUP_LAST = bytes([0x01, 0x88, 0x23, 0x01, 0x1F, 0x03, 0x00, 0x00])


def request(code: int) -> bytes:
    """An information request without data, as the module receives it."""
    return bytes([0x01, 0x89, code, 0x00, 0x03, 0x00, 0x00])


def solid_bmp(width: int, height: int, rgb: tuple) -> bytes:
    """A 24-bit bottom-up BMP of one colour."""
    stride = (width * 3 + 3) & ~3
    row = bytes(rgb[::-1]) * width + b"\0" * (stride - width * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + stride * height, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, stride * height, 2835, 2835, 0, 0)
    return header + info + row * height


class TvViewTest(tk58.Tk58TestCase):
    def setUp(self):
        self.s = self.start_tk58(peers=("mcu", "dvbt"))
        self.s.mcu.wait_frame(0)
        self.dvbt = self.s.dvbt
        self.dvbt.set_list_size(5)

    def _open_tv(self):
        since, module_since = self.s.tk.mark(), self.dvbt.mark()
        self.s.mcu.report_source(SOURCE_TV)
        self.s.tk.wait_line(r"^layout OpenDUIView 8\b", since=since)
        return since, module_since

    def _requests_in_order(self, codes, since):
        """The first frames after since that make up codes in order."""
        deadline = time.monotonic() + tk58.TIMEOUT
        while True:
            matched = []
            for f in self.dvbt.frames(since=since):
                if len(matched) < len(codes) and f.cmd == codes[len(matched)]:
                    matched.append(f)
            if len(matched) == len(codes):
                return matched
            if time.monotonic() > deadline:
                self.fail(f"the module got {[f.cmd for f in self.dvbt.frames(since=since)]}")
            time.sleep(0.02)

    def test_the_start_up_requests_and_the_list(self):
        since, module_since = self._open_tv()
        frames = self.dvbt.frames(since=module_since)
        deadline = time.monotonic() + tk58.TIMEOUT
        while len(frames) < len(STARTUP_CODES) and time.monotonic() < deadline:
            time.sleep(0.02)
            frames = self.dvbt.frames(since=module_since)
        burst = frames[: len(STARTUP_CODES)]
        self.assertEqual([f.cmd for f in burst], STARTUP_CODES)
        self.assertEqual(burst[0].raw, bytes([0x01, 0x89, 0x11, 0x00, 0x03, 0x00, 0x00]))
        self.assertEqual(burst[-1].raw, bytes([0x01, 0x88, 0x23, 0x01, 0x1F, 0x03, 0x00, 0x00]))
        gaps = [b.t - a.t for a, b in zip(burst, burst[1:])]
        self.assertGreater(min(gaps), 0.12)
        self.assertLess(max(gaps), 0.5)
        self.s.tk.wait_line(r"^msg @tv 4302 0 5 0$", since=since)
        self.assertEqual(self.s.tk.call_ok("GetChannelName", 0, 1), "Kinderkanal Plus")
        self.assertEqual(self.s.tk.call_ok("GetChannelName", 0, 4), self.dvbt.model.services[4].name)
        self.assertIsNone(self.s.tk.call("GetChannelName", 0, 5).value or None)

    def test_selecting_a_channel(self):
        since, _ = self._open_tv()
        self.s.tk.wait_line(r"^msg @tv 4302 0 5 0$", since=since)
        module_since, mark = self.dvbt.mark(), self.s.tk.mark()
        self.assertEqual(self.s.tk.call_ok("SelectChannel", 0, 2, 1), 3)
        select = self.dvbt.wait_frame(32, since=module_since, timeout=tk58.TIMEOUT,
                                      match=lambda f: f.raw[1] == 0x88)
        self.assertEqual(select.raw, bytes([0x01, 0x88, 0x20, 0x02, 0x00, 0x03, 0x03, 0x00, 0x00]))
        self._requests_in_order([32, 20, 23], module_since)
        self.s.tk.wait_line(r"^msg @tv 4300 0 0 0$", since=mark)

    def test_a_scan_without_signal_reports_each_transponder_and_finishes(self):
        since, _ = self._open_tv()
        self.s.tk.wait_line(r"^msg @tv 4302 0 5 0$", since=since)
        self.dvbt.set_signal(False)
        self.s.tk.wait_line(r"^msg @tv 4303 0 0 0$", since=since)
        self.dvbt.scan_pace = 0.3  # every transponder's report on a tick of its own
        module_since, mark = self.dvbt.mark(), self.s.tk.mark()
        self.assertEqual(self.s.tk.call_ok("StartScan"), 1)
        start = self.dvbt.wait_frame(102, since=module_since, timeout=tk58.TIMEOUT)
        self.assertEqual(start.raw, bytes([0x01, 0x88, 0x66, 0x00, 0x03, 0x00, 0x00]))
        walk = self.dvbt.wait_frame(97, since=module_since, timeout=tk58.TIMEOUT)
        self.assertEqual(walk.raw, bytes([0x01, 0x88, 0x61, 0x00, 0x03, 0x00, 0x00]))
        self.s.tk.wait_line(r"^msg @tv 4308 1 0 0$", since=mark)
        finished_at = self.dvbt.mark()
        reports = [line for line in self.s.tk.lines(mark) if line.startswith("msg @tv 4307 ")]
        # One report at least for every transponder before the last (a report split over two ticks
        # gives two).
        self.assertGreaterEqual(len(reports), self.dvbt.model.transponders() - 1)
        self.assertEqual(self.s.tk.call_ok("GetScanStep"), 100)
        # The start-up requests again, after the module's moment.
        self._requests_in_order(STARTUP_CODES, finished_at)


class TvBarTest(tk58.Tk58TestCase):
    """The DVB-T bar, opened by a tap on the TV picture with the parking brake on."""

    # The country list's rows in colours of their own, at the rows' full size, so that a row's text
    # rectangle shows either the plain bitmap or the text drawn on it.
    ROW = (0x40, 0x80, 0xC0)
    ROW_SELECTED = (0xC0, 0x80, 0x40)
    ROW_SKINS = {"Placeholder_1071.bmp": ROW, "Placeholder_1072.bmp": (0x30, 0x90, 0x30),
                 "Placeholder_1074.bmp": ROW_SELECTED, "Placeholder_1075.bmp": (0x90, 0x30, 0x90)}
    AUDIO = (0x20, 0xA0, 0x60)  # the options' Audio button, its name drawn at 105,380-210,410
    # The text rectangles of list rows 5 and 6.
    ROW_TEXT = {5: (196, 258, 530, 290), 6: (196, 306, 530, 338)}

    def setUp(self):
        self.s = self.start_tk58(peers=("mcu", "dvbt"))
        self.tk = self.s.tk
        self.s.mcu.wait_frame(0)
        self.dvbt = self.s.dvbt
        self.dvbt.set_list_size(5)
        for name, rgb in self.ROW_SKINS.items():
            self.s.root.write(SKINS + name, solid_bmp(355, 46, rgb))
        self.s.root.write(SKINS + "Placeholder_1036.bmp", solid_bmp(125, 66, self.AUDIO))
        self.folder = tempfile.TemporaryDirectory(prefix="tk58-tv-")
        self.addCleanup(self.folder.cleanup)
        self.shots = 0
        self.s.mcu.set_parking(True)
        since, module_since = self.tk.mark(), self.dvbt.mark()
        self.s.mcu.report_source(SOURCE_TV)
        self.tk.wait_line(r"^layout OpenDUIView 8\b", since=since)
        self.tk.wait_line(r"^msg @tv 4302 0 5 0$", since=since)
        self.assertEqual(self.tk.call_ok("VideoPlay"), 0)
        # The start-up requests end before the bar's own are looked for.
        self.dvbt.wait_frame(35, since=module_since, timeout=tk58.TIMEOUT, match=lambda f: f.raw == STARTUP_LAST)
        self._open_bar()

    def capture(self) -> list[bytes]:
        self.shots += 1
        path = Path(self.folder.name) / f"shot{self.shots}.png"
        return self.tk.capture(path)

    @staticmethod
    def pixel(rows, x: int, y: int) -> tuple:
        return tuple(rows[y][3 * x:3 * x + 3])

    def tap(self, x: int, y: int) -> None:
        self.tk.touch("down", x, y)
        self.tk.touch("up", x, y)

    def wait_screen(self, shows, what: str):
        deadline = time.monotonic() + tk58.TIMEOUT
        while True:
            rows = self.capture()
            if shows(rows):
                return rows
            if time.monotonic() > deadline:
                self.fail(f"{what} never shown")
            time.sleep(0.1)

    def _open_bar(self) -> None:
        bar = self.s.root.path(SKINS + "Video_DD_BG.bmp").read_bytes()
        # The background's colour at (3, 3) of the bar, bottom-up rows of 800 * 3 bytes.
        offset = struct.unpack_from("<I", bar, 10)[0] + (151 - 1 - 3) * 800 * 3 + 3 * 3
        background = tuple(bar[offset:offset + 3][::-1])
        # A tap while the bar shows would close it again: the next tap only after a long look.
        deadline = time.monotonic() + tk58.TIMEOUT
        while True:
            self.tap(400, 200)
            look = time.monotonic() + 3
            while time.monotonic() < look:
                if self.pixel(self.capture(), 3, 332) == background:
                    return
                time.sleep(0.1)
            if time.monotonic() > deadline:
                self.fail("the DVB-T bar never opened over the picture")

    def _frames_until(self, since: int, done, what: str) -> list[bytes]:
        """The frames the module received after since, up to the first for which done(frames) holds,
        the timer's own traffic left out."""
        deadline = time.monotonic() + tk58.TIMEOUT
        while True:
            got = [f.raw for f in self.dvbt.frames(since=since) if f.raw[1:3] not in TIMER_FRAMES]
            if done(got):
                return got
            if time.monotonic() > deadline:
                self.fail(f"{what}: the module got {[f.hex(' ') for f in got]}")
            time.sleep(0.02)

    def test_next_steps_the_channel_and_asks_for_its_information(self):
        since = self.dvbt.mark()
        self.tap(560, 400)  # Next: 520-605, 371-437
        step = bytes([0x01, 0x88, 0x21, 0x01, 0x01, 0x03, 0x00, 0x00])
        got = self._frames_until(since, lambda got: step in got and len(got) >= got.index(step) + 4,
                                 "the step and its three requests")
        at = got.index(step)
        self.assertEqual(got[at:at + 4], [step, request(32), request(20), request(23)])
        self.assertEqual(got.count(step), 1, "one tap, one step")
        # The module stepped from its first service to the second.
        self.assertEqual(self.dvbt.model.current, 2)

    def _text_drawn(self, rows, row: int, rgb: tuple) -> bool:
        left, top, right, bottom = self.ROW_TEXT[row]
        return any(self.pixel(rows, x, y) != rgb for y in range(top, bottom) for x in range(left, right))

    def test_the_last_place_of_the_country_list_holds_no_country(self):
        country = self.tk.call_ok("GetCountryVal")
        self.tap(748, 404)  # Option
        self.wait_screen(lambda rows: self.pixel(rows, 98, 374) == self.AUDIO, "the options")
        self.tap(417, 404)  # Country Setting
        self.wait_screen(lambda rows: self.pixel(rows, 190, 160) in (self.ROW, self.ROW_SELECTED),
                         "the country list")
        for _ in range(3):
            self.tap(580, 327)  # down: pages 1, 2 and 3
        # Row 6 names a country on pages 0 to 2; on page 3 it is index 15 and shows its bitmap alone,
        # while row 5 (index 14) names the last country.
        rows = self.wait_screen(lambda rows: not self._text_drawn(rows, 6, self.ROW), "row 6 without a name")
        self.assertTrue(self._text_drawn(rows, 5, self.ROW))

        since = self.dvbt.mark()
        self.tap(300, 325)  # row 6
        # A country would be queued before the request and so reach the module first.
        got = self._frames_until(since, lambda got: request(112) in got, "request 112")
        self.assertEqual([f for f in got if f[1:3] == bytes([0x88, SET_COUNTRY])], [])
        rows = self.wait_screen(lambda rows: self.pixel(rows, 190, 306) == self.ROW_SELECTED,
                                "the last place drawn as the chosen one")
        self.assertFalse(self._text_drawn(rows, 6, self.ROW_SELECTED), "text in the last place")
        self.assertTrue(self._text_drawn(rows, 5, self.ROW))
        # The module's country and the one the view reads stay as they were.
        self.assertEqual(self.tk.call_ok("GetCountryVal"), country)
        self.assertEqual(self.dvbt.model.country, 80)
        self.assertEqual(sum(f.raw == request(112) for f in self.dvbt.frames(since=since)), 1)


if __name__ == "__main__":
    unittest.main()
