// The trace view's event edits and the other commands of its context menu. The edits themselves are
// core's (view/ViewEventEdits.h); here they get their dialogs, questions and completion.
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QMessageBox>

#include "app/Globals.h"
#include "commands/CommandIds.h"
#include "doc/DataDoc.h"
#include "kit/ClipboardData.h"
#include "platform/Host.h"
#include "view/DatumLines.h"
#include "view/EventFromCursors.h"
#include "view/EventFromMouse.h"
#include "view/ViewEventModes.h"
#include "view/GetTagLabel.h"
#include "view/MouseHitTests.h"
#include "view/Skelmora.h"
#include "view/SkelmoraParts.h"
#include "view/ViewDialogHooks.h"
#include "view/ViewEventEdits.h"

// The common last step of the event edits. The windows and views are refreshed in any case; an
// empty history only means that nothing is added to the history.
void CSkelmora::EventEditDone(const std::string& history)
{
    UpdateEventWindows();
    m_Doc.UpdateAllViews(this, 0);
    if (!history.empty())
        AddHistory(history);
}

// Four commands depend on a dialog hook and are available only while that hook is set. Every other
// id counts as available, including ones OnContextCommand does not know.
bool CSkelmora::IsContextCommandAvailable(int id)
{
    const SViewDialogHooks& h = ViewDialogHooks();
    switch (id) {
    case kCtxMoveEvent: return bool(h.chooseEventChan);
    case kCtxDelTrace: return bool(h.deleteTrace);
    case kCtxEventChanProps: return bool(h.eventChanProps);
    case kCtxEditSingleEvents: return bool(h.editSingleEvent);
    default: return true;
    }
}

// The result tells whether the id was dealt with, not whether anything changed: cancelled dialogs
// and clicks that hit nothing also return true. The commands are sorted into three switches by
// what they need under the point: nothing in particular, a channel, or an event.
bool CSkelmora::OnContextCommand(int id)
{
    const CPoint p = m_ContextPoint;
    // IsContextCommandAvailable turns down only these four ids, so the command is claimed and
    // nothing is done. Past this point their hooks are known to be set and can be called without a
    // further test.
    if (!IsContextCommandAvailable(id))
        return id == kCtxMoveEvent || id == kCtxDelTrace || id == kCtxEventChanProps || id == kCtxEditSingleEvents;
    // The event (or gap) and the channel under the point.
    int chan = -1, index = -1;
    // The meaning of index depends on the part returned: it numbers an event for Event and a gap
    // for Gap, so it must not be used before the part has been checked.
    const EContextEventPart part = ContextEventPartAt(m_Doc.EventChans(), EventChannelNumber, m_rDrawArea, p.y,
                                                      TimeToSample(XToTime(p.x)), HitMargin, chan, index);
    const bool onEvent = part == EContextEventPart::Event;
    const bool onChan = part != EContextEventPart::None;
    switch (id) {
    case kCtxAddMarker: OnAddMarker(); return true;
    case kCtxAddAnnotation: OnAddAnnotation(); return true;
    case kCtxCopyTimeValue:
        QApplication::clipboard()->setText(QString::fromStdString(GetPointValuesText(p.x, p.y, true)));
        return true;
    case kCtxDelVertCursor:
        if (const int i = m_pDatumLines->FindVertLine(p.x, p.y); i >= 0)
            m_pDatumLines->DeleteVertLine(i, m_pParts->m_DatumHost);
        return true;
    case kCtxDelHorzCursor:
        if (const int i = m_pDatumLines->FindHorzLine(p.x, p.y); i >= 0)
            m_pDatumLines->DeleteHorzLine(i, m_pParts->m_DatumHost);
        return true;
    case kCtxDelHorzScaleBar:
        m_Doc.SetHorzScaleBar(nullptr);
        InvalidateView();
        return true;
    case kCtxDelTrace:
        if (const int t = TraceAtPoint(p.x, p.y); t >= 0)
            ViewDialogHooks().deleteTrace(*this, t);   // the view may be gone afterwards
        return true;
    case kCtxFormatTrace:
        if (const int t = TraceAtPoint(p.x, p.y); t >= 0)
            OnTraceFormat(t);
        return true;
    case kCtxUnhideEvents:
        // The loop is bounded by both the number of channels in use and the fixed maximum,
        // whichever is smaller.
        for (int c = 0; c < std::min(EventChannelNumber, kMaxEventChans); ++c)
            m_Doc.SetEventChanShown(c, 1);
        InvalidateView();
        return true;
    default: break;
    }
    // The remaining commands act on a channel. Away from one they do nothing but still count as
    // handled, so chan is valid from here on.
    if (!onChan)
        return true;
    switch (id) {
    case kCtxEventChanProps: ViewDialogHooks().eventChanProps(*this, chan); return true;
    case kCtxHideEventChan:
        m_Doc.SetEventChanShown(chan, 0);
        InvalidateView();
        return true;
    case kCtxDelEventChan:
        // Nothing is touched until the question is answered with Yes. An empty result from
        // DeleteEventChannel means there is nothing to report; otherwise its text is only tested,
        // and the history gets the context menu's own wording.
        if (Host().MessageBox(DeleteEventChanQuestion(chan, EventChannelNumber), MB_YESNO | MB_ICONQUESTION) == IDYES) {
            if (!DeleteEventChannel(m_Doc, chan).empty())
                EventEditDone("Context menu delete event channel " + EventChanName(chan) + "\r\n");
        }
        return true;
    case kCtxCopyEvChanBinary: {
        const std::vector<std::uint8_t> block = m_Doc.EventChans().CopyEventChannelsBinary({chan});
        // QByteArray copies the bytes, so the clipboard data does not depend on the local block,
        // which is destroyed at the end of this case.
        if (!SetClipboardBlock(QStringLiteral("application/x-SKClipboardEventChans"),
                               QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size()))))
            Host().MessageBox("Unable to open the clipboard", MB_ICONEXCLAMATION);
        return true;
    }
    case kCtxCopyEvChanText:
        QApplication::clipboard()->setText(QString::fromStdString(m_Doc.EventChans().GetEventChanAsText(chan)));
        return true;
    case kCtxMergeEvents:
        // Merging works on the gap between events. If the point is on an event, index would number
        // that event instead, so the command does nothing.
        if (part == EContextEventPart::Gap)
            if (const std::string h = ContextMergeEvents(m_Doc, chan, index); !h.empty())
                EventEditDone(h);
        return true;
    default: break;
    }
    // From here on an event is needed, and index is the number of that event in chan.
    if (!onEvent)
        return true;
    // Cases that edit the document fill this text and break to the shared ending below. Cases that
    // were cancelled or only show something return directly and so cause no refresh.
    std::string history;
    switch (id) {
    case kCtxDelOneEvent: history = ContextDeleteEvent(m_Doc, chan, index); break;
    case kCtxListEventWaveforms:
        Host().ShowReport("List event waveforms",
                          EventWaveformsText(m_Doc, m_Doc.GetEventStart(chan, index), m_Doc.GetEventEnd(chan, index)));
        return true;
    case kCtxEditEventLabel:
    case kCtxAddEventTag: {
        CGetTagLabel dlg(window());
        // Both commands share one dialog. Only editing starts from the event's present text; for a
        // tag the dialog keeps its own initial text.
        if (id == kCtxEditEventLabel)
            dlg.m_Label = QString::fromStdString(m_Doc.GetEvent(chan, index)->GetLabel());
        if (dlg.DoModal() != 1)
            return true;
        const std::string text = dlg.m_Label.toStdString();
        history = id == kCtxEditEventLabel ? ContextEditLabel(m_Doc, chan, index, text)
                                           : ContextAddTag(m_Doc, chan, index, text);
        break;
    }
    case kCtxDelEventTag: history = ContextDelTag(m_Doc, chan, index); break;
    case kCtxSetEventColour: {
        const QColor c = QColorDialog::getColor(QColor(0, 0, 0), window());
        // QColorDialog returns an invalid colour on Cancel, which must not be taken for black.
        if (!c.isValid())
            return true;
        history = ContextSetEventColour(m_Doc, chan, index, RGB(c.red(), c.green(), c.blue()));
        break;
    }
    case kCtxMoveEvent: {
        // The current channel is the initial choice; the hook gets the variable to work on and
        // returns false if the move is called off.
        int dest = CurrentEventChan;
        if (!ViewDialogHooks().chooseEventChan(window(), QStringLiteral("Specify destination channel for move"), dest))
            return true;
        history = ContextMoveEvent(m_Doc, chan, index, dest);
        break;
    }
    case kCtxEditSingleEvents: ViewDialogHooks().editSingleEvent(*this, chan, index); return true;
    default: return false;
    }
    if (!history.empty())
        EventEditDone(history);
    return true;
}

namespace {

// Runs "Cursor Events" on the view's insertion settings; false on Cancel.
bool RunEventFromCursors(CSkelmora& view)
{
    // The dialog works on copies, so Cancel leaves the view's settings as they were.
    CEventFromCursors dlg(view.window());
    dlg.m_Chan = view.m_InsertChan;
    dlg.m_StartCursor = view.m_InsertStartCursor;
    dlg.m_EndCursor = view.m_InsertEndCursor;
    // The dialog's trace number is one higher than the view's index: index 2 is shown as 3, and a
    // 0 in the dialog comes back as -1. The - 1 after the dialog must stay paired with this + 1.
    dlg.m_Trace = view.m_InsertTrace + 1;
    dlg.m_NumTraces = view.GetNumTraces();
    dlg.m_UseDefaults = view.m_InsertUseDefaults;
    if (dlg.DoModal() != 1)
        return false;
    view.m_InsertChan = dlg.m_Chan;
    view.m_InsertStartCursor = dlg.m_StartCursor;
    view.m_InsertEndCursor = dlg.m_EndCursor;
    view.m_InsertTrace = dlg.m_Trace - 1;
    view.m_InsertUseDefaults = dlg.m_UseDefaults;
    return true;
}

}   // namespace

int CSkelmora::CountShownEventChans() const
{
    // With the event layer off no channel is on screen, whatever the channels' own flags say.
    if (!m_bShowEvents)
        return 0;
    int n = 0;
    // A channel counts only if it holds events and is not hidden.
    for (int c = 0; c < kMaxEventChans; ++c)
        n += m_Doc.GetNumEvents(c) > 0 && m_Doc.IsEventChanShown(c) ? 1 : 0;
    return n;
}

void CSkelmora::OnEventInsertDefaults()
{
    // The result is not needed: on OK the settings are already stored in the view for later
    // insertions, and on Cancel nothing has changed.
    RunEventFromCursors(*this);
}

void CSkelmora::OnEventInsertFromCursors()
{
    // With the defaults in use, the first test ends the condition and no dialog appears. The
    // dialog can itself switch that setting on, and then the next call inserts without asking.
    if (!m_InsertUseDefaults && !RunEventFromCursors(*this))
        return;
    const int n = GetNumVertCursors();
    // Cursor numbers count from 1 and are kept between calls, so they may no longer match the
    // cursors in the view. With no cursors, n is 0 and every number fails.
    if (m_InsertStartCursor < 1 || m_InsertStartCursor > n || m_InsertEndCursor < 1 || m_InsertEndCursor > n) {
        // Names the start cursor if that is the wrong one, otherwise the end cursor. Start 1 and
        // end 3 with two cursors give "There is no vertical cursor 3: the view has 2."
        Host().MessageBox(StrFormat("There is no vertical cursor %d: the view has %d.",
                                    m_InsertStartCursor < 1 || m_InsertStartCursor > n ? m_InsertStartCursor
                                                                                       : m_InsertEndCursor,
                                    n),
                          MB_ICONEXCLAMATION);
        return;
    }
    const double t0 = GetVertCursorTime(m_InsertStartCursor - 1), t1 = GetVertCursorTime(m_InsertEndCursor - 1);
    // Converts the two times to a span of samples. If that fails, the span brings its own message,
    // and s0 and s1 are not used.
    const SCursorEventSpan span = CursorEventSpan(t0, t1, GetSampleInterval());
    if (!span.ok) {
        Host().MessageBox(span.message, MB_ICONEXCLAMATION);
        return;
    }
    if (InsertViewEvent(m_Doc, m_InsertChan, m_InsertTrace, span.s0, span.s1))
        EventEditDone(InsertFromCursorsHistory(m_InsertChan, t0, t1));
}

void CSkelmora::OnEventDistribute()
{
    // With events hidden the channel count passed is 0, so no channel is given any room in the
    // layout.
    DistributeEventChans(m_Doc, m_bShowEvents ? kMaxEventChans : 0, m_DataAreaFraction);
    InvalidateView();
}

// ---------------------------------------------------------------------------------------------------
// The Event edit menu's commands of the view

void CSkelmora::OnEventInsertFromMouse()
{
    CEventFromMouse dlg(window());
    dlg.m_Chan = m_InsertChan;
    dlg.m_Trace = m_InsertTrace + 1;
    dlg.m_NumTraces = GetNumTraces();
    dlg.m_FixedWidth = m_InsertFixedWidth;
    dlg.m_Width = m_InsertWidth;
    dlg.m_ClickMid = m_InsertClickMid;
    if (dlg.DoModal() != 1)
        return;
    // The settings are stored before the mode begins and only after OK, so Cancel neither changes
    // them nor starts the mode.
    m_InsertChan = dlg.m_Chan;
    m_InsertTrace = dlg.m_Trace - 1;
    m_InsertFixedWidth = dlg.m_FixedWidth;
    m_InsertWidth = dlg.m_Width;
    m_InsertClickMid = dlg.m_ClickMid;
    // The click position matters only for a fixed width. Without one, the mode is the box,
    // whatever m_InsertClickMid says.
    const int mode = !m_InsertFixedWidth ? CEventEditMode::kInsertBox
                     : m_InsertClickMid  ? CEventEditMode::kInsertMid
                                         : CEventEditMode::kInsertStart;
    BeginEventMode(mode);
    // The pane hook is optional, so it is tested before the call.
    if (ViewDialogHooks().eventPane)
        ViewDialogHooks().eventPane(QStringLiteral("event: ") + QString::fromStdString(EventChanName(m_InsertChan)));
}

void CSkelmora::BeginEventMode(int mode)
{
    BeginMouseMode(std::make_shared<CEventEditMode>(*this, mode), QString::fromLatin1(CEventEditMode::Prompt(mode)));
    // The four modes that delete or tag something existing get the arrow cursor; the insertion
    // modes keep the cursor they have.
    if (mode == CEventEditMode::kDelChannel || mode == CEventEditMode::kDelEvent || mode == CEventEditMode::kAddTag ||
        mode == CEventEditMode::kDelTag)
        setCursor(Qt::UpArrowCursor);
}

// Asks no question, unlike the context menu's command, and records the history text that
// DeleteEventChannel returns.
void CSkelmora::OnEventDeleteChannel(int chan)
{
    if (const std::string h = DeleteEventChannel(m_Doc, chan); !h.empty()) EventEditDone(h);
}

void CSkelmora::OnEventResetPositions()
{
    // Only the positions change here, so the views are updated directly, without a history entry
    // or EventEditDone.
    m_Doc.LayoutEventChannels();
    m_Doc.UpdateAllViews(nullptr, 0);
}

void CSkelmora::OnEventDeleteAll()
{
    if (Host().MessageBox("Are you sure you want to delete all event channels?", MB_YESNO | MB_ICONQUESTION) == IDYES)
        if (const std::string h = DeleteAllEvents(m_Doc); !h.empty()) EventEditDone(h);
}

void CSkelmora::OnEventDeleteByTag(bool tagged)
{
    if (const std::string h = DeleteEventsByTag(m_Doc, EventChannelNumber, tagged); !h.empty()) EventEditDone(h);
}

void CSkelmora::OnEventDeleteAllTags()
{
    // Called without testing the text, so the refresh takes place even if nothing was recorded.
    EventEditDone(ClearAllEventTags(m_Doc, EventChannelNumber));
}

void CSkelmora::OnEventDeleteAllLabels()
{
    ClearAllEventLabels(m_Doc, EventChannelNumber);
    // The empty text asks for the refresh alone: clearing labels leaves no history entry.
    EventEditDone("");
}
