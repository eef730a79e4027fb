#pragma once
// The event-triggered scope's sweeps: which trigger events give sweeps, the stretch of every trace
// cut out around each of them (sweep x trace x sample, 32-bit floats), the sweeps' tags and event
// colours, and the averages drawn over them. The cut is a snapshot: later edits of the events or the
// recording reach it only when it is gathered again.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/GdiTypes.h"

class CDataDoc;

// Event indices of a sequence: from event number start, count of them (-1: to the last), every nth.
// start must lie in 1 .. numEvents.
std::vector<int> SelectSequenceSweeps(int numEvents, int start, int count, int everyNth);
// Samples per sweep: the duration in whole sample intervals (truncated) plus one.
int ScopeSweepSamples(double sweepDurMs, double sampleInterval);
// Samples between the trigger event's start and the sweep's first sample (rounded half away from 0,
// held within the int range).
int ScopeSweepOffset(double startReTrigMs, double sampleInterval);
// The colour-map entry of sweep k of n when sweeps are coloured by their place in the sequence.
int ScopeSequenceColourIndex(int k, int numSweeps);

class CScopeSweeps {
public:
    // Cuts n samples (ScopeSweepSamples) of every trace of doc from each event of chan listed in
    // events, starting offset samples (ScopeSweepOffset) from the event's start. Samples before the
    // recording are 0, samples past its end NaN. Returns false (and holds nothing) when the memory
    // cannot be had.
    bool Gather(CDataDoc& doc, int chan, const std::vector<int>& events, int samples, int offset);
    // Reads event idx of chan (any event of the channel) as the highlighted sweep; -1 clears it.
    void LoadHighlight(CDataDoc& doc, int chan, int idx, int offset);
    void Clear();

    bool HasData() const { return m_nSweeps > 0; }
    // Changes whenever the sweeps are gathered or freed: what is worked out of them (the averages)
    // is kept while it stays the same.
    unsigned Generation() const { return m_Generation; }
    int NumSweeps() const { return m_nSweeps; }
    int NumTraces() const { return m_nTraces; }
    int NumSamples() const { return m_nSamples; }
    // Samples of sweep s of trace t (NumSamples values).
    const float* Sweep(int s, int t) const { return m_Data.data() + Index(s, t); }
    // The highlighted sweep of trace t, or null.
    const float* Highlight(int t) const
    {
        return m_Highlight.empty() ? nullptr : m_Highlight.data() + std::size_t(t) * std::size_t(m_nSamples);
    }
    int EventIndex(int s) const { return m_Events[std::size_t(s)]; }
    const std::vector<int>& Events() const { return m_Events; }
    int Tag(int s) const { return m_Tags[std::size_t(s)]; }
    COLORREF Colour(int s) const { return m_Colours[std::size_t(s)]; }
    // The distinct colours of the sweeps' events in first-seen order, and the sweeps of each.
    const std::vector<COLORREF>& EventColours() const { return m_EventColours; }
    const std::vector<std::vector<int>>& SweepsByColour() const { return m_SweepsByColour; }
    // Whether the first sweep begins before the recording.
    bool FirstSweepBeforeStart() const { return m_bPreStart; }

private:
    std::size_t Index(int s, int t) const
    {
        return (std::size_t(s) * std::size_t(m_nTraces) + std::size_t(t)) * std::size_t(m_nSamples);
    }
    // Reads n samples of every trace from document sample start into out (trace after trace).
    static void ReadSweep(CDataDoc& doc, int start, int traces, int n, float* out);

    int m_nSweeps = 0;
    unsigned m_Generation = 0;
    int m_nTraces = 0;
    int m_nSamples = 0;
    bool m_bPreStart = false;
    std::vector<float> m_Data;
    std::vector<float> m_Highlight;
    std::vector<int> m_Events;
    std::vector<int> m_Tags;
    std::vector<COLORREF> m_Colours;
    std::vector<COLORREF> m_EventColours;
    std::vector<std::vector<int>> m_SweepsByColour;
};

// Mean and sample standard deviation (n - 1) of each sample of trace t over the listed sweeps; the
// s.d. is -1 where it is undefined (fewer than two sweeps, or rounding makes the variance negative).
// Returns the number of sweeps averaged.
int AverageScopeSweeps(const CScopeSweeps& sweeps, int t, const std::vector<int>& which, std::vector<float>& mean,
                       std::vector<float>& sd);
// The +/- average of trace t: the listed sweeps taken with alternating signs (+, -, +, ...) up to
// the largest even count (a single sweep is taken as it is), divided by the number taken. Returns
// that even count (0 for a single sweep or none).
int PlusMinusScopeAverage(const CScopeSweeps& sweeps, int t, const std::vector<int>& which, std::vector<float>& out);
// Colour layers. layering: 0 sweep order, 1 reverse order, 2 the sweeps of layerColours last (each
// colour in list order, bottom first), 3 only the sweeps of layerColours; 2 and 3 count only with
// colour mode 2 (colours from the events).
// The sweeps in the order the sweep pass draws them (the last drawn on top).
std::vector<int> ScopeLayerOrder(const CScopeSweeps& sweeps, int colourMode, int layering,
                                 const std::vector<COLORREF>& layerColours);
// Whether sweep s is drawn at all (false only for a colour left out by layering 3).
bool ScopeSweepInLayers(const CScopeSweeps& sweeps, int s, int colourMode, int layering,
                        const std::vector<COLORREF>& layerColours);
// The averaged groups: their colours and sweeps. Colour mode 2 averages per event colour, the
// colours not layered first, then the layer colours in order (layering 3: only those); otherwise
// one group of every sweep (colour 0).
struct SScopeGroup {
    COLORREF colour = 0;
    std::vector<int> sweeps;
};
std::vector<SScopeGroup> ScopeAverageGroups(const CScopeSweeps& sweeps, int colourMode, int layering,
                                            const std::vector<COLORREF>& layerColours);
// The layer colours, bottom first, from the five layer lists' choices (top list first; -1 or a
// number out of colours' range: none). A colour chosen twice keeps the lower list's place.
std::vector<COLORREF> ScopeLayerColoursFromLists(const std::vector<COLORREF>& colours, const int (&choice)[5]);

// Mean of the first n values (n at least 1, at most count).
double ScopeInitialMean(const float* values, int n);

// The sweeps of trace t as tab-separated text: a header "sweep: k\t" per sweep, then one line per
// sample position with every sweep's sample ("%f\t").
std::string ScopeSweepsText(const CScopeSweeps& sweeps, int t);
// An average as text: "average\t" with "s.d." when withSD, (and "\t+/-average" when pm is given),
// then per sample the mean, the s.d. (when withSD; a lone tab in its place with pm) and pm's value.
std::string ScopeAverageText(const std::vector<float>& mean, const std::vector<float>& sd, bool withSD,
                             const std::vector<float>* pm);
// Writes the mean of every sweep at each sample of every trace as a new native data file: doc's
// traces and settings without events, NumSamples samples a trace, displayed from 0 to sweepDurMs,
// with the comment "Event average". False (after a message) when the file could not be written.
bool WriteScopeAverageFile(CDataDoc& doc, const CScopeSweeps& sweeps, double sweepDurMs, const std::string& path);
