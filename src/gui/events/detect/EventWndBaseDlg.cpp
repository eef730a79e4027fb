/*
 * Runs the shared part of dialogs that detect events in a chosen stretch of a recording. The
 * settings object holds the region; the radio buttons and time fields are exchanged with it
 * through UpdateData, and the derived dialog hears of edits through OnAnalysisRegionChanged.
 * Showing the window registers it for view notifications, which are checked against the remembered
 * active view before the derived dialog is told. GetAnalysisRgnSamples and RunDetection both
 * correct the user times first, so a preview and a run work from the same stretch.
 */
#include "events/detect/EventWndBaseDlg.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "doc/DataDoc.h"
#include "events/detect/EventWndBaseSettings.h"
#include "events/edit/EventOperationRunner.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "view/RadioIndex.h"
#include "view/Skelmora.h"

CEventWndBaseDlg::CEventWndBaseDlg(std::unique_ptr<CEventWndBaseSettings> settings, EAnalysisWnd kind, QWidget* parent)
    : CEventBaseDlg(std::move(settings), parent), m_Kind(kind)
{}

CEventWndBaseDlg::~CEventWndBaseDlg()
{
    // Runs even for a window that showEvent did not register, such as a configure-only one.
    AnalysisWindows().Unregister(this);
}

CEventWndBaseSettings& CEventWndBaseDlg::RegionSettings() const
{
    // The unchecked cast holds because the constructor accepts only a CEventWndBaseSettings to
    // hand to the base.
    return static_cast<CEventWndBaseSettings&>(EventSettings());
}

QGroupBox* CEventWndBaseDlg::CreateRegionBox()
{
    auto* box = new QGroupBox(tr("Analysis region"), this);
    FormRadios(*this, box, m_pRegion, {"Whole file", "Visible screen", "User time"},
               {"Analyse data in whole file.", "Analyse data visible on screen.",
                "Analyse data between user-defined start/end times."});
    // Qt emits clicked for user clicks but not for setChecked, so filling the radios from the
    // settings does not come back as a region change.
    for (QRadioButton* r : m_pRegion)
        connect(r, &QRadioButton::clicked, this, &CEventWndBaseDlg::OnBnClickedAnalysisRgn);
    m_pStartEdit = new CEditEnter(box);
    m_pStartEdit->SetDlgCtrlID(kStartItem);
    m_pEndEdit = new CEditEnter(box);
    m_pEndEdit->SetDlgCtrlID(kEndItem);
    // Times of eight digits show however narrow the window.
    for (CEditEnter* e : {m_pStartEdit, m_pEndEdit})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000.000")) + 12);
    CDlgForm(*this, box)
        .Row({{nullptr, m_pRegion[0]}})
        .Row({{nullptr, m_pRegion[1]}})
        .Row({{nullptr, m_pRegion[2]},
              {"Start", m_pStartEdit, "Enter analysis start time."},
              {"End", m_pEndEdit, "Enter analysis end time."}});
    connect(m_pStartEdit, &CEditEnter::KillFocus, this, &CEventWndBaseDlg::OnEnKillfocusRgnStart);
    connect(m_pEndEdit, &CEditEnter::KillFocus, this, &CEventWndBaseDlg::OnEnKillfocusRgnEnd);
    return box;
}

bool CEventWndBaseDlg::OnInitDialog()
{
    CEventBaseDlg::OnInitDialog();
    // A detector reads its parent trace: "none" is no choice.
    if (m_pTraceEdit && EventSettings().m_NeedParentTrace) m_pTraceEdit->SetAllowNone(false);
    if (m_pAnalyseButton) AddToolTip(m_pAnalyseButton, tr("Analyse data with current settings."));
    if (m_bConfigureOnly) {
        if (m_pAnalyseButton) m_pAnalyseButton->setEnabled(false);
        if (m_pOkButton) {
            m_pOkButton->setText(tr("OK"));
            AddToolTip(m_pOkButton, tr("Accept dialog entries and return."));
        }
    } else if (m_pOkButton) {
        m_pOkButton->setText(tr("Close"));
        AddToolTip(m_pOkButton, tr("Close dialog."));
    }
    // The view active at opening is the baseline, so activating that same view later counts as no
    // change unless the document differs.
    m_pActiveView = GetActiveSkelmora();
    return true;
}

void CEventWndBaseDlg::DoDataExchange(CDataExchange* pDX)
{
    CEventBaseDlg::DoDataExchange(pDX);
    // A dialog that has not called CreateRegionBox has no region controls to exchange.
    if (!m_pRegion[0]) return;
    CEventWndBaseSettings& s = RegionSettings();
    DDX_RadioIndex(pDX, m_pRegion, 3, s.m_nAnalysisRgn);
    DDX_Text(pDX, m_pStartEdit, s.m_dAnalStart);
    DDX_Text(pDX, m_pEndEdit, s.m_dAnalEnd);
}

void CEventWndBaseDlg::showEvent(QShowEvent* e)
{
    CEventBaseDlg::showEvent(e);
    // Registration waits for the first show, so a dialog that is built but not shown gets no view
    // notifications. The kind Count serves as "no kind" and is not registered.
    if (!m_bConfigureOnly && m_Kind != EAnalysisWnd::Count) AnalysisWindows().Register(m_Kind, this);
}

int CEventWndBaseDlg::GetAnalysisRgn() const
{
    return RegionSettings().m_nAnalysisRgn;
}

void CEventWndBaseDlg::SetAnalysisRgn(int region)
{
    RegionSettings().m_nAnalysisRgn = region;
}

std::pair<int, int> CEventWndBaseDlg::GetAnalysisRgnSamples()
{
    const CDataDoc* doc = GetDoc();
    if (!doc) return {-1, -1};
    // The visible screen: the active view when it shows the dialog's document, else the document's
    // first view, else the display times the views last stored in the document.
    std::pair<double, double> window;
    const std::pair<double, double>* viewWindow = nullptr;
    if (CSkelmora* active = GetActiveSkelmora(); active && active->GetDocument() == doc) {
        window = {active->GetStartTime(), active->GetEndTime()};
        // viewWindow points at the local pair and stays null when neither branch finds a view,
        // which leaves the settings to choose the stored display times.
        viewWindow = &window;
    } else if (dynamic_cast<const ITraceView*>(doc->GetFirstView())) {
        window = doc->GetFirstViewTimeRange();
        viewWindow = &window;
    }
    CEventWndBaseSettings& s = RegionSettings();
    const bool userTime = s.m_nAnalysisRgn == CEventWndBaseSettings::kUserTime;
    // The && keeps CorrectUserTimes from running for the other two regions, so times typed earlier
    // are not altered while they are not in use.
    const bool corrected = userTime && s.CorrectUserTimes();
    if (corrected && m_pEndEdit) UpdateData(false);
    return s.GetAnalysisRgnSamples(doc, viewWindow);
}

void CEventWndBaseDlg::KeepParentTrace(int before)
{
    // Refilling from the document takes the destination channel's parent trace; a channel without one
    // (or with one the document lacks) leaves a detector on the trace it had, within the document.
    CEventBaseSettings& s = EventSettings();
    const CDataDoc* doc = GetDoc();
    if (!m_pTraceEdit || !s.m_NeedParentTrace || !doc) return;
    const int count = doc->GetNumTraces();
    if (s.m_ParentTrace >= 0 && s.m_ParentTrace < count) return;
    // With 4 traces and a previous trace 6 this gives 3. A document without traces gives 0,
    // because the inner max keeps the upper bound from falling to -1, below the lower bound of the
    // clamp.
    s.m_ParentTrace = std::clamp(before, 0, std::max(0, count - 1));
    UpdateData(false);
}

bool CEventWndBaseDlg::CheckChangeView()
{
    // Taken before CheckChangeDoc, since a refill from the new document can replace the parent
    // trace.
    const int before = EventSettings().m_ParentTrace;
    const bool docChanged = CheckChangeDoc();
    if (docChanged) KeepParentTrace(before);
    CSkelmora* active = GetActiveSkelmora();
    // m_pActiveView becomes null when its view is destroyed, so the comparison never meets a
    // dangling pointer. A null active view then compares equal and reports no change.
    if (!docChanged && active == m_pActiveView.data()) return false;
    // Written only when a change is reported, so a call that returns false leaves DocumentChanged
    // describing the last real change.
    m_bDocChanged = docChanged;
    m_pActiveView = active;
    return true;
}

CSkelmora* CEventWndBaseDlg::GetActiveViewFollowed() const
{
    return m_pActiveView.data();
}

std::string CEventWndBaseDlg::GetRegionLogText() const
{
    return RegionSettings().GetRegionLogText(GetDoc());
}

void CEventWndBaseDlg::EnableTimeEdits()
{
    const bool user = RegionSettings().m_nAnalysisRgn == CEventWndBaseSettings::kUserTime;
    if (m_pStartEdit) m_pStartEdit->setEnabled(user);
    if (m_pEndEdit) m_pEndEdit->setEnabled(user);
}

void CEventWndBaseDlg::RunDetection(CBatchBaseSettings& settings, const std::vector<std::string>& files, CDataDoc* doc)
{
    CEventWndBaseSettings& s = RegionSettings();
    if (s.m_nAnalysisRgn == CEventWndBaseSettings::kUserTime && s.CorrectUserTimes() && m_pEndEdit) UpdateData(false);
    RunEventOperation(settings, files, doc);
}

void CEventWndBaseDlg::OnBnClickedAnalysisRgn()
{
    // The choice must reach the settings first, because EnableTimeEdits reads the region from
    // there and not from the buttons.
    UpdateData(true);
    EnableTimeEdits();
    OnAnalysisRegionChanged();
}

// The member pointer lets one routine serve both times. The old value is saved before
// UpdateData(true) overwrites it, and a refused entry ends here without notifying the detector.
void CEventWndBaseDlg::OnKillfocusRgnTime(double CEventWndBaseSettings::*member)
{
    CEventWndBaseSettings& s = RegionSettings();
    const double old = s.*member;
    if (!UpdateData(true)) return;
    // Merely leaving the field, or a difference from rounding the text, causes no redraw.
    if (std::fabs(s.*member - old) < 1e-7) return;
    OnAnalysisRegionChanged();
}

void CEventWndBaseDlg::OnEnKillfocusRgnStart()
{
    OnKillfocusRgnTime(&CEventWndBaseSettings::m_dAnalStart);
}

void CEventWndBaseDlg::OnEnKillfocusRgnEnd()
{
    OnKillfocusRgnTime(&CEventWndBaseSettings::m_dAnalEnd);
}

void CEventWndBaseDlg::ViewActivated(ITraceView*)
{
    if (CheckChangeView()) OnActiveViewChanged();
}

void CEventWndBaseDlg::ViewChangedHorzDisp(ITraceView* view)
{
    // A region of the visible screen moves with the view's time window.
    if (GetAnalysisRgn() == CEventWndBaseSettings::kVisibleScreen && view && m_pActiveView &&
        view == static_cast<ITraceView*>(m_pActiveView.data()))
        OnAnalysisRegionChanged();
}

void CEventWndBaseDlg::EventsChanged(ITraceView*)
{
    // InitFromDoc overwrites the parent trace, so the value to fall back on has to be saved first.
    const int before = EventSettings().m_ParentTrace;
    InitFromDoc();
    KeepParentTrace(before);
}

void CEventWndBaseDlg::accept()
{
    if (!m_bStaysOpen || IsConfigureOnly()) {
        CEventBaseDlg::accept();
        return;
    }
    // Goes through this class's reject, so OK and Close share the same deletion path.
    reject();
}

void CEventWndBaseDlg::reject()
{
    CEventBaseDlg::reject();
    // deleteLater waits for the event loop, so the button handler that led here can still finish
    // on a live object.
    if (m_bStaysOpen && !IsConfigureOnly() && testAttribute(Qt::WA_DeleteOnClose)) deleteLater();
}
