/*
 * Serves single values or runs of a trace from one cached, interpolated block. Value and Range
 * test the requested index against m_nFirst and m_nEnd, both in interpolated units, and call Load
 * on a miss. Load takes a sample number, replaces the buffer and moves those bounds. It also sets
 * the read position of the document it was given.
 */
#include "graphs/TraceBlockReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "doc/DataDoc.h"
#include "numerics/PaddedInterpolation.h"

CTraceBlockReader::CTraceBlockReader(CDataDoc& doc, int trace, int factor, int startSample)
    : m_Doc(doc), m_nTrace(trace), m_nFactor(factor)
{
    if (trace < 0 || trace >= doc.GetNumTraces()) throw std::invalid_argument("trace outside the document");
    if (factor < 1 || factor > 64 || (factor & (factor - 1)) != 0)
        throw std::invalid_argument("interpolation factor must be 1 or a power of two up to 64");
    Load(std::max(startSample, 0));
}

void CTraceBlockReader::Load(int s)
{
    s = std::max(s, 0);
    ++m_nLoads;
    std::valarray<float> raw(kBlockLength);
    m_Doc.SetReadPosition(s);
    m_Doc.GetNextSamplesValarray(raw, m_nTrace);
    const int k = m_nFactor;
    if (k == 1) {
        m_Buffer = raw;
    } else {
        // Interpolate the samples inside the trace only: a NaN past its end would spread over the
        // whole interpolated block.
        int valid = kBlockLength;
        while (valid > 0 && std::isnan(raw[std::size_t(valid - 1)])) --valid;
        // Filled with NaN first, so whatever the copy below does not reach reads as no data.
        m_Buffer.resize(std::size_t(kBlockLength) * std::size_t(k), std::numeric_limits<float>::quiet_NaN());
        if (valid > 0) {
            std::valarray<float> part = raw[std::slice(0, std::size_t(valid), 1)];
            for (float& v : part)
                if (std::isnan(v)) v = 0.0f;
            const std::valarray<float> up = numerics::InterpolateFFTPadded(part, unsigned(k));
            std::copy(std::begin(up), std::end(up), std::begin(m_Buffer));
        }
    }
    m_nFirst = s * k;
    m_nEnd = m_nFirst + kBlockLength * k;
}

float CTraceBlockReader::Value(int i)
{
    if (i < 0) return std::numeric_limits<float>::quiet_NaN();
    // With factor 2, index 80000 is sample 40000: the block starts at sample 39673, interpolated
    // index 79346.
    if (i < m_nFirst || i >= m_nEnd) Load(std::max(0, i / m_nFactor - kLead));
    return m_Buffer[std::size_t(i - m_nFirst)];
}

bool CTraceBlockReader::Range(std::valarray<float>& out, int i, int n)
{
    if (i < 0 || n < 0 || n > MaxRange()) return false;
    if (i < m_nFirst || i + n > m_nEnd) Load(std::max(0, i / m_nFactor - kLead));
    // Still needed after a load: with factor 4, i = 4001 and n = 129764, the new block ends at
    // 133764, one short of i + n.
    if (i < m_nFirst || i + n > m_nEnd) return false;
    out.resize(std::size_t(n));
    for (int j = 0; j < n; ++j) out[std::size_t(j)] = m_Buffer[std::size_t(i - m_nFirst + j)];
    return true;
}
