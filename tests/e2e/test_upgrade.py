"""Firmware upgrade end to end: a storage card signed with a key made for the run, the upgrade screen
opened through the console, the MCU item started; the simulated MCU takes the image block by block
and checks it. An unsigned card sends nothing but the keys, and the MCU link works afterwards."""

import struct
import subprocess
import time
import unittest

import tk58

SIGN = tk58.BIN_DIR / "sign-upgrade"


def bmp24(width: int, height: int, colour) -> bytes:
    """A bottom-up 24-bit BMP; colour(x, y) is (r, g, b)."""
    stride = (width * 3 + 3) & ~3
    rows = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray(stride)
        for x in range(width):
            r, g, b = colour(x, y)
            row[3 * x:3 * x + 3] = bytes((b, g, r))
        rows += row
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 0, 0, 0, 0)
    return b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54) + info + bytes(rows)


def mcu_image(size: int) -> bytes:
    body = bytes((i * 13 + 1) & 0xFF for i in range(size - 1))
    return body + bytes([sum(body) & 0xFF])


class UpgradeTest(tk58.Tk58TestCase):
    def setUp(self):
        self.s = self.start_tk58()
        self.mcu = self.s.mcu
        self.mcu.wait_frame(9, b"\x03", timeout=tk58.TIMEOUT)
        time.sleep(0.5)
        for msg in (7902, 7903, 7904):
            self.s.tk.call_ok("RegisteMsgElement", msg, tk58.Element("Upgrade"))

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
        since = tk.mark()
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
        tk.wait_line(lambda line: line.startswith("msg @Upgrade 7902 100 "), since=since, timeout=10)
        progress = [m.a for m in tk.msgs("Upgrade", 7902, since=since)]
        self.assertEqual(progress, sorted(progress), "progress only grows")
        self.assertGreater(len(progress), 5, "a report every 21 blocks")
        self.mcu.wait_frame(12, bytes.fromhex("A3 00 00 00 00"), since=mark, timeout=10)
        after = self.mcu.mark()
        self.assertEqual(tk.call_ok("SetGeneralSeleted", 3, 2), 1)
        self.mcu.wait_frame(24, since=after, timeout=10)

    def run_logo(self, width: int, height: int) -> tuple[int, int]:
        """Starts the logo item with a card picture; answers (mark on the MCU, mark on the console)."""
        colour = lambda x, y: (x & 0xFF, y & 0xFF, 0x30)  # noqa: E731
        self.s.root.write("\\Storage Card\\Logo.bmp", bmp24(width, height, colour))
        tk = self.s.tk
        tk.call("OpenProgram", 74, 1)
        mark, since = self.mcu.mark(), tk.mark()
        self.assertEqual(tk.call_ok("UpgradeSoft", 5), 1)
        self.mcu.wait_frame(12, bytes.fromhex("A2 00 06 00 00"), since=mark)
        return mark, since

    def test_the_logo_item_hands_the_picture_to_the_kernel(self):
        for width, height in ((800, 480), (1024, 600)):
            with self.subTest(f"{width} x {height}"):
                mark, since = self.run_logo(width, height)
                tk = self.s.tk
                self.assertEqual(tk.wait_msg("Upgrade", 7902, since=since, timeout=10).a, 100)
                self.assertEqual(tk.wait_msg("Upgrade", 7904, since=since, timeout=10).a, 100)
                raw = self.s.root.path("\\Data\\QB03_Logo1.bin").read_bytes()
                self.assertEqual(len(raw), 1536000)
                if width == 800:
                    self.assertEqual(raw[:4], bytes((0x30, 0, 0, 0)))  # top-left: blue, green, red, 0
                self.assertEqual(self.s.root.path("\\Board\\BootLogo.raw").read_bytes(), raw)
                self.mcu.wait_frame(12, bytes.fromhex("A3 00 00 00 00"), since=mark, timeout=10)

    def test_a_logo_that_fails_ends_the_update(self):
        for what in ("800 x 600", "the kernel refuses"):
            with self.subTest(what):
                if what == "the kernel refuses":
                    self.s.root.write("\\Board\\BootLogo.refuse", b"")
                    mark, since = self.run_logo(800, 480)
                else:
                    mark, since = self.run_logo(800, 600)
                self.assertEqual(self.s.tk.wait_msg("Upgrade", 7903, since=since, timeout=10).a, 0)
                self.mcu.wait_frame(12, bytes.fromhex("A3 00 00 00 00"), since=mark, timeout=10)
                self.assertEqual(self.s.tk.msgs("Upgrade", 7904, since=since), [])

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
