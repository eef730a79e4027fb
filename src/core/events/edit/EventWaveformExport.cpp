/*
 * Turns the samples around each selected event into tab-separated text, for the clipboard or a
 * file. CheckEventWaveformExport has to pass first, because MakeEventWaveformText uses the
 * channel's parent trace without testing it. WriteEventWaveformFile builds the whole text in
 * memory and opens the file only when every sample has been read without error.
 */
#include "events/edit/EventWaveformExport.h"

#include <array>

#include "doc/DataDoc.h"
#include "doc/WholeFileReads.h"
#include "platform/AtomicFile.h"
#include "platform/Host.h"

const char* const kWaveformNoParentText =
    "The selected event channel does not have an associated parent trace. Either disable write as rows and "
    "columns choice, or assign a parent.";
const char* const kWaveformNoEventsText = "There are no events in the selected event channel.";
const char* const kWaveformPreTimeText =
    "Warning; not all the selected pre-event time can be listed, because it extends before time zero.";

bool CheckEventWaveformExport(const CDataDoc& doc, const cEventWaveformSettings& s)
{
    const CEventChan& ch = *doc.GetEventChan(s.chan);
    // The parent must also be below the trace count, since the spreadsheet layout reads that trace
    // by its index.
    if (s.spreadsheet && (ch.GetParentTrace() < 0 || ch.GetParentTrace() >= doc.GetNumTraces())) {
        Host().MessageBox(kWaveformNoParentText, MB_OK | MB_ICONSTOP);
        return false;
    }
    if (ch.CountEvents(0) == 0) {
        Host().MessageBox(kWaveformNoEventsText, MB_OK | MB_ICONSTOP);
        return false;
    }
    return true;
}

std::string MakeEventWaveformText(CDataDoc& doc, const cEventWaveformSettings& s)
{
    const CEventChan& ch = *doc.GetEventChan(s.chan);
    const int pre = doc.TimeToSample(s.preTime), post = doc.TimeToSample(s.postTime);
    // A file is written in text mode: its "\n" are "\r\n"; the clipboard keeps them.
    const char* nl = s.toFile ? "\r\n" : "\n";
    const std::string endRow = "\r\n";
    const int nTraces = doc.GetNumTraces();
    const int parent = ch.GetParentTrace();
    std::string out;
    if (!s.spreadsheet) {
        // Channels 0 to 25 are named a to z, later ones by their one-based number: channel 26
        // becomes "27".
        const std::string label = s.chan < 26 ? std::string(1, char('a' + s.chan)) : std::to_string(s.chan + 1);
        out += StrFormat("Event channel %s, %s%s", label.c_str(), doc.GetTitle().c_str(), nl);
        // The times are converted back from whole samples, so the heading states the window that
        // is used, not the typed figures.
        out += StrFormat("Including %f ms pre-event time and %f ms post-event time%s", doc.SampleToTime(pre),
                         doc.SampleToTime(post), nl);
        out += "\ttime\t";
        for (int t = 0; t < nTraces; ++t) out += StrFormat("chan %d\t", t + 1);
        out += nl;
    }
    std::array<float, 128> values{};
    for (int i = 0; i < ch.GetNumEvents(); ++i) {
        // "Tagged" leaves out the events without a tag, "Not tagged" those with tag 1: an event of
        // another tag value is written under both.
        const int tag = ch.GetEventTag(i);
        if ((s.selection == 1 && tag == 0) || (s.selection == 2 && tag == 1)) continue;
        int start = ch.GetEventStart(i) - pre;
        const int end = ch.GetEventEnd(i) + post;
        // An event starting at sample 30 with 50 samples of pre-event time would begin at -20. It
        // begins at 0 instead, so its row or block is 20 samples shorter and no longer lines up
        // with the others.
        if (start < 0) {
            Host().MessageBox(kWaveformPreTimeText, MB_OK | MB_ICONEXCLAMATION);
            start = 0;
        }
        // Both layouts read onward from this position. In the spreadsheet loop k only counts
        // samples, while in the block loop it also supplies the time column.
        doc.SetReadPosition(start);
        if (s.spreadsheet) {
            for (int k = start; k < end; ++k) out += StrFormat("%f\t", double(doc.GetSample(parent)));
            out += endRow;
            continue;
        }
        // The number is the event's place in the channel, so numbers are skipped where the tag
        // selection leaves events out.
        out += StrFormat("Event number %d%s", i + 1, nl);
        for (int k = start; k < end; ++k) {
            doc.GetNextSampleAllTraces(values.data());
            out += StrFormat("\t%f\t", doc.SampleToTime(k));
            for (int t = 0; t < nTraces; ++t) out += StrFormat("%f\t", double(values[std::size_t(t)]));
            out += nl;
        }
        out += endRow;
    }
    return out;
}

bool WriteEventWaveformFile(CDataDoc& doc, const cEventWaveformSettings& s, const std::string& path)
{
    // Works on a copy, so the caller's clipboard or file choice is not changed.
    cEventWaveformSettings fileSettings = s;
    fileSettings.toFile = 1;
    std::string text;
    try {
        CWholeFileReads reads(doc);
        text = MakeEventWaveformText(doc, fileSettings);
        // Checked before the file is opened: a read error raised here or while the text was made
        // leaves the target untouched.
        reads.Check();
    } catch (const CSampleReadError& e) {
        Host().MessageBox("The file could not be written: " + path + "\n" + ReasonNothingWritten(e.what(), path),
                          MB_OK | MB_ICONSTOP);
        return false;
    }
    try {
        CAtomicFile file(path);
        file.Write(text.data(), text.size());
        file.Close();
        // Commit comes last, after the write and the close have succeeded; an exception from any
        // of these steps leads to the message below.
        file.Commit();
    } catch (const std::exception&) {
        Host().MessageBox("The file could not be written: " + path, MB_OK | MB_ICONSTOP);
        return false;
    }
    return true;
}
