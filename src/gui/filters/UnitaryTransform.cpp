/*
 * Offers offset, scale and rectification in one dialog, each with a sequence number that sets its
 * place or, at 0, leaves it out. Everything goes through DoDataExchange into m_Settings. Button
 * clicks preview after any successful exchange, whereas the text boxes preview only if leaving
 * them changed a value, so moving through the dialog with the keyboard does not recompute the
 * preview each time.
 */
#include "filters/UnitaryTransform.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "numerics/Rounding.h"

CUnitaryTransform::CUnitaryTransform(QWidget* parent) : CTransformTraceDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Transform Data"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    m_pOffsetOrder = new CEditEnter(group);
    m_pScaleOrder = new CEditEnter(group);
    m_pRectifyOrder = new CEditEnter(group);
    m_pOffset = new CEditEnter(group);
    m_pScale = new CEditEnter(group);
    m_pFullWave = new QRadioButton(QStringLiteral("full wave"), group);
    m_pHalfWave = new QRadioButton(QStringLiteral("half wave"), group);
    auto* waveGroup = new QButtonGroup(this);
    waveGroup->addButton(m_pFullWave);
    waveGroup->addButton(m_pHalfWave);
    grid->addWidget(new QLabel(QStringLiteral("Order\n(0 = skip)"), group), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Offset"), group), 1, 0);
    grid->addWidget(m_pOffsetOrder, 1, 1);
    grid->addWidget(m_pOffset, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Scale"), group), 2, 0);
    grid->addWidget(m_pScaleOrder, 2, 1);
    grid->addWidget(m_pScale, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Rectify"), group), 3, 0);
    grid->addWidget(m_pRectifyOrder, 3, 1);
    auto* waves = new QHBoxLayout;
    waves->addWidget(m_pFullWave);
    waves->addWidget(m_pHalfWave);
    grid->addLayout(waves, 3, 2);
    layout->addWidget(group);
    CreateTraceControls(layout, true);
    CreateTransformControls(layout, true);
    connect(m_pFullWave, &QRadioButton::clicked, this, &CUnitaryTransform::OnRectifyClicked);
    connect(m_pHalfWave, &QRadioButton::clicked, this, &CUnitaryTransform::OnRectifyClicked);
    // Order boxes and value boxes have separate handlers because whole numbers can be compared
    // exactly and floats cannot.
    for (CEditEnter* e : {m_pOffsetOrder, m_pScaleOrder, m_pRectifyOrder})
        connect(e, &CEditEnter::KillFocus, this, &CUnitaryTransform::OnOrderKillFocus);
    for (CEditEnter* e : {m_pOffset, m_pScale}) connect(e, &CEditEnter::KillFocus, this, &CUnitaryTransform::OnValueKillFocus);
}

bool CUnitaryTransform::OnInitDialog()
{
    CTransformTraceDlg::OnInitDialog();
    for (CEditEnter* e : {m_pOffsetOrder, m_pScaleOrder, m_pRectifyOrder})
        e->setToolTip(QStringLiteral("Enter sequence number for this transform (0 = ignore)."));
    m_pOffset->setToolTip(QStringLiteral("Enter the value by which traces will be offset."));
    m_pScale->setToolTip(QStringLiteral("Enter the multiplier value by which traces will be scaled."));
    m_pFullWave->setToolTip(QStringLiteral("Full-wave rectification."));
    m_pHalfWave->setToolTip(QStringLiteral("Half-wave rectification."));
    // The present settings fill the controls before a pending configuration is loaded over them.
    UpdateData(false);
    LoadPendingConfig();
    return true;
}

void CUnitaryTransform::DoDataExchange(CDataExchange* pDX)
{
    CTransformTraceDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pOffsetOrder, m_Settings.m_OffsetOrder);
    // There are three operations, so positions run from 1 to 3 and 0 means skip. Scale 1, offset 2
    // and rectify 0 ask for scaling, then the offset, and no rectification.
    DDV_MinMaxInt(pDX, m_pOffsetOrder, m_Settings.m_OffsetOrder, 0, 3);
    DDX_Text(pDX, m_pRectifyOrder, m_Settings.m_RectifyOrder);
    DDV_MinMaxInt(pDX, m_pRectifyOrder, m_Settings.m_RectifyOrder, 0, 3);
    DDX_Text(pDX, m_pScaleOrder, m_Settings.m_ScaleOrder);
    DDV_MinMaxInt(pDX, m_pScaleOrder, m_Settings.m_ScaleOrder, 0, 3);
    DDX_Text(pDX, m_pScale, m_Settings.m_Scale);
    DDX_Text(pDX, m_pOffset, m_Settings.m_Offset);
    // Half wave is stored as 1 and full wave as 0. When loading, only exactly 1 selects half wave;
    // any other number shows full wave.
    if (pDX->m_bSaveAndValidate)
        m_Settings.m_RectifyType = m_pHalfWave->isChecked() ? 1 : 0;
    else
        (m_Settings.m_RectifyType == 1 ? m_pHalfWave : m_pFullWave)->setChecked(true);
}

void CUnitaryTransform::OnRectifyClicked()
{
    if (UpdateData(true)) UpdatePreview();
}

void CUnitaryTransform::OnOrderKillFocus()
{
    // The old orders are copied first because UpdateData overwrites the members. Going from 1, 0,
    // 2 to 1, 3, 2 previews; leaving a box unedited does not.
    const int before[3] = {m_Settings.m_OffsetOrder, m_Settings.m_RectifyOrder, m_Settings.m_ScaleOrder};
    if (!UpdateData(true)) return;
    if (before[0] != m_Settings.m_OffsetOrder || before[1] != m_Settings.m_RectifyOrder || before[2] != m_Settings.m_ScaleOrder)
        UpdatePreview();
}

void CUnitaryTransform::OnValueKillFocus()
{
    // Holds the values from before the exchange for the comparison below.
    const float offset = m_Settings.m_Offset, scale = m_Settings.m_Scale;
    if (!UpdateData(true)) return;
    // A float that passes through the text of its box may come back slightly different, so the
    // comparison allows a tolerance of 1e-7 instead of asking for equality. A change in either
    // value is enough for a preview.
    if (!numerics::IsNearlyEqualFloat(offset, m_Settings.m_Offset, 1e-7f) ||
        !numerics::IsNearlyEqualFloat(scale, m_Settings.m_Scale, 1e-7f)) UpdatePreview();
}
