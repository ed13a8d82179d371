"""MCU keys end to end: a key report from the simulated MCU reaches the UI manager's key handling
and the layout switches the screen or shows the volume.

Runs once TK58 starts for real (the UI engine with its console, and the start-up whose event reader
hands MCU keys to UI::KeyInputProc); the volume half needs UI::ShowVolume as well. Until then the
tests are skipped, the reason naming what is missing.
"""

import os
import re
import unittest
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("TK58_SOURCE_DIR", Path(__file__).resolve().parents[2]))


def _sources(*folders: str, skip: tuple[str, ...] = ()) -> str:
    text = []
    for folder in folders:
        for path in sorted((SOURCE_DIR / folder).rglob("*.cpp")):
            if path.name not in skip:
                text.append(path.read_text(encoding="utf-8", errors="replace"))
    return "\n".join(text)


def _calls(text: str, name: str) -> bool:
    """A call of name on a line that is not a comment."""
    return re.search(r"^(?!\s*//).*\b" + re.escape(name) + r"\s*\(", text, re.M) is not None


def _missing_start() -> str:
    if not (SOURCE_DIR / "tests" / "e2e" / "tk58.py").is_file():
        return "the e2e harness tests/e2e/tk58.py"
    if not _calls(_sources("platform/uiengine"), "Initialize"):
        return "the UI engine and its console"
    program = _sources("app", "views", "osd", skip=("ui_keys.cpp",))
    if not _calls(program, "UIEInitialize"):
        return "the start-up that initialises the UI engine"
    if not _calls(program, "KeyInputProc"):
        return "the event reader that hands MCU keys to UI::KeyInputProc"
    if not _calls(program, "OpenUIView"):
        return "the event reader that opens the reported source"
    return ""


def _missing_volume() -> str:
    if not re.search(r"\bUI::ShowVolume\s*\(", _sources("app")):
        return "UI::ShowVolume"
    return ""


MISSING = _missing_start()
MISSING_VOLUME = MISSING or _missing_volume()
if not MISSING:
    import tk58  # noqa: E402  (only importable once the harness exists)

    BASE = tk58.Tk58TestCase
else:
    BASE = unittest.TestCase

TUNER, EQ, VOLUME_SCREEN = 5, 72, 77


def _opened(layout: tuple, screen: int) -> bool:
    return len(layout) >= 2 and layout[0] == "OpenDUIView" and layout[1] == screen


@unittest.skipUnless(not MISSING, f"TK58 does not handle MCU keys yet: missing {MISSING}")
class KeysTest(BASE):
    def start_on_tuner(self):
        s = self.start_tk58()
        s.mcu.wait_frame(0)  # the start-up exchange began
        s.mcu.report_source(TUNER)
        s.tk.wait_line(r"^layout OpenDUIView %d\b" % TUNER)
        return s

    def test_eq_key_switches_to_the_eq_screen(self):
        s = self.start_on_tuner()
        since = s.tk.mark()
        s.mcu.key(4, state=0)  # a single press of the EQ key
        s.tk.wait_line(r"^layout OpenDUIView %d\b" % EQ, since=since)
        self.assertTrue(any(_opened(x, EQ) for x in s.tk.layouts(since)))

    def test_eq_key_held_and_released_switches_once(self):
        s = self.start_on_tuner()
        since = s.tk.mark()
        s.mcu.press(4)
        s.mcu.release(4)
        s.tk.wait_line(r"^layout OpenDUIView %d\b" % EQ, since=since)
        # Another key after it proves the press itself opened nothing more.
        s.mcu.key(58, state=0)  # setup
        s.tk.wait_line(r"^layout OpenDUIView 71\b", since=since)
        self.assertEqual(sum(1 for x in s.tk.layouts(since) if _opened(x, EQ)), 1)

    @unittest.skipUnless(not MISSING_VOLUME, f"the volume display is not built yet: missing {MISSING_VOLUME}")
    def test_volume_key_shows_the_volume(self):
        s = self.start_on_tuner()
        since = s.tk.mark()
        s.mcu.key(7, state=0)
        s.tk.wait_line(r"^layout OpenDUIView %d\b" % VOLUME_SCREEN, since=since)


if __name__ == "__main__":
    unittest.main()
