#pragma once
// CEventWndBaseSettings: the analysis region shared by the dialogs that detect events in a stretch of
// trace data: the whole file, the part the main trace view shows, or a start and end time typed by
// the user. It adds the region to the channel choice of the event operations, with its block of the
// settings file and its lines of the history text, and turns it into the samples a detector reads.
//
// Settings-file block, after the event operations' block: i32 region, f64 user start (ms), f64 user
// end (ms). A detector appends its own block after it.
#include <string>
#include <utility>

#include "events/edit/EventBaseSettings.h"

class CDataDoc;

class CEventWndBaseSettings : public CEventBaseSettings {
public:
    enum ERegion : int { kWholeFile = 0, kVisibleScreen = 1, kUserTime = 2 };

    CEventWndBaseSettings();

    std::string GetRuntimeClassName() const override { return "CEventWndBaseDlg"; }
    void Serialize(CArchive& ar) override;
    // The region lines: "Analysis region: " and the choice ("whole file", "visible screen:" or
    // "user set:" with the start and end times), each line ended by "\r\n".
    std::string GetRegionLogText(const CDataDoc* doc) const;

    // When the user's start is not before the end: message 921, the end becomes start + 10 ms; true
    // when the times were corrected.
    bool CorrectUserTimes();
    // The samples [first, end) of the region in doc, held within the recording (the sample count of
    // trace 0); (-1, -1) without a document. viewWindow: the time window of the trace view that shows
    // doc, or null when none does (the document's stored display times are taken then).
    std::pair<int, int> GetAnalysisRgnSamples(const CDataDoc* doc, const std::pair<double, double>* viewWindow);

    int m_nAnalysisRgn = kWholeFile;
    double m_dAnalStart = 0.0;   // ms
    double m_dAnalEnd = 10.0;    // ms
};

// The samples of the region of s in doc: "visible screen" means the active main view's window, else
// the first view's, else the document's stored display times.
std::pair<int, int> AnalysisRegionIn(const CDataDoc& doc, CEventWndBaseSettings& s);

// Message 921.
extern const char* const kStartBeforeEndText;
