"""Frames of the DVB-T module line, both ways: 01 KIND CODE N DATA 03 00 00 (N data bytes, no
checksum). KIND is 88 for keys and settings and for every frame of the module, 89 for the head
unit's information requests. Values of two or four bytes are big-endian.

Written from the line's frame rules on its own, not from the head unit's codec.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "common"))

from frame_codec import Frame, FrameKind  # noqa: E402

SETTING = 0x88
REQUEST = 0x89
TRAILER = b"\x03\x00\x00"


class DvbtLineKind(FrameKind):
    """Either kind of frame; a frame read is Frame(code, data, ok, raw) and raw[1] tells the kind."""

    name = "dvbt-line"
    label = "code"
    header = b"\x01"
    length_bytes = 4

    def build(self, code: int, data: bytes = b"", kind: int = SETTING) -> bytes:
        data = bytes(data)
        if not 0 <= code <= 0xFF or len(data) > 0xFF:
            raise ValueError(f"code {code} with {len(data)} data bytes is not a frame")
        return bytes([0x01, kind, code, len(data)]) + data + TRAILER

    def total(self, head: bytes) -> int | None:
        return head[3] + 7 if head[1] in (SETTING, REQUEST) else None

    def decode(self, raw: bytes) -> Frame:
        return Frame(raw[2], bytes(raw[4:-3]), raw[-3:] == TRAILER, bytes(raw), self.label)


LINE = DvbtLineKind()


def word(value: int) -> bytes:
    return bytes([(value >> 8) & 0xFF, value & 0xFF])


def name_words(name: str, chars: int = 16) -> bytes:
    """A name as `chars` big-endian UTF-16 words, cut or padded with zeros."""
    units = name.encode("utf-16-be")[: 2 * chars]
    return units + bytes(2 * chars - len(units))
