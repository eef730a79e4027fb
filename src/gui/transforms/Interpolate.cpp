/*
 * Asks for a whole-number frequency multiplier and for one of two ways of filling in the new
 * samples, filter or linear. The controls are exchanged with m_Settings, which is also handed to
 * the CTransformDlg base. On OK the entries are validated first, then a file name is requested if
 * the filter method is to save its intermediate data, and finally the base class takes over.
 */
#include "transforms/Interpolate.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "platform/Host.h"

// Base classes are constructed before members, so m_Settings is not yet initialised when it is
// passed here and its values can be read only later.
CInterpolate::CInterpolate(QWidget* parent) : CTransformDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Increase Frequency"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Frequency multiplier "), this));
    m_pMultiplier = new CEditEnter(this);
    m_pMultiplier->SetDlgCtrlID(1366);
    row->addWidget(m_pMultiplier);
    layout->addLayout(row);
    auto* group = new QGroupBox(QStringLiteral("Type"), this);
    auto* types = new QHBoxLayout(group);
    m_pFilter = new QRadioButton(QStringLiteral("Filter"), group);
    m_pLinear = new QRadioButton(QStringLiteral("Linear"), group);
    types->addWidget(m_pFilter);
    types->addWidget(m_pLinear);
    layout->addWidget(group);
    m_pSaveIntermediate = new QCheckBox(QStringLiteral("Save intermediate file"), this);
    layout->addWidget(m_pSaveIntermediate);
    CreateTransformControls(layout, false);
}

bool CInterpolate::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    AddToolTip(m_pMultiplier, QStringLiteral("Enter multiplier by which to increase frequency by interpolation."));
    AddToolTip(m_pFilter, QStringLiteral("Interpolated by zero-fill between existing values then low-pass filter using "
                                         "Nyquist criterion"));
    AddToolTip(m_pLinear, QStringLiteral("Linear interpolation between existing values"));
    UpdateData(false);
    LoadPendingConfig();
    return true;
}

void CInterpolate::DoDataExchange(CDataExchange* pDX)
{
    CTransformDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pMultiplier, m_Settings.m_Multiplier);
    DDV_MinMaxInt(pDX, m_pMultiplier, m_Settings.m_Multiplier, CInterpolateSettings::kMinMultiplier,
                  CInterpolateSettings::kMaxMultiplier);
    DDX_Check(pDX, m_pSaveIntermediate, m_Settings.m_SaveIntermediate);
    // Linear has to be chosen explicitly; any other state is stored, and shown, as Filter, so one
    // of the two is always selected on display.
    if (pDX->m_bSaveAndValidate)
        m_Settings.m_Type = m_pLinear->isChecked() ? CInterpolateSettings::kLinear : CInterpolateSettings::kFilter;
    else
        (m_Settings.m_Type == CInterpolateSettings::kLinear ? m_pLinear : m_pFilter)->setChecked(true);
}

void CInterpolate::accept()
{
    if (!UpdateData(true)) return;
    // Cleared on every valid OK, so that a path from an earlier attempt does not survive a
    // cancelled file dialog or a change of options.
    m_Settings.m_IntermediatePath.clear();
    // The ticked box counts only together with Filter, since linear interpolation has no
    // zero-filled stage to save.
    if (m_Settings.m_SaveIntermediate && m_Settings.m_Type == CInterpolateSettings::kFilter) {
        FileDialogSpec spec;
        spec.title = "Save name for intermediary file";
        spec.filter = "Skelmora (*.skmr-dat)|*.skmr-dat||";
        spec.defaultExt = "skmr-dat";
        // Cancel: no intermediate file, the transform itself still runs.
        if (auto path = Host().ChooseSaveFile(spec)) m_Settings.m_IntermediatePath = *path;
    }
    CTransformDlg::accept();
}
