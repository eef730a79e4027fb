#pragma once
// A document for the trace view's mouse, cursor, jump and layer tests: traces of generated samples
// (trace t at sample i: t + sin(2 pi i / 2000), so each trace stays within its own unit band), 0.1 ms
// per sample, with events, markers and an annotation at known places. Refills are counted, so that a
// test can tell whether something read samples.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>
#include <vector>

#include "doc/DataDoc.h"
#include "platform/GdiTypes.h"
#include "view/Skelmora.h"

class CPartsTestDoc : public CDataDoc {
public:
    explicit CPartsTestDoc(int traces = 3, int samples = 100000)
    {
        SetNumTraces(traces);
        SetSampleInterval(0.1);
        SetNumSamples(samples);
        for (int t = 0; t < traces; ++t) {
            SetTraceMax(t, t + 2.0);
            SetTraceMin(t, t - 2.0);
            SetTraceFlag(t, 1);
            SetTraceNumber(t, t);
            SetTraceName(t, "T" + std::to_string(t + 1));
        }
        SetDisplayStartTime(0.0);
        SetDisplayEndTime(400.0);
    }
    static float Value(int t, std::int64_t i) { return float(t + std::sin(2.0 * M_PI * double(i) / 2000.0)); }
    void FillCacheBlock() override
    {
        cBlockRange r;
        if (!BeginCacheBlock(r)) return;
        ++refills;
        for (int t = 0; t < GetNumTraces(); ++t)
            for (int k = 0; k < r.count; ++k) CacheRow(t)[k] = Value(t, std::int64_t(r.start) + k);
        EndCacheBlock();
    }
    void AddEvent(int chan, int start, int end, int tag = 0, const std::string& label = {}, COLORREF colour = 0x0000FF)
    {
        auto ev = std::make_unique<CEventSK>(start, end, 0.0f, tag, colour);
        ev->SetLabel(label);
        EventChans().AddEvent(chan, std::move(ev));
    }
    int refills = 0;
};

// One scripted mouse step for the modal drags, which run their own event loop.
struct CMouseStep {
    QEvent::Type type;
    int x, y;
    Qt::MouseButton button = Qt::LeftButton;
};

inline void SendMouse(QWidget* w, const CMouseStep& s)
{
    const QPointF local(s.x, s.y);
    const Qt::MouseButton button = s.type == QEvent::MouseMove ? Qt::NoButton : s.button;
    const Qt::MouseButtons held = s.type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(s.button);
    QMouseEvent e(s.type, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Plays steps once the drag started by the next press has begun its loop.
inline void PlayDuringDrag(QWidget* w, std::vector<CMouseStep> steps)
{
    QTimer::singleShot(0, w, [w, steps] {
        for (const CMouseStep& s : steps) SendMouse(w, s);
    });
}

// A view on doc, 800 x 600, shown offscreen with its first envelope loaded and painted.
struct CShownView {
    std::unique_ptr<CSkelmora> view;
    explicit CShownView(CDataDoc& doc)
    {
        view = std::make_unique<CSkelmora>(doc);
        view->resize(800, 600);
        view->show();
        (void)QTest::qWaitForWindowExposed(view.get());
        view->repaint();
    }
    CSkelmora* operator->() const { return view.get(); }
};
