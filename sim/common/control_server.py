"""A peer's control socket: a Unix socket taking one command per line, answering one reply.

    server = ControlServer(path, {"key": lambda args: peer.key(*ints(args))}, help_text)
    server.start() ... server.stop()
    request(path, "key 20 0")            # "ok", "ok TEXT", "error TEXT"

A command is a function of its argument words. It answers None (reply "ok"), a string (reply
"ok STRING") or Reply(lines, text) (each line, then "ok TEXT"). A ValueError, TypeError or
IndexError it raises is the reply "error NAME: WHY"; an unknown name is "error unknown command".
"help" answers the help text. Numbers are decimal or 0x hex (see ints()).

Only processes of the peer's own user may connect (checked with SO_PEERCRED); the socket is made
readable and writable by its owner only; an old socket at the path is replaced, any other file
is left alone (an error).
"""

import os
import socket
import stat
import struct
import sys
import threading
from dataclasses import dataclass, field
from typing import Callable

MAX_LINE = 64 * 1024  # a longer line is no command; the connection is closed


@dataclass(frozen=True)
class Reply:
    lines: list[str] = field(default_factory=list)
    text: str = ""


def ints(args) -> list[int]:
    return [int(a, 0) for a in args]


def byte_list(args) -> bytes:
    return bytes(ints(args))


def flag(args) -> bool:
    (value,) = ints(args)
    return bool(value)


class ControlServer:
    """Serves commands on a Unix socket, one thread per connection."""

    def __init__(self, path: str, commands: dict[str, Callable], help_text: str = ""):
        self._path = path
        self._commands = dict(commands)
        self._help = help_text
        self._stop = threading.Event()
        self._lock = threading.Lock()
        self._threads: list[threading.Thread] = []
        self._sock: socket.socket | None = None

    @property
    def path(self) -> str:
        return self._path

    def start(self) -> None:
        try:
            st = os.lstat(self._path)
        except FileNotFoundError:
            pass
        else:
            if not stat.S_ISSOCK(st.st_mode):
                raise FileExistsError(f"'{self._path}' exists and is not a socket")
            os.unlink(self._path)  # left by an earlier run
        self._sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        old = os.umask(0o177)
        try:
            self._sock.bind(self._path)
        finally:
            os.umask(old)
        self._sock.listen(4)
        self._sock.settimeout(0.1)
        self._spawn(self._accept_loop)

    def stop(self) -> None:
        self._stop.set()
        with self._lock:
            threads = list(self._threads)
        for th in threads:
            th.join()
        if self._sock:
            self._sock.close()
            self._sock = None
            try:
                if stat.S_ISSOCK(os.lstat(self._path).st_mode):
                    os.unlink(self._path)
            except FileNotFoundError:
                pass

    def __enter__(self) -> "ControlServer":
        self.start()
        return self

    def __exit__(self, *exc) -> None:
        self.stop()

    def _spawn(self, body, *args) -> None:
        th = threading.Thread(target=body, args=args, daemon=True)
        with self._lock:
            self._threads = [t for t in self._threads if t.is_alive()]
            self._threads.append(th)
        th.start()

    def _accept_loop(self) -> None:
        while not self._stop.is_set():
            try:
                conn, _ = self._sock.accept()
            except (socket.timeout, OSError):
                continue
            creds = conn.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
            _, uid, _ = struct.unpack("3i", creds)
            if uid != os.geteuid():
                conn.close()
                continue
            self._spawn(self._serve, conn)

    def _serve(self, conn: socket.socket) -> None:
        conn.settimeout(0.1)
        buf = b""
        with conn:
            while not self._stop.is_set():
                try:
                    chunk = conn.recv(4096)
                except socket.timeout:
                    continue
                except OSError:
                    return
                if not chunk:
                    return
                buf += chunk
                while b"\n" in buf:
                    line, buf = buf.split(b"\n", 1)
                    reply = self.execute(line.decode("utf-8", "replace").rstrip("\r"))
                    try:
                        conn.sendall(reply.encode() + b"\n")
                    except OSError:
                        return
                if len(buf) > MAX_LINE:
                    return

    def execute(self, line: str) -> str:
        """The reply to one command line (without its newline)."""
        words = line.split()
        if not words:
            return "error empty command"
        name, args = words[0], words[1:]
        if name == "help":
            return (self._help + "\nok") if self._help else "ok"
        command = self._commands.get(name)
        if command is None:
            return f"error unknown command '{name}' (try help)"
        try:
            result = command(args)
        except (ValueError, TypeError, IndexError) as err:
            return f"error {name}: {err}"
        if result is None:
            return "ok"
        if isinstance(result, Reply):
            return "".join(f"{x}\n" for x in result.lines) + ("ok " + result.text).rstrip()
        return ("ok " + str(result)).rstrip()


def request(path: str, line: str, timeout: float = 5.0) -> str:
    """Sends one command and answers the reply (up to and including its ok/error line)."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.settimeout(timeout)
        s.connect(path)
        s.sendall(line.encode() + b"\n")
        reply = b""
        while True:
            chunk = s.recv(4096)
            if not chunk:
                break
            reply += chunk
            last = reply.rstrip(b"\n").rsplit(b"\n", 1)[-1]
            if reply.endswith(b"\n") and (last.startswith(b"ok") or last.startswith(b"error")):
                break
        return reply.decode().rstrip("\n")


def client_main(argv, help_text: str = "") -> int:
    """`PROGRAM SOCKET COMMAND [ARG ...]`: prints the reply; exit code 0 for ok, 1 otherwise."""
    if len(argv) < 3:
        print(f"usage: {argv[0]} SOCKET COMMAND [ARG ...]\n{help_text}", file=sys.stderr)
        return 2
    try:
        reply = request(argv[1], " ".join(argv[2:]))
    except OSError as err:
        print(f"{argv[0]}: no peer at {argv[1]}: {err}", file=sys.stderr)
        return 1
    print(reply)
    return 0 if reply.rsplit("\n", 1)[-1].startswith("ok") else 1
