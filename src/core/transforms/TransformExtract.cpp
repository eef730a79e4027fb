// Extract sub-files: windows of a document written as native files.
#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "app/FileUtils.h"
#include "app/Globals.h"
#include "doc/EventChan.h"
#include "doc/EventSK.h"
#include "doc/FloatDoc.h"
#include "numerics/Rounding.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "transforms/ConcatGapsSettings.h"
#include "transforms/DataTransform.h"
#include "transforms/EventOnlyActiveSettings.h"
#include "transforms/ShortenSettings.h"
#include "transforms/TraceRuns.h"

namespace {

// Ends the life of the output document on every way out of the scope, by return or by exception.
// WriteSubFile therefore declares it directly after MakeOutputDoc, before anything that can throw.
struct SExtractOutputGuard {
    CDataTransform& t;
    ~SExtractOutputGuard() { t.ReleaseOutputDoc(); }
};

// " label" for a file name: trimmed, characters a file name cannot hold replaced; empty for blanks.
std::string ExtractLabelSuffix(const std::string& label)
{
    const auto first = label.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    // A non-blank character is known to exist here, so both searches succeed. "  spike 1\t" has
    // its first at 2 and its last at 8, which gives 8 - 2 + 1 = 7 characters.
    std::string name = label.substr(first, label.find_last_not_of(" \t\r\n") - first + 1);
    MakeSafeFileName(name);
    return " " + name;
}

}  // namespace

// Writes samples start to start + n of every trace as one native file: header, valid samples trace
// by trace, then tail. A clearChannel of -1 keeps the events of all channels. It has no false
// result; a failure can only reach the caller as an exception.
bool CDataTransform::WriteSubFile(CFile& file, int start, int n, const std::string& comment, const std::string& text,
                                  int clearChannel)
{
    const int numTraces = m_Doc.GetNumTraces();
    const double dt = m_Doc.GetSampleInterval();
    CFloatDoc& output = MakeOutputDoc();
    SExtractOutputGuard guard{*this};
    output.AppendHistory(text);
    // Half-open and in 64 bits, so that start + n cannot overflow an int.
    const CIntervalList window{{start, std::int64_t(start) + n}};
    std::vector<CIntervalList> valid(static_cast<std::size_t>(numTraces));
    bool gaps = false;
    for (int t = 0; t < numTraces; ++t) {
        CIntervalList& v = valid[std::size_t(t)];
        // v stays in source positions for the reading loop below, while the runs need positions
        // relative to the window. With the window 100 to 200 and valid data at 0 to 150 and 180 to
        // 300, v is 100 to 150 and 180 to 200, shifted to 0 to 50 and 80 to 100.
        v = IntersectIntervals(ValidIntervalsOfRuns(GetStoredRuns(t)), window);
        CIntervalList shifted;
        for (const auto& [lo, hi] : v) shifted.emplace_back(lo - start, hi - start);
        const std::vector<int> runs = RunsOfIntervals(shifted, n);
        output.SetTraceSegments(t, runs);
        // Runs alternate between valid and gap, so a trace with more than one run has a gap.
        gaps = gaps || runs.size() > 1;
    }
    output.SetHasGaps(gaps ? 1 : 0);
    output.ViewDisplay().m_StartTime = 0.0;
    output.ViewDisplay().m_EndTime = n * dt;
    if (clearChannel >= 0 && clearChannel < kMaxEventChans) {
        CEventChan& chan = *output.GetEventChan(clearChannel);
        chan.SetLocked(false);
        chan.DeleteAllEvents();
    }

    CArchive ar(file, CArchive::store, 32768);
    output.WriteFloatHeader(ar);
    std::vector<float> buffer(kTransformBlock);
    // Only valid samples are stored; a gap exists just as a length in the runs set above. Both
    // come from the same interval lists, so the two must be changed together. Long stretches are
    // read in blocks of at most kTransformBlock samples, the size of the buffer.
    for (int t = 0; t < numTraces; ++t)
        for (const auto& [lo, hi] : valid[std::size_t(t)])
            for (std::int64_t p = lo; p < hi;) {
                const int k = int(std::min<std::int64_t>(kTransformBlock, hi - p));
                m_Doc.ReadSamples(t, int(p), k, buffer.data());
                ar.Write(buffer.data(), std::size_t(k) * sizeof(float));
                p += k;
            }
    // The tail is given the window in source positions, unlike the display times, which start
    // again at 0.
    output.WriteFloatTail(ar, comment, start, start + n);
    ar.Close();
    return true;
}

// The timing source picks one of three ways: a single window written to out, the data within
// events joined into out, or one temporary file per piece. In the last case out only supplies the
// folder, and m_SubFiles tells the caller which files were made and which suffix each one gets.
bool CDataTransform::ExtractSubFiles(CFile& out, CShortenSettings& settings)
{
    // Cleared before any check, so that a refused call doesn't leave the list of an earlier run.
    m_SubFiles.clear();
    const double dt = m_Doc.GetSampleInterval();
    CDataDoc* had = settings.GetDoc();
    // The log header is built with the source as the settings' document; the previous pointer is
    // put back straight after.
    settings.SetDoc(&m_Doc);
    const std::string text = settings.GetLogHeader();
    settings.SetDoc(had);
    const std::string comment = MakeOutputComment(settings);
    const int source = settings.m_TimingSource;
    const int total = m_Doc.GetNumSamples(0);

    if (source >= CShortenSettings::kUser && source <= CShortenSettings::kCursors) {
        // Times become sample counts: at 0.1 ms per sample, a start of 50 ms is sample 500. A
        // length below half an interval rounds to 0 and is refused below.
        const int start = numerics::RoundToInt(double(settings.m_StartTime) / dt);
        const int n = numerics::RoundToInt(double(settings.m_Length) / dt);
        if (start < 0 || n < 1) {
            Host().MessageBox("The window to extract holds no samples: give a start of 0 or more and a longer length.",
                              MB_ICONEXCLAMATION);
            return false;
        }
        return WriteSubFile(out, start, n, comment, text, -1);
    }
    if (source != CShortenSettings::kSeparateFiles && source != CShortenSettings::kSingleFile) return false;
    const int c = settings.m_Channel;
    // At least one event is required, because the code below reads event 0 without asking again.
    if (c < 0 || c >= kMaxEventChans || m_Doc.GetNumEvents(c) == 0) return false;
    const CEventChan& chan = *m_Doc.GetEventChan(c);

    if (source == CShortenSettings::kSingleFile) {
        // The data within the events, then the gaps between them removed.
        const std::string temp = MakeTempFileNameBeside(out.GetFilePath());
        if (temp.empty()) {
            Host().MessageBox("Couldn't open temporary output file. Abandoning", MB_ICONSTOP);
            return false;
        }
        // Declared before inEvents and joiner, so it is destroyed after them and the file is
        // deleted only once the document opened from it is gone. The error code keeps the
        // destructor from throwing.
        struct SRemove {
            std::string path;
            ~SRemove()
            {
                std::error_code ec;
                std::filesystem::remove(path, ec);
            }
        } removeTemp{temp};
        {
            CFile file;
            if (!file.Open(temp, CFile::modeReadWrite | CFile::typeBinary)) return false;
            CEventOnlyActiveSettings active;
            active.m_Channel = c;
            active.m_Description = settings.m_Description;
            if (!MakeEventDataActive(file, active)) return false;
            // The file has to be complete and closed before it is opened again as a document.
            file.Close();
        }
        std::unique_ptr<CFloatDoc> inEvents = OpenNativeDataFile(temp);
        if (!inEvents) return false;
        // Emptying the defining channel also guarantees ConcatenateGaps an empty channel, which it
        // needs for its block start times and without which it refuses to run.
        CEventChan& defining = *inEvents->GetEventChan(c);
        defining.SetLocked(false);
        defining.DeleteAllEvents();
        CConcatGapsSettings concat;
        concat.SetBatchMode(settings.IsBatchMode());
        concat.m_Description = settings.m_Description;
        concat.m_WriteNewFile = settings.m_WriteNewFile;
        concat.SetDoc(inEvents.get());
        CDataTransform joiner(*inEvents);
        return joiner.ConcatenateGaps(out, concat);
    }

    // One file per event, or per stretch between event starts.
    struct SPiece {
        int start, n;
        std::string suffix;
        int clear;
    };
    std::vector<SPiece> pieces;
    const int events = chan.GetNumEvents();
    if (!settings.m_Contiguous) {
        for (int i = 0; i < events; ++i) {
            const std::string label = settings.m_AppendLabel ? ExtractLabelSuffix(chan.GetEvent(i)->GetLabel()) : "";
            // An event of no duration still gives a file of one sample. Channel c, which defined
            // the pieces, is emptied in each of them.
            pieces.push_back({chan.GetEventStart(i), std::max(1, chan.GetEventDuration(i)),
                              StrFormat(" %d", i + 1) + label, c});
        }
    } else {
        int k = 1;
        // Data before the first event becomes a piece of its own. Events at 100 and 250 in 400
        // samples give 0 to 100, 100 to 250 and 250 to 400, numbered 1 to 3; with a first event at
        // 0 there is no opening piece and that event gets number 1.
        if (chan.GetEventStart(0) > 0) {
            pieces.push_back({0, chan.GetEventStart(0), std::string(" 1") + (settings.m_AppendLabel ? " start record" : ""), -1});
            k = 2;
        }
        for (int i = 0; i < events; ++i) {
            const int s = chan.GetEventStart(i);
            const int e = i + 1 < events ? chan.GetEventStart(i + 1) : total;
            // Of several events with the same start only the last yields a piece, and the skipped
            // ones use up no number.
            if (e <= s) continue;
            const std::string label = settings.m_AppendLabel ? ExtractLabelSuffix(chan.GetEvent(i)->GetLabel()) : "";
            pieces.push_back({s, e - s, StrFormat(" %d", k++) + label, -1});
        }
    }
    for (const SPiece& piece : pieces) {
        const std::string temp = MakeTempFileNameBeside(out.GetFilePath());
        CFile file;
        if (temp.empty() || !file.Open(temp, CFile::modeReadWrite | CFile::typeBinary)) {
            if (!settings.IsBatchMode()) Host().MessageBox("Failed to open file.", MB_ICONEXCLAMATION);
            // All or nothing: when one file can't be opened, those already written for earlier
            // pieces are deleted too.
            for (const SSubFile& f : m_SubFiles) {
                std::error_code ec;
                std::filesystem::remove(f.tempPath, ec);
            }
            m_SubFiles.clear();
            if (!temp.empty()) {
                std::error_code ec;
                std::filesystem::remove(temp, ec);
            }
            return false;
        }
        // Listed before it is written, so that the handler below also deletes a half-written file.
        m_SubFiles.push_back({temp, piece.suffix});
        try {
            WriteSubFile(file, piece.start, piece.n, comment, text, piece.clear);
            file.Flush();
            file.Close();
        } catch (...) {
            // The file is let go first, so that the removal below doesn't meet an open file.
            file.Abort();
            for (const SSubFile& f : m_SubFiles) {
                std::error_code ec;
                std::filesystem::remove(f.tempPath, ec);
            }
            m_SubFiles.clear();
            throw;
        }
    }
    return true;
}
