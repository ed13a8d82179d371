"""The MCU's FM/AM tuner, played well enough for the head unit's tuner screen.

The head unit sends tuner commands as key requests (command 12, codes 0..25 with a 32-bit value) and
learns the result from radio-information reports (144), whose first data byte tells the kind:
0 status, 1 frequency list, 2 PS name and programme type, 3 radio text. The tuner here tunes over a
small table of made-up stations, stores and recalls presets, seeks, auto-stores and switches the PS
display; every change is reported the way the firmware reports it: the changed kinds, status last
but the texts of a newly tuned station after it.

Frequencies are words: FM in units of 10 kHz (8750 = 87.50 MHz), AM in kHz.
"""

import threading
from dataclasses import dataclass

FM_BANDS = (0, 1, 2)
AM_BANDS = (3, 4)
BANDS = 5

# Tuner status bits (status payload D7).
SEEK_UP, SEEK_DOWN, PRESET_SCAN, AUTO_STORE, STEREO, LOCAL = (1 << b for b in range(6))
# RDS status bits (D8) and switch bits (D9), RDS info bits (D10).
RDS_TA_INFO, RDS_STATION, RDS_RBDS, RDS_EWS, RDS_TP = 1 << 1, 1 << 4, 1 << 5, 1 << 6, 1 << 7
RDS_ON = 1 << 4
PS_DISPLAY, EON_INFO = 1 << 0, 1 << 1

# Tuner commands (key request codes).
CMD_BAND, CMD_UP, CMD_DOWN, CMD_SEEK_UP, CMD_SEEK_DOWN = 0, 1, 2, 3, 4
CMD_AUTO_STORE, CMD_FREQUENCY, CMD_STORE, CMD_RECALL = 5, 7, 9, 10
CMD_PRESET_SCAN, CMD_PS_DISPLAY = 12, 25
COMMANDS = range(26)


@dataclass(frozen=True)
class BandRange:
    low: int
    high: int
    step: int


def _fm(low_khz: int, high_khz: int, step_khz: int) -> BandRange:
    return BandRange(low_khz // 10, high_khz // 10, step_khz // 10)


# Tuner areas 0..5 (settings group 5): the range of each band 0..4, in frequency words.
AREAS = {
    0: [_fm(87500, 107900, 100)] * 3 + [BandRange(530, 1710, 10)] * 2,
    1: [_fm(87500, 108000, 50)] * 3 + [BandRange(522, 1629, 9)] * 2,
    2: [_fm(76000, 90000, 100)] * 3 + [BandRange(522, 1629, 9)] * 2,
    3: [_fm(87500, 108000, 50)] * 3 + [BandRange(522, 1620, 9)] * 2,
    4: [_fm(87500, 108000, 50)] * 3 + [BandRange(522, 1620, 9), BandRange(144, 288, 3)],
    5: [_fm(87500, 108000, 50)] * 2 + [_fm(65000, 74000, 30)] + [BandRange(522, 1620, 9)] * 2,
}


@dataclass(frozen=True)
class Station:
    am: bool
    freq: int
    signal: int
    ps: bytes = b""  # 8 RDS bytes; empty: no RDS
    pty: int = 0
    text: bytes = b""  # radio text, RDS bytes
    tp: bool = False


# Made-up stations; 0xD7 is an O with diaeresis in the RDS character set.
STATIONS = (
    Station(False, 8810, 40, b"SIM NEWS", 1, b"News on the hour, every hour", tp=True),
    Station(False, 9170, 35, b"SIM ROCK", 11, b"Now playing: The Simulators - Loopback"),
    Station(False, 9620, 28, b"K\xd7LN FM ", 10, b"Pop non-stop"),
    Station(False, 10050, 45, b"SIM JAZZ", 24, b"Late night jazz with the house band", tp=True),
    Station(False, 10440, 20),  # no RDS
    Station(True, 198, 20),
    Station(True, 612, 30),
    Station(True, 999, 25),
    Station(True, 1206, 18),
)

NO_STATION_SIGNAL = 3


def _default_presets(band: int, rng: BandRange) -> list[int]:
    row = [rng.low] * 7
    on_air = [s.freq for s in STATIONS if s.am == (band in AM_BANDS) and rng.low <= s.freq <= rng.high]
    for i, f in enumerate(on_air[:6]):
        row[1 + i] = f
    row[0] = row[1]
    return row


class Tuner:
    """Tuner state and command handling. `command` answers the payloads (144 data) to report."""

    def __init__(self, area: int = 1):
        self._lock = threading.RLock()
        self.area = 1
        self.freqs: list[list[int]] = []
        self.set_area(area)
        self.band = 0
        self.status = 0
        self.rds_switch = RDS_ON
        self.rds_info = PS_DISPLAY
        self.extra = 0
        self.charset = 1
        # Announcements on the air: a traffic announcement of the tuned station, an alarm (EWS) and
        # a traffic announcement of another network (EON). Only heard while RDS is on.
        self.traffic = False
        self.alarm = False
        self.eon = False
        self.unhandled: list[tuple[int, int]] = []  # commands the model gives no meaning

    # -- state ---------------------------------------------------------------------------------

    def set_area(self, area: int) -> None:
        """A new tuner area (settings group 5) brings new band limits and the area's default
        presets, as after a reset of the tuner; an unknown area changes nothing."""
        with self._lock:
            if area not in AREAS or (self.freqs and area == self.area):
                return
            self.area = area
            self.freqs = [_default_presets(b, AREAS[area][b]) for b in range(BANDS)]

    def band_range(self, band: int | None = None) -> BandRange:
        return AREAS[self.area][self.band if band is None else band]

    @property
    def freq(self) -> int:
        return self.freqs[self.band][0]

    @property
    def preset(self) -> int:
        row = self.freqs[self.band]
        return next((i for i in range(1, 7) if row[i] == row[0]), 0)

    def station(self) -> Station | None:
        am = self.band in AM_BANDS
        return next((s for s in STATIONS if s.am == am and s.freq == self.freq), None)

    def on_air(self, band: int) -> list[Station]:
        rng, am = self.band_range(band), band in AM_BANDS
        return sorted((s for s in STATIONS if s.am == am and rng.low <= s.freq <= rng.high),
                      key=lambda s: s.freq)

    # -- payloads ------------------------------------------------------------------------------

    def status_payload(self) -> bytes:
        with self._lock:
            st = self.station()
            signal = st.signal if st else NO_STATION_SIGNAL
            status = self.status & ~(STEREO | LOCAL)
            if st and not st.am and signal >= 25:
                status |= STEREO
            rds = 0
            info = self.rds_info & ~EON_INFO
            if st and st.ps and self.rds_switch & RDS_ON:
                rds |= RDS_STATION | (RDS_TP if st.tp else 0)
                rds |= (RDS_TA_INFO if self.traffic and st.tp else 0) | (RDS_EWS if self.alarm else 0)
                info |= EON_INFO if self.eon else 0
            if self.area == 0:
                rds |= RDS_RBDS
            return bytes([0, self.band, self.preset, self.freq & 0xFF, self.freq >> 8, signal,
                          status, rds, self.rds_switch, info, self.extra])

    def freq_list_payload(self) -> bytes:
        with self._lock:
            out = bytearray([1])
            for row in self.freqs:
                for f in row:
                    out += bytes([f & 0xFF, f >> 8])
            return bytes(out)

    def ps_payload(self) -> bytes:
        with self._lock:
            st = self.station()
            rds = st is not None and bool(st.ps) and bool(self.rds_switch & RDS_ON)
            ps = st.ps.ljust(8, b" ")[:8] if rds else bytes(8)
            return bytes([2]) + ps + bytes([0, st.pty if rds else 0, 0, self.charset])

    def text_payload(self) -> bytes:
        with self._lock:
            st = self.station()
            rds = st is not None and bool(st.ps) and bool(self.rds_switch & RDS_ON)
            text = st.text[:64] if rds else b""
            return bytes([3]) + text.ljust(64, b"\0")

    def all_payloads(self) -> list[bytes]:
        return [self.freq_list_payload(), self.status_payload(), self.ps_payload(),
                self.text_payload()]

    def payload(self, kind: int) -> bytes:
        """The answer to a radio-information request (15) for one kind."""
        makers = (self.status_payload, self.freq_list_payload, self.ps_payload, self.text_payload)
        return makers[kind]() if 0 <= kind < len(makers) else bytes([kind])

    def announce(self, traffic: bool | None = None, alarm: bool | None = None,
                 eon: bool | None = None) -> list[bytes]:
        """Starts or ends announcements on the air (None leaves one as it is); answers the status
        payload to report. A traffic announcement is heard on a traffic-programme station only."""
        with self._lock:
            if traffic is not None:
                self.traffic = traffic
            if alarm is not None:
                self.alarm = alarm
            if eon is not None:
                self.eon = eon
            return [self.status_payload()]

    # -- commands ------------------------------------------------------------------------------

    def _tuned(self) -> list[bytes]:
        return [self.status_payload(), self.ps_payload(), self.text_payload()]

    def _tune(self, freq: int) -> list[bytes]:
        self.freqs[self.band][0] = freq
        return self._tuned()

    def _step(self, direction: int) -> list[bytes]:
        rng = self.band_range()
        f = self.freq + direction * rng.step
        if f > rng.high:
            f = rng.low
        elif f < rng.low:
            f = rng.high
        return self._tune(f)

    def _stop_running(self) -> bool:
        if self.status & (SEEK_UP | SEEK_DOWN | AUTO_STORE | PRESET_SCAN):
            self.status &= ~(SEEK_UP | SEEK_DOWN | AUTO_STORE | PRESET_SCAN)
            return True
        return False

    def start_seek(self, direction: int) -> list[bytes]:
        bit = SEEK_UP if direction > 0 else SEEK_DOWN
        with self._lock:
            if self.status & bit:  # the same command again stops the seek where it is
                self.status &= ~bit
                return [self.status_payload()]
            self._stop_running()
            self.status |= bit
            return [self.status_payload()]

    def finish_seek(self) -> list[bytes]:
        """Lands a running seek on the next station (or back where it started when none is on air)."""
        with self._lock:
            if not self.status & (SEEK_UP | SEEK_DOWN):
                return []
            up = bool(self.status & SEEK_UP)
            self.status &= ~(SEEK_UP | SEEK_DOWN)
            freqs = [s.freq for s in self.on_air(self.band)]
            ahead = [f for f in freqs if (f > self.freq if up else f < self.freq)]
            if ahead:
                target = ahead[0] if up else ahead[-1]
            elif freqs:
                target = freqs[0] if up else freqs[-1]  # wrap round the band
            else:
                target = self.freq
            return self._tune(target)

    def start_auto_store(self) -> list[bytes]:
        with self._lock:
            if self.status & AUTO_STORE:
                self.status &= ~AUTO_STORE
                return [self.status_payload()]
            self._stop_running()
            self.status |= AUTO_STORE
            return [self.status_payload()]

    def finish_auto_store(self) -> list[bytes]:
        """Stores the strongest stations of the band as presets 1..6 and tunes to preset 1."""
        with self._lock:
            if not self.status & AUTO_STORE:
                return []
            self.status &= ~AUTO_STORE
            best = sorted(self.on_air(self.band), key=lambda s: -s.signal)[:6]
            picked = sorted(s.freq for s in best)
            row = self.freqs[self.band]
            for i in range(6):
                row[1 + i] = picked[i] if i < len(picked) else self.band_range().low
            row[0] = row[1]
            return [self.freq_list_payload()] + self._tuned()

    def _band(self, value: int) -> list[bytes]:
        if not 0 <= value < BANDS:
            return []
        self._stop_running()
        self.band = value
        return self._tuned()

    def _up_down(self, direction: int) -> list[bytes]:
        self._stop_running()
        return self._step(direction)

    def _frequency(self, value: int) -> list[bytes]:
        rng = self.band_range()
        if not rng.low <= value <= rng.high:
            return []
        self._stop_running()
        return self._tune(value)

    def _store(self, index: int) -> list[bytes]:
        if not 0 <= index <= 5:
            return []
        self.freqs[self.band][1 + index] = self.freq
        return [self.freq_list_payload(), self.status_payload()]

    def _recall(self, index: int) -> list[bytes]:
        if not 0 <= index <= 5:
            return []
        self._stop_running()
        return self._tune(self.freqs[self.band][1 + index])

    def _preset_scan(self, _value: int) -> list[bytes]:
        self.status ^= PRESET_SCAN
        return [self.status_payload()]

    def _ps_display(self, value: int) -> list[bytes]:
        self.rds_info = (self.rds_info | PS_DISPLAY) if value else (self.rds_info & ~PS_DISPLAY)
        return [self.status_payload()]

    _COMMANDS = {
        CMD_BAND: _band,
        CMD_UP: lambda self, _v: self._up_down(1),
        CMD_DOWN: lambda self, _v: self._up_down(-1),
        CMD_SEEK_UP: lambda self, _v: self.start_seek(1),
        CMD_SEEK_DOWN: lambda self, _v: self.start_seek(-1),
        CMD_AUTO_STORE: lambda self, _v: self.start_auto_store(),
        CMD_FREQUENCY: _frequency,
        CMD_STORE: _store,
        CMD_RECALL: _recall,
        CMD_PRESET_SCAN: _preset_scan,
        CMD_PS_DISPLAY: _ps_display,
    }

    def command(self, code: int, value: int) -> list[bytes]:
        """Applies one tuner command; answers the payloads to report at once. Seek and auto store
        only start here; `finish_seek` / `finish_auto_store` end them (the simulator calls them
        after a short while, as the firmware reports the end of a search). Codes the model gives
        no meaning are noted in `unhandled` and change nothing."""
        with self._lock:
            handler = self._COMMANDS.get(code)
            if handler is None:
                self.unhandled.append((code, value))
                return []
            return handler(self, value)
