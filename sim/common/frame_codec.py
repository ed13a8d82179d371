"""The frame kinds of the head unit's serial lines, as the peer at the other end sees them.

    MCU       5A A5 LEN CMD DATA CHK        MCU and MPEG decoder lines. LEN counts LEN, CMD and
                                            DATA (2 without data, never 0); CHK makes the 8-bit
                                            sum of LEN..CHK zero.
    LENGTH16  5A A5 EH EL PAYLOAD CH CL 0A  E (big-endian) counts the payload and the two check
                                            bytes; the check is the 16-bit sum of the payload;
                                            the frame is E + 5 bytes, more than 7.
    DVBT      01 88 CODE N DATA 03 00 00    N data bytes, no checksum.

Written on its own, without looking at the head unit's codec, so that a mistake on either side
shows up as a frame the other side refuses.

    raw = MCU.build(0x81, b"\\x00")           # 5A A5 03 81 00 7C
    reader = FrameReader(MCU)
    for frame in reader.feed(chunk):          # Frame(cmd, data, ok, raw)
        ...
"""

from dataclasses import dataclass


@dataclass(frozen=True)
class Frame:
    """One frame taken off the line. `ok` is false for a frame whose check bytes or trailer did
    not add up; `cmd` is None for kinds without a command byte (LENGTH16)."""

    cmd: int | None
    data: bytes
    ok: bool = True
    raw: bytes = b""
    label: str = "cmd"

    def __str__(self) -> str:
        head = f"{self.label} {self.cmd} " if self.cmd is not None else ""
        text = f"{head}[{self.data.hex(' ')}]"
        return text if self.ok else f"{text} BAD CHECK (raw {self.raw.hex(' ')})"


def _byte(value: int, what: str) -> int:
    if not 0 <= value <= 0xFF:
        raise ValueError(f"{what} {value} is not a byte")
    return value


class FrameKind:
    """What a reader needs of a kind: the header, how many bytes tell the frame's length, the
    length itself, and whether a whole frame checks out."""

    name = ""
    label = "cmd"  # what the byte that tells frames apart is called in logs
    header = b""
    length_bytes = 0  # bytes from the frame start needed before total() can answer

    def total(self, head: bytes) -> int | None:
        """The frame's whole length from its first length_bytes bytes; None when no frame can
        start like this."""
        raise NotImplementedError

    def decode(self, raw: bytes) -> Frame:
        """The frame in raw (exactly total() bytes), ok or not."""
        raise NotImplementedError


class McuKind(FrameKind):
    name = "mcu"
    header = b"\x5a\xa5"
    length_bytes = 3
    max_data = 253  # LEN is one byte and counts itself and CMD

    @staticmethod
    def checksum(body: bytes) -> int:
        """CHK for the bytes LEN, CMD, DATA."""
        return (-sum(body)) & 0xFF

    def build(self, cmd: int, data: bytes = b"") -> bytes:
        _byte(cmd, "command id")
        data = bytes(data)
        if len(data) > self.max_data:
            raise ValueError(f"{len(data)} data bytes do not fit one frame")
        body = bytes([len(data) + 2, cmd]) + data
        return self.header + body + bytes([self.checksum(body)])

    def total(self, head: bytes) -> int | None:
        length = head[2]
        # LEN 0 is never a frame and LEN 1 would have no command byte.
        return length + 3 if length >= 2 else None

    def decode(self, raw: bytes) -> Frame:
        body = raw[2:-1]
        ok = (sum(body) + raw[-1]) & 0xFF == 0
        return Frame(body[1], bytes(body[2:]), ok, bytes(raw))


class Length16Kind(FrameKind):
    name = "length16"
    label = "payload"
    header = b"\x5a\xa5"
    length_bytes = 4
    trailer = 0x0A
    max_payload = 0xFFFF - 2

    @staticmethod
    def checksum(payload: bytes) -> int:
        return sum(payload) & 0xFFFF

    def build(self, payload: bytes) -> bytes:
        payload = bytes(payload)
        if not 1 <= len(payload) <= self.max_payload:
            raise ValueError(f"a payload of {len(payload)} bytes does not fit one frame")
        e = len(payload) + 2
        check = self.checksum(payload)
        return (self.header + bytes([e >> 8, e & 0xFF]) + payload
                + bytes([check >> 8, check & 0xFF, self.trailer]))

    def total(self, head: bytes) -> int | None:
        size = (head[2] << 8 | head[3]) + 5
        return size if size > 7 else None

    def decode(self, raw: bytes) -> Frame:
        payload = bytes(raw[4:-3])
        ok = raw[-3] << 8 | raw[-2] == self.checksum(payload) and raw[-1] == self.trailer
        return Frame(None, payload, ok, bytes(raw))


class DvbtKind(FrameKind):
    name = "dvbt"
    label = "code"
    header = b"\x01\x88"
    length_bytes = 4
    trailer = b"\x03\x00\x00"

    def build(self, code: int, data: bytes = b"") -> bytes:
        _byte(code, "code")
        data = bytes(data)
        if len(data) > 0xFF:
            raise ValueError(f"{len(data)} data bytes do not fit one frame")
        return self.header + bytes([code, len(data)]) + data + self.trailer

    def total(self, head: bytes) -> int | None:
        return head[3] + 7

    def decode(self, raw: bytes) -> Frame:
        return Frame(raw[2], bytes(raw[4:-3]), raw[-3:] == self.trailer, bytes(raw), self.label)


MCU = McuKind()
LENGTH16 = Length16Kind()
DVBT = DvbtKind()
KINDS = {k.name: k for k in (MCU, LENGTH16, DVBT)}


class FrameReader:
    """Reassembles frames of one kind from a byte stream that may split, join or garble them.

    A header is only believed when the frame it announces checks out; a failed frame is reported
    once (as not ok) and the search goes on one byte after its header, so that a real frame
    hidden behind a stray header is still found. Bytes before a header are skipped. A header that
    announces more than `limit` bytes is skipped too, so the reader never holds more than that.
    """

    def __init__(self, kind: FrameKind = MCU, limit: int = 4096):
        self.kind = kind
        self._buf = bytearray()
        self._limit = limit

    def feed(self, chunk: bytes) -> list[Frame]:
        kind, header = self.kind, self.kind.header
        self._buf += chunk
        frames: list[Frame] = []
        while True:
            start = self._buf.find(header)
            if start < 0:
                # Keep a trailing first header byte: the next chunk may bring the second.
                keep = 1 if self._buf[-1:] == header[:1] else 0
                del self._buf[: len(self._buf) - keep]
                break
            del self._buf[:start]
            if len(self._buf) < kind.length_bytes:
                break
            total = kind.total(bytes(self._buf[: kind.length_bytes]))
            if total is None or total > self._limit:
                del self._buf[:1]
                continue
            if len(self._buf) < total:
                break
            frame = kind.decode(bytes(self._buf[:total]))
            frames.append(frame)
            del self._buf[: total if frame.ok else 1]
        return frames

    def pending(self) -> bytes:
        """Bytes held back waiting for the rest of a frame."""
        return bytes(self._buf)
