"""The frame kinds of sim/common against frames written out by hand from the wire rules."""

import random
import unittest

import sim_path  # noqa: F401
from frame_codec import DVBT, LENGTH16, MCU, FrameReader


def h(text: str) -> bytes:
    return bytes.fromhex(text)


class BuildTest(unittest.TestCase):
    def test_mcu_frames(self):
        cases = [
            (0x81, "00", "5A A5 03 81 00 7C"),
            (0x00, "", "5A A5 02 00 FE"),
            (0x06, "05 00", "5A A5 04 06 05 00 F1"),
            (0x0C, "A4 04 03 02 01", "5A A5 07 0C A4 04 03 02 01 3F"),
            (0xFF, "FF FF", "5A A5 04 FF FF FF FF"),  # the sum wraps to 01
        ]
        for cmd, data, wire in cases:
            with self.subTest(cmd=cmd, data=data):
                self.assertEqual(MCU.build(cmd, h(data)), h(wire))

    def test_mcu_limits(self):
        self.assertEqual(MCU.build(1, bytes(253))[2], 255)  # the largest LEN
        for cmd, size in ((256, 0), (-1, 0), (1, 254)):
            with self.subTest(cmd=cmd, size=size), self.assertRaises(ValueError):
                MCU.build(cmd, bytes(size))

    def test_length16_frames(self):
        cases = [
            ("01 02 03", "5A A5 00 05 01 02 03 00 06 0A"),
            ("80", "5A A5 00 03 80 00 80 0A"),
            ("FF" * 300, "5A A5 01 2E" + "FF" * 300 + "2A D4 0A"),  # high length byte; the sum wraps
        ]
        for payload, wire in cases:
            with self.subTest(payload=payload[:12]):
                self.assertEqual(LENGTH16.build(h(payload)), h(wire))
        with self.assertRaises(ValueError):
            LENGTH16.build(b"")  # a frame of 7 bytes is never one

    def test_dvbt_frames(self):
        self.assertEqual(DVBT.build(0x11, b"\x05"), h("01 88 11 01 05 03 00 00"))
        self.assertEqual(DVBT.build(0x20), h("01 88 20 00 03 00 00"))
        with self.assertRaises(ValueError):
            DVBT.build(0x20, bytes(256))


def feed_all(reader: FrameReader, chunks) -> list[tuple]:
    out = []
    for chunk in chunks:
        out += [(f.cmd, f.data, f.ok) for f in reader.feed(h(chunk) if isinstance(chunk, str) else chunk)]
    return out


class ReaderTest(unittest.TestCase):
    def test_mcu_reassembly(self):
        good = (0x81, b"\x00", True)
        cases = [
            ("whole", ["5A A5 03 81 00 7C"], [good]),
            ("split after LEN", ["5A A5 03", "81 00 7C"], [good]),
            ("header split", ["11 22 5A", "A5 03 81 00 7C"], [good]),
            ("two in one batch", ["5A A5 03 81 00 7C 5A A5 02 00 FE"], [good, (0, b"", True)]),
            ("bytes before a header", ["00 11 A5 5A 5A A5 02 00 FE"], [(0, b"", True)]),
            ("LEN 0 is no frame", ["5A A5 00 5A A5 02 00 FE"], [(0, b"", True)]),
            ("LEN 1 is no frame", ["5A A5 01 00 FF"], []),
            ("bad checksum", ["5A A5 03 81 00 7D"], [(0x81, b"\x00", False)]),
            ("real frame behind a stray header",
             ["5A A5 04 5A A5 02 00 FE"], [(0x5A, b"\xa5\x02", False), (0, b"", True)]),
        ]
        for name, chunks, want in cases:
            with self.subTest(name):
                self.assertEqual(feed_all(FrameReader(MCU), chunks), want)

    def test_incomplete_frame_is_held_and_a_trailing_header_byte_kept(self):
        reader = FrameReader(MCU)
        self.assertEqual(reader.feed(h("5A A5 03 81")), [])
        self.assertEqual(reader.pending(), h("5A A5 03 81"))
        reader = FrameReader(MCU)
        self.assertEqual(reader.feed(h("01 02 5A")), [])
        self.assertEqual(reader.pending(), h("5A"))
        reader.feed(h("03"))  # no header after all
        self.assertEqual(reader.pending(), b"")

    def test_header_announcing_more_than_the_limit_is_skipped(self):
        reader = FrameReader(MCU, limit=16)
        self.assertEqual(feed_all(reader, ["5A A5 FF 5A A5 02 00 FE"]), [(0, b"", True)])
        self.assertLessEqual(len(reader.pending()), 16)

    def test_length16_reassembly(self):
        good = LENGTH16.build(h("01 02 03"))
        cases = [
            ("whole", [good], [(None, h("01 02 03"), True)]),
            ("split in the length", [good[:3], good[3:]], [(None, h("01 02 03"), True)]),
            ("bad check", ["5A A5 00 05 01 02 03 00 07 0A"], [(None, h("01 02 03"), False)]),
            ("bad trailer", ["5A A5 00 05 01 02 03 00 06 0B"], [(None, h("01 02 03"), False)]),
            ("seven bytes are no frame", ["5A A5 00 02 00 00 0A", good], [(None, h("01 02 03"), True)]),
            ("long", [LENGTH16.build(bytes(range(256)) * 2)], [(None, bytes(range(256)) * 2, True)]),
        ]
        for name, chunks, want in cases:
            with self.subTest(name):
                self.assertEqual(feed_all(FrameReader(LENGTH16), chunks), want)

    def test_dvbt_reassembly(self):
        cases = [
            ("whole", ["01 88 11 01 05 03 00 00"], [(0x11, b"\x05", True)]),
            ("header split", ["77 01", "88 11 01 05 03 00 00"], [(0x11, b"\x05", True)]),
            ("bad trailer", ["01 88 11 01 05 03 01 00"], [(0x11, b"\x05", False)]),
            ("no data, then one", ["01 88 20 00 03 00 00 01 88 11 01 05 03 00 00"],
             [(0x20, b"", True), (0x11, b"\x05", True)]),
        ]
        for name, chunks, want in cases:
            with self.subTest(name):
                self.assertEqual(feed_all(FrameReader(DVBT), chunks), want)

    def test_any_split_of_a_noisy_stream_gives_the_same_frames(self):
        rng = random.Random(58)
        for kind, make in ((MCU, lambda d: MCU.build(rng.randrange(256), d)),
                           (LENGTH16, lambda d: LENGTH16.build(d or b"\x00")),
                           (DVBT, lambda d: DVBT.build(rng.randrange(256), d))):
            stream, want = b"", []
            for _ in range(40):
                data = bytes(rng.randrange(256) for _ in range(rng.randrange(20)))
                raw = make(data)
                stream += raw + bytes([0x00, 0x03])[: rng.randrange(3)]  # noise that starts no header
                want.append(raw)
            with self.subTest(kind.name):
                whole = [f.raw for f in FrameReader(kind).feed(stream) if f.ok]
                self.assertEqual(whole, want)
                reader, split = FrameReader(kind), []
                i = 0
                while i < len(stream):
                    n = rng.randrange(1, 9)
                    split += [f.raw for f in reader.feed(stream[i:i + n]) if f.ok]
                    i += n
                self.assertEqual(split, want)

    def test_frames_print_as_the_logs_show_them(self):
        (mcu,) = FrameReader(MCU).feed(h("5A A5 03 81 00 7C"))
        self.assertEqual(str(mcu), "cmd 129 [00]")
        (bad,) = FrameReader(MCU).feed(h("5A A5 03 81 00 7D"))
        self.assertIn("BAD", str(bad))
        (dvbt,) = FrameReader(DVBT).feed(h("01 88 11 01 05 03 00 00"))
        self.assertEqual(str(dvbt), "code 17 [05]")


if __name__ == "__main__":
    unittest.main()
