#!/usr/bin/env python3
"""Client of the docked player's control socket (TK58 --dock-control SOCKET): one line in, one
answer line out ("ok ..." or "error ...").

    dock_control.py SOCKET COMMAND [ARG ...]     e.g. dock_control.py build/dock.sock status

Commands: dock, undock, status, journal, next, ready WORD, ready-delay MS, artwork-size W H,
artwork-size file, refuse NAME, accept NAME, tag RESULT SOURCE VALUE.
"""

import socket
import sys
import time


class DockControl:
    """A connection to the control socket; waits for the socket to appear."""

    def __init__(self, path: str, timeout: float = 10.0):
        deadline = time.monotonic() + timeout
        while True:
            try:
                self._sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self._sock.settimeout(timeout)
                self._sock.connect(path)
                break
            except OSError:
                self._sock.close()
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        self._pending = b""

    def command(self, line: str) -> str:
        self._sock.sendall(line.encode("utf-8") + b"\n")
        while b"\n" not in self._pending:
            data = self._sock.recv(65536)
            if not data:
                raise ConnectionError("the docked player's control socket closed")
            self._pending += data
        answer, _, self._pending = self._pending.partition(b"\n")
        return answer.decode("utf-8", errors="replace")

    def status(self) -> dict:
        """The status line as a dict of its key=value fields (texts unquoted)."""
        answer = self.command("status")
        if not answer.startswith("ok "):
            raise RuntimeError(answer)
        fields = {}
        rest = answer[3:]
        while rest:
            key, _, rest = rest.partition("=")
            if rest.startswith('"'):
                value, i = "", 1
                while i < len(rest) and rest[i] != '"':
                    if rest[i] == "\\":
                        i += 1
                    value += rest[i]
                    i += 1
                rest = rest[i + 2:]
            else:
                value, _, rest = rest.partition(" ")
            fields[key.strip()] = value
        return fields

    def close(self) -> None:
        self._sock.close()


def main(argv=None) -> int:
    argv = sys.argv[1:] if argv is None else argv
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    control = DockControl(argv[0])
    answer = control.command(" ".join(argv[1:]))
    print(answer)
    return 0 if answer.startswith("ok") else 1


if __name__ == "__main__":
    sys.exit(main())
