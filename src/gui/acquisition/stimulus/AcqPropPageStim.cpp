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
#include <QSpinBox>
#include <QVBoxLayout>
#include <cfloat>
#include <cmath>

#include "acquisition/AcqDoc.h"
#include "acquisition/dt/DTHost.h"
#include "acquisition/stimulus/AcqPropPageStimAdv.h"
#include "platform/Host.h"

namespace {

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

cAcqPropPageStimSimple::cAcqPropPageStimSimple(CAcqDoc& doc, QWidget* parent) : QWidget(parent), m_Doc(doc)
{
    auto* form = new QFormLayout(this);
    m_pChannel = new QSpinBox(this);
    m_pChannel->setRange(1, 1);
    m_pChannel->setToolTip(QStringLiteral("Output channel"));
    m_pDC = StimSpin(this, -100.0, 100.0, 3, "Set the DC level of the channel (V)");
    m_pDelay = StimSpin(this, 0.0, 1e9, 2, "Set the delay to the first pulse");
    m_pDuration = StimSpin(this, 0.0, 1e9, 2, "Set the duration of each pulse");
    m_pAmplitude = StimSpin(this, -100.0, 100.0, 3, "Set the amplitude of each pulse (V)");
    m_pCount = new QSpinBox(this);
    m_pCount->setRange(0, 2147483647);
    m_pCount->setKeyboardTracking(false);
    m_pCount->setToolTip(QStringLiteral("Set the number of pulses"));
    m_pInterval = StimSpin(this, 0.01, double(FLT_MAX), 2, "Set the interval between pulses");
    m_pInterval->setValue(20.0);
    m_pDuration->setValue(1.0);
    form->addRow(QStringLiteral("Chan"), m_pChannel);
    form->addRow(QStringLiteral("DC (V)"), m_pDC);
    form->addRow(QStringLiteral("Delay"), m_pDelay);
    form->addRow(QStringLiteral("Duration"), m_pDuration);
    form->addRow(QStringLiteral("Amp (V)"), m_pAmplitude);
    form->addRow(QStringLiteral("Count"), m_pCount);
    form->addRow(QStringLiteral("Interval"), m_pInterval);
    connect(m_pChannel, &QSpinBox::valueChanged, this, [this] { UpdateFromDoc(); });
    connect(m_pDC, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!m_bUpdating) m_Doc.m_fDCLevel[std::size_t(m_pChannel->value() - 1)] = float(v);
    });
    for (QDoubleSpinBox* s : {m_pDelay, m_pDuration, m_pAmplitude, m_pInterval})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { RebuildTrain(); });
    connect(m_pCount, &QSpinBox::valueChanged, this, [this] { RebuildTrain(); });
}

void cAcqPropPageStimSimple::UpdateFromDoc()
{
    m_bUpdating = true;
    const bool any = m_Doc.m_nDACsInUse > 0;
    for (QWidget* w : findChildren<QWidget*>()) w->setEnabled(any);
    m_pChannel->setMaximum(std::max(m_Doc.m_nDACsInUse, 1));
    const auto c = std::size_t(m_pChannel->value() - 1);
    m_pDC->setValue(double(m_Doc.m_fDCLevel[c]));
    const auto& pulses = m_Doc.m_arOutputPulses[c];
    m_pCount->setValue(int(pulses.size()));
    if (!pulses.empty()) {
        m_pDuration->setValue(double(pulses[0]->m_fPlateau));
        m_pAmplitude->setValue(double(pulses[0]->m_fAmplitude));
        m_pDelay->setValue(double(pulses[0]->m_fDelay));
    }
    if (pulses.size() > 1) m_pInterval->setValue(double(pulses[1]->m_fDelay - pulses[0]->m_fDelay));
    m_bUpdating = false;
}

void cAcqPropPageStimSimple::RebuildTrain()
{
    if (m_bUpdating) return;
    const int c = m_pChannel->value() - 1;
    m_Doc.DeleteOutputPulses(c);
    const auto first = float(m_pDelay->value());
    const auto interval = float(m_pInterval->value());
    for (int i = 0; i < m_pCount->value(); ++i)
        m_Doc.m_arOutputPulses[std::size_t(c)].push_back(std::make_unique<COutputPulse>(
            first + float(i) * interval, 0.0f, 0.0f, float(m_pDuration->value()), float(m_pAmplitude->value())));
}

CAcqPropPageStim::CAcqPropPageStim(CAcqDoc& doc, CDTHost& host, QWidget* parent)
    : CAcqPropPageBase(QStringLiteral("Output"), parent), m_Doc(doc), m_Host(host)
{
    setObjectName(QStringLiteral("Output"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_pClock = StimSpin(this, 0.001, 1e6, 3, "Set frequency of output clock");
    m_pChannels = new QSpinBox(this);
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
        if (m_bUpdating || std::fabs(v - m_Doc.m_dOutputClockKHz) < 1e-7) return;
        m_Doc.m_dOutputClockKHz = v;
        CheckBufferSize();
    });
    connect(m_pChannels, &QSpinBox::valueChanged, this, [this](int n) {
        if (m_bUpdating) return;
        m_Doc.m_nDACsInUse = n;
        m_pSimple->UpdateFromDoc();
        EnableForChannels();
    });
    // Pulse times keep their numbers in the new unit; seconds may make the buffer huge.
    connect(unitGroup, &QButtonGroup::idClicked, this, [this](int i) {
        if (m_bUpdating || i == m_Doc.m_nTimeUnits) return;
        m_Doc.m_nTimeUnits = i;
        if (i == 1) CheckBufferSize();
    });
    InitFromDoc();
    m_pAdvanced = AttachStimKinds(*this, doc);
}

void CAcqPropPageStim::InitFromDoc()
{
    m_bUpdating = true;
    m_pChannels->setRange(0, int(m_Host.m_nDACChannels));
    if (m_Host.m_dDACMaxRate > 0.0) m_pClock->setRange(m_Host.m_dDACMinRate / 1000.0, m_Host.m_dDACMaxRate / 1000.0);
    m_pClock->setValue(m_Doc.m_dOutputClockKHz);
    m_pChannels->setValue(m_Doc.m_nDACsInUse);
    m_pBoardChannels->setText(QString::number(m_Host.m_nDACChannels));
    m_pUnitRadio[m_Doc.m_nTimeUnits == 1 ? 1u : 0u]->setChecked(true);
    m_bUpdating = false;
    if (m_OnShowKind)
        m_OnShowKind();
    else
        m_pSimple->UpdateFromDoc();
}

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

void CAcqPropPageStim::CheckBufferSize()
{
    const double samples = std::trunc(double(m_Doc.GetStimulusDuration()) * m_Doc.GetOutputSamplesPerUnit());
    if (double(std::max(m_Doc.m_nDACsInUse, 0)) * 2.0 * samples > 10000000.0)
        Host().MessageBox(
            "With these settings you will need to allocate more than 10 million memory bytes for the output buffer.",
            MB_ICONEXCLAMATION);
}

void CAcqPropPageStim::EnableControls(bool enable)
{
    m_bControlsEnabled = enable ? 1 : 0;
    setEnabled(enable);
}
