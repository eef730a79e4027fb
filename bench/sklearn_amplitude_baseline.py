#!/usr/bin/python3
# The baseline of AmplitudeHistBench: scikit-learn's GaussianMixture(n_components=2, random_state=0)
# fitted to the same 10^7 values (sample i: the normal quantile at frac(i x 0.6180339887498949 +
# 0.5e-7), -1 + 0.5 z when i % 10 < 6, else 2 + 0.8 z, as float32), and numpy.histogram of them in
# 100 bins. Prints the times in ms and the peak memory the fit allocated (tracemalloc), to be set
# next to the benchmark's figures of the same session.
import time
import tracemalloc

import numpy as np
from scipy.stats import norm
from sklearn.mixture import GaussianMixture

n = 10_000_000
i = np.arange(n, dtype=np.float64)
u = np.clip(np.fmod(i * 0.6180339887498949 + 0.5 / n, 1.0), 1e-12, 1 - 1e-12)
q = norm.ppf(u)
x = np.where(np.arange(n) % 10 < 6, -1 + 0.5 * q, 2 + 0.8 * q).astype(np.float32)
del i, u, q

tracemalloc.start()
t0 = time.perf_counter()
counts, edges = np.histogram(x, bins=100)
t1 = time.perf_counter()
g = GaussianMixture(n_components=2, random_state=0).fit(x.reshape(-1, 1).astype(np.float64))
t2 = time.perf_counter()
_, peak = tracemalloc.get_traced_memory()
o = np.argsort(g.means_.ravel())
print("numpy.histogram %.1f ms" % ((t1 - t0) * 1e3))
print("GaussianMixture(2).fit %.1f ms, peak allocated %.1f MB" % ((t2 - t1) * 1e3, peak / 2**20))
print("weights", g.weights_[o], "means", g.means_.ravel()[o], "sds", np.sqrt(g.covariances_.ravel()[o]))
