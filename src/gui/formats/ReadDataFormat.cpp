/*
 * Shows the caller's table in a read-only grid and edits five skip counts beside it. The grid
 * reads cells through a model that refers to the dialog's own m_Format, so the table is not
 * copied. The counts move between m_Format and the edit boxes through DoDataExchange, which
 * handles them by index. The caller must fill the source table before OnInitDialog runs, because
 * that is where the model is attached and the row and column totals are written.
 */
#include "formats/ReadDataFormat.h"

#include <QAbstractTableModel>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "formats/OkCancel.h"
#include "kit/EditEnter.h"

// The source table as the grid asks for it, cell by cell; rows shorter than the first read as
// empty cells beyond their end.
class CReadDataFormat::CSourceModel : public QAbstractTableModel {
public:
    // Keeps a reference, not a copy, so the format must outlive any use of the model. Here it is a
    // member of the dialog that also owns the model.
    CSourceModel(const CReadDataFormatSettings& format, QObject* parent) : QAbstractTableModel(parent), m_Format(format) {}

    // The table is flat: a valid parent means a cell is being asked for children, and the answer
    // is 0. Only the invalid root index gets the real count.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_Format.GetNumSourceRows(); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_Format.GetNumSourceColumns();
    }
    // With a first row of 4 cells and a later row of 2, columns 2 and 3 of the later row give an
    // empty string. The size test must come before the cell is read, or the index would run past
    // the end of the short row.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        const auto& row = m_Format.m_Source[std::size_t(index.row())];
        if (std::size_t(index.column()) >= row.size()) return QString();
        return QString::fromStdString(row[std::size_t(index.column())]);
    }

private:
    const CReadDataFormatSettings& m_Format;
};

namespace {

// The order is shared by kEditTips, the EEdit values and the pointer array in DoDataExchange.
// Index 2, for example, is the skip before X in all four, so a change to one needs the same change
// in the others.
const char* const kEditTexts[5] = {"Top rows to skip", "Left columns to skip", "Columns to skip before each X column",
                                   "Columns to skip between X and Y", "Columns to skip after each Y column"};
const char* const kEditTips[5] = {"Number of top rows to skip", "Number of left-hand columns to skip",
                                  "Number of columns to skip before X column in XY pair layout",
                                  "Number of columns to skip between X and Y columns in XY pair layout",
                                  "Number of columns to skip after Y column in XY pair layout"};

} // namespace

CReadDataFormat::CReadDataFormat(QWidget* parent) : CResizableDlg(parent)
{
    setWindowTitle(tr("Read Data Format"));
    auto* form = new QFormLayout;
    for (int i = 0; i < 5; ++i) {
        m_pEdits[i] = new CEditEnter(this);
        form->addRow(tr(kEditTexts[i]), m_pEdits[i]);
    }
    m_pDlc = new QPushButton(QStringLiteral("DLC"), this);
    m_pDlc->setAutoDefault(false);
    m_pRows = new QLabel(tr("n rows"), this);
    m_pColumns = new QLabel(tr("n cols"), this);
    m_pGrid = new QTableView(this);
    m_pGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pGrid->setMinimumSize(420, 240);
    // The table is still empty at this point, so the model is only created here and not yet given
    // to the grid.
    m_pModel = new CSourceModel(m_Format, this);
    const SOkCancel buttons = MakeOkCancel(this);
    m_pOK = buttons.ok;
    m_pCancel = buttons.cancel;
    connect(m_pDlc, &QPushButton::clicked, this, &CReadDataFormat::OnBnClickedDlc);

    auto* counts = new QHBoxLayout;
    counts->addWidget(m_pRows);
    counts->addWidget(m_pColumns);
    counts->addStretch(1);
    counts->addWidget(m_pDlc);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(counts);
    layout->addWidget(m_pGrid, 1);
    layout->addLayout(buttons.row);
}

CReadDataFormat::~CReadDataFormat() = default;

bool CReadDataFormat::OnInitDialog()
{
    CResizableDlg::OnInitDialog();   // the opening size becomes the smallest
    for (int i = 0; i < 5; ++i) AddToolTip(m_pEdits[i], tr(kEditTips[i]));
    AddToolTip(m_pRows, tr("Number of rows read from source"));
    AddToolTip(m_pColumns, tr("Number of columns read from source"));
    AddToolTip(m_pDlc, tr("Set typical DeepLabCut csv format (3 top text rows, 1 left frame number column, 1 post-Y "
                          "likelihood column"));
    // The model sends no change signals, so a view attached earlier would not learn of rows added
    // later. Attaching it now makes the grid take its counts from the filled table.
    m_pGrid->setModel(m_pModel);
    // Halves the first column's width, for example from 100 to 50 pixels. It needs the model
    // attached, since the column does not exist in the view before that, and it is skipped for a
    // table with no columns.
    if (m_Format.GetNumSourceColumns() > 0) m_pGrid->setColumnWidth(0, m_pGrid->columnWidth(0) / 2);
    m_pRows->setText(tr("%1 rows").arg(m_Format.GetNumSourceRows()));
    m_pColumns->setText(tr("%1 cols").arg(m_Format.GetNumSourceColumns()));
    UpdateData(false);
    return true;
}

void CReadDataFormat::DoDataExchange(CDataExchange* pDX)
{
    CResizableDlg::DoDataExchange(pDX);
    // Pointers let one loop serve both directions: DDX_Text reads or writes the field behind each,
    // and each count is held between 0 and kMaxSkip.
    int* values[5] = {&m_Format.m_TopRows, &m_Format.m_LeftColumns, &m_Format.m_BeforeX, &m_Format.m_BetweenXY,
                      &m_Format.m_AfterY};
    for (int i = 0; i < 5; ++i) {
        DDX_Text(pDX, m_pEdits[i], *values[i]);
        DDV_MinMaxInt(pDX, m_pEdits[i], *values[i], 0, CReadDataFormatSettings::kMaxSkip);
    }
}

// Changes m_Format first and then refills all five boxes from it. Nothing is saved beforehand, so
// numbers typed but not yet stored are replaced by the stored ones.
void CReadDataFormat::OnBnClickedDlc()
{
    m_Format.SetDeepLabCut();
    UpdateData(false);
}
