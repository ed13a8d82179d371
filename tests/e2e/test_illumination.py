"""The key illumination end to end: TK58 lights the unit's keys through key request 177 to the
simulated MCU once the start-up exchange is done, the illumination screen's script methods choose
colours, the flag poll reaches the layout's elements, the choice survives a restart and the scan
steps through the built-in colours on any screen.
"""

import unittest

import tk58

KEY_REQUEST = 12
KEY_LIGHT = 0xB1
ILLUMINATION, HOME = 85, 70
# The frames of a key-light request as they go on the line: keep byte, then the colour inverted.
WHITE = bytes.fromhex("5AA5070CB1010000003B")
RED_5 = bytes.fromhex("5AA5070CB1012EFFFF0F")
GREEN_PREVIEW = bytes.fromhex("5AA5070CB100FF00FF3E")
BUILT_IN = [(48, 103, 255), (29, 219, 0), (255, 255, 255)]
MESSAGES = range(9800, 9811)


def key_light(rgb, keep=1) -> bytes:
    return bytes([KEY_LIGHT, keep, *(255 - c for c in rgb)])


class IlluminationTest(tk58.Tk58TestCase):
    def wait_light(self, mcu, since: int, data: bytes | None = None, timeout: float = tk58.TIMEOUT):
        return mcu.wait_frame(KEY_REQUEST, data, prefix=data is None, since=since, timeout=timeout,
                              match=lambda f: f.data[:1] == bytes([KEY_LIGHT]))

    def open_screen(self, s):
        for msg_id in MESSAGES:
            self.assertEqual(s.tk.call_ok("RegisteMsgElement", msg_id, tk58.Element("light")), 1)
        since = s.tk.mark()
        s.tk.call("OpenProgram", ILLUMINATION, 1)
        s.tk.wait_line(r"^layout OpenDUIView %d\b" % ILLUMINATION, since=since)

    def test_white_after_startup_then_a_chosen_colour_survives_a_restart(self):
        s = self.start_tk58()
        first = self.wait_light(s.mcu, 0)
        self.assertEqual(first.raw, WHITE, "white lit after the start-up exchange on a fresh root")
        self.open_screen(s)

        since, frames = s.tk.mark(), s.mcu.mark()
        self.assertEqual(s.tk.call_ok("SetLightDefaultKey", 5), 0)
        self.assertEqual(self.wait_light(s.mcu, frames).raw, RED_5)
        msg = s.tk.wait_msg("light", 9808, since=since, timeout=0.7 + tk58.TIMEOUT / 10)
        self.assertEqual((msg.a, msg.b, msg.c), (0, 0, 0))
        self.assertEqual(s.tk.call_ok("GetPreviewAreaRedText"), "209")

        since, frames = s.tk.mark(), s.mcu.mark()
        self.assertEqual(s.tk.call_ok("SetLightColorRGBArea", 10), 1)  # H 80, S 240, L 120: green
        s.tk.wait_msg("light", 9800, since=since)
        s.tk.wait_msg("light", 9802, since=since)
        order = [m.id for m in s.tk.msgs("light", since=since)]
        self.assertLess(order.index(9800), order.index(9802))
        self.assertEqual(self.wait_light(s.mcu, frames, key_light((0, 255, 0), 0)).raw, GREEN_PREVIEW)
        self.assertEqual(s.tk.call_ok("GetLightAreaIndex"), 15)
        self.assertEqual(s.tk.stop(), 0)

        again = tk58.Tk58(s.root, {"COM7:": s.mcu.pty_path})
        self.addCleanup(again.kill)
        frames = s.mcu.mark()
        again.start()
        self.assertEqual(self.wait_light(s.mcu, frames).raw, RED_5)
        self.assertEqual(again.call_ok("GetDefaultColorAreaIndex"), 5)
        self.assertEqual(again.stop(), 0)

    def test_scan_steps_through_the_built_in_colours_on_any_screen(self):
        s = self.start_tk58()
        self.wait_light(s.mcu, 0)
        self.open_screen(s)
        frames = s.mcu.mark()
        self.assertEqual(s.tk.call_ok("SetLightFunctionKey", 0), 0)
        step = 2.05 + tk58.TIMEOUT
        got = [self.wait_light(s.mcu, frames, key_light(BUILT_IN[0]), timeout=step)]
        got.append(self.wait_light(s.mcu, s.mcu.mark(), key_light(BUILT_IN[1]), timeout=step))
        self.assertEqual(s.tk.call_ok("SetViewByID", HOME), 1)
        got.append(self.wait_light(s.mcu, s.mcu.mark(), key_light(BUILT_IN[2]), timeout=step))
        self.assertEqual([f.data for f in got], [key_light(c) for c in BUILT_IN])
        self.assertEqual(s.tk.call_ok("GetDefaultColorAreaIndex"), 2, "the colour last lit by the scan")


if __name__ == "__main__":
    unittest.main()
