// CAcqPropPageStim and the simple pulse train.
#include "acquisition/stimulus/AcqPropPageStim.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cfloat>
#include <cmath>

#include "acquisition/AcqDoc.h"
#include "acquisition/dt/DTHost.h"
#include "acquisition/stimulus/AcqPropPageStimAdv.h"
#include "kit/NumericEditWithSpin.h"
#include "platform/Host.h"

namespace {

// Makes a spin box that reports a typed value once it is complete. With keyboard tracking on,
// typing 100 would also report 1 and 10, and the clock's handler would store those and might raise
// its buffer warning for them.
QDoubleSpinBox* StimSpin(QWidget* parent, double lo, double hi, int decimals, const char* tip)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setRange(lo, hi);
    s->setDecimals(decimals);
    s->setKeyboardTracking(false);
    s->setToolTip(QString::fromLatin1(tip));
    return s;
}

}   // namespace

// Edits one DAC channel at a time. The fields show the selected channel; changes to the level or
// the train are written to that channel's entry in the document.
cAcqPropPageStimSimple::cAcqPropPageStimSimple(CAcqDoc& doc, QWidget* parent) : QWidget(parent), m_Doc(doc)
{
    auto* form = new QFormLayout(this);
    const auto edit = [this](const char* tip) {
        auto* e = new CNumericEditWithSpin(this);
        e->setToolTip(QString::fromLatin1(tip));
        return e;
    };
    m_pChannel = edit("Set the ID of the DAC channel to edit");
    // Channels count from 1 on screen and from 0 in the document, so users of this value subtract
    // 1. The limit of 1 holds until UpdateFromDoc sets the real one.
    m_pChannel->InitInt(1, 1, 1, QStringLiteral("%d"), 1);
    m_pChannel->KeepWithinLimits();   // indexes the DAC levels
    m_pChanCount = new QLineEdit(this);
    m_pChanCount->setReadOnly(true);
    m_pChanCount->setMaximumWidth(40);
    // The levels stay within what the board's outputs can play.
    const float vMin = doc.m_fDACMin, vMax = doc.m_fDACMax;
    m_pDC = edit("Set the DC output for the channel");
    m_pDC->InitFloat(vMin, vMax, 1.0f, QStringLiteral("%.2lf"), 0.0f);
    m_pDC->KeepWithinLimits();   // the board cannot play beyond its outputs' range
    m_pDelay = edit("Set the delay to the first pulse ");
    m_pDelay->InitFloat(0.0f, FLT_MAX, 1.0f, QStringLiteral("%.2lf"), 10.0f);
    m_pDuration = edit("Set the duration of the pulse");
    m_pDuration->InitFloat(0.0f, FLT_MAX, 1.0f, QStringLiteral("%.2lf"), 10.0f);
    m_pAmplitude = edit("Set the amplitude of the pulse");
    m_pAmplitude->InitFloat(vMin, vMax, 1.0f, QStringLiteral("%.2lf"), 1.0f);
    m_pAmplitude->KeepWithinLimits();
    m_pCount = edit("Set the number of pulses");
    // Zero is allowed and means that the channel has no pulses.
    m_pCount->InitInt(0, 2147483647, 1, QStringLiteral("%d"), 0);
    m_pInterval = edit("Set the interval between pulses");
    // Kept above zero so that the pulses of a train do not all start together.
    m_pInterval->InitFloat(0.01f, FLT_MAX, 1.0f, QStringLiteral("%.2lf"), 20.0f);
    auto* channel = new QHBoxLayout;
    channel->addWidget(m_pChannel, 1);
    channel->addWidget(new QLabel(QStringLiteral("of"), this));
    channel->addWidget(m_pChanCount);
    form->addRow(QStringLiteral("Edit chan:"), channel);
    form->addRow(QStringLiteral("DC"), m_pDC);
    form->addRow(QStringLiteral("Delay"), m_pDelay);
    form->addRow(QStringLiteral("Dur"), m_pDuration);
    form->addRow(QStringLiteral("Amp (V)"), m_pAmplitude);
    form->addRow(QStringLiteral("Interval"), m_pInterval);
    form->addRow(QStringLiteral("Count"), m_pCount);
    // Choosing another channel changes nothing in the document; it loads that channel's values
    // into the fields.
    connect(m_pChannel, &CNumericEditWithSpin::NumericEditChanged, this, [this] { UpdateFromDoc(); });
    connect(m_pDC, &CNumericEditWithSpin::NumericEditChanged, this, [this] {
        if (!m_bUpdating) m_Doc.m_fDCLevel[std::size_t(m_pChannel->GetIntValue() - 1)] = m_pDC->GetFloatValue();
    });
    for (CNumericEditWithSpin* s : {m_pDelay, m_pDuration, m_pAmplitude, m_pInterval, m_pCount})
        connect(s, &CNumericEditWithSpin::NumericEditChanged, this, [this] { RebuildTrain(); });
}

// Shows the selected channel's level and describes its pulses as a regular train, taken from the
// first two.
void cAcqPropPageStimSimple::UpdateFromDoc()
{
    // Holds off the level and train handlers while the fields are filled. Without it, a change
    // reported by the first field could rebuild the train from values still belonging to another
    // channel.
    m_bUpdating = true;
    const bool any = m_Doc.m_nDACsInUse > 0;
    for (QWidget* w : findChildren<QWidget*>()) w->setEnabled(any);
    // The maximum stays at 1 even with no channel in use, so that the index below does not become
    // negative.
    m_pChannel->SetIntMax(std::max(m_Doc.m_nDACsInUse, 1), false);
    m_pChanCount->setText(QString::number(m_Doc.m_nDACsInUse));
    const auto c = std::size_t(m_pChannel->GetIntValue() - 1);
    // Values beyond a box's range (read from elsewhere) are shown at its nearest end.
    const auto show = [](CNumericEditWithSpin* e, float v) {
        e->SetFloatValue(std::clamp(v, e->GetFloatMin(), e->GetFloatMax()), false);
    };
    show(m_pDC, m_Doc.m_fDCLevel[c]);
    const auto& pulses = m_Doc.m_arOutputPulses[c];
    m_pCount->SetIntValue(int(std::min<std::size_t>(pulses.size(), 2147483647u)), false);
    // An empty train has nothing to show, so duration, amplitude and delay keep their last values
    // and serve as the start for a new train.
    if (!pulses.empty()) {
        show(m_pDuration, pulses[0]->m_fPlateau);
        show(m_pAmplitude, pulses[0]->m_fAmplitude);
        show(m_pDelay, pulses[0]->m_fDelay);
    }
    // The interval is the gap between the first two delays: pulses at 10 and 30 give 20. With
    // fewer than two pulses the field keeps what it had.
    if (pulses.size() > 1) show(m_pInterval, pulses[1]->m_fDelay - pulses[0]->m_fDelay);
    m_bUpdating = false;
}

// Replaces the selected channel's pulses with an evenly spaced train of equal pulses. Pulses that
// were irregular, or differed in size, lose that as soon as one of the five train fields is
// changed.
void cAcqPropPageStimSimple::RebuildTrain()
{
    if (m_bUpdating) return;
    const int c = m_pChannel->GetIntValue() - 1;
    m_Doc.DeleteOutputPulses(c);
    const float first = m_pDelay->GetFloatValue();
    const float interval = m_pInterval->GetFloatValue();
    // Delay 10, interval 20 and count 3 give pulses at 10, 30 and 50; a count of 0 leaves the
    // channel empty. Multiplying, rather than adding the interval repeatedly, keeps rounding
    // errors from building up.
    for (int i = 0; i < m_pCount->GetIntValue(); ++i)
        m_Doc.m_arOutputPulses[std::size_t(c)].push_back(std::make_unique<COutputPulse>(
            first + float(i) * interval, 0.0f, 0.0f, m_pDuration->GetFloatValue(), m_pAmplitude->GetFloatValue()));
}

CAcqPropPageStim::CAcqPropPageStim(CAcqDoc& doc, CDTHost& host, QWidget* parent)
    : CAcqPropPageBase(QStringLiteral("Output"), parent), m_Doc(doc), m_Host(host)
{
    setObjectName(QStringLiteral("Output"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_pClock = StimSpin(this, 0.001, 1e6, 3, "Set frequency of output clock");
    m_pChannels = new CNumericEditWithSpin(this);
    // Bound to the document's channel count, so the change handler below refreshes the page but
    // stores no number itself.
    m_pChannels->InitIntBound(0, int(host.m_nDACChannels), 1, QStringLiteral("%d"), &m_Doc.m_nDACsInUse);
    m_pChannels->KeepWithinLimits();   // no more outputs than the board has
    m_pChannels->setToolTip(QStringLiteral("Set the number of DAC channels to use"));
    m_pBoardChannels = new QLineEdit(this);
    m_pBoardChannels->setObjectName(QStringLiteral("2515"));
    m_pBoardChannels->setReadOnly(true);
    m_pBoardChannels->setMaximumWidth(40);
    m_pBoardChannels->setToolTip(QStringLiteral("Shows the number of DAC channels available in the hardware"));
    auto* channels = new QHBoxLayout;
    channels->addWidget(m_pChannels, 1);
    channels->addWidget(new QLabel(QStringLiteral("of"), this));
    channels->addWidget(m_pBoardChannels);
    m_pUnits = new QWidget(this);
    auto* units = new QHBoxLayout(m_pUnits);
    units->setContentsMargins(0, 0, 0, 0);
    auto* unitGroup = new QButtonGroup(m_pUnits);
    const char* const unitNames[2] = {"ms", "s"};
    const char* const unitTips[2] = {"Time values in msec", "Time values in sec"};
    // The index is also the button id and the document's time unit: 0 for ms, 1 for s.
    for (int i = 0; i < 2; ++i) {
        m_pUnitRadio[std::size_t(i)] = new QRadioButton(QString::fromLatin1(unitNames[i]), m_pUnits);
        m_pUnitRadio[std::size_t(i)]->setObjectName(QString::number(i == 0 ? 2287 : 2291));
        m_pUnitRadio[std::size_t(i)]->setToolTip(QString::fromLatin1(unitTips[i]));
        unitGroup->addButton(m_pUnitRadio[std::size_t(i)], i);
        units->addWidget(m_pUnitRadio[std::size_t(i)]);
    }
    units->addStretch(1);
    m_pClockLabel = new QLabel(QStringLiteral("Freq (kHz)"), this);
    m_pUnitsLabel = new QLabel(QStringLiteral("Time units:"), this);
    form->addRow(m_pClockLabel, m_pClock);
    form->addRow(QStringLiteral("Num chan to use"), channels);
    form->addRow(m_pUnitsLabel, m_pUnits);
    column->addLayout(form);
    auto* group = new QGroupBox(QStringLiteral("Simple pulse train"), this);
    auto* inner = new QVBoxLayout(group);
    m_pSimple = new cAcqPropPageStimSimple(doc, group);
    inner->addWidget(m_pSimple);
    column->addWidget(group);
    column->addStretch(1);
    connect(m_pClock, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        // Skips changes made by InitFromDoc and differences too small to matter. The document gets
        // the new clock before CheckBufferSize, which computes from the document.
        if (m_bUpdating || std::fabs(v - m_Doc.m_dOutputClockKHz) < 1e-7) return;
        m_Doc.m_dOutputClockKHz = v;
        CheckBufferSize();
    });
    connect(m_pChannels, &CNumericEditWithSpin::NumericEditChanged, this, [this] {
        if (m_bUpdating) return;
        m_pSimple->UpdateFromDoc();
        EnableForChannels();
    });
    // Pulse times keep their numbers in the new unit; seconds may make the buffer huge.
    connect(unitGroup, &QButtonGroup::idClicked, this, [this](int i) {
        if (m_bUpdating || i == m_Doc.m_nTimeUnits) return;
        m_Doc.m_nTimeUnits = i;
        if (i == 1) CheckBufferSize();
    });
    // Needs the controls above to exist, so it comes after they are built and connected.
    InitFromDoc();
    m_pAdvanced = AttachStimKinds(*this, doc);
}

// Loads the page from the document and the board's limits, then refreshes the pulse settings,
// through m_OnShowKind where it is set and otherwise through the simple train.
void CAcqPropPageStim::InitFromDoc()
{
    // Setting a range can force the clock's value into it and report a change; without the flag
    // that would overwrite the document's clock before it is shown.
    m_bUpdating = true;
    m_pChannels->SetIntMax(int(m_Host.m_nDACChannels), false);
    // The host's rates are divided by 1000 for a field in kHz, so 100000 becomes 100. If no
    // maximum rate is known, the earlier range stays.
    if (m_Host.m_dDACMaxRate > 0.0) m_pClock->setRange(m_Host.m_dDACMinRate / 1000.0, m_Host.m_dDACMaxRate / 1000.0);
    m_pClock->setValue(m_Doc.m_dOutputClockKHz);
    m_pChannels->RefreshValue();
    m_pBoardChannels->setText(QString::number(m_Host.m_nDACChannels));
    m_pUnitRadio[m_Doc.m_nTimeUnits == 1 ? 1u : 0u]->setChecked(true);
    m_bUpdating = false;
    if (m_OnShowKind)
        m_OnShowKind();
    else
        m_pSimple->UpdateFromDoc();
}

// Greys the output settings while no DAC channel is in use, but not the channel count, which is
// the way to turn them on again.
void CAcqPropPageStim::EnableForChannels()
{
    const bool any = m_Doc.m_nDACsInUse > 0;
    if (auto* kind = findChild<QWidget*>(QStringLiteral("StimType"))) kind->setEnabled(any);
    m_pClock->setEnabled(any);
    m_pClockLabel->setEnabled(any);
    const bool units = any && m_Doc.m_nOutputType != 2;   // a waveform takes its timing from its source
    m_pUnits->setEnabled(units);
    m_pUnitsLabel->setEnabled(units);
}

// Warns, but does not prevent, when the output buffer would pass 10 million bytes, at two bytes
// per sample and channel. Two channels of 3000000 samples make 12 million and warn; 2500000
// samples make exactly 10 million and do not. Working in double keeps large products from
// overflowing an integer.
void CAcqPropPageStim::CheckBufferSize()
{
    const double samples = std::trunc(double(m_Doc.GetStimulusDuration()) * m_Doc.GetOutputSamplesPerUnit());
    if (double(std::max(m_Doc.m_nDACsInUse, 0)) * 2.0 * samples > 10000000.0)
        Host().MessageBox(
            "With these settings you will need to allocate more than 10 million memory bytes for the output buffer.",
            MB_ICONEXCLAMATION);
}

// Switches the page as a whole. Controls that EnableForChannels disabled stay disabled when the
// page is enabled again, because Qt remembers a widget's own setting apart from its parent's.
void CAcqPropPageStim::EnableControls(bool enable)
{
    m_bControlsEnabled = enable ? 1 : 0;
    setEnabled(enable);
}
