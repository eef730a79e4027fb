#pragma once
// CSpike2Doc: Spike2 data files (".smr", file-type code 3), read through our own SON file reader
// (CSonFile) and the Spike2 reader's work on it (CSpike2Reader). Waveform and wavemark channels
// become traces on one common time grid (traces of slower rates are stretched by linear
// interpolation), acquisition pauses become gaps, event, level, marker and wavemark channels become
// event channels, text markers become locked markers. A file without waveforms opens as one
// read-only dummy trace of zeros with its events. The file stays open; each refill reads one block
// of every trace from it.
//
// When the traces' rates differ the user may choose which to load ("CED File Variable Sample
// Rate", asked with AskUser); channel kinds that are not imported are listed once per open
// unless QuietUnsupportedChans is set.
#include <memory>
#include <string>
#include <vector>

#include "app/FileTypes.h"
#include "formats/ReaderDoc.h"
#include "formats/SonSource.h"
#include "formats/Spike2Reader.h"

// The details of a Spike2 file (template "File Information"): the common details with each trace's
// own sample interval (shown sixteen to a page) and the file's clock.
struct cSONDetails : cFileDetails {
    std::vector<float> m_TraceIntervals;   // ms, one per trace; none for the dummy trace
    int m_UsPerTime = 0;                   // "Microseconds per time unit" (hidden)
    int m_TimePerAdc = 0;                  // "Time units per ADC convert" (hidden)
    std::string m_RecordingTime;           // "%d:%d:%d on %d-%d-%d", hours ... year

    // Pages of sixteen rows: (trace count / 16) + 1, as the page selector offers them.
    int GetNumPages() const { return m_NumTraces / 16 + 1; }
};

class CSpike2Doc : public CReaderDoc {
public:
    CSpike2Doc() = default;
    ~CSpike2Doc() override;

    const char* GetRuntimeClassName() const override { return "CSpike2Doc"; }
    int GetFileType() const override { return kFileTypeSpike2; }
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;

    // The open file and the reader's layout of it; null before a successful open.
    const ISonSource* GetSource() const { return m_Source.get(); }
    const CSpike2Reader* GetReader() const { return m_Reader.get(); }

protected:
    const CFile* GetSampleFile() const override { return m_Source ? m_Source->GetFile() : nullptr; }
    std::unique_ptr<cFileDetails> MakeFileDetails() override;
    // Opens the file at path read-only; throws CSonError when it cannot be used. Tests put a
    // scripted file in its place.
    virtual std::unique_ptr<ISonSource> OpenSource(const std::string& path);

private:
    // The open's steps on the open file; false after their message (none when the user cancelled).
    bool ReadFile();
    // The rate dialog until the kept traces share one rate or the user keeps them all; false when
    // the user cancelled.
    bool ChooseTraces();
    // Traces, interval, segments, labels and ranges of the layout into the document model.
    void FillModel();
    void ShowUnsupportedChannels();
    // The library's text for the error, in one message.
    static void ShowOpenError(const CSonError& e);
    // Closes the file and empties the document; false.
    bool FailSpike2Open();

    std::unique_ptr<ISonSource> m_Source;
    std::unique_ptr<CSpike2Reader> m_Reader;
};
