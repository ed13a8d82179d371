"""The simulated decoder's catalogue: folders numbered breadth first (the root is folder 0 with
parent 0xFFFF, each folder's sub-folders consecutive), files grouped by folder in folder order, a
kind per file from its name, and ID3 texts with the encoding each is sent in.

    cat = Catalogue.from_tree("sim/mpeg/fixtures")          # a folder tree, tags from tags.json
    cat = Catalogue.generate(511, 5999)                       # a synthetic one of that size
    cat.packets()                                             # the structure packets, 98 entries each
"""

import json
import os
from dataclasses import dataclass, field

ROOT_PARENT = 0xFFFF
PACKET_ENTRIES = 98
MAX_FOLDERS = 511
MAX_FILES = 5999

# Kinds: 1 to 4 audio (2 to 4 carry ID3 texts, 1 is plain PCM), 5 picture, 6 and above video,
# 0 anything else.
KINDS = {
    ".wav": 1, ".flac": 1, ".mp3": 2, ".wma": 3, ".aac": 4, ".m4a": 4,
    ".jpg": 5, ".jpeg": 5, ".png": 5, ".bmp": 5,
    ".avi": 6, ".mp4": 7, ".mkv": 8, ".mpg": 9, ".vob": 10,
}


def kind_of(name: str) -> int:
    return KINDS.get(os.path.splitext(name)[1].lower(), 0)


@dataclass
class Tags:
    title: str = ""
    artist: str = ""
    album: str = ""
    encoding: str = "utf-8"  # utf-8, gb18030, shift-jis, utf-16le-bom, utf-16be, cp1252


@dataclass
class Folder:
    name: str
    parent: int


@dataclass
class File:
    name: str
    parent: int
    kind: int
    tags: Tags = field(default_factory=Tags)
    length: int = 200  # seconds


class Catalogue:
    def __init__(self, folders: list[Folder], files: list[File]):
        self.folders = folders
        self.files = files

    @property
    def entries(self) -> int:
        return len(self.folders) + len(self.files)

    # -- building --------------------------------------------------------------------------------

    @classmethod
    def from_tree(cls, top: str) -> "Catalogue":
        tags = {}
        tags_path = os.path.join(top, "tags.json")
        if os.path.exists(tags_path):
            with open(tags_path, encoding="utf-8") as f:
                for path, t in json.load(f).items():
                    tags[path] = Tags(**t)
        folders = [Folder("/", ROOT_PARENT)]
        paths = [""]
        files_by_folder: list[list[str]] = []
        i = 0
        while i < len(paths):  # breadth first: sub-folders land consecutively
            here = os.path.join(top, paths[i])
            names = sorted(os.listdir(here))
            subs = [n for n in names if os.path.isdir(os.path.join(here, n))]
            files_by_folder.append([n for n in names if not os.path.isdir(os.path.join(here, n))
                                    and not (i == 0 and n == "tags.json") and not n.startswith(".")])
            for s in subs:
                folders.append(Folder(s, i))
                paths.append(os.path.join(paths[i], s))
            i += 1
        files = []
        for index, names in enumerate(files_by_folder):
            for n in names:
                rel = os.path.join(paths[index], n)
                files.append(File(n, index, kind_of(n), tags.get(rel, Tags(title=os.path.splitext(n)[0]))))
        return cls(folders, files)

    @classmethod
    def generate(cls, folder_count: int, file_count: int) -> "Catalogue":
        folder_count = max(1, min(folder_count, MAX_FOLDERS))
        file_count = max(0, min(file_count, MAX_FILES))
        # A tree of fan-out 4, numbered breadth first: folder i's parent is (i - 1) // 4.
        folders = [Folder("/", ROOT_PARENT)]
        folders += [Folder(f"Folder {i:03d}", (i - 1) // 4) for i in range(1, folder_count)]
        files = []
        exts = [".mp3", ".wma", ".jpg", ".avi", ".mp3", ".mp4", ".flac"]
        for i in range(file_count):
            parent = i * folder_count // max(file_count, 1)  # grouped by folder
            ext = exts[i % len(exts)]
            files.append(File(f"Track {i:04d} of a generated catalogue{ext}", parent, KINDS[ext],
                              Tags(title=f"Title {i}", artist="Artist", album="Album")))
        return cls(folders, files)

    # -- wire forms ------------------------------------------------------------------------------

    def packet_count(self) -> int:
        return max(1, (self.entries + PACKET_ENTRIES - 1) // PACKET_ENTRIES)

    def packet(self, p: int) -> bytes:
        """Structure packet p: its number, then 5 bytes per two entries (kind nibbles, parents)."""
        nf = len(self.folders)
        entries = []
        for e in range(p * PACKET_ENTRIES, min(self.entries, (p + 1) * PACKET_ENTRIES)):
            if e < nf:
                entries.append((0, self.folders[e].parent))
            else:
                f = self.files[e - nf]
                entries.append((f.kind & 0x0F, f.parent))
        out = bytearray([p])
        for i in range(0, len(entries), 2):
            (ka, pa) = entries[i]
            (kb, pb) = entries[i + 1] if i + 1 < len(entries) else (0, 0)
            out += bytes([ka | kb << 4, pa >> 8, pa & 0xFF, pb >> 8, pb & 0xFF])
        return bytes(out)

    def name(self, code: int) -> str | None:
        """The name behind a names-request code: a file index, or 6000 + a folder index."""
        if code >= 6000:
            i = code - 6000
            return self.folders[i].name if i < len(self.folders) else None
        return self.files[code].name if code < len(self.files) else None

    def folder_files(self, folder: int) -> list[int]:
        return [i for i, f in enumerate(self.files) if f.parent == folder]


def encode_text(text: str, encoding: str) -> tuple[int, bytes]:
    """A text of the tagged layout: its text-type byte and bytes."""
    if encoding == "utf-16le-bom":
        return 1, b"\xff\xfe" + text.encode("utf-16-le")
    if encoding == "utf-16be":
        return 2, text.encode("utf-16-be")
    if encoding == "cp1252":
        return 0, text.encode("cp1252", errors="replace")
    if encoding == "shift-jis":
        return 0, text.encode("cp932", errors="replace")
    return 3, text.encode("utf-8")


def id3_frame(tags: Tags, tagged: bool) -> bytes:
    """The data of reply 141 / report 142 for a file's texts, in the tagged layout (sale areas 1
    to 4) or the plain one."""
    texts = (tags.title, tags.artist, tags.album)
    out = bytearray()
    if tagged:
        for t in texts:
            if not t:
                out += b"\x00\x00"
                continue
            kind, raw = encode_text(t, tags.encoding)
            raw = raw[:80]  # three texts fit one frame
            out += bytes([len(raw) + 1, kind]) + raw + b"\x00"
        return bytes(out)
    for i, t in enumerate(texts):
        if i > 0 and tags.encoding == "gb18030" and t:
            out += b"\xff\x00" + t.encode("gb18030") + b"\x00"
        else:
            out += t.encode("utf-8") + b"\x00"
    return bytes(out)
