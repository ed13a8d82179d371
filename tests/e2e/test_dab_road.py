"""The DAB source end to end: the simulated MCU, TK58 in a DAB sale area with the simulated DAB
library in its program folder, and the line peer on the DAB port ("COM1:").

The layout asks for a DAB command, the view calls the library, the library tunes and raises its
flag, the view's update sends 9202 and the layout reads the new service's label back; a traffic
announcement written on the DAB port reaches the MCU as key 179; without the library every command
gives the error beep.
"""

import tempfile
import unittest
from pathlib import Path

import tk58

MSG_SERVICE = 9202
NORMAL_BEEP = bytes.fromhex("5a a5 07 0c a5 00 00 00 00 48")
ERROR_BEEP = bytes.fromhex("5a a5 07 0c a5 01 00 00 00 47")
TA_ON = bytes.fromhex("5a a5 07 0c b3 01 00 00 00 39")


class DabRoadTest(tk58.Tk58TestCase):
    def start_dab(self, **options):
        s = self.start_tk58(peers=("mcu", "modules"), area=1, **options)
        s.mcu.wait_frame(9, b"\x03", timeout=tk58.TIMEOUT)
        self.assertEqual(s.tk.call_ok("RegisteMsgElement", MSG_SERVICE, tk58.Element("dab9202")), 1)
        since = s.tk.mark()
        s.mcu.report_source(20)
        s.tk.wait_line("layout OpenDUIView 20", since=since)
        return s

    def test_a_step_reaches_the_layout_and_the_label_follows(self):
        s = self.start_dab()
        before = s.tk.call_ok("GetDABCurrChannelInfo", 0)
        mark, since = s.mcu.mark(), s.tk.mark()
        self.assertEqual(s.tk.call_ok("OnDABRadioKey", 3, 0, 0), 1)
        self.assertEqual(s.mcu.wait_frame(12, NORMAL_BEEP[4:9], since=mark).raw, NORMAL_BEEP)
        s.tk.wait_msg(element="dab9202", id=MSG_SERVICE, since=since)
        after = s.tk.call_ok("GetDABCurrChannelInfo", 0)
        self.assertNotEqual(after, before)
        self.assertEqual(after, "Klassik Nördlich")
        # The library told the outside world on its port.
        s.modules.wait_line("tuned 0 1")

    def test_a_traffic_announcement_on_the_port_reaches_the_mcu(self):
        s = self.start_dab()
        mark = s.mcu.mark()
        s.modules.send("ta on")
        self.assertEqual(s.mcu.wait_frame(12, TA_ON[4:9], since=mark).raw, TA_ON)
        s.modules.wait_line("ok ta")
        s.modules.send("ping")
        s.modules.wait_line("pong")

    def test_without_the_library_commands_give_the_error_beep_and_texts_are_zero(self):
        with tempfile.TemporaryDirectory(prefix="tk58-nodab-") as folder:
            program = tk58.program_copy_without(Path(folder) / "bin", "DABRadio.so")
            s = self.start_dab(program=program)
            mark = s.mcu.mark()
            self.assertEqual(s.tk.call_ok("OnDABRadioKey", 0, 0, 0), 0)
            self.assertEqual(s.mcu.wait_frame(12, ERROR_BEEP[4:9], since=mark).raw, ERROR_BEEP)
            self.assertEqual(s.tk.call_ok("GetDABCurrChannelInfo", 0), "0")
            self.assertEqual(s.close(), 0)


if __name__ == "__main__":
    unittest.main()
