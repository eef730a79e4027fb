// cAcqPropPageStimWav.
#include "acquisition/stimulus/AcqPropPageStimWav.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqOutputFile.h"
#include "acquisition/dt/DTHost.h"
#include "acquisition/stimulus/AcqPropPageStim.h"
#include "doc/DataDoc.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"

namespace {

// Returns the part after the last slash or backslash: "data/run1.dat" gives "run1.dat". Without a
// separator find_last_of returns npos, and adding 1 wraps to 0, so the whole string is kept.
QString StimWavFileName(const std::string& path)
{
    return QString::fromStdString(path.substr(path.find_last_of("/\\") + 1));
}

}   // namespace

cAcqPropPageStimWav::cAcqPropPageStimWav(CAcqDoc& doc, CDTHost& host, CAcqPropPageStim& page, QWidget* parent)
    : QWidget(parent), m_Doc(doc), m_Host(host), m_Page(page)
{
    setObjectName(QStringLiteral("Waveform"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    m_pFileDef = new QPushButton(QStringLiteral("File def"), this);
    m_pFileDef->setToolTip(QStringLiteral("Load a file to define output"));
    m_pFile = new QLineEdit(this);
    m_pFile->setReadOnly(true);
    m_pVisibleOnly = new QCheckBox(QStringLiteral("Only use visible data"), this);
    m_pVisibleOnly->setToolTip(QStringLiteral("Only use data from visible section in source file view"));
    grid->addWidget(m_pFileDef, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Output from file:"), this), 1, 0);
    grid->addWidget(m_pFile, 2, 0);
    grid->addWidget(m_pVisibleOnly, 3, 0);
    grid->setRowStretch(4, 1);
    connect(m_pFileDef, &QPushButton::clicked, this, &cAcqPropPageStimWav::OnFileDef);
    // This reacts to changes made from code as well as by the user, which is why UpdateFromDoc
    // blocks the signal.
    connect(m_pVisibleOnly, &QCheckBox::toggled, this, [this](bool on) { m_Doc.m_bOutputVisibleOnly = on ? 1 : 0; });
}

void cAcqPropPageStimWav::UpdateFromDoc()
{
    const bool any = m_Doc.m_nDACsInUse > 0;
    for (QWidget* w : findChildren<QWidget*>()) w->setEnabled(any);
    {
        const QSignalBlocker quiet(m_pVisibleOnly);
        m_pVisibleOnly->setChecked(m_Doc.m_bOutputVisibleOnly != 0);
    }
    // The lack of outputs is reported before the file is looked at, so a file chosen earlier is
    // not shown while nothing can play it.
    if (!any)
        m_pFile->setText(QStringLiteral("Number of output channels to use = 0."));
    else if (m_Doc.m_strOutputFile.empty())
        m_pFile->setText(QStringLiteral("No output file defined."));
    else
        m_pFile->setText(StimWavFileName(m_Doc.m_strOutputFile));
}

// Takes the file, the channel count and the clock from the chosen document. With 2 board outputs
// and 5 traces, 2 channels are used.
void cAcqPropPageStimWav::OnFileDef()
{
    CAcqOutputFile dlg(window());
    dlg.m_pExclude = &m_Doc;
    // OK without a chosen document counts as a cancel; the recording stays unchanged.
    if (dlg.DoModal() != IDOK || !dlg.m_pChosen) return;
    CDataDoc& source = *dlg.m_pChosen;
    m_Doc.m_strOutputFile = source.GetPathName();
    m_pFile->setText(StimWavFileName(m_Doc.m_strOutputFile));
    // One output per trace, as far as the board has outputs.
    m_Doc.m_nDACsInUse = std::min({int(m_Host.m_nDACChannels), source.GetNumTraces(), int(CAcqDoc::kDACs)});
    const double wanted = source.GetSampleRateHz();
    // A separate copy, because SetDACFrequency replaces it with the rate the board can really set,
    // while wanted is kept for the comparison.
    double hz = wanted;
    m_Host.SetDACFrequency(hz);
    if (!numerics::IsNearlyEqual(hz, wanted, 1e-7))
        Host().MessageBox("NOTE: the output frequency cannot be set exactly to that specified in the file. The output "
                          "timing will not exactly match the file.",
                          MB_ICONEXCLAMATION);
    // Stores the rate obtained, not the one wanted, in kHz: 20000 Hz becomes 20.
    m_Doc.m_dOutputClockKHz = hz / 1000.0;
    // Comes last, so the page shows the new channel count and clock together.
    m_Page.InitFromDoc();
}
