"""The road of a key press on the tuner screen, end to end.

The layout asks for a tuner command ("call OnRadioKey ..."), the tuner view sends the MCU key request,
the simulated MCU tunes and reports the new frequency, the library's tick hands it to CRadioData, the
tuner view's update turns the change bit into message 5702 for the layout, and the layout asks the
frequency back ("call GetCurrentFreq").
"""

import os
import sys
import time
import unittest
from pathlib import Path

import tk58
from mcu_tuner import STATIONS  # the harness puts sim/mcu on the import path

SOURCE_DIR = Path(os.environ.get("TK58_SOURCE_DIR", Path(__file__).resolve().parents[2]))

# The tuner view's messages, each registered with an element of its own name.
TUNER_MESSAGES = (5701, 5702, 5703, 5704, 5707, 5712, 5714, 5715, 5716, 5717, 5718, 5719, 10509)
MSG_FREQ = 5702
MSG_SEEK_STATE = 5707

# A key request for seek up (command 12, code 3, value 0) as it must appear on the line.
SEEK_UP_FRAME = bytes.fromhex("5a a5 07 0c 03 00 00 00 00 ea")


def fm_khz(word: int) -> int:
    return word * 10


class TunerRoadTest(tk58.Tk58TestCase):
    def setUp(self):
        self.s = self.start_tk58()
        self.mcu, self.tk = self.s.mcu, self.s.tk
        # The start-up exchange is through once the head unit asks for the last audio group: the
        # answer before it marked the start-up data complete, so key requests go out.
        self.mcu.wait_frame(9, b"\x03", timeout=tk58.TIMEOUT)
        for msg_id in TUNER_MESSAGES:
            self.assertEqual(self.tk.call_ok("RegisteMsgElement", msg_id, tk58.Element(f"radio{msg_id}")), 1)
        # The MCU switches to the tuner on its own and reports it.
        since = self.tk.mark()
        self.mcu.report_source(5)
        self.mcu.report_tuner()
        self.start_khz = fm_khz(self.mcu.tuner.freq)
        self.wait_freq(self.start_khz, since)
        # The first status report also brought the RDS state: its indicators have gone out.
        self.tk.wait_msg(element="radio10509", id=10509, since=since)

    def wait_freq(self, khz: int, since: int):
        """The message 5702 that carries this frequency (an earlier one may still be on its way: a
        PS that changes after the frequency sends 5702 again for the same frequency)."""
        def fits(line: str) -> bool:
            t = tk58.split_tokens(line)
            return len(t) >= 6 and t[0] == "msg" and t[2:4] == [str(MSG_FREQ), str(khz)]

        t = tk58.split_tokens(self.tk.wait_line(fits, since=since))
        return tk58.Msg(t[1].lstrip("@"), *(tk58.parse_value(v) for v in t[2:6]))

    def poll(self, method: str, want, *args):
        """Asks until the answer is want or the time is up; answers the last answer."""
        deadline = time.monotonic() + tk58.TIMEOUT
        while (answer := self.tk.call_ok(method, *args)) != want and time.monotonic() < deadline:
            time.sleep(0.02)
        return answer

    def next_station_khz(self) -> int:
        on_air = sorted(s.freq for s in STATIONS if not s.am and s.freq > self.mcu.tuner.freq)
        return fm_khz(on_air[0])

    def test_seek_up_reaches_the_layout_with_the_new_frequency(self):
        expected = self.next_station_khz()
        mark, since = self.mcu.mark(), self.tk.mark()
        self.assertEqual(self.tk.call_ok("OnRadioKey", 3, 0, 0), 1)

        request = self.mcu.wait_frame(12, bytes([3, 0, 0, 0, 0]), since=mark)
        self.assertEqual(request.raw, SEEK_UP_FRAME)
        # The seek runs, then lands on the next station (the tuner status changes either way).
        self.tk.wait_msg(element=f"radio{MSG_SEEK_STATE}", id=MSG_SEEK_STATE, since=since)
        msg = self.wait_freq(expected, since)
        self.assertEqual((msg.element, msg.a, msg.b, msg.c), (f"radio{MSG_FREQ}", expected, 0, 0))
        self.assertEqual(self.tk.call_ok("GetCurrentFreq"), expected)
        self.assertEqual(self.tk.call_ok("GetRadioState"), 0, "the seek is over")

    def test_the_service_name_of_the_new_station(self):
        expected = self.next_station_khz()
        since = self.tk.mark()
        self.tk.call_ok("OnRadioKey", 3, 0, 0)
        self.wait_freq(expected, since)
        station = next(s for s in STATIONS if not s.am and fm_khz(s.freq) == expected)
        self.assertEqual(station.ps, b"SIM ROCK", "the simulator's next station after the first")
        # The PS report comes right behind the status report; the answer follows it.
        self.assertEqual(self.poll("GetCurrentPS", "SIM ROCK"), "SIM ROCK")

    def test_store_and_recall_a_preset(self):
        since = self.tk.mark()
        self.tk.call_ok("OnRadioKey", 10, 100000, 0)  # tune to 100.00 MHz, on no preset
        self.wait_freq(100000, since)
        since = self.tk.mark()
        self.assertEqual(self.tk.call_ok("OnRadioKey", 8, 6, 0), 1)  # store it as preset 6
        self.tk.wait_msg(id=5704, since=since)  # the preset list changed
        # The name is stored at once, the MCU's new list follows: the answer comes with the list.
        self.assertEqual(self.poll("GetFreqList", 100000, 6, 0), 100000)

        away = self.next_station_khz()
        since = self.tk.mark()
        self.tk.call_ok("OnRadioKey", 3, 0, 0)  # seek away
        self.wait_freq(away, since)
        since = self.tk.mark()
        self.tk.call_ok("OnRadioKey", 7, 6, 0)  # recall preset 6
        self.wait_freq(100000, since)
        self.assertEqual(self.tk.call_ok("GetCurrentPreset"), 6)

    def test_a_traffic_announcement_holds_the_tuner(self):
        # The first station is a traffic-programme station; the unit's TA setting is off.
        self.assertEqual(self.tk.call_ok("GetRadioChangeSourceFlag"), 1)
        since = self.tk.mark()
        for payload in self.mcu.tuner.announce(traffic=True):
            self.mcu.send(144, payload)
        msg = self.tk.wait_msg(id=10509, since=since)
        # The view's own word: TA state 0 (setting off), TP 1, AF 1 (setting on), REG 0; band 0.
        self.assertEqual((msg.a, msg.b), (0x00010100, 0))
        # Asked by the layout, the running announcement shows whatever the setting: TA 2.
        self.assertEqual(self.tk.call_ok("GetRdsIndicatorInfoStatus"), 0x00010102)
        self.assertEqual(self.tk.call_ok("GetTAInfo"), 1)
        self.assertEqual(self.tk.call_ok("GetRadioChangeSourceFlag"), 0)

        for payload in self.mcu.tuner.announce(traffic=False):
            self.mcu.send(144, payload)
        self.assertEqual(self.poll("GetRadioChangeSourceFlag", 1), 1)


class SimulatedAnnouncementTest(unittest.TestCase):
    """The simulated tuner's announcements, as the status payload (144 kind 0) carries them."""

    def setUp(self):
        sys.path.insert(0, str(SOURCE_DIR / "sim" / "mcu"))
        import mcu_tuner

        self.m = mcu_tuner
        self.tuner = mcu_tuner.Tuner(area=1)  # starts on 88.10 MHz, a traffic-programme station

    def status(self) -> tuple[int, int]:
        (payload,) = self.tuner.announce()
        return payload[7], payload[9]  # RDS status, RDS info

    def test_traffic_announcement_only_on_a_traffic_programme_station(self):
        self.tuner.announce(traffic=True)
        rds, _ = self.status()
        self.assertTrue(rds & self.m.RDS_TA_INFO and rds & self.m.RDS_TP)
        self.tuner.command(self.m.CMD_FREQUENCY, 9170)  # no traffic programme
        rds, _ = self.status()
        self.assertFalse(rds & self.m.RDS_TA_INFO)

    def test_alarm_and_other_network_announcements(self):
        self.tuner.announce(alarm=True, eon=True)
        rds, info = self.status()
        self.assertTrue(rds & self.m.RDS_EWS)
        self.assertTrue(info & self.m.EON_INFO)
        self.assertTrue(info & self.m.PS_DISPLAY, "the PS display bit is kept")
        self.tuner.announce(alarm=False, eon=False)
        rds, info = self.status()
        self.assertFalse(rds & self.m.RDS_EWS or info & self.m.EON_INFO)

    def test_nothing_is_heard_with_rds_off(self):
        self.tuner.rds_switch = 0
        self.tuner.announce(traffic=True, alarm=True, eon=True)
        rds, info = self.status()
        self.assertEqual((rds, info & self.m.EON_INFO), (0, 0))


if __name__ == "__main__":
    unittest.main()

