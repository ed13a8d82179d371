"""The peer's pseudo-terminal: raw both ways, up across a re-open, and a write that gives up."""

import os
import select
import threading
import unittest

import sim_path  # noqa: F401
from pseudo_terminal import PseudoTerminal, open_raw

# Bytes a cooked terminal would change or act on: CR, LF, XON, XOFF, ^C, ^D, ^Z, DEL, ESC, 0xFF.
AWKWARD = bytes([0x0D, 0x0A, 0x11, 0x13, 0x03, 0x04, 0x1A, 0x7F, 0x1B, 0xFF, 0x00, 0x5A])


def read_exactly(fd: int, count: int, timeout: float = 5.0) -> bytes:
    out = b""
    while len(out) < count:
        if not select.select([fd], [], [], timeout)[0]:
            break
        out += os.read(fd, count - len(out))
    return out


def read_line(line: PseudoTerminal, count: int) -> bytes:
    out = b""
    for _ in range(100):
        if len(out) >= count:
            break
        out += line.read(0.05)
    return out


class PseudoTerminalTest(unittest.TestCase):
    def setUp(self):
        self.line = PseudoTerminal()
        self.path = self.line.open()
        self.addCleanup(self.line.close)

    def test_bytes_pass_unchanged_both_ways(self):
        self.assertTrue(self.path.startswith("/dev/pts/"))
        fd = open_raw(self.path)
        self.addCleanup(os.close, fd)
        self.assertTrue(self.line.write(AWKWARD))
        self.assertEqual(read_exactly(fd, len(AWKWARD)), AWKWARD)
        os.write(fd, AWKWARD)
        self.assertEqual(read_line(self.line, len(AWKWARD)), AWKWARD)

    def test_line_stays_up_while_the_head_unit_reopens_its_port(self):
        fd = open_raw(self.path)
        os.close(fd)
        self.assertEqual(self.line.read(0.05), b"")  # no error while nobody has the port open
        fd = open_raw(self.path)
        self.addCleanup(os.close, fd)
        os.write(fd, b"\x5a\xa5")
        self.assertEqual(read_line(self.line, 2), b"\x5a\xa5")
        self.assertTrue(self.line.write(b"\x01"))
        self.assertEqual(read_exactly(fd, 1), b"\x01")

    def test_write_gives_up_when_nobody_reads_and_when_told_to_stop(self):
        self.assertFalse(self.line.write(bytes(1 << 20), give_up=0.2))
        stop = threading.Event()
        stop.set()
        self.assertFalse(self.line.write(b"\x01", stop=stop))

    def test_open_is_idempotent_and_close_ends_the_line(self):
        self.assertEqual(self.line.open(), self.path)
        self.line.close()
        self.assertFalse(self.line.is_open)
        self.line.close()  # a second close does nothing


if __name__ == "__main__":
    unittest.main()
