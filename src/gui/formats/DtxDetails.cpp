/*
 * Shows the details of a board recording, including the gain of each of up to 16 channels, in
 * read-only boxes. Both constructors keep the details in m_Dtx and create the boxes through
 * MakeBoardControls; OnInitDialog then writes the values straight into them, so no data exchange
 * is needed here.
 */
#include "formats/DtxDetails.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "kit/EditEnter.h"

CDtxDetails::CDtxDetails(const cDtxDetails& details, QWidget* parent)
    : CFileDetails(details, QStringLiteral("Details of Skelmora Acquisition File"), parent), m_Dtx(details)
{
    // Must come before LayOut: until it has run, the board pointers passed there are null.
    MakeBoardControls();
    LayOut({{tr("Board type:"), m_pBoardType},
            {tr("Number of traces"), m_pTraces},
            {tr("Number samples per trace"), m_pSamples},
            {tr("Sample interval (ms)"), m_pInterval},
            {tr("Total duration (ms)"), m_pDuration},
            {tr("resolution (bits)"), m_pResolution},
            {tr("maximum range (V)"), m_pRangeMax},
            {tr("minimum range (V)"), m_pRangeMin},
            {tr("Created on:"), m_pCreated}},
           {m_pGainBox});
}

// Creates the controls but does not call LayOut, so a derived dialog has to place them, the gain
// box included.
CDtxDetails::CDtxDetails(const cDtxDetails& details, const QString& templ, QWidget* parent)
    : CFileDetails(details, templ, parent), m_Dtx(details)
{
    MakeBoardControls();
}

void CDtxDetails::MakeBoardControls()
{
    m_pBoardType = new QLabel(QString::fromStdString(m_Dtx.m_BoardType), this);
    m_pResolution = new CEditEnter(this);
    m_pRangeMax = new CEditEnter(this);
    m_pRangeMin = new CEditEnter(this);
    m_pCreated = new CEditEnter(this);
    auto* box = new QGroupBox(tr("board gain"), this);
    auto* grid = new QGridLayout(box);
    static const char* const kNames[16] = {"1", "2", "3", "4", "5", "6", "7", "8",
                                           "A", "B", "C", "D", "E", "F", "G", "H"};
    // Two blocks of eight, each with a row of names above a row of boxes. For k = 10 the name C
    // goes to row 2, column 2 and its box to row 3, column 2.
    for (int k = 0; k < 16; ++k) {
        m_pGains[std::size_t(k)] = new CEditEnter(box);
        grid->addWidget(new QLabel(QString::fromLatin1(kNames[k]), box), (k / 8) * 2, k % 8);
        grid->addWidget(m_pGains[std::size_t(k)], (k / 8) * 2 + 1, k % 8);
    }
    for (CEditEnter* e : {m_pResolution, m_pRangeMax, m_pRangeMin, m_pCreated}) e->setReadOnly(true);
    for (CEditEnter* e : m_pGains) e->setReadOnly(true);
    m_pGainBox = box;
}

bool CDtxDetails::OnInitDialog()
{
    CFileDetails::OnInitDialog();
    // The gains of the existing traces with three decimals; the other boxes stay empty.
    for (int k = 0; k < 16; ++k)
        m_pGains[std::size_t(k)]->setText(k < m_Dtx.m_NumGainsShown ? QString::number(m_Dtx.m_BoardGains[std::size_t(k)], 'f', 3)
                                                                   : QString());
    m_pResolution->setText(QString::number(m_Dtx.m_Resolution));
    // QString::number writes a double with up to six significant digits by default, so 10.24
    // appears as 10.24 without trailing zeros.
    m_pRangeMax->setText(QString::number(double(m_Dtx.m_RangeMax)));
    m_pRangeMin->setText(QString::number(double(m_Dtx.m_RangeMin)));
    m_pCreated->setText(QString::fromStdString(m_Dtx.m_Created));
    return true;
}
