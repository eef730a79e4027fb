/*
 * Shows numbers from a text file, the clipboard or a dropped file as a histogram, with optional
 * rug marks, fitted curves, circular plot and statistics. Every source ends in ReadText, which
 * keeps the numbers in m_Raw; RebuildHistogram derives m_HistValues from them, unchanged or as
 * log10, and hands these to the graph. It also refreshes the statistics and the open helper
 * windows, and writes the members back to the controls, so handlers that change a setting call
 * UpdateData(true) first. A null m_pMixWnd, m_pKdeWnd or m_pCircular means that helper is closed.
 */
#include "fitting/GeneralHist.h"
#include "fitting/FitHistMixtures.h"
#include "fitting/KernelDensityEstimation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <span>

#include "fitting/HistogramStats.h"
#include "graphs/CircularPlot.h"
#include "graphs/ExternalXYData.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/GraphGenXY.h"
#include "graphs/HistCursorsCurves.h"
#include "kit/ChooseColour.h"
#include "kit/ClipboardData.h"
#include "kit/ClrButton.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/MessageBox.h"
#include "numerics/Statistics.h"
#include "platform/Host.h"

namespace {
// The y scalings: combo item, the histogram's draw style and the y-axis title.
struct SGeneralHistScaling {
    const char* item;
    // The graph's own style number, which need not equal the row: "Ln(Y)" is row 3 but style 1.
    int style;
    const char* title;
};
// The row order is also the combo's order and the meaning of m_nYScaling. Choosing item 1, "%age
// Y", therefore sends style 2 and the title "% (n)" to the graph.
constexpr SGeneralHistScaling kGeneralHistScalings[] = {
    {"Normal", 0, "count"}, {"%age Y", 2, "% (n)"}, {"Density", 3, "density"}, {"Ln(Y)", 1, "ln(n)"}, {"Sqrt(Y)", 4, "sqrt (n)"},
};
// A row of the table above, not a draw style: density is row 2 with style 3. It has to follow that
// row if the table is reordered, because the log checks compare m_nYScaling with it.
constexpr int kGeneralHistDensity = 2;
// A COLORREF holds red in its low byte, so the mixture curve is red and the density curve blue.
constexpr COLORREF kGeneralHistMixColour = 0x0000FF, kGeneralHistDensityColour = 0xFF0000;
// Curve indexes in the graph, which rest on the order of the two AddCurve calls in OnInitDialog.
constexpr int kGeneralHistMixCurve = 0, kGeneralHistDensityCurve = 1;
}  // namespace

// Builds the controls and wires their signals; the members' values reach the controls later, in
// OnInitDialog. The check boxes use clicked, which Qt emits for a user's action but not for
// setChecked, so a handler can correct its own box without being called again.
CGeneralHist::CGeneralHist(QWidget* parent) : CResizableDlg(parent)
{
    setWindowTitle(tr("Histogram: External Data"));
    // The window deletes itself on closing, so it must be created with new, and a plain pointer to
    // it is dead after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    layout->addLayout(left, 1);
    m_pGraph = new CHistCursorsCurves(this);
    m_pGraph->setObjectName(QStringLiteral("GraphWnd"));
    m_pGraph->setMinimumSize(480, 320);
    left->addWidget(m_pGraph, 1);
    auto* readRow = new QHBoxLayout;
    m_pXRead = new CEditEnter(this);
    m_pYRead = new CEditEnter(this);
    for (QLineEdit* e : {m_pXRead, m_pYRead}) {
        e->setReadOnly(true);
        e->setMaximumWidth(90);
    }
    m_pCopy = new CGraphCopyButton(this);
    auto* close = new QPushButton(tr("Close"), this);
    readRow->addWidget(new QLabel(tr("X"), this));
    readRow->addWidget(m_pXRead);
    readRow->addWidget(new QLabel(tr("Y"), this));
    readRow->addWidget(m_pYRead);
    readRow->addStretch(1);
    readRow->addWidget(m_pCopy);
    readRow->addWidget(close);
    left->addLayout(readRow);

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // The last widget placed in a grid row carries the row++, so a control added at the end of a
    // row has to take the increment over.
    int row = 0;
    auto* load = new QPushButton(tr("Load"), this);
    auto* paste = new QPushButton(tr("Paste"), this);
    grid->addWidget(load, row, 0);
    grid->addWidget(paste, row++, 1);
    m_pSource = new QLabel(this);
    m_pSource->setObjectName(QStringLiteral("dataSource"));
    grid->addWidget(m_pSource, row++, 0, 1, 2);
    // Return in a box moves on as Tab does: it never presses Close (the window is modeless).
    auto edit = [this](bool readOnly) {
        auto* e = new CEditEnter(this);
        e->setReadOnly(readOnly);
        e->setMaximumWidth(90);
        return e;
    };
    m_pCount = edit(true);
    grid->addWidget(new QLabel(tr("count"), this), row, 0);
    grid->addWidget(m_pCount, row++, 1);
    m_pBins = edit(false);
    grid->addWidget(new QLabel(tr("Bin number"), this), row, 0);
    grid->addWidget(m_pBins, row++, 1);
    m_pOpt = new QPushButton(tr("Opt"), this);
    m_pShowGraph = new QCheckBox(tr("show graph"), this);
    grid->addWidget(m_pOpt, row, 0);
    grid->addWidget(m_pShowGraph, row++, 1);
    m_pBinWidth = edit(true);
    grid->addWidget(new QLabel(tr("Bin width"), this), row, 0);
    grid->addWidget(m_pBinWidth, row++, 1);
    m_pBinColour = new CClrButton(tr("Bin colour"), this);
    grid->addWidget(m_pBinColour, row++, 0, 1, 2);
    m_pAutoX = new QCheckBox(tr("X"), this);
    m_pAutoY = new QCheckBox(tr("Y"), this);
    grid->addWidget(new QLabel(tr("Autoscale"), this), row++, 0, 1, 2);
    grid->addWidget(m_pAutoX, row, 0);
    grid->addWidget(m_pAutoY, row++, 1);
    m_pGrid = new QCheckBox(tr("Grid"), this);
    grid->addWidget(m_pGrid, row++, 0);
    m_pScaling = new QComboBox(this);
    for (const SGeneralHistScaling& s : kGeneralHistScalings) m_pScaling->addItem(QString::fromLatin1(s.item));
    grid->addWidget(new QLabel(tr("Y axis scaling"), this), row, 0);
    grid->addWidget(m_pScaling, row++, 1);
    m_pCircBtn = new QPushButton(tr("Show circular plot"), this);
    m_pCircBtn->setCheckable(true);
    grid->addWidget(m_pCircBtn, row++, 0, 1, 2);
    m_pLog = new QCheckBox(tr("Log  data"), this);
    grid->addWidget(m_pLog, row++, 0, 1, 2);
    m_pRug = new QCheckBox(tr("Rug plot"), this);
    m_pRugColour = new CClrButton(QString(), this);
    m_pRugColour->setMaximumWidth(30);
    grid->addWidget(m_pRug, row, 0);
    grid->addWidget(m_pRugColour, row++, 1);
    m_pShowHist = new QCheckBox(tr("Show histogram"), this);
    grid->addWidget(m_pShowHist, row++, 0, 1, 2);
    m_pKdeCheck = new QCheckBox(tr("Kernel density estimation"), this);
    grid->addWidget(m_pKdeCheck, row++, 0, 1, 2);
    connect(m_pKdeCheck, &QCheckBox::clicked, this, [this] { OnKernelDensity(); });
    m_pMixCheck = new QCheckBox(tr("Show/Fit PDF mix"), this);
    grid->addWidget(m_pMixCheck, row++, 0, 1, 2);
    connect(m_pMixCheck, &QCheckBox::clicked, this, [this] { OnShowFitMix(); });
    m_pStats = new QPlainTextEdit(this);
    m_pStats->setReadOnly(true);
    m_pStats->setMaximumWidth(220);
    grid->addWidget(new QLabel(tr("Descriptive statistics"), this), row++, 0, 1, 2);
    grid->addWidget(m_pStats, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);

    connect(load, &QPushButton::clicked, this, &CGeneralHist::OnBnClickedLoad);
    connect(paste, &QPushButton::clicked, this, &CGeneralHist::OnBnClickedPaste);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_pOpt, &QPushButton::clicked, this, &CGeneralHist::OnBnClickedOpt);
    connect(m_pShowGraph, &QCheckBox::clicked, this, [this] { UpdateData(true); });
    connect(m_pBins, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the focus leaves the box, so the old count is kept to
        // skip the graph's update when nothing changed.
        const int old = m_nBins;
        if (!UpdateData(true) || m_nBins == old) return;
        m_pGraph->SetNumBins(m_nBins, true);
    });
    connect(m_pGrid, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pGraph->ShowGrid(m_bGrid);
    });
    connect(m_pAutoX, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pGraph->SetAutoScaleX(m_bAutoScaleX, 1);
    });
    connect(m_pAutoY, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pGraph->SetAutoScaleY(m_bAutoScaleY);
        if (m_pCircular) m_pCircular->SetScaleMax(float(m_pGraph->GetYMaxInCounts()));
    });
    // activated reports only the user's choice, so the setCurrentIndex calls in SetYScaling and
    // DoDataExchange do not lead back here.
    connect(m_pScaling, QOverload<int>::of(&QComboBox::activated), this, &CGeneralHist::SetYScaling);
    connect(m_pLog, &QCheckBox::clicked, this, [this](bool on) { SetLogData(on); });
    connect(m_pCircBtn, &QPushButton::clicked, this, &CGeneralHist::OnBnClickedCircPlot);
    connect(m_pRug, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        // The graph gets the address of m_HistValues, not a copy made here. RebuildHistogram
        // refills that same vector, so the address stays good until the destructor withdraws it.
        m_pGraph->SetMarkerValues(m_bRugPlot ? &m_HistValues : nullptr);
        m_pGraph->update();
    });
    connect(m_pShowHist, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        // Hiding the bins with no line shown leaves an empty graph.
        if (!m_bShowHist && !m_pKdeWnd && !m_pMixWnd)
            AfxMessageBox(tr("Presumably you want to show something in the graph, so suggest activate Kernel Density "
                             "Estimate or Show/Fit PDF Mix."),
                          MB_ICONINFORMATION);
        m_pGraph->SetDrawBars(m_bShowHist != 0);
        m_pGraph->update();
    });
    connect(m_pBinColour, &QPushButton::clicked, this, [this] { ChooseColour(m_pBinColour, m_BinColour, true); });
    connect(m_pRugColour, &QPushButton::clicked, this, [this] { ChooseColour(m_pRugColour, m_RugColour, false); });
    connect(m_pCopy, &CGraphCopyButton::CopyCommand, this, &CGeneralHist::OnCopy);
    // When the graph asks for its data, the values are derived again from m_Raw and returned
    // through SetData.
    connect(m_pGraph, &CHist::FeedHistogram, this, [this] { RebuildHistogram(); });
    connect(m_pGraph, &CHist::VertAxisScaled, this, [this] {
        // The circular plot's scale follows the histogram's y maximum, always in counts whatever
        // the y scaling shown.
        if (m_pCircular) m_pCircular->SetScaleMax(float(m_pGraph->GetYMaxInCounts()));
    });
    connect(m_pGraph, &CGraph::GraphMousePos, this, [this](CGraph* g, CPoint p) {
        auto [x, y] = g->ClientToData(p);
        // In log mode the axis is in log10 units, so the readout is turned back into data units:
        // position 2 reads 100.000.
        if (m_bLogData) x = std::pow(10.0, x);
        m_pXRead->setText(QString::number(x, 'f', 3));
        m_pYRead->setText(QString::number(y, 'f', 3));
    });
    connect(m_pGraph, &CGraph::GraphMouseLeave, this, [this] {
        m_pXRead->clear();
        m_pYRead->clear();
    });
}

CGeneralHist::~CGeneralHist()
{
    // The graph is a child widget, deleted by the base class after this class's members are gone,
    // so it must let go of the address of m_HistValues first.
    m_pGraph->SetMarkerValues(nullptr);
    delete m_pCircular;
}

bool CGeneralHist::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    AddToolTip(m_pBins, tr("Enter number of bins in histogram."));
    AddToolTip(m_pOpt, tr("Set histogram bin number to optimal value using Knuth's Bayesian algorithm ."));
    AddToolTip(m_pShowGraph, tr("Show graph of likelihood metric during bin number optimization."));
    AddToolTip(m_pCount, tr("Number of raw data points"));
    AddToolTip(m_pBinWidth, tr("Shows width of each histogram bin."));
    AddToolTip(m_pAutoY, tr("Autoscale Y axis."));
    AddToolTip(m_pAutoX, tr("Autoscale X axis."));
    AddToolTip(m_pGrid, tr("Show grid on display."));
    AddToolTip(m_pScaling, tr("Select scaling for Y axis (normal is usually just raw counts)."));
    AddToolTip(m_pCircBtn, tr("Show circular (rose) phase plot"));
    AddToolTip(m_pLog, tr("Construct histogram from log10 of parameter values."));
    AddToolTip(m_pRug, tr("Show a rug plot of raw histogram data"));
    AddToolTip(m_pRugColour, tr("Set the colour for the rug plot markers"));
    AddToolTip(m_pShowHist, tr("Show the histogram itself"));
    AddToolTip(m_pStats, tr("Shows statistical properties of histogram."));
    AddToolTip(m_pXRead, tr("Shows mouse X location in parameter units."));
    AddToolTip(m_pYRead, tr("Shows mouse Y location in parameter units."));
    AddToolTip(m_pCopy, tr("Copy graph image to clipboard (drop-down offers copy as metafile, text or save)."));
    m_pGraph->ShowGrid(m_bGrid);
    m_pGraph->SetAutoScaleX(m_bAutoScaleX, 0);
    // The y axis starts at zero and is locked there before autoscaling is set, so the bars keep
    // their base.
    m_pGraph->SetYMin(0.0);
    m_pGraph->LockYMin(1);
    m_pGraph->SetAutoScaleY(m_bAutoScaleY);
    m_pGraph->SetNumBins(m_nBins, false);
    m_pGraph->SetYLabel(QString::fromLatin1(kGeneralHistScalings[0].title));
    // The mixture curve is added first and the density curve second, to match indexes 0 and 1.
    // Both start empty and are filled by their helper windows.
    m_pGraph->AddCurve({}, {}, kGeneralHistMixColour, 0, 1, true);
    m_pGraph->AddCurve({}, {}, kGeneralHistDensityColour, 0, 1, true);
    m_pGraph->SetBarColour(m_BinColour);
    m_pGraph->SetMarkerColour(m_RugColour);
    // Read back from the graph after the bin number is set, and before UpdateData(false) below
    // writes it to its box.
    m_BinWidth = m_pGraph->GetBinWidth();
    m_pBinColour->SetColour(0, m_BinColour);
    m_pRugColour->SetColour(0, m_RugColour);
    m_pRug->setEnabled(false);
    m_pKdeCheck->setEnabled(false);   // both wait for data
    UpdateData(false);
    return true;
}

// Moves the settings between members and controls in both directions, with the bin number held to
// 1 to kBinLimit. A bad number makes UpdateData(true) fail, which the bin box and the optimiser
// check before going on.
void CGeneralHist::DoDataExchange(CDataExchange* pDX)
{
    CResizableDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pBins, m_nBins);
    DDV_MinMaxInt(pDX, m_pBins, m_nBins, 1, kBinLimit);
    DDX_Check(pDX, m_pShowGraph, m_bShowLogGraph);
    DDX_Check(pDX, m_pGrid, m_bGrid);
    DDX_Check(pDX, m_pAutoX, m_bAutoScaleX);
    DDX_Check(pDX, m_pAutoY, m_bAutoScaleY);
    DDX_Check(pDX, m_pLog, m_bLogData);
    DDX_Check(pDX, m_pRug, m_bRugPlot);
    DDX_Check(pDX, m_pShowHist, m_bShowHist);
    // These three go only from members to controls. The bin width is the graph's result, the
    // scaling is taken in by SetYScaling, and the button mirrors whether the circular plot exists.
    if (!pDX->m_bSaveAndValidate) {
        m_pBinWidth->setText(QString::number(m_BinWidth, 'g', 6));
        m_pScaling->setCurrentIndex(m_nYScaling);
        m_pCircBtn->setChecked(m_pCircular != nullptr);
    }
}

// Takes the text of any source and returns false when it holds no numbers. In that case the
// earlier data and both curves are cleared as well, so the graph does not go on showing values
// that no longer match the count of 0.
bool CGeneralHist::ReadText(const std::string& text, const QString& source)
{
    std::vector<float> values = ReadOneNumberPerLine(text);
    m_pCount->setText(QString::number(values.size()));
    if (values.empty()) {
        AfxMessageBox(QString::fromLatin1(kGHNoNumbers), MB_ICONEXCLAMATION);
        m_Raw.clear();
        m_HistValues.clear();
        m_pGraph->ClearCurveData(0);
        m_pGraph->ClearCurveData(1);
        m_pGraph->SetData(m_HistValues);
        return false;
    }
    m_Raw = std::move(values);
    m_pSource->setText(source);
    AfterRead();
    return true;
}

// Returns false only when the file cannot be read. A file without numbers still returns true,
// because ReadText has already told the user and the callers would otherwise add a message about
// opening.
bool CGeneralHist::LoadFile(const QString& path)
{
    std::vector<std::string> lines;
    bool truncated = false;
    if (!ReadTextFileLines(path.toStdString(), lines, truncated, std::size_t(-1))) return false;
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    ReadText(text, QFileInfo(path).fileName());
    return true;
}

void CGeneralHist::OnBnClickedLoad()
{
    FileDialogSpec spec;
    spec.title = "Data File";
    spec.filter = "text (*.txt)|*.txt|all files|*.*||";
    const std::optional<std::vector<std::string>> chosen = Host().ChooseOpenFiles(spec);
    if (!chosen || chosen->empty()) return;
    const QString path = QString::fromStdString(chosen->front());
    if (!LoadFile(path)) AfxMessageBox(QString::fromLatin1(kXYDropOpenFailed), MB_ICONEXCLAMATION);
}

void CGeneralHist::OnBnClickedPaste()
{
    QString text;
    if (!PasteTextFromClipboard(text)) {
        // On failure the text holds the reason instead of the clipboard's contents, so it is shown
        // as it is.
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return;
    }
    ReadText(text.toStdString(), tr("clipboard"));
}

bool CGeneralHist::DropFile(const QString& path)
{
    if (!path.endsWith(QLatin1String(".txt"))) {   // in lower case only
        AfxMessageBox(QString::fromLatin1(kGHDropTypeRefused), MB_ICONEXCLAMATION);
        return false;
    }
    if (!LoadFile(path)) {
        AfxMessageBox(QString::fromLatin1(kXYDropOpenFailed), MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void CGeneralHist::dragEnterEvent(QDragEnterEvent* e)
{
    // Anything with URLs is accepted at this point; the file type is checked in DropFile once it
    // is dropped.
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CGeneralHist::dropEvent(QDropEvent* e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    // Only the first of several dropped files is read.
    if (!urls.isEmpty()) DropFile(urls.front().toLocalFile());
}

// Work needed for new data only, on top of the rebuild that a change of display also causes: the
// density window loads the values afresh and the mixture goes back to one component, since its fit
// belonged to the earlier data.
void CGeneralHist::AfterRead()
{
    RebuildHistogram();
    m_pKdeCheck->setEnabled(true);
    m_pRug->setEnabled(true);
    if (m_pKdeWnd) m_pKdeWnd->LoadDataAndDraw();
    if (m_pMixWnd) m_pMixWnd->ResetToOneComponent();
}

// Works as a toggle: a click with the window open closes it. The window reaches this dialog
// through the callbacks in owner, which read the members at the time of the call and so follow
// later changes of data or log mode.
void CGeneralHist::OnShowFitMix()
{
    if (m_pMixWnd) {
        CloseMixture();
        return;
    }
    CFitHistMixtures::SOwner owner;
    owner.graph = m_pGraph;
    owner.curve = kGeneralHistMixCurve;
    owner.logX = [this] { return m_bLogData != 0; };
    // These are the mean and variance of the raw values even in log mode, whereas clusterValues
    // below hands over the binned values, which are then log10.
    owner.meanVariance = [this] { return std::pair<double, double>(m_Mean, m_Variance); };
    owner.clusterValues = [this] { return std::vector<double>(m_HistValues.begin(), m_HistValues.end()); };
    owner.close = [this] { CloseMixture(); };
    m_pMixWnd = new CFitHistMixtures(std::move(owner), this);
    m_pMixWnd->m_PlaceRect = frameGeometry();
    m_pMixWnd->show();
    m_pMixCheck->setChecked(true);
}

// Reached both from the check box and from the window's own close callback. The pointer is cleared
// at once so that later rebuilds skip the window, but deletion waits for the event loop because
// the window's own code may still be running.
void CGeneralHist::CloseMixture()
{
    m_pGraph->ClearCurveData(kGeneralHistMixCurve);
    if (m_pMixWnd) {
        m_pMixWnd->hide();
        m_pMixWnd->deleteLater();
        m_pMixWnd = nullptr;
    }
    m_pMixCheck->setChecked(false);
}

void CGeneralHist::OnKernelDensity()
{
    if (m_pKdeWnd) {
        CloseKernelDensity();
        return;
    }
    CKernelDensityEstimation::SOwner owner;
    owner.graph = m_pGraph;
    owner.curve = kGeneralHistDensityCurve;
    // The density window gets a reference to m_Raw, so it sees the values before any log10 and
    // before non-positive ones are dropped.
    owner.values = [this]() -> const std::vector<float>& { return m_Raw; };
    owner.close = [this] { CloseKernelDensity(); };
    m_pKdeWnd = new CKernelDensityEstimation(std::move(owner), this);
    m_pKdeWnd->m_PlaceRect = frameGeometry();
    m_pKdeWnd->show();
    m_pKdeCheck->setChecked(true);
}

void CGeneralHist::CloseKernelDensity()
{
    m_pGraph->ClearCurveData(kGeneralHistDensityCurve);
    if (m_pKdeWnd) {
        m_pKdeWnd->hide();
        m_pKdeWnd->deleteLater();
        m_pKdeWnd = nullptr;
    }
    m_pKdeCheck->setChecked(false);
}

// Derives everything shown from m_Raw and the current settings. The order matters: the graph must
// have its data before the circular plot, bin width and statistics are taken from it, and the
// curves are redrawn last over the new bins.
void CGeneralHist::RebuildHistogram()
{
    // Starting from a fresh copy keeps log10 from being applied twice and lets the values come
    // back when log mode is switched off. Raw 100, 0 and 10 give 2 and 1 in log mode, while m_Raw
    // keeps all three.
    m_HistValues = m_Raw;
    // Taken before the log step, so m_Mean and m_Variance stay in data units: 36.67 is the mean
    // for 100, 0 and 10.
    const numerics::MeanVariance mv = numerics::MeanAndVariance(std::span<const float>(m_HistValues));
    m_Mean = float(mv.mean);
    m_Variance = float(mv.variance);
    if (m_bLogData) {
        // Written as a negated test so that NaN is dropped too; v <= 0 would let it through.
        const auto notPositive = [](float v) { return !(v > 0.0f); };
        if (std::any_of(m_HistValues.begin(), m_HistValues.end(), notPositive)) {
            m_HistValues.erase(std::remove_if(m_HistValues.begin(), m_HistValues.end(), notPositive), m_HistValues.end());
            AfxMessageBox(tr("Bins whose range is <= 0 will be discarded in the Log(X) display mode."), MB_ICONEXCLAMATION);
        }
        for (float& v : m_HistValues) v = std::log10(v);
        m_pGraph->SetXDecimals(2);
    } else {
        m_pGraph->SetXDecimals(-1);
    }
    m_pGraph->SetData(m_HistValues);
    FeedCircularPlot();
    m_BinWidth = m_pGraph->GetBinWidth();
    ShowStats();
    UpdateData(false);
    if (m_pKdeWnd) m_pKdeWnd->DrawEstimate();
    if (m_pMixWnd) m_pMixWnd->UpdatePdfLine();
}

// Does nothing while the plot is closed. Otherwise it passes on the graph's counts and x range, so
// it has to run after the graph has been given its data.
void CGeneralHist::FeedCircularPlot()
{
    if (!m_pCircular) return;
    m_pCircular->SetScaleMax(float(m_pGraph->GetYMaxInCounts()));
    m_pCircular->SetPlotData(float(m_pGraph->GetXMin()), float(m_pGraph->GetXMax()), m_pGraph->GetCounts(), false);
}

void CGeneralHist::ShowStats()
{
    std::string text;
    const double xmin = m_pGraph->GetXMin(), xmax = m_pGraph->GetXMax();
    // The circle is the histogram's x range: the phases are those of the values it bins (log10 ones
    // with "Log  data").
    if (m_pCircular) {
        text = HistCircularStatsText(m_HistValues, float(xmin), float(xmax));
    } else if (m_bLogData) {
        // The range is in log10 units: the values are chosen by their log10, their statistics stay
        // those of the values themselves.
        std::vector<float> inside;
        // The sign is tested before log10 is taken, and the upper limit is exclusive. With a range
        // of 0 to 2, 50 is kept (log10 about 1.7) and 100 is left out (log10 exactly 2).
        for (float v : m_Raw)
            if (v > 0.0f && std::log10(v) >= xmin && std::log10(v) < xmax) inside.push_back(v);
        // The values are already chosen, so an unbounded range is passed; the log10 limits would
        // be wrong for values in data units.
        text = HistDescriptiveStatsText(inside, -HUGE_VAL, HUGE_VAL, m_pGraph->GetCountBelow(),
                                        m_pGraph->GetCountAbove(), m_pGraph->GetTotal());
    } else {
        text = HistDescriptiveStatsText(m_Raw, xmin, xmax, m_pGraph->GetCountBelow(), m_pGraph->GetCountAbove(),
                                        m_pGraph->GetTotal());
    }
    m_StatsText = QString::fromStdString(text);
    m_pStats->setPlainText(m_StatsText);
}

// Replaces the bin number by the computed optimum and redraws. A result outside 1 to kBinLimit
// leaves the earlier number in place.
void CGeneralHist::OnBnClickedOpt()
{
    if (!UpdateData(true)) return;
    const int old = m_nBins;
    std::vector<double> logP;
    // The optimum is worked out from m_Raw, not from log10 values; SetLogData disables the button
    // while log mode is on.
    const int best = OptimalHistBinCount(m_Raw, old, logP);
    if (best < 1 || best > kBinLimit) {
        m_nBins = old;
        UpdateData(false);
        AfxMessageBox(tr("Histogram bin optimization has returned an out of range value. Please inform the author."),
                      MB_ICONSTOP);
        return;
    }
    // Autoscaling is on for the rebuild whatever the user's setting, and is switched off again at
    // the end if m_bAutoScaleX is clear. The member itself is not touched, so the check box keeps
    // its state.
    m_pGraph->SetAutoScaleX(1, 0);
    // Set before RebuildHistogram, whose UpdateData(false) writes the member into the box.
    m_nBins = best;
    m_pGraph->SetNumBins(best, false);
    RebuildHistogram();
    // logP is moved from here, so it must not be used after this call.
    if (m_bShowLogGraph) ShowBinNumberLogP(this, std::move(logP), best, kBinLimit);
    if (!m_bAutoScaleX) m_pGraph->SetAutoScaleX(0, 0);
}

// Applies a row of kGeneralHistScalings; an index outside the table is ignored. Density is refused
// in log mode, and SetLogData refuses the opposite order, so these two methods never let both be
// on.
void CGeneralHist::SetYScaling(int scaling)
{
    if (scaling < 0 || scaling >= int(std::size(kGeneralHistScalings))) return;
    UpdateData(true);
    if (scaling == kGeneralHistDensity && m_bLogData) {
        AfxMessageBox(tr("Density plot is not available for displays showing the Log of data."), MB_ICONEXCLAMATION);
        // The combo already shows the refused choice, so it is put back to the scaling still in
        // use.
        m_pScaling->setCurrentIndex(m_nYScaling);
        return;
    }
    m_nYScaling = scaling;
    m_pScaling->setCurrentIndex(scaling);
    m_pGraph->SetDrawStyle(kGeneralHistScalings[scaling].style);
    m_pGraph->SetYLabel(QString::fromLatin1(kGeneralHistScalings[scaling].title));
    if (m_pMixWnd) m_pMixWnd->SetExponentialOnly(false);
    RebuildHistogram();
}

// Switches between the values and their log10. The refusals come before any member changes, so
// undoing the tick is enough to leave the display as it was.
void CGeneralHist::SetLogData(bool on)
{
    if (on && m_pMixWnd && m_pMixWnd->GetType() == kMixPoisson) {
        AfxMessageBox(tr("You cannot take the Log of data to which a Poisson PDF is currently fitted."),
                      MB_ICONEXCLAMATION);
        m_pLog->setChecked(false);
        return;
    }
    if (on && m_nYScaling == kGeneralHistDensity) {
        AfxMessageBox(tr("You cannot use the Log of data with a Density display."), MB_ICONEXCLAMATION);
        m_pLog->setChecked(false);
        return;
    }
    // Needed when the call does not come from a click: UpdateData(true) takes m_bLogData from the
    // box, so the box must show the new state first.
    m_pLog->setChecked(on);
    UpdateData(true);
    RebuildHistogram();
    m_pOpt->setEnabled(!m_bLogData);
}

// Opens or closes the circular plot. The plot's own close handler calls this same method, so
// closing it there also clears the pointer and releases the button.
void CGeneralHist::OnBnClickedCircPlot()
{
    if (!m_pCircular) {
        m_pCircular = new CCircularPlot(this);
        m_pCircular->SetCloseHandler([this] { OnBnClickedCircPlot(); });
        FeedCircularPlot();
        m_pCircular->show();
    } else {
        m_pCircular->hide();
        // The call may come from the plot's own close handler, so the object has to outlive it and
        // is deleted later.
        m_pCircular->deleteLater();
        m_pCircular = nullptr;
    }
    m_pCircBtn->setChecked(m_pCircular != nullptr);
    // The statistics are circular while the plot is open and descriptive otherwise, so the text
    // changes with it.
    ShowStats();
}

// colour refers to the caller's member, so an accepted choice is kept there as well as shown on
// the button and graph; cancelling changes nothing. bins selects the bars, otherwise the rug marks
// are recoloured.
void CGeneralHist::ChooseColour(CClrButton* button, COLORREF& colour, bool bins)
{
    CChooseColour dlg(this);
    if (dlg.DoModal() != IDOK) return;
    colour = dlg.GetColour();
    button->SetColour(0, colour);
    if (bins) m_pGraph->SetBarColour(colour);
    else m_pGraph->SetMarkerColour(colour);
    m_pGraph->update();
}

void CGeneralHist::OnCopy(int id)
{
    // The edits' default background is off only while the copy command runs and is put back
    // afterwards for the screen.
    m_pGraph->SetEditsDefaultBackground(false);
    RunGraphCopyCommand(*m_pGraph, id);
    m_pGraph->SetEditsDefaultBackground(true);
}
