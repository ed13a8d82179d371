"""The first-start language screen and the factory page end to end against the simulated MCU: a unit
that was never set up asks for its language, which it keeps over a restart; the service technician
reads the versions, watches the TFT debug page stream and changes the sale area, which rebuilds the
settings.
"""

import re
import time
import unittest

import tk58

SOURCE_START, KEY_REQUEST, SET_SETTING, DEBUG_REQUEST, DEBUG_REPORT = 5, 12, 24, 27, 156
LANGUAGE_SCREEN, HOME, FACTORY = 65, 70, 73
GERMAN = 0x6465  # "de"


def started(mcu, since: int = 0):
    """Waits for the start-up exchange to end: the keys are lit right after it."""
    mcu.wait_frame(KEY_REQUEST, bytes([0xB1]), prefix=True, since=since, timeout=tk58.TIMEOUT)


class FirstStartLanguageTest(tk58.Tk58TestCase):
    def test_the_chosen_language_opens_home_and_stays_over_a_restart(self):
        s = self.start_tk58(first_start=True)
        started(s.mcu)
        since = s.tk.mark()
        s.tk.call("SourceStart")
        s.tk.wait_line(r"^layout OpenDUIView %d\b" % LANGUAGE_SCREEN, since=since)

        since, frames = s.tk.mark(), s.mcu.mark()
        self.assertEqual(s.tk.call_ok("SetOsdLanguage", GERMAN), 1)
        start = s.mcu.wait_frame(SOURCE_START, b"\x00", since=frames)
        group = s.mcu.wait_frame(SET_SETTING, since=frames, match=lambda f: f.data[:1] == b"\x00")
        self.assertEqual(group.data[1:3], b"de")
        self.assertLess(start.t, group.t)
        s.tk.wait_line(r"^layout OpenDUIView %d\b" % HOME, since=since)
        self.assertFalse(s.mcu.unit.first_start, "the MCU asks only once")
        self.assertEqual(s.tk.stop(), 0)

        again = tk58.Tk58(s.root, {"COM7:": s.mcu.pty_path})
        self.addCleanup(again.kill)
        frames = s.mcu.mark()
        again.start()
        started(s.mcu, frames)
        self.assertEqual(again.call_ok("GetOsdLang"), GERMAN)
        self.assertEqual(again.stop(), 0)


class FactoryPageTest(tk58.Tk58TestCase):
    def open_factory(self, s):
        started(s.mcu)
        for msg_id in (8712, 8713, 8714):
            self.assertEqual(s.tk.call_ok("RegisteMsgElement", msg_id, tk58.Element("factory")), 1)
        since = s.tk.mark()
        s.tk.call("OpenProgram", FACTORY, 1)
        s.tk.wait_line(r"^layout OpenDUIView %d\b" % FACTORY, since=since)

    def test_versions_and_the_tft_debug_page(self):
        s = self.start_tk58(debug_period=0.2)
        self.open_factory(s)
        self.assertEqual(s.tk.call_ok("GetVersionText", 6), "1.07.1.35  2014-4-22")
        self.assertEqual(s.tk.call_ok("GetVersionText", 0), s.mcu.unit.versions[2])

        self.assertEqual(s.tk.call_ok("SetCurrentPage", 3), 0)
        since, frames = s.tk.mark(), s.mcu.mark()
        self.assertEqual(s.tk.call_ok("SetTFTSeleted", 0, 0), 1)
        s.mcu.wait_frame(DEBUG_REQUEST, bytes([1, 0, 1, 0]), since=frames)
        # The simulator's TFT report: D1..D6 5 6 7 8 9 10, D7 bits 0 and 2 with bit 3 while the page runs.
        want = [(2, 5 + 256 * 6), (3, 7), (4, 8), (5, 9), (6, 10), (7, 1), (8, 0), (9, 1)]
        deadline = time.monotonic() + tk58.TIMEOUT
        while len(s.tk.msgs("factory", 8712, since=since)) < 16 and time.monotonic() < deadline:
            time.sleep(0.05)
        got = [(m.a, m.b, m.c) for m in s.tk.msgs("factory", 8712, since=since)]
        self.assertGreaterEqual(len(got), 16, "two streamed reports at least")
        self.assertEqual(got[:16], [(a, b, 0) for a, b in want] * 2, "each report gives the eight items in order")

        frames = s.mcu.mark()
        self.assertEqual(s.tk.call_ok("SetCurrentPage", 0), 0)
        s.mcu.wait_frame(DEBUG_REQUEST, bytes([1, 0, 0, 1]), since=frames)
        time.sleep(0.3)
        reports = len(s.mcu.sent(DEBUG_REPORT))
        time.sleep(0.6)
        self.assertEqual(len(s.mcu.sent(DEBUG_REPORT)), reports, "the stream stopped")
        self.assertEqual(len(s.mcu.frames(DEBUG_REQUEST, since=frames)), 1, "the end request once")

    def test_a_new_sale_area_rebuilds_the_settings(self):
        s = self.start_tk58()
        self.open_factory(s)
        store = s.root.path("\\Data\\TK58\\Local.Dat")
        deadline = time.monotonic() + tk58.TIMEOUT
        while not store.exists() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue(store.exists(), "the settings file stands before")
        frames = s.mcu.mark()
        self.assertEqual(s.tk.call_ok("SetSystemSeleted", 6, 4), 1)
        s.mcu.wait_frame(KEY_REQUEST, bytes([0xA4, 1, 0, 0, 0]), since=frames)
        ini = s.root.read_text("\\FlashDisk\\TK58\\system.ini")
        self.assertRegex(ini, r"(?m)^Area=4\s*$")
        self.assertFalse(store.exists(), "the settings file is gone")
        self.assertEqual(re.findall(r"(?m)^Area=.*$", ini), ["Area=4"])


if __name__ == "__main__":
    unittest.main()
