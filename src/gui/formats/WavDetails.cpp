/*
 * Adds bit depth and sample rate to the general file details, both for display only. Construction
 * has two stages: one constructor creates the boxes, and the other calls it and then arranges the
 * rows. DoDataExchange fills the two boxes whenever the dialog is loaded.
 */
#include "formats/WavDetails.h"

#include <QPushButton>

#include "kit/EditEnter.h"

// Creates the boxes but does not call LayOut, so a class or constructor that builds on this one
// must arrange the rows itself.
CWavDetails::CWavDetails(const cWavDetails& details, const QString& templ, QWidget* parent)
    : CFileDetails(details, templ, parent), m_BitsPerSample(details.m_BitsPerSample),
      m_SamplesPerSecond(details.m_SamplesPerSecond)
{
    m_pBits = new CEditEnter(this);
    m_pRate = new CEditEnter(this);
    for (CEditEnter* e : {m_pBits, m_pRate}) e->setReadOnly(true);
    m_pOK->setText(tr("Close"));
}

// The delegated constructor finishes first, so m_pBits and m_pRate already point to widgets when
// LayOut receives them.
CWavDetails::CWavDetails(const cWavDetails& details, QWidget* parent)
    : CWavDetails(details, QStringLiteral("Waveform Audio"), parent)
{
    LayOut({{tr("Channels: (mono or stereo)"), m_pTraces},
            {tr("Quality (8 or 16 bits per channel)"), m_pBits},
            {tr("Frequency (samples per second)"), m_pRate},
            {tr("Number of samples  per channel"), m_pSamples},
            {tr("Sample interval (ms)"), m_pInterval},
            {tr("Total duration (ms)"), m_pDuration}},
           {}, false);
}

bool CWavDetails::OnInitDialog()
{
    CFileDetails::OnInitDialog();
    AddToolTip(m_pBits, tr("Shows whether 8- or 16-bit quality."));
    AddToolTip(m_pRate, tr("Show frequency at which wav file recorded."));
    return true;
}

void CWavDetails::DoDataExchange(CDataExchange* pDX)
{
    CFileDetails::DoDataExchange(pDX);
    // On a save only the base's fields are exchanged, and the two numbers keep the values copied
    // from the details.
    if (pDX->m_bSaveAndValidate) return;   // read-only
    DDX_Text(pDX, m_pBits, m_BitsPerSample);
    DDX_Text(pDX, m_pRate, m_SamplesPerSecond);
}
