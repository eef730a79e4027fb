#!/usr/bin/python3
# The baseline of CorrelationBench: the cross-correlation of two traces of 10,000,000 samples over
# +-1,000 lags by FFT in numpy (means removed, both zero-padded to a power of two of at least
# n + 1,000, rfft, product with the conjugate, irfft, the 2,001 lags taken out, normalised by
# sqrt(SSx SSy)). Prints the seconds (best of 3) to set next to the benchmark's figure of the same
# session, and the lag of the peak (250).
import time

import numpy as np

N, L = 10_000_000, 1000
i = np.arange(N, dtype=np.int64)
x = np.sin(0.001 * i) + ((i * 7919) % 101) / 101.0
j = np.maximum(i - 250, 0)
y = np.where(i >= 250, np.sin(0.001 * j) + ((j * 7919) % 101) / 101.0, 0.0) + np.cos(0.003 * i)


def xcorr(a, b):
    a = a - a.mean()
    b = b - b.mean()
    m = 1 << int(np.ceil(np.log2(N + L)))
    full = np.fft.irfft(np.conj(np.fft.rfft(a, m)) * np.fft.rfft(b, m), m)
    lags = np.concatenate([full[m - L:], full[:L + 1]])   # lags -L .. L
    return lags / np.sqrt((a * a).sum() * (b * b).sum())


best = 1e9
for _ in range(3):
    start = time.perf_counter()
    c = xcorr(x, y)
    best = min(best, time.perf_counter() - start)
print(f"numpy {np.__version__} FFT cross-correlation, 2 x {N} samples, +-{L} lags: {best * 1000:.0f} ms; "
      f"peak at lag {int(np.argmax(c)) - L}")
