#include "view/TextExport.h"

#include <cstdio>
#include <new>

#include "app/StdioFile.h"
#include "doc/DataDoc.h"
#include "platform/Host.h"
#include "view/ExportProgress.h"

namespace {

// The time and the values of one row, each followed by a tab.
void AppendTextRow(std::string& out, double time, const std::vector<float>& values, const std::vector<int>& traces,
                   bool zeros)
{
    char buf[64];
    int len = std::snprintf(buf, sizeof buf, "%lf\t", time);
    out.append(buf, std::size_t(len));
    for (int t : traces) {
        const double v = zeros ? 0.0 : double(values[std::size_t(t)]);
        len = std::snprintf(buf, sizeof buf, "%f\t", v);
        out.append(buf, std::size_t(len));
    }
}

} // namespace

bool WriteViewText(CStdioFile& file, CDataDoc& doc, double start, double end, const std::vector<int>& traces,
                   IProgress* progress)
{
    const int first = doc.TimeToSample(start), last = doc.TimeToSample(end);
    std::string line = "time (ms)\t";
    for (int t : traces) line += doc.GetTraceInfo(t) + "\t";
    file.WriteString(line + "\n");

    CExportProgress poll(progress);
    poll.SetRange(last - first);
    std::vector<float> values(std::size_t(std::max(doc.GetNumTraces(), 1)), 0.0f);
    doc.SetReadPosition(first);
    for (int i = 0; i < last - first; ++i) {
        doc.GetNextSampleAllTraces(values.data());
        line.clear();
        AppendTextRow(line, doc.SampleToTime(first + i), values, traces, false);
        line += '\n';
        file.WriteString(line);
        if ((i & 1023) == 0 && !poll.Step(i)) return false;
    }
    return true;
}

std::optional<std::string> BuildViewCopyText(CDataDoc& doc, double start, double end, const std::vector<int>& traces)
{
    const int first = doc.TimeToSample(start), last = doc.TimeToSample(end);
    const int samples = doc.GetNumSamples(0);
    if (last >= samples)
        Host().MessageBox("Note: you are copying data past the end of the file. Extra data will be all 0s.",
                          MB_OK | MB_ICONEXCLAMATION);
    std::vector<float> values(std::size_t(std::max(doc.GetNumTraces(), 1)), 0.0f);
    doc.SetReadPosition(first);
    std::string whole;
    const long long rows = std::max(0LL, (long long)last - first + 1);
    long long r = 0;
    try {
        while (r < rows) {
            std::string chunk;
            chunk.reserve(5000000);
            for (int k = 0; k < kCopyTextChunkRows && r < rows; ++k, ++r) {
                doc.GetNextSampleAllTraces(values.data());
                const int p = int(first + r);
                AppendTextRow(chunk, doc.SampleToTime(p), values, traces, p >= samples);
                chunk += "\r\n";
            }
            chunk.shrink_to_fit();
            whole += chunk;
            if (r < rows &&
                Host().MessageBox(StrFormat("clipboard buffer length = %d bytes. Continue?", int(whole.size())),
                                  MB_YESNO) != IDYES)
                break;
        }
    } catch (const std::bad_alloc&) {
        Host().MessageBox("Exception thrown. Out of memory??");
        return std::nullopt;
    }
    return whole;
}
