// CDataDoc: export of all traces and event channels into one tab-separated text file.
#include <cstdio>
#include <vector>

#include "app/Globals.h"
#include "app/StdioFile.h"
#include "doc/DataDoc.h"
#include "doc/WholeFileReads.h"
#include "platform/Host.h"

namespace {

// A text of several lines or cells as one cell of a title line: each run of line breaks and tabs
// becomes one space, and none stands at either end.
std::string OneCell(const std::string& text)
{
    // A run of breaks is only remembered, and its space is written when the next ordinary
    // character arrives. So "\r\nmV\r\n\tpeak\n" becomes "mV peak": the first run finds the cell
    // empty and the last one has nothing after it. Ordinary spaces are copied unchanged.
    std::string cell;
    bool gap = false;
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\t') {
            gap = true;
            continue;
        }
        if (gap && !cell.empty()) cell += ' ';
        gap = false;
        cell += c;
    }
    return cell;
}

}   // namespace

// True is returned only after the file has been closed. The interactive flag governs the question
// about gaps and the progress window made here; error messages appear without it too.
bool CDataDoc::ExportText(const std::string& path, const std::string& comment, bool interactive, IProgress* progress)
{
    // Asked before the file is opened, so answering No leaves whatever is at the path untouched.
    if (m_HasGaps && interactive &&
        Host().MessageBox("This file has gaps, which will be saved as zero-valued data. Continue?",
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    CStdioFile file;
    CFileException error;
    if (!file.Open(path, CStdioFile::modeWrite | CStdioFile::modeCreate | CStdioFile::typeText, &error)) {
        Host().MessageBox(std::string("Couldn't open file\n") + error.what());
        return false;
    }
    // Done only once the file is open, so a refused question or a failed open leaves the
    // document's comment as it was. The first line written below is taken from m_FileComment.
    SetFileComment(comment);

    const int n = m_NumTraces;
    const int samples = GetNumSamples(0);
    std::vector<int> chans;
    std::size_t rows = std::size_t(std::max(samples, 0));
    // Only channels with events get columns, and the longest list sets the row count. With 1000
    // samples and a channel of 1500 events there are 1500 rows, the last 500 with empty trace
    // cells.
    for (int c = 0; c < kMaxEventChans; ++c) {
        if (GetNumEvents(c) > 0) {
            chans.push_back(c);
            rows = std::max(rows, std::size_t(GetNumEvents(c)));
        }
    }

    CWholeFileReads reads(*this);
    try {
        file.WriteString(m_FileComment + "\r\n");
        file.WriteString(StrFormat("Sample interval:\t%lf\r\n", m_SampleInterval));
        file.WriteString(StrFormat("Number of data channels:\t%d\r\n", n));
        file.WriteString(StrFormat("Number of samples per data channel:\t%d\r\n", samples));
        std::string line;
        for (int t = 0; t < n; ++t)
            line += StrFormat("Data trace %d\t", t + 1);
        // A channel fills two columns, on time and duration, so its title ends in two tabs. The
        // second title line and the data rows must keep the same two cells.
        for (int c : chans) {
            const std::string description = GetEventChanDescription(c);
            // With 26 channels they are lettered, otherwise numbered from 1: c = 2 is titled "c"
            // or "3".
            line += EventChannelNumber == 26 ? StrFormat("Event channel %c: %s\t\t", char('a' + c), description.c_str())
                                             : StrFormat("Event channel %d: %s\t\t", c + 1, description.c_str());
        }
        file.WriteString(line + "\r\n");
        line.clear();
        for (int t = 0; t < n; ++t) line += OneCell(GetTraceText(t)) + "\t";
        for (std::size_t i = 0; i < chans.size(); ++i)
            line += "on time\tduration\t";
        file.WriteString(line + "\r\n");

        // A progress object passed in by the caller is only asked about cancelling; its position
        // is not moved here.
        std::unique_ptr<IProgress> own;
        if (interactive && !progress) {
            own = Host().BeginProgress("Writing text", true);
            own->SetRange(0, 100);
            progress = own.get();
        }
        std::vector<float> values(std::size_t(std::max(n, 1)));
        // Row r shows sample r only because reading starts at 0 and each row below takes exactly
        // one step. Nothing else may move the read position during the loop.
        SetReadPosition(0);
        char buf[64];
        for (std::size_t r = 0; r < rows; ++r) {
            // Polled at row 0 and then every 65536 rows. With 200000 rows, the second poll sets
            // the position to 32.
            if (progress && r % 65536 == 0) {
                if (own) own->SetPos(std::int64_t(r * 100 / rows));
                if (progress->Cancelled()) {
                    file.Abort();
                    return false;
                }
            }
            line.clear();
            if (r < std::size_t(samples)) {
                GetNextSampleAllTraces(values.data());
                for (int t = 0; t < n; ++t) {
                    std::snprintf(buf, sizeof buf, "%f\t", double(values[std::size_t(t)]));
                    line += buf;
                }
            } else {
                // One empty cell per trace keeps the event columns in place after the samples have
                // run out.
                line.append(std::size_t(n), '\t');
            }
            for (int c : chans) {
                // Row r holds the channel's event number r, which has no relation in time to the
                // sample on the same row. A channel whose events are used up gives two empty
                // cells.
                const CEventSK* ev = GetEvent(c, int(r));
                if (!ev) {
                    line += "\t\t";
                    continue;
                }
                // Event positions are in samples. At an interval of 0.5, an event from 100 to 140
                // is written as on time 50 and duration 20.
                const double on = ev->GetStart() * m_SampleInterval, off = ev->GetEnd() * m_SampleInterval;
                std::snprintf(buf, sizeof buf, "%lf\t%lf\t", on, off - on);
                line += buf;
            }
            line += "\r\n";
            file.WriteString(line);
        }
        // Comes before Close so that an exception from it still reaches the Abort below.
        reads.Check();
        file.Close();
    } catch (const std::exception& e) {
        file.Abort();
        MessageBoxF(MB_ICONEXCLAMATION, "Couldn't save file %s\n%s", path.c_str(),
                    ReasonNothingWritten(e.what(), path).c_str());
        return false;
    }
    return true;
}
