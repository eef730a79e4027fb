# The baseline of FitBench: scipy.optimize.curve_fit on the same data from the same start, timed
# here (data generation excluded). Prints "<name> <seconds>" per case.
import sys, time
import numpy as np
from scipy.optimize import curve_fit


def noise(n, seed, sd):
    # The benchmark's 32-bit linear congruential generator and Box-Muller.
    x = np.empty(2 * n, dtype=np.float64)
    s = seed
    for i in range(2 * n):
        s = (s * 1664525 + 1013904223) & 0xffffffff
        x[i] = (s + 0.5) / 4294967296.0
    return sd * np.sqrt(-2.0 * np.log(x[0::2])) * np.cos(2 * np.pi * x[1::2])


def two(t, t0, w, t1, v0, vi):
    return vi + (v0 - vi) * (w * np.exp(-t / t0) + (1 - w) * np.exp(-t / t1))


def one(t, tau, v0, vi):
    return vi + (v0 - vi) * np.exp(-t / tau)


n = 1000000
t = np.arange(n) * 0.001
y = (1 + 4 * (0.4 * np.exp(-t / 25) + 0.6 * np.exp(-t / 3)) + noise(n, 7, 0.05)).astype(np.float32).astype(float)
start = time.perf_counter()
p, _ = curve_fit(two, t, y, p0=[20, 0.5, 2, 4.5, 0.8])
print("two_exp_1e6 %.6f" % (time.perf_counter() - start), *("%.6g" % v for v in p))

# 10^4 relaxations of 200 points (0.05 ms apart, fitted from 0.5 to 9.5 ms), each from the last result.
events, m = 10000, 200
tt = np.arange(m) * 0.05
nz = noise(events * m, 11, 0.05).reshape(events, m)
stretches = [(-70 + 10 * np.exp(-tt / (3 + (k % 10) * 0.1)) + nz[k]).astype(np.float32).astype(float) for k in range(events)]
sel = (tt >= 0.5) & (tt < 9.5)
p = [3.0, -60.0, -70.0]
start = time.perf_counter()
for k in range(events):
    p, _ = curve_fit(one, tt[sel], stretches[k][sel], p0=p)
print("relax_1e4 %.6f" % (time.perf_counter() - start), *("%.6g" % v for v in p))
