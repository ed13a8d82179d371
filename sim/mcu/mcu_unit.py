"""What the simulated MCU keeps for the unit: settings groups, clock, device status, audio groups,
version texts and the steering-wheel key table, packed into the answers the head unit asks for.

Everything is held in the wire form (the bytes of each settings group as command 24 carries them),
so that a group the head unit sets comes back byte for byte in the next settings answer.
"""

import datetime
import threading
import time

# Bytes after the group number, per settings group 0..9 (LEN 18, 8, 11, 10, 5, 9, 6, 6, 10, 4).
GROUP_SIZES = (15, 5, 8, 7, 2, 6, 3, 3, 7, 1)

# The 57-byte settings answer (153/154) as runs of (group, first byte B1.., count); group "clock" is
# group 2 B1..B6 taken from the running clock.
SETTINGS_ANSWER_LAYOUT = (
    (3, 1, 1), (4, 1, 1), (5, 1, 6), (6, 1, 3), (7, 1, 1), (7, 2, 1), (8, 1, 5), (1, 1, 5),
    ("clock", 1, 6), (0, 1, 15), (3, 2, 2), (4, 2, 1), (3, 4, 1), (7, 3, 1), (2, 7, 2), (9, 1, 1),
    (3, 5, 3), (8, 6, 2),
)
SETTINGS_ANSWER_SIZE = 57

DEVICE_STATUS_SIZE = 18  # D0..D17 of answer 130 / report 132
VERSION_FIELDS = (8, 16, 16, 16, 16, 8)  # answer 151: six texts, 80 bytes
SWC_TABLE_SIZE = 33  # 16 entries of (learned flag, key code), then one unused byte
SWC_ENTRIES = 16
# Group 3 B4 bit 5: the anti-theft lock is on.
LOCK_BYTE, LOCK_BIT = 3, 0x20
# Init answer D1 bits 0 and 5: the power-up asks the head unit for the lock screen; bits 0 and 4 for
# the first-start language screen.
INIT_LOCKED = 0x21
INIT_FIRST_START = 0x11

# Curve bytes of one EQ record in audio group 1, by audio-processor type.
EQ_CURVE_SIZE = {0: 24, 1: 12, 2: 18}
FILTER_SIZE = {1: 3, 2: 10}
SOURCES = 25  # SourceId 0..24

# Device status bits the helpers name (data byte, bit).
IGNITION = (1, 5)
REVERSE = (1, 0)
PARKING = (1, 1)
ILLUMINATION = (1, 3)
AMP_WARNING = (1, 7)
SD_CARD = (0, 6)
SXM_PRESENT = (0, 4)  # the satellite tuner
# The device status byte of each video input 0 to 5: low nibble the signal, high nibble the format.
VIDEO_INPUT_BYTES = (14, 12, 10, 11, 13, 15)


def _default_groups(area: int) -> list[bytearray]:
    g = [bytearray(n) for n in GROUP_SIZES]
    # Group 0: OSD language "en", DVD languages "en", rating level 8, password 0000, number 0.
    g[0][0:8] = b"enenenen"
    g[0][9] = 8
    # Group 1: Bluetooth pairing code "0000" (BCD).
    # Group 2 carries the clock; B7 B8 (time flags, time item) stay 0.
    # Group 5: tuner area in the low four bits.
    g[5][0] = area & 0x0F
    # Group 6: CT and AF on (byRdsOptions bits 1 and 2 in B1 bits 2 and 3), TA volume 20.
    g[6][0:3] = bytes([0x0C, 20, 0])
    # Group 8: picture brightness, contrast, saturation, items 4 and 5, dimmer day and night.
    g[8][0:7] = bytes([128, 100, 100, 0, 0, 10, 4])
    return g


class UnitState:
    """The MCU's side of the unit. All methods are thread-safe."""

    def __init__(self, asp_type: int = 1, area: int = 1, clock: datetime.datetime | None = None,
                 clock_running: bool = True, volume: int = 15, first_start: bool = False):
        self._lock = threading.RLock()
        self.asp_type = asp_type
        self.init_info = (0, 0)  # init answer D0 and D1; their meaning is the firmware's own
        self.front_source = 0
        self.rear_source = 0
        self.area = area
        self.groups = _default_groups(area)
        # A unit that was never set up asks for the language screen until the head unit reports the
        # start.
        self.first_start = first_start
        self._clock = clock or datetime.datetime(2024, 5, 17, 10, 30)
        self._clock_base = time.monotonic()
        self.clock_running = clock_running
        self.device_status = bytearray(DEVICE_STATUS_SIZE)
        self.set_device_bit(IGNITION, True)
        self.head_unit_status = b""  # the last device status report (command 3) of the head unit
        self.versions = ["MCU1.02", "SIM MCU 2024-05", "TUNER V1.4", "ASP TYPE " + str(asp_type),
                         "SWC V2", "BOOT1.0"]
        self.swc_table = bytearray(SWC_TABLE_SIZE)
        for i, code in enumerate((21, 20, 7, 8)):  # four learned buttons: prev, next and two more
            self.swc_table[2 * i] = 1
            self.swc_table[2 * i + 1] = code
        # The lock screen is asked for from an init answer until the head unit reports the start.
        self.lock_pending = False
        # Audio: group 0 fields, one EQ record per source (mode, gain, curve), filter, speaker.
        self.mute = 0
        self.volume = volume
        self.max_volume = 40
        self.fader_balance = bytearray([24, 24, 24, 24])
        self.fad_item0 = 0
        self.fad_items = bytearray(4)
        self.volume3 = 10
        self.eq_mode = bytearray(SOURCES)
        self.eq_gain = bytearray(SOURCES)
        self.eq_curve = [bytearray(24) for _ in range(SOURCES)]
        self.filter = bytearray(10)
        self.speaker = bytearray(9)
        self.upgrade_blocks: dict[int, bytes] = {}
        self.upgrade_checksum: int | None = None
        self.upgrade_result = 0  # not 0: the check fails whatever the image
        self.upgrade_next = 0
        self.upgrade_keys: list[tuple[int, int]] = []

    def image_checks(self, value: int) -> bool:
        """The blocks taken, checked by the rule of their size: 128-byte blocks end with the 8-bit sum
        of the bytes before it (the value sent); 64-byte blocks are followed by a 16-bit sum, sent
        big-endian and stored little-endian."""
        if not self.upgrade_blocks:
            return False
        image = b"".join(self.upgrade_blocks[i] for i in range(len(self.upgrade_blocks)))
        size = len(self.upgrade_blocks[0])
        if size == 128:
            return sum(image[:-1]) & 0xFF == image[-1] == value
        stored = (value & 0xFF) << 8 | value >> 8
        return sum(image) & 0xFFFF == stored

    # -- clock ---------------------------------------------------------------------------------

    def clock(self) -> datetime.datetime:
        with self._lock:
            if not self.clock_running:
                return self._clock
            return self._clock + datetime.timedelta(seconds=time.monotonic() - self._clock_base)

    def set_clock(self, when: datetime.datetime) -> None:
        with self._lock:
            self._clock = when
            self._clock_base = time.monotonic()

    def clock_bytes(self) -> bytes:
        """hour, minute, year (high byte first), month, day: the order of group 2 and answer 130."""
        c = self.clock()
        return bytes([c.hour, c.minute, c.year >> 8, c.year & 0xFF, c.month, c.day])

    # -- settings groups -----------------------------------------------------------------------

    def group(self, n: int) -> bytes:
        with self._lock:
            if n == 2:
                return self.clock_bytes() + bytes(self.groups[2][6:])
            return bytes(self.groups[n])

    def set_group(self, n: int, data: bytes) -> bool:
        """Takes a settings group as command 24 carries it (after the group number)."""
        if not 0 <= n < len(GROUP_SIZES) or len(data) < GROUP_SIZES[n]:
            return False
        data = bytes(data[: GROUP_SIZES[n]])
        with self._lock:
            self.groups[n][:] = data
            if n == 2:
                year = data[2] << 8 | data[3]
                try:
                    self.set_clock(datetime.datetime(year, data[4], data[5], data[0], data[1]))
                except ValueError:
                    pass  # a date the clock cannot hold: the firmware keeps its time
        return True

    def settings_answer(self) -> bytes:
        with self._lock:
            out = bytearray()
            for group, first, count in SETTINGS_ANSWER_LAYOUT:
                src = self.clock_bytes() if group == "clock" else self.groups[group]
                out += src[first - 1: first - 1 + count]
        assert len(out) == SETTINGS_ANSWER_SIZE
        return bytes(out)

    @property
    def osd_language(self) -> str:
        return self.group(0)[0:2].decode("latin-1")

    @property
    def radio_area(self) -> int:
        return self.group(5)[0] & 0x0F

    # -- device status -------------------------------------------------------------------------

    def set_device_bit(self, where: tuple[int, int], on: bool) -> None:
        byte, bit = where
        with self._lock:
            if on:
                self.device_status[byte] |= 1 << bit
            else:
                self.device_status[byte] &= ~(1 << bit) & 0xFF

    def set_device_kinds(self, front: int, rear: int) -> None:
        """D17: the kind of the device on the front connector (bits 0-2) and the rear (bits 4-6)."""
        with self._lock:
            self.device_status[17] = (front & 7) | (rear & 7) << 4

    def set_video_signal(self, video_input: int, present: bool, video_format: int) -> None:
        if not 0 <= video_input < len(VIDEO_INPUT_BYTES) or not 0 <= video_format <= 15:
            raise ValueError("input 0 to 5, format 0 to 15")
        with self._lock:
            self.device_status[VIDEO_INPUT_BYTES[video_input]] = video_format << 4 | (1 if present else 0)

    def device_status_answer(self) -> bytes:
        with self._lock:
            out = bytearray(self.device_status)
            out[3:9] = self.clock_bytes()
            return bytes(out)

    # -- versions and steering-wheel table -----------------------------------------------------

    def version_answer(self) -> bytes:
        out = bytearray()
        with self._lock:
            for text, size in zip(self.versions, VERSION_FIELDS):
                field = text.encode("ascii")[: size - 1]  # always room for the terminator
                out += field + bytes(size - len(field))
        return bytes(out)

    def lock_on(self) -> bool:
        with self._lock:
            return bool(self.groups[3][LOCK_BYTE] & LOCK_BIT)

    def init_answer(self) -> tuple[int, int]:
        """D0 and D1 of the init answer: a first start asks for the language screen, a start with the
        lock on for the lock screen."""
        with self._lock:
            d0, d1 = self.init_info
            self.lock_pending = self.lock_on()
            if self.first_start:
                d1 |= INIT_FIRST_START
            if self.lock_pending:
                d1 |= INIT_LOCKED
            return d0, d1

    def source_started(self) -> None:
        """The head unit reported the start (5 with 0): neither screen is asked for any more."""
        with self._lock:
            self.lock_pending = False
            self.first_start = False

    def learn_swc(self, entry: int) -> None:
        """A learning step finished: entry (from 1) holds a measured button now."""
        with self._lock:
            if 1 <= entry <= SWC_ENTRIES:
                self.swc_table[2 * (entry - 1)] = 1

    def clear_swc_table(self) -> None:
        with self._lock:
            self.swc_table[:] = bytes(SWC_TABLE_SIZE)

    def set_swc_table(self, data: bytes) -> None:
        with self._lock:
            self.swc_table[:] = bytes(data[:SWC_TABLE_SIZE]).ljust(SWC_TABLE_SIZE, b"\0")

    # -- audio groups --------------------------------------------------------------------------

    def audio_answer(self, group: int) -> bytes:
        """Bytes of answer 137 after the group number."""
        with self._lock:
            if group == 0:
                return bytes([self.mute, self.volume, self.max_volume, *self.fader_balance,
                              self.fad_item0, *self.fad_items, self.volume3])
            if group == 1:
                src = self.front_source if self.front_source < SOURCES else 0
                size = EQ_CURVE_SIZE.get(self.asp_type, 0)
                return bytes([src, self.eq_mode[src]]) + bytes(self.eq_curve[src][:size])
            if group == 2:
                return bytes(self.eq_gain[1:SOURCES])
            if group == 3:
                return bytes(self.filter[: FILTER_SIZE.get(self.asp_type, 0)])
            if group == 4:
                return bytes(self.speaker[3:9] + self.speaker[0:3])
            return b""

    def restore_settings(self) -> None:
        """The firmware's settings restore: every settings group back to its default (the clock
        keeps running)."""
        with self._lock:
            clock = bytes(self.groups[2])
            self.groups = _default_groups(self.area)
            self.groups[2][:] = clock

    def restore_eq(self) -> None:
        """The firmware's EQ restore: every source back to mode 0 and a flat curve."""
        with self._lock:
            self.eq_mode[:] = bytes(SOURCES)
            for curve in self.eq_curve:
                curve[:] = bytes(len(curve))

    def set_filter_type(self, mode: int) -> None:
        """The speaker (filter) mode chosen on the speaker page: filter byte 0."""
        with self._lock:
            self.filter[0] = mode

    def set_audio(self, group: int, data: bytes) -> bool:
        """Takes an audio group as command 8 carries it (after the group number)."""
        data = bytes(data)
        with self._lock:
            if group == 0 and len(data) >= 12:
                self.mute, self.volume = data[0], min(data[1], self.max_volume)
                self.fader_balance[:] = data[2:6]
                self.fad_item0 = data[6]
                self.fad_items[:] = data[7:11]
                self.volume3 = data[11]
            elif group == 1 and len(data) >= 2:
                src = data[0]
                if src >= SOURCES:
                    return False
                size = EQ_CURVE_SIZE.get(self.asp_type, 0)
                self.eq_mode[src] = data[1]
                curve = data[2: 2 + size]
                self.eq_curve[src][: len(curve)] = curve
            elif group == 2 and len(data) >= SOURCES - 1:
                self.eq_gain[1:SOURCES] = data[: SOURCES - 1]
            elif group == 3 and self.asp_type in FILTER_SIZE:
                part = data[: FILTER_SIZE[self.asp_type]]
                self.filter[: len(part)] = part
            elif group == 4 and len(data) >= 9:
                self.speaker[3:9] = data[0:6]
                self.speaker[0:3] = data[6:9]
            else:
                return False
        return True
