/*
 * Keeps a sample frequency in kHz and a sample interval in ms as reciprocals of each other. When
 * either edit loses the focus, its handler reads and checks both edits, recomputes the other value
 * and writes both back. The edit left last therefore decides the pair.
 */
#include "transforms/ChangeTimebase.h"

#include <QBoxLayout>
#include <QLabel>

#include "kit/DataExchange.h"
#include "kit/EditEnter.h"

CChangeTimebase::CChangeTimebase(QWidget* parent) : CTransformDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Change Timebase"));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("NOTE: this does NOT change the number or value of the data samples, it just "
                                           "changes the nominal time interval between each sample."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* grid = new QGridLayout;
    m_pFrequency = new CEditEnter(this);
    m_pFrequency->SetDlgCtrlID(3363);
    m_pInterval = new CEditEnter(this);
    m_pInterval->SetDlgCtrlID(3362);
    grid->addWidget(new QLabel(QStringLiteral("Sample frequency (kHz)"), this), 0, 0);
    grid->addWidget(m_pFrequency, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Sample interval (ms)"), this), 1, 0);
    grid->addWidget(m_pInterval, 1, 1);
    layout->addLayout(grid);
    CreateTransformControls(layout, false);
    connect(m_pInterval, &CEditEnter::KillFocus, this, [this] { OnKillFocusInterval(); });
    connect(m_pFrequency, &CEditEnter::KillFocus, this, [this] { OnKillFocusFrequency(); });
}

bool CChangeTimebase::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    AddToolTip(m_pInterval, QStringLiteral("The desired interval between samples"));
    AddToolTip(m_pFrequency, QStringLiteral("The desired sample frequency"));
    UpdateData(false);
    LoadPendingConfig();
    return true;
}

void CChangeTimebase::DoDataExchange(CDataExchange* pDX)
{
    CTransformDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pFrequency, m_Settings.m_SampleFrequency);
    // Both values share the same limits. kMinValue must stay above 0, because the focus handlers
    // divide by these values once the check has passed.
    DDV_MinMaxDouble(pDX, m_pFrequency, m_Settings.m_SampleFrequency, CChangeTimebaseSettings::kMinValue,
                     CChangeTimebaseSettings::kMaxValue);
    DDX_Text(pDX, m_pInterval, m_Settings.m_SampleInterval);
    DDV_MinMaxDouble(pDX, m_pInterval, m_Settings.m_SampleInterval, CChangeTimebaseSettings::kMinValue,
                     CChangeTimebaseSettings::kMaxValue);
}

void CChangeTimebase::OnKillFocusInterval()
{
    // Reads both edits, so a refused frequency also stops the update after the interval was
    // edited.
    if (!UpdateData(true)) return;
    // No scale factor is needed, as 1 / ms is kHz: an interval of 0.1 ms gives 10 kHz, and 0.5 ms
    // gives 2 kHz.
    m_Settings.m_SampleFrequency = 1.0 / m_Settings.m_SampleInterval;
    UpdateData(false);
}

void CChangeTimebase::OnKillFocusFrequency()
{
    if (!UpdateData(true)) return;
    // The same relation the other way: 4 kHz gives 0.25 ms.
    m_Settings.m_SampleInterval = 1.0 / m_Settings.m_SampleFrequency;
    UpdateData(false);
}
