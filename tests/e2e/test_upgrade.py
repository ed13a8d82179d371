"""Firmware upgrade end to end: a storage card signed with a key made for the run, the upgrade screen
opened through the console, the MCU item started; the simulated MCU takes the image block by block
and checks it. An unsigned card sends nothing but the keys, and the MCU link works afterwards."""

import subprocess
import time
import unittest

import tk58

SIGN = tk58.BIN_DIR / "sign-upgrade"


def mcu_image(size: int) -> bytes:
    body = bytes((i * 13 + 1) & 0xFF for i in range(size - 1))
    return body + bytes([sum(body) & 0xFF])


class UpgradeTest(tk58.Tk58TestCase):
    def setUp(self):
        self.s = self.start_tk58()
        self.mcu = self.s.mcu
        self.mcu.wait_frame(9, b"\x03", timeout=tk58.TIMEOUT)
        time.sleep(0.5)

    def trust_new_key(self) -> str:
        secret = self.s.root.base / "upgrade.key"
        public = subprocess.run([SIGN, "keygen", secret], check=True, capture_output=True, text=True).stdout.strip()
        ini = self.s.root.path("\\FlashDisk\\TK58\\system.ini")
        ini.write_text(ini.read_text(encoding="utf-8") + f"\n[Upgrade]\nPublicKey={public}\n", encoding="utf-8")
        return str(secret)

    def key_frames(self, since: int) -> list[bytes]:
        return [bytes(f.data) for f in self.mcu.frames(12, since=since) if f.data[:1] in (b"\xa2", b"\xa3")]

    def test_signed_card_upgrades_the_mcu(self):
        secret = self.trust_new_key()
        image = mcu_image(32768)
        self.s.root.write("\\Storage Card\\mcu.bin", image)
        subprocess.run([SIGN, "sign", secret, self.s.root.path("\\Storage Card"), "mcu.bin"], check=True)
        tk = self.s.tk
        tk.call("OpenProgram", 74, 1)
        mark = self.mcu.mark()
        self.assertEqual(tk.call_ok("UpgradeSoft", 1), 1)
        self.mcu.wait_frame(12, bytes.fromhex("A2 00 02 00 00"), since=mark)
        self.mcu.wait_frame(20, since=mark)
        self.mcu.wait_frame(22, since=mark, timeout=120)
        blocks = [f for f in self.mcu.frames(21, since=mark)]
        numbers = [f.data[0] << 8 | f.data[1] for f in blocks]
        self.assertEqual(sorted(set(numbers)), list(range(256)))
        self.assertEqual(numbers, sorted(numbers), "blocks in order")
        self.assertEqual(b"".join(bytes(blocks[numbers.index(n)].data[2:]) for n in range(256)), image)
        self.assertEqual(bytes(self.mcu.frames(22, since=mark)[0].data), bytes([0, image[-1]]))
        self.mcu.wait_frame(12, bytes.fromhex("A3 00 00 00 00"), since=mark, timeout=10)
        after = self.mcu.mark()
        self.assertEqual(tk.call_ok("SetGeneralSeleted", 3, 2), 1)
        self.mcu.wait_frame(24, since=after, timeout=10)

    def test_unsigned_card_sends_only_the_keys_and_the_link_works(self):
        self.trust_new_key()
        self.s.root.write("\\Storage Card\\mcu.bin", mcu_image(32768))
        tk = self.s.tk
        tk.call("OpenProgram", 74, 1)
        mark = self.mcu.mark()
        self.assertEqual(tk.call_ok("UpgradeSoft", 1), 0)
        self.mcu.wait_frame(12, bytes.fromhex("A3 00 00 00 00"), since=mark, timeout=10)
        self.assertEqual(self.key_frames(mark), [bytes.fromhex("A2 00 02 00 00"), bytes.fromhex("A2 01 02 00 00"),
                                                 bytes.fromhex("A3 00 00 00 00")])
        self.assertEqual(self.mcu.frames(20, since=mark), [])
        after = self.mcu.mark()
        self.assertEqual(tk.call_ok("SetGeneralSeleted", 3, 2), 1)
        self.mcu.wait_frame(24, since=after, timeout=10)


if __name__ == "__main__":
    unittest.main()
