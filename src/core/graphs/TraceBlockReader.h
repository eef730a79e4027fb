#pragma once
// CTraceBlockReader: random access to one trace of a document at k times its sampling rate. It
// holds one block of 32,768 samples interpolated by k (FFT interpolation between ramps, k a power
// of two) and reads another only when a request falls outside it; the new block starts 327 samples
// (about 1 %) before the requested point. Interpolated index i stands for sample i / k.
#include <valarray>

class CDataDoc;

class CTraceBlockReader {
public:
    static constexpr int kBlockLength = 32768;
    static constexpr int kLead = 327;   // kBlockLength / 100

    // Throws std::invalid_argument for a trace outside the document or a factor that is not 1 or a
    // power of two up to 64.
    CTraceBlockReader(CDataDoc& doc, int trace, int factor, int startSample);

    // The value at interpolated index i; NaN before the trace's start and past its end.
    float Value(int i);
    // n values from index i into out. False (out untouched) when n is not in 0 .. MaxRange() or i
    // is negative.
    bool Range(std::valarray<float>& out, int i, int n);
    // The longest Range one block can serve: (32,768 - 327) x k.
    int MaxRange() const { return (kBlockLength - kLead) * m_nFactor; }

    void Load(int sample);
    int GetFirstIndex() const { return m_nFirst; }
    int GetEndIndex() const { return m_nEnd; }
    int GetLoadCount() const { return m_nLoads; }

private:
    CDataDoc& m_Doc;
    int m_nTrace;
    int m_nFactor;
    int m_nFirst = 0;
    int m_nEnd = 0;
    int m_nLoads = 0;
    std::valarray<float> m_Buffer;
};
