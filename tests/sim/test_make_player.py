"""The docked player's folder maker and control client (sim/docking): the description's lines, the
PNG it writes, and the status line as the client reads it."""

import os
import socket
import struct
import tempfile
import threading
import unittest
import zlib
from pathlib import Path

import sim_path  # noqa: F401

DOCKING = Path(sim_path.SIM_COMMON).parent / "docking"
import sys  # noqa: E402

sys.path.insert(0, str(DOCKING))
from dock_control import DockControl  # noqa: E402
from make_player import png, song, write_player  # noqa: E402


def png_pixels(data: bytes):
    """Width, height and rows of (r, g, b) of an unfiltered 8-bit RGB PNG, checking every chunk's CRC."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert crc == zlib.crc32(kind + body) & 0xFFFFFFFF, kind
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + 3 * width
    return width, height, [[tuple(raw[y * stride + 1 + 3 * x:y * stride + 4 + 3 * x]) for x in range(width)]
                           for y in range(height)]


class MakePlayerTest(unittest.TestCase):
    def test_the_description_has_one_line_per_item_in_a_known_pattern(self):
        with tempfile.TemporaryDirectory() as folder:
            path = write_player(Path(folder), songs=12, artists=4, albums=3, artwork=2, art_size=(5, 4))
            lines = [l for l in path.read_text(encoding="utf-8").splitlines() if not l.startswith("#")]
            songs = [l.split("\t") for l in lines if l.startswith("song\t")]
            self.assertEqual(len(songs), 12)
            self.assertTrue(all(len(s) == 8 for s in songs))
            self.assertEqual(songs[5][2], song(5, 4, 3)["artist"])
            self.assertEqual(songs[5][2], "Artist 001")
            self.assertEqual(songs[5][7], "art1.png")
            self.assertEqual(sum(l.startswith("video\t") for l in lines), 5)
            playlist = next(l for l in lines if l.startswith("playlist\tFavourites"))
            self.assertEqual(playlist.split("\t")[2], "0,3,6,9")
            width, height, rows = png_pixels((Path(folder) / "art1.png").read_bytes())
            self.assertEqual((width, height), (5, 4))
            self.assertEqual(rows[3][2], ((2 + 40) & 0xFF, 3, 5))

    def test_png_of_one_pixel(self):
        width, height, rows = png_pixels(png(1, 1, lambda x, y: (1, 2, 3)))
        self.assertEqual((width, height, rows), (1, 1, [[(1, 2, 3)]]))


class DockControlTest(unittest.TestCase):
    def test_status_fields_are_read_with_quoted_texts(self):
        folder = tempfile.mkdtemp()
        path = os.path.join(folder, "dock.sock")
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(path)
        server.listen(1)

        def serve():
            conn, _ = server.accept()
            with conn:
                conn.recv(100)
                conn.sendall(b'ok docked=1 name="Car \\"Nav\\"" model="RV410" volume=48531\n')

        t = threading.Thread(target=serve)
        t.start()
        control = DockControl(path, timeout=5)
        status = control.status()
        control.close()
        t.join()
        server.close()
        os.unlink(path)
        os.rmdir(folder)
        self.assertEqual(status, {"docked": "1", "name": 'Car "Nav"', "model": "RV410", "volume": "48531"})


if __name__ == "__main__":
    unittest.main()
