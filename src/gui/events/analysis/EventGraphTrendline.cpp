/*
 * Runs two windows that accompany the owner's scatter graph: one collects measured points as
 * tab-separated text, the other fits a polynomial or a smooth to the owner's values and draws it
 * on the owner's graph. A fit runs in a fixed order: the controls are read, the previous fit is
 * taken off the graph, the new one is computed, kept in m_Fit and then drawn. The graph is shared
 * with the owner, so the trendline window touches only series 1 and the polylines. Closing either
 * window hides it and tells the owner. CopyText works from the stored fit, so it must follow a
 * fit.
 */
#include "events/analysis/EventGraphTrendline.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <valarray>

#include "events/analysis/EventGraph.h"
#include "graphs/XYGraph.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/MessageBox.h"
#include "view/RadioIndex.h"

namespace {
const char* const kTrendHeader = "Title\tX\tY\r\n";
const char* const kTrendNoData = "No data for the selected operation";
}   // namespace

// m_Text is the record and the edit box only shows it: Copy takes the whole of m_Text, whatever is
// selected in the box, so code that changes one must refresh the other.
CEventGraphMeasure::CEventGraphMeasure(CEventGraph* owner) : QDialog(owner), m_pOwner(owner), m_Text(kTrendHeader)
{
    setWindowTitle(tr("Results"));
    setWindowFlag(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    m_pEdit = new QPlainTextEdit(this);
    m_pEdit->setReadOnly(true);
    m_pEdit->setPlainText(m_Text);
    layout->addWidget(m_pEdit);
    auto* row = new QHBoxLayout;
    auto* copy = new QPushButton(tr("Copy"), this);
    auto* clear = new QPushButton(tr("Clear"), this);
    auto* close = new QPushButton(tr("Close"), this);
    clear->setToolTip(tr("Clear output display."));
    row->addWidget(copy);
    row->addWidget(clear);
    row->addStretch(1);
    row->addWidget(close);
    layout->addLayout(row);
    connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(m_Text); });
    connect(clear, &QPushButton::clicked, this, &CEventGraphMeasure::OnClear);
    connect(close, &QPushButton::clicked, this, &CEventGraphMeasure::reject);
}

// Adds a row such as "Title, 1.500000, 2.000000" with tabs between the fields. The temporary from
// toUtf8 lives until the whole statement ends, so the pointer given to asprintf stays valid.
// Setting the plain text puts the view back at the top, so the scroll bar is then moved to its end
// to show the newest row.
void CEventGraphMeasure::AddPoint(const QString& title, float x, float y)
{
    m_Text += QString::asprintf("%s\t%lf\t%lf\r\n", title.toUtf8().constData(), double(x), double(y));
    m_pEdit->setPlainText(m_Text);
    m_pEdit->verticalScrollBar()->setValue(m_pEdit->verticalScrollBar()->maximum());
}

// Goes back to the heading rather than to an empty string, so that rows added later still stand
// under their column titles.
void CEventGraphMeasure::OnClear()
{
    m_Text = QString::fromLatin1(kTrendHeader);
    m_pEdit->setPlainText(m_Text);
}

// Escape, the Close button and the window frame all lead here. The window is hidden, not
// destroyed, so the collected rows are still there if it is shown again.
void CEventGraphMeasure::reject()
{
    hide();
    m_pOwner->MeasureClosed();
}

CEventGraphTrendline::CEventGraphTrendline(CEventGraph* owner) : CExTooltipDialog(owner), m_pOwner(owner)
{
    setWindowTitle(tr("Trendline/Smooth"));
    setWindowFlag(Qt::Window);
    auto* grid = new QGridLayout(this);
    int row = 0;
    m_pOp[0] = new QRadioButton(tr("Polynomial (opt robust)"), this);
    m_pOp[1] = new QRadioButton(tr("Robust smoothing"), this);
    grid->addWidget(m_pOp[0], row, 0, 1, 2);
    grid->addWidget(m_pOp[1], row++, 2, 1, 2);
    // Puts a label and its edit side by side, in columns col and col + 1 of the current row. It
    // uses row by reference, so the caller moves to the next line by raising row between calls.
    auto edit = [&](CEditEnter*& e, const QString& text, int col) {
        e = new CEditEnter(this);
        e->setMaximumWidth(70);
        grid->addWidget(new QLabel(text, this), row, col);
        grid->addWidget(e, row, col + 1);
    };
    edit(m_pDegree, tr("Degree"), 0);
    edit(m_pHalfWindow, tr("Half-window"), 2);
    ++row;
    edit(m_pIter, tr("Robust iter 0=non-robust"), 0);
    edit(m_pThresh, tr("Outlier thresh"), 2);
    ++row;
    edit(m_pSize, tr("size"), 0);
    m_pColourBtn = new CClrButton(tr("Colour"), this);
    grid->addWidget(m_pColourBtn, row++, 2, 1, 2);
    grid->addWidget(new QLabel(tr("Fit coefficients"), this), row++, 0, 1, 4);
    m_pCoeffs = new QPlainTextEdit(this);
    m_pCoeffs->setReadOnly(true);
    grid->addWidget(m_pCoeffs, row++, 0, 1, 4);
    m_pOnlyVisible = new QCheckBox(tr("Only fit visible"), this);
    m_pFitOnly = new QCheckBox(tr("Copy fit data only"), this);
    grid->addWidget(m_pOnlyVisible, row, 0, 1, 2);
    grid->addWidget(m_pFitOnly, row++, 2, 1, 2);
    auto* fit = new QPushButton(tr("Fit"), this);
    auto* copy = new QPushButton(tr("Copy text"), this);
    auto* close = new QPushButton(tr("Close"), this);
    grid->addWidget(fit, row, 0);
    grid->addWidget(copy, row, 1);
    grid->addWidget(close, row, 3);
    AddToolTip(fit, tr("Initiate trendline fit"));
    AddToolTip(copy, tr("Copy text output to clipboard. If any selected text, copy then cancel selected text only."));
    AddToolTip(close, tr("Close dialog."));
    connect(fit, &QPushButton::clicked, this, [this] {
        if (UpdateData(true)) Fit();
    });
    connect(copy, &QPushButton::clicked, this, [this] { CopyText(); });
    connect(close, &QPushButton::clicked, this, &CEventGraphTrendline::reject);
    for (int i = 0; i < 2; ++i) connect(m_pOp[i], &QRadioButton::clicked, this, [this, i] { SetOperation(i); });
    // Leaving an edit also counts as finishing it, so the old value is compared with the new one
    // to avoid a refit when nothing changed. The member is captured by reference and belongs to
    // this dialog, as does the connection, so it lives as long as the handler can run.
    const auto refitWhenChanged = [this](CEditEnter* e, auto& member) {
        connect(e, &QLineEdit::editingFinished, this, [this, &member] {
            const auto old = member;
            if (UpdateData(true) && member != old) Fit();
        });
    };
    refitWhenChanged(m_pDegree, m_nDegree);
    refitWhenChanged(m_pHalfWindow, m_nHalfWindow);
    refitWhenChanged(m_pIter, m_nRobustIter);
    refitWhenChanged(m_pThresh, m_OutlierThresh);
    // Width alone does not alter the fit, so the drawn line is restyled in place. Operation 0
    // draws polyline 0 and operation 1 draws series 1; the counts are tested first because there
    // may be no fit on the graph yet.
    connect(m_pSize, &QLineEdit::editingFinished, this, [this] {
        if (!UpdateData(true)) return;
        CXYGraph* g = m_pOwner->Graph();
        if (m_nOperation == 0 && g->Data().GetNumPolyLines() > 0) g->SetPolyLineWidth(m_nLineSize, 0);
        if (m_nOperation == 1 && g->GetNumSeries() > 1) g->SetSeriesLineWidth(m_nLineSize, 1);
        g->update();
    });
    // The chosen colour is kept for later fits and also applied at once to the line now on the
    // graph, if there is one. Cancelling the chooser changes nothing.
    connect(m_pColourBtn, &QPushButton::clicked, this, [this] {
        CChooseColour dlg(this);
        if (dlg.DoModal() != IDOK) return;
        m_Colour = dlg.GetColour();
        m_pColourBtn->SetColour(0, m_Colour);
        CXYGraph* g = m_pOwner->Graph();
        if (m_nOperation == 0 && g->Data().GetNumPolyLines() > 0) g->SetPolyLineColour(m_Colour, 0);
        if (m_nOperation == 1 && g->GetNumSeries() > 1) g->SetSeriesColour(m_Colour, 1);
        g->update();
    });
    connect(m_pOnlyVisible, &QCheckBox::clicked, this, [this] {
        if (UpdateData(true)) Fit();
    });
    // This flag is read only when the text is copied, so storing it is enough and no refit is
    // needed.
    connect(m_pFitOnly, &QCheckBox::clicked, this, [this] { UpdateData(true); });
}

// The fit is drawn on the owner's graph, not in this window, so it would stay there after the
// dialog had gone.
CEventGraphTrendline::~CEventGraphTrendline()
{
    RemoveFit();
}

bool CEventGraphTrendline::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pDegree, tr("Set the polynomial degree for robust smoothing/fitting."));
    AddToolTip(m_pHalfWindow, tr("Set the half-window for robust local smoothing."));
    AddToolTip(m_pOp[0], tr("Select robust fitting as operation."));
    AddToolTip(m_pOp[1], tr("Select robust smoothing as operation."));
    AddToolTip(m_pCoeffs, tr("Show polynomial coefficients in order (low to high) resulting from robust fitting."));
    AddToolTip(m_pIter, tr("Specifies the number of iterations reducing outlier influence (increasing robustness). If "
                           "0, then no reduction."));
    AddToolTip(m_pThresh, tr("Sets the level (*MAD) at which outliers are ignored during robust fitting/smoothing. "
                             "Lower values means outliers have less influence."));
    AddToolTip(m_pSize, tr("Enter number 1-9 to set line size."));
    AddToolTip(m_pColourBtn, tr("Shows target colour. Click to change."));
    AddToolTip(m_pOnlyVisible, tr("Only fit data visible in scatter graph"));
    m_pColourBtn->SetColour(0, m_Colour);
    UpdateData(false);
    return true;
}

// Moves values between controls and members in both directions; the range checks stand directly
// after the transfer they belong to. Degree must lie in 0 to 6, the half-window in 3 to 9999 and
// the outlier threshold in 1 to 100. When loading the controls, it also enables the half-window
// only for smoothing and the coefficient box only for the polynomial.
void CEventGraphTrendline::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    DDX_Text(pDX, m_pDegree, m_nDegree);
    DDV_MinMaxInt(pDX, m_pDegree, m_nDegree, 0, 6);
    DDX_Text(pDX, m_pHalfWindow, m_nHalfWindow);
    DDV_MinMaxInt(pDX, m_pHalfWindow, m_nHalfWindow, 3, 9999);
    DDX_RadioIndex(pDX, m_pOp, 2, m_nOperation);
    DDX_Text(pDX, m_pIter, m_nRobustIter);
    DDV_MinMaxInt(pDX, m_pIter, m_nRobustIter, 0, 9999);
    DDX_Text(pDX, m_pSize, m_nLineSize);
    DDV_MinMaxInt(pDX, m_pSize, m_nLineSize, 0, 9);
    DDX_Text(pDX, m_pThresh, m_OutlierThresh);
    DDV_MinMaxDouble(pDX, m_pThresh, m_OutlierThresh, 1.0, 100.0);
    DDX_Check(pDX, m_pOnlyVisible, m_bOnlyVisible);
    DDX_Check(pDX, m_pFitOnly, m_bFitDataOnly);
    if (!pDX->m_bSaveAndValidate) {
        m_pCoeffs->setPlainText(m_Coefficients);
        m_pHalfWindow->setEnabled(m_nOperation == 1);
        m_pCoeffs->setEnabled(m_nOperation == 0);
    }
}

void CEventGraphTrendline::reject()
{
    RemoveFit();
    hide();
    m_pOwner->TrendlineClosed();
}

// Typed values are read first so that they are not lost. The new operation must then be written
// back to the radio buttons, because Fit reads the controls again and would otherwise pick up the
// old choice when this is called without a click.
void CEventGraphTrendline::SetOperation(int op)
{
    if (!UpdateData(true)) return;
    m_nOperation = op;
    m_Coefficients.clear();
    UpdateData(false);
    Fit();
}

// Series 0 is left alone and only the smooth in series 1 and the polylines are taken off. Emptying
// m_Fit keeps the stored result in step with what is drawn. It may be called with no fit present,
// and it does nothing without a graph.
void CEventGraphTrendline::RemoveFit()
{
    CXYGraph* g = m_pOwner->Graph();
    if (!g) return;
    if (g->GetNumSeries() > 1) g->RemoveSeries(1);
    g->RemoveAllPolyLines();
    m_Fit = {};
    g->update();
}

// A fit over all the points does not depend on the axis limits, so a change of scale matters only
// when the fit is limited to visible points.
void CEventGraphTrendline::OnGraphRescaled()
{
    if (m_bOnlyVisible) Fit();
}

void CEventGraphTrendline::Fit()
{
    if (!UpdateData(true)) return;
    CXYGraph* g = m_pOwner->Graph();
    SEventTrendlineInput in;
    in.operation = m_nOperation;
    in.degree = m_nDegree;
    in.halfWindow = m_nHalfWindow;
    in.rounds = m_nRobustIter;
    in.threshold = m_OutlierThresh;
    in.onlyVisible = m_bOnlyVisible != 0;
    in.xmin = g->GetXMin();
    in.xmax = g->GetXMax();
    in.ymin = g->GetYMin();
    in.ymax = g->GetYMax();
    in.xInOrder = m_pOwner->m_XParam == 2 || m_pOwner->m_XParam == 4 || m_pOwner->m_XParam == 5;
    // The old fit goes before the new one is computed, so that both early returns below leave
    // neither an outdated curve on the graph nor an outdated m_Fit.
    RemoveFit();
    SEventTrendline fit = FitEventTrendline(m_pOwner->XValues(), m_pOwner->YValues(), in);
    if (fit.fitted == 0) {
        m_Coefficients.clear();
        UpdateData(false);
        return;
    }
    if (fit.tooFewForWindow) {
        AfxMessageBox(tr("The half window must be fewer than half the event count."), MB_ICONSTOP);
        return;
    }
    // The result is stored before it is drawn because the series call below is given pointers into
    // m_Fit's own arrays.
    m_Fit = std::move(fit);
    if (m_nOperation == 1) {
        g->AddSeriesDouble(m_Fit.x.data(), m_Fit.smooth.data(), int(m_Fit.x.size()), nullptr, m_Colour, m_nLineSize, 0,
                           0, 1, nullptr, 0, true, false);
    } else {
        // The coefficients are listed one to a line, lowest power first, in exponent form: 2.5
        // appears as 2.500000e+00.
        m_Coefficients.clear();
        for (const double c : m_Fit.coefficients) m_Coefficients += QString::asprintf("%le\r\n", c);
        g->AddPolyLine(std::valarray<double>(m_Fit.coefficients.data(), m_Fit.coefficients.size()), m_Colour,
                       m_nLineSize);
    }
    g->update();
    UpdateData(false);
}

// Builds the table from the stored fit and the owner's current values. With no text to give, it
// reports that, leaves the clipboard as it was and returns an empty string.
QString CEventGraphTrendline::CopyText()
{
    const std::string text =
        EventTrendlineText(m_Fit, m_nOperation, m_pOwner->XValues(), m_pOwner->YValues(), m_bFitDataOnly != 0);
    if (text.empty()) {
        AfxMessageBox(QString::fromLatin1(kTrendNoData), MB_ICONSTOP);
        return {};
    }
    QApplication::clipboard()->setText(QString::fromStdString(text));
    return QString::fromStdString(text);
}
