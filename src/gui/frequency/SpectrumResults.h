#pragma once
// CSpectrumResults ("Spectral Results"): one time bin of the spectrogram as a power spectrum, with
// the graph, table and copy commands of the spectrum dialog. A modeless child of its CSonogram,
// which tells it the column to show; closing it tells the spectrogram.
#include "kit/ExTooltipDialog.h"

class CSonogram;
class CSpectrumGraphPanel;

class CSpectrumResults : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CSpectrumResults(CSonogram* parent);
    ~CSpectrumResults() override;

    // Shows that column of the spectrogram; -1: the column under its slice time.
    void FillResults(int column);
    int GetColumn() const { return m_nColumn; }
    CSpectrumGraphPanel* Panel() const { return m_pPanel; }

protected:
    bool OnInitDialog() override;

private:
    CSonogram* m_pSonogram;
    CSpectrumGraphPanel* m_pPanel = nullptr;
    int m_nColumn = -1;
};
