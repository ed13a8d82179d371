"""Steering-wheel learning and the anti-theft lock end to end against the simulated MCU: a button is
learned on screen 75 and given a function that the MCU keeps over a restart; a password locks the
unit, which then starts on screen 64, keeps it up against the Home key and lets go only for the
right password.
"""

import time
import unittest

import tk58

DEVICE_REPORT, SOURCE_START, KEY_REQUEST = 3, 5, 12
SET_SETTING, SET_SWC, SWC_MODE = 24, 35, 36
KEY_LIGHT, KEY_BEEP = 0xB1, 0xA5
SWC_SCREEN, LOCK_SCREEN = 75, 64
KEY_HOME = 16


def started(mcu, since: int = 0):
    """Waits for the start-up exchange to end: the keys are lit right after it."""
    mcu.wait_frame(KEY_REQUEST, bytes([KEY_LIGHT]), prefix=True, since=since, timeout=tk58.TIMEOUT)


def poll(tk, method: str, *args, want, timeout: float = tk58.TIMEOUT):
    end = time.monotonic() + timeout
    while True:
        got = tk.call_ok(method, *args)
        if got == want or time.monotonic() > end:
            return got
        time.sleep(0.05)


class SwcLearningTest(tk58.Tk58TestCase):
    def test_a_learned_button_keeps_its_function_over_a_restart(self):
        s = self.start_tk58()
        started(s.mcu)
        for msg_id in (9001, 9002):
            self.assertEqual(s.tk.call_ok("RegisteMsgElement", msg_id, tk58.Element("swc")), 1)
        since = s.tk.mark()
        s.tk.call("OpenProgram", SWC_SCREEN, 1)
        s.tk.wait_line(r"^layout OpenDUIView %d\b" % SWC_SCREEN, since=since)

        frames = s.mcu.mark()
        self.assertEqual(s.tk.call_ok("SwcOpenView", 1), 1)
        report = s.mcu.wait_frame(DEVICE_REPORT, since=frames, match=lambda f: bool(f.data[2] & 0x02))
        self.assertEqual(report.data[2] & 0x02, 0x02, "D2 bit 1: learning")

        since, frames = s.tk.mark(), s.mcu.mark()
        self.assertEqual(s.tk.call_ok("StartSwcPin", 1, 4), 1)
        s.mcu.wait_frame(SWC_MODE, bytes([1, 5]), since=frames)
        msg = s.tk.wait_msg("swc", 9001, since=since)
        self.assertEqual((msg.a, msg.b, msg.c), (1, 0, 0))

        frames = s.mcu.mark()
        self.assertEqual(s.tk.call_ok("SetSwcKeyID", 4, 7), 1)
        self.assertEqual(s.tk.call_ok("SetSwcSeleted", 4, 1), 0)
        table = s.mcu.wait_frame(SET_SWC, since=frames)
        self.assertEqual(len(s.mcu.frames(SET_SWC, since=frames)), 1, "entry 4 was not learned yet")
        self.assertEqual(table.data[8:10], bytes([0x01, 0x80]))
        self.assertEqual(s.tk.stop(), 0)

        again = tk58.Tk58(s.root, {"COM7:": s.mcu.pty_path})
        self.addCleanup(again.kill)
        frames = s.mcu.mark()
        again.start()
        started(s.mcu, frames)
        self.assertEqual(again.call_ok("SwcOpenView", 1), 1)
        self.assertEqual(again.call_ok("GetSwcSeleted", 4), 7)
        self.assertEqual(again.stop(), 0)

    def test_a_rejected_step_forgets_the_entry(self):
        s = self.start_tk58()
        started(s.mcu)
        self.assertEqual(s.tk.call_ok("RegisteMsgElement", 9001, tk58.Element("swc")), 1)
        s.tk.call("OpenProgram", SWC_SCREEN, 1)
        self.assertEqual(s.tk.call_ok("SwcOpenView", 1), 1)
        self.assertEqual(s.tk.call_ok("GetSwcSeleted", 0), 1, "the simulator's entry 0 is key 21")
        s.mcu.reject_swc_step(1)
        since = s.tk.mark()
        self.assertEqual(s.tk.call_ok("StartSwcPin", 1, 0), 1)
        s.tk.wait_msg("swc", 9001, since=since)
        self.assertEqual(s.tk.call_ok("SwcOpenView", 1), 1)
        self.assertEqual(s.tk.call_ok("GetSwcSeleted", 0), 0)


class AntiTheftLockTest(tk58.Tk58TestCase):
    def group3(self, mcu, since: int):
        return mcu.wait_frame(SET_SETTING, since=since, match=lambda f: f.data[:1] == b"\x03")

    def test_a_locked_unit_starts_on_the_lock_screen_and_lets_go_for_the_password(self):
        s = self.start_tk58()
        started(s.mcu)
        frames = s.mcu.mark()
        self.assertEqual(s.tk.call_ok("SetGaftPwdLock", 1234), 1)
        group = self.group3(s.mcu, frames)
        self.assertEqual(group.data[4] & 0x20, 0x20, "B4 bit 5: the lock")
        self.assertEqual(group.data[5:7], bytes([0x04, 0xD2]))
        self.assertEqual(s.tk.stop(), 0)

        again = tk58.Tk58(s.root, {"COM7:": s.mcu.pty_path})
        self.addCleanup(again.kill)
        frames = s.mcu.mark()
        again.start()
        started(s.mcu, frames)
        since = again.mark()
        again.call("SourceStart")
        again.wait_line(r"^layout OpenDUIView %d\b" % LOCK_SCREEN, since=since)

        since = again.mark()
        s.mcu.key(KEY_HOME, 0, origin=1)
        s.mcu.key(KEY_HOME, 0, origin=1)
        time.sleep(0.5)
        self.assertEqual([line for line in again.lines(since) if line.startswith("layout OpenDUIView")], [],
                         "the Home key leaves the lock screen up")

        frames = s.mcu.mark()
        self.assertEqual(again.call_ok("GaftPwdCompare", 1, 1111, 4), 0)
        self.assertEqual(self.group3(s.mcu, frames).data[7], 0x01, "one failure counted")
        s.mcu.wait_frame(KEY_REQUEST, bytes([KEY_BEEP, 1, 0, 0, 0]), since=frames)

        frames = s.mcu.mark()
        self.assertEqual(again.call_ok("GaftPwdCompare", 1, 1234, 4), 1)
        start = s.mcu.wait_frame(SOURCE_START, b"\x00", since=frames)
        group = self.group3(s.mcu, frames)
        self.assertEqual(group.data[7], 0x81, "passed, with the failure kept")
        self.assertLess(start.t, group.t, "the start report goes first")
        self.assertFalse(s.mcu.unit.lock_pending)
        self.assertEqual(again.stop(), 0)


if __name__ == "__main__":
    unittest.main()
