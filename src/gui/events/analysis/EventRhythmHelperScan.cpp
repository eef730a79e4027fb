// The outlier workflow of the rhythm helper: autofix, the manual scan with its cursors and preview,
// and accepting a suggestion.
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "doc/DataDoc.h"
#include "events/analysis/EventRhythmHelper.h"
#include "graphs/XYGraph.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

// Accept, Skip and the two high-frequency choices act on the outlier the scan is standing on, so
// they are usable only while m_bScanning is set. Callers must change the flag before calling this.
void CEventRhythmHelper::UpdateScanButtons()
{
    m_pScan->setText(m_bScanning ? QStringLiteral("Stop scan") : QStringLiteral("Manual scan"));
    for (QWidget* w : {static_cast<QWidget*>(m_pAccept), static_cast<QWidget*>(m_pSkip),
                       static_cast<QWidget*>(m_pHighFix[0]), static_cast<QWidget*>(m_pHighFix[1])})
        w->setEnabled(m_bScanning);
}

// Outlier type 2 alone has two possible fixes, so the radio pair shows only for it. Index 1 is
// merge and index 0 is delete, a pairing that the other methods here also rely on.
void CEventRhythmHelper::UpdateAcceptLabel()
{
    const int type = OutlierType();
    m_pHighFix[0]->setVisible(type == 2);
    m_pHighFix[1]->setVisible(type == 2);
    if (type == 0)
        m_pAccept->setText(QStringLiteral("Adjust"));
    else if (type == 1)
        m_pAccept->setText(QStringLiteral("Insert"));
    else
        m_pAccept->setText(m_pHighFix[1]->isChecked() ? QStringLiteral("Merge") : QStringLiteral("Del"));
}

// Only the first three source buttons are switched here. The fourth, m_pSource[3], is left as it
// is, and OnManualScan enables it itself.
void CEventRhythmHelper::EnableScanInputs(bool enable)
{
    for (QRadioButton* r : m_pOutlierType) r->setEnabled(enable);
    for (int i = 0; i < 3; ++i) m_pSource[std::size_t(i)]->setEnabled(enable);
}

// May be called when no scan is running: cursors are deleted and panning is released only if
// m_bScanning is set, so cursors placed for another purpose survive. The rest is harmless to
// repeat.
void CEventRhythmHelper::StopScan()
{
    if (m_pView && m_bScanning) {
        while (m_pView->GetNumVertCursors() > 0) m_pView->DeleteVertCursor(m_pView->GetNumVertCursors() - 1);
        m_pView->SetPanBlocked(false);
    }
    m_bScanning = false;
    UpdateScanButtons();
    EnableScanInputs(true);
    // The preview is the fifth series, index 4. With fewer series there is no preview to take off,
    // and the count test keeps the graph's own four.
    for (CXYGraph* g : {m_pFreqGraph, m_pDurGraph})
        if (g->GetNumSeries() == 5) g->RemoveSeries(4);
    m_pPicture->hide();
}

void CEventRhythmHelper::OnAutofix()
{
    if (!m_pDoc || !m_Model.HasTrends()) return;
    // A fix changes the event list, which would leave the indices of a running scan pointing at
    // other events, so the scan ends first.
    StopScan();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CRhythmFixer fixer = Fixer();
    const int type = OutlierType();
    m_bInUpdate = true;   // the run refits after each change itself
    if (type == 0)
        fixer.AutofixWidth();
    else if (type == 1)
        fixer.AutofixLowFreq();
    else
        fixer.AutofixHighFreq();
    m_bInUpdate = false;
    QApplication::restoreOverrideCursor();
    UpdateEvents();
    if (m_pView) m_pView->UpdateEventWindows();
}

// The button is a toggle. Starting a scan locks the inputs, sets the first index and any
// threshold, and leaves it to NextOutlier to raise m_bScanning once something is found.
void CEventRhythmHelper::OnManualScan()
{
    if (m_bScanning) {
        StopScan();
        return;
    }
    if (!m_pDoc || !m_Model.HasTrends()) return;
    EnableScanInputs(false);
    m_pSource[3]->setEnabled(true);
    CRhythmFixer fixer = Fixer();
    if (OutlierType() == 0) {
        m_nScanIdx = 0;
    } else if (OutlierType() == 1) {
        // Starts at 1, not 0, because a gap is judged between an event and the one before it:
        // AcceptLowFreqFix reads event m_nScanIdx - 1.
        m_nScanIdx = 1;
        m_nGapThresh = fixer.CalcGapThreshold();
    } else {
        m_nScanIdx = 1;
        m_dSizeThresh = fixer.CalcSizeThreshold();
    }
    NextOutlier();
}

// Searches from m_nScanIdx onwards and puts the hit on display. The start, skip and accept paths
// all come through here, so each must set m_nScanIdx to the first event still to be examined.
void CEventRhythmHelper::NextOutlier()
{
    CRhythmFixer fixer = Fixer();
    const int type = OutlierType();
    int i = -1;
    if (type == 0)
        i = fixer.NextWidthOutlier(m_nScanIdx);
    else if (type == 1)
        i = fixer.NextLowFreqOutlier(m_nScanIdx, m_nGapThresh, m_FixEvent);
    else
        i = fixer.NextHighFreqOutlier(m_nScanIdx);
    // A negative index means nothing more was found. StopScan is needed even if no outlier ever
    // turned up, because OnManualScan has already locked the inputs.
    if (i < 0) {
        StopScan();
        return;
    }
    m_nScanIdx = i;
    m_bScanning = true;
    // While the fix's cursors are out, a click in the view's data area leaves the display where it is.
    if (m_pView) m_pView->SetPanBlocked(true);
    EnableScanInputs(false);
    UpdateScanButtons();
    if (type == 2) {
        // The merge index names the later event of the pair, while the event to delete is picked
        // by ChooseHighFix. Both are kept so that the user can switch between the two fixes.
        m_nMergeIdx = i;
        const CRhythmFixer::cHighFix choice = fixer.ChooseHighFix(i);
        m_nDelIdx = choice.delIdx;
        // The radio must be set before the next two calls, since both read it to tell merge from
        // delete.
        m_pHighFix[choice.merge ? 1 : 0]->setChecked(true);
        UpdateAcceptLabel();
        ShowHighFreqFix();
        return;
    }
    // For type 1 the search was handed m_FixEvent along with the threshold, so only the width fix
    // is worked out here.
    if (type == 0) m_FixEvent = fixer.CalcWidthFix(i);
    if (m_pView) {
        m_pView->CentreOnEvent(GetRhythmChan(), i);
        m_pView->SetHighlightedEvent(GetRhythmChan(), i);
    }
    ShowFixCursors();
    ShowFixPreview();
}

// Derives the interval from the chosen fix. With index 5, a merge spans the start of event 4 to
// the end of event 5, while a delete spans event 5 alone.
void CEventRhythmHelper::ShowHighFreqFix()
{
    if (!m_pDoc) return;
    const int chan = GetRhythmChan();
    const bool merge = m_pHighFix[1]->isChecked();
    const int k = merge ? m_nMergeIdx : m_nDelIdx;
    m_FixEvent = merge ? std::make_pair(m_pDoc->GetEventStart(chan, k - 1), m_pDoc->GetEventEnd(chan, k))
                       : std::make_pair(m_pDoc->GetEventStart(chan, k), m_pDoc->GetEventEnd(chan, k));
    if (m_pView) {
        m_pView->CentreOnEvent(chan, k);
        m_pView->SetHighlightedEvent(chan, k);
    }
    ShowFixCursors();
    ShowFixPreview();
}

void CEventRhythmHelper::ShowFixCursors()
{
    if (!m_pView || !m_pDoc) return;
    while (m_pView->GetNumVertCursors() > 0) m_pView->DeleteVertCursor(m_pView->GetNumVertCursors() - 1);
    const double dt = m_pDoc->GetSampleInterval();
    // CursorMoved returns while this flag is up, so cursors placed by the program are not taken
    // for a move by the user.
    m_bInUpdate = true;
    // Each cursor stands half a sample interval before its sample. With dt 0.1, sample 100 gives
    // 9.95, between samples 99 and 100.
    m_pView->AddVertCursorAtTime(m_FixEvent.first * dt - dt / 2.0);
    m_pView->AddVertCursorAtTime(m_FixEvent.second * dt - dt / 2.0);
    m_bInUpdate = false;
}

void CEventRhythmHelper::ShowFixPreview()
{
    CRhythmFixer fixer = Fixer();
    const int type = OutlierType();
    if (type == 0)
        m_Preview = fixer.PreviewWidth(m_nScanIdx, m_FixEvent);
    else if (type == 1)
        m_Preview = fixer.PreviewLowFreq(m_nScanIdx, m_FixEvent);
    else if (m_pHighFix[1]->isChecked())
        m_Preview = fixer.PreviewMerge(m_nMergeIdx);
    else
        m_Preview = fixer.PreviewDelete(m_nDelIdx, m_dSizeThresh);
    const auto show = [](CXYGraph* g, const std::vector<float>& x, const std::vector<float>& y,
                         const std::vector<COLORREF>& c) {
        // The old preview is removed first, so repeated calls while a cursor is moved never stack
        // up series.
        if (g->GetNumSeries() == 5) g->RemoveSeries(4);
        g->AddSeriesFloat(x.data(), y.data(), int(x.size()), c.data(), 0, 1, 1, 4, 0, nullptr, 0, true, false);
        g->update();
    };
    show(m_pFreqGraph, m_Preview.freqX, m_Preview.freqY, m_Preview.freqColours);
    show(m_pDurGraph, m_Preview.durX, m_Preview.durY, m_Preview.durColours);
    // A tick when the fix brings the values inside their limits, a cross otherwise.
    m_pPicture->setText(m_Preview.passes ? QStringLiteral("\u2714") : QStringLiteral("\u2718"));
    m_pPicture->setStyleSheet(m_Preview.passes ? QStringLiteral("color: green; font-size: 18px")
                                               : QStringLiteral("color: red; font-size: 18px"));
    m_pPicture->show();
}

void CEventRhythmHelper::CursorMoved()
{
    if (!m_bScanning || m_bInUpdate || !m_pView || !m_pDoc || m_pView->GetNumVertCursors() < 2) return;
    double t0 = m_pView->GetVertCursorTime(0), t1 = m_pView->GetVertCursorTime(1);
    // The cursors may have been dragged past each other. Only these local times are sorted; the
    // cursors stay where they are.
    if (t0 > t1) std::swap(t0, t1);
    const int chan = GetRhythmChan();
    const int n = m_pDoc->GetNumEvents(chan);
    // For high-frequency outliers the earlier cursor alone selects the event. ShowHighFreqFix then
    // moves both cursors to the edges of the event or pair.
    if (OutlierType() == 2) {
        const int k = m_pDoc->FindEventAtOrAfter(chan, m_pDoc->TimeToSample(t0), 0);
        if (k < 0) {
            Host().MessageBox("You have placed the cursors after the last event in the pattern channel. Restoring "
                              "previous cursors.",
                              MB_ICONEXCLAMATION);
            ShowFixCursors();
            return;
        }
        if (m_pHighFix[1]->isChecked()) {
            // A merge needs an event after k. With 10 events, k = 9 is refused, while k = 8 stores
            // merge index 9, the later of the pair.
            if (k == n - 1) {
                Host().MessageBox("You have not placed the cursors around 2 events in the pattern channel to merge. "
                                  "Restoring previous cursors.");
                ShowFixCursors();
                return;
            }
            m_nMergeIdx = k + 1;
        } else {
            m_nDelIdx = k;
        }
        ShowHighFreqFix();
        return;
    }
    // In these two modes the interval follows the cursors directly. In the others it is fitted to
    // the source events between them, and b < a means that no whole event was bracketed.
    if (Mode() == kRhythmDirect || Mode() == kRhythmHillValley) {
        m_FixEvent = {m_pDoc->TimeToSample(t0), m_pDoc->TimeToSample(t1)};
    } else {
        const int a = m_pDoc->FindEventAtOrAfter(m_nSourceChan, m_pDoc->TimeToSample(t0), 0);
        const int b = m_pDoc->FindLastEventEndingBy(m_nSourceChan, m_pDoc->TimeToSample(t1), 0);
        if (a < 0 || b < a) {
            Host().MessageBox("You have not bracketed events in the source channel. Restoring cursors.",
                              MB_ICONEXCLAMATION);
            ShowFixCursors();
            return;
        }
        m_FixEvent = {m_pDoc->GetEventStart(m_nSourceChan, a), m_pDoc->GetEventEnd(m_nSourceChan, b)};
    }
    ShowFixPreview();
}

// Takes the interval from the cursors rather than from m_FixEvent, and leaves the scan at the same
// outlier if it is refused.
void CEventRhythmHelper::AcceptLowFreqFix()
{
    if (!m_pView || m_pView->GetNumVertCursors() < 2) {
        Host().MessageBox("You should have 2 vertical cursors bracketing the source events that you want to include "
                          "in the destination burst.");
        return;
    }
    const int chan = GetRhythmChan();
    const int s0 = m_pDoc->TimeToSample(m_pView->GetVertCursorTime(0));
    const int s1 = m_pDoc->TimeToSample(m_pView->GetVertCursorTime(1));
    const char* refusal = nullptr;
    // The interval must lie strictly inside the gap before the outlier. If the previous event ends
    // at sample 500 and the outlier starts at 900, s0 must be at least 501 and s1 at most 899.
    if (s1 < s0)
        refusal = "You have set the end-time cursor earlier than the start-time cursor; please swap them round";
    else if (s1 == s0)
        refusal = "You did not include any sample points between the cursors. Ignoring.";
    else if (s0 <= m_pDoc->GetEventEnd(chan, m_nScanIdx - 1) || s1 >= m_pDoc->GetEventStart(chan, m_nScanIdx))
        refusal = "The cursors overlap preceding or following events. Ignoring.";
    if (refusal) {
        Host().MessageBox(refusal, MB_ICONEXCLAMATION);
        return;
    }
    CRhythmFixer fixer = Fixer();
    m_bInUpdate = true;
    const bool done = fixer.AcceptInsert({s0, s1});
    m_bInUpdate = false;
    if (!done) return;
    const int next = m_nScanIdx + 1;   // the event after the inserted one is the old outlier
    UpdateEvents();
    m_nScanIdx = next;
    // The insertion alters the intervals, so the threshold is worked out afresh. The old outlier
    // is then tested again, as the gap left before it may still be too long.
    m_nGapThresh = Fixer().CalcGapThreshold();
    NextOutlier();
}

void CEventRhythmHelper::OnAccept()
{
    if (!m_bScanning || !m_pDoc) return;
    const int type = OutlierType();
    if (type == 1) {
        AcceptLowFreqFix();
        return;
    }
    CRhythmFixer fixer = Fixer();
    int next = m_nScanIdx + 1;
    m_bInUpdate = true;
    bool done = false;
    if (type == 0) {
        done = fixer.AcceptWidthFix(m_nScanIdx, m_FixEvent);
    } else if (m_pHighFix[1]->isChecked()) {
        done = fixer.AcceptMerge(m_nMergeIdx);
        // Merging events 4 and 5 leaves the result at index 4, so index 5 is already the next
        // event to examine.
        next = m_nMergeIdx;
    } else {
        done = fixer.AcceptDelete(m_nDelIdx);
        // After a deletion the following event takes over the index. The floor of 1 keeps a
        // predecessor available for the search.
        next = std::max(1, m_nDelIdx);
    }
    m_bInUpdate = false;
    if (!done) return;
    // The size threshold from the start of the scan is carried over the refit, so later events are
    // judged by the same measure as earlier ones.
    const double sizeThresh = m_dSizeThresh;
    UpdateEvents();   // stops the scan and refits; the scan goes on from the next index
    m_nScanIdx = next;
    m_dSizeThresh = sizeThresh;
    NextOutlier();
}

// Leaves the events unchanged and resumes the search one past the current outlier.
void CEventRhythmHelper::OnSkip()
{
    if (!m_bScanning) return;
    ++m_nScanIdx;
    NextOutlier();
}
