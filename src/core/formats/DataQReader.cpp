#include "formats/DataQReader.h"

#include <algorithm>

void CDataQReader::Open()
{
    m_Channels = std::max(0, int(m_Source.GetChannelCount()));
    m_Traces = std::min(m_Channels, kMaxTraces);
    const double rate = m_Source.GetSampleRate();
    m_SampleInterval = rate > 0.0 ? 1000.0 / rate : 1.0;
    m_Samples = std::max<std::int64_t>(0, m_Source.GetSampleCount());
    m_Labels.clear();
    for (int t = 0; t < m_Traces; ++t) {
        std::string text = m_Source.GetChannelText(std::int16_t(t));
        if (!text.empty() && text.back() == '\0')
            text.pop_back();
        m_Labels.push_back(text);
    }
}

int CDataQReader::FillBlock(std::int64_t position, float* const* rows)
{
    if (position < 0 || position >= m_Samples || m_Channels == 0)
        return 0;
    const int n = int(std::min<std::int64_t>(kBlockSize, m_Samples - position));
    m_Source.SetPosition(std::int32_t(position), 0);
    m_Buffer.assign(std::size_t(n) * std::size_t(m_Channels), 0.0);
    m_Source.GetData(m_Buffer.data(), n);
    for (int t = 0; t < m_Traces; ++t) {
        float* row = rows[t];
        for (int i = 0; i < n; ++i)
            row[i] = float(m_Buffer[std::size_t(i) * std::size_t(m_Channels) + std::size_t(t)]);
        std::fill(row + n, row + kBlockSize, 0.0f);
    }
    return n;
}
