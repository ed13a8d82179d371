#!/usr/bin/env python3
"""Control socket of the standalone simulated DVB-T module, and a small client for it.

    python3 sim/dvbt/dvbt_control.py SOCKET restart
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "common"))

from control_server import ControlServer, Reply, byte_list, client_main, flag, ints  # noqa: E402

HELP = """commands:
  signal 0|1                 the signal goes or comes (reply 17)
  restart                    the module restarts and says so (reply 101)
  list N                     the module knows N services (0 to 300)
  faildelete                 the next channel delete is answered 0xFFFF
  pace SECONDS               time between two transponders of a scan
  epg N                      N guide events per service (0: no programme text)
  reply CODE [BYTE ...]      any reply by code and data bytes
  raw BYTE ...               bytes as they are (short or broken replies)
  frames [N]                 the last N (20) frames received
  hd LINE                    an HD Radio control line to the library on the shared line
  hdlines                    the HD Radio lines the library sent
  hdclear                    forget them
  clear                      forget the received and sent frames
  help"""


def control_server(module, path: str) -> ControlServer:
    def frames(args):
        count = int(args[0], 0) if args else 20
        shown = module.frames()[-count:] if count > 0 else []
        return Reply([f"frame {f.t:.3f} {f.raw.hex(' ')}" for f in shown], str(len(shown)))

    def hd(args):
        if not args:
            raise ValueError("send what?")
        module.hd_send(" ".join(args))

    def hdlines(_args):
        got = module.hd.lines()
        return Reply(got, str(len(got)))

    def pace(args):
        module.scan_pace = float(args[0])

    commands = {
        "signal": lambda a: module.set_signal(flag(a)),
        "restart": lambda a: module.restart(),
        "list": lambda a: module.set_list_size(*ints(a)),
        "faildelete": lambda a: module.fail_next_delete(),
        "pace": pace,
        "epg": lambda a: module.set_epg_events(*ints(a)),
        "reply": lambda a: module.reply(int(a[0], 0), byte_list(a[1:])),
        "raw": lambda a: module.send_raw(byte_list(a)),
        "frames": frames,
        "clear": lambda a: module.clear(),
        "hd": hd,
        "hdlines": hdlines,
        "hdclear": lambda a: module.hd.clear(),
    }
    return ControlServer(path, commands, HELP)


if __name__ == "__main__":
    sys.exit(client_main(sys.argv, HELP))
