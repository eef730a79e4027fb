/*
 * Adds a choice between two ways of randomising to the one-source, one-destination dialog. The
 * constructor creates the settings object that the base then holds, and the exchange stores the
 * chosen button's index in it.
 */
#include "events/edit/EventShuffleResample.h"

#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "events/edit/EventPointProcessSettings.h"
#include "view/RadioIndex.h"

CEventShuffleResample::CEventShuffleResample(QWidget* parent)
    : CEventSel1SourceDest(std::make_unique<CEventShuffleResampleSettings>(), parent)
{
    setWindowTitle(tr("Shuffle/Resample Event Intervals"));
    // The base laid out the channels and the buttons: the choice goes between them.
    auto* row = new QHBoxLayout;
    m_pType[0] = new QRadioButton(tr("Shuffle"), this);
    m_pType[1] = new QRadioButton(tr("Resample"), this);
    row->addWidget(m_pType[0]);
    row->addWidget(m_pType[1]);
    // Relies on the base constructor having installed a QVBoxLayout with channels at 0 and buttons
    // at 1; inserting at 1 moves the buttons to 2.
    static_cast<QVBoxLayout*>(layout())->insertLayout(1, row);
}

CEventShuffleResampleSettings& CEventShuffleResample::Settings() const
{
    // The cast holds because the constructor passed exactly this settings type to the base.
    return static_cast<CEventShuffleResampleSettings&>(EventSettings());
}

bool CEventShuffleResample::OnInitDialog()
{
    CEventSel1SourceDest::OnInitDialog();
    AddToolTip(m_pType[0], tr("Random shuffle intervals in source event channel"));
    AddToolTip(m_pType[1], tr("Random resample with replacement intervals in source event channel"));
    return true;
}

void CEventShuffleResample::DoDataExchange(CDataExchange* pDX)
{
    CEventSel1SourceDest::DoDataExchange(pDX);
    // The index follows the order of m_pType: 0 is Shuffle, 1 is Resample.
    DDX_RadioIndex(pDX, m_pType, 2, Settings().m_Randomise);
}
