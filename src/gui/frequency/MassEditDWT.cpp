#include "frequency/MassEditDWT.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "kit/DataExchange.h"
#include "kit/EditEnter.h"

namespace {

template <std::size_t N>
int CheckedIndex(QRadioButton* const (&radios)[N], int fallback)
{
    for (std::size_t i = 0; i < N; ++i)
        if (radios[i]->isChecked()) return int(i);
    return fallback;
}

}   // namespace

CMassEditDWT::CMassEditDWT(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(QStringLiteral("Mass Edit DWT"));
    setObjectName(QStringLiteral("CMassEditDWT"));
    auto* top = new QVBoxLayout(this);
    auto* edit = new QGroupBox(QStringLiteral("Edit"), this);
    FormRadios(*this, edit, m_pApply, {"Current level", "All"},
               {"Apply modification only to coefficients in the level currently selected in parent dialog.",
                "Apply the modification to all the coefficients."});
    FormRadios(*this, edit, m_pOperation, {"Set to valure", "Threshold de-noise"},
               {"Set coefficients to a user-specified value.", "Set coefficients for threshold de-noising."});
    m_pValue = new CEditEnter(edit);
    m_pValue->setObjectName(QStringLiteral("value"));
    CDlgForm(*this, edit, &m_Form)
        .Row({{nullptr, m_pApply[0]}, {nullptr, m_pApply[1]}})
        .Row({{nullptr, m_pOperation[0]},
              {nullptr, m_pValue, "Enter the value to which to set coefficients.", FormFloat(m_Edit.value)}})
        .Row({{nullptr, m_pOperation[1]}});
    top->addWidget(edit);

    m_pThresholdBox = new QGroupBox(QStringLiteral("Thresholding parameters"), this);
    FormRadios(*this, m_pThresholdBox, m_pMethod, {"soft", "hard", "SCAD"},
               {"Apply a 'shrink or kill' threshold algorithm.", "Apply a 'keep or kill' threshold algorithm.",
                "Apply a 'keep, shrink or kill' threshold algorithm."});
    FormRadios(*this, m_pThresholdBox, m_pOrigin,
               {"quantile", "universal", "universal (internal noise s.d. estimate)", "absolute value"},
               {"Set the threshold to a user-specified percent largest absolute coefficient.",
                "Set the threshold using an external noise estimate.",
                "Set the threshold using a noise estimate generated from the data themselves.",
                "Set the threshold to an absolute user-specified value."});
    m_pKeep = new CEditEnter(m_pThresholdBox);
    m_pKeep->setObjectName(QStringLiteral("keep"));
    m_pNoise = new CEditEnter(m_pThresholdBox);
    m_pNoise->setObjectName(QStringLiteral("noise"));
    m_pAbsolute = new CEditEnter(m_pThresholdBox);
    m_pAbsolute->setObjectName(QStringLiteral("absolute"));
    CDlgForm(*this, m_pThresholdBox, &m_Form)
        .Row({{nullptr, m_pMethod[0]}, {nullptr, m_pMethod[1]}, {nullptr, m_pMethod[2]}})
        .Row({{nullptr, m_pOrigin[0]},
              {"keep percent (1-99)", m_pKeep, "Enter the percent cut-off for the quantile threshold.",
               FormFloat(m_Edit.keepPercent, 1.0f, 99.0f)}})
        .Row({{nullptr, m_pOrigin[1]},
              {"external noise s.d. estimate", m_pNoise, "Enter the estimate for signal noise.",
               FormFloat(m_Edit.noiseSD, 1e-5f, 1e12f)}})
        .Row({{nullptr, m_pOrigin[2]}})
        .Row({{nullptr, m_pOrigin[3]},
              {nullptr, m_pAbsolute, "Enter the user-specified threshold.",
               FormFloat(m_Edit.absThreshold, 0.0f, 1e8f)}});
    top->addWidget(m_pThresholdBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FormButtonRow(*this, this, buttons,
                  {FormButton("OK", "Accept dialog entries and activate process.", [this] { accept(); }),
                   FormButton("Cancel", "Abandon dialog entries and return.", [this] { reject(); })});
    top->addLayout(buttons);

    for (QRadioButton* r : m_pOperation) connect(r, &QRadioButton::clicked, this, [this] { EnableControls(); });
    for (QRadioButton* r : m_pOrigin) connect(r, &QRadioButton::clicked, this, [this] { EnableControls(); });
}

bool CMassEditDWT::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    UpdateData(false);
    EnableControls();
    return true;
}

void CMassEditDWT::DoDataExchange(CDataExchange* pDX)
{
    m_Form.Run(pDX);
    if (pDX->m_bSaveAndValidate) {
        m_Edit.applyTo = CheckedIndex(m_pApply, m_Edit.applyTo);
        m_Edit.operation = CheckedIndex(m_pOperation, m_Edit.operation);
        m_Edit.origin = CheckedIndex(m_pOrigin, m_Edit.origin);
        m_Edit.method = CheckedIndex(m_pMethod, m_Edit.method);
    } else {
        m_pApply[std::clamp(m_Edit.applyTo, 0, 1)]->setChecked(true);
        m_pOperation[std::clamp(m_Edit.operation, 0, 1)]->setChecked(true);
        m_pOrigin[std::clamp(m_Edit.origin, 0, 3)]->setChecked(true);
        m_pMethod[std::clamp(m_Edit.method, 0, 2)]->setChecked(true);
    }
}

void CMassEditDWT::EnableControls()
{
    const bool threshold = m_pOperation[1]->isChecked();
    const int origin = CheckedIndex(m_pOrigin, 0);
    m_pValue->setEnabled(!threshold);
    m_pThresholdBox->setEnabled(threshold);
    m_pKeep->setEnabled(threshold && origin == SMassEditDWT::kQuantile);
    m_pNoise->setEnabled(threshold && origin == SMassEditDWT::kUniversal);
    m_pAbsolute->setEnabled(threshold && origin == SMassEditDWT::kAbsolute);
}
