#!/usr/bin/env python3
"""Simulated DVB-T module on a pseudo-terminal: answers the head unit's information requests and
settings on the DVB-T line, runs scans at a pace, restarts on request, and can send short or broken
replies. Standalone: prints "pty /dev/pts/N" and serves until SIGINT or SIGTERM."""

import argparse
import os
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "common"))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "modules"))

from dvbt_frame import LINE, REQUEST, SETTING, name_words, word  # noqa: E402
from dvbt_model import DvbtModel  # noqa: E402
from frame_codec import Frame  # noqa: E402
from line_peer import LineChannel, line_bytes  # noqa: E402
from serial_peer import FrameTimeout, SerialPeer, serve_standalone  # noqa: E402,F401

REPLY_DELAY = 0.005  # the module's answer time


class SimDvbt(SerialPeer):
    def __init__(self, log=None, model: DvbtModel | None = None, scan_pace: float = 0.05):
        super().__init__(LINE, name="sim-dvbt", log=log)
        self.model = model or DvbtModel()
        self.scan_pace = scan_pace  # seconds between two transponders of a scan
        self._lock = threading.Lock()
        self._scan_id = 0  # a stop or a new scan ends the one running
        # The HD Radio library's control lines on the same line, while it is switched to the HD
        # tuner: relayed from the control socket, and what the library sends kept.
        self.hd = LineChannel("hd", log)
        self._requests = {
            17: self._status, 20: self._channel_name, 22: self._epg_status, 23: self._programme,
            24: self._versions, 32: self._current, 48: self._audio, 49: self._subtitle,
            55: self._country, 85: self._all_list, 86: self._favourites, 112: self._transponders,
            113: self._list_answer,
        }
        self._settings = {
            0: self._remote_key, 32: self._select, 33: self._step, 35: self._setting35,
            48: self._set_audio, 49: self._set_subtitle, 53: self._set_ratio, 55: self._set_country,
            56: self._set_menu, 57: self._set_zone, 64: self._delete, 80: self._add_favourite,
            83: self._remove_favourite, 97: self._scan, 98: self._manual, 101: self._stop,
            102: self._start_scan,
        }

    # -- what tests and the control socket do -----------------------------------------------------

    def hd_send(self, text: str) -> None:
        """One HD Radio control line to the library (the LF added)."""
        raw = line_bytes(text)
        self.hd.say(f"-> {text}")
        self.send_raw(raw)

    def on_bytes(self, chunk: bytes) -> None:
        self.hd.feed(chunk, strict=True)

    def reply(self, code: int, data: bytes = b"", delay: float = 0.0) -> None:
        self.send_raw(LINE.build(code, data), delay=delay)

    def set_signal(self, on: bool) -> None:
        with self._lock:
            self.model.signal = on
        self.reply(17, self._status_byte())

    def restart(self) -> None:
        """The module restarts and says so (reply 101)."""
        with self._lock:
            self._scan_id += 1
        self.reply(101, b"\x00")

    def set_list_size(self, size: int) -> None:
        with self._lock:
            self.model.generate(size)

    def fail_next_delete(self) -> None:
        with self._lock:
            self.model.fail_next_delete = True

    def set_epg_events(self, count: int) -> None:
        with self._lock:
            self.model.epg_events = count

    def requests(self, code: int | None = None, since: int = 0):
        """Received information requests (kind 89)."""
        return [f for f in self.frames(code, since) if f.raw[1:2] == bytes([REQUEST])]

    # -- the line --------------------------------------------------------------------------------

    def on_frame(self, frame: Frame) -> None:
        if not frame.ok:
            return
        table = self._requests if frame.raw[1] == REQUEST else self._settings
        handler = table.get(frame.cmd)
        if handler is None:
            return
        with self._lock:
            replies = handler(frame.data) or []
        for code, data in replies:
            self.reply(code, data, delay=REPLY_DELAY)

    def _status_byte(self) -> bytes:
        return bytes([0x02 if self.model.signal else 0x00])

    def _entry(self, first: int, found: int, channel: int, name: str) -> bytes:
        return bytes([first, found]) + word(channel) + name_words(name)

    # Information requests: each answers a list of (code, data).
    def _status(self, _):
        return [(17, self._status_byte())]

    def _channel_name(self, _):
        s = self.model.service(self.model.current)
        return [(20, name_words(s.name if s else ""))]

    def _epg_status(self, _):
        return [(22, bytes([self.model.epg_status]))]

    def _programme(self, _):
        text = self.model.programme()
        if not text:
            return [(23, b"")]
        return [(23, b"\x00\x01\x00\x00" + text.encode("utf-16-be")[:250])]

    def _versions(self, _):
        v1, v2 = (v.encode("cp1252")[:16].ljust(16, b"\x00") for v in self.model.versions)
        return [(24, v1 + v2)]

    def _current(self, _):
        return [(32, word(self.model.current))]

    def _audio(self, _):
        return [(48, word(self.model.audio_language))]

    def _subtitle(self, _):
        return [(49, word(self.model.subtitle_language))]

    def _country(self, _):
        return [(55, word(self.model.country))]

    def _all_list(self, _):
        m = self.model
        out = [(85, word(len(m.services)))]
        out += [(85, self._entry(m.list_byte + i, 0, s.channel, s.name)) for i, s in enumerate(m.services)]
        return out

    def _favourites(self, _):
        m = self.model
        if not m.favourites:
            return [(86, b"")]
        out = [(86, word(len(m.favourites)))]
        for channel in m.favourites:
            s = m.service(channel)
            out.append((86, self._entry(0, 0, channel, s.name if s else "")))
        return out

    def _transponders(self, _):
        return [(112, bytes([self.model.transponders()]))]

    def _list_answer(self, data):
        return [(113, bytes([0, 0, 0, data[0] if data else 0]))]

    # Keys and settings.
    def _remote_key(self, _):
        return []

    def _select(self, data):
        if len(data) >= 2:
            self.model.current = data[0] << 8 | data[1]
        return [(32, word(self.model.current))]

    def _step(self, data):
        self.model.step(bool(data[0]) if data else True)
        return [(32, word(self.model.current))]

    def _setting35(self, data):
        return [(35, bytes(data[:1]) or b"\x00")]

    def _set_audio(self, data):
        if len(data) >= 2:
            self.model.audio_language = data[0] << 8 | data[1]
        return [(48, word(self.model.audio_language))]

    def _set_subtitle(self, data):
        if len(data) >= 2:
            self.model.subtitle_language = data[0] << 8 | data[1]
        return [(49, word(self.model.subtitle_language))]

    def _set_ratio(self, data):
        if data:
            self.model.screen_ratio = data[0] & 1
        return [(53, bytes([self.model.screen_ratio]))]

    def _set_country(self, data):
        if len(data) >= 2:
            self.model.country = data[0] << 8 | data[1]
        return [(55, word(self.model.country))]

    def _set_menu(self, data):
        if len(data) >= 2:
            self.model.menu_language = data[0] << 8 | data[1]
        return [(56, word(self.model.menu_language))]

    def _set_zone(self, data):
        if len(data) >= 2:
            self.model.zone = (data[0], data[1])
        return [(57, bytes(self.model.zone))]

    def _delete(self, data):
        m = self.model
        channel = data[0] << 8 | data[1] if len(data) >= 2 else -1
        if m.fail_next_delete or m.service(channel) is None:
            m.fail_next_delete = False
            return [(64, word(0xFFFF))]
        m.services = [s for s in m.services if s.channel != channel]
        m.favourites = [c for c in m.favourites if c != channel]
        return [(64, word(channel))]

    def _add_favourite(self, data):
        channel = data[0] << 8 | data[1] if len(data) >= 2 else -1
        if self.model.service(channel) is None:
            return [(80, word(0xFFFF))]
        if channel not in self.model.favourites:
            self.model.favourites.append(channel)
        return [(80, word(channel))]

    def _remove_favourite(self, data):
        channel = data[0] << 8 | data[1] if len(data) >= 2 else -1
        if channel not in self.model.favourites:
            return [(83, word(0xFFFF))]
        self.model.favourites.remove(channel)
        return [(83, word(channel))]

    def _start_scan(self, _):
        self._scan_id += 1
        return [(102, b"\x00")]

    def _scan(self, _):
        """One report per transponder, paced: n = 1 with its index, then an entry per service found
        there (or one with found 0 when there is none)."""
        scan = self._scan_id
        tps = self.model.transponders()
        for tp in range(tps):
            self.call_later(REPLY_DELAY + tp * self.scan_pace, lambda tp=tp: self._report(scan, tp))
        return []

    def _report(self, scan: int, tp: int) -> None:
        with self._lock:
            if scan != self._scan_id:
                return
            found = [s for s in self.model.services if s.transponder == tp]
        self.reply(97, bytes([tp]))
        if not found:
            self.reply(97, self._entry(tp, 0, 0, ""))
        for s in found:
            self.reply(97, self._entry(tp, 1, s.channel, s.name))

    def _manual(self, data):
        tp = data[0] if data else 0
        found = [s for s in self.model.services if s.transponder == tp]
        out = [(97, bytes([tp]))]
        out += [(97, self._entry(tp, 1, s.channel, s.name)) for s in found] or [(97, self._entry(tp, 0, 0, ""))]
        return out

    def _stop(self, _):
        self._scan_id += 1
        return [(101, b"\x00")]


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description="Simulated DVB-T module on a pseudo-terminal.")
    parser.add_argument("--control", metavar="SOCKET", help="Unix socket for control commands")
    parser.add_argument("--list-size", type=int, default=12, help="services the module knows (0 to 300)")
    parser.add_argument("--quiet", action="store_true", help="do not log frames")
    args = parser.parse_args(argv)

    module = SimDvbt(model=DvbtModel(list_size=args.list_size), log=None if args.quiet else sys.stderr)
    if not args.control:
        return serve_standalone(module)
    from dvbt_control import control_server

    return serve_standalone(module, lambda peer: control_server(peer, args.control))


if __name__ == "__main__":
    sys.exit(main())
