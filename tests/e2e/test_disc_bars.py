"""The bars over disc video end to end: TK58 with the simulated MCU and decoder. With the parking brake
engaged the MCU reports the disc source and the decoder plays a DVD; a tap on the picture opens the
DVD bar, its option button walks to the options and back, play/pause goes to the decoder with the key
beep to the MCU, and the decoder's pause is drawn. A data disc with a video file opens the disc-video
bar instead, whose stop sends 19 and stops the picture.
"""

import struct
import tempfile
import time
import unittest
from pathlib import Path

import tk58

SKINS = "\\FlashDisk\\TK58\\DDrawResource\\"
DECODER_KEY = 5
MCU_BEEP = 12
VIDEO_KINDS = (6, 7, 8, 9, 10)


def read_bmp(path: Path):
    """An 8- or 24-bit BMP: width, height and rows of RGB bytes, top row first."""
    data = path.read_bytes()
    offset, = struct.unpack_from("<I", data, 10)
    header, width, height = struct.unpack_from("<Iii", data, 14)
    bits, = struct.unpack_from("<H", data, 28)
    colours, = struct.unpack_from("<I", data, 46)
    assert bits in (8, 24), path
    palette = [data[14 + header + 4 * i:14 + header + 4 * i + 3][::-1] for i in range(colours or 256)]
    stride = (width * bits // 8 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        src = y if height < 0 else abs(height) - 1 - y
        row = data[offset + src * stride: offset + src * stride + width * bits // 8]
        if bits == 8:
            rows.append(b"".join(palette[i] for i in row))
        else:
            rows.append(bytes(b for i in range(width) for b in (row[3 * i + 2], row[3 * i + 1], row[3 * i])))
    return width, abs(height), rows


class DiscBarsTest(tk58.Tk58TestCase):
    def setUp(self):
        self.s = self.start_tk58(peers=("mcu", "mpeg"))
        self.tk = self.s.tk
        self.s.mcu.wait_frame(9, b"\x03", timeout=tk58.TIMEOUT)
        self.folder = tempfile.TemporaryDirectory(prefix="tk58-bars-")
        self.addCleanup(self.folder.cleanup)
        self.shots = 0
        self.s.mcu.set_parking(True)

    def capture(self):
        self.shots += 1
        path = Path(self.folder.name) / f"shot{self.shots}.png"
        return self.tk.capture(path)

    def skin(self, name: str):
        return read_bmp(self.s.root.path(SKINS + name))

    def shows(self, rows, name: str, x: int, y: int) -> bool:
        """The skin's pixels at (x, y) in the capture, sampled clear of labels; magenta is see-through."""
        width, height, bmp = self.skin(name)
        for dy in range(2, min(height, 30), 7):
            for dx in range(2, width - 2, max(1, width // 9)):
                want = bmp[dy][3 * dx:3 * dx + 3]
                if want == b"\xff\x00\xff":
                    continue
                got = rows[y + dy][3 * (x + dx):3 * (x + dx) + 3]
                if got != want:
                    return False
        return True

    def wait_shows(self, name: str, x: int, y: int, timeout: float = tk58.TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            rows = self.capture()
            if self.shows(rows, name, x, y):
                return rows
            if time.monotonic() > deadline:
                self.fail(f"{name} never shown at {x},{y}")
            time.sleep(0.1)

    def tap(self, x: int, y: int) -> None:
        self.tk.touch("down", x, y)
        self.tk.touch("up", x, y)

    def open_disc(self, media_type: int) -> None:
        since = self.tk.mark()
        self.s.mpeg.load(media_type)
        self.s.mcu.report_source(1)
        self.tk.wait_line("layout OpenDUIView 1", since=since)
        self.assertEqual(self.tk.call_ok("VideoPlay"), 0)

    def test_the_dvd_bar_opens_walks_and_plays(self):
        s = self.s
        s.mpeg.dvd = [1, 12, 1, 8]
        self.open_disc(1)
        deadline = time.monotonic() + tk58.TIMEOUT
        # The tap reaches the bar once the decoder's DVD is known.
        while True:
            self.tap(400, 200)
            rows = self.capture()
            if self.shows(rows, "Video_DD_BG.bmp", 0, 329) and self.shows(rows, "DVD_Pause_N.bmp", 8, 371):
                break
            if time.monotonic() > deadline:
                self.fail("the DVD bar with its pause button never opened")
            time.sleep(0.2)
        self.assertTrue(self.shows(rows, "DVD_Next_N.bmp", 520, 371))

        self.tap(748, 404)
        self.wait_shows("DVD_Op_1_N.bmp", 95, 371)
        self.tap(748, 404)
        self.wait_shows("DVD_Pause_N.bmp", 8, 371)

        decoder, mcu = s.mpeg.mark(), len(s.mcu.frames())
        self.tap(50, 404)
        frame = s.mpeg.wait_frame(DECODER_KEY, since=decoder, timeout=tk58.TIMEOUT)
        self.assertEqual(frame.data[0], 17)
        s.mcu.wait_frame(MCU_BEEP, bytes([165]), prefix=True, since=mcu)
        # The decoder reports its pause: the play bitmap comes back.
        self.wait_shows("Placeholder_1082.bmp", 8, 371, timeout=3 * tk58.TIMEOUT)

    def test_a_video_file_on_a_data_disc_opens_the_disc_video_bar(self):
        s = self.s
        self.open_disc(7)  # a data disc: files
        s.mpeg.play_file(s.mpeg.file_index(VIDEO_KINDS))
        deadline = time.monotonic() + tk58.TIMEOUT
        while True:
            self.tap(400, 200)
            if self.shows(self.capture(), "DiscVideo_BG.bmp", 0, 329):
                break
            if time.monotonic() > deadline:
                self.fail("the disc-video bar never opened")
            time.sleep(0.2)
        decoder = s.mpeg.mark()
        self.tap(654, 404)
        frame = s.mpeg.wait_frame(DECODER_KEY, since=decoder, timeout=tk58.TIMEOUT)
        self.assertEqual(frame.data[0], 19)
        # The picture stops: the video plane goes black behind the closed overlay.
        deadline = time.monotonic() + tk58.TIMEOUT
        while (pixel := self.capture()[240][3 * 400:3 * 400 + 3]) != b"\x00\x00\x00":
            if time.monotonic() > deadline:
                self.fail(f"the picture still shows {pixel.hex()}")
            time.sleep(0.1)


if __name__ == "__main__":
    unittest.main()
