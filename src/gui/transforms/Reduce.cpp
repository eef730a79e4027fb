/*
 * Lets the user choose a divisor and one of three ways to thin samples, and keeps both in
 * m_Settings. The constructor builds the controls, OnInitDialog fills them from the settings and
 * then calls LoadPendingConfig, and DoDataExchange moves values either way, with the factor held
 * to the limits in CReduceSettings.
 */
#include "transforms/Reduce.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "kit/DataExchange.h"
#include "kit/EditEnter.h"

// The base is built before m_Settings, so its constructor may bind to the settings but must not
// read them.
CReduce::CReduce(QWidget* parent) : CTransformDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Reduce Sample Frequency"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Frequency divisor factor:"), this));
    m_pFactor = new CEditEnter(this);
    m_pFactor->SetDlgCtrlID(1237);
    row->addWidget(m_pFactor);
    layout->addLayout(row);
    auto* group = new QGroupBox(this);
    auto* modes = new QVBoxLayout(group);
    const char* const names[] = {"Average intervening", "Skip intervening (decimate)", "Keep max and min"};
    for (int i = 0; i < 3; ++i) {
        m_pModes[i] = new QRadioButton(QString::fromLatin1(names[i]), group);
        modes->addWidget(m_pModes[i]);
    }
    layout->addWidget(group);
    CreateTransformControls(layout, false);
}

bool CReduce::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    AddToolTip(m_pFactor, QStringLiteral("Enter the divisor factor by which frequency will be reduced."));
    AddToolTip(m_pModes[0], QStringLiteral("Replace each datum by average of itself and skipped data."));
    AddToolTip(m_pModes[1], QStringLiteral("Omit skipped data (true decimation)."));
    AddToolTip(m_pModes[2], QStringLiteral("Keep max and min of reduced data in adjacent samples."));
    UpdateData(false);
    LoadPendingConfig();
    return true;
}

void CReduce::DoDataExchange(CDataExchange* pDX)
{
    CTransformDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pFactor, m_Settings.m_Factor);
    DDV_MinMaxInt(pDX, m_pFactor, m_Settings.m_Factor, CReduceSettings::kMinFactor, CReduceSettings::kMaxFactor);
    // A button's index is the stored mode, so labels, tooltips and settings must keep one order:
    // checking "Skip intervening (decimate)" stores 1. With no button checked the old mode stays,
    // and a loaded mode outside 0 to 2 checks nothing.
    if (pDX->m_bSaveAndValidate) {
        for (int i = 0; i < 3; ++i)
            if (m_pModes[i]->isChecked()) m_Settings.m_Mode = i;
    } else if (m_Settings.m_Mode >= 0 && m_Settings.m_Mode < 3) {
        m_pModes[m_Settings.m_Mode]->setChecked(true);
    }
}
