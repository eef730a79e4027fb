/*
 * Keeps a sheet of numeric columns and shows it twice, as a table and as the data sets of a 3-D
 * graph. Text from a paste, a file or a drop ends up in AddData, which parses it and replaces or
 * widens the sheet. The table model and the graph both work from the sheet's own storage rather
 * than from copies. A change to the sheet therefore keeps one order: clear the graph, alter the
 * columns, refresh the grid, then rebuild the data sets with GraphSpreadsheet. Colours and cluster
 * numbers run parallel to the rows, one entry per point.
 */
#include "graphs/gl/FreeForm3D.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/NumberText.h"
#include "doc/DataDoc.h"
#include "graphs/ExternalXYData.h"
#include "graphs/GraphExportFiles.h"
#include "graphs/gl/GLScatterGraph.h"
#include "kit/ClipboardData.h"
#include "kit/DlgItem.h"
#include "kit/MessageBox.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/NotifyNoShowAgain.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

// The grid's cells on request: column letters, row numbers, values "%f".
class CFreeForm3DModel : public QAbstractTableModel {
public:
    // Holds a reference to the window's columns, not a copy, so whoever changes them must call
    // Reset before the view asks for cells again.
    explicit CFreeForm3DModel(const CSheetColumns& columns, QObject* parent) : QAbstractTableModel(parent), m_Cols(columns) {}
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The first column sets the row count for the whole grid. A valid parent means a child of
        // a cell, and a flat table has none.
        return parent.isValid() || m_Cols.empty() ? 0 : int(m_Cols.front().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_Cols.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        const auto& col = m_Cols[std::size_t(index.column())];
        // Columns may differ in length. With 10 rows in the first column and 7 in this one, rows 7
        // to 9 come out as blank cells.
        if (std::size_t(index.row()) >= col.size()) return {};
        return QString::fromStdString(FormatCLocale("%f", double(col[std::size_t(index.row())])));
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole) return {};
        // 65 is the code of 'A', so section 0 gives A and section 2 gives C.
        if (o == Qt::Horizontal) return QString(QChar(char16_t(65 + section)));
        return QString::number(section + 1);
    }
    // A full reset rather than row and column signals, because an edit can change both dimensions
    // at once. It also makes the view drop its current cell.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const CSheetColumns& m_Cols;
};

// The window follows the active recording: its event channel is one of that recording's.
CFreeForm3D::CFreeForm3D(QWidget* parent)
    : CGeneric3DSelGraph(SControls{false, false, false}, EAnalysisWnd::FreeForm3D, parent)
{
    // Closing the window deletes the object, so pointers to it must not be kept past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    m_Caption = QStringLiteral("3D Graph and Cluster: External Data");
    m_pModel = new CFreeForm3DModel(m_Columns, this);
    m_pGrid = new QTableView(this);
    m_pGrid->setObjectName(QStringLiteral("grid"));
    m_pGrid->setModel(m_pModel);
    m_pGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pGrid->setMinimumWidth(260);
    m_pGrid->verticalHeader()->setDefaultSectionSize(20);

    auto* side = new QVBoxLayout;
    side->addWidget(m_pGrid, 1);
    auto* sizes = new QHBoxLayout;
    sizes->addWidget(new QLabel(tr("rows"), this));
    m_pRows = new QLineEdit(this);
    m_pRows->setObjectName(QStringLiteral("rows"));
    m_pRows->setReadOnly(true);
    m_pRows->setMaximumWidth(70);
    sizes->addWidget(m_pRows);
    sizes->addWidget(new QLabel(tr("cols"), this));
    m_pCols = new QLineEdit(this);
    m_pCols->setObjectName(QStringLiteral("cols"));
    m_pCols->setReadOnly(true);
    m_pCols->setMaximumWidth(50);
    sizes->addWidget(m_pCols);
    side->addLayout(sizes);
    auto* modes = new QHBoxLayout;
    // The button group makes the two radio buttons exclusive; its ids 0 and 1 are the values of
    // m_nPasteMode.
    auto* group = new QButtonGroup(this);
    const QString modeTexts[2] = {tr("replace"), tr("add col(s)")};
    const char* modeNames[2] = {"replace", "addCols"};
    for (int i = 0; i < 2; ++i) {
        m_pMode[i] = new QRadioButton(modeTexts[i], this);
        m_pMode[i]->setObjectName(QLatin1String(modeNames[i]));
        group->addButton(m_pMode[i], i);
        modes->addWidget(m_pMode[i]);
    }
    side->addLayout(modes);
    auto* buttons = new QGridLayout;
    // These texts, the names and the handlers below share one index, which OnInitDialog also uses
    // for the tooltips. A new or moved button has to change in all of those places.
    const QString texts[8] = {tr("Paste "), tr("Load"), tr("Copy sheet"), tr("Save sheet"),
                              tr("Del col"), tr("Del row"), tr("List"), tr("Write")};
    const char* names[8] = {"paste", "load", "copySheet", "saveSheet", "delCol", "delRow", "list", "write"};
    void (CFreeForm3D::*handlers[8])() = {&CFreeForm3D::OnPaste,       &CFreeForm3D::OnLoad,     &CFreeForm3D::OnCopySheet,
                                          &CFreeForm3D::OnSaveSheet,   &CFreeForm3D::OnDeleteColumn,
                                          &CFreeForm3D::OnDeleteRow,   &CFreeForm3D::OnList,     &CFreeForm3D::OnWrite};
    for (int i = 0; i < 8; ++i) {
        m_pButtons[i] = new QPushButton(texts[i], this);
        m_pButtons[i]->setObjectName(QLatin1String(names[i]));
        // Two buttons per row: index 5, "Del row", lands in row 2, column 1.
        buttons->addWidget(m_pButtons[i], i / 2, i % 2);
        connect(m_pButtons[i], &QPushButton::clicked, this, handlers[i]);
    }
    side->addLayout(buttons);
    // The sheet stands beside the graph: move the graph into a row with it.
    QWidget* graph = Graph();
    // removeWidget only takes the graph out of the layout; it stays a child of the window and is
    // placed again in the new row.
    MainLayout()->removeWidget(graph);
    auto* top = new QHBoxLayout;
    top->addWidget(graph, 3);
    top->addLayout(side, 1);
    // The row goes in at index 1 of the main layout, with the graph and the sheet sharing its
    // width 3 to 1.
    MainLayout()->insertLayout(1, top, 1);
}

// The columns and colours are destroyed before the base class, while the graph widget still exists
// and refers to them. Clearing it here leaves it nothing to read once they are gone.
CFreeForm3D::~CFreeForm3D()
{
    Graph()->ClearData();
}

bool CFreeForm3D::OnInitDialog()
{
    CGeneric3DSelGraph::OnInitDialog();
    m_bClusterAtOnce = true;
    AddToolTip(m_pGrid, tr("Shows spreadsheet grid"));
    AddToolTip(m_pButtons[7], tr("Write cluster colours to pre-existing events in specified channel."));
    AddToolTip(m_pButtons[6], tr("Add the cluster number for each datum (grid row) as a new column in the grid."));
    AddToolTip(m_pButtons[0], tr("Paste tab-separated data into the grid."));
    AddToolTip(m_pMode[0], tr("Replace existing grid data on Paste."));
    AddToolTip(m_pMode[1], tr("Add Paste data as new columns to the right of the grid."));
    AddToolTip(m_pButtons[4], tr("Delete a column of data from the grid; first click a cell to specify which column"));
    AddToolTip(m_pButtons[5], tr("Delete a row of data from the grid; first click a cell to specify which row"));
    AddToolTip(m_pButtons[2], tr("Copy the grid data to the clipboard in tab-separated text format."));
    AddToolTip(m_pRows, tr("Number of rows in the spreadsheet."));
    AddToolTip(m_pCols, tr("Number of columns in the spreadsheet."));
    AddToolTip(m_pButtons[1], tr("Load data from a text file with tab-separated columns (or Drag-and-Drop)."));
    // The size at start becomes the smallest one the user can shrink the window to.
    setMinimumSize(size());
    RefreshGrid();
    return true;
}

void CFreeForm3D::DoDataExchange(CDataExchange* pDX)
{
    CGeneric3DSelGraph::DoDataExchange(pDX);
    // The radio buttons are the source when saving and m_nPasteMode when loading. A stored value
    // other than 1 selects "replace".
    if (pDX->m_bSaveAndValidate) m_nPasteMode = m_pMode[1]->isChecked() ? 1 : 0;
    else m_pMode[m_nPasteMode == 1 ? 1 : 0]->setChecked(true);
}

// Sets the radio button as well as the field, because AddData first reads the buttons back through
// UpdateData and would otherwise overwrite the mode given here.
void CFreeForm3D::SetPasteMode(int mode)
{
    m_nPasteMode = mode;
    m_pMode[mode == 1 ? 1 : 0]->setChecked(true);
}

void CFreeForm3D::RefreshGrid()
{
    const int rows = m_Columns.empty() ? 0 : int(m_Columns.front().size());
    SafeSetDlgItemInt(m_pRows, rows);
    SafeSetDlgItemInt(m_pCols, int(m_Columns.size()));
    m_pModel->Reset();
}

// Rebuilds what the graph needs from m_Columns. The data sets are raw pointers into the column
// buffers, so this has to run after each change to the columns. With resetColours false the
// existing point colours survive, but cluster numbers go back to 0 either way.
void CFreeForm3D::GraphSpreadsheet(bool resetColours)
{
    m_DataSets.clear();
    if (m_Columns.empty()) {
        UpdateDataSets();
        return;
    }
    for (const auto& c : m_Columns) m_DataSets.push_back(c.data());
    bool ragged = false;
    const int n = SheetPointCount(m_Columns, ragged);
    // Uneven columns are still plotted; the user only gets a notice, which can be turned off for
    // good under its key.
    if (ragged) {
        CNotifyNoShowAgain note(QString::fromLatin1(kSheetRagged), true, QStringLiteral("Notification"), this);
        note.DoModalUnlessSuppressed(QString::fromLatin1(kSheetRaggedKey));
    }
    SetNumPoints(n);
    // Emptying the list first makes the resize below fill all of it with white. Without that,
    // resize keeps the present colours and adds white only for extra points.
    if (resetColours) m_Colours.clear();
    m_Colours.resize(std::size_t(n), RGB(255, 255, 255));
    m_ClusterNumbers.assign(std::size_t(n), 0);
    // Taken again on each call, since resizing may have moved the colour buffer. With no points it
    // is null rather than a pointer into an empty vector.
    m_pPointColours = m_Colours.empty() ? nullptr : m_Colours.data();
    EnableDataSetEdits(true);
    UpdateDataSets();
    ShowClusterDimControls(true);
    ShowDataSetControls(true);
}

// Parses text and merges it into the sheet as the paste mode says. In replace mode the old sheet
// goes first, so text that fails to parse or is declined leaves an empty sheet. In add mode the
// same outcome, or a No to a length question, leaves the sheet as it was.
void CFreeForm3D::AddData(const std::string& text)
{
    UpdateData(true);
    // Has three outcomes: a failure shows its message and stops, a doubtful text goes on only
    // after a Yes, and anything else is taken over without a question.
    auto parse = [this](const std::string& t, CSheetColumns& out) {
        SSheetParse r = ParseSheetText(t);
        if (r.status == SSheetParse::kFailed) {
            AfxMessageBox(QString::fromStdString(r.message), MB_ICONEXCLAMATION);
            return false;
        }
        if (r.status == SSheetParse::kAsk &&
            AfxMessageBox(QString::fromStdString(r.message), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return false;
        out = std::move(r.columns);
        return true;
    };
    if (m_nPasteMode == 0) {
        Graph()->ClearData();
        m_Columns.clear();
        CSheetColumns cols;
        if (parse(text, cols)) m_Columns = std::move(cols);
    } else {
        CSheetColumns cols;
        if (!parse(text, cols)) return;
        if (!m_Columns.empty()) {
            // Lengths are compared by the first column on each side.
            const std::size_t fresh = cols.front().size(), old = m_Columns.front().size();
            if (fresh > old) {
                if (AfxMessageBox(QString::fromLatin1(kSheetMoreNewPoints), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
                    return;
                // The longer side is cut to the shorter one. With 100 rows in the sheet and 120
                // pasted, new columns keep their first 100; min leaves a column that is already
                // shorter alone instead of padding it with zeros.
                for (auto& c : cols) c.resize(std::min(c.size(), old));
            } else if (fresh < old) {
                if (AfxMessageBox(QString::fromLatin1(kSheetFewerNewPoints), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
                    return;
                // Here the existing columns shrink, so the graph must let go of them before the
                // resize, ahead of the general ClearData below.
                Graph()->ClearData();
                for (auto& c : m_Columns) c.resize(std::min(c.size(), fresh));
            }
        }
        Graph()->ClearData();
        // Moving hands over each column's buffer without copying its values.
        for (auto& c : cols) m_Columns.push_back(std::move(c));
    }
    RefreshGrid();
    GraphSpreadsheet(true);
}

// The result tells only whether the file could be read. Text that AddData then refuses still gives
// true, as the user has already had a message about it. A truncated file is added as far as it was
// read, after a warning.
bool CFreeForm3D::LoadFile(const QString& path)
{
    std::string text;
    bool truncated = false;
    if (!ReadSheetFile(path.toStdString(), text, truncated)) return false;
    if (truncated) AfxMessageBox(QString::fromLatin1(kXYTooManyRows), MB_ICONEXCLAMATION);
    AddData(text);
    return true;
}

bool CFreeForm3D::DropFile(const QString& path)
{
    return LoadDroppedDataFile(path, [this](const QString& p) { return LoadFile(p); });
}

void CFreeForm3D::dragEnterEvent(QDragEnterEvent* e)
{
    // Qt sends no drop event unless the drag was accepted here, so drags without URLs end at this
    // point.
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CFreeForm3D::dropEvent(QDropEvent* e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    // When several files are dropped together, only the first is loaded.
    if (!urls.isEmpty()) DropFile(urls.front().toLocalFile());
}

std::string CFreeForm3D::GetSheetText() const
{
    // Takes the leading columns, as many as there are data sets; min keeps the end iterator inside
    // the vector. With 5 columns and 3 data sets the text has the first 3.
    CSheetColumns shown(m_Columns.begin(), m_Columns.begin() + std::min<std::size_t>(m_Columns.size(), std::size_t(m_nDataSets)));
    return SheetText(shown, GetNumPoints());
}

void CFreeForm3D::OnPaste()
{
    UpdateData(true);
    QString text;
    // On failure the same string carries the message to show instead of clipboard text.
    if (!PasteTextFromClipboard(text)) {
        AfxMessageBox(text, MB_OK);
        return;
    }
    AddData(text.toStdString());
}

void CFreeForm3D::OnLoad()
{
    FileDialogSpec spec;
    spec.title = "Data File";
    spec.filter = "text (.txt)|*.txt|all files|*.*||";
    const std::optional<std::vector<std::string>> files = Host().ChooseOpenFiles(spec);
    // Cancelling the dialog ends here without a message.
    if (!files || files->empty()) return;
    if (!LoadFile(QString::fromStdString(files->front())))
        AfxMessageBox(QStringLiteral("Unable to open file %1").arg(QString::fromStdString(files->front())), MB_ICONEXCLAMATION);
}

void CFreeForm3D::OnCopySheet()
{
    if (m_nDataSets == 0) {
        AfxMessageBox(tr("There are no data to copy."), MB_ICONEXCLAMATION);
        return;
    }
    if (!CopyGraphText(GetSheetText())) AfxMessageBox(tr("Failed to copy data to clipboard as text"), MB_OK);
}

void CFreeForm3D::OnSaveSheet()
{
    if (m_nDataSets == 0) {
        AfxMessageBox(tr("There are no data to save."), MB_ICONEXCLAMATION);
        return;
    }
    SaveGraphText(std::string(), GetSheetText());
}

void CFreeForm3D::OnList()
{
    if (m_nDataSets == 0) {
        AfxMessageBox(tr("There are no data clusters to list."), MB_ICONEXCLAMATION);
        return;
    }
    // Copies the numbers before anything else, because GraphSpreadsheet sets them back to 0.
    // Points without a cluster number keep the 0 they start with.
    std::vector<float> col(static_cast<std::size_t>(GetNumPoints()), 0.f);
    for (std::size_t i = 0; i < col.size() && i < m_ClusterNumbers.size(); ++i) col[i] = float(m_ClusterNumbers[i]);
    Graph()->ClearData();
    m_Columns.push_back(std::move(col));
    RefreshGrid();
    // Colours are kept, so the clusters stay visible in the graph next to their new column.
    GraphSpreadsheet(false);
}

void CFreeForm3D::OnWrite()
{
    CDataDoc* doc = GetViewDoc();
    const int chan = GetChan1();
    // Event i takes the colour of point i, which makes sense only when the counts match: 500
    // points need a channel with exactly 500 events. A missing document or channel, or an empty
    // sheet, leads to the same message.
    if (doc && chan >= 0 && doc->GetNumEvents(chan) == GetNumPoints() && GetNumPoints() > 0) {
        for (int i = 0; i < GetNumPoints(); ++i) doc->SetEventColour(chan, i, m_Colours[std::size_t(i)]);
        if (CSkelmora* view = GetView()) view->UpdateEventWindows();
        doc->UpdateAllViews();
        return;
    }
    AfxMessageBox(tr("The number of events in the selected channel is not equal to the number of data points in the "
                     "clusters, so cluster colours cannot be written to that channel."),
                  MB_ICONEXCLAMATION);
}

void CFreeForm3D::OnDeleteColumn()
{
    const QModelIndex cell = m_pGrid->currentIndex();
    if (!cell.isValid() || std::size_t(cell.column()) >= m_Columns.size()) {
        AfxMessageBox(tr("Click on a cell to mark a column for deletion."), MB_OK);
        return;
    }
    // Forgetting the current cell means the next deletion needs a fresh click. The local copy of
    // the index still holds the column number.
    m_pGrid->setCurrentIndex(QModelIndex());
    // Erasing frees the column's buffer, so the graph has to drop its pointers first.
    Graph()->ClearData();
    m_Columns.erase(m_Columns.begin() + cell.column());
    RefreshGrid();
    GraphSpreadsheet(true);
}

void CFreeForm3D::OnDeleteRow()
{
    const QModelIndex cell = m_pGrid->currentIndex();
    if (!cell.isValid()) {
        AfxMessageBox(tr("Click on a cell to mark a row for deletion."), MB_OK);
        return;
    }
    m_pGrid->setCurrentIndex(QModelIndex());
    Graph()->ClearData();
    // Columns too short to have the row stay as they are: deleting row 4 from lengths 10, 10 and 3
    // gives 9, 9 and 3.
    for (auto& c : m_Columns)
        if (std::size_t(cell.row()) < c.size()) c.erase(c.begin() + cell.row());
    RefreshGrid();
    GraphSpreadsheet(true);
}
