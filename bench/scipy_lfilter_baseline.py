#!/usr/bin/python3
# The baseline of the RC high-pass benchmarks (RecursiveFilterBench, and TransformBench
# BM_FilterRCHighPass): scipy.signal.lfilter with the same one-pole high-pass (100 Hz at 20 kHz) on
# the same samples, in memory: TRACES traces (16 unless given as the first argument) of 72,000,000
# samples, value (31 i + 7 t) mod 2001 - 1000, filtered one trace at a time in float32. Prints the
# recording's MB/s (4 bytes per sample) in wall time and the seconds of processor time.
import math
import sys
import time

import numpy as np
import scipy.signal

TRACES = int(sys.argv[1]) if len(sys.argv) > 1 else 16
SAMPLES, INTERVAL_MS, CUTOFF_HZ = 3600 * 20000, 0.05, 100.0
tau_ms = 1000.0 / (2.0 * math.pi * CUTOFF_HZ)
a = math.exp(-INTERVAL_MS / tau_ms)
b_coef = np.array([(1 + a) / 2, -(1 + a) / 2])
a_coef = np.array([1.0, -a])
elapsed = 0.0
cpu = 0.0
i = np.arange(SAMPLES, dtype=np.int64)
for t in range(TRACES):
    x = (((i * 31 + t * 7) % 2001) - 1000).astype(np.float32)
    start, start_cpu = time.perf_counter(), time.process_time()
    y = scipy.signal.lfilter(b_coef.astype(np.float32), a_coef.astype(np.float32), x)
    elapsed += time.perf_counter() - start
    cpu += time.process_time() - start_cpu
    del x, y
total = TRACES * SAMPLES * 4
print(f"scipy {scipy.__version__} lfilter: {elapsed:.2f} s for {total / 1e6:.0f} MB: {total / 1e6 / elapsed:.1f} MB/s")
print(f"cpu_seconds {cpu:.3f}")
