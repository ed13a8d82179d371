#!/usr/bin/env python3
"""Sends one command to a running simulated decoder: mpeg_control.py SOCKET COMMAND [ARGS...]."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "common"))
sys.path.insert(0, HERE)

from control_server import client_main  # noqa: E402
from sim_mpeg import HELP  # noqa: E402

if __name__ == "__main__":
    sys.exit(client_main(sys.argv, HELP))
