#pragma once
// The mixture library of compound spikes: for every pair of templates (and optionally every triple)
// the waveforms that arise when their spikes overlap at every lag within a range, cut to the
// matching window around the compound's peak, stored as points of exact nearest-neighbour trees
// (ANN kd-trees). With n templates there are n + 1 + n(n-1)/2 libraries: the single library of each
// template (compounds in which it keeps a peak of its own), the triple library (three templates
// merged into one peak), and one library per pair (two templates merged into one peak).
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <valarray>
#include <vector>

class ANNkd_tree;
class IProgress;

// One entry: cut offset, matched components (3), extra components (2), shifts of the second and
// third template (2), composing templates (3); -1 where not used.
struct cMixtureEntry {
    std::array<int, 11> f{0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// Thrown when the user cancels a build.
class CMixtureCancelled : public std::runtime_error {
public:
    CMixtureCancelled() : std::runtime_error("User cancelled.") {}
};

extern const char* const kMixtureMemoryText;

// What a build needs of the sorter: the zeroed templates cut to the matching window (length L).
struct cMixtureInput {
    std::vector<std::valarray<float>> zeroed;   // one per template, each L long
    int matchStart = 0;                         // W
    int preTrig = 0;                            // P0
    float noiseMean = 0.0f;                     // mu
    float peakThresh = 0.0f;                    // th of the peak search
    int maxComponents = 3;                      // 2 or 3
};

// Index of the peak of w that start lies in or next to (above th); false when no sample is above th.
bool FindPeak(const std::valarray<float>& w, int start, float th, int& out);

class CMixtureLibrary {
public:
    CMixtureLibrary();
    ~CMixtureLibrary();
    CMixtureLibrary(const CMixtureLibrary&) = delete;
    CMixtureLibrary& operator=(const CMixtureLibrary&) = delete;

    // Builds every library anew; progress (may be null) counts the libraries and is asked for
    // Cancel before each. Cancel throws CMixtureCancelled, other failures (memory) rethrow; the
    // library is freed in both cases.
    void Build(const cMixtureInput& in, IProgress* progress);
    void Free();

    int NumLibraries() const { return int(m_Entries.size()); }
    int Dimension() const { return m_Dim; }
    const std::vector<cMixtureEntry>& Entries(int lib) const { return m_Entries[std::size_t(lib)]; }
    int NumPoints(int lib) const;
    // Point p of library l, read back from its tree's point array.
    std::valarray<float> GetLibraryPoint(int lib, int p) const;
    // Exact nearest point of library lib to q (L values): its index and squared distance; -1 for an
    // empty library.
    int Nearest(int lib, const float* q, double& dist2) const;

private:
    void BuildPair(const cMixtureInput& in, int i, int j, int lib, std::vector<std::vector<float>>& points);
    void MakeTree(int lib, const std::vector<float>& points);

    int m_Dim = 0;
    std::vector<std::vector<cMixtureEntry>> m_Entries;
    std::vector<ANNkd_tree*> m_Trees;
};
