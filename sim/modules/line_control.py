"""Control client of the line peer: python3 sim/modules/line_control.py SOCKET send ta on"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "common"))
from control_server import client_main  # noqa: E402

HELP = "send LINE  write a control line to the library\nlines      the lines the library sent\nclear      forget them"

if __name__ == "__main__":
    sys.exit(client_main(sys.argv, HELP))
