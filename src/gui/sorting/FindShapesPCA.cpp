// The sorter's second page, "Principal Component Analysis": an analysis window inside the spike
// window (two cursors or two times), the first three principal-component scores of every spike in
// it, and their clustering by Gaussian mixtures.
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "doc/DataDoc.h"
#include "graphs/ClusterColours.h"
#include "graphs/GraphPaint.h"
#include "graphs/gl/GLScatterGraph.h"
#include "kit/EditEnter.h"
#include "kit/IntEdit.h"
#include "kit/TypedEntry.h"
#include "numerics/GaussMixtureModel.h"
#include "numerics/PrincipalComponents.h"
#include "platform/Host.h"
#include "scopes/Scope.h"
#include "sorting/FindShapes.h"
#include "view/Skelmora.h"

// Declared by hand, so a changed signature must be repeated here or the linker finds no match.
void DrawSpikeRows(CScope* scope, const CSharedFloatMatrix& spikes);
void AddSpanCursors(CScope* scope);
void WriteSortedEvents(CFindShapes* sheet, const std::vector<COLORREF>& colours, const CSharedFloatMatrix& weights,
                       const char* description);

namespace {

QLineEdit* ReadOnlyEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

}   // namespace

// Cursor 0 marks the spike position (grey, dashed, fixed); 1 and 2 the span's ends (blue, draggable).
void AddSpanCursors(CScope* scope)
{
    // The page adds its cursors each time it becomes current, so old ones must go first. The later
    // code relies on the indices 0, 1 and 2 that this order gives; the positions are only starting
    // values until SetCursors runs.
    scope->RemoveAllCursors();
    scope->AddCursor(0.5f, RGB(0x80, 0x80, 0x80), PS_DASH, 1, false, true);
    scope->AddCursor(0.4f, RGB(0, 0, 0xFF), PS_SOLID, 1, true, true);
    scope->AddCursor(0.6f, RGB(0, 0, 0xFF), PS_SOLID, 1, true, true);
}

// Empties the destination channel and writes one event, 1 sample long, per spike in the given
// colours, with the per-event weights (three columns) when given.
void WriteSortedEvents(CFindShapes* sheet, const std::vector<COLORREF>& colours, const CSharedFloatMatrix& weights,
                       const char* description)
{
    CDataDoc& doc = sheet->Doc();
    CSpikeSorter& s = sheet->m_State;
    CEventChan* chan = doc.GetEventChan(s.m_DestChan);
    // If the channel cannot be emptied, nothing is written and its parent trace and description
    // stay as they are.
    if (!chan->Reset()) return;
    doc.SetEventChanParent(s.m_DestChan, s.m_Trace);
    std::vector<std::unique_ptr<CEventSK>> events;
    // Colours are looked up by spike index, so there must be at least one colour for every entry
    // of m_SpikePos.
    for (std::size_t i = 0; i < s.m_SpikePos.size(); ++i)
        events.push_back(std::make_unique<CEventSK>(s.m_SpikePos[i], s.m_SpikePos[i] + 1, 0.0f, 0, colours[i]));
    chan->AddEvents(std::move(events));
    // Weights are attached only when there is exactly one row per event in the channel; otherwise
    // row and event would not match, and the events go without them.
    if (weights.GetNumRows() == std::uint32_t(chan->GetNumEvents()) && weights.GetNumCols() >= 3) {
        std::vector<CEventChan::ExtraRow> rows(weights.GetNumRows());
        for (std::uint32_t i = 0; i < weights.GetNumRows(); ++i)
            rows[i] = {weights.At(i, 0), weights.At(i, 1), weights.At(i, 2)};
        chan->SetExtraValues(rows);
    }
    if (description) doc.SetEventChanDescription(s.m_DestChan, description);
    // Comes last, so listeners see the channel with its events, weights and description complete.
    doc.OnEventChansChanged();
}

CFindShapesPCA::CFindShapesPCA(CFindShapes* sheet) : CFindShapesPage(sheet)
{
    setTitle(tr("Principal Component Analysis"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    m_pCount = ReadOnlyEdit(this);
    m_pDispStartEdit = ReadOnlyEdit(this);
    m_pDispSpanEdit = ReadOnlyEdit(this);
    m_pStartEdit = new CEditEnter(this);
    m_pDurationEdit = new CEditEnter(this);
    m_pTarget = new CIntEdit(this);
    // The range is 0 to 20 and starts at 0, the automatic search; the value goes unchanged to the
    // mixture model.
    m_pTarget->Init(0, 20, 0);
    m_pTarget->setToolTip(tr("How many clusters to look for. 0 means auto search."));
    m_pClusterCount = ReadOnlyEdit(this);
    m_pCluster = new QPushButton(tr("Cluster"), this);
    m_pCluster->setAutoDefault(false);
    m_pStats = new QPushButton(tr("Stats"), this);
    m_pStats->setToolTip(tr("Show the statistics of the clusters."));
    m_pStats->setAutoDefault(false);
    m_pStats->setEnabled(false);
    // Row 0: the spikes and their window (read-only); row 1: the PCA window and the clustering.
    const std::pair<const char*, QWidget*> cells[2][4] = {{{"Count", m_pCount},
                                                           {"Display pre-trigger (ms)", m_pDispStartEdit},
                                                           {"duration (ms)", m_pDispSpanEdit},
                                                           {"Target cluster count", m_pTarget}},
                                                          {{nullptr, nullptr},
                                                           {"PCA pre-trigger (ms)", m_pStartEdit},
                                                           {"duration (ms)", m_pDurationEdit},
                                                           {"Cluster count", m_pClusterCount}}};
    // Each pair takes two grid columns, the label at 2c and the field at 2c + 1. Four pairs fill
    // columns 0 to 7, which leaves column 8 for the buttons; the null pair leaves a gap in row 1.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) {
            if (!cells[r][c].second) continue;
            grid->addWidget(new QLabel(tr(cells[r][c].first), this), r, 2 * c);
            grid->addWidget(cells[r][c].second, r, 2 * c + 1);
        }
    m_pDispStartEdit->setToolTip(tr("Start of the spike window relative to each spike."));
    m_pDispSpanEdit->setToolTip(tr("Time from the first to the last sample of the spike window."));
    grid->addWidget(m_pCluster, 0, 8);
    grid->addWidget(m_pStats, 1, 8);
    // What to do when a clustering gives fewer than two clusters.
    m_pClusterHint = new QLabel(this);
    m_pClusterHint->setWordWrap(true);
    m_pClusterHint->setStyleSheet(QStringLiteral("color: rgb(160, 0, 0)"));
    m_pClusterHint->hide();
    top->addWidget(m_pClusterHint);
    auto* views = new QHBoxLayout;
    top->addLayout(views, 1);
    m_pScope = new CScope(this);
    m_pScope->setMinimumSize(360, 300);
    m_pScope->setToolTip(tr("The display shows the waveforms of all recognized spikes, and their average. Drag the "
                            "cursors to define the limits for PCA."));
    views->addWidget(m_pScope, 1);
    m_pGraph = new CGLSelectableScatterGraph(this);
    m_pGraph->setMinimumSize(300, 300);
    m_pGraph->setToolTip(tr("The graph shows the 1st 3 Principal Components of the segments of the spikes defined in "
                            "the display."));
    m_pGraph->SetProjection(false);
    m_pGraph->SetPointSize(5);
    m_pGraph->SetBackgroundColour(RGB(255, 255, 255));
    m_pGraph->SetRotationMode(1);
    m_pGraph->SetAutoScaleX(true);
    m_pGraph->SetAutoScaleY(true);
    m_pGraph->SetAutoScaleZ(true);
    views->addWidget(m_pGraph, 1);
    auto* tools = new QHBoxLayout;
    top->addLayout(tools);
    // The new range is stored in the sheet before the redraw, so the other pages show this trace
    // with the same gain and position.
    m_TraceButtons = AddSorterTraceButtons(this, tools, {m_pScope}, [this] {
        KeepScopeRange(m_pScope, State().m_Trace);
        DrawWaveforms();
    });
    tools->addStretch(1);
    m_GraphButtons = AddSorterGraphButtons(this, tools, m_pGraph, true);

    connect(m_pCluster, &QPushButton::clicked, this, [this] { OnBnClickedCluster(); });
    connect(m_pStats, &QPushButton::clicked, this, [this] { Host().ShowReport("", m_StatsText.toStdString()); });
    connect(m_pScope, &CScope::VCursorChanged, this, [this](int i) { OnVCursorChanged(i); });
    connect(m_pScope, &CScope::NeedData, this, [this] { DrawWaveforms(); });
    // Typed times go to the nearest sample inside the spike window.
    SetTypedRounding(m_pStartEdit, tr("the nearest sample inside the spike window"));
    SetTypedRounding(m_pDurationEdit, tr("the nearest sample inside the spike window"));
    connect(m_pStartEdit, &CEditEnter::KillFocus, this, [this] { OnAnalysisEdited(true); });
    connect(m_pDurationEdit, &CEditEnter::KillFocus, this, [this] { OnAnalysisEdited(false); });
}

// Entering the page computes the scores afresh, so coming Back here drops the clusters and hides
// Finish until Cluster is pressed again. The analysis window itself survives, since it is taken
// from the sorter state.
void CFindShapesPCA::OnSetActive()
{
    CSpikeSorter& s = State();
    const int last = int(s.m_Spikes.GetNumCols()) - 1;
    m_pCount->setText(QString::number(s.m_Spikes.GetNumRows()));
    m_AnalStart = s.m_PcaStart;
    m_AnalCount = s.m_PcaCount;
    // -1 means no window was chosen yet, and the middle third is used. With 31 columns and a
    // pre-trigger of -10, last is 30, the count 11 and the start 0, which is columns 10 to 20 of
    // the table.
    if (m_AnalCount == -1) {
        m_AnalCount = last / 3 + 1;
        m_AnalStart = last / 3 + s.m_PreTrig;
    }
    ShowTimes();
    ShowScopeRange(m_pScope, s.m_Trace);
    // The cursors must exist before SetCursors can place them.
    AddSpanCursors(m_pScope);
    SetCursors();
    DrawWaveforms();
    CalcPCs();
    m_pSheet->SetInstruction(tr("Set limits for PCA by dragging cursors; Cluster."));
}

// Durations run from the first to the last sample, so a window of 11 samples at 0.1 ms shows as 1
// ms, not 1.1. OnAnalysisEdited adds the 1 back when it reads the field.
void CFindShapesPCA::ShowTimes()
{
    const double dt = Doc().GetSampleInterval();
    const int last = int(State().m_Spikes.GetNumCols()) - 1;
    m_pDispStartEdit->setText(QString::number(State().m_PreTrig * dt, 'g', 6));
    m_pDispSpanEdit->setText(QString::number(last * dt, 'g', 6));
    m_pStartEdit->setText(QString::number(m_AnalStart * dt, 'g', 6));
    m_pDurationEdit->setText(QString::number((m_AnalCount - 1) * dt, 'g', 6));
}

void CFindShapesPCA::SetCursors()
{
    // Cursor positions are fractions of the scope's width. With 31 columns and a pre-trigger of
    // -10 the spike cursor sits at 10 / 30; a window on columns 10 to 20 puts the others at 10 /
    // 30 and 20 / 30. The lower limit of 1 avoids dividing by zero for a table of one column or
    // none.
    const float last = float(std::max<int>(int(State().m_Spikes.GetNumCols()) - 1, 1));
    m_pScope->SetCursorPos(0, float(-State().m_PreTrig) / last);
    m_pScope->SetCursorPos(1, float(WindowColumn()) / last);
    m_pScope->SetCursorPos(2, float(WindowColumn() + m_AnalCount - 1) / last);
}

void CFindShapesPCA::DrawWaveforms()
{
    DrawSpikeRows(m_pScope, State().m_Spikes);
}

// Turns the dragged fraction back into a table column, limits it and places the cursors again, so
// they snap to the samples really used. Since the scores change with the window, an existing
// clustering is lost.
void CFindShapesPCA::OnVCursorChanged(int index)
{
    const int last = int(State().m_Spikes.GetNumCols()) - 1;
    int col = WindowColumn(), n = m_AnalCount;
    if (index == 1) {
        ClampSpanStart(int(std::lround(m_pScope->GetCursorPos(1) * float(last))), col + n, col, n);
    } else if (index == 2) {
        const int end = int(std::lround(m_pScope->GetCursorPos(2) * float(last)));
        // Both ends belong to the span: a start at column 10 and an end at column 20 ask for 11
        // samples.
        n = ClampSpanCount(col, end - col + 1, last);
    } else {
        return;
    }
    // col counts from the first column of the spike table, whereas m_AnalStart counts from the
    // spike position; the pre-trigger is the difference between them.
    m_AnalStart = col + State().m_PreTrig;
    m_AnalCount = n;
    ShowTimes();
    SetCursors();
    CalcPCs();
}

void CFindShapesPCA::OnAnalysisEdited(bool start)
{
    bool ok = false;
    const double ms = (start ? m_pStartEdit : m_pDurationEdit)->text().toDouble(&ok);
    if (!ok) {
        Host().MessageBox("Please enter a number.", MB_ICONEXCLAMATION);
        // Puts the values in force back in place of the text that could not be read.
        ShowTimes();
        return;
    }
    const int last = int(State().m_Spikes.GetNumCols()) - 1;
    int col = WindowColumn(), n = m_AnalCount;
    if (start) {
        // From time to table column: at 0.1 ms per sample, -0.5 ms is sample -5, and with a
        // pre-trigger of -10 that is column 5.
        const int s = Doc().TimeToSample(ms) - State().m_PreTrig;
        // The handler runs whenever the field loses focus, even when nothing was typed. Leaving
        // here keeps the clusters, which CalcPCs would throw away.
        if (s == col) return;
        ClampSpanStart(s, col + n, col, n);
    } else {
        // The typed time spans the gaps between samples, so 1 ms at 0.1 ms per sample means 10 + 1
        // = 11 samples.
        const int count = Doc().TimeToSample(ms) + 1;
        if (count == n) return;
        n = ClampSpanCount(col, count, last);
    }
    m_AnalStart = col + State().m_PreTrig;
    m_AnalCount = n;
    ShowTimes();
    SetCursors();
    CalcPCs();
}

// Computes the scores for the present window and resets whatever depended on the old ones: labels,
// colours, cluster count, statistics button and Finish. It must run after each change of the
// window, or the labels would belong to other scores.
void CFindShapesPCA::CalcPCs()
{
    const CSharedFloatMatrix& spikes = State().m_Spikes;
    const std::uint32_t rows = spikes.GetNumRows();
    // Milliseconds for thousands of spikes; a progress window only for the very long tables that can
    // take longer.
    std::unique_ptr<IProgress> progress;
    // The cost is taken as rows times the square of the window: with 100 samples the progress
    // window appears above 20,000 spikes. Multiplying as double avoids integer overflow.
    if (double(rows) * m_AnalCount * m_AnalCount > 2e8) progress = Host().BeginProgress("Principal components", true);
    try {
        m_Scores = SpikeScores(spikes, WindowColumn(), m_AnalCount, progress.get());
    } catch (const CPcaCancelled&) {
        m_Scores = CSharedFloatMatrix(rows, 3);   // cancelled: no components, every point at 0
    }
    // The graph takes one flat array with x, y and z of each spike in turn, so component k of
    // spike i is at i * 3 + k.
    m_Points.assign(std::size_t(rows) * 3, 0.0f);
    for (std::uint32_t i = 0; i < rows; ++i)
        for (std::uint32_t k = 0; k < 3; ++k) m_Points[i * 3 + k] = m_Scores.At(i, k);
    m_Colours.assign(rows, RGB(0, 0, 0));
    m_Labels.resize(0);
    m_ClustersFound = 1;
    m_pClusterCount->setText(QStringLiteral("1"));
    m_pGraph->SetPoints(int(rows), m_Points.data(), m_Colours.data(), nullptr);
    m_pSheet->ShowFinish(false);
    m_pStats->setEnabled(false);
    m_pClusterHint->hide();
}

// With two or more clusters the text stays empty, which hides the label.
void CFindShapesPCA::ShowClusterHint()
{
    QString hint;
    if (m_Labels.size() == 0)
        hint = tr("Press Cluster to group the spikes by their principal components.");
    else if (m_ClustersFound < 2)
        hint =
            tr("The clustering found %1 cluster. If the graph shows separate groups, set \"Target cluster count\" to "
               "their number and press Cluster again; or move the PCA cursors to the part of the spikes where "
               "they differ.")
                .arg(m_ClustersFound);
    m_pClusterHint->setText(hint);
    m_pClusterHint->setVisible(!hint.isEmpty());
}

// Fits the mixture model to the scores and takes over labels, colours and statistics only once the
// result has passed the check. A cancelled or failed run therefore leaves the previous clustering
// on show.
void CFindShapesPCA::OnBnClickedCluster()
{
    const std::uint32_t rows = m_Scores.GetNumRows();
    CDoubleMatrix table(rows, 3);
    for (std::uint32_t i = 0; i < rows; ++i)
        table.Row(i) = std::valarray<double>{m_Scores.At(i, 0), m_Scores.At(i, 1), m_Scores.At(i, 2)};
    CGaussMixtureModel model(table, true);
    std::pair<int, std::valarray<int>> result;
    try {
        std::unique_ptr<IProgress> progress = Host().BeginProgress("Clustering", true);
        result = model.Run(m_pTarget->GetValue(), progress.get());
    } catch (const CClusterCancelled&) {
        return;   // left as before the clustering
    }
    // One label per spike is required, because the labels are read by row for the colours below
    // and handed to the template page with the scores.
    if (result.first < 1 || result.second.size() != rows) {
        Host().MessageBox("Unable to cluster these data. Perhaps not enough?", MB_ICONEXCLAMATION);
        return;
    }
    m_ClustersFound = result.first;
    m_Labels = result.second;
    m_pClusterCount->setText(QString::number(m_ClustersFound));
    ShowClusterHint();
    for (std::uint32_t i = 0; i < rows; ++i) m_Colours[i] = ClusterColour(m_Labels[i]);
    m_pGraph->SetPoints(int(rows), m_Points.data(), m_Colours.data(), nullptr);
    // Finish becomes available after any successful run, even one that found a single cluster,
    // whereas Next asks for at least two.
    m_pSheet->ShowFinish(true);
    m_StatsText = QString::fromStdString(model.FormatStats());
    m_pStats->setEnabled(true);
}

bool CFindShapesPCA::validatePage()
{
    if (m_ClustersFound < 2) {
        ShowClusterHint();
        Host().MessageBox("You have not got any clusters yet. Click Cluster.", MB_ICONSTOP);
        return false;
    }
    CSpikeSorter& s = State();
    // Hands the clustering and its window to the pages that follow. This happens before the noise
    // check, so a refusal there leaves the state filled; the next accepted clustering overwrites
    // it.
    s.m_PcScores = m_Scores;
    s.m_ClusterOfSpike = m_Labels;
    s.m_PcaStart = m_AnalStart;
    s.m_PcaCount = m_AnalCount;
    return m_pSheet->PrepareTemplatePage();
}

bool CFindShapesPCA::WriteClusterEvents()
{
    // The check comes before anything is written, so a refusal leaves the destination channel as
    // it was and OnFinish keeps the wizard open.
    if (const std::string why = CheckDestinationChannels(State().m_DestChan, 1); !why.empty()) {
        Host().MessageBox(why, MB_ICONEXCLAMATION);
        return false;
    }
    // Each event carries its cluster as a colour, and the three score columns become its extra
    // values.
    WriteSortedEvents(m_pSheet, m_Colours, m_Scores, "SS-wiz: PCA");
    return true;
}
