"""The disc view end to end: TK58 with the simulated MCU and the simulated decoder with its fixture.
The MCU reports the disc source, the disc screen opens and follows the decoder: the audio screen
with its time reports once the catalogue is ready, a stop from the unit's key, a video file, a
decoder notice and a region error held until the MCU reports no disc.
"""

import time
import unittest

import tk58

MESSAGES = list(range(5400, 5408)) + [5410, 5411, 5412]
STOP_FRAME = bytes.fromhex("5a a5 06 05 13 00 00 00 e2")
VIDEO_KINDS = (6, 7, 8, 9, 10)


class DiscViewTest(tk58.Tk58TestCase):
    def setUp(self):
        self.s = self.start_tk58(peers=("mcu", "mpeg"))
        self.s.mcu.wait_frame(9, b"\x03", timeout=tk58.TIMEOUT)
        for msg in MESSAGES:
            self.assertEqual(self.s.tk.call_ok("RegisteMsgElement", msg, tk58.Element("disc")), 1)
        self.addCleanup(lambda: self.assertEqual(self.s.mpeg.violations, []))

    def wait_state(self, a, b, since):
        """Waits for 5400 (a, b, 0) on the disc element and answers the mark after it."""
        deadline = time.monotonic() + 3 * tk58.TIMEOUT
        while time.monotonic() < deadline:
            for m in self.s.tk.msgs("disc", 5400, since=since):
                if (m.a, m.b, m.c) == (a, b, 0):
                    return self.s.tk.mark()
            time.sleep(0.02)
        seen = [(m.a, m.b, m.c) for m in self.s.tk.msgs("disc", 5400, since=since)]
        raise AssertionError(f"no 5400 {a} {b} 0; the disc element had {seen}")

    def open_disc(self):
        since = self.s.tk.mark()
        self.s.mcu.report_source(1)
        self.s.tk.wait_line("layout OpenDUIView 1", since=since)
        self.wait_state(0, 0, since)
        return self.wait_state(5, 0, since)

    def test_the_audio_screen_reports_time_notices_and_a_stop(self):
        s = self.s
        since = self.open_disc()
        s.tk.wait_msg("disc", 5404, since=since, timeout=3 * tk58.TIMEOUT)
        first = s.tk.mark()
        later = s.tk.wait_msg("disc", 5404, since=first, timeout=3 * tk58.TIMEOUT)
        earlier = s.tk.msgs("disc", 5404, since=since)[0]
        self.assertGreater(later.a, earlier.a, "the elapsed time moves on every second")

        mark = s.tk.mark()
        s.mpeg.send(156)
        m = s.tk.wait_msg("disc", 5410, since=mark)
        self.assertEqual((m.a, m.b, m.c), (5, 0, 0))

        frames, mark = s.mpeg.mark(), s.tk.mark()
        s.mcu.key(19)
        self.assertEqual(s.mpeg.wait_frame(5, since=frames, timeout=tk58.TIMEOUT).raw, STOP_FRAME)
        deadline = time.monotonic() + tk58.TIMEOUT
        while (5405, 4, 0, 0) not in [(m.id, m.a, m.b, m.c) for m in s.tk.msgs("disc", 5405, since=mark)]:
            self.assertLess(time.monotonic(), deadline, "no 5405 4 0 0 after the stop")
            time.sleep(0.02)

    def test_a_video_and_a_region_error_held_until_no_disc(self):
        s = self.s
        since = self.open_disc()
        s.mpeg.play_file(s.mpeg.file_index(VIDEO_KINDS))
        since = self.wait_state(3, 2, since)

        s.mpeg.send(169)
        since = self.wait_state(4, 14, since)
        time.sleep(0.5)
        self.assertEqual([(m.a, m.b) for m in s.tk.msgs("disc", 5400, since=since)], [],
                         "the region error is held")
        self.assertEqual(s.tk.call_ok("GetViewID"), 1)

        s.mcu.key(31, 0, data=0)
        self.wait_state(4, 11, since)


if __name__ == "__main__":
    unittest.main()
