#!/usr/bin/env python3
"""Control socket of the standalone simulated MCU, and a small client for it.

One command per line, one answer: "ok [TEXT]" or "error TEXT" ("frames" prints "frame ..." lines
before its "ok"). Numbers are decimal or 0x hex. Only processes of the simulator's own user may
connect; the socket file is created readable and writable by its owner only.

    python3 sim/mcu/mcu_control.py SOCKET key 20 0       # one command from the shell
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "common"))

from control_server import (  # noqa: E402,F401
    ControlServer, Reply, byte_list, client_main, flag, ints, request)

HELP = """commands:
  send CMD [BYTE ...]        any frame (a report by id and data bytes)
  raw BYTE ...               bytes as they are
  key CODE [STATE [DATA [ORIGIN]]]   key report 141 (state 0 single press, 1 pressed, 2 released)
  ignition|reverse|parking|night|ampwarn 0|1   change a device bit and report 132
  device                     report the device status (132)
  video INPUT 0|1 [FORMAT]   a video input's signal and format, then report 132
  source FRONT [REAR]        source report 135
  volume N                   set the volume and report audio group 0 (138)
  audio GROUP                audio report 138
  settings                   settings report 154
  tuner [KIND ...]           radio-information reports 144 (all kinds when none is given)
  autodim LEVEL              report 161
  swc EVENT                  report 165
  swc-reject ENTRY           fail the next learning step of ENTRY (from 1): 165 with 0x80 | ENTRY
  silence | resume           stop / go on answering requests
  drop CMD [COUNT]           leave the next COUNT requests CMD unanswered
  upgradefail [0|1]          fail (1) or pass (0) the firmware image check
  pace BAUD                  pace the line both ways at BAUD (10 bits a byte); 0 unpaced
  frames [N]                 the last N (20) frames received
  clear                      forget the received and sent frames
  help"""


def control_server(mcu, path: str) -> ControlServer:
    """The control commands of the simulated MCU, served on a Unix socket at path."""

    def frames(args):
        count = int(args[0], 0) if args else 20
        shown = mcu.frames()[-count:] if count > 0 else []
        return Reply([f"frame {f.t:.3f} {f}" for f in shown], str(len(shown)))

    commands = {
        "send": lambda a: mcu.send(int(a[0], 0), byte_list(a[1:])),
        "raw": lambda a: mcu.send_raw(byte_list(a)),
        "key": lambda a: mcu.key(*ints(a)),
        "ignition": lambda a: mcu.set_ignition(flag(a)),
        "reverse": lambda a: mcu.set_reverse(flag(a)),
        "parking": lambda a: mcu.set_parking(flag(a)),
        "night": lambda a: mcu.set_illumination(flag(a)),
        "ampwarn": lambda a: mcu.set_amp_warning(flag(a)),
        "device": lambda a: mcu.report_device_status(),
        "video": lambda a: mcu.set_video_signal(int(a[0], 0), flag(a[1:2]), *ints(a[2:3])),
        "source": lambda a: mcu.report_source(*ints(a)),
        "volume": lambda a: mcu.set_volume(*ints(a)),
        "audio": lambda a: mcu.report_audio(*ints(a)),
        "settings": lambda a: mcu.report_settings(),
        "tuner": lambda a: mcu.report_tuner(ints(a)) if a else mcu.report_tuner(),
        "autodim": lambda a: mcu.report_autodim(*ints(a)),
        "swc": lambda a: mcu.report_swc(*ints(a)),
        "swc-reject": lambda a: mcu.reject_swc_step(*ints(a)),
        "silence": lambda a: mcu.silence(),
        "resume": lambda a: mcu.resume(),
        "drop": lambda a: mcu.drop_answers(*ints(a)),
        "upgradefail": lambda a: setattr(mcu.unit, "upgrade_result", int(a[0], 0) if a else 1),
        "pace": lambda a: mcu.pace(*ints(a)),
        "frames": frames,
        "clear": lambda a: mcu.clear(),
    }
    return ControlServer(path, commands, HELP)


if __name__ == "__main__":
    sys.exit(client_main(sys.argv, HELP))
