// The trace view's context menu, its right button and the characters typed into it. What the menu
// holds is core's (view/ViewContextMenu.h); the commands chosen from it run at the menu's point,
// after the menu has closed.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/Marker.h"
#include "doc/DocMarks.h"
#include "view/DatumLines.h"
#include "view/MouseHitTests.h"
#include "view/Skelmora.h"
#include "view/SkelmoraParts.h"
#include "view/ViewDialogHooks.h"

namespace {

// One runner serves all views. While it is empty, OnContextMenu shows the menu with QMenu::exec;
// once set, it is given the filled menu and the global point instead.
std::function<void(QMenu&, const QPoint&)>& ContextMenuRunner()
{
    static std::function<void(QMenu&, const QPoint&)> runner;
    return runner;
}

}   // namespace

// Returned by reference so that the hooks can be filled in from outside. A hook may be empty;
// OnChar tests eventPane before calling it.
SViewDialogHooks& ViewDialogHooks()
{
    static SViewDialogHooks hooks;
    return hooks;
}

void CSkelmora::SetContextMenuRunner(std::function<void(QMenu& menu, const QPoint& global)> runner)
{
    ContextMenuRunner() = std::move(runner);
}

SContextHit CSkelmora::ContextHitAt(const CPoint& p) const
{
    SContextHit hit;
    hit.inDrawArea = RectHoldsPoint(m_rDrawArea, p);
    // Outside the draw area the other fields keep their defaults and no further test is made.
    if (!hit.inDrawArea)
        return hit;
    hit.horzScaleBar = HorzScaleBarAtPoint(p.x, p.y) >= 0;
    if (m_bShowEvents) {
        int chan = -1, index = -1;
        // chan and index are filled in by the search and are read only if an event itself was hit.
        hit.eventPart = ContextEventPartAt(m_Doc.EventChans(), EventChannelNumber, m_rDrawArea, p.y,
                                           TimeToSample(XToTime(p.x)), HitMargin, chan, index);
        if (hit.eventPart == EContextEventPart::Event)
            hit.eventTagged = m_Doc.GetEventTag(chan, index) != 0;
    }
    hit.trace = TraceAtPoint(p.x, p.y) >= 0;
    hit.vertCursor = m_pDatumLines->FindVertLine(p.x, p.y) >= 0;
    hit.horzCursor = m_pDatumLines->FindHorzLine(p.x, p.y) >= 0;
    if (m_bShowEvents) {
        // The flag becomes true at the first channel that is not shown, which also ends the loop.
        // The smaller of the two limits keeps c within both.
        const int limit = std::min(EventChannelNumber, kMaxEventChans);
        for (int c = 0; c < limit && !hit.hiddenEventsShown; ++c)
            hit.hiddenEventsShown = !m_Doc.IsEventChanShown(c);
    }
    return hit;
}

std::vector<SContextItem> CSkelmora::ContextMenuItemsAt(const CPoint& p) const
{
    return BuildViewContextMenu(ContextHitAt(p));
}

void CSkelmora::OnContextMenu(CPoint point)
{
    // A right press that ended a mode or edited a mark shows no menu.
    if (std::exchange(m_bRButtonTaken, false))
        return;
    // Stored before the menu opens, because a chosen command runs later, when this call's argument
    // is gone.
    m_ContextPoint = point;
    const std::vector<SContextItem> items = ContextMenuItemsAt(point);
    if (items.empty())
        return;
    QMenu menu;
    for (const SContextItem& item : items) {
        // An id of 0 marks a separator, so it cannot serve as a command.
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        action->setData(item.id);
        action->setStatusTip(QString::fromStdString(ViewContextStatusText(item.id)));
        action->setEnabled(IsContextCommandAvailable(item.id));
        // A copy for the lambdas to capture, as the items are gone by the time the queued command
        // runs.
        const int id = item.id;
        // The command runs after the menu has closed, and not at all when the view is gone by then.
        connect(action, &QAction::triggered, this, [this, id] {
            QMetaObject::invokeMethod(this, [this, id] { OnContextCommand(id); }, Qt::QueuedConnection);
        });
    }
    const QPoint global = mapToGlobal(QPoint(point.x, point.y));
    if (ContextMenuRunner())
        ContextMenuRunner()(menu, global);
    else
        menu.exec(global);
}

// Despite its name it is run from OnRButtonDown. The uses of the button are tried in a fixed
// order: highlighted event, pending cursor line, mouse mode, marker, annotation. The first that
// applies returns true, so one press never does two things; false leaves it to the menu.
bool CSkelmora::OnRButtonUp(CPoint point)
{
    unsetCursor();
    if (m_HighlightEvent != -1) {
        m_HighlightChan = m_HighlightEvent = -1;
        InvalidateView();
        return true;
    }
    if (m_pDatumLines->CancelPending(m_pParts->m_DatumHost))
        return true;
    const int mode = GetMouseMode();
    if (mode >= 3 && mode <= 6) {
        CancelMouseMode();
        return true;
    }
    // A marker in the marker row, or an annotation, opens its dialog instead of the menu.
    if (!m_Doc.AreMarkersLocked() && point.y > 10 && point.y < 20) {
        const CTimeWindow w = GetTimeWindow();
        // The width test prevents a division by zero for an empty time window. Where markers
        // overlap, the first in the document's order wins.
        for (int i = 0; i < m_Doc.GetNumMarkers() && w.Width() > 0.0; ++i) {
            // With the draw area at left 60 and 500 wide, and a window from 10 to 20, a marker at
            // 12 lies at 60 + 500 * 2 / 10 = 160. Presses from 155 to 165 hit it.
            const int mx = m_rDrawArea.left + int(m_rDrawArea.Width() * (m_Doc.GetMarker(i)->m_Time - w.start) / w.Width());
            if (std::abs(mx - point.x) <= 5) {
                EditMarker(i);
                return true;
            }
        }
    }
    int t = -1, i = -1;
    if (!m_Doc.Marks().IsAnnotationsLocked() && AnnotationAtPoint(point.x, point.y, t, i)) {
        EditAnnotation(t, i);
        return true;
    }
    return false;
}

void CSkelmora::OnRButtonDown(Qt::KeyboardModifiers, CPoint point)
{
    // Kept for the OnContextMenu that follows, which reads and clears it in one step, so one press
    // suppresses at most one menu.
    m_bRButtonTaken = OnRButtonUp(point);
}

// Returns false for text it does not use. Only a single UTF-16 unit is accepted, so pasted words
// and characters made of a surrogate pair are refused.
bool CSkelmora::OnChar(const QString& text)
{
    if (text.size() != 1)
        return false;
    const QChar ch = text.at(0);
    const int mode = GetMouseMode();
    // This test must stay ahead of the switch: in modes 4 to 6 the letters m, a, v and h choose a
    // channel and do not run their commands. 'a' gives channel 0, 'c' channel 2.
    if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z') && mode >= 4 && mode <= 6) {
        m_InsertChan = ch.unicode() - 'a';
        if (ViewDialogHooks().eventPane)
            ViewDialogHooks().eventPane(QStringLiteral("event: ") +
                                        QString::fromStdString(EventChanName(m_InsertChan)));
        return true;
    }
    switch (ch.unicode()) {
    case 'm': {
        // The marker goes to the middle of the time window with an empty text: a window from 10 to
        // 20 puts it at 15.
        m_Doc.AddMarker(new CMarker((m_StartTime + m_EndTime) / 2.0, std::string()));
        m_Doc.SetModifiedFlag(true);
        InvalidateView();
        return true;
    }
    case 'a': {
        // At the window's middle, at the top of trace 0's axis, on trace 1.
        const float top = GetNumTraces() > 0 ? float(GetTraceAxisMax(0)) : 0.0f;
        AddAnnotationAt((m_StartTime + m_EndTime) / 2.0, 0, top);
        return true;
    }
    case 'v':
        // The line is added by pixel column, so the middle time is converted with TimeToX first.
        m_pDatumLines->AddVertLine(m_pParts->m_DatumHost, TimeToX((m_StartTime + m_EndTime) / 2.0));
        return true;
    case 'h':
        m_pDatumLines->AddHorzLine(m_pParts->m_DatumHost, (m_rDrawArea.top + m_rDrawArea.bottom) / 2);
        return true;
    case '/': OnCompress(); return true;
    case '*': OnExpand(); return true;
    // Works on the selected axes, or on all of them if Ctrl is held, because ChangeEveryAxisRange
    // reads the key itself.
    case '+': OnTraceIncreaseGain(); return true;
    case '-': OnTraceDecreaseGain(); return true;
    default: return false;
    }
}
