/*
 * Copies one column of the spectrogram's power table, with its band frequencies, into the embedded
 * graph panel. OnInitDialog first fills it from the column at the slice time, and later
 * FillResults calls can choose another. The destructor reports back to the owning spectrogram.
 */
#include "frequency/SpectrumResults.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "frequency/Sonogram.h"
#include "frequency/SpectrumGraphPanel.h"

CSpectrumResults::CSpectrumResults(CSonogram* parent) : CExTooltipDialog(parent), m_pSonogram(parent)
{
    setWindowTitle(tr("Spectral Results"));
    setModal(false);
    auto* top = new QVBoxLayout(this);
    m_pPanel = new CSpectrumGraphPanel(this);
    top->addWidget(m_pPanel, 1);
    auto* close = new QPushButton(tr("Close"), this);
    close->setToolTip(tr("Close dialog."));
    top->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, &QWidget::close);
}

CSpectrumResults::~CSpectrumResults()
{
    if (m_pSonogram) m_pSonogram->SpectrumClosed();
}

bool CSpectrumResults::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    layout()->activate();
    resize(sizeHint().expandedTo(size()));
    FillResults(-1);
    return true;
}

void CSpectrumResults::FillResults(int column)
{
    const CSonogramAnalysis& a = m_pSonogram->m_Ana;
    if (a.GetColumns() == 0) return;
    if (column < 0) column = a.GetSliceTimeBin();
    // A column past the end shows the last one: 250 of 100 columns becomes 99. The return on an
    // empty analysis keeps the upper bound from being -1, which std::clamp does not allow.
    column = std::clamp(column, 0, a.GetColumns() - 1);
    m_nColumn = column;
    std::vector<double> freqs(std::size_t(a.GetRows())), power(std::size_t(a.GetRows()));
    for (int f = 0; f < a.GetRows(); ++f) {
        freqs[std::size_t(f)] = a.BandFrequencies()[std::size_t(f)];
        power[std::size_t(f)] = a.Power(f, column);
    }
    m_pPanel->SetData(freqs, power, false);
}
