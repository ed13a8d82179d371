"""The home menu end to end: the layout opens a program through the script object "HomeView", TK58
asks the simulated MCU for the source and opens its screen when the MCU confirms it; the icon
arrangement the layout saves is kept in the settings file and survives a restart.
"""

import unittest

import tk58

SOURCE_REQUEST = 6  # the head unit asks the MCU for a front and a rear source
INIT_REQUEST = 0


class HomeTest(tk58.Tk58TestCase):
    def setUp(self):
        self.s = self.start_tk58()
        self.s.mcu.wait_frame(INIT_REQUEST)  # the program is up and asked for the MCU's init data

    def test_opening_the_tuner_asks_the_mcu_and_opens_its_screen(self):
        s = self.s
        since, frames = s.tk.mark(), s.mcu.mark()
        self.assertEqual(s.tk.call_ok("OpenProgram", 5, 1), 1)
        request = s.mcu.wait_frame(SOURCE_REQUEST, since=frames, timeout=tk58.TIMEOUT,
                                   match=lambda f: f.data[:1] == bytes([5]))
        self.assertEqual(len(request.data), 2, "front and rear source")
        s.tk.wait_line(r"^layout OpenDUIView 5 ", since=since)
        self.assertEqual(s.tk.call_ok("GetDefaultUIView"), 5)
        self.assertEqual(s.tk.call_ok("GetFocusPage"), 2, "the tuner's icon is on the first page")

    def test_a_program_that_cannot_be_used_is_refused(self):
        s = self.s
        since, frames = s.tk.mark(), s.mcu.mark()
        self.assertEqual(s.tk.call_ok("OpenProgram", 14, 1), 0)
        self.assertEqual(s.tk.call_ok("GetIDByIndex", 50), 0)
        self.assertEqual([f for f in s.mcu.frames(cmd=SOURCE_REQUEST, since=frames)], [])
        self.assertEqual([x for x in s.tk.layouts(since) if x[0] == "OpenDUIView"], [])

    def test_the_saved_arrangement_survives_a_restart(self):
        s = self.s
        self.assertEqual(s.tk.call_ok("GetIDByIndex", 0), 5)
        self.assertEqual(s.tk.call_ok("GetIDByIndex", 1), 18)
        self.assertEqual(s.tk.call_ok("SaveHomePos", 0, 1), 1)
        self.assertEqual(s.tk.call_ok("SaveShortCutPos", 4, 72), 1)
        self.assertEqual(s.tk.stop(), 0)

        again = tk58.Tk58(s.root, {"COM7:": s.mcu.pty_path})
        self.addCleanup(again.kill)
        frames = s.mcu.mark()
        again.start()
        s.mcu.wait_frame(INIT_REQUEST, since=frames, timeout=tk58.TIMEOUT)
        self.assertEqual(again.call_ok("GetIDByIndex", 0), 18)
        self.assertEqual(again.call_ok("GetIDByIndex", 1), 5)
        self.assertEqual(again.call_ok("GetIDByIndex", 44), 72)
        self.assertEqual(again.call_ok("GetProgramTotal", 0), 14)
        self.assertEqual(again.stop(), 0)


if __name__ == "__main__":
    unittest.main()
