"""Start-up and shutdown of the real TK58 against the simulated MCU: the start-up exchange, the timers
that wait for it, a key report reaching the event reader, the single instance, and the clean ends by
console quit and by SIGTERM."""

import signal
import subprocess
import time
import unittest

import tk58
from tk58 import SimMcu

# The start-up exchange in the order the MCU sees its first requests: init, steering-wheel table,
# settings, versions, monitor, device status, audio groups 0, 2 and 3, the head unit's status report.
EXCHANGE = [(0, None), (34, None), (25, None), (23, None), (1, None), (2, None),
            (9, b"\x00"), (9, b"\x02"), (9, b"\x03"), (3, None)]


class StartupTest(tk58.Tk58TestCase):
    def wait_exchange(self, s) -> None:
        mark = 0
        for cmd, data in EXCHANGE:
            got = s.mcu.wait_frame(cmd, data, prefix=data is not None, since=mark, timeout=tk58.TIMEOUT)
            mark = next(i for i, f in enumerate(s.mcu.frames()) if f is got) + 1

    def test_the_startup_exchange_completes(self):
        s = self.start_tk58()
        s.root.wait_log(r"ProgramInit\(\)\.\n")
        s.root.wait_log(r"SystemStart\(\)\.\n")
        self.wait_exchange(s)
        log = s.root.log_text()
        self.assertTrue(log.startswith("ProgramInit()."), log[:200])
        self.assertLess(log.index("ProgramInit()."), log.index("SystemStart()."))
        # The board outputs of start-up are traced in the board layer's own log, not in the system's.
        self.assertNotIn("Board: ", log)
        board = s.root.read_text(tk58.BOARD_LOG_FILE)
        self.assertIn("Board: SetGPIOOutput(0x10018, 1)", board)
        self.assertIn("Board: SetGPIOOutput(0x2001B, 1)", board)

    def test_a_key_report_reaches_the_event_reader(self):
        s = self.start_tk58()
        self.wait_exchange(s)
        s.mcu.key(0x2A, state=1, origin=1)
        s.root.wait_log(r"EventProc -> KeyInputEvent = x2a\n")

    def test_the_timers_wait_for_the_startup_exchange(self):
        root = tk58.DeviceRoot()
        self.addCleanup(root.cleanup)
        sim_log = open(root.base / "sim-mcu.log", "w", encoding="utf-8")
        self.addCleanup(sim_log.close)
        mcu = SimMcu(log=sim_log)
        mcu.silence()  # a firmware that does not answer yet
        mcu.start()
        self.addCleanup(mcu.stop)
        tk = tk58.Tk58(root, {"COM7:": mcu.pty_path}).start()
        self.addCleanup(tk.kill)
        mcu.wait_frame(0, timeout=tk58.TIMEOUT)
        root.wait_log(r"SystemStart\(\)\.\n")
        # The key is queued at once, but nothing takes it while the start-up data is missing.
        mcu.key(0x31, state=1)
        mcu.wait_frame(0, since=mcu.mark(), timeout=tk58.TIMEOUT)  # a resend: the program is alive
        time.sleep(0.3)
        self.assertNotIn("EventProc", root.log_text())
        mark = mcu.mark()
        mcu.resume()
        mcu.wait_frame(3, since=mark, timeout=tk58.TIMEOUT)
        root.wait_log(r"EventProc -> KeyInputEvent = x31\n")
        self.assertEqual(tk.stop(), 0)

    def test_a_second_instance_leaves_the_first_running(self):
        s = self.start_tk58()
        s.root.wait_log(r"SystemStart\(\)\.\n")
        second = subprocess.run([str(tk58.PROGRAM), "--root", str(s.root.root), "--port",
                                 f"COM7:={s.mcu.pty_path}"], stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=tk58.TIMEOUT)
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertIn(b"System is already running !", second.stderr)
        self.assertTrue(s.tk.running)
        self.assertEqual(s.tk.call("NoSuchScriptMethod").status, "unknown")
        self.assertEqual(s.root.log_text().count("ProgramInit()."), 1)

    def test_quit_ends_the_program_cleanly(self):
        s = self.start_tk58()
        self.wait_exchange(s)
        self.assertEqual(s.tk.stop(), 0)
        self.assertFalse(s.tk.running)

    def test_sigint_and_sigterm_end_the_program_cleanly(self):
        for sig in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=sig.name):
                s = self.start_tk58()
                self.wait_exchange(s)
                s.tk._proc.send_signal(sig)
                self.assertEqual(s.tk._proc.wait(tk58.TIMEOUT), 0, s.tk.stderr_text())
        # The lock is free again: a new program starts on the same root.
        again = tk58.Tk58(s.root, {"COM7:": s.mcu.pty_path}).start()
        self.addCleanup(again.kill)
        s.root.wait_log(r"(?s)SystemStart\(\)\..*SystemStart\(\)\.")
        self.assertEqual(again.stop(), 0)


class CommandLineTest(unittest.TestCase):
    def run_tk58(self, *args):
        return subprocess.run([str(tk58.PROGRAM), *args], stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=tk58.TIMEOUT)

    def test_bad_arguments_fail_with_a_message(self):
        root = tk58.DeviceRoot()
        self.addCleanup(root.cleanup)
        cases = [
            ((), b"--root"),
            (("--root", str(root.root), "--bogus"), b"unknown argument '--bogus'"),
            (("--root", str(root.root), "--port", "COM7:"), b"NAME=PATH"),
            (("--root", str(root.root), "--console", "--control", "x.sock"), b"exclude"),
            (("--root", str(root.base / "missing")), b"not a folder"),
        ]
        for args, text in cases:
            with self.subTest(args=args):
                done = self.run_tk58(*args)
                self.assertNotEqual(done.returncode, 0)
                self.assertIn(text, done.stderr)
                self.assertIn(b"usage: TK58", done.stderr)
        self.assertEqual(root.log_text(), "", "nothing started")


if __name__ == "__main__":
    unittest.main()
