"""The global script objects end to end: the layout's "StartMsgOK" reaches the simulated MCU as key
163, and a new volume from the MCU is shown through the layout's volume screen.

Runs once TK58 starts for real (the UI engine with its console, the start-up that registers the
script objects, the event reader that opens reported sources and hands MCU keys to the UI manager);
the volume test needs the volume key's handling to show the volume as well. Until then the tests
are skipped, the reason naming what is missing.
"""

import os
import re
import time
import unittest
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("TK58_SOURCE_DIR", Path(__file__).resolve().parents[2]))

TUNER, VOLUME_SCREEN = 5, 77
KEY_REQUEST, KEY_START_MSG_OK = 12, 163
VOLUME_KEY = 3  # the MCU's key for a turn of the volume knob
AUDIO_REPORT = 138


def _sources(*folders: str, skip: tuple[str, ...] = ()) -> str:
    text = []
    for folder in folders:
        for path in sorted((SOURCE_DIR / folder).rglob("*.cpp")):
            if path.name not in skip and (SOURCE_DIR / "app" / "script") not in path.parents:
                text.append(path.read_text(encoding="utf-8", errors="replace"))
    return "\n".join(text)


def _calls(text: str, name: str) -> bool:
    """A call of name on a line that is not a comment."""
    return re.search(r"^(?!\s*//).*\b" + re.escape(name) + r"\s*\(", text, re.M) is not None


def _missing() -> str:
    if not (SOURCE_DIR / "tests" / "e2e" / "tk58.py").is_file():
        return "the e2e harness tests/e2e/tk58.py"
    if not _calls(_sources("platform/uiengine"), "Initialize"):
        return "the UI engine and its console"
    program = _sources("app", "views", "osd")
    if not _calls(program, "RegisterScriptObjects"):
        return "the start-up that registers the script objects"
    if not _calls(program, "UIEInitialize"):
        return "the start-up that initialises the UI engine"
    if not re.search(r'EnrolledScriptObject\s+\w+\s*[{(]\s*u"StartMsg"', program):
        return 'the script object "StartMsg"'
    if not _calls(_sources("app", skip=("ui_view_switch.cpp",)), "OpenUIView"):
        return "the event reader that opens the reported source"
    return ""


def _missing_volume() -> str:
    keys = _sources("app", skip=("ui_volume.cpp",))
    if not _calls(keys, "KeyInputProc"):
        return "the event reader that hands MCU keys to UI::KeyInputProc"
    if not _calls(keys, "ShowVolume"):
        return "the volume key's call of UI::ShowVolume"
    return ""


MISSING = _missing()
MISSING_VOLUME = MISSING or _missing_volume()
if not MISSING:
    import tk58  # noqa: E402  (only importable once the harness exists)

    BASE = tk58.Tk58TestCase
else:
    BASE = unittest.TestCase


@unittest.skipUnless(not MISSING, f"TK58 does not serve the global methods end to end yet: missing {MISSING}")
class GlobalMethodsTest(BASE):
    def setUp(self):
        self.s = self.start_tk58()
        self.s.mcu.wait_frame(0)  # the program is up and asked for the MCU's init data
        self.assertEqual(self.s.tk.call_ok("RegisteMsgElement", 10507, tk58.Element("volume")), 1)
        # A screen opens only after the start-up exchange: from then on key requests go out.
        self.s.mcu.report_source(TUNER)
        self.s.tk.wait_line(r"^layout OpenDUIView %d 0$" % TUNER)
        self.s.tk.wait_msg(element="volume", id=10507)  # the switch is complete

    def test_start_msg_ok_sends_key_163_to_the_mcu(self):
        since = self.s.mcu.mark()
        self.assertEqual(self.s.tk.call_ok("StartMsgOK"), 1)
        frame = self.s.mcu.wait_frame(KEY_REQUEST, bytes([KEY_START_MSG_OK]), prefix=True, since=since)
        self.assertEqual(frame.data, bytes([KEY_START_MSG_OK, 0, 0, 0, 0]))

    def test_a_volume_report_is_what_the_layout_reads(self):
        s = self.s
        s.mcu.set_volume(22)  # audio report 138, group 0
        deadline = time.monotonic() + tk58.TIMEOUT
        while s.tk.call_ok("GetSystemVolume") != 22:
            self.assertLess(time.monotonic(), deadline, "the reported volume never arrived")
            time.sleep(0.02)
        self.assertEqual(s.tk.call_ok("GetSystemMute"), 1)  # not muted

    @unittest.skipUnless(not MISSING_VOLUME, f"the volume display is not reached yet: missing {MISSING_VOLUME}")
    def test_a_new_volume_with_the_volume_key_shows_the_volume(self):
        s = self.s
        since = s.tk.mark()
        # The knob turns: the MCU reports the new volume, then its volume key.
        s.mcu.set_volume(22)
        s.mcu.key(VOLUME_KEY, state=0)
        param = 22 | 0 << 8 | 1 << 15 | 1 << 16  # volume, main volume type, not muted, shown
        shown = s.tk.wait_line(r"^layout OpenDUIView %d %d$" % (VOLUME_SCREEN, param), since=since)
        told = s.tk.wait_line(r"^msg @volume 10507 1 22 0$", since=since)  # not muted, the new volume
        lines = s.tk.lines(since)
        self.assertLess(lines.index(shown), lines.index(told), "the screen opens before its message")


if __name__ == "__main__":
    unittest.main()
