"""The simulated navigation program's control client: `navi_control.py SOCKET COMMAND [ARG ...]`."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "common"))
from control_server import client_main  # noqa: E402

HELP = """commands:
  notice CODE VALUE            a notice (3033) to the head unit
  ready                        1912
  time Y M WD D H MI S [MS]    copy-data 7
  guidance TEXT                copy-data 44
  dial NUMBER                  copy-data 47
  copy KIND BYTE...            copy-data of any kind
  front                        ask for the front
  hang | unhang                stop / go on answering sent messages
  exit [CODE]                  end the program"""

if __name__ == "__main__":
    sys.exit(client_main(sys.argv, HELP))
