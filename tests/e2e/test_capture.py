"""The console's capture line: the composed screen as a PNG file."""

import tempfile
import unittest
from pathlib import Path

import png_reader
import tk58


class CaptureTest(tk58.Tk58TestCase):
    def setUp(self):
        self.session = self.start_tk58()
        self.tk = self.session.tk
        self.folder = tempfile.TemporaryDirectory(prefix="tk58-capture-")
        self.addCleanup(self.folder.cleanup)

    def capture(self, path: str) -> str:
        since = self.tk.mark()
        self.tk.send(f"capture {path}")
        return self.tk.wait_line(lambda line: line in ("ok", "fail") or line.startswith("error"), since=since)

    def test_capture_writes_the_screen_with_nothing_shown_over_the_primary(self):
        target = Path(self.folder.name) / "dir with space" / "screen.png"
        target.parent.mkdir()
        self.assertEqual(self.capture(f'"{target}"'), "ok")
        self.assertFalse(target.with_name("screen.png.tmp").exists())
        width, height, rows = png_reader.read_png(target)
        self.assertEqual((width, height), (800, 480))
        self.assertEqual(len(rows), 480)
        # Nothing is shown at start: every pixel is the primary's black.
        self.assertEqual(set(rows), {bytes(800 * 3)})
        # A second capture replaces the file; an unquoted path without spaces is taken as well.
        self.assertEqual(self.capture(f'"{target}"'), "ok")
        plain = Path(self.folder.name) / "plain.png"
        self.assertEqual(self.capture(str(plain)), "ok")
        self.assertEqual(png_reader.read_png(plain)[:2], (800, 480))
        self.assertEqual(png_reader.read_png(target)[:2], (800, 480))

    def test_capture_into_a_missing_folder_fails_and_the_console_goes_on(self):
        target = Path(self.folder.name) / "missing" / "screen.png"
        self.assertEqual(self.capture(str(target)), "fail")
        self.assertFalse(target.parent.exists())
        self.assertEqual(self.tk.call("StartMsgOK").status, "ok")


if __name__ == "__main__":
    unittest.main()
