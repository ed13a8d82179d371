"""The TV screen end to end with the simulated MCU and DVB-T module: the start-up requests when TV
becomes the source, the channel list and its names, choosing a channel, and a channel scan without
signal that finishes and asks for the module's state again."""

import time
import unittest

import tk58

SOURCE_TV = 8
STARTUP_CODES = [17, 85, 86, 20, 23, 32, 55, 48, 49, 22, 112, 24, 35]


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


if __name__ == "__main__":
    unittest.main()
