"""What the simulated DVB-T module knows: countries with their transponders, the services it found
(channel numbers and names), favourites, languages, zone, signal, the programme guide and versions."""

from dataclasses import dataclass, field

# Module country codes with the number of transponders a scan walks there.
COUNTRIES = {
    227: 6, 80: 7, 73: 6, 106: 8, 200: 6, 219: 5, 173: 4, 83: 5,
    178: 9, 57: 5, 152: 5, 13: 6, 172: 6, 193: 3, 154: 4,
}
LANGUAGES = (122, 149, 136, 200, 401, 442, 163, 361, 74, 385, 345)

# Names of the first services: plain, exactly 16 characters, and beyond Latin-1.
BASE_NAMES = (
    "BBC ONE", "Kinderkanal Plus", "Télé Première", "Россия 1", "ΕΡΤ1", "Das Erste",
    "Sport Extra HD16", "Rai 3", "ČT24", "Polsat", "TVE Internacional", "Canal Sur",
)


@dataclass
class Service:
    channel: int
    name: str
    transponder: int


@dataclass
class DvbtModel:
    country: int = 80
    list_size: int = 12
    services: list[Service] = field(default_factory=list)
    favourites: list[int] = field(default_factory=list)  # channel numbers
    current: int = 1
    audio_language: int = 149
    subtitle_language: int = 149
    menu_language: int = 122
    zone: tuple[int, int] = (1, 2)  # sign, half-hours
    signal: bool = True
    epg_status: int = 0
    epg_events: int = 3
    screen_ratio: int = 0
    versions: tuple[str, str] = ("DVBT-SIM 1.0", "BUILD 0042")
    fail_next_delete: bool = False
    list_byte: int = 0x21

    def __post_init__(self):
        if not self.services:
            self.generate(self.list_size)

    def transponders(self) -> int:
        return COUNTRIES.get(self.country, 6)

    def generate(self, size: int) -> None:
        """size services (0 to 300), numbered from 1, spread over the country's transponders."""
        if not 0 <= size <= 300:
            raise ValueError(f"a list of {size} services is out of range (0 to 300)")
        self.list_size = size
        tps = self.transponders()
        self.services = [
            Service(i + 1, BASE_NAMES[i] if i < len(BASE_NAMES) else f"Service {i + 1}", i % tps)
            for i in range(size)
        ]
        self.favourites = [s.channel for s in self.services[:3]]
        self.current = self.services[0].channel if self.services else 0

    def service(self, channel: int) -> Service | None:
        return next((s for s in self.services if s.channel == channel), None)

    def step(self, up: bool) -> None:
        if not self.services:
            return
        numbers = [s.channel for s in self.services]
        at = numbers.index(self.current) if self.current in numbers else 0
        self.current = numbers[(at + (1 if up else -1)) % len(numbers)]

    def programme(self) -> str:
        """The running event of the current service, or "" while the guide has no events."""
        if self.epg_events <= 0:
            return ""
        s = self.service(self.current)
        return f"Now on {s.name}: event 1 of {self.epg_events}" if s else ""
