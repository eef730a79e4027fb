/*
 * Adds three read-only numbers to the board details that the base dialog shows. The constructor
 * creates their boxes and hands them, together with the base's own, to LayOut in display order.
 * OnInitDialog then writes the values once from a private copy of the details.
 */
#include "formats/RefrDetails.h"

#include <QLabel>

#include "kit/EditEnter.h"

// m_Refr is a full copy, so the caller's details need not outlive the constructor. The three boxes
// must exist before LayOut, which receives their pointers.
CRefrDetails::CRefrDetails(const cRefrDetails& details, QWidget* parent)
    : CDtxDetails(details, QStringLiteral("Details of Skelmora Refratory Protocol"), parent), m_Refr(details)
{
    m_pSweepDur = new CEditEnter(this);
    m_pSweeps = new CEditEnter(this);
    m_pSpikes = new CEditEnter(this);
    for (CEditEnter* e : {m_pSweepDur, m_pSweeps, m_pSpikes}) e->setReadOnly(true);
    LayOut({{tr("Board type:"), m_pBoardType},
            {tr("Number of traces"), m_pTraces},
            {tr("Sample rate (ms)"), m_pInterval},
            {tr("Total duration (ms)"), m_pDuration},
            {tr("Number samples per trace"), m_pSamples},
            {tr("Resolution (bits)"), ResolutionEdit()},
            {tr("Maximum range (V)"), RangeMaxEdit()},
            {tr("Minimum range (V)"), RangeMinEdit()},
            {tr("Created on:"), CreatedEdit()},
            {tr("Sweep duration"), m_pSweepDur},
            {tr("Number of sweeps"), m_pSweeps},
            {tr("Number of spikes detected"), m_pSpikes}},
           {GainBox()});
}

// The three values are set directly here and take no part in a data exchange, so a later
// UpdateData in this class does not refresh them. With six significant digits a sweep duration of
// 1234.5678 is shown as 1234.57.
bool CRefrDetails::OnInitDialog()
{
    CDtxDetails::OnInitDialog();
    // MFC's float text: up to six significant digits.
    m_pSweepDur->setText(QString::number(double(m_Refr.m_fSweepDur), 'g', 6));
    m_pSweeps->setText(QString::number(m_Refr.m_nSweeps));
    m_pSpikes->setText(QString::number(m_Refr.m_nSpikes));
    return true;
}
