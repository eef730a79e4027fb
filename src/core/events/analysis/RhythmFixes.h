#pragma once
// Outlier fixes of the rhythm helper. Three kinds of outlier: a width outlier (a cycle too long or
// too short), a low-frequency outlier (a gap too long: a cycle missing) and a high-frequency outlier
// (a gap too short: a cycle split in two, or a spurious cycle). For each a fix is suggested: new ends
// for a width outlier, a cycle to insert, or merging two cycles / deleting one. When the rhythm was
// made from a source channel, suggested cycles are assembled from whole source events; otherwise they
// come from the trend lines alone. The automatic runs fix every outlier of one kind, refitting the
// trend lines after each change; every applied fix goes into the document's history.
#include <string>
#include <utility>

#include "events/analysis/RhythmModel.h"
#include "platform/GdiTypes.h"

class CDataDoc;

// Preview points of a suggested fix: the frequency and duration values as they are (m_crCurrent) and
// after the fix (m_crFix), and whether the fix passes its checks.
struct cRhythmPreview {
    std::vector<float> freqX, freqY, durX, durY;
    std::vector<COLORREF> freqColours, durColours;
    bool passes = false;
};

inline constexpr COLORREF kRhythmFixColour = 0x0000FF;       // red
inline constexpr COLORREF kRhythmCurrentColour = 0xFF0000;   // blue

class CRhythmFixer {
public:
    CRhythmFixer(CDataDoc& doc, int chan, int sourceChan, int mode, CRhythmModel& model, const cRhythmSettings& s)
        : m_Doc(doc), m_nChan(chan), m_nSource(sourceChan), m_nMode(mode), m_Model(model), m_Settings(s)
    {}

    // Rebuilds the model from the rhythm channel.
    void Rebuild() { m_Model.Retrieve(m_Doc, m_nChan, m_Settings); }
    bool FromSource() const { return m_nMode == kRhythmMergeDrop || m_nMode == kRhythmPoisson; }

    // Frequencies (Hz) before and after a cycle of event i moved to start at fixStart; -1 at the ends.
    std::pair<float, float> FreqsAroundFix(int i, int fixStart) const;
    // New (start, end) samples for the width outlier i. A cycle that holds no whole source event is
    // left as it is.
    std::pair<int, int> CalcWidthFix(int i) const;
    // The largest gap (samples) between source events inside a cycle of normal width; 0 without source.
    int CalcGapThreshold() const;
    // The cycle to insert before event i; false when there is none to suggest.
    bool CalcInsertFix(int i, int gapThresh, std::pair<int, int>& fix) const;
    // The mean absolute sum of the parent trace under normal cycles; the largest double without parent.
    double CalcSizeThreshold() const;
    struct cScores {
        float merge = 0.0f, delPrev = 0.0f, delThis = 0.0f;
    };
    cScores CalcHighFreqScores(int i) const;

    // The next outlier of a kind from index from, or -1.
    int NextWidthOutlier(int from) const;
    int NextLowFreqOutlier(int from, int gapThresh, std::pair<int, int>& fix) const;
    int NextHighFreqOutlier(int from) const;
    // The suggested high-frequency fix at i: merge (events i - 1 and i) or delete (index delIdx).
    struct cHighFix {
        bool merge = false;
        int delIdx = -1;
    };
    cHighFix ChooseHighFix(int i) const;

    // Accepting one suggestion (manual scan): the change, its history entry and the document told.
    // False when the channel refused.
    bool AcceptWidthFix(int i, std::pair<int, int> fix);
    bool AcceptInsert(std::pair<int, int> fix);
    bool AcceptMerge(int m);
    bool AcceptDelete(int k);

    // The automatic runs, each with one history entry; they return the number of changes.
    int AutofixWidth();
    int AutofixLowFreq();
    int AutofixHighFreq();

    // The preview of each suggestion.
    cRhythmPreview PreviewWidth(int i, std::pair<int, int> fix) const;
    cRhythmPreview PreviewLowFreq(int i, std::pair<int, int> fix) const;
    cRhythmPreview PreviewDelete(int k, double sizeThresh) const;
    cRhythmPreview PreviewMerge(int m) const;

    double AbsSum(int i) const;

private:
    int Start(int i) const;
    int End(int i) const;
    int SrcStart(int j) const;
    int SrcEnd(int j) const;
    int SrcCount() const;
    float T(int i) const { return m_Model.m_Times[std::size_t(i)]; }
    double Ms(int samples) const;
    void Changed(const std::string& history);
    void AutofixDone(const char* kind, int changes);

    CDataDoc& m_Doc;
    int m_nChan, m_nSource, m_nMode;
    CRhythmModel& m_Model;
    cRhythmSettings m_Settings;
};
