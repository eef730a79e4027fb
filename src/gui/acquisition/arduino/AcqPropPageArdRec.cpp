/*
 * Offers the rate and channel lists and keeps the pair within the board's limits. Both list
 * handlers take the same path: ask and clear if frames are held, then CheckFrequency, then Apply,
 * which writes the document, rebuilds its traces and lays out the view again. The lists are
 * connected to activated, which fires for a user's choice only, so setting an index from code does
 * not re-enter the handlers.
 */
#include "acquisition/arduino/AcqPropPageArdRec.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqState.h"
#include "acquisition/AcqView.h"
#include "platform/Host.h"

CAcqPropPageArdRec::CAcqPropPageArdRec(CAcqView& view, QWidget* parent)
    : CAcqPropPageRecCommon(
          view, QStringLiteral("Press any letter or number key to enter it as a marker into the data while recording."),
          parent)
{
    auto* form = new QFormLayout;
    m_pRate = new QComboBox(this);
    m_pRate->setObjectName(QString::number(IDC_RATE));
    // The position in this list is the rate index kept in the document and compared in
    // MaxRateIndex, so entries cannot be moved or inserted on their own.
    for (const char* hz : {"1", "2", "5", "10", "20", "50", "100", "200", "500", "1000", "2000", "5000"})
        m_pRate->addItem(QString::fromUtf8(hz));
    AddToolTip(m_pRate, QStringLiteral("Select the frequency for AD conversion."));
    form->addRow(QStringLiteral("Freq (Hz)"), m_pRate);
    m_pNumChan = new QComboBox(this);
    m_pNumChan->setObjectName(QString::number(IDC_NUM_CHAN));
    for (const char* n : {"1", "2", "3", "4"}) m_pNumChan->addItem(QString::fromUtf8(n));
    form->addRow(QStringLiteral("Num chan"), m_pNumChan);
    ExtraLayout()->addLayout(form);
    connect(m_pRate, &QComboBox::activated, this, [this](int index) { OnRateChosen(index); });
    connect(m_pNumChan, &QComboBox::activated, this, [this](int index) { OnNumChanChosen(index); });
}

// Indices count from 0 in the rate list: 11 is 5000 Hz, 10 is 2000 Hz and 9 is 1000 Hz.
int CAcqPropPageArdRec::MaxRateIndex(int channels)
{
    return channels <= 1 ? 11 : channels == 2 ? 10 : 9;
}

// Judges by m_nNumChan, which must already hold the new count, and changes only the list; Apply
// has to follow to reach the document. With 3 channels and 5000 Hz chosen, index 11 exceeds 9 and
// the list drops to 1000 Hz.
void CAcqPropPageArdRec::CheckFrequency()
{
    const int highest = MaxRateIndex(m_nNumChan);
    if (m_pRate->currentIndex() <= highest) return;
    Host().MessageBox("Maximum allowed ADC frequency is 2k Hz for 2, channels, 1 kHz for > 2 channels. Adjusting.",
                      MB_ICONEXCLAMATION);
    m_pRate->setCurrentIndex(highest);
}

void CAcqPropPageArdRec::OnNumChanChosen(int index)
{
    const int n = index + 1;
    if (n != m_nNumChan && m_Doc.HasFramesToSave()) {
        // Data already saved go without a question.
        if (m_Doc.HoldsUnsavedData() &&
            Host().MessageBox("Changing the number of active channels will delete unsaved data. Continue?",
                              MB_YESNO | MB_ICONQUESTION) != IDYES) {
            // m_nNumChan still holds the old count here, so a refusal can put the list back from
            // it.
            m_pNumChan->setCurrentIndex(m_nNumChan - 1);
            return;
        }
        m_View.ClearAcquiredData();
    }
    m_nNumChan = n;
    CheckFrequency();
    Apply();
}

// The list already shows the new choice when this runs, so the old index comes from the document,
// both for the comparison and for going back after a refusal.
void CAcqPropPageArdRec::OnRateChosen(int index)
{
    // A recording keeps the rate it was made at: a new rate clears it first, and takes effect at once.
    const int held = m_Doc.GetArduinoRateIndex();
    if (index != held && m_Doc.HasFramesToSave()) {
        if (m_Doc.HoldsUnsavedData() &&
            Host().MessageBox("Changing the sampling frequency will delete unsaved data. Continue?",
                              MB_YESNO | MB_ICONQUESTION) != IDYES) {
            m_pRate->setCurrentIndex(held);
            return;
        }
        m_View.ClearAcquiredData();
    }
    CheckFrequency();
    Apply();
}

void CAcqPropPageArdRec::InitFromDoc()
{
    LoadCommon();
    m_pRate->setCurrentIndex(m_Doc.GetArduinoRateIndex());
    // With no channel on in the document the page shows 1; unclamped, the list index would be -1,
    // an empty choice.
    m_nNumChan = std::clamp(m_Doc.GetNumChanOn(), 1, 4);
    m_pNumChan->setCurrentIndex(m_nNumChan - 1);
    UpdateData(false);
    UpdateStateControls();
}

// A failed exchange returns before the document is touched. After that the order matters: the
// channel flags are set first, because GetNumChanOn supplies the trace count from them.
bool CAcqPropPageArdRec::Apply()
{
    if (!UpdateData(true)) return false;
    ApplyCommon();
    m_Doc.SetArduinoRateIndex(m_pRate->currentIndex());
    const int nSlots = std::min(m_Doc.m_nBoardADCChans, int(CAcqDoc::kSlots));
    for (int k = 0; k < nSlots; ++k) m_Doc.m_bChanOn[std::size_t(k)] = k < m_nNumChan ? 1 : 0;
    const int before = m_Doc.GetNumTraces();
    m_Doc.SetNumTracesAcq(m_Doc.GetNumChanOn());
    m_Doc.ChannelsToTraces();
    // Only traces beyond the earlier count get the default range, so going from 2 to 4 channels
    // sets traces 2 and 3 and leaves the limits of 0 and 1 alone.
    for (int t = before; t < m_Doc.GetNumTraces(); ++t) {   // a new channel shows over the board's range
        m_Doc.SetTraceFlag(t, 1);
        m_Doc.SetTraceMax(t, 5000.0);
        m_Doc.SetTraceMin(t, 0.0);
    }
    // Each trace on an axis of its own, live and in what is saved.
    m_View.ApplyChannelLayout();
    m_View.UpdateTimeRange(false);
    return true;
}

void CAcqPropPageArdRec::UpdateStateControls()
{
    CAcqPropPageRecCommon::UpdateStateControls();
    const bool idle = g_eAcqState == eAcqIdle;
    m_pRate->setEnabled(idle);
    m_pNumChan->setEnabled(idle);
}
