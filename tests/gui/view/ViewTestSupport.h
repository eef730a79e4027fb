#pragma once
// Support of the trace view tests: a data document whose samples come from a function of trace and
// sample index (with optional gaps), and a view on it laid out at a given size.
#include <QApplication>
#include <functional>
#include <memory>

#include "doc/DataDoc.h"
#include "support/ScriptedHost.h"
#include "view/Skelmora.h"
#include "view/VertAxis.h"

class CViewTestDoc : public CDataDoc {
public:
    using Generator = std::function<float(int t, int i)>;

    // traces traces of samples samples at interval ms; runs (valid first) give gaps when there are
    // more than one.
    CViewTestDoc(int traces, int samples, double interval, Generator value, const CSegmentList& runs = {})
        : m_Value(std::move(value))
    {
        SetNumTraces(traces);
        SetSampleInterval(interval);
        if (runs.size() > 1) {
            for (int t = 0; t < traces; ++t) SetTraceSegments(t, runs);
            SetHasGaps(1);
        } else {
            SetNumSamples(samples);
        }
        for (int t = 0; t < traces; ++t) {
            SetTraceName(t, "Trace " + std::to_string(t + 1));
            SetTraceNumber(t, t);
            SetTraceFlag(t, 1);
        }
    }

    void FillCacheBlock() override
    {
        cBlockRange range;
        if (!BeginCacheBlock(range)) return;
        for (int t = 0; t < GetNumTraces(); ++t) {
            if (!HasGaps()) {
                for (int k = 0; k < range.count; ++k) CacheRow(t)[k] = m_Value(t, range.start + k);
                continue;
            }
            for (const cValidPiece& piece : GetValidPieces(t, range.start, range.count))
                for (int k = 0; k < piece.length; ++k)
                    CacheRow(t)[piece.column + k] = m_Value(t, range.start + piece.column + k);
        }
        EndCacheBlock();
    }

private:
    Generator m_Value;
};

// A view on doc, sized w x h, initialised and shown (offscreen).
inline std::unique_ptr<CSkelmora> MakeView(CDataDoc& doc, int w = 800, int h = 460)
{
    auto view = std::make_unique<CSkelmora>(doc);
    view->resize(w, h);
    view->OnInitialUpdate();
    view->show();
    QApplication::processEvents();
    return view;
}

// Runs the queued calls (the axes' signals and the edits' notices are queued).
inline void ProcessQueued() { QApplication::processEvents(); }
