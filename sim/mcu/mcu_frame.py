"""MCU link frames as the MCU's firmware sees them: 5A A5 LEN CMD DATA CHK.

LEN counts LEN, CMD and DATA (so a frame without data has LEN 2, and LEN is never 0); CHK makes the
8-bit sum of LEN..CHK zero. Written on its own, without looking at the head unit's codec, so that a
mistake on either side shows up as a frame the other side refuses.
"""

from dataclasses import dataclass

HEADER = b"\x5a\xa5"
MAX_DATA = 253  # LEN is one byte and counts itself and CMD


def checksum(body: bytes) -> int:
    """CHK for the bytes LEN, CMD, DATA."""
    return (-sum(body)) & 0xFF


def build_frame(cmd: int, data: bytes = b"") -> bytes:
    if not 0 <= cmd <= 0xFF:
        raise ValueError(f"command id {cmd} is not a byte")
    data = bytes(data)
    if len(data) > MAX_DATA:
        raise ValueError(f"{len(data)} data bytes do not fit one frame")
    body = bytes([len(data) + 2, cmd]) + data
    return HEADER + body + bytes([checksum(body)])


@dataclass(frozen=True)
class Frame:
    """One frame taken off the line. `ok` is false for a frame whose checksum did not add up."""

    cmd: int
    data: bytes
    ok: bool = True
    raw: bytes = b""

    def __str__(self) -> str:
        text = f"cmd {self.cmd} [{self.data.hex(' ')}]"
        return text if self.ok else f"{text} BAD CHECKSUM (raw {self.raw.hex(' ')})"


class FrameReader:
    """Reassembles frames from a byte stream that may split, join or garble them.

    A header is only believed when its LEN is non-zero and the frame it announces checks out; a
    failed frame is reported once (as not ok) and the search goes on one byte after its header, so
    that a real frame hidden behind a stray 5A A5 is still found.
    """

    def __init__(self, limit: int = 4096):
        self._buf = bytearray()
        self._limit = limit

    def feed(self, chunk: bytes) -> list[Frame]:
        self._buf += chunk
        frames: list[Frame] = []
        while True:
            start = self._buf.find(HEADER)
            if start < 0:
                # Keep a trailing 5A: the next chunk may begin with A5.
                keep = 1 if self._buf[-1:] == HEADER[:1] else 0
                del self._buf[: len(self._buf) - keep]
                break
            del self._buf[:start]
            if len(self._buf) < 3:
                break
            length = self._buf[2]
            if length < 2:
                # LEN 0 is never a frame and LEN 1 would have no command byte.
                del self._buf[:1]
                continue
            total = length + 3
            if len(self._buf) < total:
                if len(self._buf) > self._limit:
                    del self._buf[:1]  # a header that announces more than we will ever hold
                    continue
                break
            raw = bytes(self._buf[:total])
            body = raw[2:-1]
            if (sum(body) + raw[-1]) & 0xFF == 0:
                frames.append(Frame(body[1], body[2:], True, raw))
                del self._buf[:total]
            else:
                frames.append(Frame(body[1], body[2:], False, raw))
                del self._buf[:1]
        return frames

    def pending(self) -> bytes:
        """Bytes held back waiting for the rest of a frame."""
        return bytes(self._buf)
