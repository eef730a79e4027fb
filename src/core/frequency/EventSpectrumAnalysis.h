#pragma once
// The spectrum of the trace inside events: each event's samples are cut into overlapping windowed
// segments (a short tail optionally windowed at its own length and zero-padded), and the segments of
// the chosen events are averaged into one one-sided power spectrum whose largest band is the carrier
// frequency. "Scan events" stores every event's own carrier in its value.
#include <string>
#include <vector>

#include "app/BatchBaseSettings.h"

class CDataDoc;
class CPowerSpectrumSum;

class CEventSpectrumSettings : public CBatchBaseSettings {
public:
    CEventSpectrumSettings() { m_BatchName = "Frequency spectrum"; }
    std::string GetRuntimeClassName() const override { return "CEventSpectrum"; }
    void Serialize(CArchive& ar) override;

    int m_nChan = 0;
    int m_nTrace = 0;
    unsigned m_nFreqBins = 64;   // N: segments of 2N samples
    int m_nWindowType = 1;
    int m_bPadFragments = 0;
    int m_bCarrierOnly = 0;
    int m_nOverlap = 1;
    int m_bStoreCarrier = 0;
    int m_nCount = -1;    // events to average; -1 or 0: to the last
    int m_nStartId = 1;   // one-based
};

struct SEventSpectrum {
    std::vector<double> power;      // N + 1 band powers (zeros when no segment was added)
    std::vector<double> logPower;   // log10 of each (zeros when no segment)
    std::vector<double> frequencies;
    int segments = 0;
    // (frequency, power) of the first largest band; (-1, -1) when empty.
    std::pair<double, double> GetCarrier() const;
    // "Freq\tPower\tLog Power\r\n", then "%.3lf\t%e\t%lf\r\n" per band.
    std::string GetTableText() const;
};

// Band frequencies of N bins at this sample interval (ms).
std::vector<double> EventSpectrumFrequencies(unsigned nFreqBins, double sampleInterval);
// Adds one event's samples (n of them) to sum in segments of 2N, step 2N >> overlap, plus the
// padded tail when pad is set.
void AddEventSegments(CPowerSpectrumSum& sum, const std::vector<float>& data, int windowType, int overlap, bool pad);
// The averaged spectrum of the chosen events.
SEventSpectrum AnalyseEventSpectrum(CDataDoc& doc, const CEventSpectrumSettings& s);
// Every event's carrier frequency into its value (-1 for an event without a segment); the channel's
// type becomes "carrier frequency" (15), the document is marked modified and the history told.
// Returns the spectrum of the last event.
SEventSpectrum ScanEventCarriers(CDataDoc& doc, const CEventSpectrumSettings& s);
