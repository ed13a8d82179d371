"""Puts sim/common on sys.path for the tests of the peers' shared parts."""

import sys
from pathlib import Path

SIM_COMMON = Path(__file__).resolve().parents[2] / "sim" / "common"
if str(SIM_COMMON) not in sys.path:
    sys.path.insert(0, str(SIM_COMMON))
