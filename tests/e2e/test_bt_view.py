"""TK58 with the simulated MCU and the simulated phones: the Bluetooth view powers the module from the
layout's command or from the MCU's Bluetooth setting, finds, pairs and connects the phone, answers and
ends calls from the unit's key, dials, downloads and searches the phone book and follows the phone's
player. Key beeps are checked where they leave the unit: as MCU key requests.
"""

import sys
import time
import unittest

import tk58

sys.path.insert(0, str(tk58.SOURCE_DIR / "sim" / "bt"))
from bt_phones import default_phones  # noqa: E402

INIT_REQUEST = 0
KEY_REQUEST = 12
MCU_KEY_BEEP = 165
KEY_ANSWER_END = 68
SINGLE_PRESS = 0
BT_SETTINGS_GROUP = 1
BT_SETTING_POWER = 0x01
BOOK_SIZE = 2000
TELEPHONE = 15


def beep(kind: int) -> bytes:
    """The key request of a key beep: 0 normal, 1 error."""
    return bytes([MCU_KEY_BEEP, kind, 0, 0, 0])


class BTViewTest(tk58.Tk58TestCase):
    def test_power_and_inquiry(self):
        s = self.start_tk58(peers=("mcu", "bt"))
        s.mcu.wait_frame(INIT_REQUEST)
        mark = s.tk.mark()
        self.assertEqual(s.tk.call("OnBluetoothKey", 1000, 1, 0).status, "ok")
        s.tk.wait_line(r"^msg @bt 7100 2 0 0$", since=mark)
        # The module comes up after its boot time; then the inquiry finds the simulated phone.
        self.wait_powered(s)
        # The view's messages flow while its screen is shown.
        self.assertEqual(s.tk.call_ok("SetViewByID", 15), 1)
        mark = s.tk.mark()
        self.assertEqual(s.tk.call("OnBluetoothKey", 1047, 0, 0).status, "ok")
        s.tk.wait_line(r"^msg @bt 7113 [1-9]\d* 0 0$", since=mark)
        name = s.tk.call("GetBTInquiryDeviceName", 0)
        self.assertEqual(name.status, "ok")
        self.assertNotIn(name.value, ("", "0"))

    # -- the steps both scenarios share ------------------------------------------------------------

    def wait_powered(self, s) -> None:
        for _ in range(100):
            if s.tk.call("GetBTPowerState").value == 1:
                return
            time.sleep(0.05)
        self.fail("the Bluetooth module never came up")

    def start_with_bluetooth_on(self, book_size: int = 20) -> tk58.Session:
        """TK58 whose MCU reports the Bluetooth setting on in settings group 1: the poll powers the
        module by itself. One phone is in range."""
        phones = default_phones(book_size)[:1]
        s = self.start_tk58(peers=("mcu", "bt"), peer_options={"bt": {"phones": phones}})
        s.mcu.wait_frame(INIT_REQUEST)
        mark = s.tk.mark()
        s.mcu.unit.groups[BT_SETTINGS_GROUP][0] |= BT_SETTING_POWER
        s.mcu.report_settings()
        s.tk.wait_line(r"^msg @bt 7100 2 0 0$", since=mark)
        self.wait_powered(s)
        self.assertEqual(s.tk.call_ok("SetViewByID", 15), 1)
        return s

    def command(self, s, code: int, a: int = 0, b: int = 0, beep_kind: int | None = 0, answer: int = 1):
        """Runs a layout command and checks its answer and the beep it sends to the MCU."""
        mark = s.mcu.mark()
        self.assertEqual(s.tk.call_ok("OnBluetoothKey", code, a, b), answer, f"command {code}")
        if beep_kind is not None:
            s.mcu.wait_frame(KEY_REQUEST, beep(beep_kind), since=mark, timeout=tk58.TIMEOUT)

    def connect_phone(self, s, name: str) -> None:
        """Inquiry, pairing, picking and connecting the phone called name."""
        mark = s.tk.mark()
        self.command(s, 1047)
        s.tk.wait_line(r"^msg @bt 7113 1 0 0$", since=mark)
        self.assertEqual(s.tk.call_ok("GetBTInquiryDeviceName", 0), name)
        self.command(s, 1049, 0, 0)
        s.bt.wait_line(r"^PAIR ")
        for _ in range(100):
            if s.tk.call_ok("GetPairListCount") >= 1:
                break
            time.sleep(0.05)
        self.assertEqual(s.tk.call_ok("GetPairListItem", 0), name)
        mark = s.tk.mark()
        self.command(s, 1004, 0, 0)
        self.command(s, 1002, 1, 0)
        s.bt.wait_line(r"^CONNECT 1\|")
        s.tk.wait_line(r"^msg @status 10506 1 0 0$", since=mark)
        self.assertEqual(s.tk.call_ok("GetBTDevInd"), 1)
        self.assertEqual(s.tk.call_ok("GetDeviceName"), name)
        mark = s.tk.mark()
        self.command(s, 1001, 0, 0)
        s.tk.wait_line(r"^msg @bt 7100 3 0 0$", since=mark)

    # -- the scenarios -----------------------------------------------------------------------------

    def test_calls_answered_and_ended_by_the_key_and_a_number_dialled(self):
        s = self.start_with_bluetooth_on()
        phone = s.bt.phones[0]
        self.connect_phone(s, phone.name)

        # An incoming call rings on the telephone screen.
        mark = s.tk.mark()
        s.bt.ring("+49301234567", "Ben")
        s.tk.wait_line(r"^msg @bt 7116 0 4 0$", since=mark)
        self.assertEqual(s.tk.call_ok("GetCurrentHFPNumber"), "+49301234567")
        self.assertEqual(s.tk.call_ok("GetCurrentHFPName"), "Ben")

        # The unit's answer key takes it; talk time follows each second.
        seen = s.bt.mark()
        mark = s.tk.mark()
        s.mcu.key(KEY_ANSWER_END, state=SINGLE_PRESS)
        s.bt.wait_line(r"^ANSWER$", since=seen)
        s.tk.wait_line(r"^msg @bt 7116 0 0 0$", since=mark)
        first = s.tk.wait_line(r"^msg @bt 7103 0 0 0$", since=mark)
        after_first = s.tk.lines(mark).index(first) + mark + 1
        s.tk.wait_line(r"^msg @bt 7103 0 0 0$", since=after_first)
        self.assertGreaterEqual(s.tk.call_ok("GetTalkingTimeSeconds"), 1)

        # The same key ends it; the call-end timer brings the telephone page back.
        seen = s.bt.mark()
        mark = s.tk.mark()
        s.mcu.key(KEY_ANSWER_END, state=SINGLE_PRESS)
        s.bt.wait_line(r"^HANGUP$", since=seen)
        s.tk.wait_line(r"^msg @bt 7100 3 0 0$", since=mark)
        self.assertEqual(s.tk.call_ok("GetTalkingTimeSeconds"), 0)

        # Digits typed on the telephone screen, opened from the home menu as the telephone source,
        # reach the phone as the dialled number.
        self.assertEqual(s.tk.call_ok("OpenProgram", TELEPHONE, 1), 1)
        for _ in range(100):
            if s.tk.call_ok("GetDefaultUIView") == TELEPHONE:
                break
            time.sleep(0.05)
        self.assertEqual(s.tk.call_ok("GetDefaultUIView"), TELEPHONE)
        number = "0301234"
        mark = s.tk.mark()
        for digit in number:
            self.command(s, 1012, int(digit), 0)
        seen = s.bt.mark()
        self.command(s, 1026)
        s.bt.wait_line(rf"^DIAL {number}$", since=seen)
        self.assertEqual(s.bt.dialled, [number])
        # The buffer was emptied: dialling again is refused with the error beep.
        self.command(s, 1026, beep_kind=1)
        # The far side answered; the hang-up command ends the call.
        s.tk.wait_line(r"^msg @bt 7116 0 0 0$", since=mark)
        seen = s.bt.mark()
        mark = s.tk.mark()
        self.command(s, 1010)
        s.bt.wait_line(r"^HANGUP$", since=seen)
        s.tk.wait_line(r"^msg @bt 7100 3 0 0$", since=mark)

    def test_phone_book_downloaded_and_searched_and_the_player_followed(self):
        s = self.start_with_bluetooth_on(book_size=BOOK_SIZE)
        phone = s.bt.phones[0]
        self.connect_phone(s, phone.name)

        # Asked, confirmed, downloaded.
        mark = s.tk.mark()
        self.command(s, 1029)
        s.tk.wait_line(r"^msg @bt 7100 11 0 0$", since=mark)
        seen = s.bt.mark()
        self.command(s, 1033)
        s.bt.wait_line(r"^PBSYNC 0$", since=seen)
        s.tk.wait_line(r"^msg @bt 7120 0 0 0$", since=mark, timeout=3 * tk58.TIMEOUT)
        mark = s.tk.mark()
        self.command(s, 1005, 0, 0)
        s.tk.wait_line(r"^msg @bt 7100 4 0 0$", since=mark)
        self.assertEqual(s.tk.call_ok("GetPhoneBookListCount"), BOOK_SIZE)
        self.assertEqual(s.tk.call_ok("GetPhoneBookListName", BOOK_SIZE - 1), phone.book[-1][0])

        # The search finds the first entry whose name starts with the text, whatever its case.
        expected = next(i for i, (name, _) in enumerate(phone.book) if name.lower().startswith("sm"))
        mark = s.tk.mark()
        self.assertEqual(s.tk.call_ok("PhoneBookSearch", "Sm", 0), 0)
        s.tk.wait_line(rf"^msg @bt 7111 {expected} 0 0$", since=mark)
        self.assertEqual(s.tk.call_ok("GetPhoneBookListName", expected), phone.book[expected][0])
        # A text no name starts with reports nothing.
        mark = s.tk.mark()
        s.tk.call_ok("PhoneBookSearch", "Qx", 0)
        s.tk.call_ok("GetBTViewType")  # one more round through the console and the view's update
        time.sleep(0.3)
        self.assertEqual(s.tk.msgs("bt", 7111, since=mark), [])

        # The phone's player: audio connected, playing, a new track.
        mark = s.tk.mark()
        s.bt.connect_audio()
        s.tk.wait_line(r"^msg @status 10506 1 0 0$", since=mark)
        self.assertEqual(s.tk.call_ok("GetA2DPConnectionInd"), 1)
        s.bt.set_play_state(2)
        s.tk.wait_line(r"^msg @bt 7118 2 0 0$", since=mark)
        mark = s.tk.mark()
        s.bt.change_track("Blue Road", "The Lanes", "Night Drive")
        s.tk.wait_line(r"^msg @bt 7118 2 0 0$", since=mark)
        self.assertEqual(s.tk.call_ok("GetA2DPInfoOfTitle"), "Blue Road")
        self.assertEqual(s.tk.call_ok("GetA2DPInfoOfArtist"), "The Lanes")
        # The layout's pause reaches the phone, and its seek key tells the MCU.
        seen = s.bt.mark()
        self.command(s, 1022)
        s.bt.wait_line(r"^AVRCP PLAYPAUSE$", since=seen)
        mcu_mark = s.mcu.mark()
        self.command(s, 1023)
        s.mcu.wait_frame(KEY_REQUEST, bytes([167, 1, 0, 0, 0]), since=mcu_mark)
        s.bt.wait_line(r"^AVRCP NEXT$", since=seen)


if __name__ == "__main__":
    unittest.main()
