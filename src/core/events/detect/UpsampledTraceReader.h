#pragma once
// One trace of a document read at a power-of-two multiple m of its sample rate, for the template
// recognitions. Positions count multiplied-rate samples from the start of the recording. The trace
// is read in blocks of 32,768 recording samples, each raised to m times the rate by FFT
// interpolation between ramps (UpsampleSamples), so a file is scanned without holding it whole.
// A position outside the loaded block reloads the block from 327 recording samples before it. The
// reader keeps its transform buffers, so reloading allocates nothing.
#include <valarray>
#include <vector>

class CDataDoc;

// m = 1: a copy; otherwise the samples between two ramps to zero, interpolated by m, N·m values.
std::valarray<float> UpsampleSamples(const std::valarray<float>& a, int m);
// UpsampleSamples without k·m values at each end: (N - 2k)·m values. Empty when 2k >= N.
std::valarray<float> UpsampleTrimmed(const std::valarray<float>& a, int k, int m);

class CUpsampledTraceReader {
public:
    static constexpr int kBlockSamples = 32768;
    static constexpr int kReloadBack = kBlockSamples / 100;

    // The block from recording sample first; the position becomes first·m.
    CUpsampledTraceReader(CDataDoc& doc, int trace, int m, int first);

    float GetSample(long long pos)
    {
        if (pos < m_BlockFirst || pos >= m_BlockEnd) Load(pos);
        return pos < m_BlockEnd ? m_Block[std::size_t(pos - m_BlockFirst)] : 0.0f;
    }
    float GetNext() { return GetSample(m_Pos++); }
    // count values from pos (reloading first when the range is not inside the loaded block); values
    // past the end of the trace read 0.
    std::vector<float> GetRange(long long pos, int count);
    long long GetPosition() const { return m_Pos; }
    int GetMultiplier() const { return m_Mult; }

private:
    void LoadBlock(int first);
    void Load(long long pos);
    void UpsampleBlock();

    CDataDoc& m_Doc;
    int m_Trace;
    int m_Mult;
    int m_Samples;   // recording samples of the trace
    long long m_Pos = 0;
    long long m_BlockFirst = 0, m_BlockEnd = 0;   // multiplied-rate range held
    std::vector<float> m_Block;
    std::valarray<float> m_Raw;
    // The interpolation's buffers, kept from block to block.
    std::vector<float> m_Ramp;
    std::vector<double> m_Small, m_Large;
};
