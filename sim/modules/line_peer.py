"""The outside world of the simulated module libraries (DAB, HD Radio, satellite radio): a peer on
their serial port that speaks their control lines. It owns the pseudo-terminal, sends the lines it is
given (over its control socket, or with send()) and logs and keeps every line the library sends back.

Lines are ASCII, one command or event each, ended by LF: a verb of lower-case letters and up to eight
words of letters, digits, "-", "_" or "."; see sim/README.md for the commands.

    python3 sim/modules/line_peer.py --control SOCKET     # prints "pty /dev/pts/N"
    control: send ta on  |  lines  |  clear
"""

import argparse
import os
import re
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "common"))

from control_server import ControlServer, Reply  # noqa: E402
from pseudo_terminal import PseudoTerminal  # noqa: E402
from serial_peer import serve_standalone  # noqa: E402

LINE_MAX = 120
GRAMMAR = re.compile(r"[a-z]{1,16}( +[A-Za-z0-9_.\-]{1,32}){0,8} *")


class LineTimeout(AssertionError):
    pass


def line_bytes(text: str) -> bytes:
    """One control line as it goes on the wire (the LF added); refuses what the grammar does not allow."""
    if len(text) > LINE_MAX or not GRAMMAR.fullmatch(text):
        raise ValueError(f"not a control line: {text!r}")
    return text.encode("ascii") + b"\n"


class LineChannel:
    """The lines a library sends: bytes in any chunks cut into lines, kept and waited for. Shared by
    the line peer and by a peer that carries these lines beside its own protocol (the DVB-T module
    on the shared line)."""

    def __init__(self, name: str = "modules", log=None):
        self._name = name
        self._log = log
        self._lock = threading.Condition()
        self._received: list[str] = []
        self._pending = b""

    def say(self, text: str) -> None:
        if self._log:
            print(f"{self._name}: {text}", file=self._log, flush=True)

    def feed(self, chunk: bytes, strict: bool = False) -> None:
        """strict: keep only lines of the grammar (bytes of another protocol on the line are dropped)."""
        self._pending += chunk
        while b"\n" in self._pending:
            raw, self._pending = self._pending.split(b"\n", 1)
            line = raw.rstrip(b"\r").decode("utf-8", "replace")
            if strict and not GRAMMAR.fullmatch(line):
                continue
            self.say(f"<- {line}")
            with self._lock:
                self._received.append(line)
                self._lock.notify_all()
        if len(self._pending) > 4 * LINE_MAX:
            self._pending = b""

    def lines(self) -> list[str]:
        with self._lock:
            return list(self._received)

    def clear(self) -> None:
        with self._lock:
            self._received.clear()

    def wait_line(self, wanted: str, timeout: float = 5.0) -> str:
        """Waits for a line from the library equal to `wanted` (or starting with it and a space)."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                for line in self._received:
                    if line == wanted or line.startswith(wanted + " "):
                        return line
                left = deadline - time.monotonic()
                if left <= 0:
                    raise LineTimeout(f"no line {wanted!r}; got {self._received}")
                self._lock.wait(left)


class LinePeer:
    def __init__(self, name: str = "modules", log=None):
        self._line = PseudoTerminal()
        self._stop = threading.Event()
        self._thread = None
        self._name = name
        self.channel = LineChannel(name, log)

    def start(self) -> str:
        path = self._line.open()
        self._thread = threading.Thread(target=self._read_loop, name=f"{self._name}-rx", daemon=True)
        self._thread.start()
        return path

    def stop(self) -> None:
        self._stop.set()
        if self._thread:
            self._thread.join()
        self._line.close()

    def send(self, text: str) -> bool:
        """Writes one line (the LF is added); refuses what the libraries' grammar does not allow."""
        raw = line_bytes(text)
        self.channel.say(f"-> {text}")
        return self._line.write(raw, stop=self._stop)

    def lines(self) -> list[str]:
        return self.channel.lines()

    def clear(self) -> None:
        self.channel.clear()

    def wait_line(self, wanted: str, timeout: float = 5.0) -> str:
        return self.channel.wait_line(wanted, timeout)

    def _read_loop(self) -> None:
        while not self._stop.is_set():
            chunk = self._line.read(0.05)
            if chunk:
                self.channel.feed(chunk)


def control_server(peer: LinePeer, path: str) -> ControlServer:
    def send(args):
        if not args:
            raise ValueError("send what?")
        if not peer.send(" ".join(args)):
            raise ValueError("the line is not read")

    def lines(_args):
        got = peer.lines()
        return Reply(got, str(len(got)))

    return ControlServer(path, {"send": send, "lines": lines, "clear": lambda _a: peer.clear()},
                         "send LINE  write a control line to the library\n"
                         "lines      the lines the library sent\nclear      forget them")


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description="Line peer of the module libraries on a pseudo-terminal.")
    parser.add_argument("--control", metavar="SOCKET", help="Unix socket for control commands")
    parser.add_argument("--quiet", action="store_true", help="do not log lines")
    args = parser.parse_args(argv)
    peer = LinePeer(log=None if args.quiet else sys.stderr)
    return serve_standalone(peer, (lambda p: control_server(p, args.control)) if args.control else None)


if __name__ == "__main__":
    sys.exit(main())
