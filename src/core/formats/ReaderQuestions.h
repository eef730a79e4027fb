#pragma once
// More requests that readers make in the middle of an open (AskUser, platform/UiRequests.h), beside
// those of ReaderDialogs.h: the text file's layout ("Text File Properties", CReadAscSettings), the
// placing of EDF+ annotations ("Annotation Layout", CEDFAnnotLayoutSettings), the table layout of
// "Read Data Format" (CReadDataFormatSettings), and the Spike2 traces to load when their rates differ
// ("CED File Variable Sample Rate", CSONTraceTBInconsistencySettings) with the notice of channels
// not shown ("Unsupported Channels", CSONUnsupportedChanSettings, whose m_NoShowAgain the answer
// sets). Each returns true with OK; without the gui's dialogs every request is answered as its
// default button would: OK with the values offered, every Spike2 trace kept, the box left clear.
//
// The details dialog of EDF files is the cFileDetails request with a cEDFDetails record (template
// "European Data Format Information").
#include <string>
#include <vector>

#include "formats/ReaderDialogs.h"

// The layout of a text table, as "Text File Properties" edits it.
struct CReadAscSettings {
    static constexpr int kMaxSkipColumns = 127;
    static constexpr int kMaxNonDataRows = 500;
    static constexpr float kMinSampleInterval = 0.001f;
    static constexpr float kMaxSampleInterval = 1000.0f;
    static constexpr int kTabWidthStep = 16;   // the preview's tab stops, in dialog units

    int m_SkipColumns = 0;         // "Number of columns to skip (from left)", 0 to 127
    int m_NonDataRows = 0;         // "Number of non-data rows at top", 0 to 500
    float m_SampleInterval = 1.0f; // "Sample interval (ms)", 0.001 to 1000
    std::string m_Preview;         // the file's first lines, each ended by "\r\n"
    int m_LabelRow = 0;            // "Use row as labels (0 = no labels)", 1-based, 0 to the non-data rows
    int m_TabWidth = kTabWidthStep;

    // The label-row edit is enabled only when there are non-data rows.
    bool IsLabelRowEnabled() const { return m_NonDataRows >= 1; }
    // "<>" and "><": the tab width up or down by 16, never below 16.
    void WidenTabs() { m_TabWidth += kTabWidthStep; }
    void NarrowTabs() { m_TabWidth = m_TabWidth - kTabWidthStep < kTabWidthStep ? kTabWidthStep : m_TabWidth - kTabWidthStep; }
    // The text OK shows (with a warning icon) instead of closing, or empty when the values may stand.
    std::string CheckOnOK() const;
};

// The placing of EDF+ annotations beyond the record-start marks ("Annotation Layout", a notice
// that the user can stop showing for the rest of the run).
struct CEDFAnnotLayoutSettings {
    std::string m_Text;              // the message
    std::string m_Title = "Annotation Layout";
    // 0: "Place any subsequent TALs in separate event channels"; 1: "Place any subsequent TALs
    // within the same Annotation signal in the same event channel".
    int m_Choice = 1;
    int m_TalCount = 0;              // "Total TAL count (excluding Start time marks): "
    bool m_NoShowAgain = false;      // "Do not show again this session"
};

// The table layout of "Read Data Format": how many top rows and left columns to skip and how X and
// Y columns alternate. Its caller fills the source table and reads the five numbers after OK.
struct CReadDataFormatSettings {
    static constexpr int kMaxSkip = 100;
    std::vector<std::vector<std::string>> m_Source;   // rows of text cells
    int m_TopRows = 0;         // each 0 to 100
    int m_LeftColumns = 0;
    int m_BeforeX = 0;
    int m_BetweenXY = 0;
    int m_AfterY = 0;

    // "DLC": the typical DeepLabCut layout (3 top rows, 1 left column, 1 column after each Y).
    void SetDeepLabCut();
    int GetNumSourceRows() const { return int(m_Source.size()); }
    int GetNumSourceColumns() const { return m_Source.empty() ? 0 : int(m_Source.front().size()); }
};

// One row of the channel list of the EDF details dialog (texts without trailing blanks).
struct cEDFChannelRow {
    std::string m_Chan;             // trace number from 1
    std::string m_Label;
    std::string m_SampleInterval;   // the signal's own interval in ms, "%.3lf"
    std::string m_Dim;
    std::string m_Prefilter;
    std::string m_Transducer;
};

// What "European Data Format Information" shows besides the common details.
struct cEDFDetails : cFileDetails {
    std::string m_FileType;         // "EDF continuous record" ...
    std::string m_Patient;
    std::string m_Recording;
    std::string m_Date;
    std::string m_Time;
    std::string m_TotalSignals;     // the header's signal-count field as read
    int m_NumRecords = 0;
    double m_RecordDuration = 0.0;  // seconds, shown with 15 significant digits
    std::vector<cEDFChannelRow> m_Channels;
    std::string m_Annotations;      // the annotation listing; "View Annotations" only when not empty
    bool m_ShowAnnotationsAtStart = false;   // while loading with a listing: the window opens at once
};

// The traces of a Spike2 file recorded at different sample intervals ("CED File Variable Sample
// Rate"): which of them to load, each shown with its interval in clock ticks and the interpolation
// factor it would take on the common grid. Entries run in trace order.
struct CSONTraceTBInconsistencySettings {
    double m_BasalInterval = 0.0;      // "Basal sample interval (ms)"
    int m_NumTraces = 0;
    std::vector<int> m_Keep;           // "Use trace": 1 keeps the trace
    std::vector<int> m_Divide;         // "Interval (CED ticks)"
    std::vector<int> m_Interpolation;  // "Interpol factor"

    // The text OK shows instead of closing ("You must select at least one trace."), or empty.
    std::string CheckOnOK() const;
};

// The channel kinds of a Spike2 file that are not shown ("Unsupported Channels").
struct CSONUnsupportedChanSettings {
    bool m_NoShowAgain = false;   // "Do not show this warning again"
    bool m_AdcMarker = false;     // "Marker, ADC"
    bool m_RealMarker = false;    // "Marker, real"
};
