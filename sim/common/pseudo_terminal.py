"""The peer's end of a serial line: a pseudo-terminal in raw mode.

    with PseudoTerminal() as line:       # opens; line.path is what the head unit opens (--port)
        line.write(raw)                  # all of it, or False when nobody reads for `give_up` s
        chunk = line.read(0.05)          # what arrived, b"" when nothing did in time

The peer keeps the slave side open itself, so that the line stays up (no EIO on the master) while
the head unit closes and re-opens the port.
"""

import os
import select
import time
import tty


def open_raw(path: str) -> int:
    """Opens a terminal the way the head unit opens its port (raw, not the controlling terminal,
    non-blocking); answers the descriptor. For tests that play the head unit."""
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        tty.setraw(fd)
    except BaseException:
        os.close(fd)
        raise
    return fd


class PseudoTerminal:
    def __init__(self):
        self._master = self._slave = -1
        self.path = ""

    def open(self) -> str:
        """Opens the pair in raw mode; answers the slave's path."""
        if self._master >= 0:
            return self.path
        self._master, self._slave = os.openpty()
        tty.setraw(self._slave)
        os.set_blocking(self._master, False)
        self.path = os.ttyname(self._slave)
        return self.path

    @property
    def is_open(self) -> bool:
        return self._master >= 0

    def close(self) -> None:
        for fd in (self._master, self._slave):
            if fd >= 0:
                os.close(fd)
        self._master = self._slave = -1

    def read(self, timeout: float) -> bytes:
        """Waits up to `timeout` seconds for bytes and answers what is there (b"" for none, also
        while the head unit's side is down)."""
        ready, _, _ = select.select([self._master], [], [], timeout)
        if not ready:
            return b""
        try:
            return os.read(self._master, 4096)
        except (BlockingIOError, InterruptedError):
            return b""
        except OSError:  # the line is down; the caller polls again
            time.sleep(min(timeout, 0.05))
            return b""

    def write(self, raw: bytes, give_up: float = 2.0, stop=None) -> bool:
        """Writes all of raw; answers False when the line had no room for `give_up` seconds (nobody
        reads it) or when `stop` (an Event) is set meanwhile."""
        deadline = time.monotonic() + give_up
        rest = memoryview(bytes(raw))
        while rest:
            if stop is not None and stop.is_set():
                return False
            try:
                rest = rest[os.write(self._master, rest):]
            except BlockingIOError:
                if time.monotonic() > deadline:
                    return False
                select.select([], [self._master], [], 0.05)
        return True

    def __enter__(self) -> "PseudoTerminal":
        self.open()
        return self

    def __exit__(self, *exc) -> None:
        self.close()
