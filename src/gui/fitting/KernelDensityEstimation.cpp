/*
 * Draws a smoothed density curve of a histogram's raw values into one curve of that histogram, and
 * keeps the dialog's controls in step with its members. LoadDataAndDraw copies the owner's values,
 * ComputeBandwidth derives a bandwidth from that copy, and DrawEstimate turns copy, kernel and
 * bandwidth into the points that OnCopy later reads. The members hold the state: a handler changes
 * them first, then shows them with UpdateData(false). Values must be loaded first, because
 * bandwidth and drawing do nothing while the copy is empty.
 */
#include "fitting/KernelDensityEstimation.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "fitting/KernelDensity.h"
#include "graphs/HistCursorsCurves.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"

const char* const kKdeZeroSD =
    "Standard deviation is 0 so cannot calculate default bandwidth for KDE.\nSetting to User: 1.\nSuggest use more "
    "data.";
const char* const kKdeZeroBandwidth = "Bandwidth is 0, unable to calculate KDE. Setting to User: 1.";
const char* const kKdeFastFailed = "Fast algorithm failed with bandwidth <= 0. Setting to 1.";
const char* const kKdeSafeFailed = "'Safe' algorithm failed to bracket root. Setting to 1.";

namespace {
// From this many values the optimal solvers show progress and can be cancelled.
constexpr std::size_t kKdeProgressValues = 10000;

// Ties the wait cursor to a scope, so that early returns and exceptions also restore it. Qt keeps
// override cursors on a stack, and a copied guard would pop it twice, hence no copying.
struct SKdeWaitCursor {
    SKdeWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~SKdeWaitCursor() { QApplication::restoreOverrideCursor(); }
    SKdeWaitCursor(const SKdeWaitCursor&) = delete;
    SKdeWaitCursor& operator=(const SKdeWaitCursor&) = delete;
};
}   // namespace

CKernelDensityEstimation::CKernelDensityEstimation(SOwner owner, QWidget* parent)
    : CExTooltipDialog(parent), m_Owner(std::move(owner))
{
    setWindowTitle(QStringLiteral("Kernel Density Estimation"));
    auto* top = new QVBoxLayout(this);
    auto* kernelBox = new QGroupBox(QStringLiteral("Kernel"), this);
    auto* kernelLayout = new QVBoxLayout(kernelBox);
    FormRadios(*this, kernelBox, m_pKernel, {"Gaussian", "Box", "Epanechnikov"},
               {"Use Gaussian (normal) smoothing kernel", "Use box (rectangular) smoothing kernel",
                "Use Epanechnikov (parabolic) smoothing kernel"},
               kernelLayout);
    top->addWidget(kernelBox);
    auto* bwBox = new QGroupBox(QStringLiteral("Bandwidth"), this);
    auto* bw = new QGridLayout(bwBox);
    m_pMethod[0] = new QRadioButton(QStringLiteral("Default"), bwBox);
    m_pRule[0] = new QRadioButton(QStringLiteral("Standard"), bwBox);
    m_pRule[1] = new QRadioButton(QStringLiteral("Silverman's"), bwBox);
    m_pMethod[1] = new QRadioButton(QStringLiteral("User"), bwBox);
    m_pMethod[2] = new QRadioButton(QStringLiteral("Optimal (fast)"), bwBox);
    m_pMethod[3] = new QRadioButton(QStringLiteral("Optimal (safe)"), bwBox);
    m_pBandwidth = new CEditEnter(bwBox);
    bw->addWidget(m_pMethod[0], 0, 0);
    bw->addWidget(m_pRule[0], 0, 1);
    bw->addWidget(m_pRule[1], 0, 2);
    bw->addWidget(m_pMethod[1], 1, 0);
    bw->addWidget(m_pBandwidth, 1, 1, 1, 2);
    bw->addWidget(m_pMethod[2], 2, 0);
    bw->addWidget(m_pMethod[3], 2, 1);
    top->addWidget(bwBox);
    // The default rules are a choice of their own, beside the method.
    for (QRadioButton* r : m_pRule) r->setAutoExclusive(false);
    // All six buttons share one parent, which Qt would otherwise treat as a single exclusive
    // group. With that off, a click merely toggles the clicked button, so the handlers must set
    // the ticks again through UpdateData(false).
    for (QRadioButton* r : m_pMethod) r->setAutoExclusive(false);
    AddToolTip(m_pBandwidth, QStringLiteral("KDE bandwidth: larger value = greater smoothing"));
    AddToolTip(m_pMethod[0], QStringLiteral("Use default algorithm for bandwidth"));
    AddToolTip(m_pRule[0], QStringLiteral("Use standard rule-of-thumb for default algorithm for bandwidth"));
    AddToolTip(m_pRule[1], QStringLiteral("Use Silverman's rule-of-thumb for default algorithm for bandwidth"));
    AddToolTip(m_pMethod[1], QStringLiteral("User specified value for bandwidth"));
    AddToolTip(m_pMethod[2], QStringLiteral("Optimal (AMISE) bandwidth: faster algorithm (Gaussian kernel only)"));
    AddToolTip(m_pMethod[3], QStringLiteral("Optimal (AMISE) bandwidth: safer algorithm (Gaussian kernel only)"));
    auto* bottom = new QHBoxLayout;
    top->addLayout(bottom);
    m_pPoints = new CEditEnter(this);
    m_pColour = new CClrButton(QString(), this);
    FormButtonRow(*this, this, bottom,
                  {FormWidget([this](QWidget*) { return m_pPoints; }, "Number of points in KDE graph"),
                   FormWidget([this](QWidget*) { return m_pColour; }, "Click to set line colour of KDE graph"),
                   FormButton("Copy", "Copy KDE XY text values to the clipboard", [this] { OnCopy(); }),
                   FormButton("Close", nullptr, [this] { reject(); })});

    for (int i = 0; i < 3; ++i) connect(m_pKernel[i], &QRadioButton::clicked, this, [this, i] { SetKernel(i); });
    for (int i = 0; i < 4; ++i) connect(m_pMethod[i], &QRadioButton::clicked, this, [this, i] { SetMethod(i); });
    for (int i = 0; i < 2; ++i) connect(m_pRule[i], &QRadioButton::clicked, this, [this, i] { SetDefaultRule(i); });
    connect(m_pBandwidth, &CEditEnter::KillFocus, this, [this] {
        // Leaving the box without a real edit must not cost a redraw: a change below 1e-7 counts
        // as none. The method is tested first, so a computed bandwidth is not read back from its
        // rounded text.
        const double before = m_Bandwidth;
        if (m_nMethod == 1 && UpdateData(true) && std::fabs(m_Bandwidth - before) >= 1e-7) DrawEstimate();
    });
    connect(m_pPoints, &CEditEnter::KillFocus, this, [this] {
        if (UpdateData(true)) DrawEstimate();
    });
    connect(m_pColour, &QPushButton::clicked, this, [this] {
        CChooseColour dlg(this);
        if (dlg.DoModal() != IDOK) return;
        m_Colour = dlg.GetColour();
        m_pColour->SetColour(0, m_Colour);
        m_Owner.graph->SetCurveColour(m_Owner.curve, m_Colour);
    });
}

bool CKernelDensityEstimation::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    m_pColour->SetColour(0, m_Colour);
    m_Owner.graph->SetCurveColour(m_Owner.curve, m_Colour);
    UpdateData(false);
    // The controls are filled and enabled before the first load, since computing a bandwidth may
    // already show a message or a progress window.
    EnableRadios();
    LoadDataAndDraw();
    return true;
}

void CKernelDensityEstimation::DoDataExchange(CDataExchange* pDX)
{
    if (pDX->m_bSaveAndValidate) {
        DDX_Text(pDX, m_pBandwidth, m_Bandwidth);
        // Zero passes this check; DrawEstimate catches it and falls back to 1.
        DDV_MinMaxDouble(pDX, m_pBandwidth, m_Bandwidth, 0.0, 1.7976931348623157e308);
    } else {
        m_pBandwidth->setText(QString::number(m_Bandwidth, 'f', std::max(4, numerics::NumDecimalPlaces(m_Bandwidth))));
    }
    DDX_Text(pDX, m_pPoints, m_nPoints);
    DDV_MinMaxInt(pDX, m_pPoints, m_nPoints, 50, 5000);
    // The ticks are written in both directions. On a save this puts them back to the members,
    // because the choice reaches the members through the click handlers and is not read from the
    // buttons.
    for (int i = 0; i < 3; ++i) m_pKernel[i]->setChecked(i == m_nKernel);
    for (int i = 0; i < 4; ++i) m_pMethod[i]->setChecked(i == m_nMethod);
    for (int i = 0; i < 2; ++i) m_pRule[i]->setChecked(i == m_nDefaultRule);
}

// Nothing may touch a member after the owner's close routine returns.
void CKernelDensityEstimation::reject()
{
    // The owner empties the curve, unticks its box and destroys this window.
    if (m_Owner.close)
        m_Owner.close();
    else
        CExTooltipDialog::reject();
}

// Must run after each change of kernel or method. The bandwidth box turns read-only instead of
// disabled, so a computed value can still be selected and copied.
void CKernelDensityEstimation::EnableRadios()
{
    const bool gaussian = m_nKernel == 0;
    m_pMethod[2]->setEnabled(gaussian);
    m_pMethod[3]->setEnabled(gaussian);
    for (QRadioButton* r : m_pRule) r->setEnabled(m_nMethod == 0);
    m_pBandwidth->setReadOnly(m_nMethod != 1);
}

// Common fallback when no usable bandwidth exists. It does not draw; the callers go on to do that
// with the value 1.
void CKernelDensityEstimation::SetUser1()
{
    m_nMethod = 1;
    m_Bandwidth = 1.0;
    UpdateData(false);
    EnableRadios();
}

void CKernelDensityEstimation::LoadDataAndDraw()
{
    const std::vector<float>& raw = m_Owner.values();
    // The copy does not follow the owner's vector, so this has to run again whenever the owner's
    // values change.
    m_Values.assign(raw.begin(), raw.end());
    if (m_Values.empty()) {
        m_Owner.graph->ClearCurveData(m_Owner.curve);
        return;
    }
    // A cancelled optimal search leaves the bandwidth as it was, as the user's.
    if (m_nMethod != 1 && !ComputeBandwidth()) {
        m_nMethod = 1;
        UpdateData(false);
        EnableRadios();
    }
    DrawEstimate();
}

// The result tells cancelled from not cancelled, not success from failure: a failed solver or an
// exception ends in User with bandwidth 1 and still returns true, so the caller draws.
bool CKernelDensityEstimation::ComputeBandwidth()
{
    if (m_Values.empty()) return true;
    SKdeWaitCursor wait;
    try {
        // Kept because SetUser1 overwrites m_nMethod. With method 2 and h0 = 0, m_nMethod becomes
        // 1, but this copy still sends the code to the fast solver below.
        const int method = m_nMethod;
        double h0 = KdeStandardBandwidth(m_Values);
        if (h0 == 0.0) {
            // The method becomes User; a solver still runs, from the starting bandwidth 1.
            Host().MessageBox(kKdeZeroSD, MB_OK | MB_ICONWARNING);
            SetUser1();
            h0 = 1.0;
            if (method < 2) return true;
        }
        // User (1) matches neither branch, so a typed bandwidth is kept.
        if (method == 0) {
            m_Bandwidth = m_nDefaultRule == 0 ? h0 : KdeSilvermanBandwidth(m_Values);
        } else if (method >= 2) {
            // The solvers take a while over many values: progress and Cancel.
            std::unique_ptr<IProgress> progress;
            // Below 10000 values the pointer stays null and the solver runs without a progress
            // window; exactly 10000 already shows one.
            if (m_Values.size() >= kKdeProgressValues) progress = Host().BeginProgress("Optimal bandwidth", true);
            bool cancelled = false;
            const auto h = method == 2 ? KdeFastBandwidth(m_Values, h0, progress.get(), &cancelled)
                                       : KdeSafeBandwidth(m_Values, h0, progress.get(), &cancelled);
            // The progress window goes before any failure message appears.
            progress.reset();
            if (cancelled) return false;
            if (h) {
                m_Bandwidth = *h;
            } else {
                Host().MessageBox(method == 2 ? kKdeFastFailed : kKdeSafeFailed, MB_OK | MB_ICONSTOP);
                SetUser1();
            }
        }
    } catch (const std::exception&) {
        Host().MessageBox("Exception calculating bandwidth.", MB_OK | MB_ICONWARNING);
        SetUser1();
    }
    UpdateData(false);
    EnableRadios();
    return true;
}

void CKernelDensityEstimation::DrawEstimate()
{
    if (m_Values.empty()) return;
    // A typed 0 can reach this point, and a kernel of zero width has no curve.
    if (m_Bandwidth == 0.0) {
        Host().MessageBox(kKdeZeroBandwidth, MB_OK | MB_ICONWARNING);
        SetUser1();
    }
    SKdeWaitCursor wait;
    CHistCursorsCurves* g = m_Owner.graph;
    // The number of values times the bin width turns a density into counts per bin, so the curve
    // overlays the bars. With an x range of 0 to 100 and 50 bins the width is 2; for 1000 values a
    // density of 0.01 then plots as 0.01 * 1000 * 2 = 20. A new range or bin count therefore needs
    // a new call.
    const double binWidth = (g->GetXMax() - g->GetXMin()) / g->GetNumBins();
    KdeCurve(m_Values, m_nKernel, m_Bandwidth, g->GetXMin(), g->GetXMax(), m_nPoints, double(m_Values.size()), binWidth,
             m_X, m_Y);
    g->SetCurveData(m_Owner.curve, m_X, m_Y);
}

void CKernelDensityEstimation::SetKernel(int kernel)
{
    if (kernel == m_nKernel) return;
    m_nKernel = kernel;
    // The optimal solvers serve the Gaussian kernel only. Going from Optimal (fast) at 0.8 to Box
    // gives User at 0.8.
    if (kernel != 0 && m_nMethod >= 2) m_nMethod = 1;   // the optimal bandwidth stays as the user value
    UpdateData(false);
    EnableRadios();
    DrawEstimate();
}

void CKernelDensityEstimation::SetMethod(int method)
{
    // Clicking the chosen button has just unticked it; this ticks it again without a new
    // calculation.
    if (method == m_nMethod) {
        UpdateData(false);
        return;
    }
    const int before = m_nMethod;
    m_nMethod = method;
    UpdateData(false);
    EnableRadios();
    // The curve already shows the current bandwidth, so choosing User changes nothing until a
    // value is typed.
    if (method == 1) return;
    if (!ComputeBandwidth()) {   // cancelled: the method and bandwidth stay as they were
        m_nMethod = before;
        UpdateData(false);
        EnableRadios();
        return;
    }
    DrawEstimate();
}

// Its buttons are enabled only under Default, which has no cancellable search, so the result of
// ComputeBandwidth is not needed.
void CKernelDensityEstimation::SetDefaultRule(int rule)
{
    m_nDefaultRule = rule;
    UpdateData(false);
    ComputeBandwidth();
    DrawEstimate();
}

// Copies the points of the last drawn curve as tab-separated rows; before any drawing only the
// heading row is copied.
void CKernelDensityEstimation::OnCopy()
{
    QString text = QStringLiteral("x\ty\r\n");
    for (std::size_t i = 0; i < m_X.size(); ++i)
        text += QString::fromStdString(StrFormat("%f\t%f\r\n", double(m_X[i]), double(m_Y[i])));
    QApplication::clipboard()->setText(text);
}
