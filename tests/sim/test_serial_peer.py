"""The common peer body, with a small peer of the DVB-T frame kind: frames in and out over its pty,
the timed send queue, the logs and waiting."""

import io
import os
import select
import threading
import unittest

import sim_path  # noqa: F401
from frame_codec import DVBT, MCU, FrameReader
from pseudo_terminal import open_raw
from serial_peer import FrameTimeout, SerialPeer


class EchoPeer(SerialPeer):
    """Answers code C with code C + 0x80 and the same data; code 0x7F schedules two steps."""

    def __init__(self, **kw):
        super().__init__(DVBT, name="echo", **kw)
        self.seen = []
        self.steps = []

    def on_frame(self, frame):
        self.seen.append(frame)
        if not frame.ok:
            return
        if frame.cmd == 0x7F:
            # Due in the other order than they were asked for: the queue goes by due time.
            self.call_later(0.2, lambda: self.steps.append("late"))
            self.call_later(0.0, lambda: self.steps.append("soon"))
            self.send_raw(DVBT.build(0x01, b"L"), delay=0.2)
            self.send_raw(DVBT.build(0x02, b"S"))
        else:
            self.send_raw(DVBT.build((frame.cmd + 0x80) & 0xFF, frame.data))


class FakeClock:
    """A clock that moves only when the peer waits on it; records each wait."""

    def __init__(self):
        self._lock = threading.Lock()
        self.t = 100.0
        self.waited = []

    def now(self):
        with self._lock:
            return self.t

    def wait(self, seconds):
        with self._lock:
            self.t += seconds
            self.waited.append(seconds)
        return False


class HeadUnitEnd:
    def __init__(self, path, kind):
        self.fd = open_raw(path)
        self.reader = FrameReader(kind)

    def close(self):
        os.close(self.fd)

    def frames(self, count, timeout=5.0):
        out = []
        while len(out) < count and select.select([self.fd], [], [], timeout)[0]:
            out += self.reader.feed(os.read(self.fd, 4096))
        return out


class SerialPeerTest(unittest.TestCase):
    def setUp(self):
        self.log = io.StringIO()
        self.peer = EchoPeer(log=self.log)
        self.peer.start()
        self.addCleanup(self.peer.stop)
        self.hu = HeadUnitEnd(self.peer.pty_path, DVBT)
        self.addCleanup(self.hu.close)

    def test_split_frame_is_received_logged_and_answered(self):
        raw = DVBT.build(0x11, b"\x05\x06")
        os.write(self.hu.fd, raw[:3])
        os.write(self.hu.fd, raw[3:])
        got = self.peer.wait_frame(0x11, b"\x05", prefix=True)
        self.assertEqual((got.data, got.raw), (b"\x05\x06", raw))
        (answer,) = self.hu.frames(1)
        self.assertEqual((answer.cmd, answer.data, answer.ok), (0x91, b"\x05\x06", True))
        self.assertIn("rx code 17 [05 06]", self.log.getvalue())
        self.assertEqual([(f.cmd, f.data) for f in self.peer.sent()], [(0x91, b"\x05\x06")])

    def test_bad_frame_reaches_the_peer_and_the_log_but_no_wait(self):
        mark = self.peer.mark()
        os.write(self.hu.fd, bytes.fromhex("01 88 11 01 05 03 01 00") + DVBT.build(0x12))
        self.peer.wait_frame(0x12, since=mark)
        self.assertEqual([(f.cmd, f.ok) for f in self.peer.frames(since=mark)], [(0x11, False), (0x12, True)])
        with self.assertRaises(FrameTimeout) as caught:
            self.peer.wait_frame(0x11, since=mark, timeout=0.1)
        self.assertIn("code 18", str(caught.exception))  # names what did arrive
        self.assertEqual([f.ok for f in self.peer.seen], [False, True])

    def test_timed_sends_and_steps_go_out_by_due_time(self):
        os.write(self.hu.fd, DVBT.build(0x7F))
        self.assertEqual([f.cmd for f in self.hu.frames(2)], [0x02, 0x01])
        for _ in range(100):
            if len(self.peer.steps) == 2:
                break
            threading.Event().wait(0.02)
        self.assertEqual(self.peer.steps, ["soon", "late"])

    def test_a_paced_line_takes_and_gives_bytes_at_its_speed(self):
        clock = FakeClock()
        self.peer._now, self.peer._wait = clock.now, clock.wait
        self.peer.pace(1000)  # 10 ms a byte
        raw = DVBT.build(0x11, bytes(range(20)))
        os.write(self.hu.fd, raw)
        self.peer.wait_frame(0x11)
        (answer,) = self.hu.frames(1)
        self.assertEqual(answer.cmd, 0x91)
        # Taking the request and sending the answer (as long) each keep the line busy for its bytes.
        self.wait_for(lambda: len(clock.waited) >= 2 and sum(clock.waited) >= 2 * len(raw) * 0.01 - 1e-9)
        self.assertAlmostEqual(sum(clock.waited), 2 * len(raw) * 0.01)
        self.peer.pace(0)
        mark = self.peer.mark()
        before = list(clock.waited)
        os.write(self.hu.fd, raw)
        self.peer.wait_frame(0x11, since=mark)
        self.hu.frames(1)
        self.assertEqual(clock.waited, before)

    @staticmethod
    def wait_for(condition):
        for _ in range(250):
            if condition():
                return
            threading.Event().wait(0.02)

    def test_frames_filter_and_clear(self):
        for code in (1, 2, 1):
            os.write(self.hu.fd, DVBT.build(code))
        self.peer.wait_frame(1, since=2)
        self.assertEqual(len(self.peer.frames(1)), 2)
        self.assertEqual(len(self.peer.frames(2)), 1)
        self.peer.clear()
        self.assertEqual((self.peer.frames(), self.peer.sent()), ([], []))

    def test_stop_ends_the_threads_and_the_line(self):
        self.peer.stop()
        self.assertFalse(self.peer.line.is_open)
        self.assertEqual([t for t in threading.enumerate() if t.name.startswith("echo-")], [])
        with self.assertRaises(FrameTimeout):
            self.peer.wait_frame(1, timeout=1.0)  # no wait on a stopped peer lasts


class OtherKindTest(unittest.TestCase):
    def test_an_mcu_kind_peer_logs_sent_frames_and_raw_bytes(self):
        log = io.StringIO()
        with SerialPeer(MCU, name="raw", log=log) as peer:
            hu = HeadUnitEnd(peer.pty_path, MCU)
            try:
                peer.send_raw(MCU.build(0x84, b"\x01") + b"\x5a")  # a frame, then half a header
                self.assertEqual(hu.frames(1)[0].cmd, 0x84)
                for _ in range(100):
                    if "tx raw" in log.getvalue():
                        break
                    threading.Event().wait(0.02)
            finally:
                hu.close()
        self.assertIn("tx raw 5a a5 03 84 01 78 5a", log.getvalue())
        self.assertEqual([f.cmd for f in peer.sent()], [0x84])


if __name__ == "__main__":
    unittest.main()
