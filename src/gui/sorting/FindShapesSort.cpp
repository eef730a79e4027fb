// The sorter's "Unassign Spikes" and "Assign Spikes" pages.
#include "sorting/FindShapesSort.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QRadioButton>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <cmath>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "graphs/ClusterColours.h"
#include "graphs/XYGraph.h"
#include "kit/EditEnter.h"
#include "kit/IntEdit.h"
#include "kit/TypedEntry.h"
#include "platform/Host.h"
#include "scopes/Scope.h"
#include "view/Skelmora.h"

namespace {

// The edit is a child of the given parent, so Qt deletes it with the page and no caller has to.
QLineEdit* SortReadOnly(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

// COLORREF packs its channels with red in the lowest byte, whereas QColor takes them separately,
// so the value is taken apart here and not passed on whole.
QPen SortPen(COLORREF c, int width)
{
    return QPen(QColor(GetRValue(c), GetGValue(c), GetBValue(c)), width);
}

const char* const kAllAssignedText = "All events have been assigned. Finish or Cancel";

// The fit list's lines are tab-separated fields, drawn in columns.
class CSortFitListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The style first draws the item with its text emptied, which gives the background and the
    // selection bar. The fields are then drawn over it in the palette's colour for the selected or
    // normal state.
    void paint(QPainter* dc, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString text = o.text;
        o.text.clear();
        (o.widget ? o.widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, dc, o.widget);
        dc->save();
        dc->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QStringList fields = text.split(QLatin1Char('\t'));
        // A column is as wide as seven digits of the current font. Field k starts at 4 + k * step
        // pixels, so with a step of 49 the third field starts at 102. A field wider than a step
        // would run into the next one.
        const int step = o.fontMetrics.horizontalAdvance(QStringLiteral("0000000"));
        for (int k = 0; k < fields.size(); ++k)
            dc->drawText(o.rect.adjusted(4 + k * step, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, fields[k]);
        dc->restore();
    }
};

// An item of the template colour list: its number at the left, the right half in its colour.
void PaintColourItem(QPainter* dc, QRect r, const QString& number, COLORREF c, const QPalette& pal)
{
    r.adjust(1, 1, -1, -1);
    dc->save();
    dc->setPen(pal.color(QPalette::Text));
    dc->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, number);
    // The right part takes the odd pixel, so that the colour reaches the edge: an inner width of
    // 69 leaves 34 pixels for the number and fills 35.
    dc->fillRect(QRect(r.left() + r.width() / 2, r.top(), r.width() - r.width() / 2, r.height()),
                 QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    dc->restore();
}

class CColourItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The number comes from the item's display text and the colour from its UserRole data, both
    // stored by CTemplateColourCombo::Fill.
    void paint(QPainter* dc, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (option.state & QStyle::State_Selected) dc->fillRect(option.rect, option.palette.highlight());
        PaintColourItem(dc, option.rect, index.data(Qt::DisplayRole).toString(),
                        COLORREF(index.data(Qt::UserRole).toUInt()), option.palette);
    }
};

}   // namespace

CTemplateColourCombo::CTemplateColourCombo(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new CColourItemDelegate(this));
    setMinimumWidth(70);
}

// Refills the list with one item per template, numbered from 1 though the colours are looked up
// from 0. Signals are blocked so that clearing and refilling do not look like a choice by the
// user. With no templates the list stays empty and without a current item.
void CTemplateColourCombo::Fill(int templates)
{
    const QSignalBlocker block(this);
    clear();
    for (int t = 0; t < templates; ++t) addItem(QString::number(t + 1), QVariant(uint(ClusterColour(t))));
    if (count() > 0) setCurrentIndex(0);
}

COLORREF CTemplateColourCombo::ItemColour(int i) const
{
    return COLORREF(itemData(i, Qt::UserRole).toUInt());
}

// The style draws the frame and arrow, and PaintColourItem fills the edit field, so the closed box
// looks like the items of its list. An empty combo stops after the frame, as there is no item to
// take a colour from.
void CTemplateColourCombo::paintEvent(QPaintEvent*)
{
    QStylePainter dc(this);
    QStyleOptionComboBox o;
    initStyleOption(&o);
    o.currentText.clear();
    dc.drawComplexControl(QStyle::CC_ComboBox, o);
    if (currentIndex() < 0) return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, this);
    PaintColourItem(&dc, field, currentText(), ItemColour(currentIndex()), palette());
}

// ---- What both pages share ----

CFindShapesSortPage::CFindShapesSortPage(CFindShapes* sheet) : CFindShapesPage(sheet)
{
    auto* top = new QVBoxLayout(this);
    m_pGrid = new QGridLayout;
    top->addLayout(m_pGrid);
    m_pButtons = new QHBoxLayout;
    top->addLayout(m_pButtons);
    // These shared edits are only created here. Each derived page puts them into the grid with
    // AddCell, because the two pages arrange them differently.
    m_pNumTmpls = SortReadOnly(this);
    m_pTotalEvent = SortReadOnly(this);
    m_pCount = SortReadOnly(this);
    m_pMixed = SortReadOnly(this);
    m_pTotalMix = SortReadOnly(this);
    m_pUnass = SortReadOnly(this);
    m_pRawID = SortReadOnly(this);
    m_pMaxFreq = new CEditEnter(this);
    m_pMaxFreq->setToolTip(tr("Show/set the maximum allowed frequency."));
    m_pCentreView = new QCheckBox(tr("centre view"), this);
    m_pCentreView->setChecked(true);
    m_pFitList = new QListWidget(this);
    m_pFitList->setMaximumHeight(70);
    m_pFitList->setMinimumWidth(400);
    m_pFitList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pFitList->setItemDelegate(new CSortFitListDelegate(m_pFitList));
    m_pColours = new CTemplateColourCombo(this);
    m_pFit = new QPushButton(tr("Fit"), this);
    m_pExpand = new QPushButton(tr("<>"), this);
    m_pCompress = new QPushButton(tr("><"), this);
    auto* views = new QHBoxLayout;
    top->addLayout(views, 1);
    m_pScope = new CScope(this);
    m_pGraph = new CXYGraph(this);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pScope, m_pGraph}) {
        w->setMinimumSize(300, 260);
        views->addWidget(w, 1);
    }
    m_pGraph->SetXLabel(QStringLiteral("time"));
    m_pGraph->SetYLabel(QStringLiteral("freq"));
    m_pGraph->SetAutoScaleX(0, 0);
    m_pGraph->SetAutoScaleY(0);
    // Series 0 is the frequency points, which ShowFreqGraph adds before anything else. The click
    // handlers of both pages also refuse a hit on another series, so the points must stay first.
    m_pGraph->SetHitTestSeries(0);
    connect(m_pFit, &QPushButton::clicked, this, [this] { OnFitGraph(); });
    // Expand and compress keep the view's centre.
    auto zoom = [this](bool expand) {
        // The focus setting is changed for this one call only. The former value is put back
        // afterwards, so that later expanding and compressing from elsewhere behaves as before.
        const int keep = ExpandContractFocus;
        ExpandContractFocus = 0;
        if (expand)
            m_pSheet->View()->OnExpand();
        else
            m_pSheet->View()->OnCompress();
        ExpandContractFocus = keep;
    };
    connect(m_pExpand, &QPushButton::clicked, this, [zoom] { zoom(true); });
    connect(m_pCompress, &QPushButton::clicked, this, [zoom] { zoom(false); });
    auto* traceRow = new QHBoxLayout;
    top->addLayout(traceRow);
    // The buttons are made with empty handlers, since the page connects its own below: a click
    // here has to act on the page's scope and on the view together.
    m_TraceButtons = AddSorterTraceButtons(this, traceRow, {}, [] {});
    traceRow->addStretch(1);
    for (int i = 0; i < 4; ++i)
        connect(m_TraceButtons[std::size_t(i)], &QPushButton::clicked, this, [this, i] {
            // Both scope traces move alike, because the spike and its reference are drawn in trace
            // 0 and the composing templates and their sum in trace 1. Moving one alone would spoil
            // the comparison between them.
            for (int trace : {0, 1}) {
                switch (i) {
                case 0: m_pScope->TraceUp(trace); break;
                case 1: m_pScope->TraceDown(trace); break;
                case 2: m_pScope->TraceInc(trace); break;
                default: m_pScope->TraceDec(trace); break;
                }
            }
            ApplyTraceButtonToView(i);
            KeepScopeRange(m_pScope, State().m_Trace);
            emit m_pScope->NeedData();
        });
}

// Repeats a scope button in the main view, on the trace being sorted. The axis is selected just
// for the call and its former selection is then restored, so the user's choice of axes is kept.
// Without a view, or with a trace number outside the document, nothing happens.
void CFindShapesSortPage::ApplyTraceButtonToView(int button)
{
    CSkelmora* v = m_pSheet->View();
    const int t = State().m_Trace;
    if (!v || t < 0 || t >= Doc().GetNumTraces()) return;
    const bool was = v->IsTraceAxisSelected(t);
    v->SelectTraceAxis(t, true);
    switch (button) {
    case 0: v->MoveTraceUp(t); break;
    case 1: v->MoveTraceDown(t); break;
    case 2: v->IncreaseTraceGain(t); break;
    default: v->DecreaseTraceGain(t); break;
    }
    v->SelectTraceAxis(t, was);
}

// A cell is a label and a widget side by side, so each logical column takes two grid columns: col
// 3 puts its label in grid column 6 and its widget in 7. A null label leaves the label's place
// empty, as for the radio buttons.
void CFindShapesSortPage::AddCell(int row, int col, const char* label, QWidget* w)
{
    if (label) m_pGrid->addWidget(new QLabel(tr(label), this), row, 2 * col);
    m_pGrid->addWidget(w, row, 2 * col + 1);
}

// The widget spans to the right edge of the grid. With the label above, the cell takes two rows,
// row and row + 1, so the next row must be left free by the caller.
void CFindShapesSortPage::AddWideCell(int row, const char* label, QWidget* w, bool above)
{
    if (above) {
        m_pGrid->addWidget(new QLabel(tr(label), this), row, 0, 1, -1);
        m_pGrid->addWidget(w, row + 1, 0, 1, -1);
    } else {
        m_pGrid->addWidget(new QLabel(tr(label), this), row, 0);
        m_pGrid->addWidget(w, row, 1, 1, -1);
    }
}

// Creates the trend controls, which start alike on both pages except for the confidence limits
// given by the caller. They fill rows 2 and 3 from fixed places, so a page must keep its own cells
// out of these: row 2 is free only in columns 0 and 1.
void CFindShapesSortPage::AddTrendControls(int confLimits)
{
    m_pPolynomial = new QRadioButton(tr("polynomial"), this);
    m_pSmooth = new QRadioButton(tr("smooth"), this);
    m_pPolynomial->setChecked(true);
    // Each entry holds the address of a member pointer, so that the loop can store the new edit in
    // the page. The numbers stand in the order of CIntEdit::Init: value, maximum, minimum.
    const struct {
        CIntEdit** edit;
        const char* label;
        int value, max, min;
    } trendEdits[] = {{&m_pHalfWindow, "half-window", 30, 9999, 3},
                      {&m_pRobustIter, "robust iter 0=non-robust", 2, 9999, 0},
                      {&m_pOutlierThresh, "fit outlier thresh", 6, 20, 2},
                      {&m_pConfLimits, "confidence limits (*MAD)", confLimits, 20, 2},
                      {&m_pDegree, "degree", 2, 5, 1}};
    // Counting starts at 2 and wraps at 5: half-window, robust iter and outlier thresh land in row
    // 2, columns 2 to 4; confidence limits and degree, at counts 5 and 6, land in row 3, columns 0
    // and 1. The radio buttons follow in columns 2 and 3.
    int col = 2;
    for (const auto& e : trendEdits) {
        *e.edit = new CIntEdit(this);
        (*e.edit)->Init(e.value, e.max, e.min);
        AddCell(col < 5 ? 2 : 3, col < 5 ? col : col - 5, e.label, *e.edit);
        ++col;
    }
    AddCell(3, 2, nullptr, m_pPolynomial);
    AddCell(3, 3, nullptr, m_pSmooth);
}

// Time runs over the analysed stretch. The frequency range of 0 to 75 is only a start, as
// ShowFreqGraph ends by fitting it to the data.
void CFindShapesSortPage::OnSetScopeRange()
{
    const CSpikeSorter& s = State();
    ShowScopeRange(m_pScope, s.m_Trace, 2);
    m_pGraph->SetAxes(s.m_AnalStartMs, s.m_AnalEndMs, 0.0, 75.0, QStringLiteral("time"), QStringLiteral("freq"));
}

// Draws the spike in blue over its reference in red. The reference is the library point named by
// m, or the template t itself if m names none, or a flat line at the noise mean if t is no
// template either. Only the library and entry of m are used. A spike number out of range leaves
// the scope empty.
void CFindShapesSortPage::DrawSpikeAndReference(int spike, const cSpikeMatch& m, int t)
{
    m_pScope->ClearDisplay();
    m_pScope->RemoveAllCursors();
    const CSpikeSorter& s = State();
    if (spike < 0 || std::uint32_t(spike) >= s.m_Spikes.GetNumRows()) return;
    const int cols = int(s.m_Spikes.GetNumCols()), W = s.m_MatchStart, L = s.m_MatchLen;
    // The reference spans the whole spike and lies at the noise mean wherever the template has no
    // samples, so both sweeps have the same length and share one time scale.
    std::vector<float> ref(std::size_t(cols), s.m_NoiseMean);
    if (m.library >= 0) {
        const std::valarray<float> p = s.m_Library.GetLibraryPoint(m.library, m.entry);
        for (int j = 0; j < L && W + j < cols; ++j) ref[std::size_t(W + j)] = p[std::size_t(j)];
    } else if (t >= 0 && t < int(s.m_Clusters.size())) {
        const cCluster& c = s.m_Clusters[std::size_t(t)];
        for (int j = c.m_iTmplStartRelDisp; j < c.m_iTmplStartRelDisp + c.m_nTmplSamp && j < cols; ++j)
            ref[std::size_t(j)] = c.m_vfFullTmpl[std::size_t(j)];
    }
    const QPen red = SortPen(RGB(255, 0, 0), 1), blue = SortPen(RGB(0, 0, 255), 1);
    m_pScope->DrawSweep(ref, 0, &red);
    m_pScope->DrawSweep(s.m_Spikes.GetElementPtr(std::uint32_t(spike), 0), unsigned(cols), 0, &blue);
    // The compared window.
    const float last = float(std::max(cols - 1, 1));
    // A library point is compared over the sorter's match window, but a template by itself over
    // its own start and length, so the cursors follow whichever reference was drawn above.
    int from = W, to = W + L;
    if (m.library < 0 && t >= 0 && t < int(s.m_Clusters.size())) {
        from = s.m_Clusters[std::size_t(t)].m_iTmplStartRelDisp;
        to = from + s.m_Clusters[std::size_t(t)].m_nTmplSamp;
    }
    // Cursor positions are fractions of the sweep. With 65 samples the last index is 64, so a
    // window starting at sample 16 gets its cursor at 0.25. The maximum with 1 above prevents a
    // division by zero for a spike of one sample.
    m_pScope->AddCursor(float(from) / last, RGB(0, 0, 0), PS_SOLID, 1, false, true);
    m_pScope->AddCursor(float(to) / last, RGB(0, 0, 0), PS_SOLID, 1, false, true);
    if (m.library < 0) return;
    // The composing templates at their shifts and their sum.
    const cMixtureEntry& e = s.m_Library.Entries(m.library)[std::size_t(m.entry)];
    std::vector<float> sum(std::size_t(cols), s.m_NoiseMean);
    // These offsets turn a sweep position into a template sample, at = j - W + offset. With W =
    // 16, f[0] = 20 and f[6] = 3 the first two offsets are 4 and 1, so the first template's sample
    // 0 is drawn at position 12 and the second's at 15, three samples later.
    const int d = e.f[0] - W;
    const int offsets[3] = {d, d - e.f[6], d - e.f[7]};
    for (int k = 0; k < 3; ++k) {
        const int tmpl = e.f[std::size_t(8 + k)];
        // f[8] to f[10] are the template numbers of the up to three components. For the second and
        // third, a negative shift in f[6] or f[7] also means that the component is absent.
        if (tmpl < 0 || tmpl >= int(s.m_Clusters.size()) || (k > 0 && e.f[std::size_t(5 + k)] < 0)) continue;
        // The array is read from 0 to L - 1, so it must hold at least as many samples as the match
        // window.
        const std::valarray<float> z = s.GetZeroedTemplate(tmpl);
        std::vector<float> comp(std::size_t(cols), s.m_NoiseMean);
        for (int j = 0; j < cols; ++j) {
            const int at = j - W + offsets[k];
            if (at >= 0 && at < L) comp[std::size_t(j)] += z[std::size_t(at)];
            // The noise mean is taken off each component before adding, so the sum contains it
            // once. With a mean of 2 and components at 7 and 5, the sum is 2 + 5 + 3 = 10.
            sum[std::size_t(j)] += comp[std::size_t(j)] - s.m_NoiseMean;
        }
        const QPen pen = SortPen(ClusterColour(tmpl), 2);
        m_pScope->DrawSweep(comp, 1, &pen);
    }
    const QPen black = SortPen(RGB(0, 0, 0), 1);
    m_pScope->DrawSweep(sum, 1, &black);
}

// Rebuilds the graph from m_Freq, which the caller must have set. The trend and its limits are
// drawn only if the trend has one value per frequency point, so a null or empty trend gives the
// points alone. All series are removed, including the highlight, so callers must set m_HiSeries to
// -1 before a new highlight is added.
void CFindShapesSortPage::ShowFreqGraph(int t, const std::vector<double>* trend, double band)
{
    m_pGraph->RemoveAllSeries();
    (void)t;
    const int n = int(m_Freq.freqs.size());
    // The graph is given a pointer to these colours, which lets ShowSelectedPoints and
    // ResetSelection recolour points in place and just repaint. The vector must therefore keep its
    // size until the next rebuild.
    m_PointColours.assign(std::size_t(n), RGB(0, 0, 0));
    if (n > 0) {
        m_pGraph->AddSeriesDouble(m_Freq.times.data(), m_Freq.freqs.data(), n, m_PointColours.data(), RGB(0, 0, 0), 1,
                                  1, 3, 0, nullptr, 0, true, false);
        if (trend && int(trend->size()) == n) {
            // The graph keeps pointers to what it draws: the page's own copies, which stay until the
            // next call, not the trend of a template that a later assignment computes again.
            m_TrendShown = *trend;
            m_Upper.resize(std::size_t(n));
            m_Lower.resize(std::size_t(n));
            for (int i = 0; i < n; ++i) {
                // The band is in units of frequency, already multiplied by the caller: limits of 6
                // and a deviation of 1.5 make a band of 9, so a trend value of 20 gets limits at
                // 29 and 11.
                m_Upper[std::size_t(i)] = m_TrendShown[std::size_t(i)] + band;
                m_Lower[std::size_t(i)] = m_TrendShown[std::size_t(i)] - band;
            }
            m_pGraph->AddSeriesDouble(m_Freq.times.data(), m_TrendShown.data(), n, nullptr, RGB(255, 0, 0), 1, 0, 0, 1,
                                      nullptr, 0, true, false);
            for (const std::vector<double>* lim : {&m_Upper, &m_Lower})
                m_pGraph->AddSeriesDouble(m_Freq.times.data(), lim->data(), n, nullptr, RGB(0, 0, 255), 1, 0, 0, 1,
                                          nullptr, 0, true, false);
        }
    }
    OnFitGraph();
}

// Replaces the three highlighted points. One is subtracted from what AddSeriesDouble returns to
// get the index that RemoveSeries takes: with points, trend and two limits as series 0 to 3, the
// highlight is 4. The arrays are members because the graph goes on reading them after this call.
void CFindShapesSortPage::ShowHighlight()
{
    if (m_HiSeries >= 0 && m_HiSeries < m_pGraph->GetNumSeries()) m_pGraph->RemoveSeries(m_HiSeries);
    m_HiSeries = m_pGraph->AddSeriesDouble(m_HiX.data(), m_HiY.data(), 3, m_HiColours.data(), RGB(0, 0, 255), 1, 1, 5,
                                           0, nullptr, 0, true, false) -
                 1;
    m_pGraph->update();
}

void CFindShapesSortPage::OnFitGraph()
{
    // The largest value of every series shown (the trendline's upper limit can lie above every
    // frequency point), so that nothing the graph draws is cut off at its top.
    double y = 0.0;
    const CXYGraphData& shown = m_pGraph->Data();
    for (int i = 0; i < shown.GetNumSeries(); ++i) {
        const auto& series = shown.Series(i);
        if (!series.m_bVisible) continue;
        // Values that are not finite are passed over, as a single infinite one would make the
        // scale useless.
        for (int j = 0; j < series.m_nPoints; ++j)
            if (std::isfinite(series.Y(j))) y = std::max(y, series.Y(j));
    }
    m_pGraph->SetAutoScaleY(0);
    m_pGraph->SetYMin(0.0);
    // The top goes to the next of a few fixed steps, so it does not change with every small change
    // of the data: 12 gives 20, exactly 20 gives 40, and 90 gives 150. From 150 up, 5 percent is
    // added, so 160 gives 168. An empty graph gets 20.
    m_pGraph->SetYMax(y < 20.0 ? 20.0 : y < 40.0 ? 40.0 : y < 75.0 ? 75.0 : y < 150.0 ? 150.0 : y * 1.05);
    m_pGraph->update();
}

// The view is moved by the distance from its middle to the spike. For a view from 100 to 300 and a
// spike at 260 the new start is 100 + 260 - 200 = 160, which is half the old width before the
// spike. The index is checked only for being negative, so it must come from a valid spike.
void CFindShapesSortPage::CentreSpikeInView(int spike)
{
    if (!m_pCentreView->isChecked() || spike < 0) return;
    CSkelmora* v = m_pSheet->View();
    const double t = Doc().SampleToTime(State().m_SpikePos[std::size_t(spike)]);
    v->SetStartTime(v->GetStartTime() + t - (v->GetStartTime() + v->GetEndTime()) / 2.0);
}

// ---- Unassign page ----

CFindShapesUnassign::CFindShapesUnassign(CFindShapes* sheet) : CFindShapesSortPage(sheet)
{
    setTitle(tr("Unassign Spikes"));
    // All three edits count from 1, while the code's indices count from 0. A spike ID or error
    // rank of 0 means that no spike is chosen. The maxima set here are placeholders until
    // OnSetActive and ShowCounts know the real numbers.
    m_pTmplID = new CIntEdit(this);
    m_pTmplID->Init(1, 10, 1);
    m_pSpikeID = new CIntEdit(this);
    m_pSpikeID->Init(0, 1000, 0);
    m_pErrRank = new CIntEdit(this);
    m_pErrRank->Init(0, 1000, 0);
    m_pMaxFreq->setText(QStringLiteral("350"));
    AddCell(0, 0, "tmpl ID", m_pTmplID);
    AddCell(0, 1, "num tmpls", m_pNumTmpls);
    AddCell(0, 2, "total event", m_pTotalEvent);
    AddCell(0, 3, "count", m_pCount);
    AddCell(0, 4, "mixed", m_pMixed);
    AddCell(1, 0, "spike ID", m_pSpikeID);
    AddCell(1, 1, "err rank", m_pErrRank);
    AddCell(1, 2, "raw ID", m_pRawID);
    AddCell(1, 3, "total mix", m_pTotalMix);
    AddCell(1, 4, "unass", m_pUnass);
    AddCell(2, 0, "max freq", m_pMaxFreq);
    // The list of fits takes a row of its own, so that its width does not widen a column of cells.
    AddWideCell(4, "Fit list", m_pFitList);
    AddCell(1, 5, "tmpl cols", m_pColours);
    m_pRestart = new QPushButton(tr("Restart"), this);
    m_pUnassign = new QPushButton(tr("Unassign"), this);
    m_pSelect = new QPushButton(tr("Select"), this);
    m_pSelect->setEnabled(false);
    m_pSelGrp = new QPushButton(tr("Sel grp"), this);
    m_pSelGrp->setToolTip(tr("Draw round frequency points to select them for unassigning."));
    m_pZoom = new QPushButton(tr("Zoom"), this);
    m_pZoom->setToolTip(tr("Draw round the part of the graph to zoom to."));
    m_pTrendline = new QCheckBox(tr("trendline"), this);
    AddTrendControls(6);
    // The trend settings stay disabled until the trendline box is ticked, since they have no
    // effect on the graph before.
    for (CIntEdit* e : {m_pHalfWindow, m_pRobustIter, m_pOutlierThresh, m_pConfLimits, m_pDegree}) {
        e->setEnabled(false);
        connect(e, &CIntEdit::IntEditChanged, this, [this] { RedrawGraph(); });
    }
    m_pPolynomial->setEnabled(false);
    m_pSmooth->setEnabled(false);
    // One connection is enough for the pair: the radio buttons exclude each other, so choosing
    // either one toggles this one. Connecting both would redraw the graph twice.
    connect(m_pSmooth, &QRadioButton::toggled, this, [this] { RedrawGraph(); });
    for (QWidget* w : std::initializer_list<QWidget*>{m_pRestart, m_pUnassign, m_pFit, m_pSelGrp, m_pZoom, m_pSelect,
                                                      m_pExpand, m_pCompress, m_pCentreView, m_pTrendline})
        m_pButtons->addWidget(w);
    m_pButtons->addStretch(1);
    m_pScope->setToolTip(
        tr("The display shows the waveform of the spike candidate for unassigning superimposed on the best-fit "
           "template in the library. Components templates are shown if the best fit is to a mixture."));
    m_pGraph->setToolTip(tr("The graph plots instantaneous frequency against time for spikes fitting this "
                            "template. Changes which would be caused by unassigning this spike are highlighted."));
    connect(m_pTmplID, &CIntEdit::IntEditChanged, this, [this] { OnTemplateIdChanged(); });
    connect(m_pSpikeID, &CIntEdit::IntEditChanged, this, [this] { OnSpikeIdChanged(); });
    connect(m_pErrRank, &CIntEdit::IntEditChanged, this, [this] { OnErrRankChanged(); });
    connect(m_pRestart, &QPushButton::clicked, this, [this] { ClassifySpikes(); });
    connect(m_pUnassign, &QPushButton::clicked, this, [this] { OnUnassign(); });
    connect(m_pSelect, &QPushButton::clicked, this, [this] { OnSelectAboveLimit(); });
    connect(m_pSelGrp, &QPushButton::clicked, this, [this] { OnSelectGroup(); });
    connect(m_pZoom, &QPushButton::clicked, this, [this] { OnZoomGraph(); });
    connect(m_pFitList, &QListWidget::currentRowChanged, this, [this] { OnFitListChanged(); });
    connect(m_pTrendline, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) m_pSelGrp->setText(tr("Sel grp"));
        for (QWidget* w : std::initializer_list<QWidget*>{m_pSelect, m_pPolynomial, m_pSmooth, m_pHalfWindow,
                                                          m_pRobustIter, m_pOutlierThresh, m_pConfLimits, m_pDegree})
            w->setEnabled(on);
        RedrawGraph();
    });
    // Ticking the box centres the current spike at once. m_EvInClustID is a position in the
    // current template's match list, not a spike number, so the spike has to be looked up through
    // m_Matches.
    connect(m_pCentreView, &QCheckBox::toggled, this, [this](bool on) {
        if (on && m_EvInClustID >= 0)
            CentreSpikeInView(State().m_Matches[std::size_t(m_Current)][std::size_t(m_EvInClustID)].spike);
    });
    // The spike is drawn again when the scope asks for data, but not while the sorter is busy and
    // its lists may be changing.
    connect(m_pScope, &CScope::NeedData, this, [this] {
        if (!State().m_bBusy) OnSpikeIdChanged();
    });
    connect(m_pGraph, &CGraph::GraphLButtonDown, this, [this](CGraph*, CPoint p) { OnGraphClick(p); });
}

// Frequency point i belongs to the interval between events i and i + 1 of the template, so the
// last event has no point of its own and point + 1 must still be in the list. CandidateOfPoint
// decides which spike to select. A group selection is dropped first, without a proposal, because
// the click itself makes the choice.
void CFindShapesUnassign::OnGraphClick(CPoint p)
{
    int series = -1;
    const int point = m_pGraph->GetNearestPoint(p.x, p.y, &series);
    if (series != 0 || point < 0 || point + 1 >= int(State().m_Matches[std::size_t(m_Current)].size())) return;
    ResetSelection(false);
    SelectSpikeNumber(m_pClassifier->CandidateOfPoint(m_Current, point) + 1);
}

void CFindShapesUnassign::SelectSpikeNumber(int number)
{
    m_pSpikeID->SetValue(number, true);
    // The edit tells only of a change: the number it already showed is selected here.
    if (m_EvInClustID != m_pSpikeID->GetValue() - 1) OnSpikeIdChanged();
}

// Highlights how the frequencies would change if the current spike were unassigned. The old
// highlight goes first in every case, so that none is left behind when no spike is chosen or the
// classifier reports no effect.
void CFindShapesUnassign::ShowUnassignEffect()
{
    if (m_HiSeries >= 0 && m_HiSeries < m_pGraph->GetNumSeries()) m_pGraph->RemoveSeries(m_HiSeries);
    m_HiSeries = -1;
    if (m_EvInClustID < 0) return;
    const auto effect = m_pClassifier->UnassignEffect(m_Current, m_EvInClustID);
    if (effect.empty()) return;
    for (std::size_t k = 0; k < 3 && k < effect.size(); ++k) {
        m_HiX[k] = effect[k].first;
        m_HiY[k] = effect[k].second;
    }
    ShowHighlight();
}

// Each entry to the page makes a new classifier and classifies from the start. The template
// maximum is set before that, because ClassifySpikes reads the template number from the edit.
void CFindShapesUnassign::OnSetActive()
{
    CSpikeSorter& s = State();
    m_pClassifier = std::make_unique<CSpikeClassifier>(s, Doc().GetSampleInterval());
    const int T = int(s.m_Clusters.size());
    m_pTmplID->SetMax(std::max(T, 1));
    m_pNumTmpls->setText(QString::number(T));
    m_pColours->Fill(T);
    m_pTotalEvent->setText(QString::number(s.m_TemplateOfSpike.size()));
    OnSetScopeRange();
    m_pSheet->ShowFinish(true);
    ClassifySpikes(true);
    m_pSheet->SetInstruction(tr("Unassign any spikes that have been wrongly allocated."));
}

void CFindShapesUnassign::ClassifySpikes(bool entering)
{
    bool ok = false;
    const float f = m_pMaxFreq->text().toFloat(&ok);
    // The test is written as a negated range so that a typed "nan", which converts without error
    // but fails every comparison, is refused too.
    if (!ok || !(f >= 0.01f && f <= 99999.0f)) {
        Host().MessageBox("Please enter a number between 0.01 and 99999.", MB_ICONEXCLAMATION);
        m_pMaxFreq->setText(QString::number(double(m_MaxFreq)));
        // "Restart" keeps the classification shown; a page just entered has none yet, so it
        // classifies with the value in force.
        if (!entering) return;
    } else {
        m_MaxFreq = f;
    }
    m_pClassifier->m_MaxFreq = m_MaxFreq;
    // The progress display is destroyed before the results are shown, so it is gone when the page
    // redraws or a message box opens.
    std::unique_ptr<IProgress> progress = Host().BeginProgress("Searching mixture library", true);
    m_pClassifier->ClassifySpikes(progress.get());
    progress.reset();
    // The edit may hold a number beyond the templates there are, so it is clamped. ShowCounts
    // needs a valid m_Current to fill the template's own fields.
    m_Current = std::clamp(m_pTmplID->GetValue() - 1, 0, std::max(m_pClassifier->NumTemplates() - 1, 0));
    ShowCounts();
    WriteSortedEvents(m_pClassifier->m_Assignment);
    m_Current = -1;   // shown anew
    OnTemplateIdChanged();
}

// Writes an assignment to the document's event channels. The Assign page calls this too, with its
// own assignment, so both go through the sheet's one writer, which cleanupPage later uses to
// restore the channels. If writing fails, the destination channels are checked for one more than
// the number of templates, five for four templates, and the result is shown.
void CFindShapesUnassign::WriteSortedEvents(const std::vector<int>& assignment)
{
    CSpikeSorter& s = State();
    if (!m_pSheet->m_Writer.Write(Doc(), s.m_DestChan, BuildSortedChannels(s, assignment)))
        Host().MessageBox(CheckDestinationChannels(s.m_DestChan, int(s.m_Clusters.size()) + 1), MB_ICONEXCLAMATION);
}

// The totals are shown even without a valid template. The template's event count also becomes the
// maximum of spike ID and error rank, so this must run before a spike number is written to the
// edit.
void CFindShapesUnassign::ShowCounts()
{
    const CSpikeClassifier& u = *m_pClassifier;
    m_pTotalMix->setText(QString::number(u.m_TotalMix));
    m_pUnass->setText(QString::number(u.m_Unassigned));
    if (m_Current < 0 || m_Current >= u.NumTemplates()) return;
    const int count = int(State().m_Matches[std::size_t(m_Current)].size());
    m_pCount->setText(QString::number(count));
    m_pMixed->setText(QString::number(u.m_MixedCount[std::size_t(m_Current)]));
    m_pSpikeID->SetMax(std::max(count, 0));
    m_pErrRank->SetMax(std::max(count, 0));
}

// The Unassign button stays enabled if a group is selected, so m_Selected must be up to date
// before the call: ResetSelection empties it first, and ShowSelectedPoints comes here with it
// filled.
void CFindShapesUnassign::ClearSpikeDisplay()
{
    m_pScope->ClearDisplay();
    m_pFitList->clear();
    m_pUnassign->setEnabled(!m_Selected.empty());
    m_EvInClustID = -1;
    m_pRawID->clear();
}

// Shows another template from scratch. The edits are enabled again because a group selection may
// have disabled them. The order matters: the counts set the range for the spike number that
// Propose writes, and the graph is rebuilt before Propose, whose highlight would otherwise be
// removed with the old series.
void CFindShapesUnassign::OnTemplateIdChanged()
{
    if (!m_pClassifier || m_pClassifier->NumTemplates() == 0) return;
    m_Current = std::clamp(m_pTmplID->GetValue() - 1, 0, m_pClassifier->NumTemplates() - 1);
    if (m_Current < m_pColours->count()) m_pColours->setCurrentIndex(m_Current);
    m_Selected.clear();
    m_pSelGrp->setText(tr("Sel grp"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_pTmplID, m_pSpikeID, m_pErrRank}) w->setEnabled(true);
    ClearSpikeDisplay();
    ShowCounts();
    RedrawGraph();
    Propose();
}

void CFindShapesUnassign::RedrawGraph()
{
    if (!m_pClassifier || m_Current < 0 || m_Current >= m_pClassifier->NumTemplates()) return;
    m_Freq = m_pClassifier->CalcFreq(m_Current);
    // ShowFreqGraph removes every series, so the old highlight index would point at nothing or at
    // another series. ShowUnassignEffect adds the highlight again at the end.
    m_HiSeries = -1;
    m_Trend.clear();
    // There is one frequency fewer than there are events, hence the 1 added. Smoothing needs 2h +
    // 1 to be less than n: a half-window of 30 takes at least 62 events. In every failing case
    // m_Trend stays empty and only the points are drawn.
    const int n = int(m_Freq.freqs.size()) + 1, h = m_pHalfWindow->GetValue();
    const bool smooth = m_pSmooth->isChecked();
    if (m_pTrendline->isChecked() && n >= 2) {
        if (smooth && 2 * h + 1 >= n)
            Host().MessageBox("The half window must be fewer than half the event count. ", MB_ICONERROR);
        else if (!ComputeFreqTrend(m_Freq, smooth ? 1 : 0, h, m_pDegree->GetValue(), m_pRobustIter->GetValue(),
                                   m_pOutlierThresh->GetValue(), m_Trend, m_Mad))
            m_Trend.clear();
    }
    ShowFreqGraph(m_Current, &m_Trend, m_pConfLimits->GetValue() * m_Mad);
    ShowUnassignEffect();
}

// Selects the spike that the classifier suggests for unassigning, or number 0 if it has none.
void CFindShapesUnassign::Propose()
{
    const int p = m_pClassifier->ProposeHiFreqUnassign(m_Current);
    SelectSpikeNumber(p < 0 ? 0 : p + 1);
    // With no proposal the spike ID may already be 0 and the display already cleared, in which
    // case SelectSpikeNumber does nothing. The direct call makes sure that the error rank goes
    // back to 0 as well.
    if (p < 0) OnSpikeIdChanged();
}

// Every choice of a single spike ends here, whether typed, clicked in the graph, proposed or found
// by its error rank. It updates raw ID, view, fit list, scope and highlight together. Number 0 or
// one past the list clears the display instead.
void CFindShapesUnassign::OnSpikeIdChanged()
{
    const auto& list = State().m_Matches[std::size_t(std::max(m_Current, 0))];
    m_EvInClustID = m_pSpikeID->GetValue() - 1;
    if (m_EvInClustID < 0 || m_EvInClustID >= int(list.size())) {
        ClearSpikeDisplay();
        m_pErrRank->SetValue(0, false);
        return;
    }
    // A single spike and a group exclude each other: choosing a spike drops the group, and
    // ShowSelectedPoints drops the spike. OnUnassign depends on this.
    m_Selected.clear();
    const cSpikeMatch& m = list[std::size_t(m_EvInClustID)];
    m_pRawID->setText(QString::number(m.spike + 1));
    CentreSpikeInView(m.spike);
    int select = -1;
    // Filling the list and setting its row would otherwise run OnFitListChanged, which could jump
    // to another template in the middle of this update.
    const QSignalBlocker block(m_pFitList);
    m_pFitList->clear();
    for (const std::string& line : m_pClassifier->FitListLines(m_Current, m_EvInClustID, select))
        m_pFitList->addItem(QString::fromStdString(line));
    if (select >= 0) m_pFitList->setCurrentRow(select);
    DrawSpikeAndReference(m.spike, m, m_Current);
    ShowUnassignEffect();
    m_pUnassign->setEnabled(true);
    // The rank is written without notification. OnErrRankChanged would otherwise look the spike up
    // again and write back to the spike ID.
    m_pErrRank->SetValue(m.rank, false);
}

// Translates a rank into a position in the match list and lets the spike ID's own handler do the
// rest. The first spike with that rank is taken. A rank that no spike has leaves the display as it
// is.
void CFindShapesUnassign::OnErrRankChanged()
{
    const int r = m_pErrRank->GetValue();
    if (r == 0) {
        m_pSpikeID->SetValue(0, true);
        return;
    }
    const auto& list = State().m_Matches[std::size_t(m_Current)];
    for (std::size_t k = 0; k < list.size(); ++k)
        if (list[k].rank == r) {
            m_pSpikeID->SetValue(int(k) + 1, true);
            return;
        }
}

void CFindShapesUnassign::OnFitListChanged()
{
    // A line of another template: the same spike selected there.
    QListWidgetItem* item = m_pFitList->currentItem();
    if (!item || m_EvInClustID < 0) return;
    // The first field of a line is the template number as shown, counted from 1.
    const int t = item->text().section(QLatin1Char('\t'), 0, 0).toInt() - 1;
    if (t == m_Current || t < 0 || t >= m_pClassifier->NumTemplates()) return;
    // The spike has to be read before m_Current changes, as m_EvInClustID is a position in the old
    // template's list.
    const int spike = State().m_Matches[std::size_t(m_Current)][std::size_t(m_EvInClustID)].spike;
    const int pos = m_pClassifier->FindSpikeInTemplate(t, spike);
    if (pos < 0) return;
    // The edits are changed without notification here and below. Their handlers would rebuild the
    // fit list in which the user is just choosing, and OnTemplateIdChanged would go on to propose
    // a different spike.
    m_pTmplID->SetValue(t + 1, false);
    m_Current = t;
    ShowCounts();
    m_Freq = m_pClassifier->CalcFreq(t);
    m_HiSeries = -1;
    ShowFreqGraph(t);
    m_pSpikeID->SetValue(pos + 1, false);
    m_EvInClustID = pos;
    ShowUnassignEffect();
    m_pErrRank->SetValue(State().m_Matches[std::size_t(t)][std::size_t(pos)].rank, false);
}

// Selects the points above the upper limit; those below the lower one are left out. With a trend
// value of 20, limits of 6 and a deviation of 1.5, a point must exceed 29. Without a computed
// trend the sizes differ and nothing is selected.
void CFindShapesUnassign::OnSelectAboveLimit()
{
    m_Selected.clear();
    m_pGraph->ClearSelection();
    if (m_Trend.size() != m_Freq.freqs.size()) return;
    for (std::size_t i = 0; i < m_Trend.size(); ++i)
        if (m_Freq.freqs[i] > m_Trend[i] + m_pConfLimits->GetValue() * m_Mad) m_Selected.push_back(int(i));
    if (m_Selected.empty()) return;
    ShowSelectedPoints();
}

// Shows m_Selected as red points and gives up the single spike. The number edits are disabled
// until ResetSelection or OnTemplateIdChanged ends the selection, and the button that made the
// group now offers to undo it.
void CFindShapesUnassign::ShowSelectedPoints()
{
    for (int p : m_Selected)
        if (p >= 0 && std::size_t(p) < m_PointColours.size()) m_PointColours[std::size_t(p)] = RGB(255, 0, 0);
    ClearSpikeDisplay();
    m_pSpikeID->SetValue(0, false);
    if (m_HiSeries >= 0 && m_HiSeries < m_pGraph->GetNumSeries()) m_pGraph->RemoveSeries(m_HiSeries);
    m_HiSeries = -1;
    m_pSelGrp->setText(tr("Unsel"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_pTmplID, m_pSpikeID, m_pErrRank}) w->setEnabled(false);
    m_pGraph->update();
}

// Ends a group selection and returns to choosing single spikes. The caller passes false when it is
// about to select a spike itself, so that no proposal gets in between.
void CFindShapesUnassign::ResetSelection(bool propose)
{
    m_Selected.clear();
    std::fill(m_PointColours.begin(), m_PointColours.end(), RGB(0, 0, 0));
    m_pGraph->ClearSelection();
    m_pSelGrp->setText(tr("Sel grp"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_pTmplID, m_pSpikeID, m_pErrRank}) w->setEnabled(true);
    ClearSpikeDisplay();
    m_pGraph->update();
    if (propose) Propose();
}

// The button has two uses: with a group selected it undoes the selection, otherwise it starts a
// new one. Mouse mode 1 tells OnDoneSelecting to select the points; OnZoomGraph uses 2 for
// zooming.
void CFindShapesUnassign::OnSelectGroup()
{
    if (!m_Selected.empty()) {
        ResetSelection(true);
        return;
    }
    m_MouseMode = 1;
    m_pGraph->ClearSelection();
    if (m_pGraph->TrackRubberBand()) OnDoneSelecting();
}

void CFindShapesUnassign::OnZoomGraph()
{
    m_MouseMode = 2;
    m_pGraph->ClearSelection();
    if (m_pGraph->TrackRubberBand()) OnDoneSelecting();
}

void CFindShapesUnassign::OnDoneSelecting()
{
    m_pGraph->GetPointsInSel();
    const int n = m_pGraph->GetNumSelected();
    if (n == 0) {
        Host().MessageBox("No data points selected.", MB_ICONWARNING);
        m_pGraph->ClearSelection();
        return;
    }
    if (m_MouseMode == 1) {
        m_Selected.clear();
        // The points are copied before ClearSelection discards them from the graph. Sorting puts
        // them in ascending order, the same order in which OnSelectAboveLimit collects its points,
        // so UnassignPoints gets both kinds of group alike.
        for (int i = 0; i < n; ++i) m_Selected.push_back(m_pGraph->GetSelectedPoint(i));
        std::sort(m_Selected.begin(), m_Selected.end());
        m_pGraph->ClearSelection();
        ShowSelectedPoints();
    } else if (m_MouseMode == 2) {
        // The zoom reads the selection, so it must come before the clearing.
        m_pGraph->ZoomToSelection();
        m_pGraph->ClearSelection();
    }
    m_MouseMode = 0;
}

void CFindShapesUnassign::OnUnassign()
{
    if (m_EvInClustID >= 0)
        m_pClassifier->RemoveFromTemplate(m_EvInClustID, m_Current);
    else if (!m_Selected.empty())
        m_pClassifier->UnassignPoints(m_Current, m_Selected);
    else
        return;
    RefreshAfterUnassign();
}

// Ranks, counts and written events are brought up to date before the template is shown anew.
// OnTemplateIdChanged then proposes the next spike, so repeated presses of Unassign work through
// the proposals one by one.
void CFindShapesUnassign::RefreshAfterUnassign()
{
    m_pClassifier->RankByError(m_Current);
    ShowCounts();
    WriteSortedEvents(m_pClassifier->m_Assignment);
    const int t = m_Current;
    m_Current = -1;
    m_pTmplID->SetValue(t + 1, false);
    OnTemplateIdChanged();
}

// The next page only makes sense if there are spikes left to assign, so leaving is refused when
// there are none. Otherwise the assignment is handed over through the sorter's state.
bool CFindShapesUnassign::validatePage()
{
    if (!m_pClassifier || m_pClassifier->m_Unassigned == 0) {
        Host().MessageBox(kAllAssignedText, MB_ICONEXCLAMATION);
        return false;
    }
    State().m_Assignment = m_pClassifier->m_Assignment;
    return true;
}

void CFindShapesUnassign::cleanupPage()
{
    // Back: the channels the sorter wrote are put back as they were.
    m_pSheet->m_Writer.Restore(Doc());   // also tells the analysis windows
}

// ---- Assign page ----

CFindShapesAssign::CFindShapesAssign(CFindShapes* sheet) : CFindShapesSortPage(sheet)
{
    setTitle(tr("Assign Spikes"));
    // The spike ID here counts the unassigned spikes only, starting from 1, and so differs from
    // the raw ID. A focus of 0 means that no template is preferred.
    m_pSpikeID = new CIntEdit(this);
    m_pSpikeID->Init(1, 10, 1);
    m_pFocus = new CIntEdit(this);
    m_pFocus->Init(0, 10, 0);
    m_pThreshMult = new CEditEnter(this);
    m_pThreshMult->setText(QStringLiteral("3"));
    m_pMaxFreq->setText(QStringLiteral("300"));
    AddCell(0, 0, "spike ID", m_pSpikeID);
    AddCell(0, 1, "focus tmpl", m_pFocus);
    AddCell(0, 2, "num tmpls", m_pNumTmpls);
    AddCell(0, 3, "total event", m_pTotalEvent);
    AddCell(0, 4, "count", m_pCount);
    AddCell(1, 0, "raw ID", m_pRawID);
    AddCell(1, 1, "mixed", m_pMixed);
    AddCell(1, 2, "total mix", m_pTotalMix);
    AddCell(1, 3, "unass", m_pUnass);
    AddCell(1, 4, "thresh mult", m_pThreshMult);
    AddCell(2, 0, "max freq", m_pMaxFreq);
    AddTrendControls(3);
    AddWideCell(4, "tmpl ID  err  thresh  ID 2  ID 3  contam", m_pFitList, true);
    AddCell(1, 5, "tmpl cols", m_pColours);
    m_pAssign = new QPushButton(tr("Assign"), this);
    m_pAutoAssign = new QPushButton(tr("Auto assign"), this);
    m_pAutoAssign->setToolTip(tr("Auto-assign waveforms to templates IF error is less than thresh*mult, AND "
                                 "resulting frequencies are within outlier windows."));
    m_pZoom = new QPushButton(tr("Zoom"), this);
    m_pZoom->setToolTip(tr("Draw round the part of the graph to zoom to."));
    for (QWidget* w : std::initializer_list<QWidget*>{m_pAssign, m_pAutoAssign, m_pFit, m_pZoom, m_pExpand, m_pCompress,
                                                      m_pCentreView})
        m_pButtons->addWidget(w);
    m_pButtons->addStretch(1);
    m_pScope->setToolTip(
        tr("The display shows the waveform of the spike candidate for assigning superimposed on the best-fit "
           "template in the library. Components templates are shown if the best fit is to a mixture."));
    m_pGraph->setToolTip(tr("The graph plots instantaneous frequency against time for spikes fitting this "
                            "template. Changes which would be caused by assigning this spike are highlighted."));
    connect(m_pSpikeID, &CIntEdit::IntEditChanged, this, [this] { OnSpikeIdChanged(); });
    connect(m_pFocus, &CIntEdit::IntEditChanged, this, [this] { OnFocusTemplateChanged(); });
    connect(m_pFitList, &QListWidget::currentRowChanged, this, [this] { OnSelChangeFitList(); });
    connect(m_pAssign, &QPushButton::clicked, this, [this] { OnAssign(); });
    connect(m_pAutoAssign, &QPushButton::clicked, this, [this] { OnAutoAssign(); });
    connect(m_pGraph, &CGraph::GraphLButtonDown, this, [this](CGraph*, CPoint p) { OnGraphClick(p); });
    connect(m_pZoom, &QPushButton::clicked, this, [this] { OnZoomGraph(); });
    connect(m_pSmooth, &QRadioButton::toggled, this, [this] { OnTrendSettingChanged(false); });
    for (CIntEdit* e : {m_pHalfWindow, m_pRobustIter, m_pOutlierThresh, m_pDegree})
        connect(e, &CIntEdit::IntEditChanged, this, [this] { OnTrendSettingChanged(false); });
    // The confidence limits only move the lines around the trend, so changing them does not need
    // the trendline to be computed again.
    connect(m_pConfLimits, &CIntEdit::IntEditChanged, this, [this] { OnTrendSettingChanged(true); });
    connect(m_pThreshMult, &CEditEnter::KillFocus, this, [this] {
        // Out of 0 - 100 or no number: refused aloud, the multiplier in force shown again.
        double v = 0;
        if (ReadTypedNumber(m_pThreshMult, v, 0.0, 100.0, 6))
            m_ThreshMult = float(v);
        else
            m_pThreshMult->setText(QString::number(double(m_ThreshMult)));
        // Before the page is first entered there is no assigner. The multiplier is kept in
        // m_ThreshMult, from which OnSetActive passes it on.
        if (m_pAssigner) m_pAssigner->m_ThreshMult = m_ThreshMult;
    });
    connect(m_pMaxFreq, &CEditEnter::KillFocus, this, [this] {
        bool ok = false;
        const double v = m_pMaxFreq->text().toDouble(&ok);
        // Text that is not a positive number leaves the assigner's limit unchanged.
        if (ok && v > 0.0 && m_pAssigner) m_pAssigner->m_MaxFreq = v;
    });
}

void CFindShapesAssign::OnSetActive()
{
    CSpikeSorter& s = State();
    OnSetScopeRange();
    m_pSheet->ShowFinish(false);
    const int T = int(s.m_Clusters.size());
    m_pFocus->SetMax(T);
    m_pNumTmpls->setText(QString::number(T));
    m_pColours->Fill(T);
    m_pTotalEvent->setText(QString::number(s.m_Assignment.size()));
    // The assigner works on the classifier of the Unassign page, so that page must have been
    // entered first. Its settings must be in place before Activate.
    m_pAssigner = std::make_unique<CSpikeAssigner>(m_pSheet->m_pUnassign->Classifier());
    m_pAssigner->m_ThreshMult = m_ThreshMult;
    ReadTrendSettings();   // every template's trendline from the page's settings
    m_pAssigner->Activate();
    m_pMaxFreq->setText(QString::number(m_pAssigner->m_MaxFreq));
    // The maximum stays at 1 even with nothing unassigned, because 1 is also the edit's minimum.
    // Handlers check m_Unassigned themselves.
    m_pSpikeID->SetMax(std::max(m_pAssigner->m_Unassigned, 1));
    m_pSheet->SetInstruction(tr("Assign spikes using frequency information as well as shape."));
    ShowCounts();
    OnSpikeIdChanged();
}

// Without an assigner the page's handlers return early, so edits changed while the page is left
// have no effect. The candidates and the spike number belong to the discarded session and go too.
void CFindShapesAssign::cleanupPage()
{
    m_pAssigner.reset();
    m_Candidates.clear();
    m_Spike = -1;
}

void CFindShapesAssign::ShowCounts()
{
    if (!m_pAssigner) return;
    m_pTotalMix->setText(QString::number(m_pAssigner->m_TotalMix));
    m_pUnass->setText(QString::number(m_pAssigner->m_Unassigned));
    if (m_Current < 0 || m_Current >= int(State().m_Matches.size())) return;
    m_pCount->setText(QString::number(State().m_Matches[std::size_t(m_Current)].size()));
    m_pMixed->setText(QString::number(m_pAssigner->m_MixedCount[std::size_t(m_Current)]));
}

// Finds the raw spike behind the number typed, searches the library for it and lists the
// candidates. The row is finally chosen by OnFocusTemplateChanged, which also draws everything.
void CFindShapesAssign::OnSpikeIdChanged()
{
    if (!m_pAssigner || m_pAssigner->m_Unassigned == 0) return;
    m_Spike = m_pAssigner->NthUnassignedSpike(m_pSpikeID->GetValue() - 1);
    if (m_Spike < 0) return;
    CentreSpikeInView(m_Spike);
    m_pRawID->setText(QString::number(m_Spike + 1));
    m_Candidates = m_pSheet->m_pUnassign->Classifier().SearchLibrary(m_Spike, false);
    // Signals stay blocked while the list is filled, so that the graph and scope are drawn once at
    // the end and not for each change of row.
    const QSignalBlocker block(m_pFitList);
    m_pFitList->clear();
    const CSpikeSorter& s = State();
    for (const cLibSearchResult& r : m_Candidates) {
        const cMixtureEntry& e = s.m_Library.Entries(r.library)[std::size_t(r.entry)];
        // The fields follow the heading above the list. Template numbers are stored from 0 and
        // shown from 1, so a stored -1 appears as 0.
        m_pFitList->addItem(QString::asprintf("%d\t%.3f\t%.3f\t%d\t%d\t%d+%d", e.f[1] + 1, double(r.distance),
                                              double(s.m_Clusters[std::size_t(e.f[1])].m_fErrThresh), e.f[2] + 1,
                                              e.f[3] + 1, e.f[4] + 1, e.f[5] + 1));
    }
    if (m_pFitList->count() > 0) m_pFitList->setCurrentRow(0);
    OnFocusTemplateChanged();
}

// Chooses the first candidate whose main template, f[1], is the focus template. Without a focus,
// or if no candidate fits it, the first row is taken.
void CFindShapesAssign::OnFocusTemplateChanged()
{
    const int focus = m_pFocus->GetValue();
    int row = 0;
    const CSpikeSorter& s = State();
    for (std::size_t k = 0; focus > 0 && k < m_Candidates.size(); ++k)
        if (s.m_Library.Entries(m_Candidates[k].library)[std::size_t(m_Candidates[k].entry)].f[1] == focus - 1) {
            row = int(k);
            break;
        }
    // OnSelChangeFitList is called directly because setting a row that is already current would
    // give no signal. Blocking prevents a second run when the row does change.
    const QSignalBlocker block(m_pFitList);
    if (row < m_pFitList->count()) m_pFitList->setCurrentRow(row);
    OnSelChangeFitList();
}

// Makes the chosen candidate's template the current one and shows it: its trend settings, its
// frequencies with trend and limits, what assigning the spike would change, and the waveforms.
void CFindShapesAssign::OnSelChangeFitList()
{
    const int row = m_pFitList->currentRow();
    if (!m_pAssigner || row < 0 || row >= int(m_Candidates.size())) return;
    const cLibSearchResult& r = m_Candidates[std::size_t(row)];
    m_Current = State().m_Library.Entries(r.library)[std::size_t(r.entry)].f[1];
    // An active focus follows the row. It is set without notification, as OnFocusTemplateChanged
    // would go back to the first candidate of this template and the user could not choose a later
    // one.
    if (m_pFocus->GetValue() != 0) m_pFocus->SetValue(m_Current + 1, false);
    ShowTrendSettings();
    m_Freq = m_pSheet->m_pUnassign->Classifier().CalcFreq(m_Current);
    const cTemplateTrend& tr = m_pAssigner->m_Trends[std::size_t(m_Current)];
    ShowFreqGraph(m_Current, &tr.trend, tr.band * tr.mad);
    // What assigning the spike would change: at the ends one new interval (blue, the other points
    // white); between spikes the interval that would go (red) and the two new ones (blue).
    std::array<std::pair<double, double>, 3> hi;
    for (std::size_t k = 0; k < 3; ++k) hi[k] = {m_HiX[k], m_HiY[k]};
    // The result is 0 or less for nothing to show, 1 for a spike before or after all others of the
    // template, and a higher number for one between two of them. It decides the three colours
    // below.
    const int kind = m_pAssigner->AssignHighlight(m_Spike, m_Current, hi);
    m_HiSeries = -1;
    if (kind > 0) {
        for (std::size_t k = 0; k < 3; ++k) {
            m_HiX[k] = hi[k].first;
            m_HiY[k] = hi[k].second;
        }
        const COLORREF white = RGB(255, 255, 255), red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
        m_HiColours = kind == 1 ? std::vector<COLORREF>{white, white, blue} : std::vector<COLORREF>{red, blue, blue};
        ShowHighlight();
    }
    ShowCounts();
    // Only the library and entry matter to the drawing, so the other fields of the match hold
    // fillers.
    DrawSpikeAndReference(m_Spike, {0.0f, -1, 0, r.library, r.entry}, m_Current);
}

// Shows the current template's own trend settings. The edits are set without notification and the
// radio button is blocked, since OnTrendSettingChanged comes back here through OnSelChangeFitList
// and would otherwise run again.
void CFindShapesAssign::ShowTrendSettings()
{
    if (!m_pAssigner || m_Current < 0 || m_Current >= int(m_pAssigner->m_Trends.size())) return;
    const cTemplateTrend& tr = m_pAssigner->m_Trends[std::size_t(m_Current)];
    m_pHalfWindow->SetValue(tr.halfWindow, false);
    m_pRobustIter->SetValue(tr.iterations, false);
    m_pOutlierThresh->SetValue(tr.outlierThresh, false);
    m_pConfLimits->SetValue(tr.band, false);
    const QSignalBlocker block(m_pSmooth);
    (tr.type == 1 ? m_pSmooth : m_pPolynomial)->setChecked(true);
}

// Copies the controls into the assigner's common settings and returns a reference to them. The
// assigner must exist when this is called.
cTemplateTrend& CFindShapesAssign::ReadTrendSettings()
{
    cTemplateTrend& page = m_pAssigner->m_Settings;
    page.type = m_pSmooth->isChecked() ? 1 : 0;
    page.halfWindow = m_pHalfWindow->GetValue();
    page.iterations = m_pRobustIter->GetValue();
    page.outlierThresh = m_pOutlierThresh->GetValue();
    page.band = m_pConfLimits->GetValue();
    page.degree = m_pAssigner->m_Degree = m_pDegree->GetValue();
    return page;
}

// The common settings take over everything typed, but of the trendlines only the current
// template's is changed. It is computed again only if the template has at least two events, as one
// event gives no interval and so no frequency.
void CFindShapesAssign::OnTrendSettingChanged(bool limitsOnly)
{
    if (!m_pAssigner) return;
    const cTemplateTrend& page = ReadTrendSettings();
    if (m_Current < 0 || m_Current >= int(m_pAssigner->m_Trends.size())) return;
    cTemplateTrend& tr = m_pAssigner->m_Trends[std::size_t(m_Current)];
    tr.band = page.band;
    if (!limitsOnly) {
        tr.type = page.type;
        tr.halfWindow = page.halfWindow;
        tr.iterations = page.iterations;
        tr.outlierThresh = page.outlierThresh;
        tr.degree = page.degree;
        if (State().m_Matches[std::size_t(m_Current)].size() >= 2) m_pAssigner->CalcTrendline(m_Current);
    }
    OnSelChangeFitList();   // the graph with the new trendline and limits; the lowered half-window shown
}

void CFindShapesAssign::OnZoomGraph()
{
    m_pGraph->ClearSelection();
    if (!m_pGraph->TrackRubberBand()) return;
    m_pGraph->GetPointsInSel();
    if (m_pGraph->GetNumSelected() == 0)
        Host().MessageBox("No data points selected.", MB_ICONWARNING);
    else
        m_pGraph->ZoomToSelection();
    m_pGraph->ClearSelection();
}

void CFindShapesAssign::OnAssign()
{
    const int row = m_pFitList->currentRow();
    if (!m_pAssigner || row < 0 || row >= int(m_Candidates.size()) || m_Spike < 0 || m_pAssigner->m_Unassigned == 0)
        return;
    // The assigner can refuse, and then nothing has changed that would need showing.
    if (!m_pAssigner->Assign(m_Spike, m_Candidates[std::size_t(row)])) return;
    AfterAssignment();
}

void CFindShapesAssign::OnAutoAssign()
{
    if (!m_pAssigner) return;
    std::unique_ptr<IProgress> progress = Host().BeginProgress("Searching mixture library", true);
    const bool done = m_pAssigner->AutoAssign(progress.get());
    progress.reset();
    if (done) AfterAssignment();
}

// The spike ID keeps its number while the list behind it shrinks. After number 3 of 10 is
// assigned, 3 means the former fourth spike, so the page moves on to the next one by itself. When
// none is left, the last display stays.
void CFindShapesAssign::AfterAssignment()
{
    const int left = m_pAssigner->m_Unassigned;
    m_pSpikeID->SetMax(std::max(left, 1));
    ShowCounts();
    m_pSheet->m_pUnassign->WriteSortedEvents(m_pAssigner->m_Assignment);
    if (left > 0) OnSpikeIdChanged();
}

// Clicking a frequency point selects the first unassigned spike that lies strictly between the two
// events forming the point. This relies on spike positions being in ascending order.
void CFindShapesAssign::OnGraphClick(CPoint p)
{
    int series = -1;
    const int point = m_pGraph->GetNearestPoint(p.x, p.y, &series);
    const auto& list = State().m_Matches[std::size_t(m_Current)];
    if (!m_pAssigner || m_pAssigner->m_Unassigned == 0 || series != 0 || point < 0 || point + 1 >= int(list.size()))
        return;
    const int start = State().m_SpikePos[std::size_t(list[std::size_t(point)].spike)];
    const int end = State().m_SpikePos[std::size_t(list[std::size_t(point + 1)].spike)];
    int number = 0;
    // With positions 100 to 500 in steps of 100, assignments 1, 0, 1, 0, 1 and a click on the
    // interval from 300 to 500, the spike at 200 counts as number 1 but is too early. The one at
    // 400 is number 2, which goes into the spike ID.
    for (std::size_t i = 0; i < m_pAssigner->m_Assignment.size(); ++i) {
        if (m_pAssigner->m_Assignment[i] != 0) continue;
        ++number;
        const int pos = State().m_SpikePos[i];
        if (pos <= start) continue;
        // The first unassigned spike after the start already lies at or beyond the end, so the
        // interval contains none and the selection stays.
        if (pos >= end) return;
        // The focus is set before the spike ID, so that a focus is already in force when the new
        // spike's candidates are listed and a row is chosen.
        if (m_pFocus->GetValue() == 0) m_pFocus->SetValue(m_Current + 1, true);
        m_pSpikeID->SetValue(number, true);
        return;
    }
}
