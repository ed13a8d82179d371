"""MCU keys end to end: a key report from the simulated MCU reaches the UI manager's key handling
and the layout switches the screen or shows the volume.
"""

import unittest

import tk58


TUNER, EQ, VOLUME_SCREEN, FULL_SCREEN = 5, 72, 77, 87


def _opened(layout: tuple, screen: int) -> bool:
    return len(layout) >= 2 and layout[0] == "OpenDUIView" and layout[1] == screen


class KeysTest(tk58.Tk58TestCase):
    def start_on_tuner(self):
        s = self.start_tk58()
        s.mcu.wait_frame(0)  # the start-up exchange began
        s.mcu.report_source(TUNER)
        s.tk.wait_line(r"^layout OpenDUIView %d\b" % TUNER)
        return s

    def test_eq_key_switches_to_the_eq_screen(self):
        s = self.start_on_tuner()
        since = s.tk.mark()
        s.mcu.key(4, state=0)  # a single press of the EQ key
        s.tk.wait_line(r"^layout OpenDUIView %d\b" % EQ, since=since)
        self.assertTrue(any(_opened(x, EQ) for x in s.tk.layouts(since)))

    def test_eq_key_held_and_released_switches_once(self):
        s = self.start_on_tuner()
        since = s.tk.mark()
        s.mcu.press(4)
        s.mcu.release(4)
        s.tk.wait_line(r"^layout OpenDUIView %d\b" % EQ, since=since)
        # Another key after it proves the press itself opened nothing more.
        s.mcu.key(58, state=0)  # setup
        s.tk.wait_line(r"^layout OpenDUIView 71\b", since=since)
        self.assertEqual(sum(1 for x in s.tk.layouts(since) if _opened(x, EQ)), 1)

    def test_volume_key_shows_the_volume(self):
        s = self.start_on_tuner()
        since = s.tk.mark()
        s.mcu.key(7, state=0)
        s.tk.wait_line(r"^layout OpenDUIView %d\b" % VOLUME_SCREEN, since=since)

    def test_a_key_leaves_the_full_screen_view(self):
        s = self.start_on_tuner()
        s.mcu.wait_frame(3)  # the exchange is complete: keys are handled
        since = s.tk.mark()
        s.tk.call_ok("OpenProgram", FULL_SCREEN, 1)
        s.tk.wait_line(r"^layout OpenDUIView %d\b" % FULL_SCREEN, since=since)
        self.assertEqual(s.tk.call_ok("GetViewID"), FULL_SCREEN)
        since = s.tk.mark()
        s.mcu.key(20, state=0)  # a tuner key: nothing of the key handling itself leaves the screen
        s.tk.wait_line(r"^layout DestroyWindow %d\b" % FULL_SCREEN, since=since)
        self.assertNotEqual(s.tk.call_ok("GetViewID"), FULL_SCREEN)

    def test_a_release_stays_on_the_full_screen_view(self):
        s = self.start_on_tuner()
        s.mcu.wait_frame(3)
        s.tk.call_ok("OpenProgram", FULL_SCREEN, 1)
        s.tk.wait_line(r"^layout OpenDUIView %d\b" % FULL_SCREEN)
        since = s.tk.mark()
        s.mcu.release(20)
        s.mcu.key(57, state=0)  # the monitor-hold key leaves the screen as it is too
        # A key after them that is handled by the UI manager shows that both were taken.
        s.mcu.key(7, state=0)
        s.tk.wait_line(r"^layout OpenDUIView %d\b" % VOLUME_SCREEN, since=since)
        self.assertFalse(any(x[:2] == ("DestroyWindow", FULL_SCREEN) for x in s.tk.layouts(since)))

    def test_a_key_behind_a_cut_header_is_not_held_back(self):
        s = self.start_on_tuner()
        s.mcu.wait_frame(3)
        since = s.tk.mark()
        # Noise that looks like the start of a long frame, then nothing but one key report.
        s.mcu.send_raw(bytes([0x5A, 0xA5, 0xF0, 0x33]))
        s.mcu.key(4, state=0)
        s.tk.wait_line(r"^layout OpenDUIView %d\b" % EQ, since=since)


if __name__ == "__main__":
    unittest.main()
