#pragma once
// The questions a foreign-format reader asks in the middle of an open, as plain records: the
// file-details dialog (also File > Info) and the raw binary layout. The gui installs dialogs that
// show them (SetReaderDialogs); without an installed implementation every question is answered
// with its default: details close with OK, the binary layout is accepted as offered.
//
// A reader that needs another question adds a virtual member here whose default body answers as
// the dialog's default button would, so every implementation keeps working unchanged.
#include <string>

// What the file-details dialog shows. The values are for information: what the user types into
// them is not taken back into the document.
struct cFileDetails {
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

class IReaderDialogs {
public:
    virtual ~IReaderDialogs() = default;
    // Runs the file-details dialog modally: m_Cancelled tells whether it closed with Cancel,
    // m_NoShowAgain holds the state of its box. Default: closed with OK, nothing changed.
    virtual void ShowFileDetails(cFileDetails& details) { details.m_Cancelled = false; }
    // Runs "Binary File Properties" on format; true when it closed with OK (format then holds the
    // values entered). Default: OK with the values offered.
    virtual bool AskBinaryFormat(CBinaryFormatSettings& format) { (void)format; return true; }
};

// The installed dialogs. Never null: the defaults stand in until the gui installs its own.
IReaderDialogs& ReaderDialogs();
// Installs dialogs (not owned); nullptr restores the defaults. Returns the previous ones.
IReaderDialogs* SetReaderDialogs(IReaderDialogs* dialogs);
