"""Script calls through the UI engine console: the layout's view of the script binding.

Runs once the program answers on its console with script objects registered: the harness, the
engine's console, the start-up that registers the script objects and at least one of the global
script objects ("UI" with "GetViewID", "StartMsg" with "StartMsgOK") must be in the sources.
Until then the tests are skipped (the reason names what is missing).
"""

import os
import re
import unittest
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("TK58_SOURCE_DIR", Path(__file__).resolve().parents[2]))

# (script object, a method without arguments, what it answers or None for any integer)
GLOBAL_METHODS = (("UI", "GetViewID", None), ("StartMsg", "StartMsgOK", 1))


def _sources(*folders: str) -> str:
    """The program's sources but the script binding's own (which defines what the others call)."""
    binding = SOURCE_DIR / "app" / "script"
    text = []
    for folder in folders:
        for path in (SOURCE_DIR / folder).rglob("*.cpp"):
            if binding not in path.parents:
                text.append(path.read_text(encoding="utf-8", errors="replace"))
    return "\n".join(text)


def _enrolled(program_text: str, name: str) -> bool:
    return re.search(r'EnrolledScriptObject\s+\w+\s*[{(]\s*u"' + re.escape(name) + '"', program_text) is not None


def _missing() -> str:
    """What the program still lacks for these tests; empty when nothing."""
    if not (SOURCE_DIR / "tests" / "e2e" / "tk58.py").is_file():
        return "the e2e harness tests/e2e/tk58.py"
    if not re.search(r"\bUIEInitialize\s*\(", _sources("platform/uiengine")):
        return "the UI engine and its console"
    program = _sources("app", "views", "osd")
    if not re.search(r"\bRegisterScriptObjects\s*\(\s*\)", program):
        return "the start-up that registers the script objects"
    if not re.search(r"\bUIEInitialize\s*\(", program):
        return "the start-up that initialises the UI engine"
    if not any(_enrolled(program, obj) for obj, _, _ in GLOBAL_METHODS):
        return "a global script object (UI or StartMsg)"
    return ""


MISSING = _missing()
if not MISSING:
    import tk58  # noqa: E402  (only importable once the harness exists)

    BASE = tk58.Tk58TestCase
else:
    BASE = unittest.TestCase


@unittest.skipUnless(not MISSING, f"TK58 does not answer script calls on its console yet: missing {MISSING}")
class ScriptConsoleTest(BASE):
    def setUp(self):
        program = _sources("app", "views", "osd")
        self.methods = [(m, answer) for obj, m, answer in GLOBAL_METHODS if _enrolled(program, obj)]
        self.session = self.start_tk58()
        self.tk = self.session.tk

    def test_a_registered_method_answers_ok_with_its_value(self):
        for method, answer in self.methods:
            with self.subTest(method=method):
                result = self.tk.call(method)
                self.assertEqual(result.status, "ok")
                self.assertIsInstance(result.value, int)
                if answer is not None:
                    self.assertEqual(result.value, answer)

    def test_an_unknown_name_answers_unknown(self):
        for name in ("NoSuchScriptMethod", "getviewid", "GetViewIDs", "StartMsgOk"):
            with self.subTest(name=name):
                self.assertEqual(self.tk.call(name).status, "unknown")

    def test_a_wrong_argument_count_answers_fail_and_the_method_still_works(self):
        for method, _ in self.methods:
            with self.subTest(method=method):
                self.assertEqual(self.tk.call(method, 1).status, "fail")
                self.assertEqual(self.tk.call(method, 1, "two", 3.5).status, "fail")
                self.assertEqual(self.tk.call(method).status, "ok")

    def test_quit_ends_the_program_cleanly(self):
        self.assertEqual(self.tk.call(self.methods[0][0]).status, "ok")
        self.assertEqual(self.session.close(), 0)
        self.assertFalse(self.tk.running)


if __name__ == "__main__":
    unittest.main()
