#!/usr/bin/env python3
"""The simulated MPEG decoder on a pseudo-terminal: it answers the head unit's requests from a
catalogue (a folder tree or a generated one), plays its files (time, play state, reports each
second and on change), and checks every frame from the unit, recording what breaks the rules.

    sim_mpeg.py [--control SOCKET] [--fixture DIR | --generate FOLDERS FILES] [--area N]

prints `pty /dev/pts/N` once it serves and ends on SIGINT or SIGTERM. Written from the frames on
the wire; the frame codec, the pty and the control socket are sim/common's.
"""

import argparse
import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "common"))
sys.path.insert(0, HERE)

from frame_codec import MCU  # noqa: E402
from serial_peer import SerialPeer, serve_standalone  # noqa: E402
from mpeg_catalogue import Catalogue, id3_frame  # noqa: E402

FIXTURE = os.path.join(HERE, "fixtures")

# Data bytes each request carries (17: 2 + 2 per code, checked on its own).
REQUEST_DATA = {0: 1, 1: 1, 2: 0, 3: 2, 5: 4, 7: 5, 9: 0, 11: 0, 13: 0, 15: 0, 19: 0, 21: 0,
                24: 2, 26: 2, 27: 2, 28: 3, 31: 1}
MAX_NAME_CODES = 125
LINE_BYTES_PER_SECOND = 115200 / 10  # 8 data bits, a start and a stop bit
NO_ANSWER = (3, 7, 24, 31)  # frames the decoder takes without answering (3 has its own, 131)

# Play states as the high nibble of the play-status byte; the low nibble is the winding speed.
PLAYING, PAUSED, STOPPED, FORWARD, REWIND = 2, 3, 4, 6, 7
KEY_PLAY, KEY_STOP, KEY_NEXT, KEY_PREV, KEY_FF, KEY_REW = 17, 19, 20, 21, 22, 23
KEY_REPEAT, KEY_MODE3, KEY_MODE4 = 27, 29, 30
KEY_DIGIT0, KEY_DIGIT9 = 32, 41
KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_ENTER = 45, 46, 47, 48, 49
KEY_MENU, KEY_AUDIO, KEY_SUBTITLE, KEY_ANGLE, KEY_ZOOM = 52, 53, 54, 55, 56
KEY_PLAY_FILE = 241
WIND_SPEEDS = 4
ZOOM_STEPS = 5


def be16(v: int) -> bytes:
    return bytes([(v >> 8) & 0xFF, v & 0xFF])


class SimMpeg(SerialPeer):
    def __init__(self, log=None, fixture: str | None = FIXTURE, generate: tuple[int, int] | None = None,
                 area: int = 0, media_type: int = 2, report_period: float = 1.0):
        super().__init__(MCU, name="sim-mpeg", log=log)
        self.lock = threading.RLock()
        self.catalogue = Catalogue.generate(*generate) if generate else Catalogue.from_tree(fixture)
        self.area = area
        self.media_type = media_type
        self.loaded = True
        self.busy = False                  # answer 1 to the state request (not ready)
        self.device = [1, 1, 1, 0, 0]      # device-state bytes D0..D4 of answer 130
        self.count_override: tuple[int, int] | None = None  # (folders, files) told in 139
        self.playing = self._first_playable()
        self.state = PLAYING
        self.speed = 0                     # winding speed 1..4 while winding
        self.play_mode = 0                 # bits 0-2 repeat, bit 3 and bit 4 two more switches
        self.menu = 0                      # 1 inside a DVD menu
        self.cursor = 0                    # the highlighted menu button
        self.zoom = 0
        self.audio = [1, 2]                # stream number and count, shown in the next 140
        self.subtitle = [0, 2]
        self.angle = [1, 2]
        self.digits: list[int] = []        # digit keys since the last enter
        self.entered: list[list[int]] = []  # the digits of each enter
        self.keys: list[tuple[int, int, int]] = []  # every key request (key, arg, value)
        self.withheld: set[int] = set()    # name codes answered only once released
        self.bit_rate = 320
        self.dvd = [1, 1, 1, 1]            # title, title count, chapter, chapter count (DVD media)
        self.languages = [b"en", b"de"]    # audio and subtitle language texts
        self.time = 0
        self.report_period = report_period
        self.violations: list[str] = []
        self.name_asks: dict[int, int] = {}
        self.drops: dict[int, int] = {}    # request code -> answers still to drop
        self.silent = False
        self.updating = False              # between request 19 and the restart that ends the update
        self.update_time = 3.0             # seconds the update takes
        self.update_fails = False          # the decoder does not come back after its update
        self._ticker: threading.Thread | None = None
        self._line_free = 0.0

    # -- lifecycle -------------------------------------------------------------------------------

    def start(self) -> str:
        path = super().start()
        self._ticker = threading.Thread(target=self._tick_loop, name="sim-mpeg-play", daemon=True)
        self._ticker.start()
        return path

    def stop(self) -> None:
        super().stop()
        if self._ticker is not None:
            self._ticker.join()
            self._ticker = None

    # -- playing ---------------------------------------------------------------------------------

    def _first_playable(self) -> int:
        for i, f in enumerate(self.catalogue.files):
            if 2 <= f.kind <= 4:
                return i
        return 0

    def _tick_loop(self) -> None:
        while not self._stop.wait(self.report_period):
            with self.lock:
                if not self.loaded or self.state != PLAYING:
                    continue
                self.time += 1
                if self.catalogue.files and self.time >= self.catalogue.files[self.playing].length:
                    self._play(self.playing + 1)
                    continue
                self._report_position()

    def _play(self, index: int) -> None:
        files = self.catalogue.files
        if not files:
            return
        self.playing = index % len(files)
        self.time = 0
        self.state = PLAYING
        self.speed = 0
        self._report_state()
        self._report_position()

    def _set_state(self, state: int, speed: int = 0) -> None:
        if state != self.state or speed != self.speed:
            self.state = state
            self.speed = speed
            self._report_state()

    def _current(self):
        files = self.catalogue.files
        return files[self.playing] if files else None

    def _play_status(self) -> bytes:
        return bytes([self.media_type if self.loaded else 0, self.state << 4 | self.speed, self.play_mode])

    def _position_head(self) -> bytes:
        f = self._current()
        total = len(self.catalogue.files)
        if self.media_type in (1, 3):  # a DVD tells chapter, title and their counts in their place
            title, titles, chapter, chapters = self.dvd
            numbers = bytes([chapter, title, chapters, titles])
        else:
            numbers = be16(self.playing) + be16(total)
        return (bytes([f.kind if f else 0]) + numbers + bytes([self.menu]) +
                be16(self.time) + be16(3600) + be16(f.length if f else 0))

    def _position_answer(self) -> bytes:
        f = self._current()
        folders, files = self.count_override or (len(self.catalogue.folders), len(self.catalogue.files))
        return self._position_head() + be16(f.parent if f else 0) + be16(folders) + be16(files)

    def _position_report(self) -> bytes:
        audio, subtitle = (t[:4].ljust(4, b"\x00") for t in self.languages)
        return (self._position_head() + bytes(6) + bytes(self.audio) + bytes([0, 0]) + audio +
                bytes(self.subtitle) + subtitle + bytes(self.angle) + be16(self.bit_rate))

    def _report_state(self) -> None:
        self.send(138, self._play_status())

    def _report_position(self) -> None:
        self.send(140, self._position_report())

    # -- the line --------------------------------------------------------------------------------

    def send(self, cmd: int, data: bytes = b"", delay: float = 0.0) -> None:
        """Queues a frame for the send thread, paced at the line rate: a pseudo-terminal has none, and
        a burst (the structure packets) would otherwise arrive faster than any wire carries it."""
        raw = MCU.build(cmd, data)
        with self.lock:
            now = time.monotonic()
            start = max(now + delay, self._line_free)
            self._line_free = start + len(raw) / LINE_BYTES_PER_SECOND
        self.send_raw(raw, start - now)

    def _violation(self, text: str) -> None:
        with self.lock:
            self.violations.append(text)
        self.log(f"violation: {text}")

    def _check(self, frame) -> bool:
        if not frame.ok:
            self._violation(f"bad checksum: {frame.raw.hex(' ')}")
            return False
        cmd, data = frame.cmd, frame.data
        if cmd == 17:
            if len(data) < 2:
                self._violation(f"names request without its count: {data.hex(' ')}")
                return False
            n = data[0] << 8 | data[1]
            if n == 0 or n > MAX_NAME_CODES:
                self._violation(f"names request of {n} codes")
            if len(data) != 2 + 2 * n:
                self._violation(f"names request of {n} codes carries {len(data)} bytes")
                return False
            return True
        if cmd not in REQUEST_DATA:
            self._violation(f"unknown request {cmd}")
            return False
        if len(data) != REQUEST_DATA[cmd]:
            self._violation(f"request {cmd} carries {len(data)} bytes, not {REQUEST_DATA[cmd]}")
            return False
        return True

    def on_frame(self, frame) -> None:
        if not self._check(frame):
            return
        with self.lock:
            if self.silent or self.updating:
                return
            if self.drops.get(frame.cmd, 0) > 0:
                self.drops[frame.cmd] -= 1
                return
            self._answer(frame.cmd, frame.data)

    def _answer(self, cmd: int, data: bytes) -> None:
        cat = self.catalogue
        if cmd == 0:
            self.send(128)
        elif cmd == 1:
            self.send(129, bytes([1 if self.busy else 0]))
        elif cmd == 2:
            self.send(130, bytes(self.device))
        elif cmd == 3:
            self.send(131)
        elif cmd == 5:
            self.send(133)
            self._key(data[0], data[1], data[2] << 8 | data[3])
        elif cmd == 9:
            self.send(137, self._play_status())
        elif cmd == 11:
            self.send(139, self._position_answer())
        elif cmd == 13:
            f = self._current()
            self.send(141, id3_frame(f.tags, 1 <= self.area <= 4) if f else b"\x00")
        elif cmd == 15:
            self.send(143)
            for p in range(cat.packet_count()):
                self.send(144, cat.packet(p))
        elif cmd == 17:
            n = data[0] << 8 | data[1]
            self.send(145)
            for i in range(n):
                code = data[2 + 2 * i] << 8 | data[3 + 2 * i]
                self.name_asks[code] = self.name_asks.get(code, 0) + 1
                name = cat.name(code)
                if code in self.withheld:
                    continue
                if name is None:
                    self._violation(f"name asked for code {code} outside the catalogue")
                    continue
                self.send(146, be16(code) + name.encode("utf-8"))
        elif cmd == 19:
            # The update: the decoder takes it, goes quiet while it writes its firmware and comes
            # back as after a restart (242) - unless told to fail, then it stays quiet.
            self.send(147, b"\x00")
            self.updating = True
            self.call_later(self.update_time, self._update_done)
        elif cmd == 21:
            self.send(149, b"MPG-1.00" + b"DECODER-SIM-000001" + b"FW-2026-12-19-01" + bytes(7))
        elif cmd in (26, 27):
            self.send(cmd + 144)
            if cmd == 26:
                self._play(data[0] | data[1] << 8)
        elif cmd == 28:
            self.send(172)
            self.time = data[1] << 8 | data[2]
            self._report_position()

    def _update_done(self) -> None:
        with self.lock:
            if self.update_fails:
                return
            self.updating = False
            self.send(242)

    def _key(self, key: int, arg: int, value: int) -> None:
        self.keys.append((key, arg, value))
        if key == KEY_PLAY:
            if self.state in (FORWARD, REWIND):
                self._set_state(PLAYING)
            else:
                self._set_state(PAUSED if self.state == PLAYING else PLAYING)
        elif key == KEY_STOP:
            self._set_state(STOPPED)
        elif key == KEY_NEXT:
            self._play(self.playing + 1)
        elif key == KEY_PREV:
            self._play(self.playing - 1)
        elif key in (KEY_FF, KEY_REW):
            # Each step winds one speed faster, from 1 to 4 and round again.
            state = FORWARD if key == KEY_FF else REWIND
            speed = self.speed % WIND_SPEEDS + 1 if self.state == state else 1
            self._set_state(state, speed)
        elif key == KEY_REPEAT:
            self.play_mode = (self.play_mode & ~0x07) | ((self.play_mode & 0x07) + 1) % 4
            self._report_state()
        elif key in (KEY_MODE3, KEY_MODE4):
            self.play_mode ^= 0x08 if key == KEY_MODE3 else 0x10
            self._report_state()
        elif KEY_DIGIT0 <= key <= KEY_DIGIT9:
            self.digits.append(key - KEY_DIGIT0)
        elif key == KEY_MENU:
            self.menu ^= 1
            self.cursor = 0
            self._report_position()
        elif key in (KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT) and self.menu:
            self.cursor = max(0, self.cursor + (1 if key in (KEY_DOWN, KEY_RIGHT) else -1))
        elif key == KEY_ENTER:
            self.entered.append(self.digits)
            self.digits = []
            if self.menu:
                self.menu = 0
                self._report_position()
        elif key in (KEY_AUDIO, KEY_SUBTITLE, KEY_ANGLE):
            stream = {KEY_AUDIO: self.audio, KEY_SUBTITLE: self.subtitle, KEY_ANGLE: self.angle}[key]
            stream[0] = stream[0] % stream[1] + 1
        elif key == KEY_ZOOM:
            self.zoom = (self.zoom + 1) % ZOOM_STEPS
            self.send(175, bytes([self.zoom]))
        elif key == KEY_PLAY_FILE:
            if value < len(self.catalogue.files):
                self._play(value)

    # -- control ---------------------------------------------------------------------------------

    def load(self, media_type: int = 2) -> None:
        with self.lock:
            self.loaded = True
            self.media_type = media_type
            self.device[0] = 1
            self.playing = self._first_playable()
            self.time = 0
            self.state = PLAYING
            self._report_state()

    def eject(self) -> None:
        with self.lock:
            self.loaded = False
            self.state = STOPPED
            self.device[0] = 0
            self.send(132, bytes(self.device))
            self._report_state()

    def play_file(self, index: int) -> None:
        """The decoder starts file index of its catalogue, as if the unit had chosen it."""
        with self.lock:
            if 0 <= index < len(self.catalogue.files):
                self._play(index)

    def file_index(self, kinds) -> int:
        """The first file of the catalogue whose kind is one of kinds."""
        with self.lock:
            return next(i for i, f in enumerate(self.catalogue.files) if f.kind in kinds)

    def restart(self) -> None:
        self.send(242)

    def commands(self) -> dict:
        from control_server import Reply, byte_list, ints

        def generate(args):
            folders, files = ints(args)
            with self.lock:
                self.catalogue = Catalogue.generate(folders, files)
                self.playing = self._first_playable()

        def send(args):
            b = byte_list(args)
            self.send(b[0], b[1:])

        def drop(args):
            v = ints(args)
            with self.lock:
                self.drops[v[0]] = v[1] if len(v) > 1 else 1

        def set_attr(name, conv=int):
            def fn(args):
                with self.lock:
                    setattr(self, name, conv(args[0]))
            return fn

        def display(args):
            with self.lock:
                self.device = (ints(args) + [0] * 5)[:5]
                self.send(132, bytes(self.device))

        def withhold(args):
            with self.lock:
                self.withheld = set(ints(args))

        def dvd(args):
            with self.lock:
                self.dvd = (ints(args) + [1, 1, 1, 1])[:4]

        def languages(args):
            with self.lock:
                self.languages = [a.encode("ascii") for a in (list(args) + ["", ""])[:2]]

        def counts(args):
            with self.lock:
                self.count_override = tuple(ints(args)) if args else None

        def frames(args):
            return Reply([str(f) for f in self.frames()], str(len(self.frames())))

        def violations(args):
            with self.lock:
                return Reply(list(self.violations), str(len(self.violations)))

        return {
            "load": lambda a: self.load(*ints(a)),
            "eject": lambda a: self.eject(),
            "media": set_attr("media_type"),
            "busy": set_attr("busy", lambda v: int(v, 0) != 0),
            "silent": set_attr("silent", lambda v: int(v, 0) != 0),
            "updatetime": set_attr("update_time", float),
            "updatefail": set_attr("update_fails", lambda v: int(v, 0) != 0),
            "display": display,
            "counts": counts,
            "generate": generate,
            "restart": lambda a: self.restart(),
            "reset": lambda a: self.send(159, bytes(ints(a)[:1] or [0])),
            "notice": lambda a: self.send(156),
            "video": lambda a: self.send(158, bytes(ints(a)[:1])),
            "unsupported": lambda a: self.send(ints(a)[0], b""),  # 166 to 169
            "zoom": lambda a: self.send(175, bytes(ints(a)[:1])),
            "withhold": withhold,
            "bitrate": set_attr("bit_rate"),
            "dvd": dvd,
            "menu": set_attr("menu"),
            "lang": languages,
            "play": lambda a: self._key(KEY_PLAY_FILE, 0, ints(a)[0]),
            "send": send,
            "drop": drop,
            "frames": frames,
            "violations": violations,
        }


HELP = """sim-mpeg control: load [TYPE] | eject | media TYPE | busy 0|1 | silent 0|1 |
updatetime SECONDS | updatefail 0|1 |
display D0 D1 D2 D3 D4 | counts [FOLDERS FILES] | generate FOLDERS FILES | restart (242) |
reset [V] (159) | notice (156) | video N (158) | unsupported 166..169 | zoom Z (175) | play FILE |
withhold [CODE..] (names held back) | bitrate KBPS | dvd TITLE TITLES CHAPTER CHAPTERS | menu 0|1 |
lang AUDIO SUBTITLE (the next 140) |
send CMD [BYTES..] | drop CMD [COUNT] | frames | violations"""


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description="simulated MPEG decoder")
    parser.add_argument("--control")
    parser.add_argument("--fixture", default=FIXTURE)
    parser.add_argument("--generate", nargs=2, type=int, metavar=("FOLDERS", "FILES"))
    parser.add_argument("--area", type=int, default=0)
    args = parser.parse_args(argv)
    from control_server import ControlServer

    peer = SimMpeg(log=sys.stderr, fixture=args.fixture,
                   generate=tuple(args.generate) if args.generate else None, area=args.area)
    control = (lambda p: ControlServer(args.control, p.commands(), HELP)) if args.control else None
    return serve_standalone(peer, control)


if __name__ == "__main__":
    sys.exit(main())
