"""A docked player end to end: the simulated MCU and a simulated player folder. Undocking and
docking reach the MCU as device status reports; from the home screen's rear page the player's
video goes to the rear seat, with the iPod audio muted across the switch and unmuted after it, and
the player reports what the head unit told it.
"""

import time
import unittest

import tk58

DEVICE_STATUS_REPORT = 3
SOURCE_REQUEST = 6
KEY_REQUEST = 12
INIT_REQUEST = 0
IPOD_MUTE_KEY = 0xB2
SOURCE_IPOD = 16
KIND_IPOD = 2
# The player's volume by MCU volume level (levels 4 to 26 step 1308 from 27603).
VOLUME_LEVEL_20 = 27603 + 1308 * 16


def wait(condition, timeout=tk58.TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out")


class IpodDockTest(tk58.Tk58TestCase):
    def setUp(self):
        self.s = self.start_tk58(player={"songs": 30}, area=1)
        self.s.mcu.wait_frame(INIT_REQUEST)
        # The MCU sees a docked player on the rear connector.
        self.s.mcu.set_device_kinds(0, KIND_IPOD)

    def test_undock_and_dock_reach_the_mcu(self):
        s = self.s
        for command, kind in (("undock", 0), ("dock", KIND_IPOD)):
            frames = s.mcu.mark()
            self.assertEqual(s.dock.command(command), "ok")
            s.mcu.wait_frame(DEVICE_STATUS_REPORT, since=frames, timeout=tk58.TIMEOUT,
                             match=lambda f, kind=kind: len(f.data) > 3 and f.data[3] == kind)
        status = s.dock.status()
        self.assertEqual(status["docked"], "1")

    def test_rear_seat_video_from_the_home_screen(self):
        s = self.s
        s.mcu.set_volume(20)
        frames = s.mcu.mark()
        self.assertEqual(s.tk.call_ok("OpenProgram", 67, 1), 1)
        s.tk.call("OpenProgram", SOURCE_IPOD, 1)
        request = s.mcu.wait_frame(SOURCE_REQUEST, since=frames, timeout=tk58.TIMEOUT,
                                   match=lambda f: f.data[1:2] == bytes([SOURCE_IPOD]))
        self.assertNotEqual(request.data[0], SOURCE_IPOD, "the front keeps its own source")
        muted = s.mcu.wait_frame(KEY_REQUEST, bytes([IPOD_MUTE_KEY, 1, 0, 0, 0]), since=frames,
                                 timeout=tk58.TIMEOUT)
        self.assertEqual(muted.raw.hex(" ").upper(), "5A A5 07 0C B2 01 00 00 00 3A")
        unmuted = s.mcu.wait_frame(KEY_REQUEST, bytes([IPOD_MUTE_KEY, 0, 0, 0, 0]), since=frames,
                                   timeout=tk58.TIMEOUT)
        self.assertEqual(unmuted.raw.hex(" ").upper(), "5A A5 07 0C B2 00 00 00 00 3B")
        status = wait(lambda: (st := s.dock.status())["ready"] == "1" and st["rear"] == "1" and st)
        self.assertEqual(status["name"], "CarNavigationSystem")
        self.assertEqual(status["manufacturer"], "Vantrel")
        self.assertEqual(status["model"], "RV310E")  # the template's sale area 1
        self.assertEqual(status["media"], "1", "video")
        self.assertEqual(status["control"], "0", "head-unit control")
        self.assertEqual(status["volume"], str(VOLUME_LEVEL_20))
        self.assertIn("mode 1 0 0 1", s.dock.command("journal"))


if __name__ == "__main__":
    unittest.main()
