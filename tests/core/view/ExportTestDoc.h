#pragma once
// Support of the export tests: a document whose samples come from a function of trace and sample
// index, and the view state the exports read, laid out as a view with every axis shown.
#include <functional>
#include <string>

#include "doc/DataDoc.h"
#include "support/TempDir.h"
#include "view/VectorExport.h"

class CExportTestDoc : public CDataDoc {
public:
    using Generator = std::function<float(int t, int i)>;
    CExportTestDoc(int traces, int samples, double interval, Generator value) : m_Value(std::move(value))
    {
        SetNumTraces(traces);
        SetSampleInterval(interval);
        SetNumSamples(samples);
        for (int t = 0; t < traces; ++t) {
            SetTraceInfo(t, "Trace " + std::to_string(t + 1));
            SetTraceLineMode(t, 1);
            SetTraceColour(t, RGB(0, 0, 0));
        }
    }
    void FillCacheBlock() override
    {
        cBlockRange range;
        if (!BeginCacheBlock(range)) return;
        for (int t = 0; t < GetNumTraces(); ++t)
            for (int k = 0; k < range.count; ++k) CacheRow(t)[k] = m_Value(t, range.start + k);
        EndCacheBlock();
    }

private:
    Generator m_Value;
};

// Trace t on axis t, every axis shown with limits min..max, a data area w x h.
inline CViewExportState MakeExportState(int traces, int w, int h, double start, double end, double min = -1.0,
                                        double max = 1.0)
{
    CViewExportState s;
    s.startTime = start;
    s.endTime = end;
    s.drawArea = CRect(70, 10, 70 + w, 10 + h);
    s.numTraces = traces;
    for (int t = 0; t < traces; ++t) {
        s.traceAxis.push_back(t);
        s.axisVisible.push_back(1);
        s.axisMin.push_back(min);
        s.axisMax.push_back(max);
    }
    s.numVisibleAxes = traces;
    return s;
}

// The file's text with its "\r\n" line ends as "\n" (the tests compare lines).
inline std::string ReadTextFile(const std::string& path)
{
    std::string s = TempDir::ReadAll(path), out;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    return out;
}
