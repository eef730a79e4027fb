/*
 * Plots a trace's slope against its value, either for the span the main view shows or for sweeps
 * around a list of events. m_nEventChan picks the mode: -1 is the view, and SetEventSweeps has to
 * run before OnInitDialog, which decides there on the toolbar and the point count. RetrieveData
 * refills m_Points from the document and rebuilds the series; trace changes and Navigate go
 * through it, and On3D reuses the points it left.
 */
#include "graphs/PhasePlane.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "commands/CommandIds.h"
#include "doc/DataDoc.h"
#include "graphs/XYGraph.h"
#include "kit/DataExchange.h"
#include "kit/MessageBox.h"
#include "kit/SpinButton.h"
#include "kit/TraceEdit.h"
#include "view/Skelmora.h"

namespace {
// The navigation toolbar: each button runs the main view's command of the same name.
struct SPhaseNavCommand {
    int id;
    const char* text;
    int viewCommand;
};
const SPhaseNavCommand kPhaseNav[] = {
    {ID_PREVIEW_COMPRESS, "Compress timebase", ID_NAV_COMPRESS},
    {ID_PREVIEW_EXPAND, "Expand timebase", ID_NAV_EXPAND},
    {ID_PREVIEW_SHOW_ALL, "Show all", ID_NAV_SHOW_ALL},
    {ID_PREVIEW_START, "Go to the start", ID_NAV_START},
    {ID_PREVIEW_PAGE_LEFT, "Page left", ID_NAV_LEFT_PAGE},
    {ID_PREVIEW_STEP_LEFT, "Left by the scroll percentage", ID_NAV_LEFT_PERCENT},
    {ID_PREVIEW_STEP_RIGHT, "Right by the scroll percentage", ID_NAV_RIGHT_PERCENT},
    {ID_PREVIEW_PAGE_RIGHT, "Page right", ID_NAV_RIGHT_PAGE},
    {ID_PREVIEW_END, "Go to the end", ID_NAV_END},
};
// Matched to kPhaseNav by index. OnInitDialog loops to the size of kPhaseNav, so a shorter list
// here would be read past its end.
const char* const kPhaseNavIcons[] = {"><", "<>", "[]", "|<", "<<", "<", ">", ">>", ">|"};
} // namespace

CPhasePlane::CPhasePlane(QWidget* parent) : CTimeCurveDlg(parent)
{
    setWindowTitle(tr("Phase-Plane Analysis"));
    m_pTraceEdit = new CTraceEdit(this);
    m_pTraceEdit->setObjectName(QStringLiteral("trace"));
    m_pZeroCheck = new QCheckBox(tr("Show dV/dt=0"), this);
    m_pZeroCheck->setObjectName(QStringLiteral("zeroLine"));
    QHBoxLayout* row = ExtraRow();
    row->addWidget(new QLabel(tr("Trace"), this));
    row->addWidget(m_pTraceEdit);
    AddCurveControls(row);
    row->addWidget(m_pZeroCheck);
    row->addStretch(1);
    connect(m_pZeroCheck, &QCheckBox::clicked, this, &CPhasePlane::OnShowZeroLine);
}

void CPhasePlane::SetEventSweeps(int chan, const std::vector<int>& events, float offset, float length, bool average)
{
    m_nEventChan = chan;
    m_SweepEvents = events;
    m_fSweepOffset = offset;
    m_fSweepLength = length;
    m_bAverage = average ? 1 : 0;
}

void CPhasePlane::DoDataExchange(CDataExchange* pDX)
{
    CTimeCurveDlg::DoDataExchange(pDX);
    DDX_Check(pDX, m_pZeroCheck, m_bShowZeroLine);
}

// Samples across the active view, taken from its width. Without a document, or with both limits
// negative, there are none; RetrieveData tests the same pair of limits before it uses the start.
int CPhasePlane::VisiblePointCount() const
{
    if (!m_pDoc) return 0;
    const auto [a, b] = m_pDoc->GetActiveViewTimeRange();
    if (a < 0.0 && b < 0.0) return 0;
    return std::max(0, m_pDoc->TimeToSample(b - a));
}

bool CPhasePlane::OnInitDialog()
{
    CBase2DSelGraphDlg::OnInitDialog();
    AddToolTip(m_pTraceEdit, tr("Enter ID of data trace."));
    AddToolTip(m_pZeroCheck, tr("Show a horizontal cursor through dV/dt = 0."));
    InitCurveControls(tr("Display phase-plane in 3D (z = time)."));
    const int top = m_pDoc ? std::max(0, m_pDoc->GetNumTraces() - 1) : 0;
    m_pTraceEdit->Init(std::min(m_nTrace, top), top, false, QString());
    AddToolTip(m_pTraceEdit->GetSpin(), tr("Increment or decrement ID of data trace."));
    connect(m_pTraceEdit, &CTraceEdit::TraceChanged, this, [this](int, int t) {
        m_nTrace = t;
        RetrieveData();
    });
    Graph()->SetXLabel(QStringLiteral("mV"));
    Graph()->SetYLabel(QStringLiteral("mV/ms"));
    // The line at slope 0 is added outright because m_bShowZeroLine starts at 1; OnShowZeroLine
    // clears or restores it later.
    Graph()->AddCursor(false, 0.0f, 0x808080, 0, 1, false, true, false);
    if (m_nEventChan == -1) {
        m_pNavBar = new QToolBar(this);
        m_pNavBar->setObjectName(QStringLiteral("phaseNavigation"));
        for (std::size_t i = 0; i < std::size(kPhaseNav); ++i) {
            QAction* a = m_pNavBar->addAction(QString::fromLatin1(kPhaseNavIcons[i]));
            a->setToolTip(tr(kPhaseNav[i].text));
            a->setData(kPhaseNav[i].id);
            const int id = kPhaseNav[i].id;
            connect(a, &QAction::triggered, this, [this, id] { Navigate(id); });
        }
        MainLayout()->insertWidget(0, m_pNavBar);
        m_nPoints = VisiblePointCount();
    } else {
        const int L = m_pDoc ? m_pDoc->TimeToSample(m_fSweepLength) : 0;
        // Superimposed sweeps add up while an average keeps one sweep's length: 10 events of 200
        // samples make 2000 points, or 200 averaged.
        m_nPoints = m_bAverage ? L : int(m_SweepEvents.size()) * L;
    }
    UpdateData(false);
    if (m_nPoints > kPhasePlaneMaxPoints) {
        AfxMessageBox(QString::fromLatin1(kPhasePlaneTooManyOpen), MB_ICONERROR);
        // Ending is queued so that the dialog closes from the event loop, after this
        // initialisation has returned, and not halfway through it. The return below also skips the
        // data fetch.
        QMetaObject::invokeMethod(this, [this] { EndDialog(0); }, Qt::QueuedConnection);
        return true;
    }
    RetrieveData();
    return true;
}

void CPhasePlane::RetrieveData()
{
    CBase2DSelGraphDlg::RetrieveData();
    CXYGraph* g = Graph();
    g->RemoveAllSeries();
    if (!m_pDoc) return;
    if (m_nEventChan == -1) {
        const auto [a, b] = m_pDoc->GetActiveViewTimeRange();
        const int start = (a < 0.0 && b < 0.0) ? 0 : m_pDoc->TimeToSample(a);
        // The count comes from m_nPoints, so whoever moves the view must set it before calling
        // RetrieveData, as Navigate does.
        FillPhasePlaneVisible(*m_pDoc, m_nTrace, start, m_nPoints, m_Points);
    } else {
        FillPhasePlaneSweeps(*m_pDoc, m_nTrace, m_nEventChan, m_SweepEvents, m_pDoc->TimeToSample(m_fSweepOffset),
                             m_pDoc->TimeToSample(m_fSweepLength), m_bAverage != 0, m_Points);
    }
    const int n = int(m_Points.values.size());
    if (n > 0)
        g->AddSeriesFloat(std::begin(m_Points.values), std::begin(m_Points.slopes), n, std::begin(m_Points.colours), 0, 1,
                          0, 2, 1, nullptr, 0, true, false);
    g->update();
}

// Both size checks come before the view is touched, so a refusal leaves it where it was. The view
// then carries out the command and its resulting range is read back for the plot.
bool CPhasePlane::Navigate(int id)
{
    if (m_nEventChan != -1 || !m_pDoc) return false;
    // Compressing is reckoned as doubling the span: 30000 samples in view are tested as 60000. The
    // 2LL makes the product 64-bit, which keeps a long recording from overflowing int.
    if (id == ID_PREVIEW_COMPRESS &&
        m_pDoc->TimeToSample(m_pDoc->GetActiveViewEndTime() - m_pDoc->GetActiveViewStartTime()) * 2LL >
            kPhasePlaneMaxPoints) {
        AfxMessageBox(QString::fromLatin1(kPhasePlaneTooManyCmd), MB_ICONEXCLAMATION);
        return false;
    }
    if (id == ID_PREVIEW_SHOW_ALL && m_pDoc->GetNumSamples(0) > kPhasePlaneMaxPoints) {
        AfxMessageBox(QString::fromLatin1(kPhasePlaneTooManyCmd), MB_ICONEXCLAMATION);
        return false;
    }
    ITraceView* tv = GetActiveTraceView();
    CSkelmora* view = tv ? dynamic_cast<CSkelmora*>(tv) : nullptr;
    if (!view) return false;
    for (const SPhaseNavCommand& c : kPhaseNav)
        if (c.id == id) view->OnCommand(c.viewCommand);
    // A range still over the limit is cut to it here, without the message box that OnInitDialog
    // would show.
    m_nPoints = std::min(VisiblePointCount(), kPhasePlaneMaxPoints);
    RetrieveData();
    return true;
}

void CPhasePlane::OnShowZeroLine()
{
    UpdateData(true);
    if (m_bShowZeroLine) Graph()->AddCursor(false, 0.0f, 0x808080, 0, 1, true, true, false);
    else Graph()->ClearHorzCursors();
    Graph()->update();
}

void CPhasePlane::On3D()
{
    // Time of each point (ms) as z: the view's samples, or each sweep at its own time.
    S3DPointSet set;
    set.x = PointArray(m_Points.values);
    set.y = PointArray(m_Points.slopes);
    set.z = PointArray(m_Points.z);
    set.colours = PointArray(m_Points.colours);
    // The shortest of the four arrays sets the count, so no index below it runs past the end of
    // another.
    set.count = int(std::min({m_Points.values.size(), m_Points.slopes.size(), m_Points.z.size(), m_Points.colours.size()}));
    set.eventChan = m_nEventChan;
    Show3D(set);
}
