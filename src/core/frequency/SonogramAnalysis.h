#pragma once
// The computing half of the spectrogram: settings, the starting rule that fits them to a stretch,
// the matrix of band powers (one column per time bin, each the average of A windowed segments), the
// numbers shown beside it, and the display values and text export the window draws from.
#include <string>
#include <vector>

#include "platform/PageMemory.h"

class CDataDoc;

class CSonogramAnalysis {
public:
    int m_nTrace = 0;
    int m_nFreqBins = 64;   // N, a power of two 8 .. 65536
    int m_nBinExponent = 6;
    int m_nWindowType = 1;
    int m_nOverlap = 1;          // step = 2N >> overlap
    int m_nAverage = 0;          // A, segments per time bin
    int m_nTimeBins = 1;         // T
    float m_StartTime = 0.0f;    // ms
    float m_EndTime = 0.0f;      // derived
    float m_TimeBinDur = 0.0f;   // derived
    float m_FreqRes = 0.0f;      // Hz, derived
    double m_Nyquist = 1.0;      // Hz
    float m_SliceTime = 0.0f;    // ms

    int GetStep() const { return (2 * m_nFreqBins) >> m_nOverlap; }
    int GetSegmentLength() const { return 2 * m_nFreqBins; }
    // Samples one whole analysis reads: T A S + L - S.
    long long GetTotalSamples() const;
    // Whole time bins between the start time and end (more than 100000: the message, then 1999).
    int CountTimeBins(float end, double sampleInterval) const;
    // The starting settings for start .. end (ms); false (message shown) when no time bin fits
    // even with A = 1 and N = 8. Computes the matrix when they fit.
    bool ResetAnalysis(CDataDoc& doc, double start, double end);
    // Derived numbers, band frequencies and the matrix from the settings. Throws std::bad_alloc, with
    // no columns left, when memory cannot hold the matrix.
    void CalcSonogram(CDataDoc& doc);
    // Column of the slice time, truncated.
    int GetSliceTimeBin() const;

    // Band powers: rows N + 1, columns T.
    int GetRows() const { return m_nRows; }
    int GetColumns() const { return m_nColumns; }
    float Power(int band, int column) const
    {
        return Matrix()[std::size_t(column) * std::size_t(m_nRows) + std::size_t(band)];
    }
    const std::vector<float>& BandFrequencies() const { return m_BandFreqs; }
    // Power, or log10 of it (at least -14) with logDisplay.
    float DisplayValue(int band, int column, bool logDisplay) const;
    // The same averaged with its four neighbours where it has them all (interior bins and bands).
    float SmoothedValue(int band, int column, bool logDisplay) const;
    // A cell of the smoothed picture: as SmoothedValue, but in the first and last time bin (which lack
    // a time neighbour) the mean with its two frequency neighbours.
    float DrawnSmoothedValue(int band, int column, bool logDisplay) const;
    // Band index of the band frequency nearest f (ties to the higher band).
    int NearestBandIndex(double f) const;
    // Smallest and largest display value over every column of bands b0 .. b1.
    void DisplayRange(int b0, int b1, bool logDisplay, float& lo, float& hi) const;
    // The text export of bands b1 - 1 down to b0.
    std::string GetDataAsText(int b0, int b1, bool logDisplay, bool smooth) const;

private:
    const float* Matrix() const { return static_cast<const float*>(m_Matrix.Data()); }

    int m_nRows = 0;
    int m_nColumns = 0;
    // Rows x columns band powers, column by column (time bin by time bin, the order they are
    // worked out): memory taken straight from the system and faulted in ahead of the columns,
    // because its first touch costs more than filling it (an hour's spectrogram holds hundreds of MB).
    CPageMemory m_Matrix;
    std::vector<float> m_BandFreqs;
};

// Text of the message shown when no time bin fits.
extern const char* const kSonogramNotEnoughData;
