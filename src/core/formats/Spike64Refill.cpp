// CSpike64Doc: one cache block of every trace on the common grid, from the file's 16-bit samples.
// The block starts at the position asked for, whatever the traces' grids: each sample read goes to
// the base position of its tick, and a slower trace is read from its sample at or before the block's
// first tick, so that every block gives the same value for the same position.
#include <algorithm>

#include "formats/Spike64Doc.h"

namespace {

std::int64_t S64FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

float CSpike64Doc::ConvertSample(const cTrace& tr, double sample)
{
    return float(sample * tr.m_Scale / 6553.60009765625 + tr.m_Offset);
}

void CSpike64Doc::FillCacheBlock()
{
    cBlockRange range;
    if (m_Dummy || !m_Source) return;
    if (!BeginCacheBlock(range)) return;
    const bool gaps = HasGaps() != 0;
    for (int t = 0; t < std::min(GetNumTraces(), int(m_Traces.size())); ++t) {
        const cTrace& tr = m_Traces[std::size_t(t)];
        float* row = CacheRow(t);
        bool* valid = gaps ? ValidityRow(t) : nullptr;
        if (valid) std::fill_n(valid, kCacheBlockSize, false);
        const std::int64_t tick0 = std::int64_t(range.start) * m_BaseDivide + GetOrigin(t);
        if (tr.m_WaveMark) {
            // A wavemark channel at a reduced rate is not read (the open warned about it).
            if (tr.m_Divide == m_BaseDivide) FillWavemark(tr, range.start, row, valid);
        } else if (tr.m_Divide == m_BaseDivide) {
            FillFullSpeed(tr, tick0, row, valid);
        } else {
            FillSlower(tr, tick0, row, valid);
        }
        // Positions past the common end stay 0 and invalid.
        for (int i = range.count; i < kCacheBlockSize; ++i) {
            row[i] = 0.0f;
            if (valid) valid[i] = false;
        }
    }
    EndCacheBlock();   // divides by the experimental gains
}

void CSpike64Doc::FillFullSpeed(const cTrace& tr, std::int64_t tick0, float* row, bool* valid)
{
    const std::int64_t g = m_BaseDivide;
    const std::int64_t end = tick0 + std::int64_t(kCacheBlockSize - 1) * g + 1;
    std::int64_t s = tick0;
    while (s < end) {
        std::int64_t first = 0;
        const int n = ReadWave(tr.m_Chan, s, end, first);
        if (n <= 0) break;
        const std::int64_t pos = (first - tick0) / g;
        if (pos >= kCacheBlockSize) break;
        const std::int64_t stop = std::min<std::int64_t>(n, kCacheBlockSize - pos);
        for (std::int64_t i = 0; i < stop; ++i) {
            row[pos + i] = ConvertSample(tr, double(m_Buffer[std::size_t(i)]));
            if (valid) valid[pos + i] = true;
        }
        s = first + std::int64_t(n) * tr.m_Divide;
    }
}

// Sample i of a read sits at position b(i); the m positions from b(i) take a(i) + (a(i+1) - a(i)) x j / m
// (single precision), the read's last sample its own value; the m - 1 positions after it stay 0.0
// (invalid): the channel paused there.
void CSpike64Doc::FillSlower(const cTrace& tr, std::int64_t tick0, float* row, bool* valid)
{
    const std::int64_t g = m_BaseDivide, d = tr.m_Divide;
    const int m = int(d / g);
    const std::int64_t end = tick0 + std::int64_t(kCacheBlockSize + 1) * g + 2 * d + 1;
    std::int64_t back = (tick0 - tr.m_FirstTick) % d;
    if (back < 0) back += d;
    std::int64_t s = std::max<std::int64_t>(0, tick0 - back);
    auto store = [&](std::int64_t p, float v) {
        if (p < 0 || p >= kCacheBlockSize) return;
        row[p] = ConvertSample(tr, double(v));
        if (valid) valid[p] = true;
    };
    while (s < end) {
        std::int64_t first = 0;
        const int n = ReadWave(tr.m_Chan, s, end, first);
        if (n <= 0) break;
        const std::int64_t b0 = S64FloorDiv(first - tick0, g);
        if (b0 >= kCacheBlockSize) break;
        for (int i = 0; i < n; ++i) {
            const std::int64_t b = b0 + std::int64_t(i) * m;
            if (b >= kCacheBlockSize) return;
            const float a = float(m_Buffer[std::size_t(i)]);
            if (i == n - 1) {
                store(b, a);
                break;
            }
            const float diff = float(m_Buffer[std::size_t(i) + 1]) - a;
            for (int j = 0; j < m; ++j) store(b + j, a + diff * float(j) / float(m));
        }
        s = first + std::int64_t(n) * d;
    }
}

void CSpike64Doc::FillWavemark(const cTrace& tr, std::int64_t blockStart, float* row, bool* valid)
{
    const std::int64_t g = m_BaseDivide;
    std::vector<std::int16_t> buffer(std::size_t(std::max(tr.m_PaddedPoints, 4)));
    const std::int64_t span = std::min<std::int64_t>(std::int64_t(std::max(tr.m_Points, 0)) * tr.m_Divide / g,
                                                     std::max(tr.m_Points, 0));
    // Marks that began before the block but reach into it are read too.
    std::int64_t s = std::max<std::int64_t>(0, (blockStart - span) * g);
    std::int64_t tick = 0;
    while (m_Source->Read1WaveMark(tr.m_Chan, &tick, buffer.data(), s, m_FileEnd + 1) > 0) {
        if (tick < s) break;
        const std::int64_t p = tick / g - blockStart;
        if (p > kCacheBlockSize - 1) break;
        for (std::int64_t i = std::max<std::int64_t>(0, -p); i < span && p + i < kCacheBlockSize; ++i) {
            row[p + i] = ConvertSample(tr, double(buffer[std::size_t(i)]));
            if (valid) valid[p + i] = true;
        }
        s = tick + 1;
    }
}
