"""The settings menu end to end: the Bluetooth pairing code and the parental password reach the
simulated MCU in their settings groups, a set password changes only after a verification, the hidden
page gestures follow the unit's settings, and the reset of all settings asks the MCU to restore its
groups, which come back into the settings block."""

import hashlib
import os
import time
import unittest

import tk58

SHELL = "\\Windows\\explorer.exe"
SHELL_RAN = "\\shell-ran.txt"  # the shell runs in the device root
SHELL_SCRIPT = "#!/bin/sh\necho ran > shell-ran.txt\n"


class SettingsMenuTest(tk58.Tk58TestCase):
    def setUp(self):
        self.s = self.start_tk58()
        self.mcu = self.s.mcu
        self.tk = self.s.tk
        self.mcu.wait_frame(9, b"\x03", timeout=tk58.TIMEOUT)
        # Settings groups go out once the start-up data is complete: a rating item outside the table
        # sends group 0 unchanged.
        deadline = time.monotonic() + tk58.TIMEOUT
        while True:
            mark = self.mcu.mark()
            self.assertEqual(self.tk.call_ok("SetRatingSeleted", 9, 0), 1)
            time.sleep(0.05)
            if self.mcu.frames(24, since=mark):
                break
            if time.monotonic() > deadline:
                self.fail("the settings groups never went out")

    def group(self, n: int, since: int) -> bytes:
        """The settings group n (its bytes after the group number) sent since the mark."""
        return self.mcu.wait_frame(24, bytes([n]), prefix=True, since=since).data[1:]

    def quiet(self, mark: int, cmd: int, seconds: float = 0.5):
        time.sleep(seconds)
        self.assertEqual(self.mcu.frames(cmd, since=mark), [])

    def test_pairing_code_goes_out_as_bcd_in_group_1(self):
        mark = self.mcu.mark()
        self.assertEqual(self.tk.call_ok("SetBTPairCode", 73), 1)
        self.assertEqual(self.group(1, mark)[1:3], bytes([0x00, 0x73]))
        self.assertEqual(self.tk.call_ok("GetBTPairCode"), 73)
        mark = self.mcu.mark()
        self.assertEqual(self.tk.call_ok("SetBTPairCode", 10000), 0)
        self.quiet(mark, 24)

    def test_a_set_password_changes_only_after_a_verification(self):
        tk = self.tk
        mark = self.mcu.mark()
        self.assertEqual(tk.call_ok("SetPassword", 101234), 1)
        b = self.group(0, mark)
        self.assertEqual(b[9] & 0x80, 0x80)  # B10 bit 7: a password is set
        self.assertEqual(b[10:12], bytes([0x12, 0x34]))
        self.assertEqual(tk.call_ok("GetPassword"), 110000)
        self.assertEqual(tk.call_ok("GetSuperPassword"), -1)

        mark = self.mcu.mark()
        self.assertEqual(tk.call_ok("SetPassword", 0), 0)
        self.assertEqual(tk.call_ok("VerifyPassword", 4321), 0)
        self.quiet(mark, 24)

        self.assertEqual(tk.call_ok("VerifyPassword", 1234), 1)
        mark = self.mcu.mark()
        self.assertEqual(tk.call_ok("SetPassword", 0), 1)
        self.assertEqual(self.group(0, mark)[9] & 0x80, 0)
        self.assertEqual(tk.call_ok("GetPassword"), 10000)

    def test_page_gestures_with_the_default_settings(self):
        tk = self.tk
        os.chmod(self.s.root.write(SHELL, SHELL_SCRIPT), 0o755)
        for i in range(19):
            self.assertEqual(tk.call_ok("SetSetupPage", 3 if i % 2 == 0 else 4), 0)
        self.assertEqual(tk.call_ok("ExitApp"), 0)
        time.sleep(0.3)
        self.assertTrue(tk.running)
        self.assertFalse(self.s.root.path(SHELL_RAN).exists())
        self.assertEqual(tk.call_ok("GetSetupPage"), 3)

        since = tk.mark()
        for i in range(45):
            self.assertEqual(tk.call_ok("SetSetupPage", 4 if i % 2 == 0 else 0), 0)
        tk.wait_line(r"^layout OpenDUIView 73 ", since=since)

    def test_a_service_unit_leaves_for_its_listed_shell(self):
        os.chmod(self.s.root.write(SHELL, SHELL_SCRIPT), 0o755)
        ini = self.s.root.path("\\FlashDisk\\TK58\\system.ini")
        digest = hashlib.sha256(SHELL_SCRIPT.encode()).hexdigest()
        ini.write_text(ini.read_text(encoding="utf-8").replace("ShellGestureSum=0", "ShellGestureSum=66")
                       + f"ShellSha256={digest}\n", encoding="utf-8")
        # The setup view reads the unit's settings when the program starts.
        self.assertEqual(self.tk.stop(), 0)
        mark = self.mcu.mark()
        self.s.tk = self.tk = tk58.Tk58(self.s.root, {tk58.PEERS["mcu"].port: self.mcu.pty_path})
        self.tk.start()
        self.mcu.wait_frame(9, b"\x03", since=mark, timeout=tk58.TIMEOUT)
        for i in range(18):
            self.assertEqual(self.tk.call_ok("SetSetupPage", 3 if i % 2 == 0 else 4), 0)
        self.assertFalse(self.s.root.path(SHELL_RAN).exists())
        self.tk.send("call SetSetupPage 3")
        deadline = time.monotonic() + tk58.TIMEOUT
        while self.tk.running or not self.s.root.path(SHELL_RAN).exists():
            if time.monotonic() > deadline:
                self.fail("the shell did not start or the program did not end")
            time.sleep(0.05)
        self.assertEqual(self.tk.exit_code, 0)

    def test_reset_asks_the_mcu_to_restore_and_its_groups_come_back(self):
        tk = self.tk
        mark = self.mcu.mark()
        self.assertEqual(tk.call_ok("SetBTPairCode", 73), 1)
        self.group(1, mark)
        self.assertEqual(tk.call_ok("GetBTPairCode"), 73)

        since = tk.mark()
        mark = self.mcu.mark()
        self.assertEqual(tk.call_ok("ResetSetting"), 1)
        self.mcu.wait_frame(12, bytes([0xA4, 0, 0, 0, 0]), since=mark)
        tk.wait_line(r"^layout DestroyWindow 70$", since=since)
        deadline = time.monotonic() + tk58.TIMEOUT
        while tk.call_ok("GetBTPairCode") != 0:
            if time.monotonic() > deadline:
                self.fail("the restored pairing code never reached the settings block")
            time.sleep(0.05)


if __name__ == "__main__":
    unittest.main()
