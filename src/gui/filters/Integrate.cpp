/*
 * Runs the dialog for cumulative or binned integration, with its choices held in m_Settings as
 * indexes into arrays of radio buttons. OnInitDialog shows the settings, and DoDataExchange
 * converts between buttons and indexes through ExchangeRadio and range-checks the bin width and
 * the reset time. A click refreshes the preview whenever the controls read back without error,
 * while leaving an edit does so only if a number has changed.
 */
#include "filters/Integrate.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "kit/DataExchange.h"
#include "kit/EditEnter.h"

namespace {

// The index of the checked button of a radio group (0 when none is).
template <std::size_t N> int CheckedIndex(const std::array<QRadioButton*, N>& group)
{
    // Exclusive groups have at most one checked button, so the first hit is the answer. The
    // fallback of 0 keeps the result a valid index in every case.
    for (std::size_t i = 0; i < N; ++i)
        if (group[i]->isChecked()) return int(i);
    return 0;
}

// Saving stores the index of the checked button; loading checks the button at the stored index. An
// index outside the group, such as 3 in a group of three, changes no button, and the next save
// replaces it with that of the button still checked. The sign is tested before the cast because a
// negative int would turn into a huge std::size_t.
template <std::size_t N> void ExchangeRadio(CDataExchange* pDX, const std::array<QRadioButton*, N>& group, int& value)
{
    if (pDX->m_bSaveAndValidate)
        value = CheckedIndex(group);
    else if (value >= 0 && std::size_t(value) < N)
        group[std::size_t(value)]->setChecked(true);
}

}  // namespace

CIntegrate::CIntegrate(QWidget* parent) : CTransformTraceDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Integrate"));
    auto* layout = new QVBoxLayout(this);

    auto* modeBox = new QGroupBox(QStringLiteral("Mode"), this);
    auto* modeGrid = new QGridLayout(modeBox);
    // The place in the array is the stored value: 0 is cumulative, 1 is binned. Reordering these
    // buttons would change the meaning of saved settings.
    m_Mode = {new QRadioButton(QStringLiteral("Cumulative"), modeBox), new QRadioButton(QStringLiteral("Binned"), modeBox)};
    m_Reset = {new QRadioButton(QStringLiteral("never reset"), modeBox),
               new QRadioButton(QStringLiteral("reset after time (ms)"), modeBox),
               new QRadioButton(QStringLiteral("reset after value"), modeBox)};
    m_pBinWidth = new CEditEnter(modeBox);
    m_pResetTime = new CEditEnter(modeBox);
    m_pResetValue = new CEditEnter(modeBox);
    modeGrid->addWidget(m_Mode[0], 0, 0);
    modeGrid->addWidget(m_Reset[0], 1, 0);
    modeGrid->addWidget(m_Reset[1], 2, 0);
    modeGrid->addWidget(m_pResetTime, 2, 1);
    modeGrid->addWidget(m_Reset[2], 3, 0);
    modeGrid->addWidget(m_pResetValue, 3, 1);
    modeGrid->addWidget(m_Mode[1], 4, 0);
    modeGrid->addWidget(new QLabel(QStringLiteral("bin width (ms)"), modeBox), 5, 0);
    modeGrid->addWidget(m_pBinWidth, 5, 1);
    layout->addWidget(modeBox);
    // Three groups of radios, each exclusive on its own.
    auto* modeGroup = new QButtonGroup(this);
    // Mode and reset buttons share one parent, and Qt's default exclusivity works per parent:
    // without the two groups, choosing a reset would uncheck the mode. The scaling buttons are
    // alone in their box and need no group.
    for (QRadioButton* b : m_Mode) modeGroup->addButton(b);
    auto* resetGroup = new QButtonGroup(this);
    for (QRadioButton* b : m_Reset) resetGroup->addButton(b);

    auto* scaleBox = new QGroupBox(QStringLiteral("Scaling"), this);
    auto* scaleLayout = new QVBoxLayout(scaleBox);
    // Stored as index 0, 1 or 2. By the labels, a sum of 50 at an interval of 0.1 ms gives 50, 5
    // or 0.005.
    m_Scaling = {new QRadioButton(QStringLiteral("none (sum amplitude)"), scaleBox),
                 new QRadioButton(QStringLiteral("amp.msec (sum amp * sample interval in ms)"), scaleBox),
                 new QRadioButton(QStringLiteral("amp.sec (sum amp * sample interval in sec)"), scaleBox)};
    for (QRadioButton* b : m_Scaling) scaleLayout->addWidget(b);
    layout->addWidget(scaleBox);

    CreateTraceControls(layout, true);
    CreateTransformControls(layout, true);
    for (QRadioButton* b : m_Mode) connect(b, &QRadioButton::clicked, this, &CIntegrate::OnOptionClicked);
    for (QRadioButton* b : m_Reset) connect(b, &QRadioButton::clicked, this, &CIntegrate::OnOptionClicked);
    for (QRadioButton* b : m_Scaling) connect(b, &QRadioButton::clicked, this, &CIntegrate::OnOptionClicked);
    // One handler serves the three edits, as it compares all three numbers and need not know which
    // edit was left.
    for (CEditEnter* e : {m_pBinWidth, m_pResetTime, m_pResetValue})
        connect(e, &CEditEnter::KillFocus, this, &CIntegrate::OnEditKillFocus);
}

bool CIntegrate::OnInitDialog()
{
    CTransformTraceDlg::OnInitDialog();
    m_Mode[0]->setToolTip(QStringLiteral("Successive data points are summed together and the cumulative sum is plotted at each point."));
    m_Mode[1]->setToolTip(QStringLiteral("Each point in a user-determined length (bin) of data is replaced by the sum of all the data points within the bin."));
    m_Reset[0]->setToolTip(QStringLiteral("Never reset the cumulative integration value."));
    m_Reset[1]->setToolTip(QStringLiteral("Reset the cumulative integration value after a user-determined time."));
    m_Reset[2]->setToolTip(QStringLiteral("Reset the cumulative integration value after a user-determined value."));
    m_pResetTime->setToolTip(QStringLiteral("Enter the time after which to successively reset the cumulative integration value."));
    m_pResetValue->setToolTip(QStringLiteral("Enter the value after which to successively reset the cumulative integration value."));
    m_pBinWidth->setToolTip(QStringLiteral("Enter the duration (ms) of the bins over which data are integrated."));
    m_Scaling[0]->setToolTip(QStringLiteral("The numerical sum of successive data points is not scaled."));
    m_Scaling[1]->setToolTip(QStringLiteral("The integral is scaled by mulitplying by the sample time interval expressed in milliseconds"));
    m_Scaling[2]->setToolTip(QStringLiteral("The integral is scaled by mulitplying by the sample time interval expressed in seconds"));
    // Puts the current settings into the controls before a pending configuration is loaded over
    // them.
    UpdateData(false);
    LoadPendingConfig();
    return true;
}

void CIntegrate::DoDataExchange(CDataExchange* pDX)
{
    CTransformTraceDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pBinWidth, m_Settings.m_BinWidth);
    // Checked in cumulative mode too, since the exchange does not look at the mode; the same goes
    // for the reset time below.
    DDV_MinMaxDouble(pDX, m_pBinWidth, m_Settings.m_BinWidth, 0.000001, 10000000000.0);
    ExchangeRadio(pDX, m_Reset, m_Settings.m_ResetType);
    ExchangeRadio(pDX, m_Mode, m_Settings.m_Mode);
    DDX_Text(pDX, m_pResetTime, m_Settings.m_ResetTime);
    DDV_MinMaxDouble(pDX, m_pResetTime, m_Settings.m_ResetTime, 1.0, 100000000.0);
    // No limits follow this exchange, so a negative reset value is taken as typed.
    DDX_Text(pDX, m_pResetValue, m_Settings.m_ResetValue);
    ExchangeRadio(pDX, m_Scaling, m_Settings.m_Scaling);
}

void CIntegrate::OnOptionClicked()
{
    // If the text of any edit is refused, the preview stays as it was.
    if (UpdateData(true)) UpdatePreview();
}

void CIntegrate::OnEditKillFocus()
{
    // Copies must be taken first, because UpdateData(true) overwrites the members. The comparison
    // is exact: changing the bin width from 10 to 20 refreshes the preview, while tabbing through
    // with the same numbers does not.
    const double bin = m_Settings.m_BinWidth, time = m_Settings.m_ResetTime, value = m_Settings.m_ResetValue;
    if (UpdateData(true) &&
        (bin != m_Settings.m_BinWidth || time != m_Settings.m_ResetTime || value != m_Settings.m_ResetValue))
        UpdatePreview();
}
