#pragma once
// Helpers of the event-operation tests: a data document over sample arrays held in memory, events
// written as interval tables, and a host that opens real files for the runner.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "doc/DataDoc.h"
#include "formats/FormatRegistry.h"
#include "support/ScriptedHost.h"

// A document of traces held in memory (every trace as long as the first).
class CArrayDoc : public CDataDoc {
public:
    explicit CArrayDoc(std::vector<std::vector<float>> traces, double interval = 1.0) : m_Traces(std::move(traces))
    {
        SetNumTraces(int(m_Traces.size()));
        SetSampleInterval(interval);
        for (int t = 0; t < int(m_Traces.size()); ++t) SetTraceSegments(t, {int(m_Traces[std::size_t(t)].size())});
        SetPathName("/data/test.skmr-dat");
    }
    // A document of one trace of n zeros.
    static std::unique_ptr<CArrayDoc> Blank(int n, double interval = 1.0)
    {
        return std::make_unique<CArrayDoc>(std::vector<std::vector<float>>{std::vector<float>(std::size_t(n), 0.0f)},
                                           interval);
    }
    void FillCacheBlock() override
    {
        cBlockRange range;
        if (!BeginCacheBlock(range)) return;
        for (int t = 0; t < GetNumTraces(); ++t)
            for (int k = 0; k < range.count; ++k) CacheRow(t)[k] = m_Traces[std::size_t(t)][std::size_t(range.start + k)];
        EndCacheBlock();
    }

private:
    std::vector<std::vector<float>> m_Traces;
};

using CTable = std::vector<std::pair<int, int>>;

// Adds plain events (value 0, no label) with the given colour.
inline void PutEvents(CDataDoc& doc, int chan, const CTable& events, COLORREF colour = 0)
{
    for (const auto& [s, e] : events) doc.GetEventChan(chan)->AddEvent(std::make_unique<CEventSK>(s, e, 0.0f, 0, colour));
}

inline CTable TableOf(const CDataDoc& doc, int chan)
{
    CTable t;
    for (int i = 0; i < doc.GetNumEvents(chan); ++i) t.emplace_back(doc.GetEventStart(chan, i), doc.GetEventEnd(chan, i));
    return t;
}

// A scripted host whose document host opens files through the format readers (quietly) and keeps them
// until they are closed.
class CFileOpeningHost : public CScriptedHost {
public:
    CDataDoc* FindOrCreateDocument(const std::string& path, bool* opened) override
    {
        if (opened) *opened = false;
        std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(path);
        if (!doc) return nullptr;
        if (opened) *opened = true;
        CDataDoc* raw = doc.get();
        m_Open[raw] = std::move(doc);
        ++openedCount;
        return raw;
    }
    void CloseTempDocument(CDataDoc* doc) override
    {
        m_Open.erase(doc);
        ++closedCount;
    }
    int openedCount = 0;
    int closedCount = 0;

private:
    std::map<CDataDoc*, std::unique_ptr<CDataDoc>> m_Open;
};
