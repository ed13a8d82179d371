"""The MPEG decoder link end to end: TK58 against the simulated MCU and the simulated decoder. The
MCU reports the disc source, the library connects to the decoder, reads its catalogue, fetches the
missing names in the idle time, starts over when the decoder restarts, and keeps asking for the
catalogue size while the decoder tells counts beyond the tables, all while the program answers.
"""

import os
import sys
import time
import unittest

import tk58

sys.path.insert(0, str(tk58.SOURCE_DIR / "sim" / "mpeg"))
from sim_mpeg import SimMpeg  # noqa: E402

CONNECT = [(0, b"\x00"), (2, b""), (21, b""), (1, b"\x1f")]
CATALOGUE = [9, 11, 15, 17, 13]
REQUESTS = {0, 1, 2, 5, 9, 11, 13, 15, 17, 19, 21, 26, 27, 28}


def wait_until(pred, timeout: float = tk58.TIMEOUT, what: str = "condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if pred():
            return
        time.sleep(0.02)
    raise AssertionError(f"timed out waiting for {what}")


class DiscLinkTest(tk58.Tk58TestCase):
    def setUp(self):
        self.log = open(os.devnull, "w") if not os.environ.get("TK58_SIM_LOG") else sys.stderr
        self.addCleanup(self.log.close) if self.log is not sys.stderr else None
        self.mpeg = SimMpeg(log=self.log)
        self.mpeg.start()
        self.addCleanup(self.mpeg.stop)
        self.s = self.start_tk58(ports={"COM6:": self.mpeg.pty_path})
        self.s.mcu.wait_frame(0)
        self.addCleanup(lambda: self.assertEqual(self.mpeg.violations, []))

    def requests(self, since: int = 0) -> list[int]:
        return [f.cmd for f in self.mpeg.frames(since=since) if f.ok and f.cmd in REQUESTS]

    def test_disc_source_connects_reads_the_catalogue_and_fetches_every_name_once(self):
        self.s.mcu.report_source(1)
        for cmd, data in CONNECT:
            self.mpeg.wait_frame(cmd, data, timeout=tk58.TIMEOUT)
        wait_until(lambda: len(self.requests()) >= len(CONNECT) + len(CATALOGUE), what="catalogue requests")
        got = self.requests()[: len(CONNECT) + len(CATALOGUE)]
        self.assertEqual(got, [c for c, _ in CONNECT] + CATALOGUE)
        # Each frame went out only after the answer to the one before.
        frames = [f for f in self.mpeg.frames() if f.cmd in REQUESTS][: len(got)]
        answers = self.mpeg.sent()
        for before, after in zip(frames, frames[1:]):
            self.assertTrue(any(a.cmd == before.cmd + 128 or (before.cmd == 15 and a.cmd == 144) for a in answers))
            self.assertLess(before.t, after.t)

        cat = self.mpeg.catalogue
        every = set(range(len(cat.files))) | {6000 + i for i in range(len(cat.folders))}
        wait_until(lambda: set(self.mpeg.name_asks) >= every, what="every name asked")
        time.sleep(0.3)  # the idle fetch stops asking once every name is there
        self.assertEqual({c: n for c, n in self.mpeg.name_asks.items() if n != 1}, {})
        self.assertEqual(self.s.tk.call("GetViewID").ok, True)

    def test_restart_connects_again_and_bad_counts_are_asked_again(self):
        self.s.mcu.report_source(1)
        self.mpeg.wait_frame(13, timeout=tk58.TIMEOUT)
        since = self.mpeg.mark()
        self.mpeg.count_override = (10, 65535)
        self.mpeg.restart()
        for cmd, data in CONNECT:
            self.mpeg.wait_frame(cmd, data, since=since, timeout=tk58.TIMEOUT)
        self.mpeg.wait_frame(11, since=since, timeout=tk58.TIMEOUT)
        first = len(self.mpeg.frames(11, since=since))
        # Asked again after the resend time, while the program keeps answering.
        wait_until(lambda: len(self.mpeg.frames(11, since=since)) >= first + 2, what="11 asked again")
        self.assertTrue(self.s.tk.call("GetViewID").ok)
        self.assertNotIn(15, self.requests(since))  # no structure is read with counts beyond the tables
        self.mpeg.count_override = None
        self.mpeg.wait_frame(15, since=since, timeout=tk58.TIMEOUT)


if __name__ == "__main__":
    unittest.main()
