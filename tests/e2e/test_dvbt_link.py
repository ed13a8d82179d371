"""The DVB-T module line end to end: choosing the TV source opens the line, a module restart brings
the start-up requests half a second later at the sender's pace without holding the MCU link, and a
complete channel list is answered with its list byte."""

import time
import unittest

import tk58

SOURCE_TV = 8
KEY_REQUEST, KEY_BEEP = 12, 165
STARTUP_CODES = [17, 85, 86, 20, 23, 32, 55, 48, 49, 22, 112, 24, 35]


class DvbtLinkTest(tk58.Tk58TestCase):
    def setUp(self):
        self.s = self.start_tk58(peers=("mcu", "dvbt"))
        self.s.mcu.wait_frame(0)
        self.dvbt = self.s.dvbt

    def _open_tv(self):
        since = self.s.tk.mark()
        module_since = self.dvbt.mark()
        self.s.mcu.report_source(SOURCE_TV)
        self.s.tk.wait_line(r"^layout OpenDUIView 8\b", since=since)
        # Opening the TV screen sends the start-up requests once; a restart's come after them and
        # after the requests that their answers bring.
        opened = self._wait_requests(len(STARTUP_CODES), module_since)[: len(STARTUP_CODES)]
        self.assertEqual([f.cmd for f in opened], STARTUP_CODES)
        self.dvbt.wait_frame(113, since=module_since, timeout=tk58.TIMEOUT)
        self._wait_quiet(0.6)

    def _wait_quiet(self, quiet):
        """Until no frame has come for quiet seconds (the 2 s signal request aside)."""
        deadline = time.monotonic() + tk58.TIMEOUT
        while time.monotonic() < deadline:
            frames = [f for f in self.dvbt.frames() if f.cmd != 17]
            if not frames or time.monotonic() - frames[-1].t >= quiet:
                return
            time.sleep(0.05)
        self.fail("the line never went quiet")

    @staticmethod
    def _in_order(frames, codes):
        """The frames that make up codes in order, each the first one that fits."""
        matched = []
        for f in frames:
            if len(matched) < len(codes) and f.cmd == codes[len(matched)]:
                matched.append(f)
        return matched

    def _wait_requests(self, count, since):
        deadline = time.monotonic() + tk58.TIMEOUT
        while len(self.dvbt.frames(since=since)) < count:
            if time.monotonic() > deadline:
                self.fail(f"the module got {[f.cmd for f in self.dvbt.frames(since=since)]}")
            time.sleep(0.02)
        return self.dvbt.frames(since=since)

    def test_a_restart_brings_the_start_up_requests_at_their_pace(self):
        self._open_tv()
        since = self.dvbt.mark()
        restarted = time.monotonic()
        self.dvbt.restart()
        # Meanwhile the MCU link goes on: a beep leaves at once.
        mcu_since = self.s.mcu.mark()
        self.assertEqual(self.s.tk.call_ok("TxBeep", 0), 1)
        beep = self.s.mcu.wait_frame(KEY_REQUEST, bytes([KEY_BEEP, 0]), prefix=True, since=mcu_since)
        self.assertLess(beep.t - restarted, 0.4, "the beep waited for the module's restart")
        self.dvbt.wait_frame(35, since=since, timeout=tk58.TIMEOUT)
        received = self.dvbt.frames(since=since)
        # Only the signal timer's request may come before the restart's wait is over.
        early = [f.cmd for f in received if f.t - restarted < 0.45]
        self.assertTrue(all(code == 17 for code in early), early)
        frames = self._in_order([f for f in received if f.t - restarted >= 0.45], STARTUP_CODES)
        self.assertEqual([f.cmd for f in frames], STARTUP_CODES)
        self.assertEqual(frames[-1].raw, bytes([0x01, 0x88, 0x23, 0x01, 0x1F, 0x03, 0x00, 0x00]))
        gaps = [b.t - a.t for a, b in zip(frames, frames[1:])]
        self.assertGreater(min(gaps), 0.12)  # one frame per 200 ms, give or take a poll
        self.assertLess(max(gaps), 0.5)

    def test_a_complete_list_is_answered_with_its_list_byte(self):
        self.dvbt.set_list_size(3)
        self._open_tv()
        since = self.dvbt.mark()
        self.dvbt.restart()
        answer = self.dvbt.wait_frame(113, since=since, timeout=6.0)
        third_first_byte = self.dvbt.model.list_byte + 2
        self.assertEqual(answer.raw, bytes([0x01, 0x89, 113, 0x01, third_first_byte, 0x03, 0x00, 0x00]))


if __name__ == "__main__":
    unittest.main()
