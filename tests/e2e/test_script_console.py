"""Script calls through the UI engine console: the layout's view of the script binding."""

import unittest

import tk58

# Methods without arguments of the global script objects, and what they answer (None: any integer).
GLOBAL_METHODS = (("GetViewID", None), ("StartMsgOK", 1))


class ScriptConsoleTest(tk58.Tk58TestCase):
    def setUp(self):
        self.methods = GLOBAL_METHODS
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
