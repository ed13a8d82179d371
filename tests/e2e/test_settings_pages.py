"""The settings pages end to end: the layout changes a setting through the console, the page sends
the settings group (or the gains) to the simulated MCU, which keeps it; TK58 started again against
the same MCU reads every change back. The touch calibration reports its state to the MCU and copies
the driver's registry value into touch.ini."""

import datetime
import time
import unittest

import tk58

SEEDED_CALIBRATION = "512,300 128,60 896,60 896,540 128,540"  # resources/device/Registry/HKLM.reg


class SettingsPagesTest(tk58.Tk58TestCase):
    def setUp(self):
        self.s = self.start_tk58()
        self.mcu = self.s.mcu
        self.wait_started()

    def wait_started(self, since: int = 0):
        # The start-up exchange is through once the head unit asks for the last audio group: from then
        # on the settings groups go out.
        self.mcu.wait_frame(9, b"\x03", since=since, timeout=tk58.TIMEOUT)
        # The answer to it completes the start-up data; give the tick a moment to take it. The probe,
        # an option outside the clock page's table, sends back the clock group the MCU reported.
        deadline = time.monotonic() + tk58.TIMEOUT
        while self.s.tk.call_ok("SetTimeOption", 99, 0) == 1 and not self.mcu.frames(24, since=since):
            if time.monotonic() > deadline:
                self.fail("the settings groups never went out")
            time.sleep(0.05)

    def quiet(self, mark: int, cmd: int, seconds: float = 0.5):
        """No frame cmd reaches the MCU within seconds after mark."""
        time.sleep(seconds)
        self.assertEqual(self.mcu.frames(cmd, since=mark), [])

    def restart(self):
        """TK58 again, on the same device root and against the same simulated MCU."""
        self.assertEqual(self.s.tk.stop(), 0)
        mark = self.mcu.mark()
        self.s.tk = tk58.Tk58(self.s.root, {tk58.PEERS["mcu"].port: self.mcu.pty_path})
        self.s.tk.start()
        self.wait_started(mark)

    def test_changes_reach_the_mcu_and_survive_a_restart(self):
        tk = self.s.tk
        self.assertEqual(tk.call_ok("SetTime", 10, 15, 0), 1)

        mark = self.mcu.mark()
        self.assertEqual(tk.call_ok("SetGeneralSeleted", 3, 2), 1)
        self.mcu.wait_frame(24, bytes.fromhex("03 10 00 00 00 00 00 00"), since=mark)

        mark = self.mcu.mark()
        self.assertEqual(tk.call_ok("SetGeneralSeleted", 7, 1), 0)
        self.quiet(mark, 24)

        mark = self.mcu.mark()
        self.assertEqual(tk.call_ok("SetVolumeNumber", 3, 5), 1)
        gains = self.mcu.wait_frame(8, b"\x02", prefix=True, since=mark)
        self.assertEqual(len(gains.data), 25)
        self.assertEqual(gains.data[5], 5)  # D0 is 2, then sources 1 to 24: source 5 is D5

        mark = self.mcu.mark()
        self.assertEqual(tk.call_ok("SetDate", 2024, 2, 29), 1)
        clock = self.mcu.wait_frame(24, b"\x02", prefix=True, since=mark)
        self.assertEqual(clock.data[3:7], bytes.fromhex("07 e8 02 1d"))
        self.assertEqual(self.mcu.unit.clock().date(), datetime.date(2024, 2, 29))

        mark = self.mcu.mark()
        self.assertEqual(tk.call_ok("SetDate", 2025, 2, 29), 0)
        self.assertEqual(tk.call_ok("SetGeneralSeleted", 17, 0), 0)
        self.quiet(mark, 24)
        self.assertEqual(self.mcu.unit.clock().date(), datetime.date(2024, 2, 29))

        self.restart()
        tk = self.s.tk
        self.assertEqual(tk.call_ok("GetGeneralSeleted", 3), 2)
        self.assertEqual(tk.call_ok("GetVolumeNumber", 3), 5)
        self.assertEqual(tk.call_ok("GetDate"), 20240229)
        self.assertEqual(tk.call_ok("GetGeneralSeleted", 17), 0)

    def test_a_page_follows_a_change_the_mcu_reports(self):
        group3 = bytearray(self.mcu.unit.group(3))
        group3[0] |= 3 << 3  # screen-off delay 3
        self.assertTrue(self.mcu.unit.set_group(3, bytes(group3)))
        self.mcu.report_settings()
        deadline = time.monotonic() + tk58.TIMEOUT
        while self.s.tk.call_ok("GetGeneralSeleted", 3) != 3:
            self.assertLess(time.monotonic(), deadline, "the page never showed the MCU's value")
            time.sleep(0.05)

    def test_calibration_reports_its_state_and_keeps_the_registry_value(self):
        mark = self.mcu.mark()
        self.assertEqual(self.s.tk.call_ok("CalibrationStart"), 1)
        first = self.mcu.wait_frame(3, since=mark, match=lambda f: f.data[2] & 0x04 != 0)
        self.mcu.wait_frame(3, since=mark, match=lambda f: f.t > first.t and f.data[2] & 0x04 == 0)
        self.assertEqual(self.s.root.read_text("\\Data\\touch.ini"), SEEDED_CALIBRATION)


if __name__ == "__main__":
    unittest.main()
