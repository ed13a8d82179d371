"""Navigation and the camera end to end: the reverse gear's camera takes the screen from the tuner and
gives it back; the navigation program (sim_navi, started by TK58 as its child) comes up in front from
the home view's program list, is told the volume and settings once it says it is ready, goes behind on
the navigation key, hands its clock to the MCU and gives the screen back when it ends.
"""

import unittest

import tk58

TUNER = 5
CAMERA = 17
DEVICE_REPORT = 3      # head-unit device status to the MCU
SETTING_REQUEST = 24   # a settings group to the MCU
CLOCK_GROUP = 2
NAVI_KEY = 128
NAVI_ON_TOP = 0x08     # D1 bit 3 of the device report: navigation or camera over the unit's screens
CAMERA_PICTURE_INPUT = 1


class CameraTest(tk58.Tk58TestCase):
    def setUp(self):
        self.s = self.start_tk58()
        self.tk = self.s.tk
        self.s.mcu.wait_frame(0)
        self.assertEqual(self.tk.call_ok("RegisteMsgElement", 7800, tk58.Element("camera")), 1)
        since = self.tk.mark()
        self.s.mcu.report_source(TUNER)
        self.tk.wait_line(r"^layout OpenDUIView %d 0$" % TUNER, since=since)

    def test_reverse_gear_with_a_picture_takes_the_screen_and_gives_the_tuner_back(self):
        s, tk = self.s, self.tk
        since, mark = tk.mark(), s.mcu.mark()
        s.mcu.set_video_signal(CAMERA_PICTURE_INPUT, True, report=False)
        s.mcu.set_reverse(True)
        # Gear (bit 0) and picture (bit 8).
        tk.wait_line(r"^layout OpenDUIView %d 257$" % CAMERA, since=since)
        s.mcu.wait_frame(DEVICE_REPORT, since=mark, timeout=tk58.TIMEOUT,
                         match=lambda f: len(f.data) > 1 and f.data[1] & NAVI_ON_TOP != 0)

        since = tk.mark()
        s.mcu.set_reverse(False)
        tk.wait_line(r"^msg @camera 7800 0 0 0$", since=since)

        since = tk.mark()
        self.assertEqual(tk.call_ok("CameraExit"), 1)
        tk.wait_line(r"^layout OpenDUIView %d 0$" % TUNER, since=since)


class NavigationTest(tk58.Tk58TestCase):
    def setUp(self):
        self.s = self.start_tk58(navi=True)
        self.tk = self.s.tk
        self.navi = self.s.navi
        self.s.mcu.wait_frame(0)
        self.assertEqual(self.tk.call_ok("RegisteMsgElement", 9000, tk58.Element("navi")), 1)
        since = self.tk.mark()
        self.s.mcu.report_source(TUNER)
        self.tk.wait_line(r"^layout OpenDUIView %d 0$" % TUNER, since=since)

    def start_in_front(self) -> None:
        since = self.tk.mark()
        self.assertEqual(self.tk.call_ok("OpenProgram", 18, 1), 1)
        self.tk.wait_line(r"^msg @navi 9000 1 0 0$", since=since)
        self.tk.wait_line(r"^render suspend$", since=since)
        self.navi.wait_log(r"^front at start$")
        # Ready (notice 80): the volume (36) and the settings (18) follow.
        self.navi.wait_log(r"^post 3033 36 ")
        self.navi.wait_log(r"^post 3033 18 ")

    def test_the_program_starts_in_front_and_the_navigation_key_puts_it_behind(self):
        self.start_in_front()
        since, mark = self.tk.mark(), self.navi.mark()
        self.s.mcu.key(NAVI_KEY, 0)
        # The keep-alive asks whether it may go; its answer (notice 52) lets it.
        self.navi.wait_log(r"^send 3033 35 0$", since=mark)
        self.tk.wait_line(r"^msg @navi 9000 0 0 0$", since=since)
        self.tk.wait_line(r"^render resume$", since=since)
        self.navi.wait_log(r"^post 3033 39 0$", since=mark)

        # The key again brings it back in front.
        since, mark = self.tk.mark(), self.navi.mark()
        self.s.mcu.key(NAVI_KEY, 0)
        self.tk.wait_line(r"^msg @navi 9000 1 0 0$", since=since)
        self.navi.wait_log(r"^post 3033 39 1$", since=mark)

    def test_with_the_clock_option_the_navigation_time_goes_to_the_mcu(self):
        self.start_in_front()
        mark = self.s.mcu.mark()
        self.assertEqual(self.tk.call_ok("SetTimeOption", 0, 1), 1)
        self.s.mcu.wait_frame(SETTING_REQUEST, bytes([CLOCK_GROUP]), prefix=True, since=mark)
        mark = self.s.mcu.mark()
        # 2031-05-14 (a Wednesday) 21:47:09.
        self.navi.command("time 2031 5 3 14 21 47 9 0")
        frame = self.s.mcu.wait_frame(SETTING_REQUEST, bytes([CLOCK_GROUP]), prefix=True, since=mark,
                                      timeout=tk58.TIMEOUT)
        self.assertIn(bytes([21, 47]), frame.data, "the navigation's hour and minute")

    def test_a_wrong_time_is_refused(self):
        self.start_in_front()
        mark = self.s.mcu.mark()
        self.assertEqual(self.tk.call_ok("SetTimeOption", 0, 1), 1)
        self.s.mcu.wait_frame(SETTING_REQUEST, bytes([CLOCK_GROUP]), prefix=True, since=mark)
        mark = self.s.mcu.mark()
        self.navi.command("time 2031 5 3 14 24 0 0 0")  # hour 24: no time
        # The next good one is the first to reach the MCU.
        self.navi.command("time 2031 5 3 14 22 5 0 0")
        frame = self.s.mcu.wait_frame(SETTING_REQUEST, bytes([CLOCK_GROUP]), prefix=True, since=mark,
                                      timeout=tk58.TIMEOUT)
        self.assertIn(bytes([22, 5]), frame.data)

    def test_the_program_ending_in_front_gives_the_screen_back(self):
        self.start_in_front()
        since = self.tk.mark()
        self.navi.command("exit")
        self.tk.wait_line(r"^msg @navi 9000 0 0 0$", since=since)
        self.tk.wait_line(r"^render resume$", since=since)
        self.s.root.wait_log(r"NaviExit\(\)")


if __name__ == "__main__":
    unittest.main()
