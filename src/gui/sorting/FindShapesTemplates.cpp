// The sorter's third page, "Select Template Parameters": one template per cluster with its own span
// and error threshold (a variance ratio or a chi-square probability), mixed and ignored flags, merging
// of two clusters, the differences between templates, and saving the set.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPen>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "doc/DataDoc.h"
#include "graphs/ClusterColours.h"
#include "graphs/HistWithCursors.h"
#include "graphs/XYGraph.h"
#include "graphs/gl/GLScatterGraph.h"
#include "kit/EditEnter.h"
#include "kit/IntEdit.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/TypedEntry.h"
#include "platform/Host.h"
#include "scopes/Scope.h"
#include "sorting/FindShapes.h"
#include "view/Skelmora.h"

void AddSpanCursors(CScope* scope);
void WriteSortedEvents(CFindShapes* sheet, const std::vector<COLORREF>& colours, const CSharedFloatMatrix& weights,
                       const char* description);

namespace {

QLineEdit* ReadOnly(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

// A COLORREF holds red in its lowest byte, the reverse of Qt's packed colours, so the three parts
// are taken out singly. Passing the number straight to QColor would swap red and blue.
QPen PenOf(COLORREF c, int width)
{
    return QPen(QColor(GetRValue(c), GetGValue(c), GetBValue(c)), width);
}

}   // namespace

// Builds the controls and connects them. Edits of the threshold, the probability and the span end
// in UpdateTemplateDisplays, while choosing another template goes through OnClusterIDChanged.
// m_pFitter does not exist until OnSetActive has run, which is why several handlers test it first.
CFindShapesSelectTemplates::CFindShapesSelectTemplates(CFindShapes* sheet) : CFindShapesPage(sheet)
{
    setTitle(tr("Select Template Parameters"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    m_pClusterID = new CIntEdit(this);
    // Template ids shown to the user start at 1, while the code indexes clusters from 0. The
    // maximum of 10 is provisional; AfterTemplatesBuilt sets the real one.
    m_pClusterID->Init(1, 10, 1);
    m_pCompareID = new CIntEdit(this);
    // The comparison id may be 0, which means that no template is compared.
    m_pCompareID->Init(0, 10, 0);
    m_pNumTmpls = ReadOnly(this);
    m_pOkTmpls = ReadOnly(this);
    m_pSpikeCount = ReadOnly(this);
    m_pUnalloc = ReadOnly(this);
    m_pOrg = ReadOnly(this);
    m_pOrg->setToolTip(tr("Shows the number of waveforms originally identified within the cluster."));
    m_pFitCount = ReadOnly(this);
    m_pFitCount->setToolTip(
        tr("Shows the number of waveforms that best meet the error threshold of the current template."));
    m_pStartEdit = new CEditEnter(this);
    m_pDurationEdit = new CEditEnter(this);
    m_pThreshEdit = new CNumericEditWithSpin(this);
    // The same limits, 0 to 1000000, are applied in OnThresholdEdited, and ShowThreshold asks the
    // edit for them.
    m_pThreshEdit->InitFloat(0.0f, 1000000.0f, 1.0f, QStringLiteral("%.1lf"), 2.0f);
    m_pProbEdit = new CEditEnter(this);
    m_pMixed = new QCheckBox(tr("mixed"), this);
    m_pIgnore = new QCheckBox(tr("ignore"), this);
    m_pDiffList = new QComboBox(this);
    // Room for a row of its list ("12    13    115.21"), which is filled later.
    m_pDiffList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pDiffList->setMinimumContentsLength(20);
    m_pThree = new QRadioButton(tr("3 spks"), this);
    m_pTwo = new QRadioButton(tr("2 spks"), this);
    // Checked before its signal is connected, so building the page does not write m_MaxComponents.
    m_pThree->setChecked(true);
    m_pRestart = new QPushButton(tr("Restart"), this);
    m_pMerge = new QPushButton(tr("Merge"), this);
    m_pSave = new QPushButton(tr("Save"), this);
    m_pSave->setToolTip(tr("Save template parameter set as skmr-cfg file"));
    // Each cell is a label and its widget. A null label marks a widget that carries its own text
    // and gets no QLabel.
    const std::pair<const char*, QWidget*> cells[3][6] = {{{"Tmpl ID", m_pClusterID},
                                                           {"Cmp ID", m_pCompareID},
                                                           {"Num tmpls", m_pNumTmpls},
                                                           {"OK tmpls", m_pOkTmpls},
                                                           {"Spike count", m_pSpikeCount},
                                                           {"Unalloc", m_pUnalloc}},
                                                          {{"Org", m_pOrg},
                                                           {"Fit count", m_pFitCount},
                                                           {"pre-trig (ms)", m_pStartEdit},
                                                           {"dur (ms)", m_pDurationEdit},
                                                           {"Thresh", m_pThreshEdit},
                                                           {"p", m_pProbEdit}},
                                                          {{nullptr, m_pMixed},
                                                           {nullptr, m_pIgnore},
                                                           {"T1   T2     Diff", m_pDiffList},
                                                           {nullptr, m_pThree},
                                                           {nullptr, m_pTwo},
                                                           {nullptr, m_pRestart}}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) {
            // Each cell takes two grid columns, the label at 2c and the widget at 2c + 1, so
            // widgets stay aligned even where the label is missing.
            if (cells[r][c].first) grid->addWidget(new QLabel(tr(cells[r][c].first), this), r, 2 * c);
            grid->addWidget(cells[r][c].second, r, 2 * c + 1);
        }
    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    for (QPushButton* b : {m_pRestart, m_pMerge, m_pSave}) {
        // Keeps Enter in an edit from also pressing one of these buttons, as push buttons in a
        // QDialog are auto-default.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    // Which templates are not acceptable and what would make them so.
    m_pMixedNote = new QLabel(this);
    m_pMixedNote->setWordWrap(true);
    m_pMixedNote->hide();
    top->addWidget(m_pMixedNote);
    auto* views = new QHBoxLayout;
    top->addLayout(views, 1);
    m_pScope = new CScope(this);
    m_pTemplates = new CScope(this);
    m_pGraph = new CGLSelectableScatterGraph(this);
    m_pGraph->SetProjection(false);
    m_pGraph->SetPointSize(5);
    m_pGraph->SetBackgroundColour(RGB(255, 255, 255));
    m_pGraph->SetRotationMode(1);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pScope, m_pTemplates, m_pGraph}) {
        w->setMinimumSize(240, 260);
        views->addWidget(w, 1);
    }
    m_pScope->setToolTip(tr("The spikes of the current cluster (grey: fitting it, light grey: not fitting it) and "
                            "other spikes fitting its template (black). Drag the blue cursors to set the template's "
                            "span."));
    m_pTemplates->setToolTip(tr("All templates; the current one and the comparison one in their colours."));
    m_pGraph->setToolTip(tr("The first 3 principal components of all spikes, coloured by cluster and fit."));
    auto* graphs = new QHBoxLayout;
    top->addLayout(graphs, 1);
    m_pHist = new CHistWithCursors(this);
    m_pHist->setToolTip(tr("Histogram of the errors (variance ratios) of all spikes against the current template. "
                           "Drag the red cursor to set the error threshold."));
    m_pHist->SetNumBins(40, false);
    m_pHist->SetAutoScaleX(0, 0);
    m_pHist->SetAxes(0.0, 4.0, 0.0, 15.0, QStringLiteral("var ratio"), QString());
    m_pHist->LockXMin(1);
    m_pHist->SetAutoScaleY(0);
    m_pFreqGraph = new CXYGraph(this);
    m_pFreqGraph->setToolTip(tr("Instantaneous frequency of the spikes fitting the current template, against time."));
    m_pFreqGraph->SetAxes(0.0, 1.0, 0.0, 20.0, QStringLiteral("time"), QStringLiteral("freq"));
    m_pFreqGraph->SetAutoScaleX(0, 0);
    m_pFreqGraph->SetAutoScaleY(1);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pHist, m_pFreqGraph}) {
        w->setMinimumSize(300, 180);
        graphs->addWidget(w, 1);
    }
    auto* tools = new QHBoxLayout;
    top->addLayout(tools);
    // Both scopes show the same trace, so the range is stored once, from m_pScope, and then both
    // are redrawn.
    m_TraceButtons = AddSorterTraceButtons(this, tools, {m_pScope, m_pTemplates}, [this] {
        KeepScopeRange(m_pScope, State().m_Trace);
        DrawClusterSpikes();
        DrawTemplates();
    });
    tools->addSpacing(12);
    m_pSelIdsOnly = new QCheckBox(tr("Sel IDs only"), this);
    m_pSelIdsOnly->setToolTip(tr("Show only the spikes of the current and comparison clusters and those fitting the "
                                 "current template."));
    tools->addWidget(m_pSelIdsOnly);
    m_GraphButtons = AddSorterGraphButtons(this, tools, m_pGraph, false);
    tools->addSpacing(12);
    m_pFitFreq = new QPushButton(tr("Fit"), this);
    m_pFitFreq->setToolTip(tr("Fit the frequency graph's y range to its points."));
    m_pFitFreq->setAutoDefault(false);
    tools->addWidget(m_pFitFreq);
    tools->addStretch(1);
    // The box changes only which points are visible, so colouring them again is enough and no fit
    // is recomputed.
    connect(m_pSelIdsOnly, &QCheckBox::toggled, this, [this] { ColourPCPoints(); });
    connect(m_pFitFreq, &QPushButton::clicked, this, [this] { OnBnClickedFitFreq(); });
    connect(m_pHist, &CHistWithCursors::HistLineDragged, this, [this](int i) { OnHistLineDragged(i); });
    connect(m_pHist, &CHist::FeedHistogram, this, [this] { OnFeedHistogram(); });

    // The flag tells which id changed. A new primary reloads span, threshold and flags; a new
    // comparison id only affects what is drawn.
    connect(m_pClusterID, &CIntEdit::IntEditChanged, this, [this] { OnClusterIDChanged(true); });
    connect(m_pCompareID, &CIntEdit::IntEditChanged, this, [this] { OnClusterIDChanged(false); });
    connect(m_pThreshEdit, &CNumericEditWithSpin::NumericEditChanged, this, [this] {
        const float r = m_pThreshEdit->GetFloatValue();
        // A value within 1e-7 of the one in force is not applied again, which spares a new
        // assignment of the spikes.
        if (m_pFitter && std::fabs(r - m_Ratio) >= 1e-7f) ApplyThreshold(r);
    });
    // Typed times go to the nearest sample inside the spike window; a probability to that of the
    // threshold it gives.
    SetTypedRounding(m_pStartEdit, tr("the nearest sample inside the spike window"));
    SetTypedRounding(m_pDurationEdit, tr("the nearest sample inside the spike window"));
    SetTypedRounding(m_pProbEdit, tr("the probability of the threshold it gives"));
    connect(m_pProbEdit, &CEditEnter::KillFocus, this, [this] { OnProbabilityEdited(); });
    connect(m_pStartEdit, &CEditEnter::KillFocus, this, [this] { OnSpanEdited(true); });
    connect(m_pDurationEdit, &CEditEnter::KillFocus, this, [this] { OnSpanEdited(false); });
    connect(m_pScope, &CScope::VCursorChanged, this, [this](int i) { OnVCursorChanged(i); });
    connect(m_pScope, &CScope::NeedData, this, [this] { DrawClusterSpikes(); });
    connect(m_pTemplates, &CScope::NeedData, this, [this] { DrawTemplates(); });
    connect(m_pRestart, &QPushButton::clicked, this, [this] { OnBnClickedRestart(); });
    connect(m_pMerge, &QPushButton::clicked, this, [this] { OnBnClickedMerge(); });
    connect(m_pSave, &QPushButton::clicked, this, [this] { OnBnClickedSave(); });
    // The two radio buttons exclude each other, so the toggled signal of one reports both choices.
    connect(m_pThree, &QRadioButton::toggled, this, [this](bool on) { State().m_MaxComponents = on ? 3 : 2; });
    // Connected to clicked and not to toggled, because setChecked in OnClusterIDChanged and
    // UpdateTemplateDisplays must not come back here as if the user had changed the flag.
    connect(m_pMixed, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_pFitter) return;
        State().m_Clusters[std::size_t(Primary())].m_bMixedTmpl = on;
        ShowCounts();
    });
    connect(m_pIgnore, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_pFitter) return;
        State().m_Clusters[std::size_t(Primary())].m_bIgnore = on;
        ShowCounts();
    });
    // activated is sent for a choice by the user only, so setCurrentIndex calls elsewhere on the
    // page do not change the ids.
    connect(m_pDiffList, &QComboBox::activated, this, [this](int index) {
        // Takes the ids back out of the row's text: "12    13    115.21" splits into 12, 13 and
        // 115.21, and the first two become the primary and the comparison id.
        const QStringList parts = m_pDiffList->itemText(index).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() < 2) return;
        m_pClusterID->SetValue(parts[0].toInt(), true);
        m_pCompareID->SetValue(parts[1].toInt(), true);
    });
}

CFindShapesSelectTemplates::~CFindShapesSelectTemplates() = default;

// The index of the current template, counted from 0: id 3 gives 2. The result stays inside the
// cluster list, except that an empty list also gives 0, so code that indexes with it must know
// that there are clusters.
int CFindShapesSelectTemplates::Primary() const
{
    return std::clamp(m_pClusterID->GetValue() - 1, 0, std::max(int(State().m_Clusters.size()) - 1, 0));
}

// Prepares the page from the sorter's state at each entry. Points, colours and visibility must
// have one entry per spike before the templates are built, because building them ends in
// ColourPCPoints, which writes to these arrays.
void CFindShapesSelectTemplates::OnSetActive()
{
    CSpikeSorter& s = State();
    m_pMixed->setEnabled(true);
    m_pIgnore->setEnabled(true);
    ShowScopeRange(m_pScope, s.m_Trace);
    ShowScopeRange(m_pTemplates, s.m_Trace);
    AddSpanCursors(m_pScope);
    s.m_Library.Free();   // the templates may change
    const std::uint32_t rows = s.m_Spikes.GetNumRows();
    m_pSpikeCount->setText(QString::number(rows));
    // Three coordinates per spike, stored in sequence, so spike i begins at index 3i.
    m_Points.assign(std::size_t(rows) * 3, 0.0f);
    // The scores are used only when there is one row of them for each spike. Otherwise the points
    // stay at the origin instead of being read past the end of the matrix.
    for (std::uint32_t i = 0; i < rows && s.m_PcScores.GetNumRows() == rows; ++i)
        for (std::uint32_t k = 0; k < 3; ++k) m_Points[i * 3 + k] = s.m_PcScores.At(i, k);
    m_Colours.assign(rows, RGB(0, 0, 0));
    m_Visible.assign(rows, 1);
    // A new fitter at each entry, so no errors or assignments remain from an earlier set of
    // spikes.
    m_pFitter = std::make_unique<CTemplateFitter>(s.m_Spikes, s.m_Clusters, s.m_NoiseVar);
    if (s.m_bTemplatesLoaded) {
        // The PCA start is relative to the event, and subtracting the window's start turns it into
        // a column: -5 with a pre-trigger of -15 gives column 10.
        m_SpanStart = s.m_PcaStart - s.m_PreTrig;
        m_SpanCount = s.m_PcaCount;
        m_pFitter->InitFromLoadedTemplates(m_SpanStart, m_SpanCount);
        AfterTemplatesBuilt();
        // The boxes are locked after AfterTemplatesBuilt has shown the first template's flags. The
        // next entry to the page enables them again at its start.
        m_pMixed->setEnabled(false);
        m_pIgnore->setEnabled(false);
    } else {
        // Without a loaded set the first build is the same as a Restart from the clusters.
        OnBnClickedRestart();
    }
    m_pSheet->SetInstruction(
        tr("Define spike template parameters by dragging limit cursors and setting error threshold."));
    m_pSheet->ShowFinish(true);
}

// Builds the templates again from the cluster number of each spike, over the span of the principal
// components. Spans and thresholds set on this page are not passed on. Needs m_pFitter, so
// OnSetActive creates it before calling this.
void CFindShapesSelectTemplates::OnBnClickedRestart()
{
    CSpikeSorter& s = State();
    m_SpanCount = s.m_PcaCount;
    m_SpanStart = s.m_PcaStart - s.m_PreTrig;
    m_pFitter->BuildTemplatesFromClusters(
        std::vector<int>(std::begin(s.m_ClusterOfSpike), std::end(s.m_ClusterOfSpike)), m_SpanStart, m_SpanCount);
    AfterTemplatesBuilt();
}

// Shared last step of loading, Restart and Merge, where the number of templates and their ids may
// have changed. The id limits and the difference list come first, since OnClusterIDChanged looks
// up the current pair in that list.
void CFindShapesSelectTemplates::AfterTemplatesBuilt()
{
    const int T = int(State().m_Clusters.size());
    // With no templates the maximum stays at 1, so that the range starting at 1 does not become
    // empty.
    m_pClusterID->SetMax(std::max(T, 1));
    m_pCompareID->SetMax(std::max(T, 1));
    m_pNumTmpls->setText(QString::number(T));
    FillDifferenceList();
    // The display is refreshed by the direct call below, which is needed even when the id was 1
    // already.
    m_pClusterID->SetValue(1, false);
    OnClusterIDChanged(true);
}

void CFindShapesSelectTemplates::FillDifferenceList()
{
    m_pDiffList->clear();
    for (const auto& d : m_pFitter->DifferenceList())
        m_pDiffList->addItem(QString::asprintf("%d    %d    %.2f", d.a, d.b, double(d.diff)));
    if (m_pDiffList->count() > 0) m_pDiffList->setCurrentIndex(0);
}

// Refreshes the page for the chosen pair. For a new primary it copies the template's stored values
// into m_SpanStart, m_SpanCount and m_Ratio, against which the edit handlers later decide whether
// anything changed.
void CFindShapesSelectTemplates::OnClusterIDChanged(bool primary)
{
    if (!m_pFitter || State().m_Clusters.empty()) return;
    if (primary) {
        const cCluster& c = State().m_Clusters[std::size_t(Primary())];
        m_SpanStart = c.m_iTmplStartRelDisp;
        m_SpanCount = c.m_nTmplSamp;
        m_Ratio = c.m_fErrThresh;
        ShowSpanAndThreshold();
        SetCursors();
        // Setting the boxes from code does not send clicked, so showing the flags does not write
        // them back.
        m_pMixed->setChecked(c.m_bMixedTmpl);
        m_pIgnore->setChecked(c.m_bIgnore);
    }
    const int K = m_pCompareID->GetValue();
    if (K >= 1 && K != m_pClusterID->GetValue()) {
        // A pair is listed with the smaller id first, so primary 5 with comparison 2 is looked up
        // as "2    5".
        const QString key = QString::asprintf("%d    %d", std::min(K, Primary() + 1), std::max(K, Primary() + 1));
        for (int i = 0; i < m_pDiffList->count(); ++i)
            if (m_pDiffList->itemText(i).startsWith(key)) m_pDiffList->setCurrentIndex(i);
    }
    ShowCounts();
    DrawClusterSpikes();
    DrawTemplates();
    ColourPCPoints();
    // The error histogram and the frequency graph depend on the primary template alone, so a new
    // comparison id leaves them untouched.
    if (primary) {
        FillErrorHistogram();
        ShowTemplateFreq();
        m_pGraph->SetAutoScaleX(true);
        m_pGraph->SetAutoScaleY(true);
        m_pGraph->SetAutoScaleZ(true);
    }
}

// Home spikes are those that came from the template's own cluster, while m_iCount is the number
// that now fit the template, wherever they came from. Passing false to ShowMixedNote also takes
// away a red refusal left by validatePage.
void CFindShapesSelectTemplates::ShowCounts()
{
    const int t = Primary();
    m_pUnalloc->setText(QString::number(m_pFitter->Unallocated()));
    m_pOkTmpls->setText(QString::number(m_pFitter->CountAcceptableTemplates()));
    m_pOrg->setText(QString::number(m_pFitter->CountHomeClusterSpikes(t)));
    m_pFitCount->setText(QString::number(State().m_Clusters[std::size_t(t)].m_iCount));
    ShowMixedNote(false);
}

// Lists the reason for each template that is ignored or flagged mixed, and gives an empty text
// when there is none. The tests run from ignored, to flagged by hand, to mixed by its counts, and
// the first that applies supplies the text.
QString CFindShapesSelectTemplates::MixedNote() const
{
    const std::vector<cCluster>& c = State().m_Clusters;
    QStringList parts;
    for (int k = 0; k < int(c.size()); ++k) {
        const int id = k + 1;
        // Ignored is tested first, as advice on the threshold would not help a template that is
        // switched off.
        if (c[std::size_t(k)].m_bIgnore) {
            parts << tr("template %1 is ignored").arg(id);
            continue;
        }
        if (!c[std::size_t(k)].m_bMixedTmpl) continue;
        const int home = m_pFitter->CountHomeClusterSpikes(k), fit = c[std::size_t(k)].m_iCount;
        // The flag is set although the counts do not call for it, so the remedy is the tick box
        // and not the threshold.
        if (!IsMixedTemplate(fit, home)) {
            parts << tr("template %1 is marked mixed (untick \"mixed\" on its page to accept it)").arg(id);
            continue;
        }
        int blocker = -1;
        // Three outcomes: a result of 0 or more is a threshold that would make the template
        // acceptable; a negative one with a blocker names the template that takes its spikes; a
        // negative one without a blocker has no single cause. For the text, 3.12 is rounded up to
        // 3.2, while 3.0 stays 3.0.
        const float at = m_pFitter->ThresholdToAccept(k, &blocker);
        if (at >= 0.0f)
            // Rounded up to the tenth the threshold edit shows, so that the number typed accepts it.
            parts << tr("template %1 is mixed: %2 of its %3 spikes fit it, 60 % must; a threshold (Thresh) of %4 "
                        "would accept it")
                         .arg(id)
                         .arg(fit)
                         .arg(home)
                         .arg(std::ceil(double(at) * 10.0 - 1e-9) / 10.0, 0, 'f', 1);
        else if (blocker >= 0)
            parts << tr("template %1 is mixed: too many of its spikes fit template %2 first; lower template %2's "
                        "threshold, or Merge the two")
                         .arg(id)
                         .arg(blocker + 1);
        else
            parts << tr("template %1 is mixed: too few of its spikes fit any template").arg(id);
    }
    if (parts.isEmpty()) return {};
    return tr("Not acceptable: %1.").arg(parts.join(QStringLiteral("; ")));
}

// Shows the note in the normal colour after a change, or in red with the number of acceptable
// templates in front when Next was refused. An empty text hides the label, so it takes no room in
// the layout.
void CFindShapesSelectTemplates::ShowMixedNote(bool refused)
{
    QString text = MixedNote();
    if (refused)
        text = tr("Next needs at least 2 acceptable templates (%1 now). ").arg(m_pFitter->CountAcceptableTemplates()) +
               text;
    m_pMixedNote->setText(text);
    m_pMixedNote->setStyleSheet(refused ? QStringLiteral("color: rgb(200, 0, 0)") : QString());
    m_pMixedNote->setVisible(!text.isEmpty());
}

// Cursor 0 marks the event, 1 and 2 the first and last sample of the span, as fractions of the
// last column. In 31 columns a span of 11 samples from column 10 has its cursors at 10 / 30 and 20
// / 30.
void CFindShapesSelectTemplates::SetCursors()
{
    // At least 1, to avoid dividing by zero for a spike matrix with a single column or none.
    const float last = float(std::max<int>(int(State().m_Spikes.GetNumCols()) - 1, 1));
    m_pScope->SetCursorPos(0, float(-State().m_PreTrig) / last);
    m_pScope->SetCursorPos(1, float(m_SpanStart) / last);
    m_pScope->SetCursorPos(2, float(m_SpanStart + m_SpanCount - 1) / last);
}

// Redraws what depends on the assignment of spikes, after a new threshold or span. The assignment
// itself must be finished before this is called.
void CFindShapesSelectTemplates::UpdateTemplateDisplays()
{
    const int t = Primary();
    // The mixed flag is brought up to date first, because the tick box, the counts and the note
    // below all read it.
    m_pFitter->UpdateMixed(t);
    m_pMixed->setChecked(State().m_Clusters[std::size_t(t)].m_bMixedTmpl);
    ShowCounts();
    DrawClusterSpikes();
    DrawTemplates();
    ColourPCPoints();
    FillErrorHistogram();
    ShowTemplateFreq();
}

// The primary template's column of the error matrix, with the share of errors at or beyond the
// histogram's x maximum and the threshold cursor.
void CFindShapesSelectTemplates::FillErrorHistogram()
{
    const CSharedFloatMatrix& e = m_pFitter->Errors();
    const int t = Primary();
    // The matrix may have no column for this template, and reading one would go out of bounds.
    if (std::uint32_t(t) >= e.GetNumCols()) return;
    const cCluster& c = State().m_Clusters[std::size_t(t)];
    // Set before the loop, which counts the errors at or beyond this maximum.
    m_pHist->SetXMax(c.m_dHistMaxX);
    std::vector<float> column(e.GetNumRows());
    int beyond = 0;
    for (std::uint32_t i = 0; i < e.GetNumRows(); ++i) {
        column[i] = e.At(i, std::uint32_t(t));
        if (double(column[i]) >= m_pHist->GetXMax()) ++beyond;
    }
    m_pHist->SetData(column);
    m_pHist->AutoScaleY();
    // The caption tells how much lies outside the plot: 25 of 200 errors at or beyond the maximum
    // read "12.5%->".
    m_pHist->SetCaption(
        QString::asprintf("%.1f%%->", column.empty() ? 0.0 : 100.0 * double(beyond) / double(column.size())));
    // The old cursor is removed first, leaving one, at the threshold now in force.
    m_pHist->ResetCursors();
    m_pHist->AddVertCursor(double(c.m_fErrThresh), RGB(255, 0, 0), PS_SOLID, 1, true);
    m_pHist->update();
}

void CFindShapesSelectTemplates::OnHistLineDragged(int index)
{
    // Cursors are numbered from 1 in the signal and from 0 in GetVertCursorPos.
    if (!m_pFitter || index < 1 || index > m_pHist->GetNumVertCursors()) return;
    const float ratio = float(m_pHist->GetVertCursorPos(index - 1));
    // A cursor dragged to the left of zero counts as 0, since a variance ratio cannot be negative.
    if (std::fabs(ratio - m_Ratio) >= 1e-7f) ApplyThreshold(std::max(ratio, 0.0f));
}

// The user changed the histogram's x range: the template keeps its maximum.
void CFindShapesSelectTemplates::OnFeedHistogram()
{
    // The maximum is stored per template, so FillErrorHistogram can restore it when the user
    // returns to this one. Redrawing also renews the share of errors beyond it.
    if (!m_pFitter || State().m_Clusters.empty()) return;
    State().m_Clusters[std::size_t(Primary())].m_dHistMaxX = m_pHist->GetXMax();
    FillErrorHistogram();
}

// Instantaneous frequency (Hz) against time (ms) of the spikes fitting the primary template.
void CFindShapesSelectTemplates::ShowTemplateFreq()
{
    const CSpikeSorter& s = State();
    m_pFreqGraph->RemoveAllSeries();
    // The axis covers the whole analysed time and not just the spikes found, so graphs of
    // different templates can be compared by eye.
    m_pFreqGraph->SetXMin(s.m_AnalStartMs);
    m_pFreqGraph->SetXMax(s.m_AnalEndMs);
    m_FreqX.clear();
    m_FreqY.clear();
    const int t = Primary();
    const std::vector<int>& fit = m_pFitter->Fit();
    const double dt = Doc().GetSampleInterval();
    std::vector<int> pos;
    // m_SpikePos holds sample numbers in the order of the spike rows, so the same index serves
    // both lists. The second bound stops at the shorter one.
    for (std::size_t i = 0; i < fit.size() && i < s.m_SpikePos.size(); ++i)
        if (fit[i] == t) pos.push_back(s.m_SpikePos[i]);
    // At least three spikes are needed; with fewer the graph stays empty.
    if (pos.size() > 2)
        for (std::size_t k = 1; k < pos.size(); ++k) {
            m_FreqX.push_back(pos[k] * dt);
            // Samples times ms per sample give the interval in ms, and 1000 turns it into Hz:
            // positions 100 and 600 at 0.1 ms are 50 ms apart, or 20 Hz. The value is plotted at
            // the later spike of the pair. Two equal positions give infinity, which the range fit
            // passes over.
            m_FreqY.push_back(1000.0 / (double(pos[k] - pos[k - 1]) * dt));
        }
    if (!m_FreqX.empty())
        m_pFreqGraph->AddSeriesDouble(m_FreqX.data(), m_FreqY.data(), int(m_FreqX.size()), nullptr, RGB(0, 0, 0), 1, 1,
                                      3, 0, nullptr, 0, true, false);
    OnBnClickedFitFreq();
}

// y from 0 to the first of 20, 40, 75, 150 Hz above the largest frequency; auto-scaled beyond.
void CFindShapesSelectTemplates::OnBnClickedFitFreq()
{
    double top = 0.0;
    for (double f : m_FreqY)
        if (std::isfinite(f)) top = std::max(top, f);
    const double steps[4] = {20.0, 40.0, 75.0, 150.0};
    double ymax = 0.0;
    // The step must be strictly larger, so that the highest point does not sit on the edge: 20 Hz
    // selects 40, and an empty graph selects 20. At 150 Hz or more no step fits and ymax stays 0.
    for (double v : steps)
        if (v > top) {
            ymax = v;
            break;
        }
    if (ymax == 0.0) {
        m_pFreqGraph->SetAutoScaleY(1);
    } else {
        m_pFreqGraph->SetAutoScaleY(0);
        m_pFreqGraph->SetYMin(0.0);
        m_pFreqGraph->SetYMax(ymax);
    }
    m_pFreqGraph->update();
}

// The threshold in its box (the value its arrows step from); one beyond the box's range only as text.
void CFindShapesSelectTemplates::ShowThreshold(float ratio)
{
    // A threshold worked out from a probability can lie outside the edit's range. Writing it as
    // text shows it without handing the edit a value it does not allow.
    if (ratio >= m_pThreshEdit->GetFloatMin() && ratio <= m_pThreshEdit->GetFloatMax())
        m_pThreshEdit->SetFloatValue(ratio, false);
    else
        m_pThreshEdit->setText(QString::asprintf("%.1f", double(ratio)));
}

// Common path for a threshold from the edit, the histogram cursor or a probability. The fitter
// applies it to the current template and returns the matching probability, and then both boxes and
// the displays are brought into line.
void CFindShapesSelectTemplates::ApplyThreshold(float ratio)
{
    // m_Ratio is set before the boxes are written, because the handlers compare with it to tell a
    // new value from the one in force.
    m_Ratio = ratio;
    const double p = m_pFitter->ApplyThreshold(Primary(), ratio);
    ShowThreshold(ratio);
    m_pProbEdit->setText(QString::number(p, 'g', 4));
    UpdateTemplateDisplays();
}

void CFindShapesSelectTemplates::OnThresholdEdited()
{
    bool ok = false;
    const float r = m_pThreshEdit->text().toFloat(&ok);
    if (!ok || r < 0.0f || r > 1000000.0f) {
        Host().MessageBox("Please enter a number between 0 and 1000000.", MB_ICONEXCLAMATION);
        ShowSpanAndThreshold();   // the values in force
        return;
    }
    if (std::fabs(r - m_Ratio) >= 1e-7f) ApplyThreshold(r);
}

// Writes the values in force into the four boxes, also to undo refused input. With a pre-trigger
// of -15 at 0.1 ms per sample, column 10 shows as -0.5 ms, and 11 samples show as 1 ms.
void CFindShapesSelectTemplates::ShowSpanAndThreshold()
{
    const double dt = Doc().GetSampleInterval();
    m_pStartEdit->setText(QString::number((m_SpanStart + State().m_PreTrig) * dt, 'g', 6));
    m_pDurationEdit->setText(QString::number((m_SpanCount - 1) * dt, 'g', 6));
    ShowThreshold(m_Ratio);
    // The probability depends on the number of samples as well as on the ratio, so it changes with
    // the span even if the threshold does not.
    m_pProbEdit->setText(QString::number(ProbabilityOfThreshold(m_Ratio, m_SpanCount), 'g', 4));
}

void CFindShapesSelectTemplates::OnProbabilityEdited()
{
    bool ok = false;
    const double p = m_pProbEdit->text().toDouble(&ok);
    // 0 and 1 themselves are refused, as the probability must lie strictly between them.
    if (!ok || p <= 0.0 || p >= 1.0) {
        Host().MessageBox("Please enter a probability between 0 and 1.", MB_ICONEXCLAMATION);
        ShowSpanAndThreshold();   // the values in force
        return;
    }
    // The edit shows 4 significant digits of a probability that may be far below 1e-9: unchanged
    // when it still reads the same to those digits.
    const double shown = ProbabilityOfThreshold(m_Ratio, m_SpanCount);
    // The tolerance is relative to suit tiny values: for 1.2343e-12, shown as 1.234e-12, the
    // difference of 3e-16 is below the allowed 6e-16. A fixed tolerance would treat such
    // probabilities as equal.
    if (std::fabs(p - shown) <= 5e-4 * shown) return;
    // The probability is converted to a ratio and applied as one, after which its box shows the
    // value that belongs to that ratio.
    ApplyThreshold(ThresholdForProbability(p, m_SpanCount));
}

// Handles both span edits, for typed times as well as for dragged cursors, since OnVCursorChanged
// writes its times into the same boxes.
void CFindShapesSelectTemplates::OnSpanEdited(bool start)
{
    bool ok = false;
    const double ms = (start ? m_pStartEdit : m_pDurationEdit)->text().toDouble(&ok);
    if (!ok) {
        Host().MessageBox("Please enter a number.", MB_ICONEXCLAMATION);
        ShowSpanAndThreshold();   // the values in force
        return;
    }
    const int last = int(State().m_Spikes.GetNumCols()) - 1;
    int s = m_SpanStart, n = m_SpanCount;
    // A typed start is a time relative to the event and becomes a column by subtracting the
    // pre-trigger: -0.5 ms at 0.1 ms per sample is -5 - (-15) = 10. A duration of 1 ms becomes 11
    // samples. The clamping functions then keep the span within its limits.
    if (start)
        ClampSpanStart(Doc().TimeToSample(ms) - State().m_PreTrig, s + n, s, n);
    else
        n = ClampSpanCount(s, Doc().TimeToSample(ms) + 1, last);
    // No change in samples, so the costly new fit is skipped. This is also the usual way out when
    // an edit merely loses the focus.
    if (s == m_SpanStart && n == m_SpanCount) return;
    cCluster& c = State().m_Clusters[std::size_t(Primary())];
    c.m_iTmplStartRelDisp = s;
    c.m_nTmplSamp = n;
    // The order matters: the errors of this template depend on its span and must be renewed before
    // the spikes are assigned by them.
    m_pFitter->CalcSpikeErrors(Primary());
    m_pFitter->AssignSpikesToTemplates();
    // Reloads the page's copy of the span and the boxes from the cluster. UpdateTemplateDisplays
    // follows because it also renews the mixed flag.
    OnClusterIDChanged(true);
    UpdateTemplateDisplays();
}

// Turns a cursor position into a time, writes it into the matching edit and runs that edit's
// handler, so a drag obeys the same limits as typing.
void CFindShapesSelectTemplates::OnVCursorChanged(int index)
{
    const int last = int(State().m_Spikes.GetNumCols()) - 1;
    const double dt = Doc().GetSampleInterval();
    // Indexes 1 and 2 are the ends of the span. Cursor 0 marks the event and changes nothing here;
    // SetCursors puts it back.
    if (index == 1) {
        const int col = int(std::lround(m_pScope->GetCursorPos(1) * float(last)));
        m_pStartEdit->setText(QString::number((col + State().m_PreTrig) * dt, 'g', 6));
        OnSpanEdited(true);
    } else if (index == 2) {
        const int end = int(std::lround(m_pScope->GetCursorPos(2) * float(last)));
        // The edit shows one interval fewer than the number of samples: an end at column 20 with a
        // start at 10 is 1 ms at 0.1 ms per sample, which OnSpanEdited turns into 11 samples.
        m_pDurationEdit->setText(QString::number((end - m_SpanStart) * dt, 'g', 6));
        OnSpanEdited(false);
    }
    // Puts the cursors on whole samples and on the span that was accepted, which may differ from
    // where the mouse let go.
    SetCursors();
}

void CFindShapesSelectTemplates::DrawClusterSpikes()
{
    // Cleared before the test for clusters, so that no old spikes remain when there are none.
    m_pScope->ClearDisplay();
    const CSpikeSorter& s = State();
    if (s.m_Clusters.empty()) return;
    const int t = Primary();
    const std::uint32_t cols = s.m_Spikes.GetNumCols();
    const QPen own = PenOf(RGB(0x78, 0x78, 0x78), 1), ownMiss = PenOf(RGB(0xC8, 0xC8, 0xC8), 1),
               other = PenOf(RGB(0, 0, 0), 1);
    const std::vector<int>&home = m_pFitter->Home(), &fit = m_pFitter->Fit();
    for (std::uint32_t i = 0; i < s.m_Spikes.GetNumRows(); ++i) {
        // A null pen stands for a spike that neither came from this cluster nor fits its template;
        // it is not drawn.
        const QPen* pen = home[i] == t ? (fit[i] == t ? &own : &ownMiss) : (fit[i] == t ? &other : nullptr);
        if (pen) m_pScope->DrawSweep(s.m_Spikes.GetElementPtr(i, 0), cols, 0, pen);
    }
    const QPen tmpl = PenOf(ClusterColour(t), 2);
    // The full template covers more than the span used for the errors, so its shape can be judged
    // outside the cursors too.
    const std::valarray<float>& full = s.m_Clusters[std::size_t(t)].m_vfFullTmpl;
    m_pScope->DrawSweep(std::begin(full), unsigned(full.size()), 0, &tmpl);
    QPen noise(QColor(0, 255, 0), 1, Qt::DashLine);
    // A sweep of two equal values makes a horizontal line at the mean noise level.
    m_pScope->DrawSweep(std::vector<float>{s.m_NoiseMean, s.m_NoiseMean}, 0, &noise);
}

void CFindShapesSelectTemplates::DrawTemplates()
{
    m_pTemplates->ClearDisplay();
    const CSpikeSorter& s = State();
    const QPen grey = PenOf(RGB(0xA0, 0xA0, 0xA0), 1);
    // First pass in grey for all templates; the selected ones are drawn over it below.
    for (const cCluster& c : s.m_Clusters)
        m_pTemplates->DrawSweep(std::begin(c.m_vfFullTmpl), unsigned(c.m_vfFullTmpl.size()), 0, &grey);
    const int T = int(s.m_Clusters.size());
    const int K = m_pCompareID->GetValue() - 1, P = Primary();
    // The comparison template comes first and the primary last, so the primary stays on top where
    // they cross. With comparison id 0, K is -1 and is skipped.
    for (int k : {K, P}) {
        if (k < 0 || k >= T) continue;
        const QPen pen = PenOf(ClusterColour(k), 2);
        const std::valarray<float>& f = s.m_Clusters[std::size_t(k)].m_vfFullTmpl;
        m_pTemplates->DrawSweep(std::begin(f), unsigned(f.size()), 0, &pen);
    }
    m_pTemplates->DrawSweep(std::vector<float>{s.m_PeakThresh, s.m_PeakThresh}, 0, nullptr);
}

// Colours each spike by its home cluster and the template it fits. Points start light grey and
// later tests override earlier ones, so the primary template takes precedence over the comparison
// cluster.
void CFindShapesSelectTemplates::ColourPCPoints()
{
    const int P = Primary(), K = m_pCompareID->GetValue() - 1;
    const std::vector<int>&home = m_pFitter->Home(), &fit = m_pFitter->Fit();
    for (std::size_t i = 0; i < m_Colours.size() && i < home.size(); ++i) {
        COLORREF c = RGB(0xC8, 0xC8, 0xC8);
        // Only provisional: a spike of the comparison cluster that fits the primary template turns
        // black below, which shows where the two overlap.
        if (K >= 0 && home[i] == K) c = ClusterColour(K);
        if (fit[i] == P && home[i] == P)
            c = ClusterColour(P);
        else if (home[i] == P)
            c = RGB(0x6E, 0x6E, 0x6E);
        else if (fit[i] == P)
            c = RGB(0, 0, 0);
        m_Colours[i] = c;
        // "Sel IDs only": the spikes of neither selected cluster that do not fit the primary are hidden.
        m_Visible[i] = m_pSelIdsOnly->isChecked() && home[i] != P && fit[i] != P && (K < 0 || home[i] != K) ? 0 : 1;
    }
    m_pGraph->SetPoints(int(m_Colours.size()), m_Points.data(), m_Colours.data(), m_Visible.data());
}

void CFindShapesSelectTemplates::OnBnClickedMerge()
{
    // The comparison id is passed as an index, so 0 (none) becomes -1. A text in return is the
    // reason for the refusal, and the page is then left as it is.
    const std::string refused = m_pFitter->Merge(Primary(), m_pCompareID->GetValue() - 1);
    if (!refused.empty()) {
        Host().MessageBox(refused, MB_ICONWARNING);
        return;
    }
    // A merge changes the number of templates and their ids, so limits, difference list and
    // displays are all renewed, starting again at template 1.
    AfterTemplatesBuilt();
}

void CFindShapesSelectTemplates::OnBnClickedSave()
{
    FileDialogSpec spec;
    spec.title = "Save wizard configuration file";
    spec.filter = "config (*.skmr-cfg)|*.skmr-cfg||";
    spec.defaultExt = "skmr-cfg";
    spec.initialName = "SpikeSort";
    const auto path = Host().ChooseSaveFile(spec);
    if (!path) return;
    const CSpikeSorter& s = State();
    try {
        // Window start and sample count are stored with the templates, because Load on the first
        // page compares them with its own window and reads the spikes again if they differ.
        WriteTemplateFile(*path, s.m_PcaStart, s.m_PcaCount, s.m_PreTrig, int(s.m_Spikes.GetNumCols()), s.m_Clusters,
                          m_pFitter->FittedMeans());
    } catch (const std::exception& e) {
        Host().MessageBox(std::string("Couldn't open file\n") + e.what(), MB_ICONEXCLAMATION);
    }
}

// Writes the sorted events straight from the templates, without the mixture step. Returns false,
// with nothing written, if the destination channel is refused.
bool CFindShapesSelectTemplates::WriteTemplateEvents()
{
    CSpikeSorter& s = State();
    if (const std::string why = CheckDestinationChannels(s.m_DestChan, 1); !why.empty()) {
        Host().MessageBox(why, MB_ICONEXCLAMATION);
        return false;
    }
    s.m_TemplateOfSpike = m_pFitter->BuildFinalAssignment();
    int F = 0;
    // F ends up one above the highest template index in use, which makes it a colour index of its
    // own for unassigned spikes: assignments 0, 2 and -1 give F = 3. If no spike is assigned it is
    // 0.
    for (int f : s.m_TemplateOfSpike) F = std::max(F, f + 1);
    std::vector<COLORREF> colours(s.m_TemplateOfSpike.size());
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = ClusterColour(s.m_TemplateOfSpike[i] >= 0 ? s.m_TemplateOfSpike[i] : F);
    WriteSortedEvents(m_pSheet, colours, s.m_PcScores, nullptr);
    return true;
}

// Gate to the mixture page: asks its questions, hands the accepted templates over to the sorter's
// state and builds the mixture library. Returning false keeps the wizard from moving on.
bool CFindShapesSelectTemplates::validatePage()
{
    CSpikeSorter& s = State();
    if (!m_pFitter) return false;
    const int ok = m_pFitter->CountAcceptableTemplates();
    if (ok < 2) {
        ShowMixedNote(true);   // which templates are not acceptable, and what to change
        Host().MessageBox("You have fewer than 2 acceptable clusters, no point in looking at mixtures.",
                          MB_ICONWARNING);
        return false;
    }
    // One channel more than there are acceptable templates is needed. With 3 of them and
    // destination 5, channels 5 to 8 are checked here and in the loop below.
    if (const std::string why = CheckDestinationChannels(s.m_DestChan, ok + 1); !why.empty()) {
        Host().MessageBox(why, MB_ICONEXCLAMATION);
        return false;
    }
    for (int c = s.m_DestChan; c <= s.m_DestChan + ok; ++c)
        if (Doc().GetNumEvents(c) > 0) {
            if (Host().MessageBox("You will overwrite an event channel that already contains events. Continue?",
                                  MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
            // One question covers the whole range, so the search stops at the first channel with
            // events.
            break;
        }
    s.m_SpikeError = m_pFitter->SpikeError();
    // The accepted templates are handed over with the spikes assigned to them and the part of each
    // spike to be matched, which the library and the next page take from the state.
    const cTemplateHandOver h = HandOverTemplates(*m_pFitter, s.m_Spikes, s.m_Clusters);
    s.m_TemplateOfSpike = h.templateOfSpike;
    s.m_MatchStart = h.matchStart;
    s.m_MatchLen = h.matchLen;
    // Set before the build and tested after it: if it is still set, the library was not completed,
    // whichever way the build ended.
    s.m_bBusy = true;
    try {
        // The progress display is owned inside the try block, so it is already gone when one of
        // the handlers opens its message box.
        std::unique_ptr<IProgress> progress = Host().BeginProgress("Building mixture library", true);
        s.BuildMixtureLibrary(progress.get());
    } catch (const CMixtureCancelled& e) {
        Host().MessageBox(e.what(), MB_ICONSTOP);
    } catch (const std::bad_alloc&) {
        Host().MessageBox(kMixtureMemoryText, MB_ICONSTOP);
    }
    if (s.m_bBusy) {
        // No usable library: back to the page before (the PCA page), from which the templates are
        // built again.
        m_pSheet->back();
        // back() has already changed the page, and false stops the Next under way from moving
        // forward again.
        return false;
    }
    return true;
}
