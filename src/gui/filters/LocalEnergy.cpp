/*
 * Runs the dialog that picks an energy function and its window, followed by a smoothing window
 * handled by the base class. The energy window has two edits, samples and time, but only the whole
 * number of samples is stored; the time is worked out from it and the sample interval.
 * OnEnergyEditChanged keeps the two in step while the user types, and DoDataExchange does so when
 * settings are shown.
 */
#include "filters/LocalEnergy.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <cfloat>
#include <climits>

#include "kit/NumericEditWithSpin.h"
#include "kit/TypedEntry.h"
#include "numerics/Rounding.h"

CLocalEnergy::CLocalEnergy(QWidget* parent) : CTransformTraceWindowDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Local Energy"));
    auto* layout = new QVBoxLayout(this);
    auto* functions = new QGroupBox(QStringLiteral("Energy function"), this);
    auto* grid = new QGridLayout(functions);
    const char* const names[3] = {"Variance", "Power", "k-TEO"};
    for (int i = 0; i < 3; ++i) {
        // The index is stored as m_EnergyFunction, so the order of the names fixes the saved
        // values: 0 variance, 1 power, 2 k-TEO.
        m_pFunction[i] = new QRadioButton(QString::fromLatin1(names[i]), functions);
        grid->addWidget(m_pFunction[i], 0, i);
        connect(m_pFunction[i], &QRadioButton::clicked, this, &CLocalEnergy::OnFunctionClicked);
    }
    m_pWindowLabel = new QLabel(QStringLiteral("Half window"), functions);
    auto* functionGroup = new QButtonGroup(this);
    for (QRadioButton* r : m_pFunction) functionGroup->addButton(r);
    grid->addWidget(m_pWindowLabel, 1, 0, 1, 3);
    m_pEnergySamples = new CNumericEditWithSpin(functions);
    m_pEnergyTime = new CNumericEditWithSpin(functions);
    // The ids let the shared handler tell which of the two edits was changed, so each must have
    // its own.
    m_pEnergySamples->SetDlgCtrlID(kEnergySamplesEditId);
    m_pEnergyTime->SetDlgCtrlID(kEnergyTimeEditId);
    grid->addWidget(new QLabel(QStringLiteral("Samples"), functions), 2, 0);
    grid->addWidget(m_pEnergySamples, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Time (ms)"), functions), 3, 0);
    grid->addWidget(m_pEnergyTime, 3, 1);
    layout->addWidget(functions);
    connect(m_pEnergySamples, &CNumericEditWithSpin::NumericEditChanged, this, &CLocalEnergy::OnEnergyEditChanged);
    // The time is that of the whole number of samples nearest to it.
    SetTypedRounding(m_pEnergyTime, tr("the nearest whole number of samples"));
    connect(m_pEnergyTime, &CNumericEditWithSpin::NumericEditChanged, this, &CLocalEnergy::OnEnergyEditChanged);

    auto* smoothing = new QGroupBox(QStringLiteral("Post-transform smoothing"), this);
    auto* smoothingLayout = new QVBoxLayout(smoothing);
    CreateWindowControls(smoothingLayout, true);
    layout->addWidget(smoothing);
    CreateTraceControls(layout, true);
    CreateTransformControls(layout, true);
}

bool CLocalEnergy::OnInitDialog()
{
    CTransformTraceWindowDlg::OnInitDialog();
    const float interval = m_Settings.m_SampleInterval;
    m_pEnergySamples->InitInt(0, INT_MAX, 1, QStringLiteral("%2d"), m_Settings.m_EnergyHalfWindow);
    // The time is derived from the stored count: a half window of 5 at 0.2 ms shows 1.000.
    m_pEnergyTime->InitFloat(0.0f, FLT_MAX, 1.0f, QStringLiteral("%.3f"), float(m_Settings.m_EnergyHalfWindow) * interval);
    // Loaded before UpdateData(false), so the controls and the label below already reflect the
    // loaded configuration.
    LoadPendingConfig();
    UpdateData(false);
    UpdateLabels();
    return true;
}

void CLocalEnergy::DoDataExchange(CDataExchange* pDX)
{
    CTransformTraceWindowDlg::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) {
        // With no button checked the loop assigns nothing and the former function is kept.
        for (int i = 0; i < 3; ++i)
            if (m_pFunction[i]->isChecked()) m_Settings.m_EnergyFunction = i;
        // Before InitInt has run the edit has no kind, and reading it would replace the stored
        // window with a meaningless number.
        if (m_pEnergySamples->GetKind() != CNumericEditWithSpin::kNone)
            m_Settings.m_EnergyHalfWindow = m_pEnergySamples->GetIntValue();
        return;
    }
    // The range test guards the array index; a value outside 0 to 2 leaves the buttons alone.
    if (m_Settings.m_EnergyFunction >= 0 && m_Settings.m_EnergyFunction < 3)
        m_pFunction[m_Settings.m_EnergyFunction]->setChecked(true);
    if (m_pEnergySamples->GetKind() != CNumericEditWithSpin::kNone) {
        m_pEnergySamples->SetIntValue(m_Settings.m_EnergyHalfWindow, false);
        // Uses the count read back from the edit, so both edits agree even if the edit did not
        // take the stored value as given.
        m_pEnergyTime->SetFloatValue(float(m_pEnergySamples->GetIntValue()) * m_Settings.m_SampleInterval, false);
    }
}

// Brings the caption, the batch name and the preview in line with the chosen function, in that
// order.
void CLocalEnergy::UpdateLabels()
{
    m_pWindowLabel->setText(m_Settings.m_EnergyFunction == CLocalEnergySettings::kTeager ? QStringLiteral("K-window")
                                                                                        : QStringLiteral("Half window"));
    m_Settings.UpdateBatchName();
    UpdatePreview();
}

void CLocalEnergy::OnFunctionClicked()
{
    // The new function has to be in m_Settings before UpdateLabels chooses the caption from it.
    UpdateData(true);
    UpdateLabels();
}

int CLocalEnergy::OnEnergyEditChanged(int id)
{
    // A changed count sets the time, 7 samples at 0.5 ms giving 3.5 ms; a changed time sets the
    // nearest count, 3.6 ms giving 7.2 and so 7 samples.
    const float interval = m_Settings.m_SampleInterval;
    if (id == kEnergySamplesEditId)
        m_pEnergyTime->SetFloatValue(float(m_pEnergySamples->GetIntValue()) * interval, false);
    else if (id == kEnergyTimeEditId)
        m_pEnergySamples->SetIntValue(numerics::RoundFloatToInt(m_pEnergyTime->GetFloatValue() / interval), false);
    // Taken from the sample edit whichever edit was changed, as the count is what gets stored.
    m_Settings.m_EnergyHalfWindow = m_pEnergySamples->GetIntValue();
    return CTransformTraceWindowDlg::OnNumericEditChanged(id);
}
