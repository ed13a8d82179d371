"""tools/make-skin: the committed skins and language modules are what it writes from the string table."""

import filecmp
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(os.environ.get("TK58_SOURCE_DIR", Path(__file__).resolve().parents[2]))
TEMPLATE = SOURCE / "resources" / "device" / "FlashDisk" / "TK58"


class MakeSkinTest(unittest.TestCase):
    def test_regenerating_gives_the_committed_files(self):
        with tempfile.TemporaryDirectory(prefix="tk58-skin-") as out:
            subprocess.run([sys.executable, str(SOURCE / "tools" / "make-skin"),
                            str(SOURCE / "resources" / "strings.tsv"), out], check=True)
            for folder in ("DDrawResource", "DDrawLanguage"):
                fresh = Path(out) / "FlashDisk" / "TK58" / folder
                committed = TEMPLATE / folder
                names = sorted(p.name for p in fresh.iterdir())
                self.assertEqual(names, sorted(p.name for p in committed.iterdir()), folder)
                _, mismatch, errors = filecmp.cmpfiles(fresh, committed, names, shallow=False)
                self.assertEqual((mismatch, errors), ([], []), folder)
            self.assertEqual(len(list((Path(out) / "FlashDisk/TK58/DDrawLanguage").iterdir())), 15)

    def test_every_bitmap_row_has_its_file_and_every_module_every_text(self):
        rows = [line.split("\t") for line in (SOURCE / "resources" / "strings.tsv").read_text("utf-8").splitlines()
                if line and not line.startswith("#")]
        bitmaps = {r[2] for r in rows if r[1] == "bmp"}
        texts = [int(r[0]) for r in rows if r[1] == "text"]
        for name in bitmaps:
            data = (TEMPLATE / "DDrawResource" / name).read_bytes()
            self.assertEqual(data[:2], b"BM", name)
        module = (TEMPLATE / "DDrawLanguage" / "Language_German.dll").read_text("utf-8").splitlines()
        self.assertEqual(module[0], "TK58-LANG 1")
        ids = [int(line.split("\t", 1)[0]) for line in module[1:]]
        self.assertEqual(ids, sorted(texts))
        self.assertIn("3001\t[de] Stop", module)


if __name__ == "__main__":
    unittest.main()
