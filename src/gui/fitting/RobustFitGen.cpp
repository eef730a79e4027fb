#include "fitting/RobustFitGen.h"

#include <algorithm>

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <valarray>

#include "app/NumberText.h"
#include "graphs/XYGraph.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "numerics/Lowess.h"
#include "platform/Host.h"

const char* const kRobustHalfWindowTooLarge = "The half window must be fewer than half the event count. ";
const char* const kRobustDataSorted = "Data were sorted by X values in ascending order.";

namespace {
constexpr COLORREF kRobustDataColour = 0x000000;

// The busy cursor for the length of a fit.
struct SRobustBusyCursor {
    SRobustBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~SRobustBusyCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, and a copied guard would pop it twice for one push, so
    // copying is ruled out.
    SRobustBusyCursor(const SRobustBusyCursor&) = delete;
    SRobustBusyCursor& operator=(const SRobustBusyCursor&) = delete;
};
}  // namespace

CRobustFitGen::CRobustFitGen(QWidget* parent) : CXYGraphDlgBase(parent)
{
    setWindowTitle(tr("Robust Fit"));
    auto* grid = new QGridLayout;
    ControlsLayout()->addLayout(grid);
    auto edit = [this](const char* name) {
        auto* e = new CEditEnter(this);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(60);
        return e;
    };
    m_pPoly = new QRadioButton(tr("Polynomial (opt robust)"), this);
    m_pSmooth = new QRadioButton(tr("Robust smoothing"), this);
    m_pDegree = edit("degree");
    m_pHalfWindow = edit("halfWindow");
    m_pRobustIter = edit("robustIter");
    m_pOutlier = edit("outlierThresh");
    m_pHalfWindowLabel = new QLabel(tr("Half-window"), this);
    grid->addWidget(m_pPoly, 0, 0);
    grid->addWidget(m_pSmooth, 1, 0);
    grid->addWidget(new QLabel(tr("Degree (order)"), this), 0, 1);
    grid->addWidget(m_pDegree, 0, 2);
    grid->addWidget(m_pHalfWindowLabel, 1, 1);
    grid->addWidget(m_pHalfWindow, 1, 2);
    grid->addWidget(new QLabel(tr("Robust iter (0 = non-robust)"), this), 0, 3);
    grid->addWidget(m_pRobustIter, 0, 4);
    grid->addWidget(new QLabel(tr("Outlier thresh"), this), 1, 3);
    grid->addWidget(m_pOutlier, 1, 4);
    m_pCoeffsLabel = new QLabel(tr("Fit coeff (low to high)"), this);
    m_pCoeffs = new QPlainTextEdit(this);
    m_pCoeffs->setObjectName(QStringLiteral("coeffs"));
    m_pCoeffs->setReadOnly(true);
    m_pCoeffs->setMaximumHeight(70);
    m_pCoeffs->setMinimumWidth(140);
    grid->addWidget(m_pCoeffsLabel, 0, 5);
    grid->addWidget(m_pCoeffs, 0, 6, 2, 1);
    ControlsLayout()->addStretch(1);

    // clicked comes from user action and not from setChecked, so the setChecked calls in
    // SetFitType and DoDataExchange don't start this handler again.
    connect(m_pPoly, &QRadioButton::clicked, this, [this] { SetFitType(0); });
    connect(m_pSmooth, &QRadioButton::clicked, this, [this] { SetFitType(1); });
    // Read when the user leaves a box (not when a message box or another window takes the focus).
    connect(m_pDegree, &CEditEnter::KillFocus, this, [this] { OnParamEdit(m_nDegree); });
    connect(m_pHalfWindow, &CEditEnter::KillFocus, this, [this] { OnParamEdit(m_nHalfWindow); });
    connect(m_pRobustIter, &CEditEnter::KillFocus, this, [this] { OnParamEdit(m_nRobustIter); });
    connect(m_pOutlier, &CEditEnter::KillFocus, this, [this] { OnParamEdit(m_dOutlierThresh); });
}

bool CRobustFitGen::OnInitDialog()
{
    CXYGraphDlgBase::OnInitDialog();
    AddToolTip(m_pPoly, tr("Select robust fitting as operation."));
    AddToolTip(m_pSmooth, tr("Select robust smoothing as operation."));
    AddToolTip(m_pHalfWindow, tr("Set the half-window for robust local smoothing."));
    AddToolTip(m_pDegree, tr("Set the polynomial degree for robust smoothing/fitting."));
    AddToolTip(m_pOutlier, tr("Sets the level (*MAD) at which outliers are ignored during robust fitting/smoothing. "
                              "Lower values means outliers have less influence."));
    AddToolTip(m_pRobustIter, tr("Specifies the number of iterations reducing outlier influence (increasing "
                                 "robustness). If 0, then no reduction."));
    AddToolTip(m_pCoeffs, tr("Show polynomial coefficients in order (low to high) resulting from robust fitting."));
    UpdateData(false);
    EnableForFitType();
    return true;
}

void CRobustFitGen::DoDataExchange(CDataExchange* pDX)
{
    CXYGraphDlgBase::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) {
        m_nFitType = m_pSmooth->isChecked() ? 1 : 0;
    } else {
        (m_nFitType == 1 ? m_pSmooth : m_pPoly)->setChecked(true);
        m_pCoeffs->setPlainText(QString(m_strCoeffs).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    DDX_Text(pDX, m_pDegree, m_nDegree);
    DDV_MinMaxInt(pDX, m_pDegree, m_nDegree, 0, 6);
    DDX_Text(pDX, m_pHalfWindow, m_nHalfWindow);
    // The smallest half-window, 3, spans 2 * 3 + 1 = 7 points, which is as many as a polynomial of
    // the highest degree, 6, has coefficients.
    DDV_MinMaxInt(pDX, m_pHalfWindow, m_nHalfWindow, 3, 9999);
    DDX_Text(pDX, m_pRobustIter, m_nRobustIter);
    DDV_MinMaxInt(pDX, m_pRobustIter, m_nRobustIter, 0, 9999);
    DDX_Text(pDX, m_pOutlier, m_dOutlierThresh);
    DDV_MinMaxDouble(pDX, m_pOutlier, m_dOutlierThresh, 1.0, 100.0);
}

// Degree, iterations and threshold feed both kinds of fit and stay enabled. For smoothing just the
// label of the coefficients is greyed, as DoRobustFit empties the box itself.
void CRobustFitGen::EnableForFitType()
{
    m_pCoeffsLabel->setEnabled(m_nFitType == 0);
    m_pHalfWindowLabel->setEnabled(m_nFitType == 1);
    m_pHalfWindow->setEnabled(m_nFitType == 1);
}

void CRobustFitGen::SetFitType(int type)
{
    // The old type is kept first because UpdateData overwrites m_nFitType from the radio buttons.
    // A click on the type already chosen ends without a new fit.
    const int old = m_nFitType;
    (type == 1 ? m_pSmooth : m_pPoly)->setChecked(true);
    if (!UpdateData(true) || m_nFitType == old) return;
    EnableForFitType();
    DoRobustFit();
}

// value is the member behind the edited box, so UpdateData changes it in place and the comparison
// needs the copy. With degree 2, typing 9 fails the 0 to 6 check: the member goes back to 2, the
// box is rewritten and the fit stays as it was.
template <typename T> void CRobustFitGen::OnParamEdit(T& value)
{
    const T old = value;
    if (!UpdateData(true)) {
        value = old;
        UpdateData(false);
        return;
    }
    if (value != old) DoRobustFit();
}

void CRobustFitGen::CheckSortedX()
{
    // Equal neighbours count as sorted: x values 1, 2, 2 pass silently, while 1, 3, 2 are sorted
    // and reported.
    if (std::is_sorted(m_X.begin(), m_X.end())) return;
    SortByX();
    Host().MessageBox(kRobustDataSorted, MB_ICONINFORMATION);
}

void CRobustFitGen::AfterLoad(bool loaded)
{
    if (!loaded) return;
    CheckSortedX();
    DoRobustFit();
}

void CRobustFitGen::OnBnClickedPaste() { AfterLoad(PasteData()); }
void CRobustFitGen::OnBnClickedLoad() { AfterLoad(LoadData()); }
void CRobustFitGen::OnDropFiles(const QStringList& paths) { AfterLoad(DropFiles(paths)); }

void CRobustFitGen::DoRobustFit()
{
    const int n = int(m_X.size());
    if (n == 0) return;
    CXYGraph* graph = Graph();
    graph->RemoveAllSeries();
    graph->RemoveAllPolyLines();
    // Results of the last fit go first, so that neither old coefficients nor an old smooth survive
    // a change of type or a refused window.
    m_strCoeffs.clear();
    m_YFit.clear();
    const SRobustBusyCursor busy;
    graph->AddSeriesDouble(m_X.data(), m_Y.data(), n, nullptr, kRobustDataColour, 1, m_nSymbol, m_nSymbolSize, m_bLine,
                           nullptr, 0, true, false);
    if (m_nFitType == 1) {
        const int window = 2 * m_nHalfWindow + 1;
        // With half-window 3 the window is 7 points: 7 events are refused and 8 are the fewest
        // accepted. After a refusal the points stay drawn and m_YFit stays empty.
        if (window >= n) {
            Host().MessageBox(kRobustHalfWindowTooLarge, MB_ICONSTOP);
        } else {
            m_YFit = numerics::LowessSmooth(m_X, m_Y, window, m_nDegree, m_nRobustIter, m_dOutlierThresh);
            // The smooth as a line without symbols.
            graph->AddSeriesDouble(m_X.data(), m_YFit.data(), n, nullptr, m_Colour, 1, 0, 0, 1, nullptr, 0, true, false);
        }
    } else {
        std::vector<double> fitted;
        const std::vector<double> c =
            numerics::RobustPolyFit(m_X, m_Y, fitted, m_nDegree, m_nRobustIter, m_dOutlierThresh);
        // %lg rounds to six significant digits, so 0.123456789 is listed as 0.123457, while the
        // curve uses the full coefficients.
        for (double v : c) m_strCoeffs += QString::fromStdString(FormatCLocale("%lg\r\n", v));
        graph->AddPolyLine(std::valarray<double>(c.data(), c.size()), m_Colour, 2);
    }
    UpdateData(false);
    graph->update();
}

void CRobustFitGen::OnBnClickedLine()
{
    UpdateData(true);
    // Series 0 is the data; a smooth in series 1 keeps its line whatever the box says.
    if (Graph()->GetNumSeries() > 0) Graph()->SetSeriesJoined(m_bLine, 0);
    Graph()->update();
}

void CRobustFitGen::OnBnClickedColour()
{
    if (!ChooseColour()) return;
    // Recolours the drawn result without fitting again. The counts are checked because there may
    // be no result yet, or just the data after a refused window.
    CXYGraph* graph = Graph();
    if (m_nFitType == 0 && graph->Data().GetNumPolyLines() > 0) graph->SetPolyLineColour(m_Colour, 0);
    else if (m_nFitType == 1 && graph->GetNumSeries() > 1) graph->SetSeriesColour(m_Colour, 1);
    graph->update();
}
