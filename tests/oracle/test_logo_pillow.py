"""The boot logo's pixel conversion set against Pillow's reading of the same BMP files: pictures of the
screen's size that Pillow writes (1-bit, 8-bit palette, 24-bit, 32-bit) and pictures built byte by byte
(4-bit; 16-bit 5-5-5 without and with masks; 5-6-5; 8-bit with a 124-byte header and 16 entries)."""

import os
import struct
import subprocess
import tempfile
import unittest
from pathlib import Path

from PIL import Image

TOOL = os.environ.get("BMP_TO_RAW_TOOL", "")
W, H = 800, 480


def bmp(bits: int, value, *, compression=0, info_size=40, masks=(), palette=(), colors_used=0) -> bytes:
    """A bottom-up BMP; value(x, y) is the raw pixel value (index, 16-bit word or 0xRRGGBB)."""
    row_bytes = (bits * W + 31) // 32 * 4
    extra = len(masks) * 4 if info_size <= 40 else 0
    offset = 14 + info_size + extra + len(palette) * 4
    info = struct.pack("<IiiHHIIiiII", info_size, W, H, 1, bits, compression, row_bytes * H, 2835, 2835,
                       colors_used, 0)
    info += b"".join(struct.pack("<I", m) for m in masks)
    info = info.ljust(info_size + extra, b"\0")
    rows = bytearray()
    for y in range(H - 1, -1, -1):
        row = bytearray(row_bytes)
        for x in range(W):
            v = value(x, y)
            if bits == 4:
                row[x // 2] |= (v & 15) << (4 if x % 2 == 0 else 0)
            elif bits == 8:
                row[x] = v
            elif bits == 16:
                row[2 * x:2 * x + 2] = struct.pack("<H", v)
        rows += row
    head = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    return head + info + b"".join(struct.pack("<I", c) for c in palette) + bytes(rows)


def pattern(x: int, y: int) -> tuple[int, int, int]:
    return (x * 7 + y) & 0xFF, (y * 5 + x // 3) & 0xFF, (x ^ y) & 0xFF


class LogoAgainstPillowTest(unittest.TestCase):
    def setUp(self):
        if not TOOL:
            self.skipTest("BMP_TO_RAW_TOOL not set")
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.base = Path(self.dir.name)

    def convert(self, path: Path) -> bytes:
        out = self.base / "out.raw"
        done = subprocess.run([TOOL, str(path), str(out)])
        self.assertEqual(done.returncode, 0, path.name)
        return out.read_bytes()

    def check(self, name: str, path: Path, keep_bits=(8, 8, 8)):
        raw = self.convert(path)
        self.assertEqual(len(raw), W * H * 4)
        rgb = Image.open(path).convert("RGB").tobytes()  # rows top-down
        masks = [(0xFF << (8 - b)) & 0xFF for b in keep_bits]
        expected = bytearray(W * H * 4)
        for i in range(W * H):
            r, g, b = rgb[3 * i] & masks[0], rgb[3 * i + 1] & masks[1], rgb[3 * i + 2] & masks[2]
            expected[4 * i:4 * i + 4] = bytes((b, g, r, 0))
        if raw != bytes(expected):
            first = next(i for i in range(0, len(raw), 4) if raw[i:i + 4] != expected[i:i + 4]) // 4
            self.fail(f"{name}: pixel ({first % W}, {first // W}) is {raw[4 * first:4 * first + 4].hex()}, "
                      f"Pillow reads {bytes(expected[4 * first:4 * first + 4]).hex()}")

    def test_pictures_pillow_writes(self):
        rgb = Image.new("RGB", (W, H))
        rgb.putdata([pattern(x, y) for y in range(H) for x in range(W)])
        cases = {
            "1-bit": rgb.convert("1"),
            "8-bit palette": rgb.quantize(colors=200, method=Image.Quantize.MEDIANCUT),
            "24-bit": rgb,
            "32-bit": rgb.convert("RGBA"),
        }
        for name, picture in cases.items():
            with self.subTest(name):
                path = self.base / f"{name}.bmp"
                picture.save(path, "BMP")
                self.check(name, path)

    def test_pictures_built_byte_by_byte(self):
        palette16 = [(i * 16) << 16 | (255 - i * 16) << 8 | (i * 37) & 0xFF for i in range(16)]
        cases = {
            "4-bit": (bmp(4, lambda x, y: (x + y) % 16, palette=palette16), (8, 8, 8)),
            "16-bit 5-5-5": (bmp(16, lambda x, y: (x * 31 + y * 7) & 0x7FFF), (5, 5, 5)),
            "16-bit 5-5-5 masks": (bmp(16, lambda x, y: (x * 31 + y * 7) & 0x7FFF, compression=3,
                                       masks=(0x7C00, 0x03E0, 0x001F)), (5, 5, 5)),
            "16-bit 5-6-5": (bmp(16, lambda x, y: (x * 97 + y * 13) & 0xFFFF, compression=3,
                                 masks=(0xF800, 0x07E0, 0x001F)), (5, 6, 5)),
            "8-bit, 124-byte header, 16 entries": (bmp(8, lambda x, y: (x // 7 + y) % 16, info_size=124,
                                                       palette=palette16, colors_used=16), (8, 8, 8)),
        }
        for name, (data, keep) in cases.items():
            with self.subTest(name):
                path = self.base / f"{name}.bmp"
                path.write_bytes(data)
                self.check(name, path, keep)


if __name__ == "__main__":
    unittest.main()
