#pragma once
// What a foreign-format reader asks in the middle of an open, as plain requests (AskUser,
// platform/UiRequests.h): the file-details dialog (also File > Info) and the raw binary layout. The
// gui's reader dialogs answer them (CQtReaderDialogs); without them every request is answered with
// its default: details close with OK, the binary layout is accepted as offered.
//
//     AskUser(details);                            // a cFileDetails or a record derived from it
//     if (!AskUser(layout)) return FailOpen();     // CBinaryFormatSettings: false on Cancel
#include <string>

#include "platform/UiRequests.h"

// What the file-details dialog shows. The values are for information: what the user types into
// them is not taken back into the document.
struct cFileDetails {
    using UiRequest = cFileDetails;   // every details record is answered as this one
    virtual ~cFileDetails() = default;

    std::string m_Template = "File Information";   // the dialog's template ("Waveform Audio" ...)
    int m_NumTraces = 0;
    int m_NumSamples = 0;          // samples of trace 1
    bool m_NoShowAgain = false;    // "Do not show this again on loading files.", from QuietOpen
    double m_SampleInterval = 0.0; // ms
    double m_Duration = 0.0;       // samples x sample interval, ms
    std::string m_Comment;         // the file comment
    std::string m_Path;
    bool m_ShowCancel = false;     // Cancel is offered only while the document is opening
    bool m_Cancelled = false;      // set when the dialog closed through Cancel
};

// The details of a waveform audio file (template "Waveform Audio").
struct cWavDetails : cFileDetails {
    int m_BitsPerSample = 0;
    int m_SamplesPerSecond = 0;
};

// The layout of a raw binary file ("Binary File Properties").
struct CBinaryFormatSettings {
    int m_NumTraces = 0;           // 1 to 16, interleaved
    float m_SampleInterval = 0.0f; // ms, 1e-8 to 1e10
    int m_SampleType = -1;         // EBinarySampleType
    int m_MakeDefault = 0;         // "Make default"
};
