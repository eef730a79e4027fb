#pragma once
// Support of the scope window tests: a small recording of six traces shown in a main trace view,
// mouse events sent straight to a window, and pixel tests.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <memory>
#include <vector>

#include "../view/ViewTestSupport.h"
#include "doc/EventSK.h"

// 1,000 samples at 0.1 ms (100 ms). Trace 0 is the ramp i + 1, trace 1 its negative (shown on
// trace 0's axis), trace 2 a flat 5.0, trace 3 a flat 0.0, trace 4 alternates 4 and 7, trace 5 a
// flat 5.5.
inline float ScopeTestValue(int t, int i)
{
    switch (t) {
    case 0: return float(i + 1);
    case 1: return -float(i + 1);
    case 2: return 5.0f;
    case 3: return 0.0f;
    case 4: return i % 2 ? 7.0f : 4.0f;
    default: return 5.5f;
    }
}

struct CScopeRecording {
    CViewTestDoc doc{6, 1000, 0.1, ScopeTestValue};
    std::unique_ptr<CSkelmora> view;

    CScopeRecording()
    {
        doc.SetTraceNumber(1, 0);
        view = MakeView(doc);
    }
    void AddEvent(int chan, int start, int end, COLORREF colour = 0)
    {
        doc.EventChans().AddEvent(chan, std::make_unique<CEventSK>(start, end, 0.0f, 0, colour));
    }
    void SetAxis(int p, double max, double min)
    {
        view->GetAxis(p)->m_Max = max;
        view->GetAxis(p)->m_Min = min;
    }
};

// A mouse event delivered to w at (x, y) in its client coordinates.
// A move is sent with the left button held.
inline void SendMouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF local(x, y);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton)
                                     : type == QEvent::MouseMove        ? Qt::MouseButtons(Qt::LeftButton)
                                                                        : Qt::MouseButtons(button);
    QMouseEvent e(type, local, w->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
inline void Press(QWidget* w, int x, int y, Qt::MouseButton b = Qt::LeftButton)
{
    SendMouse(w, QEvent::MouseButtonPress, x, y, b);
}
inline void Move(QWidget* w, int x, int y)
{
    SendMouse(w, QEvent::MouseMove, x, y);
}
inline void Release(QWidget* w, int x, int y)
{
    SendMouse(w, QEvent::MouseButtonRelease, x, y);
}

// Plays moves and a release once a modal drag loop runs (a line's tracker).
inline void ScriptDragTo(QWidget* w, int x, int y)
{
    QTimer::singleShot(0, w, [w, x, y] {
        Move(w, x, y);
        Release(w, x, y);
    });
}

// The number of pixels of column x between rows y0 and y1 that have colour c.
inline int CountInColumn(const QImage& img, int x, int y0, int y1, QColor c)
{
    int n = 0;
    for (int y = y0; y <= y1; ++y) n += img.pixelColor(x, y) == c;
    return n;
}
