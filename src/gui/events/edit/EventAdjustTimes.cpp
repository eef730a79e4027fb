/*
 * Builds a form for four ways of moving event times, in which the same two number fields change
 * meaning with the chosen mode. DoDataExchange carries the fields to and from the settings, and
 * ShowMode sets captions and enabling from the mode stored there, not from the buttons. A click on
 * a mode therefore has to store the fields before the display is refreshed.
 */
#include "events/edit/EventAdjustTimes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cfloat>

#include "events/edit/EventAdjustTimesSettings.h"
#include "kit/EditEnter.h"
#include "kit/TraceEdit.h"
#include "view/RadioIndex.h"

CEventAdjustTimes::CEventAdjustTimes(QWidget* parent)
    : CEventBaseDlg(std::make_unique<CEventAdjustTimesSettings>(), parent)
{
    setWindowTitle(tr("Adjust Event Start/End Times"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls());
    auto* modes = new QGroupBox(tr("Adjustment"), this);
    auto* modeLayout = new QVBoxLayout(modes);
    const char* const texts[] = {"Offset  events (+/- ms) +/- S.D.", "Adjust start and/or end (+/- ms)",
                                 "Adjust relative to event duration (+/- frac dur)", "Bracket peak"};
    // A button's place in this array is the mode number that DDX_RadioIndex exchanges, so the
    // order of the texts must agree with the mode constants of the settings.
    for (int i = 0; i < 4; ++i) {
        m_pMode[i] = new QRadioButton(tr(texts[i]), modes);
        modeLayout->addWidget(m_pMode[i]);
        connect(m_pMode[i], &QRadioButton::clicked, this, &CEventAdjustTimes::OnModeClicked);
    }
    layout->addWidget(modes);
    auto* grid = new QGridLayout;
    m_pStartCaption = new QLabel(this);
    m_pEndCaption = new QLabel(this);
    m_pStartEdit = new CEditEnter(this);
    m_pEndEdit = new CEditEnter(this);
    m_pSDEdit = new CEditEnter(this);
    grid->addWidget(m_pStartCaption, 0, 0);
    grid->addWidget(m_pStartEdit, 0, 1);
    grid->addWidget(m_pEndCaption, 1, 0);
    grid->addWidget(m_pEndEdit, 1, 1);
    grid->addWidget(new QLabel(tr("S.D."), this), 2, 0);
    grid->addWidget(m_pSDEdit, 2, 1);
    layout->addLayout(grid);
    layout->addLayout(CreateBatchButtonRow());
}

CEventAdjustTimesSettings& CEventAdjustTimes::Settings() const
{
    // The cast holds because the constructor hands the base class exactly this settings type.
    return static_cast<CEventAdjustTimesSettings&>(EventSettings());
}

bool CEventAdjustTimes::OnInitDialog()
{
    CEventBaseDlg::OnInitDialog();
    AddToolTip(m_pStartEdit, tr("Parameter for start time adjustment: meaning depends on selection"));
    AddToolTip(m_pEndEdit, tr("Parameter for end time adjustment: meaning depends on selection"));
    AddToolTip(m_pSDEdit, tr("Add random offset to new time value. Gaussian with this SD (only applies to absolute "
                             "adjustment)."));
    AddToolTip(m_pMode[0], tr("Adjust event start/end times by absolute amount."));
    LoadPendingConfig();
    // Comes after the pending configuration is loaded, so that captions and enabling fit the mode
    // the settings finally hold.
    ShowMode();
    return true;
}

void CEventAdjustTimes::DoDataExchange(CDataExchange* pDX)
{
    CEventBaseDlg::DoDataExchange(pDX);
    CEventAdjustTimesSettings& s = Settings();
    // Exchanged through a local copy so that a new mode enters the settings through SetMode.
    int mode = s.m_Mode;
    DDX_RadioIndex(pDX, m_pMode, 4, mode);
    DDX_Text(pDX, m_pEndEdit, s.m_EndParam);
    DDX_Text(pDX, m_pStartEdit, s.m_StartParam);
    DDX_Text(pDX, m_pSDEdit, s.m_SD);
    DDV_MinMaxFloat(pDX, m_pSDEdit, s.m_SD, 0.0f, FLT_MAX);
    if (pDX->m_bSaveAndValidate) {
        s.SetMode(mode);
        // Only for this mode are the two parameters slope percentages, limited to 0 to 100; in the
        // others they may be negative shifts.
        if (mode == CEventAdjustTimesSettings::kBracketPeak) {
            DDV_MinMaxFloat(pDX, m_pStartEdit, s.m_StartParam, 0.0f, 100.0f);
            DDV_MinMaxFloat(pDX, m_pEndEdit, s.m_EndParam, 0.0f, 100.0f);
        }
    }
}

void CEventAdjustTimes::OnModeClicked()
{
    if (!UpdateData(true)) return;
    ShowMode();
}

void CEventAdjustTimes::ShowMode()
{
    const int mode = Settings().m_Mode;
    const bool peak = mode == CEventAdjustTimesSettings::kBracketPeak;
    m_pStartCaption->setText(peak ? tr("Start time = rising slope %") : tr("Start time = current start time + "));
    m_pEndCaption->setText(peak ? tr("End time = falling slope %") : tr("End time = current end time + "));
    if (m_pTraceEdit) m_pTraceEdit->setEnabled(peak);
    // Offset mode opens the S.D. field and closes the end field; the other three modes do the
    // reverse.
    m_pSDEdit->setEnabled(mode == CEventAdjustTimesSettings::kOffset);
    m_pEndEdit->setEnabled(mode != CEventAdjustTimesSettings::kOffset);
}
