"""The upgrade items beside the MCU's, end to end: the system software hands over to a signed updater
script and the program ends; the MPEG decoder's update against the simulated decoder; the Bluetooth
module's update in the module library with the simulated module on its port. Every item that starts
ends with key 163 at the simulated MCU, and the MCU link carries settings again afterwards."""

import subprocess
import time
import unittest

import tk58

SIGN = tk58.BIN_DIR / "sign-upgrade"
UPGRADE_MSGS = (7902, 7903, 7904, 7905)
KEY_END = bytes.fromhex("A3 00 00 00 00")


def key_start(step: int, failed: bool = False) -> bytes:
    return bytes([0xA2, 1 if failed else 0, step, 0, 0])


class UpgradeItemsTest(tk58.Tk58TestCase):
    def start(self, peers=("mcu",), **options):
        self.s = self.start_tk58(peers=peers, **options)
        self.mcu = self.s.mcu
        self.mcu.wait_frame(9, b"\x03", timeout=tk58.TIMEOUT)
        for msg in UPGRADE_MSGS:
            self.s.tk.call_ok("RegisteMsgElement", msg, tk58.Element("Upgrade"))

    def sign_card(self, files: dict[str, bytes]) -> None:
        """Writes the files below the card and signs them with a key made for this run, which the
        unit trusts."""
        secret = self.s.root.base / "upgrade.key"
        public = subprocess.run([SIGN, "keygen", secret], check=True, capture_output=True,
                                text=True).stdout.strip()
        ini = self.s.root.path("\\FlashDisk\\TK58\\system.ini")
        ini.write_text(ini.read_text(encoding="utf-8") + f"\n[Upgrade]\nPublicKey={public}\n", encoding="utf-8")
        for path, content in files.items():
            self.s.root.write("\\Storage Card\\" + path, content)
        card = self.s.root.path("\\Storage Card")
        subprocess.run([SIGN, "sign", secret, card, *(p.replace("\\", "/") for p in files)], check=True)

    def key_frames(self, since: int) -> list[bytes]:
        return [bytes(f.data) for f in self.mcu.frames(12, since=since) if f.data[:1] in (b"\xa2", b"\xa3")]

    def upgrade_msgs(self, since: int) -> list[tuple[int, int, int]]:
        return [(m.id, m.a, m.b) for m in self.s.tk.msgs("Upgrade", since=since) if m.id in UPGRADE_MSGS]

    def assert_link_carries_settings(self) -> None:
        after = self.mcu.mark()
        self.assertEqual(self.s.tk.call_ok("SetGeneralSeleted", 3, 2), 1)
        self.mcu.wait_frame(24, since=after, timeout=tk58.TIMEOUT)

    def start_item(self, item: int) -> tuple[int, int]:
        """Opens screen 74 and starts the item; answers (mark on the MCU, mark on the console)."""
        tk = self.s.tk
        tk.call("OpenProgram", 74, 1)
        mark, since = self.mcu.mark(), tk.mark()
        self.assertEqual(tk.call_ok("UpgradeSoft", item), 1)
        self.mcu.wait_frame(12, key_start(item + 1), since=mark)
        return mark, since

    # -- system software ---------------------------------------------------------------------------

    def test_system_software_hands_over_to_the_copied_updater_and_the_program_ends(self):
        self.start(area=3)
        # The updater records what it was handed and how it was started.
        script = (b"#!/bin/sh\ncp Data/Update.tmp Data/handed.tmp\n"
                  b"echo \"$# $0\" > Data/updater.ran\n")
        mpu = bytes(16) + b"10702.00AB" + bytes(38)
        self.sign_card({"TK58\\MPU.bin": mpu, "TK58\\Upgrade.exe": script})
        tk = self.s.tk
        self.assertEqual(tk.call_ok("DetectUpdFile", 1), 1)
        self.assertEqual(tk.call_ok("GetUpgradeItem", 0), 1)
        self.assertEqual(tk.call_ok("GetUpgradeText", 1), "10.02")
        tk.call("OpenProgram", 74, 1)
        mark = self.mcu.mark()
        self.assertEqual(tk.call_ok("UpgradeSoft", 0), 1)
        self.assertEqual(tk.wait_exit(), 0)
        ran = self.s.root.path("\\Data\\updater.ran")
        deadline = time.monotonic() + tk58.TIMEOUT
        while not ran.exists() or not ran.read_text().endswith("\n"):
            self.assertLess(time.monotonic(), deadline, "the updater never ran")
            time.sleep(0.05)
        self.assertEqual(ran.read_text().split()[0], "0", "started without arguments")
        # Nothing tells the MCU of a failure (key 162 may still be queued when the program ends).
        self.assertLessEqual(set(self.key_frames(mark)), {key_start(1)})
        version, port = "10.02", "COM7:"
        expected = (version.encode("utf-16-le").ljust(32, b"\0") + port.encode("utf-16-le").ljust(20, b"\0"))
        for name in ("\\Data\\Update.tmp", "\\Data\\handed.tmp"):
            self.assertEqual(self.s.root.path(name).read_bytes(), expected, name)
        self.assertEqual(self.s.root.path("\\Data\\TK58\\Upgrade.exe").read_bytes(), script)
        card_ini = self.s.root.read_text("\\Storage Card\\TK58\\system.ini")
        self.assertRegex(card_ini, r"(?ms)^\[CustomerModel\]\s*$.*^Area=3\s*$")

    # -- the MPEG decoder --------------------------------------------------------------------------

    def decoder_ready(self) -> None:
        """The MCU reports the disc source: the link connects to the decoder (its state asked last)."""
        self.mcu.report_source(1)
        self.s.mpeg.wait_frame(1, timeout=tk58.TIMEOUT)
        self.s.mpeg.wait_frame(9, timeout=tk58.TIMEOUT)

    def test_decoder_update_ends_when_the_decoder_is_back(self):
        self.start(peers=("mcu", "mpeg"))
        self.decoder_ready()
        with self.s.mpeg.lock:
            self.s.mpeg.update_time = 2.0
        decoder = self.s.mpeg.mark()
        mark, since = self.start_item(2)
        self.s.mpeg.wait_frame(19, since=decoder, timeout=tk58.TIMEOUT)
        tk = self.s.tk
        tk.wait_line(r"^msg @Upgrade 7904 100 ", since=since, timeout=30)
        self.mcu.wait_frame(12, KEY_END, since=mark, timeout=tk58.TIMEOUT)
        msgs = self.upgrade_msgs(since)
        self.assertEqual(msgs[-2:], [(7902, 100, 0), (7904, 100, 0)])
        progress = [a for (i, a, _) in msgs[:-2]]
        self.assertTrue(progress, "the countdown reports its progress")
        self.assertTrue(all(i == 7902 for (i, _, _) in msgs[:-2]), msgs)
        self.assertEqual(progress, sorted(progress))
        self.assertLessEqual(max(progress), 99)
        # The link spoke to the decoder again after the update it asked for.
        after = [f.cmd for f in self.s.mpeg.frames(since=decoder)]
        self.assertIn(1, after[after.index(19) + 1:], "the state asked again")
        self.assertEqual(self.key_frames(mark), [key_start(3), KEY_END])
        self.assert_link_carries_settings()

    def test_decoder_that_never_comes_back_fails_the_item(self):
        self.start(peers=("mcu", "mpeg"))
        self.decoder_ready()
        with self.s.mpeg.lock:
            self.s.mpeg.update_fails = True
        mark, since = self.start_item(2)
        # Twice the 27 s countdown: 54 s of view ticks, slower under the sanitizers.
        self.assertEqual(self.s.tk.wait_msg("Upgrade", 7903, since=since, timeout=150).a, 0)
        self.mcu.wait_frame(12, KEY_END, since=mark, timeout=tk58.TIMEOUT)
        msgs = self.upgrade_msgs(since)
        self.assertNotIn(7904, [i for (i, _, _) in msgs])
        self.assertEqual(self.key_frames(mark), [key_start(3), KEY_END])
        self.assert_link_carries_settings()

    # -- the Bluetooth module ----------------------------------------------------------------------

    def bluetooth_up(self) -> None:
        tk = self.s.tk
        self.assertEqual(tk.call("OnBluetoothKey", 1000, 1, 0).status, "ok")
        deadline = time.monotonic() + tk58.TIMEOUT
        while tk.call("GetBTPowerState").value != 1:
            self.assertLess(time.monotonic(), deadline, "the Bluetooth module never came up")
            time.sleep(0.05)

    def run_bluetooth(self, flasher: bytes, last: tuple) -> tuple[int, list]:
        """Runs the Bluetooth item to its end: the MCU's key end, and then the view's last message
        (the two are sent one after the other and may arrive in either order)."""
        self.start(peers=("mcu", "bt"))
        self.sign_card({"BT.bin": b"bt image" * 64, "bootloader.bin": b"loader" * 32, "flasher.bin": flasher,
                        "BTVer.bin": b"BT-SIM-2.00\0\0\0\0\0"})
        self.bluetooth_up()
        mark, since = self.start_item(3)
        self.mcu.wait_frame(12, KEY_END, since=mark, timeout=30)
        deadline = time.monotonic() + tk58.TIMEOUT
        while last not in (msgs := self.upgrade_msgs(since)):
            self.assertLess(time.monotonic(), deadline, f"no {last} after the key end; had {msgs}")
            time.sleep(0.05)
        return mark, msgs

    def test_bluetooth_update_relays_the_module_steps_and_ends_with_step_6(self):
        mark, msgs = self.run_bluetooth(b"flash" * 40, (7904, 6, 0))
        files = [(7905, n, 3) for n in (1, 2, 3)]
        self.assertEqual(msgs, [(7904, 1, 0), files[0], (7904, 2, 0), files[1], (7904, 3, 0), files[2],
                                (7904, 4, 0), (7902, 25, 0), (7902, 50, 0), (7902, 75, 0), (7902, 100, 0),
                                (7904, 5, 0), (7904, 6, 0)])
        self.assertEqual(self.key_frames(mark), [key_start(4), KEY_END])
        self.assert_link_carries_settings()

    def test_bluetooth_update_without_its_last_step_fails_the_item(self):
        mark, msgs = self.run_bluetooth(b"", (7903, 0, 0))  # listed and signed, but nothing to flash
        self.assertEqual(msgs[-2:], [(7904, 0, 0), (7903, 0, 0)])
        self.assertNotIn((7904, 6, 0), msgs)
        self.assertNotIn(7902, [i for (i, _, _) in msgs], "nothing was written")
        self.assertEqual(self.key_frames(mark), [key_start(4), KEY_END])
        self.assert_link_carries_settings()


if __name__ == "__main__":
    unittest.main()
