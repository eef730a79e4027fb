// CAcqPropPage16Chan: channels, gains, rate and input mode of a board recording.
#include "acquisition/AcqPropPage16Chan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cfloat>

#include "acquisition/AcqDoc.h"
#include "acquisition/dt/DTAcqView.h"
#include "kit/DataExchange.h"
#include "platform/Host.h"

// The upper frequency limit starts at DBL_MAX, so it refuses nothing until OnInitDialog has read
// the board's limits.
CAcqPropPage16Chan::CAcqPropPage16Chan(CDTAcqView& view, QWidget* parent)
    : CAcqPropPageBase(QStringLiteral("Input"), parent), m_dMaxFreqKHz(DBL_MAX), m_View(view),
      m_Doc(view.GetAcqDocument()), m_Host(view.GetHost())
{
    m_dFreqKHz = m_Doc.GetSampleRate() / 1000.0;
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < kChans; ++i) {
        m_pOn[std::size_t(i)] = new QCheckBox(QString::number(i + 1), this);
        m_cbGain[std::size_t(i)] = new QComboBox(this);
        // Two blocks of eight rows, each a box column and a gain column: i = 10 lands in row 2,
        // with its box in column 2 and its gain in column 3.
        grid->addWidget(m_pOn[std::size_t(i)], i % 8, (i / 8) * 2);
        grid->addWidget(m_cbGain[std::size_t(i)], i % 8, (i / 8) * 2 + 1);
        // The clicked signal comes from the user only. UpdateData also sets these boxes, and with
        // toggled it would run OnChanClicked and its question again.
        connect(m_pOn[std::size_t(i)], &QCheckBox::clicked, this, [this] { OnChanClicked(); });
    }
    column->addLayout(grid);
    m_pFSD = new QLabel(QStringLiteral("Channels: FSD -10, +10 (gain 1)"), this);
    m_pOrderNote = new QLabel(QStringLiteral("Any enabled channel may be selected."), this);
    m_pOrderNote->setWordWrap(true);
    column->addWidget(m_pFSD);
    column->addWidget(m_pOrderNote);
    auto* rate = new QGridLayout;
    m_pFreq = new QLineEdit(this);
    rate->addWidget(new QLabel(QStringLiteral("ADC sample rate (kHz, per chan)"), this), 0, 0);
    rate->addWidget(m_pFreq, 0, 1);
    rate->addWidget(new QLabel(QStringLiteral("Input mode:"), this), 1, 0);
    m_pSingle = new QRadioButton(QStringLiteral("Single ended"), this);
    m_pDiff = new QRadioButton(QStringLiteral("Differential"), this);
    rate->addWidget(m_pSingle, 1, 1);
    rate->addWidget(m_pDiff, 2, 1);
    column->addLayout(rate);
    column->addStretch(1);
    connect(m_pSingle, &QRadioButton::clicked, this, [this] { OnModeClicked(); });
    connect(m_pDiff, &QRadioButton::clicked, this, [this] { OnModeClicked(); });
}

bool CAcqPropPage16Chan::OnInitDialog()
{
    for (QCheckBox* c : m_pOn) AddToolTip(c, QStringLiteral("Check to collect data on this channel."));
    for (QComboBox* c : m_cbGain) AddToolTip(c, QStringLiteral("Select the gain that you wish for this channel."));
    AddToolTip(m_pFreq, QStringLiteral("Set/show the per-channel ADC sampling frequency."));
    AddToolTip(m_pSingle, QStringLiteral("Set data input mode to single-ended (if available)."));
    AddToolTip(m_pDiff, QStringLiteral("Set data input mode to differential (if available)."));
    if (m_Host.m_nChanListKind == 1)
        m_pOrderNote->setText(
            QStringLiteral("Note: channels selected ON must be in sequence, but need not start with first."));
    else if (m_Host.m_nChanListKind == 2)
        m_pOrderNote->setText(QStringLiteral("Note: ON channels must be in sequence, starting with first."));
    m_pSingle->setEnabled(m_Host.m_nMaxSEChannels > 0);
    m_pDiff->setEnabled(m_Host.m_nMaxDIChannels > 0);
    // Gain lists are filled for the larger channel count of the board, not just for the current
    // mode, so a mode change need not refill them.
    const int n = std::min(int(m_Host.GetMaxInputChannels()), kChans);
    for (int i = 0; i < n; ++i) {
        QComboBox* list = m_cbGain[std::size_t(i)];
        list->clear();
        // InitFromDoc finds a gain by its text, so both places must use the same number format.
        for (const double g : m_Host.m_Gains) list->addItem(QString::asprintf("%1.0f", g));
        list->setCurrentIndex(list->count() > 0 ? 0 : -1);
    }
    m_pFSD->setText(
        QString::asprintf("Channels: FSD (V) %.1f, %.1f (with gain 1)", m_Host.m_dADCMinVolts, m_Host.m_dADCMaxVolts));
    m_dMinFreqKHz = m_Host.m_dADCMinRate / 1000.0;
    // The host's rates are in Hz and the page works in kHz: 250000 becomes 250. A maximum of zero
    // or less means no upper limit.
    m_dMaxFreqKHz = m_Host.m_dADCMaxRate > 0.0 ? m_Host.m_dADCMaxRate / 1000.0 : DBL_MAX;
    // Comes after the gain lists and frequency limits are set, because loading looks up gains in
    // those lists and can end in Apply, which checks the frequency against the limits.
    InitFromDoc();
    return true;
}

// Gains are not exchanged here; Apply reads them from the lists itself.
void CAcqPropPage16Chan::DoDataExchange(CDataExchange* pDX)
{
    for (std::size_t i = 0; i < std::size_t(kChans); ++i) DDX_Check(pDX, m_pOn[i], m_bOnCheck[i]);
    DDX_Text(pDX, m_pFreq, m_dFreqKHz);
    DDV_MinMaxDouble(pDX, m_pFreq, m_dFreqKHz, m_dMinFreqKHz, m_dMaxFreqKHz);
    if (pDX->m_bSaveAndValidate) {
        m_nInputMode = m_pDiff->isChecked() ? 1 : 0;
    } else {
        m_pSingle->setChecked(m_nInputMode == 0);
        m_pDiff->setChecked(m_nInputMode == 1);
    }
}

// The count follows the input mode the host is set to, so SetInputMode must be called before this
// is used for a new mode. The cap keeps loops inside the arrays of kChans entries.
int CAcqPropPage16Chan::ModeChannels() const
{
    return std::min(int(m_Host.GetNumInputChannels()), kChans);
}

// Loading is not read-only: it can correct the document's input mode, it sets the host's mode and,
// except for eIfDTRefrManual, it ends in Apply, which writes the page back to the document.
void CAcqPropPage16Chan::InitFromDoc()
{
    if (m_Doc.m_nAdcInputMode == 1 && m_Host.m_nMaxDIChannels == 0) {
        Host().MessageBox("This board does not support differential input. Switching to single-ended.",
                          MB_ICONINFORMATION);
        m_Doc.m_nAdcInputMode = 0;
    }
    m_nInputMode = m_Doc.m_nAdcInputMode == 1 ? 1 : 0;
    for (std::size_t i = 0; i < std::size_t(kChans); ++i) {
        m_bOnCheck[i] = m_Doc.m_bChanOn[i];
        QComboBox* list = m_cbGain[i];
        // A gain the board does not offer gives index -1, an empty selection, which Apply takes as
        // a sign to leave the document's gain alone.
        list->setCurrentIndex(list->findText(QString::asprintf("%1.0f", m_Doc.m_dBoardChanGain[i])));
        list->setEnabled(m_Doc.m_bChanOn[i] != 0);
    }
    // The interval is in milliseconds, so its reciprocal is in kHz: 0.1 ms gives 10 kHz.
    m_dFreqKHz = 1.0 / m_Doc.GetSampleInterval();
    m_Host.SetInputMode(m_nInputMode == 1);
    if (m_Doc.m_eInterface != eIfDTRefrManual)
        UpdateChannelControls();
    else
        UpdateData(false);
}

// Validation comes first, so a refused frequency returns before anything in the document has
// changed. The view is updated last, when channels, traces and interval already agree.
bool CAcqPropPage16Chan::Apply()
{
    if (!UpdateData(true)) return false;
    const int n = std::min(int(m_Host.GetMaxInputChannels()), kChans);
    for (std::size_t i = 0; i < std::size_t(n); ++i) {
        m_Doc.m_bChanOn[i] = m_bOnCheck[i];
        // A list without selection (a gain this board does not offer) keeps the slot's gain.
        if (m_cbGain[i]->currentIndex() >= 0) m_Doc.m_dBoardChanGain[i] = m_cbGain[i]->currentText().toDouble();
    }
    // The reverse of the conversion in InitFromDoc: 20 kHz is stored as 0.05 ms.
    m_Doc.SetSampleInterval(1.0 / m_dFreqKHz);
    // At least one trace is kept, even if no channel is on.
    m_Doc.SetNumTracesAcq(std::max(1, m_Doc.GetNumChanOn()));
    m_Doc.ChannelsToTraces();
    m_Doc.m_nAdcInputMode = m_nInputMode;
    m_View.ApplyChannelLayout();
    m_View.UpdateTimeRange(false);
    return true;
}

void CAcqPropPage16Chan::EnableControls(bool enable)
{
    m_bControlsEnabled = enable ? 1 : 0;
    m_pFreq->setEnabled(enable);
    const int k = ModeChannels();
    for (std::size_t i = 0; i < std::size_t(kChans); ++i) {
        // A gain can be changed only when the page is enabled, the board's gain is programmable
        // and the channel is on.
        m_cbGain[i]->setEnabled(enable && m_Host.HasProgrammableGain() && m_bOnCheck[i]);
        m_pOn[i]->setEnabled(enable && int(i) < k);
    }
}

bool CAcqPropPage16Chan::UpdateChannelControls()
{
    const int k = ModeChannels();
    for (std::size_t i = 0; i < std::size_t(kChans); ++i) {
        m_pOn[i]->setEnabled(int(i) < k);
        // Channels the mode does not have are switched off: going from 16 channels to 8 clears the
        // boxes numbered 9 to 16.
        if (int(i) >= k) m_bOnCheck[i] = 0;
        m_cbGain[i]->setEnabled(m_Host.HasProgrammableGain() && m_bOnCheck[i]);
    }
    // Must precede Apply, which reads the boxes back into m_bOnCheck and would otherwise restore
    // the channels just cleared.
    UpdateData(false);
    return Apply();
}

// Returns true when there is nothing to lose or the data have been cleared. On false the caller
// has to put its controls back, since the click has already changed them.
bool CAcqPropPage16Chan::ConfirmClear(const char* question)
{
    // The refractory window's sweeps are held in the window, not in the document's data.
    const bool sweeps = m_Doc.m_bHasAcqData;
    if (m_Doc.HasNoData() && !sweeps) return true;
    // Recorded data already saved go without a question.
    if ((sweeps || m_Doc.HoldsUnsavedData()) && Host().MessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    m_View.ClearAcquiredData();
    return true;
}

void CAcqPropPage16Chan::OnChanClicked()
{
    if (!ConfirmClear("Changing the number of active channels will delete unsaved data. Continue?")) {
        // m_bOnCheck still holds the state before the click, so showing it again undoes the click.
        UpdateData(false);
        return;
    }
    if (!UpdateData(true)) return;
    const int k = ModeChannels();
    bool any = false;
    // Only the channels of the current mode count as being on.
    for (int i = 0; i < k; ++i) any = any || m_bOnCheck[std::size_t(i)];
    if (!any) {
        Host().MessageBox("At least 1 data acquisition channel must be on.", MB_ICONEXCLAMATION);
        // Channel 1 is switched on and shown before Apply reads the boxes again.
        m_bOnCheck[0] = 1;
        UpdateData(false);
    }
    if (m_Host.HasProgrammableGain())
        for (std::size_t i = 0; i < std::size_t(kChans); ++i) m_cbGain[i]->setEnabled(m_bOnCheck[i] != 0);
    Apply();
}

void CAcqPropPage16Chan::OnModeClicked()
{
    // m_nInputMode is still the mode before the click, because nothing has read the radio buttons
    // since. This allows the comparison here and the way back when the user keeps the data.
    const int old = m_nInputMode;
    const int now = m_pDiff->isChecked() ? 1 : 0;
    if (now == old) return;
    if (!ConfirmClear("Changing the ADC mode will delete unsaved data. Continue?")) {
        UpdateData(false);
        return;
    }
    // Both the member and the host need the new mode before UpdateChannelControls, which sets the
    // radio buttons from the first and takes the channel count from the second.
    m_nInputMode = now;
    m_Host.SetInputMode(now == 1);
    UpdateChannelControls();
}
