"""TK58 with the simulated MCU and the simulated phones: the Bluetooth view powers the module from the
layout's command, finds the phone and reports what it found.
"""

import time
import unittest

import tk58

INIT_REQUEST = 0


class BTViewTest(tk58.Tk58TestCase):
    def test_power_and_inquiry(self):
        s = self.start_tk58(peers=("mcu", "bt"))
        s.mcu.wait_frame(INIT_REQUEST)
        mark = s.tk.mark()
        self.assertEqual(s.tk.call("OnBluetoothKey", 1000, 1, 0).status, "ok")
        s.tk.wait_line(r"^msg @bt 7100 2 0 0$", since=mark)
        # The module comes up after its boot time; then the inquiry finds the simulated phone.
        for _ in range(50):
            if s.tk.call("GetBTPowerState").value == 1:
                break
            time.sleep(0.1)
        self.assertEqual(s.tk.call("GetBTPowerState").value, 1)
        # The view's messages flow while its screen is shown.
        self.assertEqual(s.tk.call_ok("SetViewByID", 15), 1)
        mark = s.tk.mark()
        self.assertEqual(s.tk.call("OnBluetoothKey", 1047, 0, 0).status, "ok")
        s.tk.wait_line(r"^msg @bt 7113 [1-9]\d* 0 0$", since=mark)
        name = s.tk.call("GetBTInquiryDeviceName", 0)
        self.assertEqual(name.status, "ok")
        self.assertNotIn(name.value, ("", "0"))


if __name__ == "__main__":
    unittest.main()
