// CSkelmora: the Navigation jumps to the next or previous event, tagged or labelled event, marker
// and annotation, the choice of the channel they search, and the highlighted event that the
// analysis windows centre the view on. The searches are view/ViewJumps.h; every jump ends in
// SetStartTime.
#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "platform/Host.h"
#include "view/EventNavigate.h"
#include "view/Skelmora.h"
#include "view/ViewJumps.h"

namespace {

cJumpWindow JumpWindow(const CSkelmora& v)
{
    return {v.GetStartTime(), v.GetEndTime(), ExpandContractFocus};
}

}   // namespace

double CSkelmora::GetTimeOfNextTypeEvent(double t, int kind, int chan) const
{
    return ::GetTimeOfNextTypeEvent(m_Doc, t, kind, chan, EventChannelNumber);
}

double CSkelmora::GetTimeOfPrevTypeEvent(double t, int kind, int chan) const
{
    return ::GetTimeOfPrevTypeEvent(m_Doc, t, kind, chan, EventChannelNumber);
}

void CSkelmora::SetHighlightedEvent(int chan, int idx)
{
    if (chan == m_HighlightChan && idx == m_HighlightEvent)
        return;
    m_HighlightChan = chan;
    m_HighlightEvent = idx;
    InvalidateView();
}

bool CSkelmora::CentreOnEvent(int chan, int idx)
{
    if (!m_Doc.GetEvent(chan, idx))
        return false;
    return SetStartTime(m_Doc.GetEventStartTime(chan, idx) - (m_EndTime - m_StartTime) / 2.0);
}

void CSkelmora::CentreOnAndHighlightEvent(int chan, int idx)
{
    if (!m_Doc.GetEvent(chan, idx))
        return;
    const double s = CentredStartFor(m_Doc.GetEventStartTime(chan, idx), m_EndTime - m_StartTime);
    SetHighlightedEvent(chan, idx);
    SetStartTime(s);
    if (s == 0.0)
        InvalidateView();   // the start may not have changed, and the new highlight must show
}

namespace {

void Jump(CSkelmora& v, EJumpTarget target, bool next, int kind)
{
    cJumpQuery q;
    q.target = target;
    q.next = next;
    q.kind = kind;
    q.chan = g_NavEventChan;
    q.numChans = EventChannelNumber;
    q.traceVisible = [&v](int t) { return v.IsTraceVisible(t); };
    if (const auto start = FindJumpStart(*v.GetDocument(), JumpWindow(v), q))
        v.SetStartTime(*start);
}

}   // namespace

void CSkelmora::OnGoNextEvent() { Jump(*this, kJumpEvent, true, kJumpAnyEvent); }
void CSkelmora::OnGoPrevEvent() { Jump(*this, kJumpEvent, false, kJumpAnyEvent); }
void CSkelmora::OnGoNextTag() { Jump(*this, kJumpEvent, true, kJumpTaggedEvent); }
void CSkelmora::OnGoPrevTag() { Jump(*this, kJumpEvent, false, kJumpTaggedEvent); }
void CSkelmora::OnGoNextLabel() { Jump(*this, kJumpEvent, true, kJumpLabelledEvent); }
void CSkelmora::OnGoPrevLabel() { Jump(*this, kJumpEvent, false, kJumpLabelledEvent); }
void CSkelmora::OnGoNextMarker() { Jump(*this, kJumpMarker, true, 0); }
void CSkelmora::OnGoPrevMarker() { Jump(*this, kJumpMarker, false, 0); }
void CSkelmora::OnGoNextAnnot() { Jump(*this, kJumpAnnotation, true, 0); }
void CSkelmora::OnGoPrevAnnot() { Jump(*this, kJumpAnnotation, false, 0); }

void CSkelmora::OnSelectNavChannel()
{
    CEventNavigate dlg(this);
    dlg.m_Chan = g_NavEventChan;
    if (dlg.DoModal() == IDOK)
        g_NavEventChan = dlg.m_Chan;
}
