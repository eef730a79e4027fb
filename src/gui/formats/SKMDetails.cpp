/*
 * Shows the header values with a block of sixteen board gains. The constructor copies the gains
 * and builds a box for each, and DoDataExchange fills those boxes when the dialog is loaded.
 * Nothing is read back from the gain boxes.
 */
#include "formats/SKMDetails.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "kit/EditEnter.h"

CSKMDetails::CSKMDetails(const cSKMDetails& details, QWidget* parent)
    : CFileDetails(details, QStringLiteral("Details of SKM File"), parent), m_BoardGains(details.m_BoardGains)
{
    for (CEditEnter* e : {m_pTraces, m_pInterval, m_pSamples}) e->setReadOnly(true);
    auto* box = new QGroupBox(tr("board gain"), this);
    auto* grid = new QGridLayout(box);
    static const char* const kNames[16] = {"1", "2", "3", "4", "5", "6", "7", "8",
                                           "A", "S", "C", "D", "E", "F", "G", "H"};
    for (int k = 0; k < 16; ++k) {
        m_pGains[std::size_t(k)] = new CEditEnter(box);
        m_pGains[std::size_t(k)]->setReadOnly(true);
        // Each group of eight takes two grid rows, labels above edits. For k = 10 the label "C"
        // goes to row 2, column 2, and its edit to row 3, column 2.
        grid->addWidget(new QLabel(QString::fromLatin1(kNames[k]), box), (k / 8) * 2, k % 8);
        grid->addWidget(m_pGains[std::size_t(k)], (k / 8) * 2 + 1, k % 8);
    }
    LayOut({{tr("number of traces"), m_pTraces},
            {tr("sample rate (ms)"), m_pInterval},
            {tr("num samples per trace"), m_pSamples}},
           {box}, false, false);
}

void CSKMDetails::DoDataExchange(CDataExchange* pDX)
{
    CFileDetails::DoDataExchange(pDX);
    // The base exchange has already run in both directions. Stopping here on a save keeps
    // m_BoardGains from being parsed back out of its rounded display text.
    if (pDX->m_bSaveAndValidate) return;   // read-only
    for (int k = 0; k < 16; ++k) DDX_Text(pDX, m_pGains[std::size_t(k)], m_BoardGains[std::size_t(k)]);
}
