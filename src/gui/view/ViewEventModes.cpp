/*
 * Turns presses, moves and releases into event edits on the view's document, according to the mode
 * fixed when the gesture was built. The band modes only start a rectangle on the press, stretch it
 * in Drag and edit in Release; the click modes edit in Press, and their release does nothing. An
 * edit function hands back a string, and only a non-empty one goes on to EventEditDone, so an edit
 * without a result leaves the view as it was. Held keeps the mode armed for the next click or
 * band, while Done ends it.
 */
#include "view/ViewEventModes.h"

#include <QCursor>
#include <QPainter>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "view/GetTagLabel.h"
#include "view/Skelmora.h"
#include "view/SkelmoraParts.h"
#include "view/ViewDialogHooks.h"
#include "view/ViewEventEdits.h"

const char* CEventEditMode::Prompt(int mode)
{
    switch (mode) {
    case kMerge: return "Drag around events to Merge. Esc = stop.";
    case kDelChannel: return "del event channel";
    case kDelEvent: return "Del events by clicking within them.  ESC = cancel.";
    case kInsertBox: return "Drag-draw event box. ESC = cancel.";
    case kInsertStart:
    case kInsertMid: return "Click event insert point. ESC = cancel.";
    case kAddTag: return "Add event tag. Esc = stop.";
    case kDelTag: return "del event tag";
    case kGroupDelete: return "Drag around a group of events to delete them. ESC = cancel.";
    case kGroupMove:
        return "Drag around a group of events to select them for moving to another channel. ESC = cancel.";
    default: return "";
    }
}

// Press, Drag and Release all branch on this. A mode added here without its own branch in Release
// would end up in MouseGroupDelete.
bool CEventEditMode::IsBandMode() const
{
    return m_Mode == kMerge || m_Mode == kInsertBox || m_Mode == kGroupDelete || m_Mode == kGroupMove;
}

EGesture CEventEditMode::Press(const CPoint& p)
{
    CSkelmora& v = m_View;
    CDataDoc& doc = *v.GetDocument();
    if (IsBandMode()) {
        m_RubberBandOrigin = p;
        // A left side of 0 or more marks the band as live. A press at (50, 40) shows the band 50,
        // 40, 51, 50 until the first move; Release calls Drag, so a click without a move ends as
        // the empty band 50, 40, 50, 40.
        m_rRubberBand = CRect(p.x, p.y, p.x + 1, p.y + 10);
        v.InvalidateOverlay();
        return EGesture::Held;
    }
    if (m_Mode == kInsertStart || m_Mode == kInsertMid) {
        const SSampleSpan span =
            ClickEventSpan(v.TimeToSample(v.XToTime(p.x)), v.m_InsertWidth, v.GetSampleInterval(), m_Mode == kInsertMid);
        const std::string h = MouseInsertFixed(doc, v.m_InsertChan, v.m_InsertTrace, span, v.m_InsertWidth);
        if (!h.empty())
            v.EventEditDone(h);
        return EGesture::Held;
    }
    if (m_Mode == kDelChannel) {
        const std::string h = MouseDeleteChannelAt(doc, EventChannelNumber, v.GetDrawArea(), p.y);
        if (!h.empty())
            v.EventEditDone(h);
        // One press ends this mode, whether or not a channel was deleted.
        return EGesture::Done;
    }
    // Modes 3, 12 and 13: the event under the press; a press on none ends the mode.
    int chan = -1, index = -1;
    if (!v.EventAtPoint(p.x, p.y, chan, index))
        return EGesture::Done;
    std::string h;
    if (m_Mode == kDelEvent) {
        h = MouseDeleteEvent(doc, chan, index);
        // The highlight is kept as a channel and index pair, so it is dropped when the event it
        // names has just been deleted.
        if (!h.empty() && chan == v.GetHighlightChan() && index == v.GetHighlightEvent())
            v.SetHighlightedEvent(-1, -1);
    } else if (m_Mode == kAddTag) {
        CGetTagLabel dlg(v.window());
        dlg.setWindowTitle(QStringLiteral("Enter label if desired"));
        // Leaving the dialog with anything but 1 adds no tag but keeps the mode armed, so another
        // event can be clicked.
        if (dlg.DoModal() != 1)
            return EGesture::Held;
        h = MouseAddTag(doc, chan, index, dlg.m_Label.toStdString());
    } else if (m_Mode == kDelTag) {
        h = MouseDeleteTag(doc, chan, index);
    }
    if (!h.empty())
        v.EventEditDone(h);
    return EGesture::Held;
}

void CEventEditMode::Drag(const CPoint& p)
{
    CSkelmora& v = m_View;
    if (IsBandMode()) {
        v.setCursor(Qt::CrossCursor);
        // Moves that come before the press find left at -1 and change only the cursor.
        if (m_rRubberBand.left > -1) {
            // Rebuilt from the fixed origin each time, so a drag up or to the left still gives
            // ordered sides: origin (80, 60) and pointer (50, 90) give 50, 60, 80, 90.
            m_rRubberBand = CRect(std::min(m_RubberBandOrigin.x, p.x), std::min(m_RubberBandOrigin.y, p.y),
                                  std::max(m_RubberBandOrigin.x, p.x), std::max(m_RubberBandOrigin.y, p.y));
            v.InvalidateOverlay();
        }
        return;
    }
    int chan = -1, index = -1;
    bool pick = false;
    switch (m_Mode) {
    case kDelChannel: pick = v.EventChanLineAtPoint(p.x, p.y) >= 0; break;
    case kDelEvent: pick = v.EventAtPoint(p.x, p.y, chan, index) != nullptr; break;
    case kAddTag:
    case kDelTag:
        if (const CEventSK* ev = v.EventAtPoint(p.x, p.y, chan, index)) {
            const bool tagged = ev->GetTag() != 0, labelled = !ev->GetLabel().empty();
            // This picks the cursor only. An event with a tag but no label shows as a target for
            // untagging but not for tagging, one with neither the reverse, and a labelled one
            // shows as a target in both modes.
            pick = m_Mode == kAddTag ? (!tagged || labelled) : (tagged || labelled);
        }
        break;
    default: break;
    }
    v.setCursor(pick ? ViewCursor(IDC_PICK) : QCursor(Qt::UpArrowCursor));
}

EGesture CEventEditMode::Release(const CPoint& p)
{
    if (!IsBandMode() || m_rRubberBand.left < 0)
        return EGesture::Held;
    // Brings the band to the release point, even if no move was reported there.
    Drag(p);
    CSkelmora& v = m_View;
    CDataDoc& doc = *v.GetDocument();
    const CRect band = m_rRubberBand;
    // The band is copied and cleared before any edit, so it is no longer drawn while the channel
    // dialog is open.
    m_rRubberBand = CRect(-1, 0, -1, 0);
    v.InvalidateOverlay();
    const double t0 = v.XToTime(band.left), t1 = v.XToTime(band.right);
    const double dt = v.GetSampleInterval();
    if (m_Mode == kInsertBox) {
        const std::string h = MouseInsertBox(doc, v.m_InsertChan, v.m_InsertTrace, t0, t1);
        if (!h.empty())
            v.EventEditDone(h);
        return EGesture::Held;
    }
    const bool byTime = m_Mode == kGroupMove;
    // A move selects by time, merge and delete by whole samples. With a sample interval of 0.5 and
    // t0 = 10.2, lo is 10.2 for a move and 20 for the others.
    const double lo = byTime ? t0 : std::round(t0 / dt), hi = byTime ? t1 : std::round(t1 / dt);
    const SEventBandSelection sel = SelectEventsInBand(doc.EventChans(), EventChannelNumber, v.GetDrawArea(),
                                                       band.top, band.bottom, lo, hi, byTime, dt);
    if (m_Mode == kGroupMove) {
        if (!sel.Empty()) {
            // The dialog starts at the current event channel. Without the hook, or when the dialog
            // is cancelled, nothing moves and the mode still ends.
            int dest = CurrentEventChan;
            if (ViewDialogHooks().chooseEventChan &&
                ViewDialogHooks().chooseEventChan(v.window(), QStringLiteral("Specify destination channel for move"),
                                                  dest)) {
                const std::string h = MouseGroupMove(doc, sel, dest);
                if (!h.empty())
                    v.EventEditDone(h);
            }
        }
        return EGesture::Done;
    }
    if (sel.Empty())
        return EGesture::Done;
    const std::string h = m_Mode == kMerge ? MouseGroupMerge(doc, sel) : MouseGroupDelete(doc, sel);
    if (!h.empty())
        v.EventEditDone(h);
    return EGesture::Held;
}

void CEventEditMode::Cancel()
{
    if (m_rRubberBand.left > -1) {
        m_rRubberBand = CRect(-1, 0, -1, 0);
        m_View.InvalidateOverlay();
    }
}

void CEventEditMode::Paint(QPainter& dc) const
{
    if (m_rRubberBand.left < 0)
        return;
    QPen pen(Qt::black, 1, Qt::DotLine);
    dc.setPen(pen);
    dc.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one column and one row more than the rectangle's size, hence the -1: a
    // band from 50 to 80 covers columns 50 to 79.
    dc.drawRect(QRect(m_rRubberBand.left, m_rRubberBand.top, m_rRubberBand.Width() - 1, m_rRubberBand.Height() - 1));
}
