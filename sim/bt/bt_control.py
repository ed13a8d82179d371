#!/usr/bin/env python3
"""Control socket of the standalone simulated Bluetooth side, and a small client for it.

    python3 sim/bt/bt_control.py SOCKET ring +49301234 Ben
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "common"))

from control_server import ControlServer, Reply, client_main, ints  # noqa: E402

HELP = """commands:
  ring NUMBER [NAME]         an incoming call (a second one waits during a call)
  second NUMBER [NAME]       a second call waiting
  hangup                     the remote side ends the call
  book COUNT                 the first phone's book gets COUNT generated entries
  track TITLE|ARTIST|ALBUM   the player changes its track
  audio                      the connected phone connects its audio (A2DP) profile
  play STATE                 the player stops (0), pauses (1) or plays (2)
  dialled                    the numbers the head unit dialled
  linklost                   the phone goes out of range
  lines [N]                  the last N (20) lines received
  help"""


def control_server(bt, path: str) -> ControlServer:
    def ring(args):
        bt.ring(args[0], " ".join(args[1:]))

    def second(args):
        if not bt.call:
            raise ValueError("no call to wait behind")
        bt.ring(args[0], " ".join(args[1:]))

    def track(args):
        parts = " ".join(args).split("|") + ["", ""]
        bt.change_track(parts[0], parts[1], parts[2])

    def lines(args):
        n = ints(args)[0] if args else 20
        return Reply([f"line {t}" for t in bt.lines()[-n:]], "")

    return ControlServer(path, {
        "ring": ring,
        "second": second,
        "hangup": lambda args: bt.remote_hangup(),
        "book": lambda args: bt.set_book(ints(args)[0]),
        "track": track,
        "linklost": lambda args: bt.link_loss(),
        "audio": lambda args: bt.connect_audio(),
        "play": lambda args: bt.set_play_state(ints(args)[0]),
        "dialled": lambda args: Reply([f"dialled {n}" for n in bt.dialled], ""),
        "lines": lines,
    }, HELP)


if __name__ == "__main__":
    sys.exit(client_main(sys.argv, HELP))
