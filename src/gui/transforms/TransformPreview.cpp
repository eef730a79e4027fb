/*
 * Shows a stretch of one trace next to its transformed version, raw data in sweep 0 and the result
 * in sweep 1. When the chart asks for data, RetrieveData reads the samples from the main view's
 * document, puts them in the chart and tells the host, which can take them with GetRawData and
 * return its result through SetTransformedData. Toolbar commands change the chart's axes or time
 * window. The window deletes itself on closing and signs off from the host in its destructor.
 */
#include "transforms/TransformPreview.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QToolBar>
#include <algorithm>

#include "doc/DataDoc.h"
#include "doc/TraceView.h"
#include "graphs/ChartWnd.h"
#include "kit/MessageBox.h"
#include "numerics/SharedMatrix.h"
#include "transforms/PreviewHost.h"

// Without a given view the active one is used, and that may be null too; hence the tests of
// m_pMainView and of the document throughout.
CTransformPreview::CTransformPreview(CPreviewHost& host, QWidget* parent, ITraceView* view)
    : CResizableDlg(parent), m_Host(host), m_pMainView(view ? view : GetActiveTraceView())
{
    setWindowTitle(QStringLiteral("Single-Trace Transform Preview"));
    // Closing destroys the object, so it must be created with new, and no pointer to it may be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_pToolBar = new QToolBar(this);
    struct SButton {
        int id;
        const char* text;
        const char* tip;
    };
    // An entry without text becomes a separator. An empty tip leaves the action with the tooltip
    // Qt makes from its text.
    const SButton buttons[] = {
        {ID_PREVIEW_COMPRESS, "<>", "Compress timebase"}, {ID_PREVIEW_EXPAND, "><", "Expand timebase"},
        {ID_PREVIEW_SHOW_ALL, "All", "Show all"},          {ID_PREVIEW_ZOOM_TIME, "Zoom t", ""},
        {0, nullptr, nullptr},
        {ID_PREVIEW_START, "|<", "Go to the start"},       {ID_PREVIEW_PAGE_LEFT, "<<", "Page left"},
        {ID_PREVIEW_STEP_LEFT, "<", ""},                   {ID_PREVIEW_STEP_RIGHT, ">", ""},
        {ID_PREVIEW_PAGE_RIGHT, ">>", "Page right"},        {ID_PREVIEW_END, ">|", ""},
        {0, nullptr, nullptr},
        {ID_PREVIEW_TRACE_UP, "Up", "Move selected trace up"},
        {ID_PREVIEW_TRACE_DOWN, "Down", "Move selected trace down"},
        {ID_PREVIEW_GAIN_UP, "Gain+", "Increase gain of selected trace"},
        {ID_PREVIEW_GAIN_DOWN, "Gain-", "Decrease gain of selected trace"},
        {ID_PREVIEW_AUTOSCALE, "Auto", "Autoscale (show all) selected trace"},
        {0, nullptr, nullptr},
        {ID_PREVIEW_ZOOM_VERTICAL, "Zoom y", ""},
    };
    for (const SButton& b : buttons) {
        if (!b.text) {
            m_pToolBar->addSeparator();
            continue;
        }
        QAction* a = m_pToolBar->addAction(QString::fromLatin1(b.text));
        // The id is kept in the action so that CommandAction can find the button again.
        a->setData(b.id);
        if (*b.tip) a->setToolTip(QString::fromLatin1(b.tip));
        // The id is captured by value because b refers to a local table that is gone when the
        // button is pressed.
        connect(a, &QAction::triggered, this, [this, id = b.id] { OnCommand(id); });
    }
    layout->addWidget(m_pToolBar);
    m_pChart = new CChartWnd(this);
    m_pChart->setObjectName(QStringLiteral("GraphWnd"));
    m_pChart->setMinimumSize(420, 260);
    layout->addWidget(m_pChart, 1);
    auto* row = new QHBoxLayout;
    m_pSuperimpose = new QCheckBox(QStringLiteral("Superimpose"), this);
    m_pEqualScale = new QPushButton(QStringLiteral("= Scale"), this);
    m_pClose = new QPushButton(QStringLiteral("Close"), this);
    row->addWidget(m_pSuperimpose);
    row->addWidget(m_pEqualScale);
    row->addStretch(1);
    row->addWidget(m_pClose);
    layout->addLayout(row);
    connect(m_pSuperimpose, &QCheckBox::clicked, this, &CTransformPreview::OnSuperimpose);
    connect(m_pEqualScale, &QPushButton::clicked, this, &CTransformPreview::OnEqualScale);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::close);
    connect(m_pChart, &CChartWnd::NeedData, this, &CTransformPreview::RetrieveData);
    AddToolTip(m_pClose, QStringLiteral("Close dialog."));
    AddToolTip(m_pSuperimpose, QStringLiteral("Superimpose raw (black) and transformed (red) trace"));
    AddToolTip(m_pEqualScale, QStringLiteral("Set the scale of the transformed (red) trace equal to that of the raw (black) trace"));

    // The chart starts on the main view's window and the current trace's range.
    CDataDoc* doc = GetDocument();
    m_pChart->SetSampleInterval(doc ? doc->GetSampleIntervalF() : 1.0f);
    m_pChart->SetNumSweeps(2);
    if (m_pMainView && doc) {
        const CViewDisplaySettings s = m_pMainView->GetViewDisplaySettings();
        // A view with no positive time span falls back to the document's length: start 0, end 0
        // and a duration of 5000 give an end of 5000.
        const double end = s.m_EndTime > s.m_StartTime ? s.m_EndTime : s.m_StartTime + doc->GetDuration();
        m_pChart->SetStartTime(float(s.m_StartTime), false);
        // The sweep is held to what the chart can store. N points span N - 1 intervals, so 1001
        // points at 0.1 ms would cover 100 ms.
        m_pChart->SetSweepDur(float(std::min(end - s.m_StartTime, double(CChartWnd::kMaxPoints - 1) * doc->GetSampleInterval())), false);
        m_pChart->SetAxisRange(0, m_pMainView->GetTraceAxisMax(0), m_pMainView->GetTraceAxisMin(0));
    }
    m_pChart->SetSweepLabel(0, QStringLiteral("Data"));
    m_pChart->SetSweepLabel(1, QStringLiteral("Trnsf"));
    m_pChart->SelectAxis(1);
}

CTransformPreview::~CTransformPreview()
{
    // The host may already point to another preview, which must stay registered.
    if (m_Host.GetPreview() == this) m_Host.SetPreview(nullptr);
}

bool CTransformPreview::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    return true;
}

CDataDoc* CTransformPreview::GetDocument() const
{
    return m_pMainView ? m_pMainView->GetTraceViewDocument() : nullptr;
}

QAction* CTransformPreview::CommandAction(int command) const
{
    for (QAction* a : m_pToolBar->actions())
        if (a->data().toInt() == command) return a;
    return nullptr;
}

void CTransformPreview::SetTrace(int trace)
{
    // The order matters: RetrieveData reads m_CurrentTrace, and scaling comes last so that it
    // works on the new data. The raw axis keeps the main view's range for the trace.
    m_CurrentTrace = trace;
    if (m_pMainView) m_pChart->SetAxisRange(0, m_pMainView->GetTraceAxisMax(trace), m_pMainView->GetTraceAxisMin(trace));
    RetrieveData();
    m_pChart->AutoScale(false);
}

void CTransformPreview::RetrieveData()
{
    CDataDoc* doc = GetDocument();
    if (!doc) {
        m_pChart->SetChartText(QStringLiteral("No active view"));
        return;
    }
    m_pChart->SetChartText(QString());
    m_pChart->SetSampleInterval(doc->GetSampleIntervalF());
    const int n = m_pChart->GetNumPoints();
    CSharedFloatMatrix raw(1, std::uint32_t(std::max(0, n)));
    std::vector<float> values(std::size_t(std::max(0, n)));
    doc->SetReadPosition(m_pChart->GetStartSample());
    // The position is set once above and each call moves on by one sample, so the values come out
    // in time order.
    for (float& v : values) v = doc->GetSample(m_CurrentTrace);   // past the end: the document's NaN
    raw.Row(0) = values;
    m_pChart->SetSweepData(0, raw, 0, -1);
    // Called after sweep 0 is filled, because the host's transform starts from that data.
    m_Host.UpdatePreview();
}

std::vector<float> CTransformPreview::GetRawData() const { return m_pChart->GetSweepData(0); }
int CTransformPreview::GetStartSample() const { return m_pChart->GetStartSample(); }
int CTransformPreview::GetNumPoints() const { return m_pChart->GetNumPoints(); }

void CTransformPreview::SetTransformedData(const std::valarray<float>& values)
{
    CSharedFloatMatrix m(1, std::uint32_t(values.size()));
    m.Row(0) = values;
    // Superimposed, the result shares axis 0 with the raw trace; otherwise it has axis 1.
    // Selecting that axis makes the gain and shift buttons act on the transformed trace.
    const int axis = m_Superimpose ? 0 : 1;
    m_pChart->SelectAxis(axis);
    m_pChart->SetSweepData(1, m, 255, axis);
}

void CTransformPreview::OnCommand(int command)
{
    // Holding Ctrl applies the shift, gain and autoscale buttons to all axes instead of the
    // selected one.
    const bool all = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    switch (command) {
    // The axis moves opposite to the trace. With a range of 0 to 10 a value of 5 sits at half
    // height; shifted down to -2 to 8, the same value sits at 70 percent.
    case ID_PREVIEW_TRACE_UP: m_pChart->ShiftAxesDown(all); return;
    case ID_PREVIEW_TRACE_DOWN: m_pChart->ShiftAxesUp(all); return;
    case ID_PREVIEW_GAIN_UP: m_pChart->ZoomAxesIn(all); return;
    case ID_PREVIEW_GAIN_DOWN: m_pChart->ZoomAxesOut(all); return;
    case ID_PREVIEW_AUTOSCALE: m_pChart->AutoScale(all); return;
    case ID_PREVIEW_ZOOM_VERTICAL: m_pChart->SetMouseMode(CChartWnd::kModeZoomVertical); return;
    case ID_PREVIEW_ZOOM_TIME: m_pChart->SetMouseMode(CChartWnd::kModeZoomTime); return;
    default: break;
    }
    // The commands above return early because they touch only the axes or the mouse mode; those
    // below move the time window, which a preview may forbid.
    if (!m_NavigationAllowed) {
        AfxMessageBox(QStringLiteral("Navigation is not available in this preview."), MB_ICONEXCLAMATION);
        return;
    }
    const float start = m_pChart->GetStartTime(), dur = m_pChart->GetSweepDur();
    const CDataDoc* doc = GetDocument();
    // Without a document the current sweep stands in for the whole length.
    const float docDur = doc ? float(doc->GetDuration()) : dur;
    switch (command) {
    case ID_PREVIEW_COMPRESS: m_pChart->SetSweepDur(dur * 2.0f, true); break;
    case ID_PREVIEW_EXPAND: m_pChart->SetSweepDur(dur / 2.0f, true); break;
    case ID_PREVIEW_SHOW_ALL:
        // Only the second call passes true, so both values are in place when the chart acts on the
        // change.
        m_pChart->SetStartTime(0.0f, false);
        m_pChart->SetSweepDur(docDur, true);
        break;
    case ID_PREVIEW_START: m_pChart->SetStartTime(0.0f, true); break;
    // Moves to the left stop at zero: from 30 with a sweep of 100, a page left gives 0, not -70.
    case ID_PREVIEW_PAGE_LEFT: m_pChart->SetStartTime(std::max(start - dur, 0.0f), true); break;
    case ID_PREVIEW_STEP_LEFT: m_pChart->SetStartTime(std::max(start - dur / 5.0f, 0.0f), true); break;
    // A step is a fifth of the sweep, 20 for a sweep of 100. Moves to the right have no limit
    // here; samples past the end are read as NaN.
    case ID_PREVIEW_STEP_RIGHT: m_pChart->SetStartTime(start + dur / 5.0f, true); break;
    case ID_PREVIEW_PAGE_RIGHT: m_pChart->SetStartTime(start + dur, true); break;
    // Puts the end of the data at the right edge: a duration of 1000 and a sweep of 200 start at
    // 800.
    case ID_PREVIEW_END: m_pChart->SetStartTime(docDur - dur, true); break;
    default: break;
    }
}

void CTransformPreview::OnSuperimpose()
{
    m_Superimpose = m_pSuperimpose->isChecked() ? 1 : 0;
    // Both sweeps are copied out before the chart is rearranged and then put back, so switching
    // needs no new run of the transform.
    const std::vector<float> raw = m_pChart->GetSweepData(0), trn = m_pChart->GetSweepData(1);
    double max = m_pChart->GetAxisMax(0), min = m_pChart->GetAxisMin(0);
    // The main view's range is preferred, which drops any zoom or shift made in the preview;
    // without a view the raw axis keeps its own range.
    if (m_pMainView) {
        max = m_pMainView->GetTraceAxisMax(m_CurrentTrace);
        min = m_pMainView->GetTraceAxisMin(m_CurrentTrace);
    }
    CSharedFloatMatrix a(1, std::uint32_t(raw.size())), b(1, std::uint32_t(trn.size()));
    a.Row(0) = raw;
    b.Row(0) = trn;
    if (m_Superimpose) {
        m_pChart->SetNumSweeps(2);
        m_pChart->SetAxisRange(0, max, min);
        m_pChart->SetSweepLabel(0, QStringLiteral("Dat+Trn"));
        m_pChart->SetSweepData(0, a, 0, 0);
        // Drawn on axis 0 like the raw data, so equal values fall on the same height.
        m_pChart->SetSweepData(1, b, 255, 0);
        m_pChart->SelectAxis(0);
    } else {
        m_pChart->SetNumSweeps(2);
        m_pChart->SetAxisRange(0, max, min);
        // Both axes start from the same range, so the two traces can be compared directly until
        // one of them is rescaled.
        m_pChart->SetAxisRange(1, max, min);
        m_pChart->SetSweepLabel(0, QStringLiteral("Data"));
        m_pChart->SetSweepLabel(1, QStringLiteral("Trnsf"));
        m_pChart->SetSweepData(0, a, 0, 0);
        m_pChart->SetSweepData(1, b, 255, 1);
        m_pChart->SelectAxis(1);
    }
    m_pChart->repaint();
}

void CTransformPreview::OnEqualScale()
{
    // Copies the range once; later changes to the raw axis do not carry over.
    m_pChart->SetAxisRange(1, m_pChart->GetAxisMax(0), m_pChart->GetAxisMin(0));
}
