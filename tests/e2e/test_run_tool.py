"""tools/run (make run) against a run folder of the test's own: it remakes a free device root and
runs the peers and TK58 on it, and leaves a root alone while a TK58 runs on it or another run
uses the folder."""

import fcntl
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

import tk58
from tk58 import SimMcu

RUN = tk58.SOURCE_DIR / "tools" / "run"
MAKE_ROOT = tk58.SOURCE_DIR / "tools" / "make-device-root"


class RunToolTest(unittest.TestCase):
    def setUp(self):
        self.root = tk58.DeviceRoot(name="device")  # tools/run's root is RUN_DIR/device
        self.addCleanup(self.root.cleanup)
        self.marker = self.root.root / "marker"
        self.marker.write_text("still here")

    def env(self):
        return dict(os.environ, TK58_RUN_DIR=str(self.root.base), TK58_BIN_DIR=str(tk58.BIN_DIR))

    def run_tool(self, stdin: bytes = b"", timeout: float = 8 * tk58.TIMEOUT):
        # tools/run starts every peer one after the other before TK58: under a sanitizer on a loaded
        # machine that takes a while. A run that does not end says how far it came.
        try:
            return subprocess.run([str(RUN)], input=stdin, capture_output=True, env=self.env(),
                                  timeout=timeout)
        except subprocess.TimeoutExpired as expired:
            said = (expired.stdout or b"") + (expired.stderr or b"")
            self.fail(f"tools/run did not end within {timeout} s; it said:\n{said.decode(errors='replace')}")

    def start_tk58(self):
        mcu = SimMcu()
        mcu.start()
        self.addCleanup(mcu.stop)
        tk = tk58.Tk58(self.root, {"COM7:": mcu.pty_path}).start()
        self.addCleanup(tk.kill)
        self.root.wait_log(r"SystemStart\(\)\.\n")
        return tk

    def test_a_root_a_tk58_runs_on_is_not_deleted(self):
        tk = self.start_tk58()
        done = self.run_tool()
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn(b"a TK58 runs on", done.stderr)
        self.assertEqual(self.marker.read_text(), "still here")
        self.assertTrue(tk.running)
        self.assertEqual(tk.call("NoSuchScriptMethod").status, "unknown")

        # Even a root deleted and re-made by hand keeps the running program's lock.
        shutil.rmtree(self.root.root)
        subprocess.run([str(MAKE_ROOT), str(self.root.root)], check=True)
        second = subprocess.run([str(tk58.PROGRAM), "--root", str(self.root.root)],
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=tk58.TIMEOUT)
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertIn(b"System is already running !", second.stderr)
        self.assertTrue(tk.running)

    def test_a_new_root_trusts_the_development_key_and_holds_no_secret(self):
        secret = self.root.base / "dev.key"
        env = {**os.environ, "TK58_UPGRADE_DEV_KEY": str(secret), "TK58_SIGN_UPGRADE": str(tk58.BIN_DIR / "sign-upgrade")}
        keys = []
        for name in ("first", "second"):
            dest = self.root.base / name
            subprocess.run([str(MAKE_ROOT), str(dest)], check=True, env=env)
            ini = (dest / "FlashDisk" / "TK58" / "system.ini").read_text(encoding="utf-8")
            found = re.findall(r"^\[Upgrade\]\nPublicKey=([0-9a-f]{64})$", ini, re.M)
            self.assertEqual(len(found), 1, ini)
            keys.append(found[0])
            secret_bytes = secret.read_bytes()
            for f in dest.rglob("*"):
                self.assertFalse(f.is_file() and secret_bytes in f.read_bytes(), f)
        self.assertEqual(keys[0], keys[1], "the key is made once and kept")
        public = subprocess.run([str(tk58.BIN_DIR / "sign-upgrade"), "public", str(secret)], check=True,
                                capture_output=True, text=True).stdout.strip()
        self.assertEqual(public, keys[0])
        self.assertEqual(secret.stat().st_mode & 0o077, 0)

    def test_a_run_folder_another_run_uses_is_left_alone(self):
        with open(self.root.base / "run.lock", "w") as held:
            fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
            done = self.run_tool()
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn(b"another run uses", done.stderr)
        self.assertEqual(self.marker.read_text(), "still here")

    def test_a_free_root_is_remade_and_the_program_runs_against_the_peers(self):
        proc = subprocess.Popen([str(RUN)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=self.env())
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        sim_log = self.root.base / "sim-mcu.log"
        self.root.wait_log(r"SystemStart\(\)\.\n", timeout=4 * tk58.TIMEOUT)
        deadline = time.monotonic() + tk58.TIMEOUT
        while "rx cmd 0 [" not in sim_log.read_text() and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertIn("rx cmd 0 [", sim_log.read_text())  # the program spoke to the peer
        out, err = proc.communicate(b"call GetViewID\nquit\n", timeout=8 * tk58.TIMEOUT)
        self.assertEqual(proc.returncode, 0, (err + out).decode())
        self.assertRegex(out.decode(), r"run: simulated mcu on /dev/pts/\d+ as COM7:")
        self.assertRegex(out.decode(), r"(?m)^ok -?\d+$")  # the console answered the call
        self.assertFalse(self.marker.exists(), "the root was made afresh")
        self.assertTrue(self.root.path("\\FlashDisk\\TK58\\system.ini").is_file())
        self.assertFalse((self.root.base / "sim-mcu.sock").exists(), "the peer ended with the run")
        # The program's lock went with it: the root is free for the next run.
        self.marker.write_text("again")
        self.assertEqual(self.run_tool(b"quit\n").returncode, 0)
        self.assertFalse(self.marker.exists())

    def test_the_satellite_tuner_option_lets_the_satellite_source_start_its_link(self):
        proc = subprocess.Popen([str(RUN), "--sxm-present"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=self.env())
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        self.root.wait_log(r"SystemStart\(\)\.\n", timeout=4 * tk58.TIMEOUT)
        # The user picks the satellite source on the unit.
        subprocess.run([sys.executable, str(tk58.SOURCE_DIR / "sim" / "mcu" / "mcu_control.py"),
                        str(self.root.base / "sim-mcu.sock"), "source", "7"], check=True, timeout=tk58.TIMEOUT)
        # The link starts as the screen opens with the tuner reported (or once the report comes).
        self.root.wait_log(r"SxmLinkStart\.\n")
        modules_log = self.root.base / "sim-modules.log"
        deadline = time.monotonic() + tk58.TIMEOUT
        while "<- link up" not in modules_log.read_text() and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertIn("<- link up", modules_log.read_text())  # the library spoke on COM1:
        out, err = proc.communicate(b"quit\n", timeout=8 * tk58.TIMEOUT)
        self.assertEqual(proc.returncode, 0, (err + out).decode())
        self.assertRegex(out.decode(), r"run: simulated mcu \(--sxm-present\) on /dev/pts/\d+ as COM7:")
        self.assertIn("layout OpenDUIView 7", out.decode())


if __name__ == "__main__":
    unittest.main()
