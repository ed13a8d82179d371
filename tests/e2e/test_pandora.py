"""The Pandora source end to end: the simulated MCU and a simulated player folder with the Pandora
application. The MCU reports source 22, the client connects the player in Pandora mode and the
layout's element sees the client's notices; keys reach the player's application, the station list
is read, and an undocked player leaves no connection behind.
"""

import time
import unittest

import tk58

INIT_REQUEST = 0
KIND_IPOD = 2
SOURCE_PANDORA = 22
NOTICES = range(9300, 9307)


def wait(condition, timeout=tk58.TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out")


class PandoraTest(tk58.Tk58TestCase):
    def start(self):
        s = self.start_tk58(player={"songs": 5, "stations": 10})
        s.mcu.wait_frame(INIT_REQUEST)
        for notice in NOTICES:
            self.assertEqual(s.tk.call_ok("RegisteMsgElement", notice, tk58.Element("pndr")), 1)
        s.mcu.set_device_kinds(KIND_IPOD, 0)
        # Docked, the player connects as an iPod first; Pandora connects once that is done.
        self.assertEqual(s.dock.command("dock"), "ok")
        wait(lambda: s.dock.status()["ready"] == "1")
        return s

    def enter(self, s):
        since = s.tk.mark()
        s.mcu.report_source(SOURCE_PANDORA)
        s.tk.wait_line(f"layout OpenDUIView {SOURCE_PANDORA}", since=since)
        first = s.tk.wait_msg(element="pndr", id=9300, since=since)
        self.assertEqual((first.a, first.b, first.c), (0, 0, 0))
        return since

    def test_a_station_plays_and_keys_reach_the_player(self):
        s = self.start()
        since = self.enter(s)
        s.tk.wait_line(lambda line: line == "msg @pndr 9300 2 0 0", since=since)
        self.assertEqual(s.tk.call_ok("GetPndrConnectState"), 1)
        # Station 009 is written first and plays first.
        self.assertEqual(s.tk.call_ok("GetPndrTrackID3", 0), "Station 009 Track 0")
        self.assertEqual(s.tk.call_ok("GetPndrActiveStationName"), "Station 009")
        status = s.dock.status()
        self.assertEqual((status["name"], status["model"], status["function"]), ("RV410", "TK5807", "1"))

        since = s.tk.mark()
        self.assertEqual(s.tk.call_ok("SetPndrUIKey", 3, 0), 1)
        s.tk.wait_line(lambda line: line == "msg @pndr 9306 2 0 0", since=since)
        s.tk.wait_msg(element="pndr", id=9302, since=since)
        self.assertIn("pndr-event 3 0", s.dock.command("journal"))
        self.assertEqual(s.tk.call_ok("GetPndrTrackID3", 0), "Station 009 Track 1")

        since = s.tk.mark()
        self.assertEqual(s.tk.call_ok("SetPndrUIKey", 9, 0), 1)
        s.tk.wait_line(lambda line: line == "msg @pndr 9300 1 0 0", since=since)
        self.assertEqual(s.tk.call_ok("GetPndrListNum"), 10)
        self.assertEqual(s.tk.call_ok("GetPndrListItemName", 1), "Station 008")
        # Ordered by name, station 000 comes first.
        since = s.tk.mark()
        self.assertEqual(s.tk.call_ok("SetPndrStationOrder", 1), 1)
        s.tk.wait_line(lambda line: line == "msg @pndr 9301 0 0 0", since=since)
        self.assertEqual(s.tk.call_ok("GetPndrListItemName", 1), "Station 001")

        self.assertEqual(s.dock.command("undock"), "ok")
        wait(lambda: s.tk.call_ok("GetPndrConnectState") == 0)

    def test_without_the_application_entering_shows_tip_13(self):
        s = self.start()
        self.assertEqual(s.dock.command("pandora off"), "ok")
        since = self.enter(s)
        s.tk.wait_line(lambda line: line == "msg @pndr 9306 13 0 0", since=since)
        self.assertEqual(s.tk.call_ok("GetPndrConnectState"), 0)


if __name__ == "__main__":
    unittest.main()
