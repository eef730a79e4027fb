#pragma once
// One trace of a document read at a power-of-two multiple m of its sample rate, for the template
// recognitions. Positions count multiplied-rate samples from the start of the recording. The trace
// is read in blocks of at most 32,768 recording samples, each raised to m times the rate by FFT
// interpolation between ramps (UpsampleSamples), so a file is scanned without holding it whole.
// Values near a block's ends are interpolated against its ramps, so each block serves only the
// samples at least 327 recording samples inside both of its ends (except at the ends of the trace).
// Blocks lie on one fixed grid, so a value does not depend on where a read started. The reader
// keeps its transform buffers, so reloading allocates nothing.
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
    // The margin a block keeps at each end: its values there are not served.
    static constexpr int kReloadBack = kBlockSamples / 100;
    // Recording samples served by each block: block k serves [k·kStride, (k + 1)·kStride).
    static constexpr int kStride = kBlockSamples - 2 * kReloadBack;

    // The block that serves recording sample first; the position becomes first·m.
    CUpsampledTraceReader(CDataDoc& doc, int trace, int m, int first);

    float GetSample(long long pos)
    {
        if (pos < m_ServedFirst || pos >= m_ServedEnd) Load(pos);
        return pos >= m_ServedFirst && pos < m_ServedEnd ? m_Block[std::size_t(pos - m_BlockFirst)] : 0.0f;
    }
    float GetNext() { return GetSample(m_Pos++); }
    // count values from pos (reloading first when the range is not inside the loaded block); values
    // past the end of the trace read 0.
    std::vector<float> GetRange(long long pos, int count);
    long long GetPosition() const { return m_Pos; }
    int GetMultiplier() const { return m_Mult; }

private:
    void LoadBlock(int k);
    void Load(long long pos);
    void UpsampleBlock();

    CDataDoc& m_Doc;
    int m_Trace;
    int m_Mult;
    int m_Samples;   // recording samples of the trace
    long long m_Pos = 0;
    long long m_BlockFirst = 0;                     // multiplied-rate position of m_Block[0]
    long long m_ServedFirst = 0, m_ServedEnd = 0;   // multiplied-rate range served from the block
    std::vector<float> m_Block;
    std::valarray<float> m_Raw;
    // The interpolation's buffers, kept from block to block.
    std::vector<float> m_Ramp;
    std::vector<double> m_Small, m_Large;
};
