#pragma once
// A DataQ recording held in memory, answering IDataQSource: the value of channel c at sample i is
// 1000 c + i. The frame counts asked for by each GetData are logged.
#include <string>
#include <vector>

#include "formats/DataQSource.h"

class CScriptedDataQ : public IDataQSource {
public:
    std::int16_t m_Channels = 4;
    std::int32_t m_Samples = 100000;
    double m_Rate = 1000.0;
    std::vector<std::string> m_Texts = {std::string("Vm\0", 3), "", "I", "x"};
    std::int32_t m_Position = 0;
    std::vector<std::int32_t> m_Counts;

    std::int32_t GetSampleCount() const override { return m_Samples; }
    double GetSampleRate() const override { return m_Rate; }
    std::int16_t GetChannelCount() const override { return m_Channels; }
    std::string GetChannelText(std::int16_t c) const override { return m_Texts.at(std::size_t(c)); }
    void SetPosition(std::int32_t sample, std::int16_t) override { m_Position = sample; }
    void GetData(double* buffer, std::int32_t count) override
    {
        m_Counts.push_back(count);
        for (std::int32_t i = 0; i < count; ++i)
            for (int c = 0; c < m_Channels; ++c)
                buffer[std::size_t(i) * std::size_t(m_Channels) + std::size_t(c)] = 1000.0 * c + m_Position + i;
    }
};
