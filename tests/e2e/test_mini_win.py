"""The mini window end to end: TK58 on its home screen with the simulated MCU and phone. The MCU's
tuner report with the traffic-announcement bit opens the announcement strip at the top of the
overlay; its collapse button folds it to the icon in the top right corner, whose touch region the
board's log shows, and the icon opens it again; an incoming call covers it with the call strip and
the remote hang-up brings the announcement back; the report without the bit closes the window and
hides the overlay. Skins are found in the captured screen by their pixels, by the ids the program
draws (resources/strings.tsv).
"""

import re
import sys
import tempfile
import time
import unittest
from pathlib import Path

import test_disc_bars as bars
import tk58

sys.path.insert(0, str(tk58.SOURCE_DIR / "sim" / "bt"))
from bt_phones import default_phones  # noqa: E402

SKINS = "\\FlashDisk\\TK58\\DDrawResource\\"
STRINGS = tk58.SOURCE_DIR / "resources" / "strings.tsv"
RADIO_REPORT = 144
TOP_BAND = 83  # the strip's band of the overlay: (0, 0)-(800, 83)
EXPANDED_REGION = "0x55 232 11 797 70"
COMPACT_REGION = "0x55 719 1 797 78"
CLEARED_REGION = "0xFF 255 255 255 255"
BT_SETTINGS_GROUP = 1
BT_SETTING_POWER = 0x01
TELEPHONE_SCREEN = 15
HOME_SCREEN = 70
COLLAPSE = (757, 40)  # on the collapse button, and on the icon once collapsed

# The skins of each strip and where they stand.
ANNOUNCEMENT = ((815, 329, 11), (927, 232, 11), (930, 604, 17), (816, 719, 12))
COMPACT = ((822, 719, 12), (1425, 719, 12))  # the icon's background runs off the screen's edge
INCOMING_CALL = ((815, 329, 11), (918, 232, 11), (921, 357, 17), (924, 604, 17), (816, 719, 12))

CALL_TEXTS = ((460, 16, 600, 40), (460, 40, 600, 68))  # "InComing Call", then the caller's name
# Part of the announcement's text, (350, 30)-(595, 63), clear of the call's skins and texts.
ANNOUNCEMENT_TEXT_CLEAR = (389, 30, 459, 63)


def skin_names() -> dict[int, str]:
    names = {}
    for line in STRINGS.read_text(encoding="utf-8").splitlines():
        fields = line.split("\t")
        if len(fields) >= 3 and fields[1] == "bmp" and fields[0].isdigit():
            names[int(fields[0])] = fields[2]
    return names


class MiniWinTest(tk58.Tk58TestCase):
    def setUp(self):
        phones = default_phones()[:1]
        self.s = self.start_tk58(peers=("mcu", "bt"), peer_options={"bt": {"phones": phones}})
        self.tk = self.s.tk
        # The start-up exchange is through once the head unit asks for the last audio group.
        self.s.mcu.wait_frame(9, b"\x03", timeout=tk58.TIMEOUT)
        self.folder = tempfile.TemporaryDirectory(prefix="tk58-miniwin-")
        self.addCleanup(self.folder.cleanup)
        self.shots = 0
        self.names = skin_names()
        self.bitmaps = {}

    # -- the screen --------------------------------------------------------------------------------

    def capture(self) -> list[bytes]:
        self.shots += 1
        path = Path(self.folder.name) / f"shot{self.shots}.png"
        return self.tk.capture(path)

    def bitmap(self, skin: int):
        if skin not in self.bitmaps:
            self.bitmaps[skin] = bars.read_bmp(self.s.root.path(SKINS + self.names[skin]))
        return self.bitmaps[skin]

    def shows(self, rows: list[bytes], skin: int, x: int, y: int, over=()) -> bool:
        """Every pixel of the skin's top 12 rows at (x, y) that is on the screen, clear of the labels
        drawn over icons and of the skins `over` drawn after it; magenta is see-through."""
        width, height, bmp = self.bitmap(skin)
        hidden = []
        for other, ox, oy in over:
            w, h, _ = self.bitmap(other)
            hidden.append((ox, oy, ox + w, oy + h))
        for dy in range(min(height, 12)):
            for dx in range(min(width, len(rows[0]) // 3 - x)):
                want = bmp[dy][3 * dx:3 * dx + 3]
                if want == b"\xff\x00\xff":
                    continue
                if any(l <= x + dx < r and t <= y + dy < b for l, t, r, b in hidden):
                    continue
                if rows[y + dy][3 * (x + dx):3 * (x + dx) + 3] != want:
                    return False
        return True

    def missing(self, rows: list[bytes], skins) -> list[tuple]:
        """The skins, in drawing order, not shown at their places."""
        return [place for i, place in enumerate(skins) if not self.shows(rows, *place, over=skins[i + 1:])]

    @staticmethod
    def has_text(rows: list[bytes], left: int, top: int, right: int, bottom: int) -> bool:
        """White pixels (the text panel's colour) in the rectangle."""
        return any(rows[y][3 * x:3 * x + 3] == b"\xff\xff\xff"
                   for y in range(top, bottom) for x in range(left, right))

    def wait_strip(self, skins, why: str) -> list[bytes]:
        """The capture once every skin stands at its place."""
        deadline = time.monotonic() + tk58.TIMEOUT
        while True:
            rows = self.capture()
            missing = self.missing(rows, skins)
            if not missing:
                return rows
            if time.monotonic() > deadline:
                self.fail(f"{why}: {missing} never shown")
            time.sleep(0.1)

    def wait_screen(self, want: list[bytes], why: str) -> None:
        deadline = time.monotonic() + tk58.TIMEOUT
        while self.capture() != want:
            if time.monotonic() > deadline:
                self.fail(f"{why}: the screen never came back to what it was")
            time.sleep(0.1)

    # -- the board's log and the peers -------------------------------------------------------------

    def board_log(self) -> str:
        return self.s.root.read_text(tk58.BOARD_LOG_FILE)

    def board_wait(self, region: str, since: int) -> None:
        """The touch region set (or cleared) after the log's first `since` characters."""
        line = re.compile(rf"Board: DeviceIoControl\(0x230041, {re.escape(region)}\)\r?\n")
        deadline = time.monotonic() + tk58.TIMEOUT
        while not line.search(self.board_log()[since:]):
            if time.monotonic() > deadline:
                self.fail(f"the board log never set the touch region {region}; its tail:\n"
                          + self.board_log()[since:][-1500:])
            time.sleep(0.02)

    def poll(self, method: str, want, *args) -> None:
        deadline = time.monotonic() + tk58.TIMEOUT
        while (answer := self.tk.call_ok(method, *args)) != want:
            if time.monotonic() > deadline:
                self.fail(f"{method} answered {answer!r}, not {want!r}")
            time.sleep(0.05)

    def connect_phone(self) -> None:
        """The user turns Bluetooth on, pairs and connects the phone on the telephone screen, then
        goes back to the home screen."""
        s, tk = self.s, self.tk
        s.mcu.unit.groups[BT_SETTINGS_GROUP][0] |= BT_SETTING_POWER
        s.mcu.report_settings()
        self.poll("GetBTPowerState", 1)
        self.assertEqual(tk.call_ok("SetViewByID", TELEPHONE_SCREEN), 1)
        mark = tk.mark()
        tk.call_ok("OnBluetoothKey", 1047, 0, 0)  # inquiry
        tk.wait_line(r"^msg @bt 7113 1 0 0$", since=mark)
        tk.call_ok("OnBluetoothKey", 1049, 0, 0)  # pair the first found
        s.bt.wait_line(r"^PAIR ")
        self.poll("GetPairListCount", 1)
        mark = tk.mark()
        tk.call_ok("OnBluetoothKey", 1004, 0, 0)  # pick it
        tk.call_ok("OnBluetoothKey", 1002, 1, 0)  # connect
        s.bt.wait_line(r"^CONNECT 1\|")
        tk.wait_line(r"^msg @status 10506 1 0 0$", since=mark)
        self.assertEqual(tk.call_ok("SetViewByID", HOME_SCREEN), 1)

    def announce(self, traffic: bool) -> None:
        for payload in self.s.mcu.tuner.announce(traffic=traffic):
            self.s.mcu.send(RADIO_REPORT, payload)

    def tap(self, x: int, y: int) -> None:
        self.tk.touch("down", x, y)
        self.tk.touch("up", x, y)

    # -- the scenario ------------------------------------------------------------------------------

    def test_announcement_folds_opens_gives_way_to_a_call_and_closes(self):
        self.connect_phone()
        home = self.capture()

        # The tuned station is a traffic-programme station: the announcement opens the strip.
        log = len(self.board_log())
        self.announce(True)
        rows = self.wait_strip(ANNOUNCEMENT, "the announcement")
        self.assertTrue(self.has_text(rows, *ANNOUNCEMENT_TEXT_CLEAR), "the announcement's text")
        self.assertEqual(rows[TOP_BAND:], home[TOP_BAND:], "the overlay is see-through below the strip")
        self.board_wait(EXPANDED_REGION, log)

        # The collapse button leaves the icon in the corner and the icon's touch region.
        log = len(self.board_log())
        self.tap(*COLLAPSE)
        rows = self.wait_strip(COMPACT, "the collapsed window")
        self.assertEqual(self.missing(rows, ANNOUNCEMENT[:3]), list(ANNOUNCEMENT[:3]),
                         "the strip is gone with the collapse")
        self.board_wait(COMPACT_REGION, log)

        # A tap on the icon opens the strip again.
        log = len(self.board_log())
        self.tap(*COLLAPSE)
        self.wait_strip(ANNOUNCEMENT, "the announcement opened again")
        self.board_wait(EXPANDED_REGION, log)

        # An incoming call covers the announcement; the remote hang-up brings it back.
        self.s.bt.ring("+49301234567", "Ben")
        rows = self.wait_strip(INCOMING_CALL, "the incoming call")
        for rect in CALL_TEXTS:
            self.assertTrue(self.has_text(rows, *rect), f"the call's text in {rect}")
        self.assertFalse(self.has_text(rows, *ANNOUNCEMENT_TEXT_CLEAR), "the announcement's text is gone")
        self.assertFalse(self.shows(rows, 930, 604, 17), "the announcement's cancel is covered")
        self.s.bt.remote_hangup()
        rows = self.wait_strip(ANNOUNCEMENT, "the announcement after the call")
        self.assertTrue(self.has_text(rows, *ANNOUNCEMENT_TEXT_CLEAR), "the announcement's text again")

        # The report without the bit closes the window: the overlay shows nothing over the screen.
        log = len(self.board_log())
        self.announce(False)
        self.wait_screen(home, "the announcement's end")
        self.board_wait(CLEARED_REGION, log)


if __name__ == "__main__":
    unittest.main()
