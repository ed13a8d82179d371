"""The simulated MCU on its own: a Python peer plays the head unit over the pty with frames built
here by hand, and checks what comes back byte by byte. Also the e2e harness, run against a small
stand-in program, so that its start, console and stop paths are known to work before TK58 speaks."""

import datetime
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import textwrap
import threading
import time
import tty
import unittest
from pathlib import Path
from unittest import mock

import tk58
from tk58 import Element, SimMcu

SIM_DIR = tk58.SOURCE_DIR / "sim" / "mcu"
sys.path.insert(0, str(SIM_DIR))
import mcu_control  # noqa: E402
import mcu_unit  # noqa: E402

CLOCK = datetime.datetime(2024, 5, 17, 10, 30)
CLOCK_BYTES = bytes([10, 30, 0x07, 0xE8, 5, 17])  # hour, minute, year high, year low, month, day


def frame(cmd: int, data: bytes = b"") -> bytes:
    """An MCU frame built independently of the simulator: 5A A5 LEN CMD DATA CHK."""
    length = len(data) + 2
    chk = (256 - (length + cmd + sum(data)) % 256) % 256
    return bytes([0x5A, 0xA5, length, cmd]) + bytes(data) + bytes([chk])


class HeadUnitPeer:
    """The head unit's end of the line: writes requests, reads and checks every frame."""

    def __init__(self, path: str):
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        tty.setraw(self.fd)
        self.buf = b""

    def close(self) -> None:
        os.close(self.fd)

    def write(self, raw: bytes) -> None:
        os.write(self.fd, raw)

    def send(self, cmd: int, data: bytes = b"") -> None:
        self.write(frame(cmd, data))

    def _take(self):
        start = self.buf.find(b"\x5a\xa5")
        if start < 0 or len(self.buf) < start + 3:
            return None
        if start:
            raise AssertionError(f"bytes outside a frame: {self.buf[:start].hex(' ')}")
        total = self.buf[2] + 3
        if len(self.buf) < total:
            return None
        raw, self.buf = self.buf[:total], self.buf[total:]
        if sum(raw[2:]) % 256 != 0:
            raise AssertionError(f"bad checksum in {raw.hex(' ')}")
        return raw[3], raw[4:-1]

    def read(self, timeout: float = 2.0):
        """The next frame as (cmd, data); None when nothing complete arrives in time."""
        deadline = time.monotonic() + timeout
        while True:
            got = self._take()
            if got is not None:
                return got
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            if select.select([self.fd], [], [], left)[0]:
                try:
                    self.buf += os.read(self.fd, 4096)
                except BlockingIOError:
                    pass

    def expect(self, cmd: int, timeout: float = 2.0) -> bytes:
        got = self.read(timeout)
        if got is None:
            raise AssertionError(f"no frame arrived, wanted cmd {cmd}")
        if got[0] != cmd:
            raise AssertionError(f"got cmd {got[0]} [{got[1].hex(' ')}], wanted cmd {cmd}")
        return got[1]

    def expect_none(self, timeout: float = 0.3) -> None:
        got = self.read(timeout)
        if got is not None:
            raise AssertionError(f"unexpected frame cmd {got[0]} [{got[1].hex(' ')}]")

    def request(self, cmd: int, data: bytes = b"") -> bytes:
        self.send(cmd, data)
        return self.expect(cmd + 128)


class SimTestCase(unittest.TestCase):
    sim_options: dict = {}

    def setUp(self):
        options = dict(clock=CLOCK, clock_running=False, seek_time=0.05, auto_store_time=0.05)
        options.update(self.sim_options)
        self.mcu = SimMcu(**options)
        self.mcu.start()
        self.addCleanup(self.mcu.stop)
        self.hu = HeadUnitPeer(self.mcu.pty_path)
        self.addCleanup(self.hu.close)


class StartUpExchangeTest(SimTestCase):
    # The head unit's start-up requests in its order, with the answer id and data length expected.
    STARTUP = (
        (0, b"\x00", 128, 4),
        (34, b"", 162, 33),
        (25, b"", 153, 57),
        (23, b"", 151, 80),
        (1, b"\x00", 129, None),
        (2, b"", 130, 18),
        (9, b"\x00", 137, 14),
        (9, b"\x02", 137, 25),
        (9, b"\x03", 137, 4),
        (3, b"\x01\x00\x00\x00", 131, None),
    )

    def run_startup(self) -> dict:
        answers = {}
        for cmd, data, answer, length in self.STARTUP:
            with self.subTest(request=cmd, data=data.hex()):
                self.hu.send(cmd, data)
                got = self.hu.expect(answer)
                if length is not None:
                    self.assertEqual(len(got), length)
                answers[(cmd, data[:1])] = got
        return answers

    def test_every_startup_request_is_answered_in_order_with_its_layout(self):
        a = self.run_startup()
        self.assertEqual(a[(0, b"\x00")][3], 1, "audio-processor type in init D3")
        swc = a[(34, b"")]
        self.assertEqual(len(swc), 33)
        self.assertTrue(all(swc[2 * i] in (0, 1) for i in range(16)), "learned flags")
        self.assertEqual((swc[0], swc[1]), (1, 21), "entry 0 learned with key 21 right at the start")
        self.assertEqual(swc[32], 0, "the byte behind the 16 entries is unused")

        settings = a[(25, b"")]
        self.assertEqual(settings[29:31], b"en", "OSD language at D29 D30")
        self.assertEqual(settings[23:29], CLOCK_BYTES, "clock at D23..D28")
        self.assertEqual(settings[2] & 0x0F, 1, "tuner area in group 5 B1")
        self.assertTrue(10 <= settings[9] <= 40, "TA volume in range")
        self.assertLess(settings[17], 4, "fifth picture byte needs no substitution")

        versions = a[(23, b"")]
        offset = 0
        for size in (8, 16, 16, 16, 16, 8):
            text = versions[offset:offset + size]
            self.assertEqual(text[-1], 0, "each text ends inside its field")
            self.assertTrue(text.split(b"\0")[0].isascii() and text[0] != 0)
            offset += size

        device = a[(2, b"")]
        self.assertTrue(device[1] & 0x20, "ignition on (D1 bit 5)")
        self.assertEqual(device[3:9], CLOCK_BYTES, "clock at D3..D8")

        group0 = a[(9, b"\x00")]
        self.assertEqual(group0[0], 0)
        mute, volume, max_volume = group0[1:4]
        self.assertEqual(mute, 0)
        self.assertTrue(0 < volume <= max_volume <= 40)
        self.assertEqual(a[(9, b"\x02")][0], 2)
        self.assertEqual(a[(9, b"\x03")][0], 3)
        self.assertEqual(self.mcu.unit.head_unit_status, b"\x01\x00\x00\x00")

    def test_audio_answers_follow_the_processor_type(self):
        # (type, group, data bytes after the group number)
        cases = ((0, 1, 2 + 24), (1, 1, 2 + 12), (2, 1, 2 + 18), (1, 3, 3), (2, 3, 10), (2, 4, 9))
        for asp_type, group, length in cases:
            with self.subTest(asp_type=asp_type, group=group):
                self.mcu.unit.asp_type = asp_type
                got = self.hu.request(9, bytes([group]))
                self.assertEqual(got[0], group)
                self.assertEqual(len(got) - 1, length)


class RequestTableTest(SimTestCase):
    # The 22 requests that expect an answer, with request data that a head unit would send.
    REQUESTS = {
        0: b"\x00", 1: b"\x00", 2: b"", 3: b"\x01\x00\x00\x00", 6: b"\x01\x00",
        8: bytes([0, 0, 15, 24, 24, 24, 24, 0, 0, 0, 0, 0, 10]), 9: b"\x04", 12: bytes([165, 0, 0, 0, 0]),
        15: b"\x00", 17: b"", 20: b"", 21: bytes([0, 0]) + bytes(64), 22: b"\x12\x34", 23: b"",
        24: bytes([9, 0]), 25: b"", 27: b"\x00\x05\x00\x00", 29: b"", 30: b"", 31: b"", 32: b"",
        34: b"",
    }

    def test_every_request_gets_its_id_plus_128(self):
        self.assertEqual(len(self.REQUESTS), 22)
        for cmd, data in self.REQUESTS.items():
            with self.subTest(request=cmd):
                got = self.hu.request(cmd, data)
                if cmd == 9:
                    self.assertEqual(got[0], 4, "audio answer echoes the group")
                if cmd == 21:
                    self.assertEqual(got, b"\x00\x00", "block answer echoes the block number")
                if cmd == 27:
                    self.assertEqual(self.hu.expect(156)[0], 0, "the debug answer's report follows it")
                if cmd == 6:
                    self.assertEqual(self.hu.expect(138)[:2], bytes([1, data[0]]),
                                     "the new front source's EQ report follows the answer")

    def test_requests_without_answer_get_none(self):
        for cmd, data in ((5, b"\x00"), (35, bytes(33)), (41, bytes(12)), (44, bytes(13)), (48, b"\x01")):
            self.hu.send(cmd, data)
        # The first frame back answers the request sent behind them: nothing was answered before.
        self.hu.send(1, b"\x00")
        self.assertEqual(self.hu.expect(129), b"\x00")
        self.hu.expect_none()
        self.assertEqual([f.cmd for f in self.mcu.frames()], [5, 35, 41, 44, 48, 1])

    def test_tuner_debug_request_is_reported_with_171(self):
        self.hu.send(43, bytes([1, 21, 22, 23, 24, 0, 0, 0, 0]))
        got = self.hu.expect(171)
        self.assertEqual(len(got), 15)
        self.assertEqual(got[11:15], bytes([21, 22, 23, 24]), "items 8-11 as the request set them")
        self.assertEqual(got[4:6], (1000).to_bytes(2, "big"), "16-bit items high byte first")
        self.hu.expect_none()

    def test_factory_debug_request_is_released_by_155_and_reported_with_156(self):
        self.assertEqual(self.hu.request(27, bytes([1, 0, 0, 0])), b"\x01")
        got = self.hu.expect(156)
        self.assertEqual(got[0], 1, "the report names the debug type")
        self.assertEqual(len(got), 8, "type 1 carries six bytes and the flag byte")

    def test_learning_step_is_reported_and_kept_in_the_table(self):
        self.hu.send(36, bytes([1, 3]))
        self.assertEqual(self.hu.expect(165), b"\x03")
        table = self.hu.request(34)
        self.assertEqual(table[4], 1, "entry 3 (index 2) learned")
        self.assertEqual(table[5], 7, "its key code kept")

    def test_rejected_learning_step_and_table_reset(self):
        self.mcu.reject_swc_step(9)
        self.hu.send(36, bytes([1, 9]))
        self.assertEqual(self.hu.expect(165), bytes([0x89]))
        self.assertEqual(self.hu.request(34)[16], 0, "entry 9 (index 8) not learned")
        self.hu.send(36, bytes([1, 9]))
        self.assertEqual(self.hu.expect(165), bytes([9]), "only the next step fails")
        self.assertEqual(self.hu.request(12, bytes([164, 3, 0, 0, 0])), bytes([164]))
        self.assertEqual(self.hu.request(34), bytes(33), "164 with 3 clears the table")

    def collect(self, seconds: float) -> list:
        """Every frame that arrives within the time, as (cmd, data)."""
        got, end = [], time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            frame = self.hu.read(left)
            if frame is not None:
                got.append(frame)
        return got

    def test_debug_page_streams_its_report_until_its_end_request(self):
        self.mcu.debug_period = 0.1
        self.hu.send(27, bytes([1, 0, 1, 0]))
        got = self.collect(0.45)
        self.assertEqual(got[0], (155, b"\x01"))
        reports = [data for cmd, data in got if cmd == 156]
        self.assertGreaterEqual(len(reports), 4, "the answer's report, then one each period")
        self.assertTrue(all(r[0] == 1 and r[7] & 0x08 for r in reports), "D7 bit 3 while the TFT page runs")

        self.hu.send(27, bytes([2, 1, 0, 0]))  # a DVD page beside it
        self.hu.send(27, bytes([1, 0, 0, 1]))  # the TFT page's end
        self.collect(0.15)
        kinds = {data[0] for cmd, data in self.collect(0.45) if cmd == 156}
        self.assertEqual(kinds, {2}, "the TFT page ended, the DVD page runs on")

        self.hu.send(27, bytes([2, 0, 1, 0]))
        self.collect(0.15)
        self.assertEqual(self.collect(0.4), [], "no page runs")

    def test_settings_restore_and_first_start(self):
        self.assertEqual(self.hu.request(24, bytes([0]) + b"dedeenen" + bytes(7)), b"\x00")
        self.assertEqual(self.hu.request(25)[29:31], b"de")
        self.assertEqual(self.hu.request(12, bytes([164, 1, 0, 0, 0])), bytes([164]))
        self.assertEqual(self.hu.expect(154)[29:31], b"en", "164 with 1 restores and reports the groups")
        self.mcu.unit.first_start = True
        self.assertEqual(self.hu.request(0)[1] & 0x11, 0x11, "D1 bits 0 and 4: the language screen")
        self.hu.send(5, b"\x00")
        self.hu.expect_none()
        self.assertEqual(self.hu.request(0)[1] & 0x11, 0, "asked for once")

    def test_lock_asks_for_the_lock_screen_at_every_start(self):
        self.assertEqual(self.hu.request(0)[1] & 0x21, 0, "no lock: a plain start")
        self.assertEqual(self.hu.request(24, bytes([3, 0, 0, 0, 0x20, 0x04, 0xD2, 0])), b"\x03")
        for start in range(2):
            with self.subTest(start=start):
                self.assertEqual(self.hu.request(0)[1] & 0x21, 0x21, "D1 bits 0 and 5")
                self.assertTrue(self.mcu.unit.lock_pending)
                self.hu.send(5, b"\x00")
                self.hu.expect_none()
                self.assertFalse(self.mcu.unit.lock_pending, "the head unit reported the start")

    def test_upgrade_transfer(self):
        self.hu.request(20)
        for block in range(3):
            self.assertEqual(self.hu.request(21, block.to_bytes(2, "big") + bytes([block]) * 64),
                             block.to_bytes(2, "big"))
        # A repeat is taken again; a gap is not answered.
        self.assertEqual(self.hu.request(21, b"\x00\x02" + bytes([2]) * 64), b"\x00\x02")
        self.hu.send(21, b"\x00\x05" + bytes(64))
        self.hu.expect_none()
        # 64-byte blocks: the 16-bit sum of the data (192), sent big-endian as stored little-endian.
        self.assertEqual(self.hu.request(22, b"\x00\xc0"), b"\x01", "a wrong checksum")
        self.assertEqual(self.hu.request(22, b"\xc0\x00"), b"\x00")
        self.assertEqual(sorted(self.mcu.unit.upgrade_blocks), [0, 1, 2])
        self.assertEqual(self.mcu.unit.upgrade_blocks[2], bytes([2]) * 64)
        self.assertEqual(self.mcu.unit.upgrade_checksum, 0xC000)
        self.mcu.unit.upgrade_result = 1
        self.assertEqual(self.hu.request(22, b"\xc0\x00"), b"\x01", "a refused image")


class SettingsRoundTripTest(SimTestCase):
    LENGTHS = (18, 8, 11, 10, 5, 9, 6, 6, 10, 4)  # LEN of command 24 per group
    # Settings answer: (first D, group, first B, count)
    ANSWER = ((0, 3, 1, 1), (1, 4, 1, 1), (2, 5, 1, 6), (8, 6, 1, 3), (11, 7, 1, 1), (12, 7, 2, 1),
              (13, 8, 1, 5), (18, 1, 1, 5), (23, 2, 1, 6), (29, 0, 1, 15), (44, 3, 2, 2), (46, 4, 2, 1),
              (47, 3, 4, 1), (48, 7, 3, 1), (49, 2, 7, 2), (51, 9, 1, 1), (52, 3, 5, 3), (55, 8, 6, 2))

    def group_bytes(self, group: int) -> bytes:
        if group == 2:  # a clock the MCU can take: 2025-12-24 09:45
            return bytes([9, 45, 0x07, 0xE9, 12, 24, 0x21, 0x22])
        return bytes(0x10 * group + i + 1 for i in range(self.LENGTHS[group] - 3))

    def test_groups_set_come_back_in_the_settings_answer(self):
        for group in range(10):
            self.assertEqual(self.hu.request(24, bytes([group]) + self.group_bytes(group)), bytes([group]))
        answer = self.hu.request(25)
        covered = set()
        for d, group, b, count in self.ANSWER:
            for i in range(count):
                with self.subTest(d=d + i):
                    self.assertEqual(answer[d + i], self.group_bytes(group)[b - 1 + i])
                covered.add(d + i)
        self.assertEqual(covered, set(range(57)))
        self.assertEqual(self.hu.request(2)[3:9], bytes([9, 45, 0x07, 0xE9, 12, 24]),
                         "the clock set by group 2 runs in the device status")

    def test_settings_report_carries_the_same_bytes(self):
        answer = self.hu.request(25)
        self.mcu.report_settings()
        self.assertEqual(self.hu.expect(154), answer)

    def test_audio_groups_round_trip(self):
        self.hu.request(8, bytes([0, 1, 22, 20, 21, 22, 23, 5, 1, 2, 3, 4, 9]))
        self.assertEqual(self.hu.request(9, b"\x00"), bytes([0, 1, 22, 40, 20, 21, 22, 23, 5, 1, 2, 3, 4, 9]),
                         "the answer has the maximum volume behind the volume")
        speaker = bytes(range(31, 40))
        self.hu.request(8, b"\x04" + speaker)
        self.assertEqual(self.hu.request(9, b"\x04"), b"\x04" + speaker)
        self.hu.request(6, bytes([5, 0]))
        self.drain()
        curve = bytes(range(100, 112))
        self.hu.request(8, bytes([1, 5, 3]) + curve)
        self.assertEqual(self.hu.request(9, b"\x01"), bytes([1, 5, 3]) + curve)

    def drain(self):
        while self.hu.read(0.2) is not None:
            pass


class AudioPagesTest(SimTestCase):
    """What the MCU does with the keys of the EQ and speaker pages, and the EQ it reports when the
    front source changes."""
    sim_options = {"asp_type": 2}

    def key(self, code: int, value: int) -> None:
        self.assertEqual(self.hu.request(12, bytes([code]) + value.to_bytes(4, "little")), bytes([code]))

    def expect_audio(self, group: int) -> bytes:
        data = self.hu.expect(138)
        self.assertEqual(data[0], group)
        return data[1:]

    def choose_source(self, front: int) -> None:
        self.assertEqual(self.hu.request(6, bytes([front, 0])), bytes([front, 0]))
        while (got := self.hu.read(0.5)) is not None and got[0] == 144:
            pass  # the tuner's reports
        self.assertIsNotNone(got, "the EQ report follows the source answer")
        self.assertEqual(got, (138, bytes([1, front, 0]) + bytes(18)))

    def test_the_front_source_change_reports_its_eq(self):
        curve = bytes(range(1, 19))
        self.hu.request(8, bytes([1, 11, 3]) + curve)
        self.choose_source(5)
        self.assertEqual(self.hu.request(6, bytes([11, 0])), bytes([11, 0]))
        self.assertEqual(self.expect_audio(1), bytes([11, 3]) + curve)
        self.hu.request(6, bytes([17, 0]))  # the camera over the source: the audio stays
        self.assertEqual(self.expect_audio(1)[:2], bytes([11, 3]))

    def test_eq_restore_resets_every_record_and_reports_the_front_source(self):
        self.choose_source(5)
        for source in (5, 7):
            self.hu.request(8, bytes([1, source, 3]) + bytes(range(40, 58)))
        self.key(164, 1)
        self.hu.expect(154)  # the settings groups, not the EQ
        self.hu.expect_none()
        self.key(164, 2)
        self.assertEqual(self.expect_audio(1), bytes([5, 0]) + bytes(18))
        self.hu.request(6, bytes([7, 0]))
        self.assertEqual(self.expect_audio(1), bytes([7, 0]) + bytes(18))

    def test_settings_restore_brings_back_the_default_groups_and_reports_them(self):
        self.assertEqual(self.hu.request(24, bytes([1, 0x3F, 0x12, 0x34, 5, 6])), b"\x01")
        self.assertEqual(self.hu.request(24, bytes([0]) + bytes(range(1, 16))), b"\x00")
        self.assertEqual(self.mcu.unit.group(1), bytes([0x3F, 0x12, 0x34, 5, 6]))
        defaults = mcu_unit.UnitState(asp_type=2)
        self.key(164, 0)
        report = self.hu.expect(154)
        self.assertEqual(self.mcu.unit.group(1), defaults.group(1))
        self.assertEqual(self.mcu.unit.group(0), defaults.group(0))
        self.assertEqual(len(report), mcu_unit.SETTINGS_ANSWER_SIZE)
        self.assertEqual(report[18:23], bytes(5))  # group 1 B1 to B5 of the answer

    def test_speaker_mode_becomes_the_filter_type_and_3_reports_speakers_then_filters(self):
        filters = bytes(range(20, 30))
        self.hu.request(8, b"\x03" + filters)
        speaker = bytes(range(31, 40))
        self.hu.request(8, b"\x04" + speaker)
        self.key(175, 1)
        self.hu.expect_none()
        self.assertEqual(self.hu.request(9, b"\x03"), b"\x03\x01" + filters[1:])
        self.key(175, 4)
        self.assertEqual(self.hu.request(9, b"\x03")[1], 1, "no mode beyond 2")
        self.key(175, 3)
        self.assertEqual(self.expect_audio(4), speaker)
        self.assertEqual(self.expect_audio(3), b"\x01" + filters[1:])


class ReassemblyTest(SimTestCase):
    def test_a_frame_split_byte_by_byte_is_answered_once(self):
        for byte in frame(1, b"\x00"):
            self.hu.write(bytes([byte]))
            time.sleep(0.005)
        self.assertEqual(self.hu.expect(129), b"\x00")
        self.hu.expect_none()

    def test_garbage_bad_checksum_and_empty_length_are_skipped(self):
        bad = bytearray(frame(23))
        bad[-1] ^= 0xFF
        self.hu.write(b"\x00\x5a\x13" + bytes(bad) + b"\x5a\xa5\x00" + frame(1, b"\x07"))
        self.assertEqual(self.hu.expect(129), b"\x07")
        self.hu.expect_none()
        log = [(f.cmd, f.ok) for f in self.mcu.frames()]
        self.assertIn((23, False), log)
        self.assertEqual([c for c, ok in log if ok], [1])

    def test_two_frames_in_one_write_are_answered_in_order(self):
        self.hu.write(frame(9, b"\x02") + frame(9, b"\x00"))
        self.assertEqual(self.hu.expect(137)[0], 2)
        self.assertEqual(self.hu.expect(137)[0], 0)


class LogAndControlTest(SimTestCase):
    def test_wait_frame_matches_command_data_and_position(self):
        self.hu.send(12, bytes([164, 4, 3, 2, 1]))
        self.hu.send(12, bytes([165, 0, 0, 0, 0]))
        first = self.mcu.wait_frame(12, bytes([164]), prefix=True)
        self.assertEqual(first.data, bytes([164, 4, 3, 2, 1]))
        second = self.mcu.wait_frame(12, bytes([165, 0, 0, 0, 0]))
        self.assertLessEqual(first.t, second.t)
        mark = self.mcu.mark()
        with self.assertRaises(tk58.FrameTimeout) as caught:
            self.mcu.wait_frame(12, since=mark, timeout=0.2)
        self.assertIn("cmd 12", str(caught.exception))
        self.assertEqual(len(self.mcu.frames(cmd=12)), 2)
        self.assertEqual([f.cmd for f in self.mcu.sent()], [140, 140])

    def test_key_report(self):
        self.mcu.key(20, state=2, data=3, origin=1)
        self.assertEqual(self.hu.expect(141), bytes([2, 20, 3, 0, 0, 0, 1]))
        self.mcu.press(33)
        self.assertEqual(self.hu.expect(141)[:2], bytes([1, 33]))

    def test_any_report_by_id_and_helpers(self):
        self.mcu.send(161, b"\x07")
        self.assertEqual(self.hu.expect(161), b"\x07")
        self.mcu.set_reverse(True)
        status = self.hu.expect(132)
        self.assertEqual(len(status), 18)
        self.assertEqual(status[1], 0x21, "reverse gear and ignition")
        self.mcu.report_source(3, 0)
        self.assertEqual(self.hu.expect(135), bytes([3, 0]))
        self.mcu.set_volume(33)
        self.assertEqual(self.hu.expect(138)[:3], bytes([0, 0, 33]))

    def test_silence_and_resume(self):
        self.mcu.silence()
        self.hu.send(1, b"\x00")
        self.hu.expect_none()
        self.mcu.wait_frame(1)  # still received and logged
        self.mcu.resume()
        self.hu.send(1, b"\x00")  # the head unit's resend
        self.assertEqual(self.hu.expect(129), b"\x00")

    def test_drop_leaves_the_next_answers_out(self):
        self.mcu.drop_answers(23, 1)
        self.hu.send(23)
        self.hu.expect_none()
        self.assertEqual(len(self.hu.request(23)), 80)

    def test_answer_delay(self):
        self.mcu.answer_delay = 0.3
        self.hu.send(1, b"\x00")
        self.assertIsNone(self.hu.read(0.1))
        self.assertEqual(self.hu.expect(129, timeout=2.0), b"\x00")


def status(payload: bytes) -> dict:
    """A tuner status payload (144 kind 0), read by its byte positions."""
    assert payload[0] == 0 and len(payload) == 11, payload.hex(" ")
    return dict(band=payload[1], preset=payload[2], freq=payload[3] | payload[4] << 8,
                signal=payload[5], tuner=payload[6], rds=payload[7], switch=payload[8], info=payload[9])


class TunerTest(SimTestCase):
    def key(self, code: int, value: int = 0) -> None:
        self.assertEqual(self.hu.request(12, bytes([code]) + value.to_bytes(4, "little")), bytes([code]))

    def reports(self, count: int) -> list[bytes]:
        return [self.hu.expect(144) for _ in range(count)]

    def freq_list(self) -> list[list[int]]:
        payload = self.hu.request(15, b"\x01")
        self.assertEqual((payload[0], len(payload)), (1, 71))
        words = [payload[1 + 2 * i] | payload[2 + 2 * i] << 8 for i in range(35)]
        return [words[7 * b:7 * b + 7] for b in range(5)]

    def test_choosing_the_tuner_source_reports_the_whole_tuner(self):
        self.assertEqual(self.hu.request(6, bytes([5, 0])), bytes([5, 0]))
        kinds = [(p[0], len(p)) for p in self.reports(4)]
        self.assertEqual(kinds, [(1, 71), (0, 11), (2, 13), (3, 65)])

    def test_recall_tunes_to_the_stored_preset(self):
        preset3 = self.freq_list()[0][3]
        self.key(10, 2)
        st = status(self.hu.expect(144))
        self.assertEqual((st["preset"], st["freq"]), (3, preset3))
        self.assertEqual(self.hu.expect(144)[0], 2, "PS of the new station follows")

    def test_seek_up_lands_on_the_next_station(self):
        start = status(self.hu.request(15, b"\x00"))["freq"]
        self.key(3)
        self.assertTrue(status(self.hu.expect(144))["tuner"] & 0x01, "seek up running")
        st = status(self.hu.expect(144))
        self.assertFalse(st["tuner"] & 0x03)
        self.assertGreater(st["freq"], start)
        self.assertTrue(st["rds"] & 0x10, "an RDS station")
        ps = self.hu.expect(144)
        self.assertEqual(ps[1:9], b"SIM ROCK")
        self.assertEqual(self.hu.expect(144)[1:13], b"Now playing:")

    def test_band_and_frequency_entry(self):
        self.key(0, 3)
        st = status(self.hu.expect(144))
        self.assertEqual(st["band"], 3)
        self.assertTrue(522 <= st["freq"] <= 1629)
        self.assertFalse(st["tuner"] & 0x10, "no stereo on AM")
        self.reports(2)
        self.key(0, 0)
        self.reports(3)
        self.key(7, 9000)  # 90.00 MHz: nothing on air
        st, ps, text = status(self.hu.expect(144)), self.hu.expect(144), self.hu.expect(144)
        self.assertEqual((st["freq"], st["preset"]), (9000, 0))
        self.assertFalse(st["rds"] & 0x10)
        self.assertEqual(ps[1:9], bytes(8), "the PS is cleared")
        self.assertEqual(text[1:], bytes(64))

    def test_store_preset_and_ps_display(self):
        self.key(7, 9000)
        self.reports(3)
        self.key(9, 5)
        self.assertEqual(self.hu.expect(144)[0], 1)
        self.assertEqual(status(self.hu.expect(144))["preset"], 6)
        self.assertEqual(self.freq_list()[0][6], 9000)
        self.key(25, 0)
        self.assertFalse(status(self.hu.expect(144))["info"] & 0x01, "PS display off")

    def test_auto_store(self):
        self.key(7, 9000)
        self.reports(3)
        self.key(5)
        self.assertTrue(status(self.hu.expect(144))["tuner"] & 0x08, "auto store running")
        self.assertEqual(self.hu.expect(144)[0], 1, "the new preset list")
        st = status(self.hu.expect(144))
        self.assertFalse(st["tuner"] & 0x08)
        self.assertEqual(st["preset"], 1)

    def test_tuner_area_follows_settings_group_5(self):
        self.hu.request(24, bytes([5, 2, 0, 0, 0, 0, 0]))  # area 2: FM 76.0 to 90.0 MHz
        self.key(7, 10050)
        self.hu.expect_none()  # outside the area: nothing tuned, nothing reported
        self.key(7, 8000)
        self.assertEqual(status(self.hu.expect(144))["freq"], 8000)

    def test_unmodelled_commands_are_only_answered(self):
        self.key(16)
        self.key(6)
        self.hu.expect_none()
        self.assertEqual(self.mcu.tuner.unhandled, [(16, 0), (6, 0)])


class StandaloneTest(unittest.TestCase):
    def test_prints_its_pty_serves_the_control_socket_and_ends_on_sigterm(self):
        tmp = tempfile.mkdtemp(prefix="sim-mcu-")
        sock = os.path.join(tmp, "ctl")
        proc = subprocess.Popen([sys.executable, str(SIM_DIR / "sim_mcu.py"), "--control", sock],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        self.addCleanup(proc.wait)
        self.assertTrue(select.select([proc.stdout], [], [], 10)[0], "no pty line")
        line = proc.stdout.readline().decode().strip()
        self.assertRegex(line, r"^pty /dev/pts/\d+$")
        hu = HeadUnitPeer(line.split(" ", 1)[1])
        self.addCleanup(hu.close)

        self.assertEqual(mcu_control.request(sock, "key 20 1"), "ok")
        self.assertEqual(hu.expect(141)[:2], bytes([1, 20]))
        self.assertEqual(mcu_control.request(sock, "send 0x84 1 2"), "ok")
        self.assertEqual(hu.expect(132), b"\x01\x02")
        self.assertEqual(hu.request(1, b"\x00"), b"\x00")
        frames = mcu_control.request(sock, "frames 5")
        self.assertRegex(frames, r"frame [\d.]+ cmd 1 \[00\]\nok 1$")
        self.assertTrue(mcu_control.request(sock, "bogus").startswith("error unknown command"))
        self.assertTrue(mcu_control.request(sock, "key x").startswith("error key"))

        proc.send_signal(signal.SIGTERM)
        self.assertEqual(proc.wait(10), 0)
        self.assertFalse(os.path.exists(sock), "socket removed")
        self.assertIn("rx cmd 1 [00]", proc.stderr.read().decode())
        proc.stdout.close()
        proc.stderr.close()
        os.rmdir(tmp)


# -- the harness ---------------------------------------------------------------------------------

# Stands in for TK58 on the console contract: sends the init request on its COM7:, prints a few
# events, answers calls and writes the log on quit; with --hang it ignores quit.
FAKE_PROGRAM = textwrap.dedent('''
    import os, sys, tty
    args = sys.argv[1:]
    root = args[args.index("--root") + 1]
    ports = dict(args[i + 1].split("=", 1) for i, a in enumerate(args) if a == "--port")
    fd = os.open(ports["COM7:"], os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    os.write(fd, bytes([0x5A, 0xA5, 0x03, 0x00, 0x00, 0xFD]))
    print("layout OpenDUIView @home 1", flush=True)
    print('msg @clock 10500 1 "a b" 0x10', flush=True)
    for line in sys.stdin:
        words = line.split(None, 2)
        if words == ["quit"] and "--hang" not in args:
            with open(os.path.join(root, "SDMMC", "AppLog.txt"), "a") as log:
                log.write("quit seen\\n")
            sys.exit(0)
        if words[:2] == ["call", "Echo"]:
            print("ok " + (words[2].strip() if len(words) > 2 else "0"), flush=True)
        elif words[:2] == ["call", "Fails"]:
            print("state A @Elem 1", flush=True)
            print("fail", flush=True)
        elif words[:1] == ["call"]:
            print("unknown", flush=True)
''')


class HarnessTest(unittest.TestCase):
    def fake_program(self) -> Path:
        folder = Path(tempfile.mkdtemp(prefix="fake-tk58-"))
        self.addCleanup(shutil.rmtree, folder)
        program = folder / "FakeTk58"
        program.write_text(f"#!{sys.executable}\n{FAKE_PROGRAM}")
        program.chmod(0o755)
        return program

    def test_session_runs_the_program_against_the_simulator(self):
        s = tk58.Session(program=self.fake_program())
        closed = False
        try:
            s.mcu.wait_frame(0, b"\x00")
            self.assertEqual(s.tk.call("Echo", 12), tk58.CallResult("ok", 12))
            self.assertEqual(s.tk.call("Echo", 'say "hi"\\').value, 'say "hi"\\')
            self.assertEqual(s.tk.call("Echo", Element("list")).value, Element("list"))
            self.assertEqual(s.tk.call("Fails").status, "fail")
            self.assertEqual(s.tk.call("Nope", 1, 2.5).status, "unknown")
            self.assertEqual(s.tk.wait_msg(id=10500), tk58.Msg("clock", 10500, 1, "a b", 16))
            self.assertEqual(s.tk.layouts(), [("OpenDUIView", Element("home"), 1)])
            self.assertEqual(s.tk.states(), [("A", "Elem", 1)])
            self.assertEqual(s.tk.stop(), 0)
            self.assertIn("quit seen", s.root.log_text())
            self.assertIn("rx cmd 0 [00]", s.sim_log())
            self.assertEqual(s.close(), 0)
            closed = True
        finally:
            if not closed:
                s.close(expect_clean_exit=False)

    def test_a_program_that_ignores_quit_is_killed_and_the_stop_fails(self):
        s = tk58.Session(program=self.fake_program(), args=("--hang",))
        try:
            s.mcu.wait_frame(0)
            with self.assertRaises(AssertionError):
                s.tk.stop(timeout=0.3)
            self.assertEqual(s.tk.exit_code, -signal.SIGKILL)
        finally:
            s.close(expect_clean_exit=False)

    def test_session_starts_the_peers_asked_for_from_the_table(self):
        folder = Path(tempfile.mkdtemp(prefix="fake-peer-"))
        self.addCleanup(shutil.rmtree, folder)
        (folder / "fake_peer_dvbt.py").write_text(textwrap.dedent(f'''
            import sys
            sys.path.insert(0, {str(tk58.SOURCE_DIR / "sim" / "common")!r})
            from frame_codec import DVBT
            from serial_peer import SerialPeer

            class FakeDvbtPeer(SerialPeer):
                def __init__(self, log=None, code=0):
                    super().__init__(DVBT, name="fake-dvbt", log=log)
                    self.code = code
        '''))
        quiet = folder / "QuietTk58"  # takes any ports, ends on quit
        quiet.write_text(f"#!{sys.executable}\nimport sys\nfor line in sys.stdin:\n"
                         "    if line.strip() == 'quit':\n        break\n")
        quiet.chmod(0o755)
        row = tk58.Peer("dvbt", str(folder), "fake_peer_dvbt", "FakeDvbtPeer", "COM9:")
        with mock.patch.dict(tk58.PEERS, {"dvbt": row}):
            s = tk58.Session(program=self.fake_program(), peers=("mcu", "dvbt"),
                             peer_options={"dvbt": {"code": 7}}, seek_time=0.0)
            try:
                s.mcu.wait_frame(0, b"\x00")
                self.assertEqual((s.dvbt.code, s.mcu.seek_time), (7, 0.0))
                self.assertIn(f"COM9:={s.dvbt.pty_path}", s.tk.command)
                self.assertIn(f"COM7:={s.mcu.pty_path}", s.tk.command)
                self.assertIn(f"serving on {s.dvbt.pty_path}", s.sim_log("dvbt"))
                self.assertEqual(s.close(), 0)
            finally:
                s.close(expect_clean_exit=False)
            self.assertFalse(s.dvbt.line.is_open, "every peer stopped with the session")

            only = tk58.Session(program=quiet, peers=("dvbt",))
            try:
                self.assertNotIn("--port COM7:", " ".join(only.tk.command))
                with self.assertRaisesRegex(AttributeError, "did not start the simulated mcu"):
                    only.mcu
                self.assertEqual(only.close(), 0)
            finally:
                only.close(expect_clean_exit=False)
            with self.assertRaises(ValueError):
                tk58.Session(program=quiet, peers=("mcu", "nope"))
            with self.assertRaises(TypeError):
                tk58.Session(program=quiet, peers=("dvbt",), seek_time=0.0)

    def test_a_missing_program_fails_the_start_and_leaves_nothing_running(self):
        before = set(threading.enumerate())
        with self.assertRaises(FileNotFoundError):
            tk58.Session(program="/nonexistent/TK58")
        self.assertEqual(set(threading.enumerate()) - before, set(), "simulator threads joined")

    def test_console_values(self):
        for value, text in ((12, "12"), (-3, "-3"), (3.5, "3.5"), ('a"b\\c', '"a\\"b\\\\c"'),
                            (Element("x"), "@x")):
            with self.subTest(value=value):
                self.assertEqual(tk58.format_value(value), text)
                self.assertEqual(tk58.parse_value(text), value)
        self.assertEqual(tk58.parse_value("0x1F"), 31)
        self.assertEqual(tk58.split_tokens('msg @e 1 "a \\" b" 2'), ["msg", "@e", "1", '"a \\" b"', "2"])

    def test_device_root_resolves_system_paths(self):
        root = tk58.DeviceRoot()
        self.addCleanup(root.cleanup)
        ini = root.path("\\flashdisk\\tk58\\SYSTEM.INI")
        self.assertTrue(ini.is_file(), "template copied, names matched without case")
        self.assertIn("[CustomerModel]", ini.read_text())
        root.write(tk58.LOG_FILE, "line\n")
        self.assertEqual(root.log_text(), "line\n")
        self.assertEqual(root.path("\\sdmmc\\apploG.txt"), root.path(tk58.LOG_FILE))
        with self.assertRaises(ValueError):
            root.path("\\SDMMC\\..\\..\\etc")


if __name__ == "__main__":
    unittest.main()
