"""The satellite-radio source end to end: a sale-area-0 root, the simulated MCU reporting the
satellite tuner, TK58 with the simulated satellite library in its program folder and the line peer on
its control port ("COM1:").

The MCU switches to source 7 and the screen opens; the layout tunes up, sets a lock code (which no
log line shows) and checks it; the module changes its rate and still answers; song tags are stored up
to the limit; the power key ends the link, so the power-off goes on to the MCU.
"""

import unittest

import tk58

NORMAL_BEEP = bytes.fromhex("07 0c a5 00 00 00 00 48")[2:7]
ERROR_BEEP = bytes.fromhex("07 0c a5 01 00 00 00 47")[2:7]
READY_FOR_POWER_OFF = 161
POWER_KEY = 1
MESSAGES = range(9000, 9022)
TAGS_MAX = 100


class SxmRoadTest(tk58.Tk58TestCase):
    def start_sxm(self):
        s = self.start_tk58(area=0, peers=("mcu", "modules"), peer_options={"mcu": {"sxm_present": True}})
        s.mcu.wait_frame(9, b"\x03", timeout=tk58.TIMEOUT)
        for msg in MESSAGES:
            self.assertEqual(s.tk.call_ok("RegisteMsgElement", msg, tk58.Element(f"sxm{msg}")), 1)
        s.mcu.report_device_status()
        since = s.tk.mark()
        s.mcu.report_source(7)
        s.tk.wait_line("layout OpenDUIView 7", since=since)
        # The unit opened the control port and started the module's link.
        s.modules.wait_line("link up", timeout=tk58.TIMEOUT)
        return s

    def sxm_key(self, s, command, p1=0, p2=0, beep=NORMAL_BEEP):
        """One layout command: its answer, once the MCU heard the beep it should give."""
        mark = s.mcu.mark()
        answer = s.tk.call_ok("OnSxmRadioKey", command, p1, p2)
        s.mcu.wait_frame(12, beep, since=mark, timeout=tk58.TIMEOUT)
        return answer

    def test_a_channel_up_reaches_the_layout(self):
        s = self.start_sxm()
        before = s.tk.call_ok("GetSxmCurrChannelNo")
        since = s.tk.mark()
        self.assertEqual(self.sxm_key(s, 3), 1)
        s.tk.wait_msg(element="sxm9002", id=9002, since=since)
        s.modules.wait_line("tuned", timeout=tk58.TIMEOUT)
        self.assertNotEqual(s.tk.call_ok("GetSxmCurrChannelNo"), before)

    def test_a_lock_code_is_set_never_logged_and_checked(self):
        s = self.start_sxm()
        self.assertEqual(self.sxm_key(s, 9, 4321), 1)
        s.root.wait_log(r"OnSxmRadioKey \( Key = 9, Param1 = \*\*\*\*, Param2 = 0 \)")
        self.assertEqual(s.tk.call_ok("GetSxmLockPassword"), -1)
        self.assertEqual(s.tk.call_ok("VerifySxmLockPassword", 4321), 1)
        self.assertEqual(s.tk.call_ok("VerifySxmLockPassword", 1111), 0)
        # A channel locked with the code is reported locked.
        channel = s.tk.call_ok("GetSxmCurrChannelNo")
        self.assertEqual(s.tk.call_ok("GetSxmChanLockAttr", 0, channel), 0)
        self.assertEqual(self.sxm_key(s, 10, channel, 1), 1)
        self.assertEqual(s.tk.call_ok("GetSxmChanLockAttr", 0, channel), 1)
        self.assertNotIn("4321", s.root.log_text())
        self.assertNotIn("4321", "\n".join(s.tk.lines()))

    def test_the_module_changes_rate_from_its_parser_and_still_answers(self):
        s = self.start_sxm()
        s.modules.send("ping")
        s.modules.wait_line("pong")
        s.modules.clear()
        s.modules.send("baud 115200")
        s.modules.send("ping")
        s.modules.wait_line("pong", timeout=tk58.TIMEOUT)

    def test_tags_are_stored_up_to_the_limit(self):
        s = self.start_sxm()
        since = s.tk.mark()
        self.assertEqual(self.sxm_key(s, 18), 1)
        s.tk.wait_line("msg @sxm9017 9017 0 0", since=since)
        self.assertEqual(s.tk.call_ok("GetSxmCurrentTags"), 1)
        # One at a time, each with its beep, as a user taps.
        for _ in range(TAGS_MAX - 1):
            self.assertEqual(self.sxm_key(s, 18), 1)
        self.assertEqual(s.tk.call_ok("GetSxmCurrentTags"), TAGS_MAX)
        since = s.tk.mark()
        self.assertEqual(self.sxm_key(s, 18, beep=ERROR_BEEP), 0)
        s.tk.wait_line("msg @sxm9017 9017 1 0", since=since)
        self.assertEqual(s.tk.call_ok("GetSxmCurrentTags"), TAGS_MAX)
        self.assertTrue(s.root.path("\\Data\\TK58\\SXMTagging.dat").is_file())

    def test_the_power_key_ends_the_link_and_the_power_off_goes_on(self):
        s = self.start_sxm()
        mark = s.mcu.mark()
        s.mcu.key(POWER_KEY)
        s.modules.wait_line("link down 1", timeout=tk58.TIMEOUT)
        frame = s.mcu.wait_frame(12, bytes([READY_FOR_POWER_OFF]), prefix=True, since=mark, timeout=tk58.TIMEOUT)
        self.assertEqual(frame.data[0], READY_FOR_POWER_OFF)


if __name__ == "__main__":
    unittest.main()
