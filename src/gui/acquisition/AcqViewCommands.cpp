// CAcqView: the main view's commands adapted to a running recording, the Pause button, the live
// timebase, the markers typed while recording, and the configuration files and channel layout.
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqPropPageBase.h"
#include "acquisition/AcqScopeDlg.h"
#include "acquisition/AcqView.h"
#include "app/Globals.h"
#include "commands/CommandIds.h"
#include "doc/Marker.h"
#include "formats/FormatRegistry.h"
#include "platform/Document.h"
#include "platform/Host.h"
#include "view/TimeWindow.h"
#include "view/VertAxis.h"

namespace {

bool IsTraceScaleCommand(int id)
{
    switch (id) {
    case ID_TRACE_INCREASE_GAIN:
    case ID_TRACE_DECREASE_GAIN:
    case ID_TRACE_MOVE_UP:
    case ID_TRACE_MOVE_DOWN:
    case ID_TRACE_AUTOSCALE:
    case ID_TRACE_MAGNIFY_VERT: return true;
    default: return false;
    }
}

bool IsNavigationCommand(int id)
{
    switch (id) {
    case ID_NAV_MAGNIFY_HORZ:
    case ID_NAV_RIGHT_PAGE:
    case ID_NAV_RIGHT_PERCENT:
    case ID_NAV_LEFT_PAGE:
    case ID_NAV_LEFT_PERCENT:
    case ID_NAV_START:
    case ID_NAV_END:
    case ID_NAV_SHOW_ALL: return true;
    default: return false;
    }
}

}   // namespace

bool CAcqView::OnCommand(int id)
{
    const bool browse = IsAcqBrowseMode(g_eAcqState);
    if (id == kPauseCommand) {
        SetPaused(!m_bPaused);
        return true;
    }
    if (IsTraceScaleCommand(id)) {
        const bool done = CSkelmora::OnCommand(id);
        ComputeChannelScales();
        InvalidateView();
        return done;
    }
    if (IsNavigationCommand(id)) {
        if (g_eAcqState == eAcqPaused) {
            UpdateTraceLengths();
            InvalidateDisplayCache();
        }
        return CSkelmora::OnCommand(id);
    }
    if (id == ID_NAV_COMPRESS || id == ID_NAV_EXPAND) {
        if (!browse) {
            // The live window: twice or half the time per division.
            ApplyLiveTimebase(GetTimePerDiv() * (id == ID_NAV_COMPRESS ? 2.0 : 0.5));
            return true;
        }
        const int focus = ExpandContractFocus;
        ExpandContractFocus = 1;
        if (g_eAcqState == eAcqPaused) {
            UpdateTraceLengths();
            InvalidateDisplayCache();
        }
        const bool done = CSkelmora::OnCommand(id);
        ExpandContractFocus = focus;
        return done;
    }
    if (id == ID_TRACE_FORMAT) {
        const bool done = CSkelmora::OnCommand(id);
        m_AcqDoc.TracesToChannels();
        return done;
    }
    return CSkelmora::OnCommand(id);
}

bool CAcqView::GetCommandState(int id, CCmdState& state) const
{
    const bool browse = IsAcqBrowseMode(g_eAcqState);
    const bool stored = !m_AcqDoc.HasNoData();
    if (id == kPauseCommand) {
        state = CCmdState();
        state.checkable = true;
        state.checked = m_bPaused != 0;
        const int s = g_eAcqState;
        if (s == eAcqIdle || s == eAcqArmed || s == eAcqMonitor)
            state.enabled = false;
        else if (s == eAcqPaused)
            state.enabled = true;
        else if (m_AcqDoc.m_nTrigMode == 1)
            state.enabled = false;
        else
            state.enabled = !(GetSweepMode() == 2 && GetStartTime() <= 0.0);
        return true;
    }
    if (!CSkelmora::GetCommandState(id, state)) return false;
    if (id == ID_TRACE_AUTOSCALE || id == ID_TRACE_MAGNIFY_VERT || IsNavigationCommand(id))
        state.enabled = state.enabled && stored && browse;
    else if (id == ID_NAV_COMPRESS || id == ID_NAV_EXPAND)
        state.enabled = state.enabled && !(GetSweepMode() == 0 && g_eAcqState != eAcqIdle);
    return true;
}

void CAcqView::ApplyLiveTimebase(double perDiv)
{
    m_dLiveTimePerDiv = perDiv;
    double start = GetStartTime(), end = GetEndTime();
    const double span = kTimeDivisions * m_dLiveTimePerDiv;
    if (GetSweepMode() == 2) {
        start = end - span;
        if (start < 0.0) {
            start = 0.0;
            end = span;
        }
    } else {
        end = start + span;
    }
    SetLiveTimeWindow(start, end);
    ComputePixelsPerFrame();
}

bool CAcqView::TimeEditsLostFocusLive()
{
    if (IsAcqBrowseMode(g_eAcqState)) return false;
    // While recording only the time per division is taken; the window follows it live.
    const double start = GetStartTime(), end = GetEndTime();
    UpdateData(true);
    const double perDiv = GetTimePerDiv();
    SetLiveTimeWindow(start, end);
    if (std::fabs(perDiv - m_dLiveTimePerDiv) > 1e-7) ApplyLiveTimebase(perDiv);
    setFocus();
    return true;
}

void CAcqView::AddMarkerFromKey(char c)
{
    const std::uint64_t frames =
        m_nFrameBytes ? m_Recorder.GetStorage().GetStoredBytes() / std::uint64_t(m_nFrameBytes) : 0;
    m_AcqDoc.AddMarker(new CMarker(double(frames) * m_AcqDoc.GetSampleInterval(), std::string(1, c)));
    m_AcqDoc.SetModifiedFlag(true);
}

void CAcqView::OnLButtonDown(Qt::KeyboardModifiers mods, CPoint point)
{
    if (IsAcqBrowseMode(g_eAcqState)) CSkelmora::OnLButtonDown(mods, point);
}

void CAcqView::OnLButtonDblClk(Qt::KeyboardModifiers mods, CPoint point)
{
    if (IsAcqBrowseMode(g_eAcqState)) CSkelmora::OnLButtonDblClk(mods, point);
}

void CAcqView::OnMouseMove(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, CPoint point)
{
    if (IsAcqBrowseMode(g_eAcqState)) CSkelmora::OnMouseMove(mods, buttons, point);
}

void CAcqView::wheelEvent(QWheelEvent* e)
{
    if (IsAcqBrowseMode(g_eAcqState))
        CSkelmora::wheelEvent(e);
    else
        e->accept();
}

void CAcqView::keyPressEvent(QKeyEvent* e)
{
    if (IsAcqBrowseMode(g_eAcqState) || e->text().isEmpty()) {
        CSkelmora::keyPressEvent(e);
        return;
    }
    // While recording, a letter or digit drops a marker at the stored time; other characters do
    // nothing.
    const QString text = e->text();
    if (text.size() == 1 && text[0].unicode() < 128 && text[0].isLetterOrNumber())
        AddMarkerFromKey(char(text[0].unicode()));
    e->accept();
}

// ---------------------------------------------------------------------------------------------------
// Configuration files and the channel layout

bool CAcqView::OnFileLoadConfig()
{
    CAcqDoc& doc = m_AcqDoc;
    if (!doc.LoadAcqConfig()) return false;
    ClearAcquiredData();
    SetTimeWindow(CTimeWindow{0.0, doc.GetDisplayEndTime()});
    ApplyChannelLayout();
    UpdateTimeRange(false);
    for (int p = 0; p < kChans && p < doc.GetNumTraces(); ++p)
        if (CVertAxis* axis = GetAxis(p)) {
            axis->m_Max = doc.GetTraceMax(p);
            axis->m_Min = doc.GetTraceMin(p);
            axis->UpdateData(false);
        }
    ComputeChannelScales();
    ComputePixelsPerFrame();
    OnConfigLoaded();
    if (CAcqPropPageBase* page = GetActiveSetupPage()) page->InitFromDoc();
    InvalidateView();
    return true;
}

bool CAcqView::OnFileSaveConfig()
{
    if (CAcqPropPageBase* page = GetActiveSetupPage(); page && !page->Apply()) return false;
    return m_AcqDoc.SaveAcqConfig();
}

void CAcqView::ApplyChannelLayout()
{
    CAcqDoc& doc = m_AcqDoc;
    doc.SetNumTracesAcq(std::max(1, doc.GetNumChanOn()));
    doc.ChannelsToTraces();
    const int n = doc.GetNumTraces();
    for (int t = 0; t < n; ++t) doc.SetTraceFlag(t, 1);
    OnUpdate(nullptr, 1);   // axes for traces the view has not had yet
    for (int p = 0; p < kChans; ++p) {
        CVertAxis* axis = GetAxis(p);
        if (!axis) continue;
        const bool shown = p < n;
        SetAxisVisible(p, shown);
        if (!shown) continue;
        axis->m_Max = doc.GetTraceMax(p);
        axis->m_Min = doc.GetTraceMin(p);
        axis->SetLabel(QString::fromStdString(doc.GetTraceName(p)));
        axis->UpdateData(false);
    }
    UpdateAxisLayout();
    ComputeChannelScales();
    ScopeFollowChannels();
}

void CAcqView::ScopeFollowChannels()
{
    if (m_pScopeDlg) m_pScopeDlg->OnChannelsChanged();
}

// ---------------------------------------------------------------------------------------------------
// Saving

bool CAcqView::CanSaveRecording() const
{
    return g_eAcqState == eAcqIdle && m_AcqDoc.HasFramesToSave();
}

bool CAcqView::SaveFromBar(int command)
{
    if (!CanSaveRecording()) return false;
    CAcqDoc& doc = m_AcqDoc;
    // The Save push button of an append series appends once the first recording is saved.
    const bool saved = command != kSaveVisibleCommand && doc.m_pAppendDoc ? doc.AppendRecording() != 0
                                                                          : doc.SaveRecording(command) != 0;
    if (!saved) {
        if (doc.m_eInterface != eIfMicrophone) Host().MessageBox("Could not save file.", MB_ICONSTOP);
    } else {
        AfterSave();
        if (command != kSaveVisibleCommand) ClearAcquiredData();
    }
    RefreshBarState();
    return saved;
}

bool CAcqView::SaveFromMenu(int command)
{
    if (!CanSaveRecording()) return false;
    const bool saved = m_AcqDoc.SaveRecording(command) != 0;
    if (saved) AfterSave();
    RefreshBarState();
    return saved;
}

void CAcqView::ActivateOwnFrame()
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
            if (frame->mdiArea()) frame->mdiArea()->setActiveSubWindow(frame);
            return;
        }
}

CDocument* CAcqView::OpenSavedFile(const std::string& path)
{
    CQuietOpenFlags quiet(false);
    return DocShell().OpenDocumentFile(path);
}
