#include "events/detect/UpsampledTraceReader.h"

#include <algorithm>

#include "doc/DataDoc.h"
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
    LoadBlock(std::max(0, first));
    m_Pos = (long long)first * m_Mult;
}

void CUpsampledTraceReader::LoadBlock(int first)
{
    first = std::clamp(first, 0, std::max(0, m_Samples - 1));
    const int count = std::max(0, std::min(kBlockSamples, m_Samples - first));
    m_BlockFirst = (long long)first * m_Mult;
    if (count == 0) {
        m_Block.clear();
        m_BlockEnd = m_BlockFirst;
        return;
    }
    if (m_Raw.size() != std::size_t(count)) m_Raw.resize(std::size_t(count));
    m_Doc.ReadSamples(m_Trace, first, count, std::begin(m_Raw));
    if (m_Mult == 1) {
        m_Block.assign(std::begin(m_Raw), std::end(m_Raw));
    } else {
        const std::valarray<float> up = UpsampleSamples(m_Raw, m_Mult);
        m_Block.assign(std::begin(up), std::end(up));
    }
    m_BlockEnd = m_BlockFirst + (long long)m_Block.size();
}

void CUpsampledTraceReader::Load(long long pos)
{
    const long long sample = pos / m_Mult;
    if (sample >= m_Samples || pos < 0) {
        // Past the trace: nothing to load; reads give 0.
        m_Block.clear();
        m_BlockFirst = m_BlockEnd = 0;
        return;
    }
    LoadBlock(int(std::max<long long>(0, sample - kReloadBack)));
}

std::vector<float> CUpsampledTraceReader::GetRange(long long pos, int count)
{
    std::vector<float> out(std::size_t(std::max(0, count)), 0.0f);
    if (count <= 0) return out;
    if (pos < m_BlockFirst || pos + count > m_BlockEnd) Load(pos);
    for (int i = 0; i < count; ++i) out[std::size_t(i)] = GetSample(pos + i);
    return out;
}
