#include "events/detect/UpsampledTraceReader.h"

#include <algorithm>

#include "doc/DataDoc.h"
#include "numerics/Fft.h"
#include "numerics/PaddedInterpolation.h"

std::valarray<float> UpsampleSamples(const std::valarray<float>& a, int m)
{
    if (a.size() == 0) return {};
    return numerics::InterpolateFFTPadded(a, unsigned(m));
}

std::valarray<float> UpsampleTrimmed(const std::valarray<float>& a, int k, int m)
{
    if (k < 0 || 2 * std::size_t(k) >= a.size()) return {};
    return numerics::InterpolateFFTTrimmed(a, unsigned(k), unsigned(m));
}

CUpsampledTraceReader::CUpsampledTraceReader(CDataDoc& doc, int trace, int m, int first)
    : m_Doc(doc), m_Trace(trace), m_Mult(std::max(1, m)), m_Samples(doc.GetNumSamples(trace))
{
    m_Pos = (long long)first * m_Mult;
    Load(std::max<long long>(0, m_Pos));
}

// Block k: the recording samples it serves and kReloadBack more on each side (as far as the trace
// goes), so that every value served lies that far from a ramp unless the trace itself ends there.
void CUpsampledTraceReader::LoadBlock(int k)
{
    const long long served0 = (long long)k * kStride;
    const long long served1 = std::min<long long>(served0 + kStride, m_Samples);
    const int first = int(std::max<long long>(0, served0 - kReloadBack));
    const int last = int(std::min<long long>(m_Samples, served1 + kReloadBack));
    const int count = std::max(0, last - first);
    m_BlockFirst = (long long)first * m_Mult;
    m_ServedFirst = served0 * m_Mult;
    m_ServedEnd = served1 * m_Mult;
    if (count == 0 || served1 <= served0) {
        m_Block.clear();
        m_ServedFirst = m_ServedEnd = 0;
        return;
    }
    if (m_Raw.size() != std::size_t(count)) m_Raw.resize(std::size_t(count));
    m_Doc.ReadSamples(m_Trace, first, count, std::begin(m_Raw));
    if (m_Mult == 1)
        m_Block.assign(std::begin(m_Raw), std::end(m_Raw));
    else
        UpsampleBlock();
}

// UpsampleSamples of m_Raw into m_Block with the reader's own buffers: the record between its two
// ramps, zero-padded to N = 2^k >= 3n, goes through one real transform of N points; its spectrum,
// the Nyquist term halved, is the low end of the spectrum of N·m points, whose inverse real transform
// gives the interpolated record. The same numbers as the complex transforms of UpsampleSamples up
// to rounding, without allocating anything once the buffers have grown to a block.
void CUpsampledTraceReader::UpsampleBlock()
{
    const std::size_t n = m_Raw.size(), mult = std::size_t(m_Mult);
    std::size_t big = 2;
    while (big < 3 * n) big *= 2;
    const std::size_t total = big * mult;
    // The ramps are built in float, as UpsampleSamples builds them.
    m_Ramp.resize(3 * n);
    std::copy(std::begin(m_Raw), std::end(m_Raw), m_Ramp.begin() + std::ptrdiff_t(n));
    float step = m_Raw[0] / float(n);
    for (std::size_t i = n; i-- > 0;) m_Ramp[i] = m_Ramp[i + 1] - step;
    step = m_Raw[n - 1] / float(n);
    for (std::size_t i = 2 * n; i < 3 * n; ++i) m_Ramp[i] = m_Ramp[i - 1] - step;
    m_Small.assign(big, 0.0);
    std::copy(m_Ramp.begin(), m_Ramp.end(), m_Small.begin());
    numerics::RealFFT(m_Small, 1);
    // Packed: [0] X_0, [1] X_N/2, then Re, Im of X_k; in the longer spectrum the Nyquist term of the
    // shorter one counts half at N/2 and half at its mirror, and everything above is 0.
    m_Large.assign(total, 0.0);
    m_Large[0] = m_Small[0];
    std::copy(m_Small.begin() + 2, m_Small.end(), m_Large.begin() + 2);
    m_Large[big] = 0.5 * m_Small[1];
    numerics::RealFFT(m_Large, -1);
    // The inverse gives total / 2 times the samples of the longer record, which interpolates m times
    // the shorter one's amplitude.
    const double scale = 2.0 * double(mult) / double(total);
    m_Block.resize(n * mult);
    const double* from = m_Large.data() + n * mult;
    for (std::size_t i = 0; i < n * mult; ++i) m_Block[i] = float(from[i] * scale);
}

void CUpsampledTraceReader::Load(long long pos)
{
    const long long sample = pos / m_Mult;
    if (sample >= m_Samples || pos < 0) {
        // Past the trace: nothing to load; reads give 0.
        m_Block.clear();
        m_BlockFirst = m_ServedFirst = m_ServedEnd = 0;
        return;
    }
    LoadBlock(int(sample / kStride));
}

std::vector<float> CUpsampledTraceReader::GetRange(long long pos, int count)
{
    std::vector<float> out(std::size_t(std::max(0, count)), 0.0f);
    for (int i = 0; i < count; ++i) out[std::size_t(i)] = GetSample(pos + i);
    return out;
}
