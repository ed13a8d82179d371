"""The common body of a simulated peer on a serial line: the pseudo-terminal, a receive thread that
reassembles frames of the peer's kind, a send thread with a queue of timed frames, the log of what
was received and sent, and waiting for a frame.

    class MyPeer(SerialPeer):
        def __init__(self, **kw):
            super().__init__(MCU, name="my-peer", **kw)

        def on_frame(self, frame):                   # receive thread, every frame (ok or not)
            if frame.ok and frame.cmd == 1:
                self.send_raw(MCU.build(0x81, frame.data), delay=0.01)

    with MyPeer(log=sys.stderr) as peer:             # peer.pty_path is what the head unit opens
        peer.wait_frame(1, b"\\x00")
"""

import heapq
import itertools
import signal
import threading
import time
from dataclasses import dataclass
from typing import Callable

from frame_codec import Frame, FrameKind, FrameReader
from pseudo_terminal import PseudoTerminal

WRITE_GIVE_UP = 2.0  # seconds a frame may wait for room on the line before it is dropped


@dataclass(frozen=True)
class Received:
    """A frame the head unit sent, with the monotonic time it arrived."""

    t: float
    cmd: int | None
    data: bytes
    ok: bool
    raw: bytes
    label: str = "cmd"

    def __str__(self) -> str:
        return str(Frame(self.cmd, self.data, self.ok, self.raw, self.label))


class FrameTimeout(AssertionError):
    pass


class SerialPeer:
    """Thread-safe; every public method may be called from any thread."""

    def __init__(self, kind: FrameKind, name: str = "peer", log=None):
        self.kind = kind
        self.name = name
        self.line = PseudoTerminal()
        self.pty_path = ""
        self._log_stream = log
        self._cond = threading.Condition()
        self._received: list[Received] = []
        self._sent: list[tuple[float, Frame]] = []
        self._outbox: list = []
        self._seq = itertools.count()
        self._stop = threading.Event()
        self._threads: list[threading.Thread] = []
        self._t0 = time.monotonic()
        self._baud = 0
        self._rx_free = 0.0
        # The pacing's clock and wait (tests put a fake clock in their place).
        self._now: Callable[[], float] = time.monotonic
        self._wait: Callable[[float], object] = self._stop.wait

    # -- what a peer fills in ------------------------------------------------------------------

    def on_frame(self, frame: Frame) -> None:
        """Called on the receive thread for every frame taken off the line, after it is logged."""

    # -- lifecycle -----------------------------------------------------------------------------

    def start(self) -> str:
        """Opens the pty and starts serving; answers the path the head unit opens."""
        self.pty_path = self.line.open()
        self._stop.clear()
        self._t0 = time.monotonic()
        for body, suffix in ((self._read_loop, "rx"), (self._write_loop, "tx")):
            th = threading.Thread(target=body, name=f"{self.name}-{suffix}", daemon=True)
            th.start()
            self._threads.append(th)
        self.log(f"serving on {self.pty_path}")
        return self.pty_path

    def stop(self) -> None:
        self._stop.set()
        with self._cond:
            self._cond.notify_all()
        for th in self._threads:
            th.join()
        self._threads.clear()
        self.line.close()

    @property
    def stopping(self) -> bool:
        return self._stop.is_set()

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    # -- line speed ----------------------------------------------------------------------------

    def pace(self, baud: int) -> None:
        """Paces the line both ways as a serial line of `baud` with 10 bits a byte: what the head unit
        writes is taken no faster, what this peer writes goes out no faster; 0 takes the pty's own
        speed again."""
        with self._cond:
            self._baud = max(0, int(baud))
            self._rx_free = 0.0

    def _byte_time(self, count: int) -> float:
        with self._cond:
            return count * 10 / self._baud if self._baud else 0.0

    # -- sending -------------------------------------------------------------------------------

    def send_raw(self, raw: bytes, delay: float = 0.0) -> None:
        """Writes bytes as they are (whole, split, joined or broken frames) after `delay` s."""
        self._push(delay, bytes(raw))

    def call_later(self, delay: float, step: Callable[[], None]) -> None:
        """Runs step on the send thread after `delay` s (a seek that lands later sends from it);
        steps and frames go out in the order they fall due."""
        self._push(delay, step)

    def _push(self, delay: float, item) -> None:
        with self._cond:
            heapq.heappush(self._outbox, (time.monotonic() + delay, next(self._seq), item))
            self._cond.notify_all()

    # -- inspection ----------------------------------------------------------------------------

    def mark(self) -> int:
        """Position in the received log; pass it as `since` to look only at later frames."""
        with self._cond:
            return len(self._received)

    def frames(self, cmd: int | None = None, since: int = 0) -> list[Received]:
        with self._cond:
            return [f for f in self._received[since:] if cmd is None or f.cmd == cmd]

    def sent(self, cmd: int | None = None) -> list[Frame]:
        with self._cond:
            return [f for _, f in self._sent if cmd is None or f.cmd == cmd]

    def clear(self) -> None:
        with self._cond:
            self._received.clear()
            self._sent.clear()

    def wait_frame(self, cmd: int | None, data: bytes | None = None, *, prefix: bool = False,
                   since: int = 0, timeout: float = 2.0,
                   match: Callable[[Received], bool] | None = None) -> Received:
        """Waits for a good frame with this command (and data, exactly or as a prefix) received at
        or after position `since`; raises FrameTimeout naming what did arrive."""

        def fits(f: Received) -> bool:
            if not f.ok or f.cmd != cmd:
                return False
            if data is not None and not (f.data.startswith(data) if prefix else f.data == bytes(data)):
                return False
            return match is None or match(f)

        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                for f in self._received[since:]:
                    if fits(f):
                        return f
                left = deadline - time.monotonic()
                if left <= 0 or self._stop.is_set():
                    seen = ", ".join(str(f) for f in self._received[since:][-12:]) or "nothing"
                    want = f"{self.kind.label} {cmd}" + (
                        f" data {bytes(data).hex(' ')}" if data is not None else "")
                    raise FrameTimeout(f"no frame with {want} within {timeout} s; received: {seen}")
                self._cond.wait(left)

    def log(self, text: str) -> None:
        if self._log_stream is not None:
            print(f"{time.monotonic() - self._t0:9.3f} {text}", file=self._log_stream, flush=True)

    # -- line ----------------------------------------------------------------------------------

    def _write_loop(self) -> None:
        while not self._stop.is_set():
            with self._cond:
                if not self._outbox:
                    self._cond.wait(0.1)
                    continue
                due, _, item = self._outbox[0]
                left = due - time.monotonic()
                if left > 0:
                    self._cond.wait(left)
                    continue
                heapq.heappop(self._outbox)
            if callable(item):
                item()
            else:
                self._write(item)

    def _write(self, raw: bytes) -> None:
        # Recorded before the write, so that whoever reads the answer off the line already finds it
        # among the sent frames; taken back when the line would not take it.
        frames = FrameReader(self.kind).feed(raw)
        entries = [(time.monotonic(), f) for f in frames if f.ok]
        with self._cond:
            self._sent.extend(entries)
        start = self._now()
        if not self.line.write(raw, WRITE_GIVE_UP, self._stop):
            with self._cond:
                for entry in entries:
                    self._sent.remove(entry)
            if not self._stop.is_set():
                self.log(f"tx dropped, nobody reads the line: {raw.hex(' ')}")
            return
        if frames and b"".join(f.raw for f in frames if f.ok) == raw:
            for f in frames:
                self.log(f"tx {f}")
        else:
            self.log(f"tx raw {raw.hex(' ')}")
        # A paced line is busy until the last bit is out; the next write waits for it.
        left = start + self._byte_time(len(raw)) - self._now()
        if left > 0:
            self._wait(left)

    def _read_loop(self) -> None:
        reader = FrameReader(self.kind)
        while not self._stop.is_set():
            chunk = self.line.read(0.05)
            if chunk and self._byte_time(1):
                # The bytes arrive one after another at the line's speed: a frame is whole only then.
                now = self._now()
                self._rx_free = max(now, self._rx_free) + self._byte_time(len(chunk))
                if self._rx_free > now:
                    self._wait(self._rx_free - now)
            for frame in reader.feed(chunk) if chunk else ():
                record = Received(time.monotonic(), frame.cmd, frame.data, frame.ok, frame.raw,
                                  frame.label)
                self.log(f"rx {frame}")  # before waiters see the frame, so its log line is there
                with self._cond:
                    self._received.append(record)
                    self._cond.notify_all()
                self.on_frame(frame)


def serve_standalone(peer, control=None) -> int:
    """The body of a peer run as its own program (any peer with start(), answering its pty path, and
    stop()): starts it and, when `control` is given, the control
    server that control(peer) makes; prints "pty PATH" once it serves (what tools/run waits for) and
    serves until SIGINT or SIGTERM, then stops both."""
    done = threading.Event()
    for sig in (signal.SIGINT, signal.SIGTERM):
        signal.signal(sig, lambda *_: done.set())
    server = None
    try:
        path = peer.start()
        if control is not None:
            server = control(peer)
            server.start()
        print(f"pty {path}", flush=True)
        while not done.wait(0.2):
            pass
    finally:
        if server is not None:
            server.stop()
        peer.stop()
    return 0
