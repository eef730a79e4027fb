#!/usr/bin/python3
# The baseline of ViewEventHistBench: numpy's histogram of the intervals of the benchmark's 10^6
# events (interval of event i: 10 + (i * 7919) % 101 samples of 0.1 ms; the last event has none),
# 50 bins over the range of the data. Prints the seconds (best of 5) of numpy.histogram alone, and
# with the intervals computed from the event starts (numpy.diff), to set next to the benchmark's
# figures of the same session.
import time

import numpy as np

N = 1_000_000
i = np.arange(N, dtype=np.int64)
steps = 10 + (i * 7919) % 101
starts = np.concatenate([[0], np.cumsum(steps)[:-1]])

best_hist = best_all = 1e9
for _ in range(5):
    t0 = time.perf_counter()
    v = (np.diff(starts) * 0.1).astype(np.float32)
    t1 = time.perf_counter()
    counts, edges = np.histogram(v, 50)
    t2 = time.perf_counter()
    best_hist = min(best_hist, t2 - t1)
    best_all = min(best_all, t2 - t0)
print(f"numpy.histogram: {best_hist * 1000:.2f} ms; with numpy.diff of the starts: {best_all * 1000:.2f} ms")
print("counts", int(counts.sum()))
