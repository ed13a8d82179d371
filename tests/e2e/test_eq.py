"""The audio screen end to end against the simulated MCU: a user EQ reaches the MCU as an EQ request
and comes back after a restart, fader and balance go out once, the speaker mode goes out with its
source-start report, and the EQ reset ends in the layout's message once the MCU has answered.
"""

import time
import unittest

import tk58

SET_AUDIO, KEY_REQUEST, SOURCE_START = 8, 12, 5
TUNER, EQ_SCREEN = 5, 72
MSG_RESET_DONE = 8500
BEEP = bytes.fromhex("A500000000")
# The order of the 18 curve bytes of processor type 2 in the record.
TYPE2_CURVE = [2, 15, 28] + [b + 4 * j for j in range(5) for b in (107, 108, 109)]


class EqTest(tk58.Tk58TestCase):
    def start(self, asp_type: int):
        s = self.start_tk58(asp_type=asp_type)
        # The start-up exchange is through once the head unit sends its device status: the send
        # queue moved on past the answer to the last audio group.
        s.mcu.wait_frame(3, timeout=tk58.TIMEOUT)
        # The keys are lit once the exchange completed; after that no start-up key request follows.
        s.mcu.wait_frame(KEY_REQUEST, bytes([0xB1]), prefix=True, timeout=tk58.TIMEOUT)
        return s

    def poll(self, tk, method: str, want, *args):
        """Asks until the answer is want or the time is up; answers the last answer."""
        deadline = time.monotonic() + tk58.TIMEOUT
        while (answer := tk.call_ok(method, *args)) != want and time.monotonic() < deadline:
            time.sleep(0.02)
        return answer

    def tuner_with_its_eq(self, s, tk):
        """The tuner made the front source and its EQ reported: the audio source is the tuner."""
        s.mcu.unit.eq_mode[TUNER] = 2
        tk.call("OpenProgram", TUNER, 1)
        s.mcu.wait_frame(6, bytes([TUNER, 0]), timeout=tk58.TIMEOUT)
        s.mcu.report_audio(1)
        self.assertEqual(self.poll(tk, "GetEQMode", 2), 2)

    def test_type2_user_eq_reaches_the_mcu_and_survives_a_restart(self):
        s = self.start(2)
        self.tuner_with_its_eq(s, s.tk)
        frames = s.mcu.mark()
        self.assertEqual(s.tk.call_ok("SetCustomEQParamVal", 3, 0, 1), 1)
        got = s.mcu.wait_frame(SET_AUDIO, bytes([1, TUNER, 3]), prefix=True, since=frames,
                               timeout=tk58.TIMEOUT)
        curve = got.data[3:]
        self.assertEqual(len(curve), 18)
        self.assertEqual(TYPE2_CURVE[14], 121)
        self.assertEqual(curve[14], 0x13)
        self.assertEqual(curve[:14] + curve[15:], bytes(17), "the rest of the curve as the MCU reported it")
        self.assertEqual(s.tk.stop(), 0)
        self.assertEqual(s.mcu.unit.eq_curve[TUNER][14], 0x13, "the MCU keeps it")

        again = tk58.Tk58(s.root, {"COM7:": s.mcu.pty_path})
        self.addCleanup(again.kill)
        frames = s.mcu.mark()
        again.start()
        s.mcu.wait_frame(3, since=frames, timeout=tk58.TIMEOUT)
        self.assertEqual(again.call_ok("GetCustomEQParamVal", 3, 0), 0, "nothing known before the report")
        s.mcu.report_audio(1)
        self.assertEqual(self.poll(again, "GetCustomEQParamVal", 1, 3, 0), 1)
        self.assertEqual(again.stop(), 0)

    def test_fader_and_balance_go_out_once_with_one_beep(self):
        s = self.start(2)
        self.tuner_with_its_eq(s, s.tk)
        current = s.tk.call_ok("GetFadeBanlance")
        self.assertEqual(current, 0x18181818)
        frames = s.mcu.mark()
        self.assertEqual(s.tk.call_ok("SetFadeBanlance", 0x14161A1C), 1)
        got = s.mcu.wait_frame(SET_AUDIO, b"\x00", prefix=True, since=frames, timeout=tk58.TIMEOUT)
        self.assertEqual(got.data[3:7], bytes([0x1C, 0x1A, 0x16, 0x14]))
        s.mcu.wait_frame(KEY_REQUEST, BEEP, since=frames, timeout=tk58.TIMEOUT)
        time.sleep(0.3)
        self.assertEqual(len(s.mcu.frames(SET_AUDIO, since=frames)), 1)
        self.assertEqual([f.data for f in s.mcu.frames(KEY_REQUEST, since=frames)], [BEEP])

        frames = s.mcu.mark()
        self.assertEqual(s.tk.call_ok("SetFadeBanlance", 0x14161A1C), 1)
        time.sleep(0.5)
        self.assertEqual(s.mcu.frames(SET_AUDIO, since=frames), [])
        self.assertEqual(s.mcu.frames(KEY_REQUEST, since=frames), [])

    def test_speaker_mode_then_the_source_start_report(self):
        s = self.start(2)
        frames = s.mcu.mark()
        self.assertEqual(s.tk.call_ok("SetSpeakerSettingMode", 1), 1)
        s.mcu.wait_frame(KEY_REQUEST, bytes.fromhex("AF01000000"), since=frames, timeout=tk58.TIMEOUT)
        s.mcu.wait_frame(SOURCE_START, b"\x00", since=frames, timeout=tk58.TIMEOUT)
        order = [f.cmd for f in s.mcu.frames(since=frames)
                 if f.cmd == SOURCE_START or (f.cmd == KEY_REQUEST and f.data[:1] == b"\xAF")]
        self.assertEqual(order, [KEY_REQUEST, SOURCE_START])
        self.assertEqual(s.mcu.unit.filter[0], 1)
        self.assertEqual(s.tk.call_ok("GetEQFilterType"), 1)

    def test_type0_reset_ends_in_the_message_within_one_poll(self):
        s = self.start(0)
        self.assertEqual(s.tk.call_ok("RegisteMsgElement", MSG_RESET_DONE, tk58.Element("eq")), 1)
        since = s.tk.mark()
        s.tk.call("OpenProgram", EQ_SCREEN, 1)
        s.tk.wait_line(r"^layout OpenDUIView %d\b" % EQ_SCREEN, since=since)
        s.mcu.unit.eq_mode[0] = 5  # restored to 0 by the reset
        frames, since = s.mcu.mark(), s.tk.mark()
        self.assertEqual(s.tk.call_ok("ResetEQvalue"), 1)
        s.mcu.wait_frame(KEY_REQUEST, bytes.fromhex("A402000000"), since=frames, timeout=tk58.TIMEOUT)
        s.mcu.wait_frame(KEY_REQUEST, BEEP, since=frames, timeout=tk58.TIMEOUT)
        reported = time.monotonic()
        msg = s.tk.wait_msg("eq", MSG_RESET_DONE, since=since)
        self.assertEqual(s.mcu.unit.eq_mode[0], 0, "the MCU restored its EQ before it reported")
        self.assertEqual((msg.a, msg.b, msg.c), (0, 0, 0))
        # The report goes out behind the key answer; the message follows within one 100 ms poll
        # (and the console's way back).
        self.assertLess(time.monotonic() - reported, 0.1 + tk58.TIMEOUT / 10)
        self.assertEqual(len(s.tk.msgs("eq", MSG_RESET_DONE, since=since)), 1)


if __name__ == "__main__":
    unittest.main()
