#!/usr/bin/env python3
"""The far side of the Bluetooth module's line (platform/bluetooth/README.md) on a pseudo-terminal:
phones in range with names and phone books, calls the remote side answers or ends, a music player.

    with SimBt(log=sys.stderr) as bt:     # bt.pty_path: --port COM5:=PATH
        bt.wait_line(r"^VER\\?$")
        bt.ring("+49301234", "Ben")       # an incoming call
        bt.remote_hangup()

Standalone: python3 sim/bt/sim_bt.py [--control SOCKET] [--book N] [--quiet]; it prints "pty PATH".
"""

import argparse
import os
import re
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "common"))

from bt_phones import Phone, default_phones, generate_book  # noqa: E402
from serial_peer import serve_standalone  # noqa: E402
from pseudo_terminal import PseudoTerminal  # noqa: E402


class LineTimeout(AssertionError):
    pass


def field(text: str) -> str:
    return str(text).replace("|", " ").replace("\r", " ").replace("\n", " ")


class SimBt:
    """Thread-safe; the receive thread answers the head unit's commands."""

    def __init__(self, log=None, book_size: int = 20, phones: list | None = None,
                 remote_answer_delay: float = 0.05, quiet: bool = False):
        self.phones = phones if phones is not None else default_phones(book_size)
        self.remote_answer_delay = remote_answer_delay
        self.line = PseudoTerminal()
        self.pty_path = ""
        self._log = None if quiet else log
        self._cond = threading.Condition()
        self._write_lock = threading.Lock()
        self._received: list[tuple[float, str]] = []
        self._stop = threading.Event()
        self._thread = None
        self.paired: set[str] = set()
        self.connected: dict[int, str] = {}  # profile -> address
        self.call = None  # (number, name, state)
        self.track = ("", "", "")
        self.play_state = 0  # 0 stopped, 1 paused, 2 playing
        self.dialled: list[str] = []

    # -- lifecycle -------------------------------------------------------------------------------

    def start(self) -> str:
        self.pty_path = self.line.open()
        self._stop.clear()
        self._thread = threading.Thread(target=self._read_loop, name="sim-bt-rx", daemon=True)
        self._thread.start()
        return self.pty_path

    def stop(self) -> None:
        self._stop.set()
        if self._thread:
            self._thread.join(timeout=2)
        self.line.close()

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    # -- the line --------------------------------------------------------------------------------

    def send(self, word: str, *fields) -> None:
        text = word if not fields else word + " " + "|".join(field(f) for f in fields)
        self._note("tx", text)
        with self._write_lock:
            self.line.write((text + "\n").encode("utf-8"), stop=self._stop)

    def send_lines(self, lines: list[str]) -> None:
        """Many lines in one write (a phone-book download)."""
        for text in lines[:3]:
            self._note("tx", text)
        if len(lines) > 3:
            self._note("tx", f"... {len(lines) - 3} more lines")
        with self._write_lock:
            self.line.write(("".join(t + "\n" for t in lines)).encode("utf-8"), give_up=30.0, stop=self._stop)

    def _note(self, direction: str, text: str) -> None:
        if self._log:
            print(f"{direction} {text}", file=self._log, flush=True)

    def _read_loop(self) -> None:
        partial = b""
        while not self._stop.is_set():
            chunk = self.line.read(0.05)
            if not chunk:
                continue
            partial += chunk
            while b"\n" in partial:
                raw, partial = partial.split(b"\n", 1)
                text = raw.rstrip(b"\r").decode("utf-8", "replace")
                if not text:
                    continue
                self._note("rx", text)
                with self._cond:
                    self._received.append((time.monotonic(), text))
                    self._cond.notify_all()
                try:
                    self._on_line(text)
                except (ValueError, IndexError) as e:
                    self._note("error", f"{text}: {e}")
            if len(partial) > 4096:
                partial = b""

    def lines(self, since: int = 0) -> list[str]:
        with self._cond:
            return [t for _, t in self._received[since:]]

    def mark(self) -> int:
        with self._cond:
            return len(self._received)

    def wait_line(self, pattern: str, timeout: float = 10.0, since: int = 0) -> str:
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                for _, text in self._received[since:]:
                    if regex.search(text):
                        return text
                left = deadline - time.monotonic()
                if left <= 0:
                    raise LineTimeout(f"no line {pattern!r}; got {[t for _, t in self._received[-10:]]}")
                self._cond.wait(left)

    # -- the head unit's commands ----------------------------------------------------------------

    def _phone(self, address: str) -> Phone | None:
        return next((p for p in self.phones if p.address == address), None)

    def _on_line(self, text: str) -> None:
        word, _, rest = text.partition(" ")
        args = rest.split("|") if rest else []
        if word == "VER?":
            self.send("VER", "SIMBT 1.0")
        elif word == "INQUIRY":
            if args and args[0] == "1":
                for p in self.phones:
                    self.send("FOUND", p.address, p.name)
                self.send("INQUIRY", "END")
        elif word == "PAIR":
            p = self._phone(args[0])
            if not p or (p.pin and (len(args) < 2 or args[1] != p.pin)):
                self.send("PAIRFAIL", args[0])
            elif p.ssp:
                self.send("SSP", p.address, p.name, p.ssp)
            else:
                self._paired(p)
        elif word == "SSPCONFIRM":
            p = self._phone(args[0])
            if p and len(args) > 1 and args[1] == "1":
                self._paired(p)
            elif p:
                self.send("PAIRFAIL", p.address)
        elif word == "UNPAIR":
            self.paired.discard(args[0])
        elif word == "CONNECT":
            profile, address = int(args[0]), args[1]
            if address in self.paired and self._phone(address):
                self.connected[profile] = address
                self.send("CONNECTED", profile, address)
        elif word == "DISCONNECT":
            profile, address = int(args[0]), args[1]
            if self.connected.get(profile) == address:
                del self.connected[profile]
                self.send("DISCONNECTED", profile, address)
        elif word == "DIAL" and 1 in self.connected:
            self.dialled.append(args[0])
            self.call = (args[0], "", "outgoing")
            self.send("OUTGOING", args[0], "")
            self.send("ALERTING")
            threading.Timer(self.remote_answer_delay, self._remote_answer).start()
        elif word == "ANSWER" and self.call:
            self.call = (self.call[0], self.call[1], "active")
            self.send("ACTIVE")
        elif word == "HANGUP" and self.call:
            self.call = None
            self.send("ENDED")
        elif word == "PBSYNC" and 1 in self.connected:
            self._download(int(args[0]))
        elif word == "AVRCP" and 3 in self.connected:
            key = args[0] if args else ""
            if key == "PLAYPAUSE":
                self.set_play_state(1 if self.play_state == 2 else 2)
            elif key == "STOP":
                self.set_play_state(0)
            elif key in ("NEXT", "PREVIOUS"):
                self.change_track(f"Track {int(time.monotonic() * 1000) % 1000}", "Artist", "Album")

    def _paired(self, p: Phone) -> None:
        self.paired.add(p.address)
        self.send("PAIRED", p.address, p.name)

    def _remote_answer(self) -> None:
        if self.call and self.call[2] == "outgoing":
            self.call = (self.call[0], self.call[1], "active")
            self.send("ACTIVE")

    def _download(self, lst: int) -> None:
        phone = self._phone(self.connected[1])
        out = []
        if lst == 0:
            for name, numbers in phone.book:
                out.append(f"PB 0|{field(name)}|" + ",".join(f"{n}:{t}" for n, t in numbers))
        else:
            for number, name, date, hour in phone.calls.get(lst, []):
                out.append(f"PB {lst}|{field(name)}|{number}:0|{date}|{hour}")
        out.append(f"PBEND {lst}|{len(out)}")
        self.send_lines(out)

    # -- the control of a test or of the socket --------------------------------------------------

    def ring(self, number: str, name: str = "") -> None:
        """An incoming call; during a call it waits as the second one."""
        if self.call:
            self.send("WAITING", number, name)
        else:
            self.call = (number, name, "incoming")
            self.send("RING", number, name)

    def connect_audio(self) -> None:
        """The phone connected for calls also connects its audio (A2DP) profile."""
        address = self.connected.get(1)
        if not address:
            raise ValueError("no phone connected")
        self.connected[3] = address
        self.send("CONNECTED", 3, address)

    def set_play_state(self, state: int) -> None:
        if state not in (0, 1, 2):
            raise ValueError(f"play state {state}")
        self.play_state = state
        self.send("PLAYSTATE", state)

    def remote_hangup(self) -> None:
        self.call = None
        self.send("ENDED")

    def set_book(self, count: int, address: str | None = None) -> None:
        phone = self._phone(address) if address else self.phones[0]
        phone.book = generate_book(count)

    def change_track(self, title: str, artist: str, album: str) -> None:
        self.track = (title, artist, album)
        self.send("TRACK", title, artist, album)

    def link_loss(self) -> None:
        address = self.connected.get(1) or self.connected.get(3) or ""
        self.connected.clear()
        self.call = None
        self.send("LINKLOST", address)


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description="Simulated Bluetooth module and phones on a pseudo-terminal.")
    parser.add_argument("--control", metavar="SOCKET", help="Unix socket for control commands")
    parser.add_argument("--book", type=int, default=20, help="entries in the first phone's book")
    parser.add_argument("--quiet", action="store_true", help="do not log lines")
    args = parser.parse_args(argv)
    bt = SimBt(log=sys.stderr, book_size=args.book, quiet=args.quiet)
    if not args.control:
        return serve_standalone(bt)
    from bt_control import control_server

    return serve_standalone(bt, lambda peer: control_server(peer, args.control))


if __name__ == "__main__":
    sys.exit(main())
