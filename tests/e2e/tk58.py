"""End-to-end harness: a device root, the simulated MCU and the real TK58 on its console.

    class MyTest(tk58.Tk58TestCase):
        def test_home(self):
            s = self.start_tk58()                    # root, simulator, program; cleaned up for you
            s.mcu.wait_frame(0)                      # the program asked for the MCU's init data
            self.assertEqual(s.tk.call("GetRadioArea").value, 1)
            s.tk.wait_msg(id=10500)                  # the clock message reached the layout

The console speaks one line per command or event (UTF-8): "call NAME ARG ..." answers
"ok VALUE", "fail" or "unknown"; the program prints "msg @ELEMENT ID A B C", "layout METHOD ARG ...",
"render suspend|resume" and "state A|B @ELEMENT 0|1" as it works. Arguments and values are written
12, -3, 0x1F (integers), 3.5 (floats), "text" (strings, with \\" and \\\\ escapes) and @name
(layout elements).
"""

import hashlib
import importlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from dataclasses import dataclass
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("TK58_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BIN_DIR = Path(os.environ.get("TK58_BIN_DIR", SOURCE_DIR / "build" / "bin"))
PROGRAM = BIN_DIR / "TK58"
DEVICE_TEMPLATE = SOURCE_DIR / "resources" / "device"
LOG_FILE = "\\SDMMC\\AppLog.txt"
BOARD_LOG_FILE = "\\Board.log"  # the board layer's trace
# Generous: the suite also runs under the sanitizers, where start-up is several times slower, and
# on a loaded machine; a wait ends as soon as what it waits for arrives.
TIMEOUT = float(os.environ.get("TK58_E2E_TIMEOUT", "20"))

sys.path.insert(0, str(SOURCE_DIR / "sim" / "mcu"))
from sim_mcu import FrameTimeout, SimMcu  # noqa: E402,F401  (re-exported for the tests)
sys.path.insert(0, str(SOURCE_DIR / "sim" / "docking"))
from dock_control import DockControl  # noqa: E402
from make_player import write_player  # noqa: E402
import png_reader  # noqa: E402


@dataclass(frozen=True)
class Peer:
    """A simulated peer a session can start: the class `cls` of sim/FOLDER/MODULE.py, serving the
    port `port`. The class takes log= (a text stream) and keyword options, has start() answering
    its pty path, and stop(); a peer's modules carry its prefix (mcu_*) so that peers' folders can
    share one sys.path."""

    name: str
    folder: str
    module: str
    cls: str
    port: str

    def make(self, **options):
        folder = str(SOURCE_DIR / "sim" / self.folder)
        if folder not in sys.path:
            sys.path.insert(0, folder)
        return getattr(importlib.import_module(self.module), self.cls)(**options)


# One row per peer; tools/run lists the same peers for `make run`.
PEERS = {p.name: p for p in (
    Peer("mcu", "mcu", "sim_mcu", "SimMcu", "COM7:"),
    Peer("bt", "bt", "sim_bt", "SimBt", "COM5:"),
    Peer("mpeg", "mpeg", "sim_mpeg", "SimMpeg", "COM6:"),
    Peer("dvbt", "dvbt", "sim_dvbt", "SimDvbt", "COM9:"),
    Peer("modules", "modules", "line_peer", "LinePeer", "COM1:"),
    # The same line peer on the shared line, for the HD Radio library.
    Peer("hd", "modules", "line_peer", "LinePeer", "COM9:"),
)}


# -- the navigation program -----------------------------------------------------------------------

NAVI_PROGRAM = BIN_DIR / "sim_navi"
NAVI_PATH = "\\Storage Card\\RTNAVI\\MobileNavigator.exe"

sys.path.insert(0, str(SOURCE_DIR / "sim" / "common"))
from control_server import request as control_request  # noqa: E402


class SimNavi:
    """The simulated navigation program (sim/navi/sim_navi), placed in a root at the first of the
    card's paths with its digest listed under [Navi] ProgramSha256. TK58 starts it as its child; it
    inherits the control socket and log file named in TK58's environment (env())."""

    def __init__(self, root: "DeviceRoot"):
        self.socket = root.base / "sim-navi.sock"
        self.log_path = root.base / "sim-navi.log"
        target = root.path(NAVI_PATH)
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(NAVI_PROGRAM, target)
        target.chmod(0o755)
        digest = hashlib.sha256(target.read_bytes()).hexdigest()
        ini = root.path("\\FlashDisk\\TK58\\system.ini")
        with open(ini, "a", encoding="utf-8") as f:
            f.write(f"\n[Navi]\nProgramSha256={digest}\n")

    def env(self) -> dict:
        return {"TK58_NAVI_CONTROL": str(self.socket), "TK58_NAVI_LOG": str(self.log_path)}

    def command(self, line: str, timeout: float = TIMEOUT) -> str:
        """One control command once the program runs; fails unless it answers ok."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                reply = control_request(str(self.socket), line, timeout)
                break
            except (FileNotFoundError, ConnectionRefusedError):
                if time.monotonic() > deadline:
                    raise AssertionError(f"the navigation program does not run (for {line!r})")
                time.sleep(0.02)
        if not reply.rsplit("\n", 1)[-1].startswith("ok"):
            raise AssertionError(f"navigation program: {line!r} answered {reply!r}")
        return reply

    def lines(self, since: int = 0) -> list[str]:
        try:
            return self.log_path.read_text(encoding="utf-8", errors="replace").splitlines()[since:]
        except FileNotFoundError:
            return []

    def mark(self) -> int:
        return len(self.lines())

    def wait_log(self, pattern: str, since: int = 0, timeout: float = TIMEOUT) -> str:
        """The first log line from position since that matches pattern (a regular expression)."""
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        while True:
            for line in self.lines(since):
                if regex.search(line):
                    return line
            if time.monotonic() > deadline:
                raise AssertionError(f"the navigation program never logged {pattern!r}; its log:\n"
                                     + "\n".join(self.lines()[-30:]))
            time.sleep(0.02)


# -- console values ------------------------------------------------------------------------------

@dataclass(frozen=True)
class Element:
    """A layout element argument or value: written @name."""

    name: str


def format_value(value) -> str:
    if isinstance(value, Element):
        return "@" + value.name
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        return repr(value)
    if isinstance(value, str):
        return '"' + value.replace("\\", "\\\\").replace('"', '\\"') + '"'
    raise TypeError(f"no console form for {value!r}")


_INT = re.compile(r"-?(?:0[xX][0-9a-fA-F]+|\d+)$")
_FLOAT = re.compile(r"-?(?:\d+\.\d*|\.\d+)(?:[eE][-+]?\d+)?$|-?\d+[eE][-+]?\d+$")


def parse_value(token: str):
    """The inverse of format_value for one token (as split by split_tokens)."""
    if token.startswith('"'):
        return _unquote(token)
    if token.startswith("@"):
        return Element(token[1:])
    if _INT.match(token):
        return int(token, 16) if token.lstrip("-")[:2] in ("0x", "0X") else int(token, 10)
    if _FLOAT.match(token):
        return float(token)
    return token


def _unquote(token: str) -> str:
    out, i = [], 1
    while i < len(token) - 1:
        ch = token[i]
        if ch == "\\" and i + 1 < len(token) - 1:
            i += 1
            ch = token[i]
        out.append(ch)
        i += 1
    return "".join(out)


def split_tokens(line: str) -> list[str]:
    """Splits a console line at blanks, keeping quoted strings (with their escapes) whole."""
    tokens, i, n = [], 0, len(line)
    while i < n:
        if line[i] == " ":
            i += 1
            continue
        j = i
        if line[i] == '"':
            j += 1
            while j < n and line[j] != '"':
                j += 2 if line[j] == "\\" else 1
            j = min(j + 1, n)
        else:
            while j < n and line[j] != " ":
                j += 1
        tokens.append(line[i:j])
        i = j
    return tokens


@dataclass(frozen=True)
class CallResult:
    status: str  # "ok", "fail" or "unknown"
    value: object = None

    @property
    def ok(self) -> bool:
        return self.status == "ok"


@dataclass(frozen=True)
class Msg:
    """A "msg @ELEMENT ID A B C" line: a ViewMessageId delivered to an element."""

    element: str
    id: int
    a: object
    b: object
    c: object


ANSWERS = ("ok", "fail", "unknown")


# -- device root ---------------------------------------------------------------------------------

class DeviceRoot:
    """A temporary device root made from resources/device. System paths ("\\SDMMC\\AppLog.txt") are
    resolved as the program resolves them: backslashes are folders, components match whatever
    case is on disk, and nothing leaves the root."""

    def __init__(self, template: Path = DEVICE_TEMPLATE, name: str = "root"):
        self.base = Path(tempfile.mkdtemp(prefix="tk58-e2e-"))
        self.root = self.base / name
        shutil.copytree(template, self.root, symlinks=False)

    def cleanup(self) -> None:
        if os.environ.get("TK58_E2E_KEEP"):  # leave the root, logs and stderr for a post-mortem
            print(f"kept {self.base}", file=sys.stderr)
            return
        shutil.rmtree(self.base, ignore_errors=True)

    def path(self, system_path: str) -> Path:
        here = self.root
        for part in (p for p in system_path.replace("\\", "/").split("/") if p):
            if part in (".", ".."):
                raise ValueError(f"{system_path!r} would leave the device root")
            match = None
            if here.is_dir():
                match = next((c for c in here.iterdir() if c.name.lower() == part.lower()), None)
            here = match if match is not None else here / part
        return here

    def write(self, system_path: str, content: str | bytes) -> Path:
        target = self.path(system_path)
        target.parent.mkdir(parents=True, exist_ok=True)
        if isinstance(content, str):
            target.write_text(content, encoding="utf-8")
        else:
            target.write_bytes(content)
        return target

    def read_text(self, system_path: str) -> str:
        target = self.path(system_path)
        return target.read_text(encoding="utf-8", errors="replace") if target.exists() else ""

    def log_text(self) -> str:
        return self.read_text(LOG_FILE)

    def wait_log(self, pattern: str, timeout: float = TIMEOUT) -> re.Match:
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        while True:
            found = regex.search(self.log_text())
            if found:
                return found
            if time.monotonic() > deadline:
                raise AssertionError(f"log never matched {pattern!r} within {timeout} s; log:\n"
                                     + self.log_text()[-2000:])
            time.sleep(0.02)


# -- the program ---------------------------------------------------------------------------------

class Tk58:
    """TK58 started with --root, --port and --console, spoken to line by line."""

    def __init__(self, root: DeviceRoot, ports: dict[str, str], program: Path | str = PROGRAM,
                 args=(), env: dict | None = None):
        self.root = root
        self.command = [str(program), "--root", str(root.root)]
        for name, path in ports.items():
            self.command += ["--port", f"{name}={path}"]
        self.command += ["--console", *args]
        self._env = env
        self._proc: subprocess.Popen | None = None
        self._cond = threading.Condition()
        self._lines: list[str] = []
        self._eof = False
        self._reader: threading.Thread | None = None
        self.stderr_path = root.base / "tk58.stderr"

    def start(self) -> "Tk58":
        env = dict(os.environ, **(self._env or {}))
        with open(self.stderr_path, "wb") as err:
            self._proc = subprocess.Popen(self.command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                          stderr=err, env=env, cwd=self.root.base)
        self._reader = threading.Thread(target=self._read_loop, name="tk58-stdout", daemon=True)
        self._reader.start()
        return self

    def _read_loop(self) -> None:
        for raw in self._proc.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            with self._cond:
                self._lines.append(line)
                self._cond.notify_all()
        with self._cond:
            self._eof = True
            self._cond.notify_all()

    # -- talking -------------------------------------------------------------------------------

    @property
    def running(self) -> bool:
        return self._proc is not None and self._proc.poll() is None

    def send(self, line: str) -> None:
        if not self.running:
            raise AssertionError(f"TK58 is not running (exit code {self.exit_code}); "
                                 f"stderr:\n{self.stderr_text()}")
        try:
            self._proc.stdin.write(line.encode("utf-8") + b"\n")
            self._proc.stdin.flush()
        except BrokenPipeError as err:
            raise AssertionError(f"TK58 closed its console; stderr:\n{self.stderr_text()}") from err

    def call(self, name: str, *args, timeout: float = TIMEOUT) -> CallResult:
        """Calls a script method and answers its result. The answer is the first ok/fail/unknown
        line after the call was sent (events printed meanwhile are kept for the wait methods)."""
        since = self.mark()
        self.send(" ".join(["call", name, *(format_value(a) for a in args)]))
        line = self.wait_line(lambda text: text.split(" ", 1)[0] in ANSWERS, since=since,
                              timeout=timeout)
        status, _, rest = line.partition(" ")
        tokens = split_tokens(rest)
        return CallResult(status, parse_value(tokens[0]) if tokens else None)

    def call_ok(self, name: str, *args, timeout: float = TIMEOUT):
        result = self.call(name, *args, timeout=timeout)
        if not result.ok:
            raise AssertionError(f"call {name} {args} answered {result.status}")
        return result.value

    def touch(self, kind: str, x: int, y: int) -> None:
        if kind not in ("down", "move", "up"):
            raise ValueError(f"touch kind {kind!r}")
        self.send(f"touch {kind} {x} {y}")

    # -- what the program printed --------------------------------------------------------------

    def mark(self) -> int:
        with self._cond:
            return len(self._lines)

    def lines(self, since: int = 0) -> list[str]:
        with self._cond:
            return self._lines[since:]

    def wait_line(self, pattern, since: int = 0, timeout: float = TIMEOUT) -> str:
        """Waits for a line at or after `since` that matches a regular expression (searched) or a
        predicate; answers the line."""
        test = pattern if callable(pattern) else re.compile(pattern).search
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                for line in self._lines[since:]:
                    if test(line):
                        return line
                left = deadline - time.monotonic()
                if left <= 0 or self._eof:
                    tail = "\n".join(self._lines[since:][-20:]) or "(nothing)"
                    why = "the program ended" if self._eof else f"{timeout} s passed"
                    raise AssertionError(f"no line matched {pattern!r} before {why}; lines:\n{tail}"
                                         f"\nstderr:\n{self.stderr_text()[-2000:]}")
                self._cond.wait(left)

    def _events(self, kind: str, since: int) -> list[list[str]]:
        return [tokens[1:] for tokens in (split_tokens(x) for x in self.lines(since))
                if tokens and tokens[0] == kind]

    def msgs(self, element: str | None = None, id: int | None = None, since: int = 0) -> list[Msg]:
        found = []
        for t in self._events("msg", since):
            if len(t) < 5:
                continue
            m = Msg(t[0].lstrip("@"), *(parse_value(v) for v in t[1:5]))
            if (element is None or m.element == element) and (id is None or m.id == id):
                found.append(m)
        return found

    def wait_msg(self, element: str | None = None, id: int | None = None, since: int = 0,
                 timeout: float = TIMEOUT) -> Msg:
        def fits(line: str) -> bool:
            t = split_tokens(line)
            return (len(t) >= 6 and t[0] == "msg" and (element is None or t[1] == "@" + element)
                    and (id is None or parse_value(t[2]) == id))

        line = self.wait_line(fits, since=since, timeout=timeout)
        t = split_tokens(line)
        return Msg(t[1][1:], *(parse_value(v) for v in t[2:6]))

    def capture(self, path) -> list[bytes]:
        """Writes the composed screen to path (PNG) and answers its 480 rows of 800 RGB pixels."""
        since = self.mark()
        self.send(f"capture {path}")
        answer = self.wait_line(lambda line: line in ("ok", "fail"), since=since)
        if answer != "ok":
            raise AssertionError(f"capture {path}: {answer}")
        width, height, rows = png_reader.read_png(path)
        if (width, height) != (800, 480):
            raise AssertionError(f"capture {path}: {width}x{height}")
        return rows

    def layouts(self, since: int = 0) -> list[tuple]:
        """(METHOD, ARG ...) of every "layout" line."""
        return [(t[0], *(parse_value(v) for v in t[1:])) for t in self._events("layout", since) if t]

    def renders(self, since: int = 0) -> list[str]:
        return [t[0] for t in self._events("render", since) if t]

    def states(self, since: int = 0) -> list[tuple[str, str, int]]:
        """(A or B, element, 0 or 1) of every "state" line."""
        return [(t[0], t[1].lstrip("@"), int(t[2])) for t in self._events("state", since) if len(t) >= 3]

    # -- ending --------------------------------------------------------------------------------

    @property
    def exit_code(self) -> int | None:
        return None if self._proc is None else self._proc.poll()

    def stderr_text(self) -> str:
        try:
            return self.stderr_path.read_text(encoding="utf-8", errors="replace")
        except FileNotFoundError:
            return ""

    def wait_exit(self, timeout: float = TIMEOUT) -> int:
        """Waits for the program to end by itself (no quit is sent) and answers its exit code."""
        try:
            return self._proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"TK58 did not end within {timeout} s; stderr:\n"
                                 f"{self.stderr_text()[-2000:]}") from None

    def stop(self, timeout: float = TIMEOUT) -> int:
        """Sends "quit" and waits for the exit code; a program that does not end in time is killed
        and the stop fails."""
        if self._proc is None:
            return 0
        if self._proc.poll() is None:
            try:
                self._proc.stdin.write(b"quit\n")
                self._proc.stdin.flush()
            except (BrokenPipeError, ValueError):
                pass
        try:
            code = self._proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError(f"TK58 did not end within {timeout} s of quit and was killed; "
                                 f"stderr:\n{self.stderr_text()[-2000:]}")
        self._close_pipes()
        return code

    def kill(self) -> None:
        if self._proc is None:
            return
        if self._proc.poll() is None:
            self._proc.send_signal(signal.SIGKILL)
            self._proc.wait()
        self._close_pipes()

    def _close_pipes(self) -> None:
        for pipe in (self._proc.stdin, self._proc.stdout):
            try:
                pipe.close()
            except (OSError, ValueError):
                pass
        if self._reader is not None:
            self._reader.join(TIMEOUT)


# -- a whole set-up ------------------------------------------------------------------------------

class Session:
    """A device root, the simulated peers a test asks for (by default the MCU, serving COM7:) and
    TK58 started against them. Options of the MCU are keyword arguments (seek_time=0.0); those of
    the other peers go in peer_options={"NAME": {...}}. Each peer is s.peers[NAME], also s.NAME
    (s.mcu); its frame log is s.sim_log(NAME).

    player={...} docks a simulated player: a folder of its own made by sim/docking/make_player.py
    with those options (songs=, artwork=, ...), mapped as "IPD1:", and its control socket as
    s.dock (a DockControl).

    navi=True places the simulated navigation program in the root with its digest listed: s.navi
    (a SimNavi) once TK58 started it."""

    def __init__(self, program: Path | str = PROGRAM, args=(), ports: dict[str, str] | None = None,
                 env: dict | None = None, peers=("mcu",), peer_options: dict | None = None,
                 area: int | None = None, module: int | None = None, player: dict | None = None,
                 navi: bool = False, **sim_options):
        unknown = [name for name in peers if name not in PEERS]
        if unknown:
            raise ValueError(f"no simulated peer {unknown} (there are {sorted(PEERS)})")
        options = {name: dict(o) for name, o in (peer_options or {}).items()}
        if sim_options:
            if "mcu" not in peers:
                raise TypeError(f"MCU options {sorted(sim_options)} without the MCU")
            options.setdefault("mcu", {}).update(sim_options)
        self._closed = False
        self.root = DeviceRoot()
        if area is not None:
            set_sale_area(self.root, area)
        if module is not None:
            set_customer_model(self.root, module)
        self.peers: dict[str, object] = {}
        self._logs = []
        self.tk: Tk58 | None = None
        self.dock: DockControl | None = None
        self.navi: SimNavi | None = None
        if navi:
            self.navi = SimNavi(self.root)
            env = {**self.navi.env(), **(env or {})}
        try:
            mapped = {}
            if player is not None:
                folder = self.root.base / "ipod"
                write_player(folder, **player)
                socket_path = self.root.base / "dock.sock"
                mapped["IPD1:"] = str(folder)
                args = (*args, "--dock-control", str(socket_path))
            for name in peers:
                log = open(self.root.base / f"sim-{name}.log", "w", encoding="utf-8")
                self._logs.append(log)
                peer = PEERS[name].make(**{"log": log, **options.get(name, {})})
                self.peers[name] = peer
                mapped[PEERS[name].port] = peer.start()
            # The storage card is the root's SDMMC folder, as `make run` maps it.
            card = {"DSK3:": str(self.root.path("\\SDMMC"))}
            self.tk = Tk58(self.root, {**card, **mapped, **(ports or {})}, program, args, env)
            self.tk.start()
            if player is not None:
                self.dock = DockControl(str(socket_path), timeout=TIMEOUT)
        except BaseException:
            self._release()
            raise

    def __getattr__(self, name: str):
        peers = self.__dict__.get("peers", {})
        if name in peers:
            return peers[name]
        if name in PEERS:
            raise AttributeError(f"this session did not start the simulated {name}")
        raise AttributeError(name)

    def _release(self) -> None:
        if self.dock is not None:
            self.dock.close()
        if self.tk is not None:
            self.tk.kill()
        for peer in reversed(list(self.peers.values())):
            peer.stop()
        for log in self._logs:
            log.close()
        self.root.cleanup()

    def close(self, expect_clean_exit: bool = True) -> int | None:
        """Stops the program (failing when it has to be killed), then the peers, then removes the
        root. Answers the program's exit code; a second close does nothing."""
        if self._closed:
            return self.tk.exit_code
        self._closed = True
        try:
            code = self.tk.stop()
            if expect_clean_exit and code != 0:
                raise AssertionError(f"TK58 ended with exit code {code}; stderr:\n"
                                     f"{self.tk.stderr_text()[-2000:]}")
            return code
        finally:
            self._release()

    def sim_log(self, name: str = "mcu") -> str:
        return (self.root.base / f"sim-{name}.log").read_text(encoding="utf-8", errors="replace")

    def __enter__(self) -> "Session":
        return self

    def __exit__(self, *exc) -> None:
        self.close(expect_clean_exit=exc[0] is None)


def set_sale_area(root: "DeviceRoot", area: int) -> None:
    """Sets [CustomerModel] Area of the root's system.ini (area 0 gives COM1: to satellite radio,
    the others but 4 to DAB)."""
    ini = root.path("\\FlashDisk\\TK58\\system.ini")
    text = ini.read_text(encoding="utf-8")
    ini.write_text(re.sub(r"(?m)^Area=.*$", f"Area={area}", text), encoding="utf-8")


def set_customer_model(root: "DeviceRoot", module: int) -> None:
    """Sets [CustomerModel] Module of the root's system.ini."""
    ini = root.path("\\FlashDisk\\TK58\\system.ini")
    text = ini.read_text(encoding="utf-8")
    ini.write_text(re.sub(r"(?m)^Module=.*$", f"Module={module}", text), encoding="utf-8")


def program_copy_without(folder: Path, *names: str) -> Path:
    """A copy of the program folder in folder, less the named files; answers its TK58."""
    shutil.copytree(BIN_DIR, folder, ignore=shutil.ignore_patterns(*names), symlinks=True)
    return folder / "TK58"


class Tk58TestCase(unittest.TestCase):
    """Base class for end-to-end tests: `start_tk58` gives a Session that ends with the test."""

    def start_tk58(self, **options) -> Session:
        session = Session(**options)
        self.addCleanup(session.close)
        return session
