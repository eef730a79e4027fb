// CSpike2Reader: one cache block of every trace on the common grid, from the file's 16-bit samples.
#include <algorithm>
#include <limits>

#include "formats/Spike2Reader.h"

namespace {

constexpr std::int64_t kMaxTick = std::numeric_limits<std::int32_t>::max();

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t PositiveMod(std::int64_t a, std::int64_t b)
{
    const std::int64_t r = a % b;
    return r < 0 ? r + b : r;
}

}  // namespace

void CSpike2Reader::FillBlock(int blockStart, float* const* rows, bool* const* valid)
{
    for (int t = 0; t < GetNumTraces(); ++t) {
        std::fill_n(rows[t], kBlockSize, 0.0f);
        if (valid)
            std::fill_n(valid[t], kBlockSize, false);
        const cTrace& tr = m_Traces[std::size_t(t)];
        if (m_Dummy || tr.m_Chan < 0 || blockStart < 0)
            continue;
        const std::int64_t tick0 = std::int64_t(blockStart) * m_BaseDivide + GetOrigin(t);
        if (tick0 > kMaxTick)
            continue;
        if (tr.m_Divide == m_BaseDivide)
            FillFullSpeed(tr, tick0, rows[t], valid ? valid[t] : nullptr);
        else
            FillSlower(tr, tick0, rows[t], valid ? valid[t] : nullptr);
        // Channels that go on past the common end are cut there.
        const std::int64_t inData = std::int64_t(m_NumSamples) - blockStart;
        if (inData < kBlockSize) {
            const std::size_t from = std::size_t(std::max<std::int64_t>(0, inData));
            std::fill(rows[t] + from, rows[t] + kBlockSize, 0.0f);
            if (valid)
                std::fill(valid[t] + from, valid[t] + kBlockSize, false);
        }
    }
}

int CSpike2Reader::ReadSamples(int chan, std::int64_t start, std::int64_t end, std::int32_t& first)
{
    m_Buffer.resize(kBlockSize);
    return m_Source.GetAdcData(chan, m_Buffer.data(), kBlockSize, std::int32_t(start), std::int32_t(end), &first);
}

// Each sample read goes to the base position of its tick: contiguous samples fill consecutive
// positions, and positions where the channel has no sample keep 0.0 (invalid).
void CSpike2Reader::FillFullSpeed(const cTrace& tr, std::int64_t tick0, float* row, bool* valid)
{
    const std::int64_t g = m_BaseDivide;
    const std::int64_t end = std::min(tick0 + std::int64_t(kBlockSize - 1) * g, kMaxTick);
    std::int64_t s = tick0;
    while (s <= end) {
        std::int32_t first = 0;
        const int n = ReadSamples(tr.m_Chan, s, end, first);
        if (n <= 0)
            break;
        const std::int64_t pos = (std::int64_t(first) - tick0) / g;
        const std::int64_t stop = std::min<std::int64_t>(n, kBlockSize - pos);
        for (std::int64_t i = 0; i < stop; ++i) {
            row[pos + i] = Convert(tr, float(m_Buffer[std::size_t(i)]));
            if (valid)
                valid[pos + i] = true;
        }
        if (pos + n >= kBlockSize)
            break;
        s = std::int64_t(first) + std::int64_t(n) * tr.m_Divide;
    }
}

// Sample i of a read sits at base position b(i) = (tick - tick0) / g; the m positions from b(i)
// take a(i) + (a(i+1) - a(i)) x j / m, j = 0 .. m - 1, and the read's last sample its own value.
// The m - 1 positions after the last sample of a read stay 0.0 (invalid): the channel paused there.
// Reading starts at the trace's sample at or before the block's first tick, so that the block's
// first positions are interpolated whatever the block start.
void CSpike2Reader::FillSlower(const cTrace& tr, std::int64_t tick0, float* row, bool* valid)
{
    const std::int64_t g = m_BaseDivide;
    const std::int64_t d = tr.m_Divide;
    const int m = int(d / g);
    const std::int64_t end = std::min(tick0 + std::int64_t(kBlockSize + 1) * g + 2 * d, kMaxTick);
    std::int64_t s = std::max<std::int64_t>(0, tick0 - PositiveMod(tick0 - tr.m_FirstTick, d));
    auto store = [&](std::int64_t p, float v) {
        if (p < 0 || p >= kBlockSize)
            return;
        row[p] = Convert(tr, v);
        if (valid)
            valid[p] = true;
    };
    while (s <= end) {
        std::int32_t first = 0;
        const int n = ReadSamples(tr.m_Chan, s, end, first);
        if (n <= 0)
            break;
        const std::int64_t b0 = FloorDiv(std::int64_t(first) - tick0, g);
        for (int i = 0; i < n; ++i) {
            const std::int64_t b = b0 + std::int64_t(i) * m;
            if (b >= kBlockSize)
                return;
            const float a = float(m_Buffer[std::size_t(i)]);
            if (i == n - 1) {
                store(b, a);
                break;
            }
            const float diff = float(m_Buffer[std::size_t(i) + 1]) - a;
            for (int j = 0; j < m; ++j)
                store(b + j, a + diff * float(j) / float(m));
        }
        s = std::int64_t(first) + std::int64_t(n) * d;
    }
}
