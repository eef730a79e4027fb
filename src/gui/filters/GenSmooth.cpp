/*
 * Runs the smoothing dialog, in which the chosen type decides which edits are usable and how low
 * their values may go. The type comes from a preset, a click or loaded settings, and in each case
 * SetMinimumsByType and then EnableByType bring the controls in line with it. DoDataExchange
 * carries values between the controls and m_Settings, while the degree and percentile edits also
 * write to m_Settings directly when they change. The numeric edits have to be initialised in
 * OnInitDialog before the exchange touches the degree and percentile.
 */
#include "filters/GenSmooth.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <cmath>

#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/SpinButton.h"

namespace {

// Accepts a null edit and an edit without a spin button. The spin is switched separately so that
// it follows the state of its edit.
void EnableNumericEdit(CNumericEditWithSpin* edit, bool enable)
{
    if (!edit) return;
    edit->setEnabled(enable);
    if (edit->GetSpin()) edit->GetSpin()->setEnabled(enable);
}

}  // namespace

CGenSmooth::CGenSmooth(QWidget* parent) : CTransformTraceWindowDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Smoothing"));
    auto* layout = new QVBoxLayout(this);

    auto* typeBox = new QGroupBox(QStringLiteral("Type"), this);
    auto* typeLayout = new QVBoxLayout(typeBox);
    m_pTypeGroup = new QButtonGroup(this);
    const char* const names[] = {"Moving average", "Moving median", "Moving percentile",
                                 "Gaussian",       "Robust LOWESS", "Savitzky-Golay"};
    const char* const tips[] = {
        "Replace each value with local mean (boxcar, tophat)",
        "Replace each value with local median",
        "Replace each value with local percentile (50 = median)",
        "Replace each value with Gaussian-weighted local mean",
        "Replace each value with robust locally-weighted and polynomial-fitted prediction",
        "Replace each value with local polynomial-fitted predication",
    };
    // The index becomes the button's id and is stored unchanged as m_SmoothType, so names and tips
    // must stay in the order of the type constants in CGenSmoothSettings.
    for (int i = 0; i < 6; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(names[i]), typeBox);
        button->setToolTip(QString::fromLatin1(tips[i]));
        m_pTypeGroup->addButton(button, i);
        typeLayout->addWidget(button);
        m_TypeButtons.push_back(button);
    }
    layout->addWidget(typeBox);
    // idClicked comes from user clicks only; the setChecked call in DoDataExchange does not bring
    // on OnTypeClicked.
    connect(m_pTypeGroup, &QButtonGroup::idClicked, this, &CGenSmooth::OnTypeClicked);

    CreateWindowControls(layout, true);

    auto* grid = new QGridLayout;
    m_pPercentileLabel = new QLabel(QStringLiteral("Percentile"), this);
    m_pPercentile = new CNumericEditWithSpin(this);
    m_pPercentile->SetDlgCtrlID(2426);
    m_pExplicit = new QCheckBox(QStringLiteral("Explicit"), this);
    grid->addWidget(m_pPercentileLabel, 0, 0);
    grid->addWidget(m_pPercentile, 0, 1);
    grid->addWidget(m_pExplicit, 0, 2);
    m_pCutOffLabel = new QLabel(QStringLiteral("-3 dB cutoff frequency (Hz)"), this);
    m_pCutOff = new CEditEnter(this);
    m_pCutOff->SetDlgCtrlID(1840);
    grid->addWidget(m_pCutOffLabel, 1, 0);
    grid->addWidget(m_pCutOff, 1, 1);
    m_pDegreeLabel = new QLabel(QStringLiteral("Polynomial degree"), this);
    m_pDegree = new CNumericEditWithSpin(this);
    m_pDegree->SetDlgCtrlID(1002);
    grid->addWidget(m_pDegreeLabel, 2, 0);
    grid->addWidget(m_pDegree, 2, 1);
    m_pOutlierLabel = new QLabel(QStringLiteral("Outlier threshold"), this);
    m_pOutlier = new CEditEnter(this);
    m_pOutlier->SetDlgCtrlID(1995);
    grid->addWidget(m_pOutlierLabel, 3, 0);
    grid->addWidget(m_pOutlier, 3, 1);
    layout->addLayout(grid);
    connect(m_pCutOff, &CEditEnter::KillFocus, this, &CGenSmooth::OnCutOffKillFocus);
    connect(m_pOutlier, &CEditEnter::KillFocus, this, &CGenSmooth::OnOutlierKillFocus);
    connect(m_pDegree, &CNumericEditWithSpin::NumericEditChanged, this, &CGenSmooth::OnOwnEditChanged);
    connect(m_pPercentile, &CNumericEditWithSpin::NumericEditChanged, this, &CGenSmooth::OnOwnEditChanged);

    CreateTraceControls(layout, true);
    CreateTransformControls(layout, true);
}

bool CGenSmooth::OnInitDialog()
{
    CTransformTraceWindowDlg::OnInitDialog();
    m_pHalfSamples->setToolTip(QStringLiteral(
        "Enter the half-window number of points over which to apply moving-average smoothing to data (must be odd)."));
    m_pHalfTime->setToolTip(QStringLiteral("Enter the half-windw time over which to apply moving average smoothing"));
    m_pIterations->setToolTip(QStringLiteral("Number of smoothing iterations: 1 = boxcar, 2 = triangular, 4+ = ~Gaussian"));
    m_pCutOff->setToolTip(QStringLiteral("Cutoff (70%) frequency for low-pass Gaussian filter."));
    m_pDegree->setToolTip(QStringLiteral("Set the polynomial degree for robust smoothing/fitting."));
    m_pOutlier->setToolTip(QStringLiteral("Sets the level (*MAD) at which outliers are ignored during robust "
                                          "fitting/smoothing. Lower values means outliers have less influence."));
    // These calls give the edits their kind and limits. They must precede UpdateData(false),
    // because DoDataExchange skips the degree and percentile while the degree edit has no kind.
    m_pDegree->InitInt(CGenSmoothSettings::kMinDegree, CGenSmoothSettings::kMaxDegree, 1, QStringLiteral("%2d"),
                       m_Settings.m_PolyDegree);
    m_pPercentile->InitInt(0, 100, 5, QStringLiteral("%2d"), m_Settings.m_Percentile);
    m_pPercentile->KeepWithinLimits();   // a rank within the window
    m_pHalfSamples->SetIntMin(1, false);
    // One sample interval is the time equivalent of the one-sample minimum set just above. Without
    // a document there is no interval to use, and the minimum stays as it was.
    if (GetDoc()) m_pHalfTime->SetFloatMin(GetDoc()->GetSampleIntervalF(), false);
    // Read back once the new minimum is in place, so that settings and edit agree before the
    // exchange below.
    m_Settings.m_HalfWindowTime = m_pHalfTime->GetFloatValue();
    UpdateData(false);
    LoadPendingConfig();
    // Done after LoadPendingConfig, since a loaded configuration can bring another type; limits
    // set earlier would belong to the wrong one.
    SetMinimumsByType();
    EnableByType();
    return true;
}

void CGenSmooth::DoDataExchange(CDataExchange* pDX)
{
    CTransformTraceWindowDlg::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) {
        // checkedId is -1 while no button is checked; the stored type is then kept.
        if (m_pTypeGroup->checkedId() >= 0) m_Settings.m_SmoothType = m_pTypeGroup->checkedId();
    } else if (QAbstractButton* button = m_pTypeGroup->button(m_Settings.m_SmoothType)) {
        // button() returns null for an id without a button, so a type outside 0 to 5 leaves the
        // radios unchanged.
        button->setChecked(true);
    }
    DDX_Text(pDX, m_pCutOff, m_Settings.m_CutOff);
    // The cut-off and the outlier threshold are exchanged and range-checked whatever the type, not
    // just for the one type that enables each edit.
    DDV_MinMaxFloat(pDX, m_pCutOff, m_Settings.m_CutOff, 1e-8f, 1e7f);
    DDX_Text(pDX, m_pOutlier, m_Settings.m_OutlierThreshold);
    DDV_MinMaxDouble(pDX, m_pOutlier, m_Settings.m_OutlierThreshold, 1.0, 10.0);
    DDX_Check(pDX, m_pExplicit, m_Settings.m_Explicit);
    // Lets an exchange pass that runs before OnInitDialog has set up the numeric edits. The kind
    // of the degree edit stands for both, as they are initialised together.
    if (!m_pDegree || m_pDegree->GetKind() == CNumericEditWithSpin::kNone) return;
    if (pDX->m_bSaveAndValidate) {
        m_Settings.m_PolyDegree = m_pDegree->GetIntValue();
        m_Settings.m_Percentile = m_pPercentile->GetIntValue();
    } else {
        m_pDegree->SetIntValue(m_Settings.m_PolyDegree, false);
        m_pPercentile->SetIntValue(m_Settings.m_Percentile, false);
    }
}

void CGenSmooth::SetPolynomialDegree(int degree)
{
    if (m_pDegree && m_pDegree->GetKind() != CNumericEditWithSpin::kNone) {
        // The edit may refuse the degree, so the setting is read back from it instead of being
        // copied from the argument: a 9, above the limit of 6, does not get into the settings this
        // way.
        m_pDegree->SetIntValue(degree, true);
        m_Settings.m_PolyDegree = m_pDegree->GetIntValue();
    } else {
        m_Settings.SetPolynomialDegree(degree);
    }
}

void CGenSmooth::OnTypeClicked(int type)
{
    const int old = m_Settings.m_SmoothType;
    // Stored before the exchange, whose result is ignored: the switch to the clicked type goes
    // ahead even when the text of some edit is refused.
    m_Settings.m_SmoothType = type;
    UpdateData(true);
    // Clicking the button that is already checked changes no limits and needs no new preview.
    if (type == old) return;
    SetMinimumsByType();
    EnableByType();
    UpdatePreview();
}

void CGenSmooth::OnSettingsLoaded()
{
    // No comparison with the former type here: loaded settings can differ in other values while
    // the type is the same, so the preview is refreshed regardless.
    SetMinimumsByType();
    EnableByType();
    UpdatePreview();
}

void CGenSmooth::OnCutOffKillFocus()
{
    const float old = m_Settings.m_CutOff;
    // The old value is kept before UpdateData overwrites it. Leaving the edit unchanged gives a
    // difference of 0 and no preview; going from 40 to 50 Hz gives 10 and refreshes it.
    if (UpdateData(true) && std::fabs(m_Settings.m_CutOff - old) >= 1e-7f) UpdatePreview();
}

void CGenSmooth::OnOutlierKillFocus()
{
    const double old = m_Settings.m_OutlierThreshold;
    if (UpdateData(true) && std::fabs(m_Settings.m_OutlierThreshold - old) >= 1e-7) UpdatePreview();
}

void CGenSmooth::OnOwnEditChanged()
{
    // Reads the two edits directly instead of calling UpdateData(true), so a half-typed number in
    // another box is not validated while these are being changed.
    m_Settings.m_PolyDegree = m_pDegree->GetIntValue();
    m_Settings.m_Percentile = m_pPercentile->GetIntValue();
    UpdatePreview();
}

void CGenSmooth::SetMinimumsByType()
{
    const int type = m_Settings.m_SmoothType;
    // Relies on the three moving types having the lowest numbers. They need at least one pass,
    // whereas LOWESS below accepts 0 iterations; Gaussian changes neither minimum.
    if (type <= CGenSmoothSettings::kMovingPercentile) m_pIterations->SetIntMin(1, false);
    if (type == CGenSmoothSettings::kLowess) {
        m_pIterations->SetIntMin(0, false);
        m_pDegree->SetIntMin(0, false);
    }
    if (type == CGenSmoothSettings::kSavitzkyGolay) m_pDegree->SetIntMin(1, false);
    // Read back after the limits have changed, so that if an edit was moved to its new minimum the
    // settings, and the preview made from them, use the same number.
    m_Settings.m_Iterations = m_pIterations->GetIntValue();
    m_Settings.m_PolyDegree = m_pDegree->GetIntValue();
}

void CGenSmooth::EnableByType()
{
    using S = CGenSmoothSettings;
    const int type = m_Settings.m_SmoothType;
    // Gaussian is set by its cut-off frequency instead of a window, hence the opposite conditions
    // for these edits and the cut-off. LOWESS, for example, ends up with window, iterations,
    // degree and outlier threshold enabled, and percentile and cut-off disabled.
    EnableNumericEdit(m_pHalfSamples, type != S::kGaussian);
    EnableNumericEdit(m_pHalfTime, type != S::kGaussian);
    EnableNumericEdit(m_pIterations, type <= S::kMovingPercentile || type == S::kLowess);
    const bool percentile = type == S::kMovingPercentile;
    m_pPercentileLabel->setEnabled(percentile);
    EnableNumericEdit(m_pPercentile, percentile);
    m_pExplicit->setEnabled(percentile);
    m_pCutOffLabel->setEnabled(type == S::kGaussian);
    m_pCutOff->setEnabled(type == S::kGaussian);
    const bool degree = type == S::kLowess || type == S::kSavitzkyGolay;
    m_pDegreeLabel->setEnabled(degree);
    EnableNumericEdit(m_pDegree, degree);
    m_pOutlierLabel->setEnabled(type == S::kLowess);
    m_pOutlier->setEnabled(type == S::kLowess);
}
