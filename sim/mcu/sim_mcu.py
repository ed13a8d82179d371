#!/usr/bin/env python3
"""The simulated MCU: a peer on a pseudo-terminal that answers the head unit's requests.

In-process use (tests):

    with SimMcu() as mcu:                      # opens a pty, starts the threads
        start_head_unit(port=mcu.pty_path)
        mcu.wait_frame(0)                      # the init request
        mcu.key(20, state=0)                   # a key report (141)

Standalone: `sim_mcu.py [--control SOCKET]` prints "pty /dev/pts/N" on one line, logs every frame
to stderr and serves until SIGINT or SIGTERM; the control socket takes the commands of
mcu_control.py.
"""

import argparse
import os
import sys
import threading
from typing import Callable

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "common"))

from frame_codec import MCU, Frame  # noqa: E402
# FrameTimeout and Received are re-exported for the tests.
from serial_peer import FrameTimeout, Received, SerialPeer, serve_standalone  # noqa: E402,F401
from mcu_tuner import (  # noqa: E402
    CMD_AUTO_STORE, CMD_SEEK_DOWN, CMD_SEEK_UP, COMMANDS as TUNER_COMMANDS, Tuner)
from mcu_unit import (  # noqa: E402
    AMP_WARNING, IGNITION, ILLUMINATION, PARKING, REVERSE, SD_CARD, SXM_PRESENT, UnitState)

# Requests that the head unit waits on; each is answered with its id + 128.
REQUESTS = (0, 1, 2, 3, 6, 8, 9, 12, 15, 17, 20, 21, 22, 23, 24, 25, 27, 29, 30, 31, 32, 34)
# Ids the MCU sends on its own.
REPORTS = (132, 135, 138, 139, 141, 144, 146, 154, 156, 161, 165, 171, 173)

SOURCE_TUNER = 5
KEY_UPGRADE_ENTER = 162  # value: item << 8, low byte 1 when the item failed
KEY_UPGRADE_LEAVE = 163
# Key 164: with a value of SETTINGS_RESTORE (the general page's reset, the factory page's) the MCU
# restores its settings groups and reports them (154), with EQ_RESTORE the EQ records, with SWC_RESET
# it clears the steering-wheel table. Key 175 takes a speaker (filter) mode 0 to 2, or SPEAKER_REPORT to report
# the speaker and filter groups again.
KEY_EQ = 164
SETTINGS_RESTORE = (0, 1)
EQ_RESTORE = 2
SWC_RESET = 3
SWC_REJECTED = 0x80  # report 165: bit 7 and the entry (from 1) whose step failed
KEY_SPEAKER = 175
SPEAKER_MODES = (0, 1, 2)
SPEAKER_REPORT = 3
AUDIO_REPORT = 138

# Tuner debug values (items 0-3 u8, 4-6 u16, 7-11 u8) that the debug report 171 carries.
DEFAULT_RADIO_DEBUG = [12, 34, 56, 78, 1000, 2000, 3000, 7, 8, 9, 10, 11]
# Factory debug data that report 156 carries after the type, by type (the answer 155 only releases).
DEBUG_ANSWER = {0: bytes([1, 2, 3, 4, 0x01, 0x02, 0x03, 0x04]), 1: bytes([5, 6, 7, 8, 9, 10, 0x05]),
                2: bytes([11, 12])}
# The byte of a debug request that starts (1) or ends (anything else) the page of each type, as the
# head unit's request builder places it.
DEBUG_PAGE_BYTE = {0: 1, 1: 2, 2: 1}
TFT_PAGE_RUNNING = 0x08  # D7 bit 3 of the TFT report while its page runs


class SimMcu(SerialPeer):
    """The MCU peer. Thread-safe; every public method may be called from any thread."""

    def __init__(self, asp_type: int = 1, area: int = 1, clock=None, clock_running: bool = True,
                 log=None, seek_time: float = 0.15, auto_store_time: float = 0.3,
                 first_start: bool = False, debug_period: float = 0.5, sxm_present: bool = False):
        super().__init__(MCU, name="sim-mcu", log=log)
        self.unit = UnitState(asp_type=asp_type, area=area, clock=clock, clock_running=clock_running,
                              first_start=first_start)
        if sxm_present:
            self.unit.set_device_bit(SXM_PRESENT, True)
        self.debug_period = debug_period
        self._debug_runs: dict[int, int] = {}  # debug type -> number of the running stream
        self.debug_pages: set[int] = set()  # debug types whose page runs
        self._debug_lock = threading.Lock()
        self.tuner = Tuner(area=area)
        self.radio_debug = list(DEFAULT_RADIO_DEBUG)
        self.seek_time = seek_time
        self.auto_store_time = auto_store_time
        self.answer_delay = 0.0
        self._answering = True
        self._drops: dict[int, int] = {}
        self._followups: list | None = None
        self._swc_reject: set[int] = set()
        self._handlers: dict[int, Callable[[bytes], bytes | None]] = {
            0: self._on_init, 1: self._echo, 2: self._on_device, 3: self._on_head_unit_status,
            5: self._on_source_start, 6: self._on_source, 8: self._on_set_audio, 9: self._on_audio,
            12: self._on_key, 15: self._on_radio_info, 17: self._empty, 20: self._on_upgrade_start,
            21: self._on_upgrade_block, 22: self._on_upgrade_checksum, 23: self._on_version,
            24: self._on_set_setting, 25: self._on_settings, 27: self._on_debug, 29: self._empty,
            30: self._empty, 31: self._empty, 32: self._empty, 34: self._on_swc,
            35: self._on_set_swc, 36: self._on_swc_mode, 41: self._note, 43: self._on_radio_debug,
            44: self._note, 48: self._note,
        }

    # -- control: sending ----------------------------------------------------------------------

    def send(self, cmd: int, data: bytes = b"", delay: float = 0.0) -> None:
        """Sends any frame (a report by id and data bytes)."""
        self.send_raw(MCU.build(cmd, bytes(data)), delay)

    def key(self, code: int, state: int = 0, data: int = 0, origin: int = 0) -> None:
        """Key report 141: D0 state (0 a single press, 1 pressed, 2 released), D1 key code,
        D2 data, D6 origin (0 touch or panel)."""
        self.send(141, bytes([state, code, data, 0, 0, 0, origin]))

    def press(self, code: int, origin: int = 0) -> None:
        self.key(code, 1, origin=origin)

    def release(self, code: int, origin: int = 0) -> None:
        self.key(code, 2, origin=origin)

    def report_device_status(self) -> None:
        self.send(132, self.unit.device_status_answer())

    def _device_bit(self, where, on: bool, report: bool) -> None:
        self.unit.set_device_bit(where, on)
        if report:
            self.report_device_status()

    def set_device_kinds(self, front: int, rear: int, report: bool = True) -> None:
        """The devices on the front and rear connectors (D17: 2 iPod, 5 Pandora, 0 none)."""
        self.unit.set_device_kinds(front, rear)
        if report:
            self.report_device_status()

    def set_ignition(self, on: bool, report: bool = True) -> None:
        self._device_bit(IGNITION, on, report)

    def set_reverse(self, on: bool, report: bool = True) -> None:
        self._device_bit(REVERSE, on, report)

    def set_parking(self, on: bool, report: bool = True) -> None:
        self._device_bit(PARKING, on, report)

    def set_illumination(self, on: bool, report: bool = True) -> None:
        self._device_bit(ILLUMINATION, on, report)

    def set_amp_warning(self, on: bool, report: bool = True) -> None:
        self._device_bit(AMP_WARNING, on, report)

    def set_sd_card(self, on: bool, report: bool = True) -> None:
        """The SD card inserted (D0 bit 6) or removed."""
        self._device_bit(SD_CARD, on, report)

    def set_video_signal(self, video_input: int, present: bool, video_format: int = 0,
                         report: bool = True) -> None:
        """A video input (0 to 5) gains or loses its signal; format is the nibble the MCU reports."""
        self.unit.set_video_signal(video_input, present, video_format)
        if report:
            self.report_device_status()

    def report_source(self, front: int, rear: int | None = None) -> None:
        """Source report 135 (the MCU changed the source on its own)."""
        self.unit.front_source = front
        if rear is not None:
            self.unit.rear_source = rear
        self.send(135, bytes([front, self.unit.rear_source]))

    def report_audio(self, group: int) -> None:
        self.send(*self._audio_report(group))

    def set_volume(self, volume: int, report: bool = True) -> None:
        self.unit.volume = max(0, min(volume, self.unit.max_volume))
        if report:
            self.report_audio(0)

    def report_settings(self) -> None:
        self.send(154, self.unit.settings_answer())

    def report_tuner(self, kinds=(1, 0, 2, 3)) -> None:
        """Radio-information reports 144, one per payload kind."""
        for kind in kinds:
            self.send(144, self.tuner.payload(kind))

    def report_autodim(self, level: int) -> None:
        self.send(161, bytes([level]))

    def report_swc(self, event: int) -> None:
        self.send(165, bytes([event]))

    def reject_swc_step(self, entry: int) -> None:
        """The next learning step of entry (from 1) fails: report 165 with bit 7 and the entry."""
        self._swc_reject.add(entry)

    # -- control: answering --------------------------------------------------------------------

    @property
    def answering(self) -> bool:
        return self._answering

    def silence(self) -> None:
        """Stops answering: frames are still received and logged, but the MCU acts on none of them
        (as a hung firmware would). Reports sent through the control calls still go out."""
        self._answering = False

    def resume(self) -> None:
        self._answering = True

    def drop_answers(self, cmd: int, count: int = 1) -> None:
        """Leaves the next `count` requests with this id unanswered."""
        with self._cond:
            self._drops[cmd] = self._drops.get(cmd, 0) + count

    # -- line ----------------------------------------------------------------------------------

    def on_frame(self, frame: Frame) -> None:
        if not frame.ok or not self._answering:
            return  # the head unit resends what we could not read; a silent MCU does nothing
        self._dispatch(frame.cmd, frame.data)

    def _dispatch(self, cmd: int, data: bytes) -> None:
        handler = self._handlers.get(cmd, self._note)
        self._followups = []
        answer = handler(data)
        followups, self._followups = self._followups, None
        if cmd in REQUESTS and answer is not None:
            with self._cond:
                dropped = self._drops.get(cmd, 0) > 0
                if dropped:
                    self._drops[cmd] -= 1
            if dropped:
                self.log(f"answer to {cmd} dropped on purpose")
            else:
                self.send(cmd + 128, answer, self.answer_delay)
        for delay, what in followups:
            self._later(delay, what)

    def _then(self, delay: float, what) -> None:
        """Schedules frames (a list of (cmd, data)) or a callable answering them, after the answer."""
        self._followups.append((delay, what))

    def _later(self, delay: float, what) -> None:
        if callable(what):
            def step():
                for cmd, data in what():
                    self.send(cmd, data)

            self.call_later(delay + self.answer_delay, step)
        else:
            for cmd, data in what:
                self.send(cmd, data, delay + self.answer_delay)

    # -- request handlers: each answers the data of its answer (None: no answer) ---------------

    def _note(self, data: bytes) -> None:
        return None

    def _empty(self, data: bytes) -> bytes:
        return b""

    def _echo(self, data: bytes) -> bytes:
        return data

    def _on_init(self, data: bytes) -> bytes:
        d0, d1 = self.unit.init_answer()
        return bytes([d0, d1, self.unit.rear_source, self.unit.asp_type])

    def _on_source_start(self, data: bytes) -> None:
        if data[:1] == b"\0":
            self.unit.source_started()
        return None

    def _on_device(self, data: bytes) -> bytes:
        return self.unit.device_status_answer()

    def _on_head_unit_status(self, data: bytes) -> bytes:
        self.unit.head_unit_status = data
        return b""

    def _on_source(self, data: bytes) -> bytes:
        front, rear = (data + b"\0\0")[:2]
        if front not in (17, 18):  # camera and navigation are shown over the source
            self.unit.front_source = front
        self.unit.rear_source = rear
        if front == SOURCE_TUNER:
            self._then(0, [(144, p) for p in self.tuner.all_payloads()])
        # The audio follows the front source: its EQ is reported, which tells the head unit the
        # audio source.
        self._then(0, lambda: [self._audio_report(1)])
        return bytes([front, rear])

    def _audio_report(self, group: int) -> tuple[int, bytes]:
        return AUDIO_REPORT, bytes([group]) + self.unit.audio_answer(group)

    def _on_set_audio(self, data: bytes) -> bytes:
        group = data[0] if data else 255
        self.unit.set_audio(group, data[1:])
        return bytes([group])

    def _on_audio(self, data: bytes) -> bytes:
        group = data[0] if data else 0
        return bytes([group]) + self.unit.audio_answer(group)

    def _on_key(self, data: bytes) -> bytes:
        code = data[0] if data else 0
        value = int.from_bytes((data[1:5] + bytes(4))[:4], "little")
        if code in (KEY_UPGRADE_ENTER, KEY_UPGRADE_LEAVE):
            self.unit.upgrade_keys.append((code, value))
        if code in TUNER_COMMANDS:
            payloads = self.tuner.command(code, value)
            self._then(0, [(144, p) for p in payloads])
            if code in (CMD_SEEK_UP, CMD_SEEK_DOWN):
                self._then(self.seek_time, lambda: [(144, p) for p in self.tuner.finish_seek()])
            elif code == CMD_AUTO_STORE:
                self._then(self.auto_store_time,
                           lambda: [(144, p) for p in self.tuner.finish_auto_store()])
        elif code == KEY_EQ and value == SWC_RESET:
            self.unit.clear_swc_table()
        elif code == KEY_EQ and value in SETTINGS_RESTORE:
            self.unit.restore_settings()
            self._then(0, lambda: [(154, self.unit.settings_answer())])
        elif code == KEY_EQ and value == EQ_RESTORE:
            self.unit.restore_eq()
            self._then(0, lambda: [self._audio_report(1)])
        elif code == KEY_SPEAKER and value in SPEAKER_MODES:
            self.unit.set_filter_type(value)
        elif code == KEY_SPEAKER and value == SPEAKER_REPORT:
            self._then(0, lambda: [self._audio_report(4), self._audio_report(3)])
        return bytes([code])

    def _on_radio_info(self, data: bytes) -> bytes:
        return self.tuner.payload(data[0] if data else 0)

    def _on_upgrade_start(self, data: bytes) -> bytes:
        # The boot loader takes over: blocks are counted from 0 again.
        self.unit.upgrade_blocks.clear()
        self.unit.upgrade_next = 0
        self.unit.upgrade_checksum = None
        return b""

    def _on_upgrade_block(self, data: bytes) -> bytes | None:
        number = int.from_bytes((data + b"\0\0")[:2], "big")
        if number == self.unit.upgrade_next:
            self.unit.upgrade_blocks[number] = bytes(data[2:])
            self.unit.upgrade_next += 1
        elif number != self.unit.upgrade_next - 1:
            return None  # a gap: the block it waits for is another
        return number.to_bytes(2, "big")

    def _on_upgrade_checksum(self, data: bytes) -> bytes:
        self.unit.upgrade_checksum = int.from_bytes((data + b"\0\0")[:2], "big")
        ok = self.unit.upgrade_result == 0 and self.unit.image_checks(self.unit.upgrade_checksum)
        return bytes([0 if ok else 1])

    def _on_version(self, data: bytes) -> bytes:
        return self.unit.version_answer()

    def _on_set_setting(self, data: bytes) -> bytes:
        group = data[0] if data else 255
        if self.unit.set_group(group, data[1:]) and group == 5:
            self.tuner.set_area(self.unit.radio_area)
        return bytes([group])

    def _on_settings(self, data: bytes) -> bytes:
        return self.unit.settings_answer()

    def _on_debug(self, data: bytes) -> bytes:
        kind = data[0] if data else 0
        at = DEBUG_PAGE_BYTE.get(kind)
        active = at is not None and len(data) > at and data[at] == 1
        with self._debug_lock:
            run = self._debug_runs.get(kind, 0) + 1
            self._debug_runs[kind] = run
            self.debug_pages = {k for k in self.debug_pages if k != kind} | ({kind} if active else set())
        self._then(0.02, [(156, self._debug_report(kind))])
        if active:
            self.call_later(self.debug_period, lambda: self._stream_debug(kind, run))
        return bytes([kind])

    def _debug_report(self, kind: int) -> bytes:
        payload = bytearray(DEBUG_ANSWER.get(kind, b""))
        if kind == 1 and kind in self.debug_pages:
            payload[6] |= TFT_PAGE_RUNNING
        return bytes([kind]) + bytes(payload)

    def _stream_debug(self, kind: int, run: int) -> None:
        """One report of a running debug page, and the next after the period, until the page ends."""
        with self._debug_lock:
            if self._debug_runs.get(kind) != run or kind not in self.debug_pages:
                return
        self.send(156, self._debug_report(kind))
        self.call_later(self.debug_period, lambda: self._stream_debug(kind, run))

    def _on_swc(self, data: bytes) -> bytes:
        return bytes(self.unit.swc_table)

    def _on_set_swc(self, data: bytes) -> None:
        self.unit.set_swc_table(data)

    def _on_swc_mode(self, data: bytes) -> None:
        # A learning step: the firmware measures the button and reports the step as finished.
        mode, key = (data + b"\0\0")[:2]
        if mode and 1 <= key <= 16:
            if key in self._swc_reject:
                self._swc_reject.discard(key)
                self._then(0.05, [(165, bytes([SWC_REJECTED | key]))])
                return None
            self.unit.learn_swc(key)
            self._then(0.05, [(165, bytes([key]))])

    def _on_radio_debug(self, data: bytes) -> None:
        self.radio_debug[8:12] = list((data[1:5] + bytes(4))[:4])
        d = self.radio_debug
        payload = bytes(d[0:4]) + b"".join(v.to_bytes(2, "big") for v in d[4:7]) + bytes(d[7:12])
        self._then(0, [(171, payload)])


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description="Simulated MCU on a pseudo-terminal.")
    parser.add_argument("--control", metavar="SOCKET", help="Unix socket for control commands")
    parser.add_argument("--asp-type", type=int, default=1, choices=(0, 1, 2),
                        help="audio-processor type reported in the init answer")
    parser.add_argument("--area", type=int, default=1, choices=range(6), help="tuner area")
    parser.add_argument("--first-start", action="store_true",
                        help="a unit never set up: the first start asks for the language screen")
    parser.add_argument("--sxm-present", action="store_true",
                        help="the device status reports the satellite tuner present")
    parser.add_argument("--quiet", action="store_true", help="do not log frames")
    args = parser.parse_args(argv)

    mcu = SimMcu(asp_type=args.asp_type, area=args.area, first_start=args.first_start,
                 sxm_present=args.sxm_present,
                 log=None if args.quiet else sys.stderr)
    if not args.control:
        return serve_standalone(mcu)
    from mcu_control import control_server

    return serve_standalone(mcu, lambda peer: control_server(peer, args.control))


if __name__ == "__main__":
    sys.exit(main())
