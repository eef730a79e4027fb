/*
 * Lets the user choose which traces to load, using one set of row widgets for all pages.
 * TraceOfRow maps a visible row to its trace through m_Page, and both the exchange and ShowPage
 * depend on it. Only the ticks travel back into m_Rates; the intervals and factors are for
 * display. A page change therefore saves the ticks, moves m_Page and then shows the new rows, in
 * that order. accept saves the page in view and runs the final check.
 */
#include "formats/SONTraceTBInconsistency.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "formats/OkCancel.h"
#include "kit/EditEnter.h"
#include "platform/Host.h"

CSONTraceTBInconsistency::CSONTraceTBInconsistency(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("CED File Variable Sample Rate"));
    auto* layout = new QVBoxLayout(this);
    for (const char* text :
         {"Skelmora handles traces recorded with variable sample intervals by linear interpolation to the greatest "
          "common divisor of the sample intervals. ",
          "You can choose to load only a subset of traces with a common sample interval if you wish to avoid this "
          "issue.",
          "This means that certain analysis functions (e.g. spectral analysis) may yield inaccurate results on traces "
          "not recorded at the basal sample interval"}) {
        auto* label = new QLabel(tr(text), this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    // The basal interval is shown for information and is never read back from the box.
    m_pBasal = new CEditEnter(this);
    m_pBasal->setReadOnly(true);
    auto* basal = new QFormLayout;
    basal->addRow(tr("Basal sample interval (ms)"), m_pBasal);
    layout->addLayout(basal);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Use trace"), this), 0, 0);
    grid->addWidget(new QLabel(tr("Interval (CED ticks)"), this), 0, 1);
    grid->addWidget(new QLabel(tr("Interpol factor"), this), 0, 2);
    // Grid row 0 holds the headings, so the widgets of row 0 sit in grid row 1 and so on.
    for (int row = 0; row < CPageSelector::kRowsPerPage; ++row) {
        m_pKeep[row] = new QCheckBox(tr("Trace %1").arg(row + 1), this);
        m_pDivide[row] = new CEditEnter(this);
        m_pInterpolation[row] = new CEditEnter(this);
        for (CEditEnter* e : {m_pDivide[row], m_pInterpolation[row]}) e->setReadOnly(true);
        grid->addWidget(m_pKeep[row], row + 1, 0);
        grid->addWidget(m_pDivide[row], row + 1, 1);
        grid->addWidget(m_pInterpolation[row], row + 1, 2);
    }
    layout->addLayout(grid);
    m_pPages = new CPageSelector(this);
    connect(m_pPages, &CPageSelector::PageChanged, this, &CSONTraceTBInconsistency::OnPageChanged);
    layout->addWidget(m_pPages);

    const SOkCancel buttons = MakeOkCancel(this);
    m_pOK = buttons.ok;
    m_pCancel = buttons.cancel;
    layout->addLayout(buttons.row);
}

bool CSONTraceTBInconsistency::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pOK, tr("Accept dialog entries and return."));
    AddToolTip(m_pCancel, tr("Cancel load file operation."));
    AddToolTip(m_pBasal, tr("Skelmora sample rate that will be used."));
    for (int row = 0; row < CPageSelector::kRowsPerPage; ++row) {
        AddToolTip(m_pKeep[row], tr("Select to include this trace."));
        AddToolTip(m_pDivide[row], tr("Shows trace sample interval in CED ticks."));
        AddToolTip(m_pInterpolation[row], tr("Number of interpolation points are used per actual sample."));
    }
    // Every trace has an entry in each list, so no row reads past them.
    const std::size_t n = std::size_t(std::max(m_Rates.m_NumTraces, 0));
    // resize keeps the entries the caller gave, cuts surplus ones and adds zeros for absent ones.
    // With 20 traces and 18 keep flags, traces 18 and 19 start unticked. A negative trace count is
    // treated as 0 and gives empty lists.
    m_Rates.m_Keep.resize(n, 0);
    m_Rates.m_Divide.resize(n, 0);
    m_Rates.m_Interpolation.resize(n, 0);
    m_pPages->Init(m_Rates.m_NumTraces);
    m_Page = 0;
    // Comes last, since it needs the lists at full length and m_Page at the first page.
    ShowPage();
    return true;
}

// With 18 traces, row 1 of page 1 is trace 17, while row 2 would be 18 and gives -1. Callers must
// test for the negative value before using it as an index.
int CSONTraceTBInconsistency::TraceOfRow(int row) const
{
    const int t = m_Page * CPageSelector::kRowsPerPage + row;
    return t < m_Rates.m_NumTraces ? t : -1;
}

void CSONTraceTBInconsistency::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate) DDX_Text(pDX, m_pBasal, m_Rates.m_BasalInterval);
    for (int row = 0; row < CPageSelector::kRowsPerPage; ++row) {
        const int t = TraceOfRow(row);
        // An unused row has no entry in the lists, so it is passed over in both directions. Its
        // widgets keep their content here, which is why ShowPage clears them.
        if (t < 0) continue;
        // The only value exchanged both ways: loading sets the box from the flag and saving stores
        // the box in it.
        DDX_Check(pDX, m_pKeep[row], m_Rates.m_Keep[std::size_t(t)]);
        if (pDX->m_bSaveAndValidate) continue;   // the numbers are shown only
        DDX_Text(pDX, m_pDivide[row], m_Rates.m_Divide[std::size_t(t)]);
        DDX_Text(pDX, m_pInterpolation[row], m_Rates.m_Interpolation[std::size_t(t)]);
    }
}

// Brings the rows into line with m_Page, which must already be set. Rows without a trace are
// disabled and emptied by hand, and the UpdateData at the end fills the others.
void CSONTraceTBInconsistency::ShowPage()
{
    for (int row = 0; row < CPageSelector::kRowsPerPage; ++row) {
        const bool used = TraceOfRow(row) >= 0;
        for (QWidget* w : {static_cast<QWidget*>(m_pKeep[row]), static_cast<QWidget*>(m_pDivide[row]),
                           static_cast<QWidget*>(m_pInterpolation[row])})
            w->setEnabled(used);
        // On a short last page these rows would otherwise still show the ticks and numbers of the
        // page before.
        if (!used) {
            m_pKeep[row]->setChecked(false);
            m_pDivide[row]->clear();
            m_pInterpolation[row]->clear();
        }
    }
    UpdateData(false);
}

void CSONTraceTBInconsistency::OnPageChanged(int page)
{
    // The ticks of the page left are kept before the new page shows its own.
    UpdateData(true);
    // Must not move above the save: TraceOfRow uses m_Page, so going from page 0 to page 1 too
    // early would store the ticks of traces 0 to 15 under traces 16 to 31.
    m_Page = page;
    for (int row = 0; row < CPageSelector::kRowsPerPage; ++row)
        m_pKeep[row]->setText(QString::number(page * CPageSelector::kRowsPerPage + row + 1));
    ShowPage();
}

// Only the page in view still needs saving, as the others were stored when they were left. Those
// earlier ticks stay in m_Rates even if the user then cancels, so the flags count only after OK.
void CSONTraceTBInconsistency::accept()
{
    if (!UpdateData(true)) return;
    // A non-empty text is shown to the user and the dialog stays open, so the selection can be
    // corrected.
    const std::string problem = m_Rates.CheckOnOK();
    if (!problem.empty()) {
        Host().MessageBox(problem);
        return;
    }
    QDialog::accept();
}
