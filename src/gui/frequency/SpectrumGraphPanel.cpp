/*
 * Plots one value per frequency and lets the user restyle, read and copy the plot. SetData keeps
 * linear and log10 copies of the same points plus a text table, then calls RedrawGraph, which
 * picks the pair of arrays that fits the Log X and Log Y boxes. Those two boxes therefore cause a
 * redraw, while the other display controls go through ApplyDisplay, which restyles the curve
 * already in the graph. Mouse moves reach ShowReadout, which undoes the logarithms and does
 * nothing while the frozen flag is set.
 */
#include "frequency/SpectrumGraphPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "frequency/SpectrumAccumulator.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/XYGraph.h"
#include "kit/DataExchange.h"

namespace {

QCheckBox* Check(QWidget* parent, const char* text, const char* tip, bool on)
{
    auto* c = new QCheckBox(QString::fromLatin1(text), parent);
    c->setChecked(on);
    c->setToolTip(QString::fromLatin1(tip));
    return c;
}

// Read-only boxes are 80 pixels wide for numbers and entry boxes 30 for a single digit. A null tip
// leaves the box without a tooltip.
QLineEdit* SmallEdit(QWidget* parent, const QString& text, const char* tip, bool readOnly)
{
    auto* e = new QLineEdit(text, parent);
    e->setFixedWidth(readOnly ? 80 : 30);
    e->setReadOnly(readOnly);
    if (tip) e->setToolTip(QString::fromLatin1(tip));
    return e;
}

}   // namespace

QLineEdit* SpectralReadOnlyEdit(QWidget* parent, const char* tip)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFixedWidth(80);
    if (tip) e->setToolTip(QString::fromLatin1(tip));
    return e;
}

CSpectrumGraphPanel::CSpectrumGraphPanel(QWidget* parent) : QWidget(parent)
{
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    m_pControls = new QVBoxLayout;
    top->addLayout(m_pControls);
    auto* right = new QVBoxLayout;
    top->addLayout(right, 1);

    m_pGraph = new CXYGraph(this);
    m_pGraph->setObjectName(QStringLiteral("GraphWnd"));
    m_pGraph->setMinimumSize(360, 240);
    right->addWidget(m_pGraph, 1);

    auto* display = new QGridLayout;
    right->addLayout(display);
    m_pAutoX = Check(this, "Autoscale X", "Autoscale X axis.", true);
    m_pAutoY = Check(this, "Autoscale Y", "Autoscale Y axis.", true);
    m_pGrid = Check(this, "grid", "Show grid on display.", false);
    m_pLine = Check(this, "line", "Connect graph symbols with lines.", true);
    m_pLogY = Check(this, "Log Y", "Check to show power (Y axis) on log10 scale", true);
    m_pLogX = Check(this, "Log X", "Check to show frequency (X axis) on log10 scale", false);
    m_pSymbol = SmallEdit(this, QStringLiteral("0"), "Enter number 0-3 to set symbol type.", false);
    m_pSize = SmallEdit(this, QStringLiteral("0"), "Enter number 1-9 to set symbol size. 0 = hidden.", false);
    // Symbol type and size take 0 to 9: a box left with another text says so and shows its value again.
    RunDataExchange(this, false, [this](CDataExchange* pDX) {
        // toInt() gives 0 for text that is not a number, so v has a defined value before the
        // exchange starts.
        for (QLineEdit* e : {m_pSymbol, m_pSize}) {
            int v = e->text().toInt();
            DDX_Text(pDX, e, v);
            DDV_MinMaxInt(pDX, e, v, 0, 9);
        }
    });
    m_pXRead = SmallEdit(this, {}, "Shows the frequency value at mouse location when moiuse is over graph.", true);
    m_pYRead = SmallEdit(this, {}, "Shows the power value at mouse location when moiuse is over graph.", true);
    m_pCopy = new CGraphCopyButton(this);
    m_pCopy->setText(tr("Copy"));
    m_pCopy->setToolTip(tr("Copy graph image to clipboard (drop-down offers copy as metafile or save)."));
    m_pCopy->SetGraph(m_pGraph);
    display->addWidget(m_pAutoX, 0, 0);
    display->addWidget(m_pAutoY, 0, 1);
    display->addWidget(m_pGrid, 0, 2);
    display->addWidget(m_pLine, 0, 3);
    display->addWidget(m_pLogY, 0, 4);
    display->addWidget(m_pLogX, 0, 5);
    display->addWidget(new QLabel(tr("Symbol"), this), 1, 0);
    display->addWidget(m_pSymbol, 1, 1);
    display->addWidget(new QLabel(tr("Size"), this), 1, 2);
    display->addWidget(m_pSize, 1, 3);
    display->addWidget(m_pCopy, 1, 5);
    display->addWidget(new QLabel(tr("(Click graph to freeze \\ unfreeze readout)"), this), 2, 0, 1, 2);
    display->addWidget(m_pXRead, 2, 2, 1, 2);
    display->addWidget(m_pYRead, 2, 4, 1, 2);

    m_pText = new QPlainTextEdit(this);
    m_pText->setReadOnly(true);
    m_pText->setToolTip(tr("Shows numerical values of power spectrum data."));
    m_pText->setTabStopDistance(60);
    m_pText->setMinimumHeight(100);
    m_pCopyText = new QPushButton(tr("Copy text"), this);
    m_pCopyText->setToolTip(
        tr("Copy text output to clipboard. If any selected text, copy then cancel selected text only."));
    right->addWidget(m_pText);
    right->addWidget(m_pCopyText, 0, Qt::AlignLeft);

    connect(m_pCopyText, &QPushButton::clicked, this, [this] {
        QTextCursor c = m_pText->textCursor();
        if (c.hasSelection()) {
            // Qt puts U+2029 between the lines of a selection instead of a newline. It is turned
            // into CR LF so that the pasted text keeps its line breaks.
            QApplication::clipboard()->setText(c.selectedText().replace(QChar(0x2029), QStringLiteral("\r\n")));
            // textCursor() returned a copy, so the cleared selection shows in the box only after
            // the cursor is set back.
            c.clearSelection();
            m_pText->setTextCursor(c);
        } else {
            QApplication::clipboard()->setText(m_Text);
        }
    });
    // These react to clicked, which setChecked() in code does not emit. MagnifyX can thus untick
    // Autoscale X without running ApplyDisplay.
    for (QCheckBox* c : {m_pGrid, m_pLine, m_pAutoX, m_pAutoY})
        connect(c, &QCheckBox::clicked, this, [this] { ApplyDisplay(); });
    // The log boxes switch to other data arrays and axis titles, so restyling the present curve
    // would not be enough.
    for (QCheckBox* c : {m_pLogX, m_pLogY}) connect(c, &QCheckBox::clicked, this, [this] { RedrawGraph(); });
    for (QLineEdit* e : {m_pSymbol, m_pSize}) connect(e, &QLineEdit::editingFinished, this, [this] { ApplyDisplay(); });
    connect(m_pGraph, &CGraph::GraphMousePos, this, [this](CGraph*, CPoint p) { ShowReadout(QPoint(p.x, p.y)); });
    connect(m_pGraph, &CGraph::GraphMouseLeave, this, [this] {
        // A frozen read-out must outlast the mouse leaving the graph, so that the user can go and
        // use the numbers.
        if (m_bFrozen) return;
        m_pXRead->clear();
        m_pYRead->clear();
    });
    connect(m_pGraph, &CGraph::GraphLButtonDown, this, [this] { m_bFrozen = !m_bFrozen; });
    m_pGraph->SetAutoScaleX(1, 0);
    m_pGraph->SetAutoScaleY(1);
    m_pGraph->ShowGrid(0);
}

// With a log box ticked the graph holds log10 values, so the position is raised to a power of ten
// and the boxes show plain units. For example, 1.5 on a log frequency axis reads as 31.623.
void CSpectrumGraphPanel::ShowReadout(const QPoint& p)
{
    if (m_bFrozen) return;
    auto [x, y] = m_pGraph->ClientToData(CPoint(p.x(), p.y()));
    if (m_pLogX->isChecked()) x = std::pow(10.0, x);
    if (m_pLogY->isChecked()) y = std::pow(10.0, y);
    m_pXRead->setText(QString::number(x, 'f', 3));
    m_pYRead->setText(QString::number(y, 'f', 3));
}

// Changes the look and the scaling mode without touching the data. RedrawGraph passes the same
// symbol, size and line settings when it adds a series, so they survive new data and log changes.
void CSpectrumGraphPanel::ApplyDisplay()
{
    m_pGraph->ShowGrid(m_pGrid->isChecked() ? 1 : 0);
    m_pGraph->SetSeriesJoined(m_pLine->isChecked() ? 1 : 0, -1);
    m_pGraph->SetSeriesSymbol(m_pSymbol->text().toInt(), -1);
    m_pGraph->SetSeriesSymbolSize(m_pSize->text().toInt(), -1);
    m_pGraph->SetAutoScaleX(m_pAutoX->isChecked() ? 1 : 0, 1);
    m_pGraph->SetAutoScaleY(m_pAutoY->isChecked() ? 1 : 0);
    m_pGraph->update();
}

void CSpectrumGraphPanel::SetData(const std::vector<double>& frequencies, const std::vector<double>& values,
                                  bool coherence)
{
    m_bCoherence = coherence;
    // Arrays of unequal length are cut to the shorter one, so every kept frequency has a value and
    // all four vectors have the same size.
    const std::size_t n = std::min(frequencies.size(), values.size());
    m_Freq.assign(frequencies.begin(), frequencies.begin() + std::ptrdiff_t(n));
    m_Value.assign(values.begin(), values.begin() + std::ptrdiff_t(n));
    m_LogFreq.resize(n);
    m_LogValue.resize(n);
    // Stands in for 0 Hz, whose logarithm is minus infinity. With frequencies 0, 0.5 and 1 the
    // floor is 0.05, so the first log frequency is about -1.301 and the second -0.301. With fewer
    // than two points the floor is 1, whose logarithm is 0.
    const double floorFreq = n > 1 ? m_Freq[1] / 10.0 : 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        // The cut-off and its substitute meet, as log10(1e-14) is -14. Zero and negative values
        // land there too, which keeps every point finite for a log axis.
        m_LogValue[i] = m_Value[i] > 1e-14 ? std::log10(m_Value[i]) : -14.0;
        m_LogFreq[i] = std::log10(m_Freq[i] > floorFreq ? m_Freq[i] : floorFreq);
    }
    // The table is built from the linear values whatever the log boxes say, so a log change need
    // not rebuild it.
    m_Text = QString::fromStdString(SpectrumTableText(m_Freq, m_Value, coherence));
    m_pText->setPlainText(m_Text);
    RedrawGraph();
}

void CSpectrumGraphPanel::RedrawGraph()
{
    const bool logX = m_pLogX->isChecked(), logY = m_pLogY->isChecked();
    const std::vector<double>& x = logX ? m_LogFreq : m_Freq;
    const std::vector<double>& y = logY ? m_LogValue : m_Value;
    m_pGraph->RemoveAllSeries();
    // Log X drops the point at index 0, because its log frequency may be only the floor made up in
    // SetData.
    const int first = logX ? 1 : 0;
    // Can be 0 or -1: one point with Log X gives 0, and no points with Log X give -1. The graph
    // then stays without a series but still gets its axis titles.
    const int count = int(x.size()) - first;
    if (count > 0)
        m_pGraph->AddSeriesDouble(x.data() + first, y.data() + first, count, nullptr, 0, 1, m_pSymbol->text().toInt(),
                                  m_pSize->text().toInt(), m_pLine->isChecked() ? 1 : 0, nullptr, 0, true, false);
    const QString yTitle =
        m_bCoherence ? (logY ? tr("log coher") : tr("coher")) : (logY ? tr("log power") : tr("power"));
    m_pGraph->SetXLabel(logX ? tr("Log Hz") : tr("Hz"));
    m_pGraph->SetYLabel(yTitle);
    m_pGraph->update();
}

// Searches the linear values, and the strict comparison keeps the first of equal ones: 2, 5, 5
// gives 1. The result indexes Values(). With Log X on, the same point sits one place lower in the
// plotted series.
int CSpectrumGraphPanel::MaximumIndex() const
{
    int best = -1;
    for (int i = 0; i < int(m_Value.size()); ++i)
        if (best < 0 || m_Value[std::size_t(i)] > m_Value[std::size_t(best)]) best = i;
    return best;
}

void CSpectrumGraphPanel::MagnifyX()
{
    const auto [from, to] = m_pGraph->TrackDataLine();
    // Equal ends would make an axis of zero width, so the range stays as it was.
    if (from == to) return;
    m_pGraph->SetAutoScaleX(0, 0);
    m_pGraph->SetXMin(from);
    m_pGraph->SetXMax(to);
    // Keeps the box in step with the graph. If it stayed ticked, the next ApplyDisplay would turn
    // auto-scaling on again and lose the magnified range.
    m_pAutoX->setChecked(false);
    m_pGraph->update();
}
