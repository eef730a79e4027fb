#!/usr/bin/env python3
"""Baseline of the hybrid spike-sorting benchmark (SpikeSortHybridBench): a plain numpy PCA of the spike
windows (3 components of the column-centred rows, from numpy.linalg.eigh of their covariance) and
k-means with k = 3 (k-means++ seeding, 10 starts, seed 0, the start of least inertia kept).

usage: spike_sort_baseline.py SPIKES LABELS
SPIKES: one spike window per line, samples separated by spaces. LABELS receives the seconds taken on
its first line, then one label (0 to 2) per spike.
"""
import sys
import time

import numpy as np


def kmeans(x, k, starts=10, iterations=300, seed=0):
    rng = np.random.default_rng(seed)
    best, best_inertia = None, np.inf
    for _ in range(starts):
        centres = [x[rng.integers(len(x))]]
        for _ in range(1, k):
            d2 = np.min(((x[:, None, :] - np.array(centres)[None, :, :]) ** 2).sum(axis=2), axis=1)
            centres.append(x[rng.choice(len(x), p=d2 / d2.sum())])
        centres = np.array(centres)
        for _ in range(iterations):
            labels = np.argmin(((x[:, None, :] - centres[None, :, :]) ** 2).sum(axis=2), axis=1)
            moved = np.array([x[labels == j].mean(axis=0) if np.any(labels == j) else centres[j] for j in range(k)])
            if np.allclose(moved, centres):
                break
            centres = moved
        inertia = ((x - centres[labels]) ** 2).sum()
        if inertia < best_inertia:
            best, best_inertia = labels, inertia
    return best


def main():
    spikes = np.loadtxt(sys.argv[1], ndmin=2)
    t0 = time.perf_counter()
    centred = spikes - spikes.mean(axis=0)
    values, vectors = np.linalg.eigh(centred.T @ centred)
    scores = centred @ vectors[:, np.argsort(values)[::-1][:3]]
    labels = kmeans(scores, 3)
    seconds = time.perf_counter() - t0
    with open(sys.argv[2], "w") as f:
        f.write(f"{seconds:.6f}\n")
        f.write("\n".join(str(int(l)) for l in labels) + "\n")


if __name__ == "__main__":
    main()
