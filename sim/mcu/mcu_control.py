#!/usr/bin/env python3
"""Control socket of the standalone simulated MCU, and a small client for it.

One command per line, one answer: "ok [TEXT]" or "error TEXT" ("frames" prints "frame ..." lines
before its "ok"). Numbers are decimal or 0x hex. Only processes of the simulator's own user may
connect; the socket file is created readable and writable by its owner only.

    python3 sim/mcu/mcu_control.py SOCKET key 20 0       # one command from the shell
"""

import os
import socket
import struct
import sys
import threading

HELP = """commands:
  send CMD [BYTE ...]        any frame (a report by id and data bytes)
  raw BYTE ...               bytes as they are
  key CODE [STATE [DATA [ORIGIN]]]   key report 141 (state 0 single press, 1 pressed, 2 released)
  ignition|reverse|parking|night|ampwarn 0|1   change a device bit and report 132
  device                     report the device status (132)
  source FRONT [REAR]        source report 135
  volume N                   set the volume and report audio group 0 (138)
  audio GROUP                audio report 138
  settings                   settings report 154
  tuner [KIND ...]           radio-information reports 144 (all kinds when none is given)
  autodim LEVEL              report 161
  swc EVENT                  report 165
  silence | resume           stop / go on answering requests
  drop CMD [COUNT]           leave the next COUNT requests CMD unanswered
  frames [N]                 the last N (20) frames received
  clear                      forget the received and sent frames
  help"""


def _ints(args) -> list[int]:
    return [int(a, 0) for a in args]


def _bytes(args) -> bytes:
    return bytes(_ints(args))


def _flag(args) -> bool:
    (value,) = _ints(args)
    return bool(value)


class ControlServer:
    """Serves the control commands on a Unix socket, one thread per connection."""

    def __init__(self, mcu, path: str):
        self._mcu = mcu
        self._path = path
        self._stop = threading.Event()
        self._threads: list[threading.Thread] = []
        self._sock: socket.socket | None = None
        self._commands = {
            "send": lambda a: mcu.send(int(a[0], 0), _bytes(a[1:])),
            "raw": lambda a: mcu.send_raw(_bytes(a)),
            "key": lambda a: mcu.key(*_ints(a)),
            "ignition": lambda a: mcu.set_ignition(_flag(a)),
            "reverse": lambda a: mcu.set_reverse(_flag(a)),
            "parking": lambda a: mcu.set_parking(_flag(a)),
            "night": lambda a: mcu.set_illumination(_flag(a)),
            "ampwarn": lambda a: mcu.set_amp_warning(_flag(a)),
            "device": lambda a: mcu.report_device_status(),
            "source": lambda a: mcu.report_source(*_ints(a)),
            "volume": lambda a: mcu.set_volume(*_ints(a)),
            "audio": lambda a: mcu.report_audio(*_ints(a)),
            "settings": lambda a: mcu.report_settings(),
            "tuner": lambda a: mcu.report_tuner(_ints(a)) if a else mcu.report_tuner(),
            "autodim": lambda a: mcu.report_autodim(*_ints(a)),
            "swc": lambda a: mcu.report_swc(*_ints(a)),
            "silence": lambda a: mcu.silence(),
            "resume": lambda a: mcu.resume(),
            "drop": lambda a: mcu.drop_answers(*_ints(a)),
            "clear": lambda a: mcu.clear(),
        }

    def start(self) -> None:
        if os.path.exists(self._path):
            os.unlink(self._path)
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
        for th in self._threads:
            th.join()
        if self._sock:
            self._sock.close()
        if os.path.exists(self._path):
            os.unlink(self._path)

    def _spawn(self, body, *args) -> None:
        th = threading.Thread(target=body, args=args, daemon=True)
        th.start()
        self._threads.append(th)

    def _accept_loop(self) -> None:
        while not self._stop.is_set():
            try:
                conn, _ = self._sock.accept()
            except (socket.timeout, OSError):
                continue
            creds = conn.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
            _, uid, _ = struct.unpack("3i", creds)
            if uid not in (os.getuid(), 0):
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
                    reply = self.execute(line.decode("utf-8", "replace"))
                    try:
                        conn.sendall(reply.encode() + b"\n")
                    except OSError:
                        return

    def execute(self, line: str) -> str:
        words = line.split()
        if not words:
            return "error empty command"
        name, args = words[0], words[1:]
        if name == "help":
            return HELP + "\nok"
        if name == "frames":
            count = int(args[0], 0) if args else 20
            shown = self._mcu.frames()[-count:] if count > 0 else []
            return "".join(f"frame {f.t:.3f} {f}\n" for f in shown) + f"ok {len(shown)}"
        command = self._commands.get(name)
        if command is None:
            return f"error unknown command '{name}' (try help)"
        try:
            command(args)
        except (ValueError, TypeError, IndexError) as err:
            return f"error {name}: {err}"
        return "ok"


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


def main(argv) -> int:
    if len(argv) < 3:
        print(f"usage: {argv[0]} SOCKET COMMAND [ARG ...]\n{HELP}", file=sys.stderr)
        return 2
    reply = request(argv[1], " ".join(argv[2:]))
    print(reply)
    return 0 if reply.rsplit("\n", 1)[-1].startswith("ok") else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
