"""The control socket shared by the peers: reply forms, errors, who may connect, where it lives."""

import os
import shutil
import socket
import stat
import tempfile
import unittest

import sim_path  # noqa: F401
import control_server
from control_server import ControlServer, Reply, byte_list, flag, ints, request


class Recorder:
    """Stands in for a peer: remembers what the commands asked of it."""

    def __init__(self):
        self.calls = []


def commands(rec: Recorder) -> dict:
    return {
        "key": lambda a: rec.calls.append(("key", *ints(a))),
        "send": lambda a: rec.calls.append(("send", int(a[0], 0), byte_list(a[1:]))),
        "night": lambda a: rec.calls.append(("night", flag(a))),
        "count": lambda a: str(len(rec.calls)),
        "list": lambda a: Reply([f"call {c}" for c in rec.calls[-int(a[0]):]],
                                str(min(len(rec.calls), int(a[0])))),
    }


class ControlServerTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="sim-control-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.path = os.path.join(self.dir, "ctl")
        self.rec = Recorder()
        self.server = ControlServer(self.path, commands(self.rec), "commands:\n  key CODE")

    def start(self):
        self.server.start()
        self.addCleanup(self.server.stop)

    def test_replies(self):
        self.start()
        cases = [
            ("key 20 0", "ok"),
            ("send 0x84 1 0x02", "ok"),
            ("night 1", "ok"),
            ("count", "ok 3"),
            ("list 2", "call ('send', 132, b'\\x01\\x02')\ncall ('night', True)\nok 2"),
            ("help", "commands:\n  key CODE\nok"),
            ("key x", "error key: invalid literal for int() with base 0: 'x'"),
            ("send", "error send: list index out of range"),
            ("night 1 2", "error night: too many values to unpack (expected 1)"),
            ("bogus 1", "error unknown command 'bogus' (try help)"),
            ("", "error empty command"),
        ]
        for line, reply in cases:
            with self.subTest(line):
                self.assertEqual(request(self.path, line), reply)
        self.assertEqual(self.rec.calls, [("key", 20, 0), ("send", 0x84, b"\x01\x02"), ("night", True)])

    def test_several_lines_on_one_connection(self):
        self.start()
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(5)
            s.connect(self.path)
            s.sendall(b"key 1\r\nkey 2\ncount\n")
            got = b""
            while got.count(b"\n") < 3:
                got += s.recv(4096)
        self.assertEqual(got, b"ok\nok\nok 2\n")

    def test_socket_is_the_owners_only_and_goes_with_the_server(self):
        self.start()
        st = os.lstat(self.path)
        self.assertTrue(stat.S_ISSOCK(st.st_mode))
        self.assertEqual(stat.S_IMODE(st.st_mode), 0o600)
        self.server.stop()
        self.assertFalse(os.path.exists(self.path))

    def test_an_old_socket_is_replaced_and_any_other_file_left_alone(self):
        old = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        old.bind(self.path)
        old.close()
        self.start()
        self.assertEqual(request(self.path, "count"), "ok 0")
        self.server.stop()

        with open(self.path, "w") as f:
            f.write("keep me")
        other = ControlServer(self.path, {})
        with self.assertRaises(FileExistsError):
            other.start()
        with open(self.path) as f:
            self.assertEqual(f.read(), "keep me")

    def test_an_overlong_line_closes_the_connection(self):
        self.start()
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(5)
            s.connect(self.path)
            try:
                s.sendall(b"k" * (control_server.MAX_LINE + 8192))
                self.assertEqual(s.recv(16), b"")
            except (BrokenPipeError, ConnectionResetError):
                pass  # closed while we still wrote: as good
        self.assertEqual(request(self.path, "count"), "ok 0")  # the server still serves

    @unittest.skipUnless(os.geteuid() == 0, "needs another user to connect")
    def test_another_user_is_turned_away(self):
        self.start()
        os.chmod(self.dir, 0o711)
        os.chmod(self.path, 0o666)  # let the connect through, so the peer check is what refuses
        pid = os.fork()
        if pid == 0:
            code = 3
            try:
                os.setgid(65534)
                os.setuid(65534)
                with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
                    s.settimeout(5)
                    s.connect(self.path)
                    try:
                        s.sendall(b"key 9\n")
                        code = 0 if s.recv(64) == b"" else 1
                    except (BrokenPipeError, ConnectionResetError):
                        code = 0  # closed with our line unread
            except OSError:
                code = 2
            finally:
                os._exit(code)
        _, status = os.waitpid(pid, 0)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0, "the connection was not closed unanswered")
        self.assertEqual(self.rec.calls, [])


if __name__ == "__main__":
    unittest.main()
