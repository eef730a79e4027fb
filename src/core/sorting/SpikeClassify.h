#pragma once
// The spike sorter's classification and assignment engines. CSpikeClassifier classifies every spike
// (pure template matches, then the mixture library, then resolving spikes that would make a template
// fire faster than the maximum frequency), ranks the matches and moves spikes out of templates;
// CSpikeAssigner offers the unassigned spikes to the templates by shape and by frequency against a
// robust trendline. Both work on the sorter state's per-template match lists.
#include <array>
#include <utility>
#include <vector>

#include "sorting/SpikeSorter.h"

class IProgress;

// Instantaneous frequency series of one template: times[i] (ms) of spike i + 1 and freqs[i] (Hz) of
// the interval from spike i to spike i + 1; empty for fewer than 2 spikes.
struct cFreqSeries {
    std::vector<double> times, freqs;
};

// Robust trendline of freq against time: type 0 polynomial fit, 1 LOWESS smooth over 2h + 1 points;
// degree, robustness iterations and outlier threshold (bisquare tuning constant). The trend and the
// median absolute residual; false when there are no points.
bool ComputeFreqTrend(const cFreqSeries& f, int type, int h, int degree, int iterations, int outlierThresh,
                      std::vector<double>& trend, double& mad);

class CSpikeClassifier {
public:
    CSpikeClassifier(CSpikeSorter& sorter, double sampleInterval) : m_S(sorter), m_SampleInterval(sampleInterval) {}

    // The whole pass: pure matches, the library, the frequency outliers, the ranks. false when the
    // user cancelled the library search (spikes not yet searched stay unassigned, uncounted).
    bool ClassifySpikes(IProgress* progress);
    void AllocatePureMatches();
    bool SearchMixtureLibrary(IProgress* progress);
    void RemoveFreqOutliers();

    // Minimum interval (samples) the maximum frequency allows.
    int MinInterval() const;
    // Nearest entry of every non-empty library for one spike's matching window, ascending distance.
    const std::vector<cLibSearchResult>& SearchLibrary(int spike, bool keepBest);
    void RankByError(int t);
    int FindSpikeInTemplate(int t, int spike) const;
    void InsertInTemplate(const cSpikeMatch& m, int t);
    // Takes the spike listed at pos out of every template its match counts in; it becomes unassigned.
    void RemoveFromTemplate(int pos, int t);
    void AssignFromLibraryResult(int spike, const cLibSearchResult& r);
    // Matched components (templates the match counts in; -1 where absent), for a match listed in t.
    std::array<int, 3> Components(const cSpikeMatch& m, int t) const;
    // Extra components of a library match's entry (-1 where absent).
    std::array<int, 2> Extras(const cSpikeMatch& m) const;
    int GetMinNeighbourInterval(int pos, int t) const;
    // (interval to the spike before, interval to the spike after) if the spike joined t; -1 where none.
    std::pair<int, int> GetNeighbourIntervals(int spike, int t) const;

    cFreqSeries CalcFreq(int t) const;
    // Position of the worse-fitting spike of t's highest-frequency interval; -1 below 2 spikes.
    int ProposeHiFreqUnassign(int t) const;
    // The three highlight points (time, frequency) of unassigning the spike at pos of t: the merged
    // interval, then the two that would disappear (a first or last spike: its one point three times).
    // Empty below 2 spikes.
    std::vector<std::pair<double, double>> UnassignEffect(int t, int pos) const;
    // The spike to take out for frequency point p (the worse fit of spikes p and p + 1).
    int CandidateOfPoint(int t, int p) const;
    // Unassigns the candidates of the selected points (ascending), each spike once; their number.
    int UnassignPoints(int t, const std::vector<int>& points);
    // The fit-list lines of the match at pos of t, and the line to select (-1 none).
    std::vector<std::string> FitListLines(int t, int pos, int& select) const;

    int SpikePos(int spike) const { return m_S.m_SpikePos[std::size_t(spike)]; }
    double SampleToTime(double samples) const { return samples * m_SampleInterval; }
    int NumTemplates() const { return int(m_S.m_Clusters.size()); }

    CSpikeSorter& m_S;
    double m_SampleInterval;   // ms
    std::vector<int> m_Assignment;
    std::vector<int> m_MixedCount;
    int m_TotalMix = 0, m_Unassigned = 0;
    float m_ThreshMult = 1.0f;
    float m_MaxFreq = 350.0f;
    std::vector<cLibSearchResult> m_Results;
};

// Per-template trendline settings and result of the assign page.
struct cTemplateTrend {
    int degree = 2;
    int halfWindow = 30;
    int type = 0;
    int iterations = 2;
    int outlierThresh = 6;
    int band = 3;
    double mad = 0.0;
    std::vector<double> trend;
};

class CSpikeAssigner {
public:
    explicit CSpikeAssigner(CSpikeClassifier& unassign) : m_U(unassign) {}

    // Every activation: the counts and the maximum frequency from the unassign page, the assignment
    // handed on by it, and every template's trendline from the page's settings.
    void Activate();
    // Spike index of the n-th (from 0) unassigned spike; -1 when there is none.
    int NthUnassignedSpike(int n) const;

    struct cFreqsIfAssigned {
        int index = 0;      // where the spike would go in the template's list
        double fA = -1.0;   // new interval ending at the spike (or at the first spike); -1 none
        double fB = -1.0;   // new interval starting at the spike; -1 none
    };
    cFreqsIfAssigned FreqsIfAssigned(int spike, int t) const;
    // The highlight points (time ms, frequency Hz) of assigning the spike to t. Returns 0 when t has
    // fewer than 2 spikes (nothing set); 1 when the spike would be first or last: only point 2 is set,
    // the new interval; 2 otherwise: point 0 the interval that would disappear, points 1 and 2 the
    // two that would replace it.
    int AssignHighlight(int spike, int t, std::array<std::pair<double, double>, 3>& points) const;
    // interactive: the refusals are told and the trendline question asked.
    bool CheckTemplateFreq(int spike, int t, bool interactive) const;
    bool CheckCandidateFreq(int spike, const cLibSearchResult& r, bool interactive) const;
    void AssignCandidate(int spike, const cLibSearchResult& r);
    // The "Assign" button: the frequency tests (interactive), the assignment, the trendlines of the
    // components; false when refused.
    bool Assign(int spike, const cLibSearchResult& r);
    // The "Auto assign" button; false when cancelled (assignments made so far stay).
    bool AutoAssign(IProgress* progress);
    // Trendline of t from its record; false (the record kept) when the smoothing has too few points.
    bool CalcTrendline(int t);

    CSpikeClassifier& m_U;
    std::vector<int> m_Assignment, m_MixedCount;
    int m_TotalMix = 0, m_Unassigned = 0;
    double m_MaxFreq = 300.0;
    float m_ThreshMult = 3.0f;
    int m_Degree = 2;            // page-wide polynomial degree
    cTemplateTrend m_Settings;   // the page's trend settings
    std::vector<cTemplateTrend> m_Trends;
};

extern const char* const kAboveMaxFreqText;
extern const char* const kAboveTrendQuestion;
