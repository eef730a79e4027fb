#!/usr/bin/python3
# The baseline of SpectrumBench: scipy.signal.welch (4096-point symmetric Hann segments, 50 % overlap,
# no detrending) of each of 16 traces of 72,000,000 samples, value (31 i + 7 t) mod 2001 - 1000 as
# float32, in memory, and scipy.signal.spectrogram of one trace with the same segments. Prints the
# seconds of each, to be set next to the benchmark's figures of the same session. With the argument
# "spectrogram" only the spectrogram runs, and its seconds are printed as "spectrogram_seconds S"
# (what the benchmark reads).
import sys
import time

import numpy as np
import scipy.signal

TRACES, SAMPLES, FS = 16, 3600 * 20000, 20000.0
window = scipy.signal.windows.hann(4096, sym=True)
i = np.arange(SAMPLES, dtype=np.int64)
only_spectrogram = len(sys.argv) > 1 and sys.argv[1] == "spectrogram"
welch = 0.0
spectrogram = 0.0
for t in range(1 if only_spectrogram else TRACES):
    x = (((i * 31 + t * 7) % 2001) - 1000).astype(np.float32)
    if not only_spectrogram:
        start = time.perf_counter()
        f, p = scipy.signal.welch(x, fs=FS, window=window, nperseg=4096, noverlap=2048, detrend=False)
        welch += time.perf_counter() - start
        del p
    if t == 0:
        start = time.perf_counter()
        f, tt, s = scipy.signal.spectrogram(x, fs=FS, window=window, nperseg=4096, noverlap=2048, detrend=False)
        spectrogram = time.perf_counter() - start
        del s
    del x
if only_spectrogram:
    print(f"spectrogram_seconds {spectrogram:.4f}")
else:
    print(f"scipy {scipy.__version__} welch, 16 traces: {welch:.2f} s; spectrogram, one trace: {spectrogram:.2f} s")
