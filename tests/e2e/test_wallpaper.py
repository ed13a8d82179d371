"""Wallpapers end to end: out-draw elements, pictures imported from the card, the choice drawn into
the shared bitmap that another process opens by its documented name."""

import hashlib
import mmap
import os
import subprocess
import time
import unittest

import tk58



def fixture_tool():
    return os.path.join(os.environ["TK58_BIN_DIR"], "make-jpeg-fixtures")


def make(kind, path, *args):
    subprocess.run([fixture_tool(), kind, str(path), *map(str, args)], check=True)


def block_name(root_path, name):
    digest = hashlib.sha256(os.path.realpath(root_path).encode()).hexdigest()[:16]
    return f"/dev/shm/tk58.{digest}.{name}"


class WallpaperTest(tk58.Tk58TestCase):
    def test_import_choose_and_draw_the_front_wallpaper(self):
        s = self.start_tk58()
        sd = s.root.path("\\SDMMC")
        sd.mkdir(parents=True, exist_ok=True)
        make("solid", sd / "green.jpg", 400, 200, "00ff00")
        make("notjpeg", sd / "broken.jpg")
        make("claims", sd / "huge.jpg", 4000, 3000)

        created = s.tk.call("CreateOutDrawElement", "WallpaperFront", 800, 480)
        self.assertTrue(created.ok)
        self.assertEqual(created.value, tk58.Element("image1"))
        self.assertEqual(s.tk.call("GetImageFilesFromDevice").value, 3)
        names = [s.tk.call("GetWallpaperListName", 1, i).value for i in range(3)]
        self.assertEqual(names, ["broken", "green", "huge"])
        self.assertEqual(s.tk.call("ImportImageFromDevice", 3, names.index("green")).value, 1)
        self.assertEqual(s.root.path("\\Data\\TK58\\Wallpaper\\Import Image1.jpg").read_bytes(),
                         (sd / "green.jpg").read_bytes())

        built_in = [s.tk.call("GetWallpaperListName", 0, i).value
                    for i in range(s.tk.call("GetWallpaperListItemCount", 0).value)]
        entry = built_in.index("Import Image1")
        mark = s.tk.mark()
        self.assertEqual(s.tk.call("SetCurrentWallpaper", 0, entry).value, 0)
        s.tk.wait_msg(id=7013, since=mark)
        late = s.tk.wait_msg(id=7012, since=mark)
        self.assertEqual(s.tk.msgs(id=7013, since=mark)[0].a, 0)
        self.assertEqual(late.a, 4)

        with open(block_name(s.root.path("\\"), "WallpaperFront"), "rb") as f:
            pixels = mmap.mmap(f.fileno(), 800 * 480 * 4, access=mmap.ACCESS_READ)
            def pixel(x, y):
                b, g, r = pixels[(y * 800 + x) * 4:(y * 800 + x) * 4 + 3]
                return r, g, b
            # 400 x 200 fits unscaled at (200, 140).
            for x, y in [(200, 140), (400, 240), (599, 339)]:
                r, g, b = pixel(x, y)
                self.assertTrue(g > 240 and r < 16 and b < 16, (x, y, r, g, b))
            for x, y in [(199, 240), (600, 240), (400, 139), (400, 340), (0, 0)]:
                self.assertEqual(pixel(x, y), (0, 0, 0), (x, y))
            pixels.close()

        # A file that is no picture: no message, the program still answers.
        mark = s.tk.mark()
        self.assertEqual(s.tk.call("DrawWallpaperPreview", 7, names.index("broken")).value, 0)
        time.sleep(1.0)
        self.assertEqual(s.tk.msgs(id=7012, since=mark), [])
        self.assertTrue(s.tk.call("GetImageFilesFromDevice").ok)
        # A picture too large to decode is reported as such.
        mark = s.tk.mark()
        self.assertEqual(s.tk.call("DrawWallpaperPreview", 7, names.index("huge")).value, 0)
        msg = s.tk.wait_msg(id=7012, since=mark)
        self.assertEqual((msg.a, msg.b, msg.c), (0, 0, 0))

        # The choice is kept: after a restart on the same root the layout's start draws it again.
        self.assertEqual(s.tk.stop(), 0)
        again = tk58.Tk58(s.root, {"COM7:": s.mcu.pty_path})
        self.addCleanup(again.kill)
        again.start()
        self.assertEqual(again.call("CreateOutDrawElement", "WallpaperFront", 800, 480).value,
                         tk58.Element("image1"))
        mark = again.mark()
        self.assertEqual(again.call_ok("InitializeWallpaper", 0), 0)
        self.assertEqual(again.wait_msg(id=7012, since=mark).a, 4)
        with open(block_name(s.root.path("\\"), "WallpaperFront"), "rb") as f:
            pixels = mmap.mmap(f.fileno(), 800 * 480 * 4, access=mmap.ACCESS_READ)
            b, g, r = pixels[(240 * 800 + 400) * 4:(240 * 800 + 400) * 4 + 3]
            corner = tuple(pixels[0:3])
            pixels.close()
        self.assertTrue(g > 240 and r < 16 and b < 16, (r, g, b))
        self.assertEqual(corner, (0, 0, 0))
        self.assertEqual(again.stop(), 0)


if __name__ == "__main__":
    unittest.main()
