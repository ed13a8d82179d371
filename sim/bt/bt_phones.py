"""The phones the simulated Bluetooth module can see: names, addresses, phone books, a player."""

from dataclasses import dataclass, field

FIRST_NAMES = ("Anna", "Ben", "Carla", "David", "Elif", "Frank", "Greta", "Hugo", "Ines", "Jonas",
               "Kira", "Lars", "Mona", "Nils", "Olga", "Paul", "Quinn", "Rosa", "Smilla", "Tara",
               "Udo", "Vera", "Wim", "Xenia", "Yusuf", "Zoe")


def generate_book(count: int) -> list[tuple[str, list[tuple[str, int]]]]:
    """count entries "First Last N" with one to three numbers each, in a stable order."""
    book = []
    for i in range(count):
        name = f"{FIRST_NAMES[i % len(FIRST_NAMES)]} Contact {i:04d}"
        numbers = [(f"+4917{i:07d}", 1)]
        if i % 3 == 0:
            numbers.append((f"+4930{i:07d}", 2))
        if i % 7 == 0:
            numbers.append((f"+4989{i:07d}", 3))
        book.append((name, numbers))
    return book


@dataclass
class Phone:
    address: str
    name: str
    book: list = field(default_factory=list)
    calls: dict = field(default_factory=dict)  # list number (1 to 4) -> [(number, name, date, time)]
    ssp: str = ""  # a pairing number the phone shows; empty: PIN pairing
    pin: str = ""  # the PIN it wants; empty: any


def default_phones(book_size: int = 20) -> list[Phone]:
    return [
        Phone("00:1A:7D:DA:71:13", "Anna's phone", generate_book(book_size),
              {1: [("+491701234567", "Ben", "2024-05-17", "10:30")]}),
        Phone("00:1A:7D:DA:71:14", "Ben's tablet", generate_book(3), ssp="482913"),
    ]
