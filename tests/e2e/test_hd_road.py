"""The HD Radio source end to end: the simulated MCU reporting the HD tuner, TK58 with the simulated
HD Radio library in its program folder, and the line peer on the shared line ("COM9:").

The MCU switches to source 6, the view opens and tells the layout its state; a seek asked by the
layout ends with the new frequency on the layout; the air changes band (the MCU hears of AM) and the
song; a song tag is saved; without the library texts are empty and a preset without its number only
gives the error beep.
"""

import tempfile
import time
import unittest
from pathlib import Path

import tk58

NORMAL_BEEP = bytes.fromhex("5a a5 07 0c a5 00 00 00 00 48")
ERROR_BEEP = bytes.fromhex("5a a5 07 0c a5 01 00 00 00 47")
AM_BAND = bytes.fromhex("5a a5 07 0c b8 01 00 00 00 34")
HD_PRESENT = (0, 7)  # device status: data byte 0, bit 7
OPEN_MESSAGES = (9103, 9109, 9110, 9112, 9113, 9116, 9118)
MESSAGES = OPEN_MESSAGES + (9101, 9102, 9117, 9128)


class HdRoadTest(tk58.Tk58TestCase):
    def start_hd(self, peers=("mcu", "hd"), **options):
        s = self.start_tk58(peers=peers, **options)
        s.mcu.wait_frame(9, b"\x03", timeout=tk58.TIMEOUT)
        for msg in MESSAGES:
            self.assertEqual(s.tk.call_ok("RegisteMsgElement", msg, tk58.Element(f"hd{msg}")), 1)
        s.mcu.unit.set_device_bit(HD_PRESENT, True)
        s.mcu.report_device_status()
        since = s.tk.mark()
        s.mcu.report_source(6)
        s.tk.wait_line("layout OpenDUIView 6", since=since)
        for msg in OPEN_MESSAGES:
            s.tk.wait_msg(element=f"hd{msg}", id=msg, since=since)
        return s

    def test_the_line_is_routed_and_a_seek_reaches_the_layout(self):
        s = self.start_hd()
        # The public port is open for the HD library: it answers on the shared line.
        s.hd.send("ping")
        s.hd.wait_line("pong")
        before = s.tk.call_ok("GethdCurrentFreq")
        mark, since = s.mcu.mark(), s.tk.mark()
        self.assertEqual(s.tk.call_ok("OnhdRadioKey", 1, 0, 0), 1)
        self.assertEqual(s.mcu.wait_frame(12, NORMAL_BEEP[4:9], since=mark).raw, NORMAL_BEEP)
        tuned = s.hd.wait_line("tuned 0")
        frequency = int(tuned.split()[2])
        self.assertNotEqual(frequency, before)
        s.tk.wait_line(f"msg @hd9102 9102 {frequency} 0 0", since=since)
        self.assertEqual(s.tk.call_ok("GethdCurrentFreq"), frequency)
        # Preset numbers count from 1: number 0 is no preset, number 1 the first one.
        self.assertEqual(s.tk.call_ok("GethdFreqList", 0, 0), 0)
        self.assertEqual(s.tk.call_ok("GethdFreqList", 1, 0), 8810)

    def test_the_air_changes_band_and_song_and_a_song_is_tagged(self):
        s = self.start_hd()
        mark = s.mcu.mark()
        s.hd.send("band am")
        self.assertEqual(s.mcu.wait_frame(12, AM_BAND[4:9], since=mark).raw, AM_BAND)
        self.assertEqual(s.tk.call_ok("GethdCurrentBand"), 3)
        s.hd.send("hd on")
        s.hd.wait_line("ok hd")
        since = s.tk.mark()
        s.hd.send("song Nika_Ray Night_Drive Open_Roads")
        s.hd.wait_line("ok song")
        s.tk.wait_msg(element="hd9117", id=9117, since=since)
        self.assertEqual(s.tk.call_ok("GethdArtistString"), "Nika Ray")
        self.assertEqual(s.tk.call_ok("GethdAlbumString"), "Open Roads")
        self.assertEqual(s.tk.call_ok("GetSavedTaggingCount"), 0)
        since = s.tk.mark()
        s.hd.send("tag")
        s.hd.wait_line("tagged 1")
        s.tk.wait_msg(element="hd9128", id=9128, since=since)
        self.assertEqual(s.tk.call_ok("GetSavedTaggingCount"), 1)
        self.assertTrue(s.root.path("\\Data\\TK58\\HDTagging.dat").is_file())

    def test_a_song_tag_is_copied_to_a_docked_player(self):
        s = self.start_hd(player={"songs": 5})
        s.mcu.set_device_kinds(0, 2)  # the MCU sees the player on the rear connector
        self.assertEqual(s.dock.command("undock"), "ok")
        self.assertEqual(s.dock.command("dock"), "ok")
        deadline = time.monotonic() + tk58.TIMEOUT
        while s.dock.status()["ready"] != "1" and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(s.dock.status()["ready"], "1", "the player connected")
        s.hd.send("hd on")
        s.hd.wait_line("ok hd")
        s.hd.send("song Nika_Ray Night_Drive Open_Roads")
        s.hd.wait_line("ok song")
        since = s.tk.mark()
        s.hd.send("tag")
        s.hd.wait_line("tagged 1")
        s.tk.wait_msg(element="hd9128", id=9128, since=since)
        while "tag 0 0" not in s.dock.command("journal") and time.monotonic() < deadline + 5:
            time.sleep(0.05)
        self.assertIn("tag 0 0", s.dock.command("journal"), "the HD tag copied to the player")

    def test_the_dvbt_module_on_the_shared_line_relays_the_hd_lines(self):
        # As in make run: the DVB-T simulator owns COM9: and carries the HD Radio lines too.
        s = self.start_hd(peers=("mcu", "dvbt"))
        s.dvbt.hd_send("ping")
        s.dvbt.hd.wait_line("pong")
        since = s.tk.mark()
        s.dvbt.hd_send("band fm2")
        s.dvbt.hd.wait_line("ok band")
        s.tk.wait_msg(element="hd9101", id=9101, since=since)
        self.assertEqual(s.tk.call_ok("GethdCurrentBand"), 1)

    def test_without_the_library_texts_are_empty_and_a_preset_without_number_gives_the_error_beep(self):
        with tempfile.TemporaryDirectory(prefix="tk58-nohd-") as folder:
            program = tk58.program_copy_without(Path(folder) / "bin", "HDRadio.so")
            s = self.start_hd(program=program)
            self.assertEqual(s.tk.call_ok("GethdStationNameStatus"), "")
            mark = s.mcu.mark()
            self.assertEqual(s.tk.call_ok("OnhdRadioKey", 7, 0, 0), 1)
            self.assertEqual(s.mcu.wait_frame(12, ERROR_BEEP[4:9], since=mark).raw, ERROR_BEEP)
            # The error beep only, no normal beep after it.
            beeps = [f.raw for f in s.mcu.frames(12, since=mark) if f.raw[4] == ERROR_BEEP[4]]
            self.assertEqual(beeps, [ERROR_BEEP])
            self.assertEqual(s.close(), 0)


if __name__ == "__main__":
    unittest.main()
