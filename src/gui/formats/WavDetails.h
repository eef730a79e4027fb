#pragma once
// CWavDetails ("Waveform Audio"): the details of a waveform audio file, with its sample size and
// rate besides the common details; no file comment. OK reads "Close".
#include "formats/FileDetails.h"

class CWavDetails : public CFileDetails {
    Q_OBJECT
public:
    explicit CWavDetails(const cWavDetails& details, QWidget* parent = nullptr);

    int m_BitsPerSample = 0;
    int m_SamplesPerSecond = 0;

    CEditEnter* BitsEdit() const { return m_pBits; }
    CEditEnter* RateEdit() const { return m_pRate; }

protected:
    // A dialog of its own template (its caption) that lays the controls out itself.
    CWavDetails(const cWavDetails& details, const QString& templ, QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditEnter* m_pBits = nullptr;
    CEditEnter* m_pRate = nullptr;
};
