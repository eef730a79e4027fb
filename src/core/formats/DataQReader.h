#pragma once
// CDataQReader: the work of the DataQ document on an open WinDaq recording, apart from its dialog and
// the document itself: one trace per channel (at most the document's 128; the frames keep all
// channels), the sample interval from the sample rate, the channel texts as labels, and the refill
// of a cache block from the interleaved calibrated values.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/DataQSource.h"

class CDataQReader {
public:
    static constexpr int kMaxTraces = 128;
    static constexpr int kBlockSize = 32768;

    explicit CDataQReader(IDataQSource& source) : m_Source(source) {}

    // Trace count, sample interval, samples per trace and labels.
    void Open();
    int GetNumTraces() const { return m_Traces; }
    double GetSampleInterval() const { return m_SampleInterval; }   // ms
    std::int64_t GetNumSamples() const { return m_Samples; }
    // The channel text without a trailing zero character.
    const std::string& GetLabel(int t) const { return m_Labels[std::size_t(t)]; }
    // Up to 32,768 frames from position into rows (one row per trace); the rest of every row is 0.0.
    // Returns the frames read (0, rows untouched, when the position lies outside the data).
    int FillBlock(std::int64_t position, float* const* rows);

private:
    IDataQSource& m_Source;
    int m_Channels = 0;
    int m_Traces = 0;
    double m_SampleInterval = 1.0;
    std::int64_t m_Samples = 0;
    std::vector<std::string> m_Labels;
    std::vector<double> m_Buffer;
};
