#pragma once
// The spike sorter's templates: one mean waveform per cluster with its own span inside the spike
// window and its own error threshold; the errors of every spike against every template, the fit of
// each spike under per-template thresholds, the mixed test, merging, template differences, the final
// assignment handed to the later pages, and the template parameter file (".skmr-cfg").
#include <cstdint>
#include <stdexcept>
#include <string>
#include <valarray>
#include <vector>

#include "numerics/SharedMatrix.h"

using CSharedFloatMatrix = CSharedMatrix<float>;

// One template.
struct cCluster {
    int m_iTmplStartRelDisp = 0;         // first column of the template's own span in the spike window
    int m_nTmplSamp = 0;                 // samples in the span
    double m_dHistMaxX = 8.0;            // largest x of its error histogram
    float m_fErrThresh = 2.0f;           // a spike whose error is at most this fits
    std::valarray<float> m_vfFullTmpl;   // one value per column of the spike window
    int m_iCount = 0;                    // spikes that fit it; -1 for a loaded template
    bool m_bMixedTmpl = false;
    bool m_bIgnore = false;

    // Variance (divisor n - 1, mean removed) of spike minus template over the template's span; the
    // spike row has at least as many columns as the full template.
    float GetErrorVariance(const float* spike) const;
};

// Mean and two-pass variance (divisor n - 1; 0 for one element) of v.
void ValarrayMeanVariance(const std::valarray<float>& v, float& mean, float& variance);

// Variance ratio threshold for the upper-tail chi-square probability p with n degrees of freedom,
// and back.
float ThresholdForProbability(double p, int n);
double ProbabilityOfThreshold(float ratio, int n);

// A template is mixed when fewer than 60 % of its home spikes fit it (computed in f32).
bool IsMixedTemplate(int fitCount, int homeCount);

// Limits of a span inside a spike window (the analysis window of the PCA page, a template's span):
// it starts at column 1 or later and holds at least 2 samples. A new start s keeps the span's end
// (one past its last column) fixed: start = s clamped to 1 .. end - 2, count = end - start.
void ClampSpanStart(int s, int end, int& start, int& count);
// A new count n at the same start: cut to end at the last column, or raised to 2.
int ClampSpanCount(int start, int n, int last);

// The fitting state of the template page: home clusters, fits and errors over the spikes, working
// on the caller's templates.
class CTemplateFitter {
public:
    CTemplateFitter(const CSharedFloatMatrix& spikes, std::vector<cCluster>& clusters, float noiseVar)
        : m_Spikes(spikes), m_Clusters(clusters), m_NoiseVar(noiseVar)
    {}

    // One template per home cluster (their means over the whole window), span (start, count) for
    // all, the default threshold, the first fit and the mixed test.
    void BuildTemplatesFromClusters(const std::vector<int>& home, int spanStart, int spanCount);
    // Loaded templates: fit them, then one extra (mixed) template of the spikes no template fits.
    void InitFromLoadedTemplates(int spanStart, int spanCount);
    // Column k of the error matrix, every column for k = -1.
    void CalcSpikeErrors(int k);
    // The fit of every spike; returns the number of spikes no template accepts.
    int AssignSpikesToTemplates();
    // A new threshold for template k; returns its upper-tail probability.
    double ApplyThreshold(int k, float ratio);
    // Applies the mixed test to template k (after a change of its fit).
    void UpdateMixed(int k);
    // The smallest threshold of template k, the others as they are, at which it passes the mixed
    // test (60 % of its home spikes fit it); -1 when no threshold of k's own can do it, because too
    // many spikes fit a nearer template first (then blocker receives the template that takes most of
    // k's home spikes).
    float ThresholdToAccept(int k, int* blocker = nullptr) const;
    // Merges clusters p and k (0-based); "" or the refusal text (nothing changed then).
    std::string Merge(int p, int k);
    // 100 x sum (A - B)^2 / sum (A - mean A)^2 over the common span; 0 for a = b; -1 when the common
    // span has fewer than 3 samples.
    float TemplateDifference(int a, int b) const;
    struct cDifference {
        int a, b;   // 1-based, a < b
        float diff;
    };
    std::vector<cDifference> DifferenceList() const;
    int CountHomeClusterSpikes(int k) const;
    int CountAcceptableTemplates() const;
    // Final number per spike: acceptable templates renumbered 0, 1, ...; -1 for no fit or a mixed
    // template, -2 for an ignored one.
    std::vector<int> BuildFinalAssignment() const;
    // Mean rows of the spikes fitting each template (zeros when none), in double precision.
    std::vector<std::valarray<float>> FittedMeans() const;

    const std::vector<int>& Home() const { return m_Home; }
    const std::vector<int>& Fit() const { return m_Fit; }
    const std::vector<float>& SpikeError() const { return m_SpikeError; }
    const CSharedFloatMatrix& Errors() const { return m_Errors; }
    float Error(int i, int k) const { return m_Errors.At(std::uint32_t(i), std::uint32_t(k)); }
    int Unallocated() const { return m_Unalloc; }
    // Tests may set the error matrix and the home clusters directly.
    void SetErrors(const CSharedFloatMatrix& e) { m_Errors = e; }
    void SetHome(std::vector<int> home) { m_Home = std::move(home); }

private:
    const CSharedFloatMatrix& m_Spikes;
    std::vector<cCluster>& m_Clusters;
    float m_NoiseVar;
    std::vector<int> m_Home, m_Fit;
    std::vector<float> m_SpikeError;
    CSharedFloatMatrix m_Errors;
    int m_Unalloc = 0;
    int m_SpanStart = 0, m_SpanCount = 0;
};

// What the template page leaves for the later pages on Next: the final template of every spike,
// only the acceptable templates recomputed as the means of their spikes, and the matching window.
struct cTemplateHandOver {
    std::vector<int> templateOfSpike;
    int matchStart = 0, matchLen = 0;
};
cTemplateHandOver HandOverTemplates(const CTemplateFitter& fitter, const CSharedFloatMatrix& spikes,
                                    std::vector<cCluster>& clusters);

// ---- The template parameter file ----
// Little-endian: format 1, PCA start, PCA count, pre-trigger, T, S; then T records of S f32 values,
// span start, span count, threshold (f32), mixed and ignore flags (one byte each).
struct cTemplateFile {
    int m_PcaStart = 0, m_PcaCount = 0, m_PreTrig = 0;
    int m_Samples = 0;   // S
    std::vector<cCluster> m_Clusters;
};

class CTemplateFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the set completely or not at all: the templates not mixed, each with the given full
// template (fitted means) instead of its own. Throws CFileException when the file cannot be written.
void WriteTemplateFile(const std::string& path, int pcaStart, int pcaCount, int preTrig, int samples,
                       const std::vector<cCluster>& clusters, const std::vector<std::valarray<float>>& means);
// Reads a set, whatever its first field; a file that is not one (sizes that disagree with its length,
// spans outside the window, flags other than 0 and 1) throws CTemplateFileError with the reason.
// Loaded templates get a histogram maximum of 8.0 and a count of -1.
cTemplateFile ReadTemplateFile(const std::string& path);
