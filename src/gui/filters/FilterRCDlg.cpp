/*
 * Runs the dialog of an RC filter whose cut-off and time constant are two views of one quantity.
 * The constructor builds the controls, OnInitDialog sets the starting values, and DoDataExchange
 * moves them between the controls and m_Settings in both directions. When either edit loses the
 * focus, its handler reads the controls, recomputes the partner, writes both back and refreshes
 * the preview. The option buttons have no partner to recompute, so they only read and refresh.
 */
#include "filters/FilterRCDlg.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <cfloat>
#include <cmath>

#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"

namespace {

// The smallest float x whose partner 1000 / (2 pi x) is a finite float.
float SmallestReciprocable()
{
    // In exact arithmetic this is already the answer, about 4.68e-37. Rounding can leave it a hair
    // too low, so that its partner overflows to infinity; the loop then moves up one float at a
    // time until the partner is finite.
    float x = CFilterRCSettings::Reciprocal(FLT_MAX);
    while (!std::isfinite(CFilterRCSettings::Reciprocal(x))) x = std::nextafter(x, FLT_MAX);
    return x;
}

}   // namespace

CFilterRCDlg::CFilterRCDlg(QWidget* parent) : CTransformTraceDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("RC-Type Filter"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Filter"), this);
    auto* grid = new QGridLayout(group);
    // Both radios have the group box as parent, which is what makes Qt treat them as exclusive.
    m_pHighPass = new QRadioButton(QStringLiteral("High pass"), group);
    m_pLowPass = new QRadioButton(QStringLiteral("Low pass"), group);
    m_pBidirectional = new QCheckBox(QStringLiteral("Bi-directional"), group);
    m_pCutOff = new CEditEnter(group);
    m_pTimeConstant = new CEditEnter(group);
    m_pNyquist = new CEditEnter(group);
    m_pNyquist->setReadOnly(true);
    grid->addWidget(m_pHighPass, 0, 0);
    grid->addWidget(m_pLowPass, 0, 1);
    grid->addWidget(m_pBidirectional, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("-3 dB cutoff (Hz)"), group), 1, 0);
    grid->addWidget(m_pCutOff, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Time constant (ms)"), group), 2, 0);
    grid->addWidget(m_pTimeConstant, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Nyquist limit (Hz)"), group), 3, 0);
    grid->addWidget(m_pNyquist, 3, 1);
    layout->addWidget(group);
    CreateTraceControls(layout, true);
    CreateTransformControls(layout, true);
    connect(m_pCutOff, &CEditEnter::KillFocus, this, &CFilterRCDlg::OnCutOffKillFocus);
    connect(m_pTimeConstant, &CEditEnter::KillFocus, this, &CFilterRCDlg::OnTimeConstantKillFocus);
    // Qt emits clicked for user actions but not for setChecked, so the exchange can set the
    // buttons without calling OnOptionClicked in turn.
    connect(m_pHighPass, &QRadioButton::clicked, this, &CFilterRCDlg::OnOptionClicked);
    connect(m_pLowPass, &QRadioButton::clicked, this, &CFilterRCDlg::OnOptionClicked);
    connect(m_pBidirectional, &QCheckBox::clicked, this, &CFilterRCDlg::OnOptionClicked);
}

bool CFilterRCDlg::OnInitDialog()
{
    CTransformTraceDlg::OnInitDialog();
    m_pHighPass->setToolTip(QStringLiteral("Attenuate frequencies below the cut-off frequency."));
    m_pLowPass->setToolTip(QStringLiteral("Attenuate frequencies above the cut-off frequency."));
    m_pBidirectional->setToolTip(QStringLiteral("Bidirectional (zero-phase) filter.\n"));
    m_pTimeConstant->setToolTip(QStringLiteral("Enter/show the time constant for the filter."));
    m_pCutOff->setToolTip(QStringLiteral("Enter/show the -3dB cutoff frequency for the filter"));
    m_pNyquist->setToolTip(QStringLiteral("Filter frequency cannot be more than the Nyquist limit"));
    // The setter also derives the cut-off: 10 ms gives 1000 / (2 pi 10), about 15.9 Hz. It must
    // run before UpdateData(false), which shows both numbers.
    m_Settings.SetTimeConstant(10.0f);
    // Half the sample rate, from an interval in ms: 0.1 ms gives 5000 Hz. Without a document the
    // field is left as it is.
    if (GetDoc()) m_pNyquist->setText(QString::asprintf("%.0f", 500.0 / GetDoc()->GetSampleInterval()));
    UpdateData(false);
    LoadPendingConfig();
    return true;
}

void CFilterRCDlg::DoDataExchange(CDataExchange* pDX)
{
    CTransformTraceDlg::DoDataExchange(pDX);
    // Cut-off and time constant are each other's reciprocal (times 1000 / 2 pi): each must be
    // positive and small enough to leave the other a finite number.
    const float least = SmallestReciprocable();
    DDX_Text(pDX, m_pCutOff, m_Settings.m_CutOff);
    DDV_MinMaxFloat(pDX, m_pCutOff, m_Settings.m_CutOff, least, FLT_MAX);
    DDX_Text(pDX, m_pTimeConstant, m_Settings.m_TimeConstant);
    DDV_MinMaxFloat(pDX, m_pTimeConstant, m_Settings.m_TimeConstant, least, FLT_MAX);
    // Any nonzero m_LowPass selects low pass; checking one radio releases the other.
    if (pDX->m_bSaveAndValidate)
        m_Settings.m_LowPass = m_pLowPass->isChecked() ? 1 : 0;
    else
        (m_Settings.m_LowPass ? m_pLowPass : m_pHighPass)->setChecked(true);
    DDX_Check(pDX, m_pBidirectional, m_Settings.m_Bidirectional);
}

void CFilterRCDlg::OnCutOffKillFocus()
{
    // On refused text the partner is left alone, so it is never derived from an invalid number.
    if (!UpdateData(true)) return;
    // UpdateData has just read both edits, so the time constant is still the old one. The setter
    // brings it in line: 100 Hz gives about 1.59 ms.
    m_Settings.SetCutOff(m_Settings.m_CutOff);
    UpdateData(false);
    UpdatePreview();
}

void CFilterRCDlg::OnTimeConstantKillFocus()
{
    if (!UpdateData(true)) return;
    // The mirror case: 20 ms gives a cut-off of about 7.96 Hz.
    m_Settings.SetTimeConstant(m_Settings.m_TimeConstant);
    UpdateData(false);
    UpdatePreview();
}

void CFilterRCDlg::OnOptionClicked()
{
    if (UpdateData(true)) UpdatePreview();
}
