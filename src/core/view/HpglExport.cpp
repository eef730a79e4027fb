#include "view/HpglExport.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/StdioFile.h"
#include "doc/DataDoc.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"
#include "view/ExportProgress.h"
#include "view/VectorExport.h"

namespace {

constexpr int kHpglColumns = 8000;

struct SHpglTrace {
    int trace = 0;
    int bottom = 0;
    double min = 0.0;
    double g = 0.0;
    std::string body;
    float largest = -FLT_MAX, smallest = FLT_MAX;
    int lastX = 0;
    // bottom + (v - min) x g truncated toward zero (held within plotter range).
    int Y(float v) const
    {
        const double q = std::clamp((double(v) - min) * g, -1e9, 1e9);
        return bottom + int(std::trunc(q));
    }
};

} // namespace

bool WriteViewHpgl(CStdioFile& file, CDataDoc& doc, const CViewExportState& view, IProgress* progress)
{
    const double span = view.endTime - view.startTime;
    const int n = doc.TimeToSample(span);
    // A window shorter than half a sample holds no column step: each trace is its first point.
    const double xs = n > 0 ? double(kHpglColumns) / n : 0.0;
    const int hs = view.drawArea.Height();
    const int e = view.axisMargin;
    file.WriteString(StrFormat("IN;SP1; IP; SC 0,%d,0,%d;PU;", kHpglColumns, 10 * hs));
    file.WriteString("SP 1; PA 0,0; PD; PA 1000,0; PU;");

    // Each shown axis: its line, then the plots of its traces. The traces are walked together in
    // one pass over the samples (each plot holds at most 2 x 8,000 points), then written in order.
    std::vector<std::string> axisLines;
    std::vector<std::vector<SHpglTrace>> axisTraces;
    if (view.numVisibleAxes > 0) {
        const int b = hs / view.numVisibleAxes;
        const int count = std::min<int>(view.numTraces, int(view.traceAxis.size()));
        int k = 0;
        for (int p = 0; p < count && p < int(view.axisVisible.size()); ++p) {
            if (!view.axisVisible[std::size_t(p)]) continue;
            const int top = (hs - k * b - e) * 10, bottom = (hs - (k + 1) * b + e) * 10;
            ++k;
            const double max = view.axisMax[std::size_t(p)], min = view.axisMin[std::size_t(p)];
            axisLines.push_back(StrFormat("SP 1; PA 0,%d; PD; PA 0,%d; PU;", bottom, top));
            axisTraces.emplace_back();
            for (int t = 0; t < count; ++t) {
                if (view.traceAxis[std::size_t(t)] != p) continue;
                SHpglTrace tr;
                tr.trace = t;
                tr.bottom = bottom;
                tr.min = min;
                tr.g = max != min ? (top - bottom) / (max - min) : 0.0;
                axisTraces.back().push_back(std::move(tr));
            }
        }
    }

    std::vector<SHpglTrace*> all;
    for (auto& list : axisTraces)
        for (SHpglTrace& tr : list) all.push_back(&tr);
    const int first = doc.TimeToSample(view.startTime);
    const int available = std::max(0, doc.GetNumSamples(0) - first);
    const int count = std::min(std::max(n, 1), available);
    CExportProgress poll(progress);
    poll.SetRange(count);
    if (!all.empty() && count > 0) {
        std::vector<float> values(std::size_t(std::max(doc.GetNumTraces(), 1)), 0.0f);
        doc.SetReadPosition(first);
        char buf[64];
        for (int i = 0; i < count; ++i) {
            doc.GetNextSampleAllTraces(values.data());
            const int x = numerics::RoundToInt(i * xs);
            for (SHpglTrace* tr : all) {
                const float v = values[std::size_t(tr->trace)];
                if (i == 0) {
                    std::snprintf(buf, sizeof buf, "SP %1d; PA %d,%d; PD;", tr->trace + 2, 0, tr->Y(v));
                    tr->body += buf;
                } else if (n <= kHpglColumns) {
                    std::snprintf(buf, sizeof buf, "PA %d,%d;", x, tr->Y(v));
                    tr->body += buf;
                } else {
                    tr->largest = std::max(tr->largest, v);
                    tr->smallest = std::min(tr->smallest, v);
                    if (x > tr->lastX) {
                        std::snprintf(buf, sizeof buf, "PA %d,%d;PA %d,%d;", x, tr->Y(tr->largest), x, tr->Y(tr->smallest));
                        tr->body += buf;
                        tr->lastX = x;
                        tr->largest = -FLT_MAX;
                        tr->smallest = FLT_MAX;
                    }
                }
            }
            if ((i & 4095) == 0 && !poll.Step(i)) return false;
        }
    }
    for (std::size_t a = 0; a < axisLines.size(); ++a) {
        file.WriteString(axisLines[a]);
        for (SHpglTrace& tr : axisTraces[a]) {
            if (tr.body.empty()) continue;   // no sample at the window's start
            file.WriteString(tr.body);
            file.WriteString("PU;");
        }
    }
    file.WriteString("PU; IN; SP;\n");
    return true;
}

bool ExportViewHpglFile(const std::string& path, CDataDoc& doc, const CViewExportState& view, IProgress* progress)
{
    CStdioFile file;
    if (!file.Open(path, CStdioFile::modeWrite | CStdioFile::modeCreate | CStdioFile::typeText)) {
        Host().MessageBox("Couldn't open file");
        return false;
    }
    if (!WriteViewHpgl(file, doc, view, progress)) {
        file.Abort();
        return false;
    }
    file.Close();
    return true;
}
