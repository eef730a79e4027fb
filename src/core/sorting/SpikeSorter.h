#pragma once
// The spike sorter's shared state, which its wizard pages hand on to one another (the spikes read,
// their positions, the templates, the noise statistics, the principal-component scores, the
// classification and the mixture library), and the computations several pages share: reading the
// spike waveforms of an event channel (optionally aligned on their peaks with sub-sample
// precision), the noise statistics between the spikes, and the error measures.
#include <string>
#include <valarray>
#include <vector>

#include "sorting/MixtureLibrary.h"
#include "sorting/SortTemplates.h"

class CEventChan;
class IProgress;
class ISampleReader;

// One spike's membership of one template: its error (a pure match: the error against its template;
// a library match: the distance to the entry), its rank in the template's fit order (1 = largest
// error, -1 before ranking), the spike index, and the library entry (-1, -1 for a pure match).
struct cSpikeMatch {
    float error = 0.0f;
    int rank = -1;
    int spike = -1;
    int library = -1;
    int entry = -1;
};

// One library's answer for one spike.
struct cLibSearchResult {
    float distance = 0.0f;
    int entry = -1;
    int library = -1;
};

// Spike windows and their positions, read from a trace at the events of a channel.
struct cSpikeReadSettings {
    int trace = 0;
    int count = -1;           // events to read; -1 all
    int preTrig = -15;        // window start relative to the event (samples)
    int duration = 31;        // window length (samples)
    bool alignPeaks = true;   // windows around each event's peak, aligned by interpolation
    int multIndex = 4;        // interpolation by 2 to this power
};

struct cSpikeReadResult {
    CSharedFloatMatrix spikes;
    std::valarray<int> positions;
    int duplicates = 0;   // spikes dropped because their position equals the previous one's
};

// Reads one row per event. peaks caches the events' peak positions (computed when empty) and
// minPeak the smallest of their peak values.
cSpikeReadResult ReadSpikes(ISampleReader& doc, const CEventChan& chan, const cSpikeReadSettings& s,
                            std::vector<int>& peaks, float& minPeak);

// The first three principal-component scores of every spike over count columns of the spike window
// from column first (columns centred; the covariance of the window's samples, so thousands of
// spikes take milliseconds); spikes x 3, a column of zeros for a component the window cannot give.
// The progress object (may be null) is polled for Cancel (CPcaCancelled).
CSharedFloatMatrix SpikeScores(const CSharedFloatMatrix& spikes, int first, int count, IProgress* progress = nullptr);

// Checks a destination channel for a result of channels first .. first + count - 1: the text to show,
// or "" when they are all valid channels.
std::string CheckDestinationChannels(int first, int count);

class CSpikeSorter {
public:
    int m_DestChan = -1;
    int m_Trace = -1;
    CSharedFloatMatrix m_Spikes;   // one row per spike, one column per sample of the window
    int m_PreTrig = -15;           // window start relative to the spike position
    std::valarray<int> m_SpikePos;
    float m_PeakThresh = 0.0f;
    double m_AnalStartMs = 0.0, m_AnalEndMs = 0.0;
    int m_PcaStart = -5;
    int m_PcaCount = -1;             // -1: not chosen yet
    CSharedFloatMatrix m_PcScores;   // spikes x 3
    std::valarray<int> m_ClusterOfSpike;
    std::vector<int> m_TemplateOfSpike;
    float m_NoiseVar = 0.0f, m_NoiseMean = 0.0f;
    std::vector<float> m_SpikeError;
    int m_MatchStart = 0, m_MatchLen = 0;
    std::vector<cCluster> m_Clusters;
    int m_MaxComponents = 3;
    bool m_bTemplatesLoaded = false;
    bool m_bBusy = false;
    CMixtureLibrary m_Library;
    // Per-template match lists of the unassign and assign pages, in ascending spike position.
    std::vector<std::vector<cSpikeMatch>> m_Matches;
    // Per spike, handed from the unassign page to the assign page: 0 unassigned, k >= 1 template k by
    // pure match, -1 a spike of an ignored template, -2 assigned through the mixture library.
    std::vector<int> m_Assignment;

    // Mean and unbiased variance of the trace in the gaps between consecutive spike windows, from at
    // most 2000 samples; with none the variance is -1 (the mean is then not a number).
    void CalcNoiseVariance(ISampleReader& doc);
    // Variance (divisor n - 1) of waveform - reference over the noise variance.
    float ResidualVarianceRatio(const std::valarray<float>& waveform, const std::valarray<float>& reference) const;
    // Template k minus the noise mean, 0 outside its span, cut to the matching window.
    std::valarray<float> GetZeroedTemplate(int k) const;
    // Builds the mixture library of the templates (cancel and memory failures throw; see
    // CMixtureLibrary::Build).
    void BuildMixtureLibrary(IProgress* progress);
};
