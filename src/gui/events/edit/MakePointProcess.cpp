/*
 * Lets the user choose which position within each event becomes its point. The choice and the
 * fraction live in the settings object, which also records whether a parent trace is needed. The
 * radio buttons save the fields and then call EnableControls, so the fraction edit and the trace
 * requirement follow the selection.
 */
#include "events/edit/MakePointProcess.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "events/edit/EventPointProcessSettings.h"
#include "kit/EditEnter.h"
#include "kit/EventChanListEdit.h"
#include "view/RadioIndex.h"

CMakePointProcess::CMakePointProcess(QWidget* parent) : CEventBaseDlg(std::make_unique<CMakePointProcessSettings>(), parent)
{
    setWindowTitle(tr("Make Point Process"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls());
    auto* grid = new QGridLayout;
    // The row number is also the stored m_Position, so the order must match the settings'
    // constants.
    const QString texts[4] = {tr("Relative (fraction 0 - 1)"), tr("C. of G."), tr("Max"), tr("Min")};
    for (int i = 0; i < 4; ++i) {
        m_pPosition[i] = new QRadioButton(texts[i], this);
        grid->addWidget(m_pPosition[i], i, 0);
        connect(m_pPosition[i], &QRadioButton::clicked, this, [this] {
            UpdateData(true);
            EnableControls();
        });
    }
    m_pFractionEdit = new CEditEnter(this);
    grid->addWidget(m_pFractionEdit, 0, 1);
    layout->addLayout(grid);
    layout->addLayout(CreateBatchButtonRow());
}

CMakePointProcessSettings& CMakePointProcess::Settings() const
{
    return static_cast<CMakePointProcessSettings&>(EventSettings());
}

bool CMakePointProcess::OnInitDialog()
{
    CEventBaseDlg::OnInitDialog();
    AddToolTip(m_pListEdit, tr("Process these source channels, advancing destination channel in parallel. Will "
                               "OVERWRITE any data in destination channel. Only sets parent trace for first source."));
    CMakePointProcessSettings& s = Settings();
    // Starts the list with the single source channel, so source 3 gives the list {3}. This
    // precedes UpdateData(false), which shows it, and LoadPendingConfig, whose values would
    // otherwise be overwritten.
    s.m_SourceList = {s.m_SourceChan};
    UpdateData(false);
    LoadPendingConfig();
    EnableControls();
    return true;
}

void CMakePointProcess::DoDataExchange(CDataExchange* pDX)
{
    CEventBaseDlg::DoDataExchange(pDX);
    CMakePointProcessSettings& s = Settings();
    DDX_Text(pDX, m_pFractionEdit, s.m_Fraction);
    DDV_MinMaxDouble(pDX, m_pFractionEdit, s.m_Fraction, 0.0, 1.0);
    DDX_RadioIndex(pDX, m_pPosition, 4, s.m_Position);
    // Only the relative position can do without a trace; the other three depend on its values.
    // Setting this in the exchange keeps it right whichever way the data moves.
    s.SetNeedParentTrace(s.m_Position != CMakePointProcessSettings::kRelative);
}

void CMakePointProcess::EnableControls()
{
    // A call that arrives before the constructor has made the edit has nothing to enable.
    if (!m_pFractionEdit) return;
    const bool relative = Settings().m_Position == CMakePointProcessSettings::kRelative;
    Settings().SetNeedParentTrace(!relative);
    m_pFractionEdit->setEnabled(relative);
}
