#!/usr/bin/python3
# The baselines of ClusteringBench: scikit-learn on the same data, built by the same generator (a
# 32-bit linear congruential generator (1664525, 1013904223) feeding Box-Muller).
# - BM_GaussMixtureAuto4000x3: 4,000 rows x 3 around (0,0,0), (6,0,0), (0,6,0), (0,0,6), s.d. 1.
#   GaussianMixture, full covariance, one fit of 20 components, and the sweep of fits from 20 down to
#   1 component choosing the least BIC (the work of an automatic choice of the count).
# - BM_NipalsScores100kx32: 100,000 spike-like waveforms of 32 samples of three units (see the
#   benchmark), in float32: PCA(n_components=3).fit_transform.
# Prints the times in ms, to be set next to the benchmark's figures of the same session.
import math
import time

import numpy as np
import sklearn
from sklearn.decomposition import PCA
from sklearn.mixture import GaussianMixture


class Lcg:
    def __init__(self, seed):
        self.s = seed

    def uniform(self):
        self.s = (self.s * 1664525 + 1013904223) % 2**32
        return (self.s + 0.5) / 2**32

    def normal(self):
        u1 = self.uniform()
        u2 = self.uniform()
        return math.sqrt(-2 * math.log(u1)) * math.cos(2 * math.pi * u2)


def best_of(runs, f):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        f()
        best = min(best, time.perf_counter() - start)
    return best * 1000


centres = [(0, 0, 0), (6, 0, 0), (0, 6, 0), (0, 0, 6)]
g = Lcg(2024)
spikes = np.array([[centres[i % 4][j] + g.normal() for j in range(3)] for i in range(4000)])
one = best_of(5, lambda: GaussianMixture(20, covariance_type="full", random_state=0).fit(spikes))
sweep_k = []


def sweep():
    fits = [GaussianMixture(k, covariance_type="full", random_state=0).fit(spikes) for k in range(20, 0, -1)]
    sweep_k.append(min(fits, key=lambda m: m.bic(spikes)).n_components)


sweep_ms = best_of(3, sweep)
print(f"scikit-learn {sklearn.__version__} GaussianMixture 4000x3: one fit K=20 {one:.1f} ms; "
      f"sweep K=20..1 {sweep_ms:.1f} ms (BIC picks {sweep_k[-1]})")

g = Lcg(7)
amp, width = (1.0, 1.6, 2.2), (2.0, 3.0, 4.5)
rows = np.empty((100000, 32), dtype=np.float32)
for i in range(100000):
    c = i % 3
    a = amp[c] * (1.0 + 0.1 * g.normal())
    for j in range(32):
        rows[i, j] = a * math.exp(-(j - 12.0) ** 2 / (2 * width[c] ** 2)) + 0.05 * g.normal()
pca_ms = best_of(5, lambda: PCA(n_components=3).fit_transform(rows))
print(f"scikit-learn {sklearn.__version__} PCA(3) of 100000x32: {pca_ms:.1f} ms")
