/*
 * Builds the controls for a numerical derivative and carries the choices between them and
 * m_Settings. A click on a type or method button reads the controls into m_Settings, sets the
 * enabled state and then refreshes the preview. EnableControls looks at m_Settings and not at the
 * buttons, so the exchange has to come first. In the other direction, DoDataExchange checks the
 * buttons that match m_Settings and updates the enabled state itself.
 */
#include "filters/Derivs.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "doc/DataDoc.h"
#include "kit/NumericEditWithSpin.h"

// The base class is constructed before the member m_Settings, so its constructor may keep the
// reference but must not read values through it.
CDerivs::CDerivs(QWidget* parent) : CTransformTraceWindowDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Derivative"));
    auto* layout = new QVBoxLayout(this);
    auto* types = new QGroupBox(QStringLiteral("Derivative type"), this);
    auto* typeLayout = new QVBoxLayout(types);
    const char* const typeNames[5] = {"1st Deriv:  Adj diff pre", "1st Deriv:  Adj diff post", "1st Deriv", "2nd Deriv",
                                      "3rd Deriv"};
    for (int i = 0; i < 5; ++i) {
        m_pType[i] = new QRadioButton(QString::fromLatin1(typeNames[i]), types);
        typeLayout->addWidget(m_pType[i]);
        // Qt emits clicked for the user's clicks but not for setChecked, so DoDataExchange can set
        // these buttons without starting a preview.
        connect(m_pType[i], &QRadioButton::clicked, this, &CDerivs::OnOptionClicked);
    }
    layout->addWidget(types);
    auto* methodRow = new QHBoxLayout;
    m_pMethodLabel = new QLabel(QStringLiteral("Method"), this);
    methodRow->addWidget(m_pMethodLabel);
    m_pMethod[0] = new QRadioButton(QStringLiteral("Finite difference (O4)"), this);
    m_pMethod[1] = new QRadioButton(QStringLiteral("Savitzky-Golay"), this);
    auto* typeGroup = new QButtonGroup(this);
    for (QRadioButton* r : m_pType) typeGroup->addButton(r);
    // The method buttons are direct children of the dialog; their own group keeps them from being
    // exclusive with other radio buttons placed there.
    auto* methodGroup = new QButtonGroup(this);
    for (QRadioButton* r : m_pMethod) methodGroup->addButton(r);
    for (QRadioButton* r : m_pMethod) {
        methodRow->addWidget(r);
        connect(r, &QRadioButton::clicked, this, &CDerivs::OnOptionClicked);
    }
    layout->addLayout(methodRow);
    auto* halfWindow = new QLabel(QStringLiteral("Half window"), this);
    layout->addWidget(halfWindow);
    CreateWindowControls(layout, false);
    halfWindow->setBuddy(m_pHalfSamples);   // greys with the half-window boxes
    auto* degreeRow = new QHBoxLayout;
    m_pDegreeLabel = new QLabel(QStringLiteral("Polynomial degree"), this);
    m_pDegree = new CNumericEditWithSpin(this);
    degreeRow->addWidget(m_pDegreeLabel);
    degreeRow->addWidget(m_pDegree);
    layout->addLayout(degreeRow);
    CreateTraceControls(layout, true);
    CreateTransformControls(layout, true);
}

bool CDerivs::OnInitDialog()
{
    CTransformTraceWindowDlg::OnInitDialog();
    m_pType[0]->setToolTip(QStringLiteral("Calculate 1st derivative as adjacent difference with respect to preceding sample."));
    m_pType[1]->setToolTip(QStringLiteral("Calculate 1st derivative as adjacent difference with respect to following sample."));
    m_pType[2]->setToolTip(QStringLiteral("Calculate 1st derivative using either 4th order finite difference or Savitzky-Golay with smoothing."));
    m_pType[3]->setToolTip(QStringLiteral("Calculate 2nd derivative using either 4th order finite difference or Savitzky-Golay with smoothing."));
    m_pType[4]->setToolTip(QStringLiteral("Calculate 3rd derivative using either 4th order finite difference method or Savitzky-Golay with smoothing."));
    m_pMethod[0]->setToolTip(QStringLiteral("Calculate derivative using 4th order finite difference method."));
    m_pMethod[1]->setToolTip(QStringLiteral("Calculate derivative using Savitzky-Golay method with smoothing."));
    // DoDataExchange skips the degree box while its kind is kNone, so m_PolyDegree keeps its value
    // if an exchange runs before this call.
    m_pDegree->InitInt(2, 8, 1, QStringLiteral("%2d"), m_Settings.m_PolyDegree);
    // The Savitzky-Golay half window starts at 6 samples.
    SetHalfWindowSamples(6, false);
    // Without a document the time comes from the interval in the settings: 6 samples at an
    // interval of 0.5 give 3.0.
    if (!GetDoc()) SetHalfWindowTime(6.0f * m_Settings.m_SampleInterval, false);
    LoadPendingConfig();
    UpdateData(false);
    EnableControls();
    return true;
}

void CDerivs::DoDataExchange(CDataExchange* pDX)
{
    CTransformTraceWindowDlg::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) {
        // The array index is the stored type. If no button is checked, m_Type keeps its former
        // value.
        for (int i = 0; i < 5; ++i)
            if (m_pType[i]->isChecked()) m_Settings.m_Type = i;
        m_Settings.m_Method = m_pMethod[1]->isChecked() ? 1 : 0;
        if (m_pDegree->GetKind() != CNumericEditWithSpin::kNone) m_Settings.m_PolyDegree = m_pDegree->GetIntValue();
        return;
    }
    if (m_Settings.m_Type >= 0 && m_Settings.m_Type < 5) m_pType[m_Settings.m_Type]->setChecked(true);
    // A method other than 1 shows as finite difference, and the next save then stores 0. An
    // out-of-range type, by contrast, leaves the type buttons as they were.
    m_pMethod[m_Settings.m_Method == 1 ? 1 : 0]->setChecked(true);
    if (m_pDegree->GetKind() != CNumericEditWithSpin::kNone) m_pDegree->SetIntValue(m_Settings.m_PolyDegree, false);
    EnableControls();   // settings loaded into the open dialog may bring another type or method
}

void CDerivs::EnableControls()
{
    const bool stencil = m_Settings.m_Type >= CDerivsSettings::kFirst;
    // Both tests are needed: m_Method can still say Savitzky-Golay after an adjacent difference
    // has been chosen, and the window and degree boxes must be grey then. Disabling a box does not
    // clear it, so its value is there again when the type changes back.
    const bool savgol = stencil && m_Settings.m_Method == CDerivsSettings::kSavitzkyGolay;
    m_pMethodLabel->setEnabled(stencil);
    for (QRadioButton* r : m_pMethod) r->setEnabled(stencil);
    m_pDegreeLabel->setEnabled(savgol);
    m_pDegree->setEnabled(savgol);
    m_pHalfSamples->setEnabled(savgol);
    m_pHalfTime->setEnabled(savgol);
}

void CDerivs::OnOptionClicked()
{
    UpdateData(true);
    EnableControls();
    UpdatePreview();
}
