#pragma once
// ThresholdEventDetector: turns the excursions of a trace beyond one or two thresholds into events
// of an event channel. An excursion starts at the first sample beyond a threshold and ends at the
// first sample back within them (exclusive end); its event has value -1. An excursion whose onset
// lies within the dead time of the last accepted onset (distance <= dead time) is dropped whole and
// does not move that reference. NaN is never beyond, so it ends an excursion; in mode 0 a sample
// above the upper threshold followed straight by one below the lower stays one excursion.
#include <string>
#include <vector>

class CDataDoc;

class ThresholdEventDetector {
public:
    explicit ThresholdEventDetector(CDataDoc* doc = nullptr) : m_pDoc(doc) {}

    // mode 0 both thresholds, 1 upper only, 2 lower only; the dead time in ms becomes
    // RoundToInt(dead time / the document's sample interval) samples.
    void Init(int mode, float upper, float lower, float deadTimeMs);
    // ms as whole samples of interval; a span longer than the int range stays the longest one (an
    // edit takes up to 3.4e38 ms), so it never wraps round to a short or negative span.
    static int SamplesOf(double ms, double interval);
    bool IsBeyond(float value) const;
    // Scans count samples of trace from position start into channel: the samples from the document
    // when samples is empty, else samples[0 .. count - 1]. The channel is emptied first and given
    // detection type 4 (threshold), the trace as parent, label as its name and description; a locked
    // channel refuses (with its message) and is left as it was. Returns the number of events added.
    int Detect(const std::vector<float>& samples, int trace, int channel, int start, int count, const std::string& label,
               const std::string& description);

    // The (onset, end) pairs of the excursions of x[0 .. count - 1] that are accepted, positions
    // from start (the scan of Detect without a document).
    std::vector<std::pair<int, int>> FindExcursions(const float* x, int start, int count) const;

    CDataDoc* m_pDoc = nullptr;
    int m_Mode = 0;
    float m_Upper = 0.0f;
    float m_Lower = 0.0f;
    int m_DeadTime = 0;   // samples
};
