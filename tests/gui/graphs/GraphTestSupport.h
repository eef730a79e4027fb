#pragma once
// Helpers of the graph window tests: a host window holding a graph between two other controls (so
// that the focus can leave the graph's edits both ways), the graph's picture rendered offscreen
// through its one drawing routine, and scripted mouse input for the modal drags.
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "graphs/Graph.h"
#include "kit/DoubleEdit.h"
#include "support/KitTestSupport.h"

// The picture of a graph drawn by its drawing routine into an image of its size, on white.
inline QImage RenderGraph(CGraph& g)
{
    QImage img(g.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter dc(&img);
    g.DrawGraph(dc);
    return img;
}

inline QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

inline const QRgb kWhite = qRgb(255, 255, 255);
inline const QRgb kBlack = qRgb(0, 0, 0);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);

// Lets the queued notices run, including those that queued ones post in turn, whatever the load.
inline void Settle()
{
    QTest::qWait(20);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

// Shows a top-level window and waits until it is on the screen.
inline void ShowExposed(QWidget* w)
{
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
}

// A top-level window: an edit, the graph (400 x 300) and another edit.
template <typename G> struct CGraphHost {
    QWidget window;
    QLineEdit* before;
    G* graph;
    QLineEdit* after;
    CGraphHost()
    {
        window.resize(600, 320);
        before = new QLineEdit(&window);
        before->setGeometry(0, 0, 60, 20);
        graph = new G(&window);
        graph->setGeometry(80, 10, 400, 300);
        after = new QLineEdit(&window);
        after->setGeometry(500, 0, 60, 20);
        QWidget::setTabOrder(before, graph->Edit(IDC_GRAPH_YMAX));
        QWidget::setTabOrder(graph->Edit(IDC_GRAPH_XMAX), after);
        // Active before anything is typed, so that no late activation moves the focus.
        EXPECT_TRUE(ShowActive(&window));
        Settle();
    }
    // Gives an edit the focus and lets the notices of the edit that lost it run first.
    void Focus(QWidget* edit)
    {
        edit->setFocus(Qt::OtherFocusReason);
        Settle();
    }
};

// One scripted input: a mouse event at a point, or Escape.
struct SMouseStep {
    enum Kind { press, move, release, rightPress, escape } kind;
    int x = 0, y = 0;
};

inline void SendMouse(QWidget* w, const SMouseStep& s, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    if (s.kind == SMouseStep::escape) {
        QKeyEvent k(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &k);
        return;
    }
    const QPointF local(s.x, s.y);
    const QPointF global = w->mapToGlobal(local);
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons = Qt::LeftButton;
    switch (s.kind) {
    case SMouseStep::press: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
    case SMouseStep::release: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; buttons = Qt::NoButton; break;
    case SMouseStep::rightPress: type = QEvent::MouseButtonPress; button = Qt::RightButton; buttons = Qt::RightButton; break;
    default: break;
    }
    QMouseEvent e(type, local, global, button, buttons, mods);
    QCoreApplication::sendEvent(w, &e);
}

// Plays the steps once the event loop runs, each as its own queued event, so that a step that starts
// a modal drag (a press on a cursor) is followed by the others inside the drag's loop.
inline void ScriptMouse(QWidget* w, const std::vector<SMouseStep>& steps)
{
    for (const SMouseStep& s : steps) QTimer::singleShot(0, w, [w, s] { SendMouse(w, s); });
}

// Plays the steps at once.
inline void PlayMouse(QWidget* w, const std::vector<SMouseStep>& steps)
{
    for (const SMouseStep& s : steps) SendMouse(w, s);
}
