/*
 * Applies one configured operation to a list of paths and tallies how it went. For each path
 * RunEventOperation obtains a document, runs the prepare hooks, asks the table for the row fitting
 * the settings and branches by row: the event list and the spectrum have their own runners with
 * text output, the others call the routine bound to them. In batch mode a changed document is then
 * saved, and a document opened for the run is closed after that. The carrier summary spans the
 * whole run and is completed after the loop.
 */
#include "events/edit/EventOperationRunner.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "app/BatchBaseSettings.h"
#include "app/FileTypes.h"
#include "app/FileUtils.h"
#include "app/StdioFile.h"
#include "doc/DataDoc.h"
#include "doc/FloatDoc.h"
#include "doc/WholeFileReads.h"
#include "events/edit/EventBaseSettings.h"
#include "numerics/ProcessErrors.h"
#include "platform/Host.h"

const char* const kUnrecognisedOperationText = "Unrecognized transform command: contact author.";

namespace {

// Same order as EEventOpRow, because the constructor pairs the two by index; the assertion below
// checks the count, not the order.
const char* const kRowClassNames[] = {
    "CEventAdjustTimes", "CEventDataAssoc", "CEventTimeFilter", "CEventDuration", "CEventValueFilter",
    "CMakePointProcess", "CEventLogic", "CEventDelList", "CMergeEventChannels", "CEventAlign", "CEventFreqFilter",
    "CEventBurstDetect", "CEventHillAnalysis", "CEventRhythmDetect", "CEventInsertRandomPointProcess",
    "CEventLabelFilter", "CEventFromLabel", "CConvertMarkerToEvent", "CEventList", "CEventThreshold",
    "CPatternRecognition", "CMultiTracePatternRecognition", "CEventActivity", "CEventOsc", "CEventSpectrum",
    "CEventMergeOverlap",
};
static_assert(std::size(kRowClassNames) == std::size_t(EEventOpRow::Count));

// The document a path names: the caller's own, an open one, or one opened here without a window.
CDataDoc* RunnerDocumentFor(const std::string& path, CDataDoc* current, bool& opened)
{
    opened = false;
    // opened stays false for the caller's document and for one that is already open, so the run
    // leaves both open.
    if (current && (path.empty() || path == current->GetPathName())) return current;
    if (CDataDoc* doc = Host().FindOpenDocument(path)) return doc;
    return Host().FindOrCreateDocument(path, &opened);
}

// A changed document of a batch run is saved: the native file in place, any other file's side-car
// header. Empty after success, else why it failed (empty reason: "").
std::optional<std::string> RunnerSaveDocument(CDataDoc& doc)
{
    try {
        // The native save needs both the class and the file type to fit; a CFloatDoc with another
        // type falls through to the side-car header.
        if (auto* native = dynamic_cast<CFloatDoc*>(&doc); native && doc.GetFileType() == kFileTypeFloat) {
            if (native->OnFileSave()) return std::nullopt;
            return native->GetSaveFailure();
        }
        if (doc.WriteHeaderFile(false)) return std::nullopt;
        return std::string();
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

// Writes a whole text file through a CStdioFile (completely or not at all); false when it cannot be
// created or written.
bool RunnerWriteTextFile(const std::string& path, const std::function<bool(CStdioFile&)>& fill)
{
    CStdioFile file;
    if (!file.Open(path, CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText)) return false;
    try {
        if (!fill(file)) {
            file.Abort();
            return false;
        }
        file.Close();
        return true;
    } catch (const std::exception&) {
        file.Abort();
        return false;
    }
}

std::string UniqueBeside(const std::string& path) { return FileExists(path) ? MakeUniqueFileName(path) : path; }

// The summary of an event-spectrum batch: one line per file into "carrier_freq_NNNN.txt", the first
// number from 0001 that names no file yet.
class CCarrierSummary {
public:
    bool IsOpen() const { return m_File.IsOpen(); }
    bool Failed() const { return m_Failed; }
    void Open(const std::string& firstPath)
    {
        // The summary goes beside the first path of the run, whatever folder the later files are
        // in. A failed opening is remembered, so that the message appears once and not for each
        // file.
        const std::string path = MakeUniqueFileName(CombinePath(GetPathFolder(firstPath), "carrier_freq.txt"));
        if (path.empty() || !m_File.Open(path, CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText)) {
            m_Failed = true;
            Host().MessageBox("Failed to open file for writing carrier frequency", MB_OK | MB_ICONEXCLAMATION);
        }
    }
    bool AddLine(const std::string& fileName, const cEventSpectrumResult& r)
    {
        // A power of 100 gives 2; zero or the -1 of an empty spectrum has no logarithm and is
        // written as 0.
        const double logPower = r.peakPower > 0.0 ? std::log10(r.peakPower) : 0.0;
        try {
            m_File.WriteString(fileName + StrFormat("\t%lf\t%e\t%lf\t%d\n", r.peakFrequency, r.peakPower, logPower,
                                                    r.segments));
            return true;
        } catch (const std::exception&) {
            m_File.Abort();
            m_Failed = true;
            return false;
        }
    }
    // Completes the file; false when it could not be written.
    bool Close()
    {
        // A summary that was never needed counts as completed; one that failed earlier does not.
        if (!m_File.IsOpen()) return !m_Failed;
        try {
            m_File.Close();
            return true;
        } catch (const std::exception&) {
            m_File.Abort();
            m_Failed = true;
            return false;
        }
    }

private:
    CStdioFile m_File;
    bool m_Failed = false;
};

// Row 19: the event list, into its window or into a text file beside the data file.
bool RunEventListRow(const CEventOperationTable::cRow& row, CDataDoc& doc, CBatchBaseSettings& s)
{
    if (row.listsToWindow && row.listsToWindow(s)) {
        row.writeList(doc, s, nullptr);
        return true;
    }
    const std::string path = UniqueBeside(RemovePathExtension(doc.GetPathName()) + ".txt");
    if (path.empty() || !RunnerWriteTextFile(path, [&](CStdioFile& f) { return row.writeList(doc, s, &f); })) {
        AppendProcessError(doc, s.GetBatchName(), "The event list file could not be written.");
        return false;
    }
    return true;
}

// Row 25: the event spectrum and, in batch mode, its side files. Never changes the document. False when
// a side file could not be written.
bool RunSpectrumRow(const CEventOperationTable::cRow& row, CDataDoc& doc, CBatchBaseSettings& s,
                    CCarrierSummary& carrier, const std::string& firstPath)
{
    const cEventSpectrumResult r = row.spectrum(doc, s);
    if (!s.IsBatchMode()) return true;
    const std::string fileName = GetPathFileName(doc.GetPathName());
    if (r.carrierOnly) {
        // Opened at the first carrier result, so a run without one leaves no empty summary behind.
        // After a failed opening it is not tried again, and each later carrier document returns
        // false below.
        if (!carrier.IsOpen() && !carrier.Failed()) carrier.Open(firstPath);
        if (carrier.IsOpen() && !carrier.AddLine(fileName, r)) {
            AppendProcessError(doc, s.GetBatchName(), "The carrier frequency file could not be written.");
            return false;
        }
        return !carrier.Failed();
    }
    // For data.abc with sourceChan 1 and trace 0 this is data_b1.txt. The name is not made unique,
    // unlike that of the event list.
    const std::string path =
        RemovePathExtension(doc.GetPathName()) + StrFormat("_%c%d.txt", char('a' + r.sourceChan), r.trace + 1);
    const bool written = RunnerWriteTextFile(path, [&](CStdioFile& f) {
        for (const cEventSpectrumResult::cBin& b : r.bins)
            f.WriteString(StrFormat("%lf\t%e\t%lf\r\n", b.frequency, b.power, b.logPower));
        return true;
    });
    if (!written) AppendProcessError(doc, s.GetBatchName(), "The spectrum file could not be written.");
    return written;
}

}  // namespace

CEventOperationTable& CEventOperationTable::Instance()
{
    // Built at the first call, so rows can be bound during start-up in any order.
    static CEventOperationTable table;
    return table;
}

CEventOperationTable::CEventOperationTable()
{
    for (std::size_t i = 0; i < m_Rows.size(); ++i) {
        m_Rows[i].row = EEventOpRow(i);
        m_Rows[i].className = kRowClassNames[i];
    }
}

const CEventOperationTable::cRow* CEventOperationTable::Find(const CBatchBaseSettings& settings) const
{
    const std::string name = settings.GetRuntimeClassName();
    // The first fit wins, so row order matters: a bound row also takes classes derived from its
    // own, while an unbound one takes only the exact name.
    for (const cRow& r : m_Rows)
        if (r.matches ? r.matches(settings) : name == r.className) return &r;
    return nullptr;
}

cEventRunSummary RunEventOperation(CBatchBaseSettings& settings, const std::vector<std::string>& paths,
                                   CDataDoc* current, const CEventOperationTable& table, IProgress* outer)
{
    cEventRunSummary summary;
    const bool batch = settings.IsBatchMode() != 0;
    const int n = int(paths.size());
    std::unique_ptr<IProgress> ownProgress;
    IProgress* progress = outer;
    // Only a batch run without a caller's progress makes a window of its own. Range, text and
    // position are set on that one alone; a caller's progress is just polled.
    if (batch && !progress) {
        ownProgress = Host().BeginProgress(settings.GetBatchName(), true);
        ownProgress->SetRange(0, n);
        progress = ownProgress.get();
    }
    CCarrierSummary carrier;
    for (int i = 0; i < n; ++i) {
        bool opened = false;
        CDataDoc* doc = RunnerDocumentFor(paths[std::size_t(i)], current, opened);
        if (!doc) {
            // The opener has said why; the batch report names the file too.
            numerics::ProcessErrorText() += GetPathFileName(paths[std::size_t(i)]) + "\r\n\t" + settings.GetBatchName() +
                                  ": The file could not be opened.\r\n";
            ++summary.failed;
            continue;
        }
        if (progress) {
            if (ownProgress) {
                progress->SetText(StrFormat("editing events in file number = %d", i + 1));
                progress->SetPos(i + 1);
            }
            // Polled before the operation starts, so a cancel does not leave this document half
            // edited. The break skips the closing at the end of the loop body, hence the close
            // here.
            if (progress->Cancelled()) {
                summary.cancelled = true;
                if (opened) Host().CloseTempDocument(doc);
                break;
            }
        }
        IDocView* view = doc->GetFirstView();
        // Runs for each document and before the row is sought, so that the settings fit the
        // document at hand.
        for (const CEventOperationTable::Prepare& prepare : table.GetPrepare()) prepare(settings, *doc, view);

        bool result = false, failed = false;
        const CEventOperationTable::cRow* row = table.Find(settings);
        if (!row) {
            Host().MessageBox(kUnrecognisedOperationText, MB_OK | MB_ICONERROR);
            failed = true;
        } else if (!row->IsAvailable()) {
            AppendProcessError(*doc, settings.GetBatchName(), "This event operation is not available yet.");
            failed = true;
        } else if (row->row == EEventOpRow::EventList) {
            result = RunEventListRow(*row, *doc, settings);
            failed = !result;
        } else if (row->row == EEventOpRow::Spectrum) {
            // result stays false, so a spectrum run neither counts as a change nor saves the
            // document.
            failed = !RunSpectrumRow(*row, *doc, settings, carrier, paths.front());
        } else {
            // The operation reads samples (a detection): a read that fails leaves the events as they
            // were and the file unsaved.
            const CEventChansSnapshot before(*doc);
            try {
                CWholeFileReads reads(*doc, opened);
                result = row->run(*doc, settings);
                // Stays inside the try and ahead of the counting: a read error found here undoes a
                // run that had returned true.
                reads.Check();
            } catch (const CSampleReadError& e) {
                // The operation may have written some of its events by now; the snapshot puts the
                // old ones back, and with result false the save below is passed over.
                before.Restore(*doc);
                result = false;
                failed = true;
                if (batch)
                    AppendProcessError(*doc, settings.GetBatchName(),
                                       std::string(e.what()) + " The events are as they were; nothing was saved.");
                else
                    Host().MessageBox(StrFormat("%s of %s failed:\n%s\nThe events are as they were.",
                                                settings.GetBatchName().c_str(), doc->GetPathName().c_str(), e.what()),
                                      MB_ICONSTOP);
            }
        }
        // Counted even when no row fitted or the operation failed; paths that gave no document are
        // not.
        ++summary.files;
        if (result) ++summary.changed;
        if (result && batch) {
            // A value here means failure. With three changed documents of which one cannot be
            // saved, changed is 3, saved 2 and failed 1.
            if (const std::optional<std::string> why = RunnerSaveDocument(*doc)) {
                AppendProcessError(*doc, settings.GetBatchName(),
                                   why->empty() ? std::string("The changes could not be saved.")
                                                : "The changes could not be saved: " + *why);
                failed = true;
            } else {
                ++summary.saved;
            }
        }
        if (failed) ++summary.failed;
        // Comes last, because the save and the error texts above still use the document.
        if (opened) Host().CloseTempDocument(doc);
    }
    // Reached after a cancel too, so the summary is completed with the lines gathered so far. A
    // failure here is counted on top of those of the single documents.
    if (!carrier.Close()) {
        numerics::ProcessErrorText() += "carrier_freq.txt\r\n\t" + settings.GetBatchName() + ": The file could not be written.\r\n";
        ++summary.failed;
    }
    return summary;
}
