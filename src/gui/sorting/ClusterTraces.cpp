/*
 * Treats each listed trace as one point, computes its principal component scores over a time
 * window, and colours the document's traces by cluster or by point colour. Calculate must come
 * first: it fills m_Scores, points m_DataSets at its rows and enables the Cluster button. Entry i
 * of m_Traces, m_PointColours and m_ClusterNumbers describes the same trace, and this is how
 * labels and colours find their way back to the document. The document is recoloured at once, so
 * the colours saved in OnInitDialog are put back when an input is edited or the dialog is
 * rejected.
 */
#include "sorting/ClusterTraces.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "doc/DataDoc.h"
#include "graphs/ClusterColours.h"
#include "graphs/ClusterCtrl.h"
#include "graphs/gl/GLScatterGraph.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "kit/IntEdit.h"
#include "kit/LinkedLimits.h"
#include "kit/MessageBox.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/TraceListEdit.h"
#include "numerics/Nipals.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

const char* const kClusterTracesTooFewText = "You need at least as many traces as your requested number of PCs.";
const char* const kClusterTracesTimeText = "The End time must be greater than the Start time.";
const char* const kClusterTracesStartPastEndText = "The Start time is after the end of the recording.";

CClusterTraces::CClusterTraces(CSkelmora* view, QWidget* parent) : CGeneric3DSelGraph(parent), m_pView(view)
{
    m_Caption = QStringLiteral("Cluster Traces by Principle Components");
    auto* box = new QWidget(this);
    MainLayout()->addWidget(box);
    m_pTraceList = new CTraceListEdit(box);
    m_pPCsEdit = new CIntEdit(box);
    m_pTolEdit = new CEditEnter(box);
    m_pStartEdit = new CEditEnter(box);
    m_pEndEdit = new CEditEnter(box);
    m_pTimeSource = new QLabel(box);
    m_pAverage = new QCheckBox(tr("Write avg traces on OK"), box);
    CDlgForm(*this, box)
        .Row({{"Trace list", m_pTraceList, "List of traces to process", {}, 3}})
        .Row({{"Num PCs", m_pPCsEdit, "Number of principle components to calculate"},
              {"Conv tol", m_pTolEdit, "Convergence tolerance of principle componenent NIPALS calculation"}})
        .Row({{"Start time", m_pStartEdit, "Start time of data from which principle components are calculated"},
              {"End time", m_pEndEdit}})
        .Row({{nullptr, m_pTimeSource},
              {nullptr, m_pAverage, "Activate the 'Average traces by colour' transform on OK"}});
    auto* dims = new QHBoxLayout;
    MainLayout()->addLayout(dims);
    FormRadios(*this, this, m_pDims, {"All dim", "X, Y, Z", "X, Y", "X"},
               {"Use all calculated principle components in clustering",
                "Only use principle components displayed on graph X, Y and Z axes in clustering",
                "Only use calculated principle components on graph X and Y axes in clustering",
                "Only use calculated principle components on graph X axis in clustering"},
               dims);
    auto* buttons = new QHBoxLayout;
    MainLayout()->addLayout(buttons);
    FormButtonRow(
        *this, this, buttons,
        {FormButton(
             "Calculate", "Calculate principle components of traces", [this] { OnBnClickedCalculate(); },
             &m_pCalculate),
         FormButton("test", "Copy the scatter graph's data to the clipboard as text", [this] { OnBnClickedTest(); }),
         FormButton("OK", nullptr, [this] {
             // The dialog stays open when a box fails validation or the times cannot be used.
             if (UpdateData(true) && m_pTimes->CheckInUse()) accept();
         })});
    // Close leaves as Cancel does (the colours put back); only OK keeps them and averages the traces.
    disconnect(CloseButton(), &QPushButton::clicked, this, nullptr);
    // The old connection is dropped first; otherwise Close would also run its earlier handler,
    // besides reject() and its restoring of colours.
    connect(CloseButton(), &QPushButton::clicked, this, &CClusterTraces::reject);
    // Cluster and Colour sel act on the traces too.
    ClusterButton()->disconnect();
    connect(ClusterButton(), &QPushButton::clicked, this, &CClusterTraces::OnBnClickedCluster);
    // Unlike the Cluster button, this one is not disconnected first, so whatever the base class
    // connected earlier still runs, and before this slot.
    connect(ColourSelButton(), &QPushButton::clicked, this, &CClusterTraces::OnBnClickedColourSel);
    m_pTimes = new CLinkedLimits(m_pStartEdit, tr("Start time"), m_pEndEdit, tr("End time"),
                                 QString::fromLatin1(kClusterTracesTimeText), this);
    // The time boxes have their own handler, which compares the values, so that merely leaving a
    // box does not discard the clustering.
    connect(m_pStartEdit, &CEditEnter::KillFocus, this, [this] { OnKillFocusTime(); });
    connect(m_pEndEdit, &CEditEnter::KillFocus, this, [this] { OnKillFocusTime(); });
    // The cast gives both list elements the same type, which the braced list needs. Leaving either
    // box restores the colours without comparing its value.
    for (CEditEnter* e : {static_cast<CEditEnter*>(m_pPCsEdit), m_pTolEdit})
        connect(e, &CEditEnter::KillFocus, this, [this] { RestoreTraceColours(); });
    connect(m_pTraceList, &CTraceListEdit::EditLostFocus, this, [this] { RestoreTraceColours(); });
}

bool CClusterTraces::OnInitDialog()
{
    // The base class sets up first; the calls after it then hide controls that have no use until
    // scores exist.
    CGeneric3DSelGraph::OnInitDialog();
    ShowDataSetControls(false);
    ShowClusterDimControls(false);
    setWindowTitle(m_Caption);
    CDataDoc& doc = *m_pView->GetDocument();
    std::vector<int> all(std::size_t(doc.GetNumTraces()));
    for (int t = 0; t < doc.GetNumTraces(); ++t) all[std::size_t(t)] = t;
    m_pTraceList->SetTraceList(all, doc.GetNumTraces());
    m_pPCsEdit->Init(3, 10, 3);
    // Exactly two cursors define the window. They may stand in either order, hence the min and
    // max; with another number of cursors the view's visible window is used.
    if (m_pView->GetNumVertCursors() == 2) {
        const double a = m_pView->GetVertCursorTime(0), b = m_pView->GetVertCursorTime(1);
        m_StartTime = std::min(a, b);
        m_EndTime = std::max(a, b);
        m_pTimeSource->setText(tr("Time from cursors"));
    } else {
        m_StartTime = m_pView->GetStartTime();
        m_EndTime = m_pView->GetEndTime();
        m_pTimeSource->setText(tr("Time from view"));
    }
    // Taken before anything here can recolour a trace, and for all traces of the document, not
    // just listed ones, since the list can be edited later.
    m_SavedColours.resize(std::size_t(doc.GetNumTraces()));
    for (int t = 0; t < doc.GetNumTraces(); ++t) m_SavedColours[std::size_t(t)] = doc.GetTraceColour(t);
    ClusterButton()->setEnabled(false);
    // Writes the members to the boxes, so it has to follow the choice of start and end time above.
    UpdateData(false);
    return true;
}

void CClusterTraces::DoDataExchange(CDataExchange* pDX)
{
    CGeneric3DSelGraph::DoDataExchange(pDX);
    DDX_Text(pDX, m_pTolEdit, m_Tolerance);
    DDV_MinMaxDouble(pDX, m_pTolEdit, m_Tolerance, 1e-6, 0.1);
    // The reads below overwrite the members, so the earlier times are kept here for Exchange,
    // which takes both pairs.
    const double start = m_StartTime, end = m_EndTime;
    DDX_Text(pDX, m_pStartEdit, m_StartTime);
    DDV_MinMaxDouble(pDX, m_pStartEdit, m_StartTime, 0.0, DBL_MAX);
    DDX_Text(pDX, m_pEndEdit, m_EndTime);
    DDV_MinMaxDouble(pDX, m_pEndEdit, m_EndTime, 0.0, DBL_MAX);
    // An end typed before the start (or a start after the end) stays as typed and marked; Calculate
    // and OK refuse it, naming the box to change.
    m_pTimes->Exchange(pDX, m_StartTime, m_EndTime, start, end, m_StartTime < m_EndTime);
    DDX_Check(pDX, m_pAverage, m_bAverageOnOK);
    // When saving, the index of the checked radio button goes to m_nDims: 0 for all components, 1
    // to 3 for three, two or one graph axes. When loading, the index checks its button.
    if (pDX->m_bSaveAndValidate) {
        for (int i = 0; i < 4; ++i)
            if (m_pDims[i]->isChecked()) m_nDims = i;
    } else {
        m_pDims[m_nDims]->setChecked(true);
    }
}

void CClusterTraces::OnBnClickedTest()
{
    Host().Trace(StrFormat("CClusterTraces::OnBnClickedTest(); point count = %d\n", GetNumPoints()));
    Graph()->CopyDataToClipboard();
}

void CClusterTraces::OnBnClickedCalculate()
{
    if (!UpdateData(true) || !m_pTimes->CheckInUse()) return;
    m_pTraceList->GetTraceList(m_Traces);
    const int pcs = m_pPCsEdit->GetValue();
    const int n = int(m_Traces.size());
    // Checked before any samples are read: the number of components may not exceed the number of
    // traces, which are the rows of the matrix.
    if (n < pcs) {
        AfxMessageBox(QString::fromLatin1(kClusterTracesTooFewText), MB_ICONERROR);
        return;
    }
    CDataDoc& doc = *m_pView->GetDocument();
    const double t = doc.GetSampleInterval();
    // Past the recording's end every trace reads 0, which the centring removes: the window stops
    // there, so that a far end time neither needs a huge table nor overflows the sample count.
    std::int64_t total = 0;
    // The longest listed trace sets the limit, so shorter ones may be read past their end; the
    // loop below turns values that are not finite into 0.
    for (int trace : m_Traces) total = std::max<std::int64_t>(total, doc.GetNumSamples(trace));
    const std::int64_t start = numerics::RoundToCount(m_StartTime / t);
    // This also covers traces without samples, where total is 0. Past this point total - start is
    // at least 1, which std::clamp needs, as its lower bound must not exceed the upper.
    if (start >= total) {
        AfxMessageBox(QString::fromLatin1(kClusterTracesStartPastEndText), MB_ICONEXCLAMATION);
        return;
    }
    const int first = int(start);
    // With an interval of 0.1 and times 100 to 200, first is 1000 and 1000 points are asked for;
    // if the recording has 1500 samples, 500 are read. A window shorter than a sample still reads
    // one.
    const int points =
        int(std::clamp<std::int64_t>(numerics::RoundToCount((m_EndTime - m_StartTime) / t), 1, total - start));
    m_PointColours.assign(std::size_t(n), RGB(255, 0, 0));
    // One row per trace and one column per sample, so the analysis gives one score row per trace.
    CMatrix<float> x(n, points);
    for (int i = 0; i < n; ++i) {
        doc.ReadSamples(m_Traces[std::size_t(i)], first, points, x[i]);
        // A single NaN would spread through the sums of the analysis and spoil the scores of the
        // other traces too.
        for (int j = 0; j < points; ++j)
            if (!std::isfinite(x[i][j])) x[i][j] = 0.0f;   // outside the recording or in a gap
    }
    CMatrix<float> scores;
    numerics::NIPALS_PCA_Tol(x, scores, pcs, m_Tolerance);
    // Scores come as trace by component and are stored turned round, so that each component is one
    // contiguous row a data set pointer can refer to.
    m_Scores.Create(pcs, n);
    for (int k = 0; k < pcs; ++k)
        for (int i = 0; i < n; ++i) m_Scores[k][i] = scores[i][k];
    // These are pointers into m_Scores, not copies. Create may move its storage, so they are
    // rebuilt after each calculation, before UpdateDataSets uses them.
    m_DataSets.clear();
    for (int k = 0; k < pcs; ++k) m_DataSets.push_back(m_Scores[k]);
    SetNumPoints(n);
    // A raw pointer into the vector, taken again because the assign above may have moved its
    // storage. Resizing m_PointColours anywhere else would leave it dangling.
    m_pPointColours = m_PointColours.data();
    // Labels from an earlier clustering belong to other points, so they start again at 0, one per
    // trace.
    m_ClusterNumbers.assign(std::size_t(n), 0);
    UpdateDataSets();
    ShowDataSetControls(true);
    ShowClusterDimControls(false);
    ClusterButton()->setEnabled(true);
}

void CClusterTraces::OnBnClickedCluster()
{
    if (!UpdateData(true)) return;
    if (m_nPoints < 10) {
        AfxMessageBox(QString::fromLatin1(kClusterNeedsTen), MB_ICONEXCLAMATION);
        return;
    }
    std::vector<const float*> sets;
    // Choice 0 uses the calculated components; the others use 4 - m_nDims graph axes: 1 gives X, Y
    // and Z, 2 gives X and Y, 3 gives X. The axis boxes count data sets from 1, hence the - 1.
    if (m_nDims == 0) {
        sets.assign(m_DataSets.begin(), m_DataSets.begin() + GetDataSetCount());
    } else {
        for (int a = 0; a < 4 - m_nDims; ++a)
            sets.push_back(m_DataSets[std::size_t(DataSetEdit(a)->GetIntValue() - 1)]);
    }
    // One row per trace and one column per chosen component, so the labels that come back are in
    // the order of m_Traces.
    CDoubleMatrix table{std::uint32_t(m_nPoints), std::uint32_t(sets.size())};
    for (int i = 0; i < m_nPoints; ++i)
        for (std::size_t c = 0; c < sets.size(); ++c) table[std::uint32_t(i)][std::uint32_t(c)] = sets[c][i];
    CClusterCtrl dlg(table, -1, m_PointColours.data(), this);
    dlg.m_bAutoRun = m_bClusterAtOnce ? 1 : 0;
    // Labels and cluster count are taken over only on OK; after a cancel the earlier ones and the
    // trace colours stay.
    if (dlg.DoModal() == IDOK) {
        m_ClusterNumbers.assign(std::begin(dlg.m_Labels), std::end(dlg.m_Labels));
        m_nClusters = dlg.m_K;
        ColourTracesByCluster();
    }
    // Runs after a cancel as well: the dialog was handed the storage of m_PointColours itself, not
    // a copy.
    Graph()->Invalidate();
}

void CClusterTraces::ColourTracesByCluster()
{
    CDataDoc& doc = *m_pView->GetDocument();
    // Label i belongs to m_Traces[i]. Stopping at the shorter of the two keeps both indices in
    // range.
    for (std::size_t i = 0; i < m_Traces.size() && i < m_ClusterNumbers.size(); ++i)
        doc.SetTraceColour(m_Traces[i], ClusterColour(m_ClusterNumbers[i]));
    m_pView->UpdateAxisLayout();
}

void CClusterTraces::OnBnClickedColourSel()
{
    CDataDoc& doc = *m_pView->GetDocument();
    // Before the first calculation m_PointColours is empty, so no trace is recoloured and only the
    // layout is refreshed.
    for (std::size_t i = 0; i < m_Traces.size() && i < m_PointColours.size(); ++i)
        doc.SetTraceColour(m_Traces[i], m_PointColours[i]);
    m_pView->UpdateAxisLayout();
}

void CClusterTraces::RestoreTraceColours()
{
    // Cluster is switched off as well, because the scores no longer match the edited inputs; only
    // another Calculate switches it on again.
    Graph()->EndSelecting();
    ClusterButton()->setEnabled(false);
    CDataDoc& doc = *m_pView->GetDocument();
    // Goes through the whole saved list, not m_Traces, so traces since removed from the list get
    // their colours back too. The second test stops at the document's present trace count.
    for (std::size_t t = 0; t < m_SavedColours.size() && int(t) < doc.GetNumTraces(); ++t)
        doc.SetTraceColour(int(t), m_SavedColours[t]);
    m_pView->UpdateAxisLayout();
}

void CClusterTraces::OnKillFocusTime()
{
    // UpdateData overwrites both members, so the old values are copied first to tell an edit from
    // a mere visit to the box.
    const double oldStart = m_StartTime, oldEnd = m_EndTime;
    // Times that fail validation or are crossed leave the colours and the source label alone.
    if (!UpdateData(true) || m_pTimes->IsCrossed()) return;
    if (m_StartTime == oldStart && m_EndTime == oldEnd) return;
    RestoreTraceColours();
    m_pTimeSource->setText(tr("Time from user"));
}

void CClusterTraces::reject()
{
    // Restores before the base class ends the dialog. OK goes through accept() instead, which is
    // why its colours stay.
    RestoreTraceColours();
    CGeneric3DSelGraph::reject();
}
