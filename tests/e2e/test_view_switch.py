"""Screen switching end to end: the simulated MCU reports a source, TK58 opens its screen through the
layout, tells the layout the volume and the Bluetooth state, and reports its device state back to
the MCU (command 3).
"""

import unittest

import tk58

DEVICE_REPORT = 3  # the head unit's device status report to the MCU


class ViewSwitchTest(tk58.Tk58TestCase):
    def setUp(self):
        self.s = self.start_tk58()
        self.s.mcu.wait_frame(0)  # the program is up and asked for the MCU's init data
        # Elements of our own, bound as the layout binds its elements.
        self.assertEqual(self.s.tk.call_ok("RegisteMsgElement", 10507, tk58.Element("switch_volume")), 1)
        self.assertEqual(self.s.tk.call_ok("RegisteMsgElement", 10506, tk58.Element("switch_bt")), 1)

    def test_a_source_report_opens_its_screen(self):
        s = self.s
        since = s.tk.mark()
        frames_before = len(s.mcu.frames(cmd=DEVICE_REPORT))
        s.mcu.report_source(5)

        opened = s.tk.wait_line(r"^layout OpenDUIView 5 0$", since=since)
        volume = s.tk.wait_msg(element="switch_volume", id=10507, since=since)
        bt = s.tk.wait_msg(element="switch_bt", id=10506, since=since)
        self.assertIn(volume.a, (0, 1))  # not muted / muted
        self.assertIsInstance(volume.b, int)
        self.assertEqual((bt.a, bt.b, bt.c), (0, 0, 0))  # no Bluetooth device without its view
        lines = s.tk.lines(since)
        first_msg = next(i for i, line in enumerate(lines) if line.startswith("msg @switch_"))
        self.assertLess(lines.index(opened), first_msg, "the screen opens before its messages")

        self._wait_reports(frames_before + 1)
        self.assertEqual(s.tk.call_ok("GetViewID"), 5)
        self.assertEqual(s.tk.call_ok("GetDefaultUIView"), 5)

    def test_the_layout_switching_by_itself_is_followed_and_reported(self):
        s = self.s
        s.mcu.report_source(5)
        s.tk.wait_line(r"^layout OpenDUIView 5 0$")
        reports = len(s.mcu.frames(cmd=DEVICE_REPORT))
        since = s.tk.mark()

        self.assertEqual(s.tk.call_ok("SetViewByID", 71), 1)
        self._wait_reports(reports + 1)
        self.assertEqual(s.tk.call_ok("GetViewID"), 71)
        self.assertEqual(s.tk.call_ok("GetDefaultUIView"), 5)
        self.assertEqual(s.tk.call_ok("SetViewByID", 17), 0)  # the camera is not the layout's to show
        self.assertEqual(s.tk.call_ok("GetViewID"), 71)
        self.assertEqual(s.tk.layouts(since), [], "following the layout opens nothing")

    def _wait_reports(self, count: int) -> None:
        deadline = tk58.time.monotonic() + tk58.TIMEOUT
        while len(self.s.mcu.frames(cmd=DEVICE_REPORT)) < count:
            if tk58.time.monotonic() > deadline:
                self.fail(f"the MCU got {len(self.s.mcu.frames(cmd=DEVICE_REPORT))} device reports, "
                          f"expected {count}")
            tk58.time.sleep(0.02)


if __name__ == "__main__":
    unittest.main()
