#pragma once
// The joint peri-stimulus time histogram of a target and a reference event channel around the
// events of a stimulus channel: the joint count matrix (rows reference bins, columns target bins),
// the shuffle predictor from the two PSTHs, the corrected, normalized and Poisson surprise
// matrices, and for each matrix a coincidence histogram (a band of diagonals) and a correlogram
// (the mean of each diagonal).
#include <array>
#include <string>
#include <vector>

#include "numerics/SharedMatrix.h"

class CDataDoc;

struct SJPSTHSettings {
    int stimChan = 0;
    int targetChan = 1;
    int refChan = 2;
    int bins = 50;          // N, 5 to 1000
    int binSamples = 1;     // b, at least 1
    int preBins = 0;        // P, whole bins before the stimulus
    int upperDiag = 5;      // U
    int lowerDiag = -5;     // L
    int smoothHalf = 1;     // H; 0 smooths nothing
    bool normByStim = false;
};

class CJPSTHCalc {
public:
    enum EMatrix { kRaw, kPredictor, kCorrected, kNormalized, kSurprise, kNumMatrices };

    // The matrices and PSTHs of the settings' channels on doc. False (and every result emptied)
    // when the stimulus channel has no events.
    bool CalcMatrices(const CDataDoc& doc, const SJPSTHSettings& s);
    // The coincidence histograms of the five matrices (band L..U; offsets outside the matrix add
    // nothing), smoothed by four moving averages of half window H.
    void CalcCoincidenceHists(const SJPSTHSettings& s);
    // The correlograms of the five matrices: N - 1 values, lags 1 - N/2 .. N/2 - 1 (for an odd N
    // the last value has no lag and stays 0).
    void CalcCorrelograms();
    void Clear();
    // The notice shown with the results when windows overlap (empty when they do not).
    std::string OverlapNotice() const;
    bool HasResults() const { return m_Matrices[kRaw].GetNumCols() > 0; }

    std::vector<float> m_PsthTarget, m_PsthRef;
    std::vector<float> m_SdTarget, m_SdRef;   // -1 where the SD is undefined
    int m_nStimuli = 0;
    // Consecutive stimulus windows overlap; the events of a window not counted because the search
    // resumed at the last event counted for the previous stimulus.
    bool m_bWindowsOverlap = false;
    int m_SkippedTarget = 0, m_SkippedRef = 0;
    std::array<CSharedFloatMatrix, kNumMatrices> m_Matrices;
    std::array<std::vector<float>, kNumMatrices> m_Coincidence;
    std::array<std::vector<float>, kNumMatrices> m_Correlogram;
};
