/*
 * Shows file details with a paged list of per-trace sample intervals. A fixed set of row widgets
 * is reused for each page: the page selector reports a new page, OnPageChanged stores it in
 * m_Page, and DoDataExchange turns page and row into a trace index. The intervals and the
 * recording time are copied in the constructor and only displayed.
 */
#include "formats/SONDetails.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "app/NumberText.h"
#include "kit/EditEnter.h"
#include "formats/Spike2Doc.h"

CSONDetails::CSONDetails(const cSONDetails& details, QWidget* parent)
    : CFileDetails(details, QStringLiteral("File Information"), parent),
      m_TraceIntervals(details.m_TraceIntervals),
      m_RecordingTime(QString::fromStdString(details.m_RecordingTime))
{
    auto* intervals = new QGroupBox(tr("Sample interval (ms)"), this);
    auto* grid = new QGridLayout(intervals);
    for (int row = 0; row < CPageSelector::kRowsPerPage; ++row) {
        m_pRowLabels[row] = new QLabel(QStringLiteral("#%1").arg(row + 1), intervals);
        m_pRowEdits[row] = new CEditEnter(intervals);
        m_pRowEdits[row]->setReadOnly(true);
        // Two columns of eight rows.
        grid->addWidget(m_pRowLabels[row], row % 8, (row / 8) * 2);
        // Each label column is followed by its edit column. Row 10, labelled "#11", lands in grid
        // row 2, with its label in column 2 and its edit in column 3.
        grid->addWidget(m_pRowEdits[row], row % 8, (row / 8) * 2 + 1);
    }
    m_pPages = new CPageSelector(this);
    connect(m_pPages, &CPageSelector::PageChanged, this, &CSONDetails::OnPageChanged);
    m_pRecordingTime = new CEditEnter(this);
    m_pRecordingTime->setReadOnly(true);
    // Room for the longest time and date the file can give.
    m_pRecordingTime->setMinimumWidth(
        m_pRecordingTime->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 on 00-00-0000")) + 16);
    m_pTraces->setReadOnly(true);
    m_pDuration->setReadOnly(true);
    LayOut({{tr("Number of traces"), m_pTraces},
            {tr("Total duration (ms)"), m_pDuration},
            {tr("File creation time (hr:min:sec) and date (day-mo-yr)"), m_pRecordingTime}},
           {intervals, m_pPages});
}

bool CSONDetails::OnInitDialog()
{
    // The selector and m_Page are set before the base's OnInitDialog, so that an exchange made
    // there already works with the first page.
    m_pPages->Init(m_Details.m_NumTraces);
    m_Page = 0;
    CFileDetails::OnInitDialog();
    for (CEditEnter* e : m_pRowEdits) AddToolTip(e, tr("Shows the sample interval for this trace."));
    return true;
}

void CSONDetails::DoDataExchange(CDataExchange* pDX)
{
    CFileDetails::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) return;   // read-only
    m_pRecordingTime->setText(m_RecordingTime);
    // Row i of the page: trace page x 16 + i; rows past the last trace stay empty.
    for (int row = 0; row < CPageSelector::kRowsPerPage; ++row) {
        // On page 2, row 3 gives index 2 x 16 + 3 = 35, the thirty-sixth trace.
        const std::size_t t = std::size_t(m_Page * CPageSelector::kRowsPerPage + row);
        // Both limits are needed: the first keeps the read inside the list, the second hides
        // entries beyond the trace count. Writing an empty string otherwise also clears what the
        // previous page left in the row.
        m_pRowEdits[row]->setText(t < m_TraceIntervals.size() && int(t) < m_Details.m_NumTraces
                                      ? QString::fromStdString(FormatGeneral(m_TraceIntervals[t], 6))
                                      : QString());
    }
}

// Pages count from 0 and labels from 1, so page 1 begins with 17. m_Page must be set before
// UpdateData, because the exchange picks its intervals by it.
void CSONDetails::OnPageChanged(int page)
{
    m_Page = page;
    for (int row = 0; row < CPageSelector::kRowsPerPage; ++row)
        m_pRowLabels[row]->setText(QString::number(page * CPageSelector::kRowsPerPage + row + 1));
    UpdateData(false);
}
