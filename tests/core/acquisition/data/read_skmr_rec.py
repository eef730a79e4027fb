#!/usr/bin/python3
"""Reads a board-layout recording file (.skmr-rec) with numpy, independently of the program, and
prints its header, its samples as codes and as trace values, and its trailer up to the annotations.

Layout: little-endian; u16 file version, u16 recording version, u32 interface kind; strings are
0xFF, u16 0xFFFE, a length (u8; 0xFF + u16; 0xFFFF + u32) and UTF-16LE units. Board header:
manufacturer, device, i64 time, f32 max, f32 min, i32 encoding, i32 bits, i32 channels n, f64
interval, n x f64 gains, "before byte count", u32 frames N; then N frames of n samples (2 bytes, or 4
for floats and converters above 16 bits); then the trailer.

    /usr/bin/python3 read_skmr_rec.py golden.skmr-rec
"""
import struct
import sys

import numpy as np


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, fmt):
        size = struct.calcsize("<" + fmt)
        values = struct.unpack_from("<" + fmt, self.data, self.pos)
        self.pos += size
        return values if len(values) > 1 else values[0]

    def string(self):
        assert self.take("B") == 0xFF and self.take("H") == 0xFFFE
        n = self.take("B")
        if n == 0xFF:
            n = self.take("H")
            if n == 0xFFFF:
                n = self.take("I")
        text = self.data[self.pos:self.pos + 2 * n].decode("utf-16-le")
        self.pos += 2 * n
        return text


def main(path):
    r = Reader(open(path, "rb").read())
    version, rec_version, kind = r.take("H"), r.take("H"), r.take("I")
    print("file version", version, "recording version", rec_version, "kind", kind)
    print("manufacturer", repr(r.string()), "device", repr(r.string()))
    print("time", r.take("q"))
    top, bottom = r.take("f"), r.take("f")
    print("bits at", r.pos + 4, "channels at", r.pos + 8, "interval at", r.pos + 12)
    encoding, bits, n = r.take("i"), r.take("i"), r.take("i")
    interval = r.take("d")
    gains = [r.take("d") for _ in range(n)]
    print("range", top, bottom, "encoding", encoding, "bits", bits, "channels", n, "interval", interval, "gains", gains)
    print("text", repr(r.string()))
    print("count at", r.pos)
    frames = r.take("I")
    print("frames", frames, "data start", r.pos)
    width = 4 if encoding == 2 or bits > 16 else 2
    dtype = {(2, 0): "<u2", (2, 1): "<i2", (4, 0): "<u4", (4, 1): "<i4", (4, 2): "<f4"}[(width, encoding)]
    count = frames * n
    raw = np.frombuffer(r.data, dtype=dtype, count=count, offset=r.pos)
    r.pos += count * width
    print("end of data", repr(r.string()), "comment", repr(r.string()))
    start, end = r.take("d"), r.take("d")
    print("display", start, end)
    traces = []
    for t in range(n):
        flag, dmax, dmin, number = r.take("i"), r.take("d"), r.take("d"), r.take("i")
        label, name = r.string(), r.string()
        colour, line, gain = r.take("I"), r.take("i"), r.take("f")
        traces.append(gain)
        print("trace", t, flag, dmax, dmin, number, repr(label), repr(name), hex(colour), line, gain)
    # Codes to values: two's complement codes keep their low `bits` bits with the top one as the sign,
    # v = code x span / 2^bits + middle; offset binary v = code x span / 2^bits + min (float32).
    codes = raw.reshape(frames, n).astype(np.int64)
    span, levels = np.float32(top) - np.float32(bottom), 2 ** bits
    if encoding == 1:
        codes = codes & (levels - 1)
        codes = np.where(codes >= levels // 2, codes - levels, codes)
        volts = codes.astype(np.float32) * span / np.float32(levels) + (np.float32(top) + np.float32(bottom)) / 2
    elif encoding == 0:
        volts = codes.astype(np.float32) * span / np.float32(levels) + np.float32(bottom)
    for t in range(n):
        if encoding == 2:
            values = raw.reshape(n, frames)[t]
        else:
            values = (volts[:, t].astype(np.float64) / gains[t] * 1000.0 / traces[t]).astype(np.float32)
        print("codes", t, codes[:, t].tolist() if encoding != 2 else "-")
        print("values", t, [repr(float(v)) for v in values])
    print("text", repr(r.string()))
    markers = r.take("i")
    print("markers", markers, "(their records are the document's own; not read further)")


if __name__ == "__main__":
    main(sys.argv[1])
