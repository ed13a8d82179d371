"""What the console-road benchmarks share (bench/tuner_road.py, bench/dab_road.py): time console
commands to the layout line each brings, each sent at a random moment of the view's update period, and
print the figures."""

import math
import random
import statistics
import time


def percentile(samples: list[float], p: float) -> float:
    """Nearest-rank percentile."""
    ordered = sorted(samples)
    rank = min(len(ordered), max(1, math.ceil(p / 100 * len(ordered))))
    return ordered[rank - 1]


def time_commands(session, count: int, period_ms: int, step) -> list[float]:
    """count round trips in ms. step() answers (the console line, a test of the awaited output line);
    each command waits a random part of the period first, so that the commands do not lock onto the
    update's phase."""
    rng = random.Random(58)
    samples = []
    for _ in range(count):
        time.sleep(rng.uniform(0, period_ms / 1000))
        line, fits = step()
        since = session.tk.mark()
        start = time.monotonic()
        session.tk.send(line)
        session.tk.wait_line(fits, since=since)
        samples.append((time.monotonic() - start) * 1000)
    return samples


def print_figures(title: str, samples: list[float]) -> None:
    print(title)
    print(f"  median {statistics.median(samples):7.1f} ms")
    print(f"  p99    {percentile(samples, 99):7.1f} ms")
    print(f"  min    {min(samples):7.1f} ms   max {max(samples):7.1f} ms")
