// CAcqPropPageStim and the simple pulse train.
#include "acquisition/stimulus/AcqPropPageStim.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cfloat>

#include "acquisition/AcqDoc.h"
#include "acquisition/dt/DTHost.h"
#include "acquisition/stimulus/AcqPropPageStimAdv.h"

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
    m_pClock = StimSpin(this, 0.001, 1e6, 3, "Output clock (kHz)");
    m_pChannels = new QSpinBox(this);
    m_pChannels->setToolTip(QStringLiteral("Number of output channels to use"));
    m_pUnits = new QComboBox(this);
    m_pUnits->addItems({QStringLiteral("ms"), QStringLiteral("s")});
    m_pUnits->setToolTip(QStringLiteral("Unit of every pulse time"));
    form->addRow(QStringLiteral("Clock (kHz)"), m_pClock);
    form->addRow(QStringLiteral("Channels"), m_pChannels);
    form->addRow(QStringLiteral("Time units"), m_pUnits);
    column->addLayout(form);
    auto* group = new QGroupBox(QStringLiteral("Simple pulse train"), this);
    auto* inner = new QVBoxLayout(group);
    m_pSimple = new cAcqPropPageStimSimple(doc, group);
    inner->addWidget(m_pSimple);
    column->addWidget(group);
    column->addStretch(1);
    connect(m_pClock, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!m_bUpdating) m_Doc.m_dOutputClockKHz = v;
    });
    connect(m_pChannels, &QSpinBox::valueChanged, this, [this](int n) {
        if (m_bUpdating) return;
        m_Doc.m_nDACsInUse = n;
        m_pSimple->UpdateFromDoc();
    });
    connect(m_pUnits, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_bUpdating) m_Doc.m_nTimeUnits = i;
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
    m_pUnits->setCurrentIndex(m_Doc.m_nTimeUnits == 1 ? 1 : 0);
    m_bUpdating = false;
    if (m_OnShowKind)
        m_OnShowKind();
    else
        m_pSimple->UpdateFromDoc();
}

void CAcqPropPageStim::EnableControls(bool enable)
{
    m_bControlsEnabled = enable ? 1 : 0;
    setEnabled(enable);
}
