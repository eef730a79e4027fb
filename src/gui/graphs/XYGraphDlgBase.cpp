/*
 * Builds a dialog of one graph over three rows of controls, and fills two point arrays from pasted
 * text or a text file. The paths for clipboard, file dialog and drop differ in how they find their
 * text, but meet in TakePoints, which swaps in the new arrays or leaves the old ones. Buttons and
 * drops call virtual handlers, so a subclass decides what follows a load, above all putting series
 * back into the graph, since a successful load removes them.
 */
#include "graphs/XYGraphDlgBase.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

#include "graphs/ExternalXYData.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/GraphExportFiles.h"
#include "graphs/XYGraph.h"
#include "graphs/XYGraphControls.h"
#include "kit/ChooseColour.h"
#include "kit/ClipboardData.h"
#include "kit/ClrButton.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "platform/Host.h"

namespace {
// The notice once per ignored row, until the user silences it.
void XYGraphDlgIgnoredRowNotices(int rows)
{
    for (int i = 0; i < rows; ++i)
        if (!Host().ShowNotice(kXYIgnoredRowKey, kXYIgnoredRow)) break;
}
}  // namespace

CXYGraphDlgBase::CXYGraphDlgBase(QWidget* parent) : CResizableDlg(parent)
{
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    m_pGraph = new CXYGraph(this);
    m_pGraph->setObjectName(QStringLiteral("GraphWnd"));
    m_pGraph->setMinimumSize(480, 320);
    layout->addWidget(m_pGraph, 1);
    m_pControls = new QHBoxLayout;
    layout->addLayout(m_pControls);

    auto* dataRow = new QHBoxLayout;
    m_pDataRow = dataRow;
    layout->addLayout(dataRow);
    auto edit = [this](QHBoxLayout* row, const char* name, int width, bool readOnly) {
        auto* e = new CEditEnter(this);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(width);
        e->setReadOnly(readOnly);
        row->addWidget(e);
        return e;
    };
    m_pLoad = new QPushButton(tr("Load"), this);
    m_pPaste = new QPushButton(tr("Paste"), this);
    dataRow->addWidget(m_pLoad);
    dataRow->addWidget(m_pPaste);
    dataRow->addWidget(new QLabel(tr("n pts"), this));
    m_pNumPoints = edit(dataRow, "numPoints", 70, true);
    dataRow->addWidget(new QLabel(tr("Data source"), this));
    m_pSource = new QLabel(this);
    m_pSource->setObjectName(QStringLiteral("dataSource"));
    m_pSource->setMinimumWidth(160);
    dataRow->addWidget(m_pSource, 1);

    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    auto check = [this, row](const QString& text, const char* name) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        row->addWidget(c);
        return c;
    };
    row->addWidget(new QLabel(tr("Symbol"), this));
    row->addWidget(new QLabel(tr("type"), this));
    m_pSymbol = edit(row, "symbolType", 30, false);
    row->addWidget(new QLabel(tr("size"), this));
    m_pSize = edit(row, "symbolSize", 30, false);
    m_pColourBtn = new CClrButton(QString(), this);
    m_pColourBtn->setObjectName(QStringLiteral("colour"));
    m_pColourBtn->setFixedWidth(24);
    row->addWidget(m_pColourBtn);
    m_pGridCheck = check(tr("grid"), "grid");
    m_pLine = check(tr("line"), "line");
    row->addWidget(new QLabel(tr("AutoScl"), this));
    m_pAutoX = check(tr("X"), "autoX");
    m_pAutoY = check(tr("Y"), "autoY");
    row->addWidget(new QLabel(tr("X"), this));
    m_pXRead = edit(row, "xRead", 80, true);
    row->addWidget(new QLabel(tr("Y"), this));
    m_pYRead = edit(row, "yRead", 80, true);
    m_pCopy = new CGraphCopyButton(this);
    m_pCopy->setObjectName(QStringLiteral("copy"));
    m_pCopy->SetGraph(m_pGraph);
    row->addWidget(m_pCopy);
    row->addStretch(1);
    m_pOK = new QPushButton(tr("OK"), this);
    row->addWidget(m_pOK);

    connect(m_pOK, &QPushButton::clicked, this, &QDialog::close);
    // The lambdas call virtual handlers, so a click reaches the subclass's override although the
    // connection is made in the base constructor.
    connect(m_pLoad, &QPushButton::clicked, this, [this] { OnBnClickedLoad(); });
    connect(m_pPaste, &QPushButton::clicked, this, [this] { OnBnClickedPaste(); });
    ConnectXYGraphDisplay(*this, *m_pGraph, DisplayControls(), DisplayFlags(), -1);
    connect(m_pLine, &QCheckBox::clicked, this, [this] { OnBnClickedLine(); });
    connect(m_pColourBtn, &QPushButton::clicked, this, [this] { OnBnClickedColour(); });
    ConnectGraphReadout(*m_pGraph, m_pXRead, m_pYRead);
}

// The graph is a child widget, which the QWidget base destructor deletes after this class's
// members are gone, so without this call it would outlive the arrays its series read.
CXYGraphDlgBase::~CXYGraphDlgBase()
{
    // The series point into m_X and m_Y: let go of them before the arrays go.
    m_pGraph->RemoveAllSeries();
}

void CXYGraphDlgBase::ShowSortButton()
{
    if (m_pSort) return;
    m_pSort = new QPushButton(tr("Sort"), this);
    m_pSort->setObjectName(QStringLiteral("sort"));
    m_pDataRow->insertWidget(m_pDataRow->indexOf(m_pPaste) + 1, m_pSort);
    // A widget created this late goes to the end of the tab chain, so it is moved to follow Paste
    // there as well as on screen.
    setTabOrder(m_pPaste, m_pSort);
    AddToolTip(m_pSort, tr("Sort the X, Y values by ascending X order"));
    connect(m_pSort, &QPushButton::clicked, this, [this] { OnBnClickedSort(); });
}

bool CXYGraphDlgBase::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    AddToolTip(m_pOK, tr("Close dialog."));
    AddToolTip(m_pNumPoints, tr("Number of data points in the analysis region"));
    AddToolTip(m_pSymbol, tr("Enter number 0-3 to set symbol type."));
    AddToolTip(m_pSize, tr("Enter number 1-9 to set symbol size. 0 = hidden."));
    AddToolTip(m_pGridCheck, tr("Show grid on display."));
    AddToolTip(m_pLine, tr("Connect graph symbols with lines."));
    AddToolTip(m_pAutoX, tr("Autoscale X axis."));
    AddToolTip(m_pAutoY, tr("Autoscale Y axis."));
    AddToolTip(m_pXRead, tr("Shows mouse X location in parameter units."));
    AddToolTip(m_pYRead, tr("Shows mouse Y location in parameter units."));
    AddToolTip(m_pCopy, tr("Copy graph image to clipboard (drop-down offers copy as metafile, text or save)."));
    AddToolTip(m_pColourBtn, tr("Symbol and line colour"));
    m_pColourBtn->SetColour(0, m_Colour);
    m_pNumPoints->setText(QString::number(m_X.size()));
    // The members hold the starting values: they go to the controls here and to the graph on the
    // next line, so both begin in step.
    UpdateData(false);
    ApplyXYGraphDisplay(*m_pGraph, DisplayFlags());
    return true;
}

void CXYGraphDlgBase::DoDataExchange(CDataExchange* pDX)
{
    CResizableDlg::DoDataExchange(pDX);
    DDX_XYGraphDisplay(pDX, DisplayControls(), DisplayFlags());
}

// The six entries are positional and match DisplayFlags() one for one: auto-scale X, auto-scale Y,
// grid, line, symbol type, symbol size. Change the order in both or in neither.
SXYGraphDisplayControls CXYGraphDlgBase::DisplayControls() const
{
    return {m_pAutoX, m_pAutoY, m_pGridCheck, m_pLine, m_pSymbol, m_pSize};
}

SXYGraphDisplayFlags CXYGraphDlgBase::DisplayFlags()
{
    return {m_bAutoScaleX, m_bAutoScaleY, m_bGrid, m_bLine, m_nSymbol, m_nSymbolSize};
}

void CXYGraphDlgBase::OnBnClickedLine()
{
    UpdateData(true);
    m_pGraph->SetSeriesJoined(m_bLine, -1);
    m_pGraph->update();
}

bool CXYGraphDlgBase::ChooseColour()
{
    CChooseColour dlg(this);
    // Cancel and choosing the present colour both count as no change, so OnBnClickedColour skips
    // the repaint.
    if (dlg.DoModal() != IDOK || dlg.GetColour() == m_Colour) return false;
    m_Colour = dlg.GetColour();
    m_pColourBtn->SetColour(0, m_Colour);
    return true;
}

void CXYGraphDlgBase::OnBnClickedColour()
{
    if (!ChooseColour()) return;
    m_pGraph->SetSeriesColour(m_Colour, -1);
    m_pGraph->update();
}

// Nothing is changed until x is known to hold a point, which is what keeps the old data after a
// failed load. On success both vectors are moved out, so the caller must not read them again.
bool CXYGraphDlgBase::TakePoints(std::vector<double>& x, std::vector<double>& y, const QString& source)
{
    if (x.empty()) {
        Host().MessageBox(kXYNoData, MB_ICONSTOP);
        return false;
    }
    // The graph may still draw the old arrays: it takes the new ones from the subclass's redraw.
    m_pGraph->RemoveAllSeries();
    m_X = std::move(x);
    m_Y = std::move(y);
    m_YFit.clear();
    m_pNumPoints->setText(QString::number(m_X.size()));
    m_pSource->setText(source);
    return true;
}

bool CXYGraphDlgBase::PasteData()
{
    QString text;
    if (!PasteTextFromClipboard(text)) {
        Host().MessageBox(kXYNoClipboardText, MB_ICONEXCLAMATION);
        return false;
    }
    SXYParseResult r = ParseXYClipboardText(text.toStdString());
    // Comes before TakePoints, so text without one readable row gives any notices first and then
    // the no-data message.
    XYGraphDlgIgnoredRowNotices(r.ignoredRows);
    return TakePoints(r.x, r.y, tr("from clipboard"));
}

// The three results keep a file that cannot be opened apart from one without points. NoData has
// had its message from TakePoints; Unopened has had none, and the caller decides what to do about
// it.
CXYGraphDlgBase::EFileRead CXYGraphDlgBase::ReadDataFile(const QString& path)
{
    std::vector<std::string> lines;
    bool truncated = false;
    if (!ReadTextFileLines(path.toStdString(), lines, truncated)) return EFileRead::Unopened;
    // Too many rows is a warning, not a failure: the lines read so far are still parsed and taken.
    if (truncated) Host().MessageBox(kXYTooManyRows, MB_ICONEXCLAMATION);
    SXYParseResult r = ParseXYFileLines(lines);
    XYGraphDlgIgnoredRowNotices(r.ignoredRows);
    return TakePoints(r.x, r.y, QFileInfo(path).absoluteFilePath()) ? EFileRead::Taken : EFileRead::NoData;
}

bool CXYGraphDlgBase::LoadFile(const QString& path)
{
    switch (ReadDataFile(path)) {
    case EFileRead::Taken: return true;
    case EFileRead::NoData: return false;
    case EFileRead::Unopened: break;
    }
    Host().MessageBox("Unable to open file " + path.toStdString(), MB_ICONEXCLAMATION);
    return false;
}

bool CXYGraphDlgBase::LoadData()
{
    FileDialogSpec spec;
    spec.title = "Data File";
    spec.filter = "text (.txt)|*.txt|all files|*.*||";
    const std::optional<std::vector<std::string>> files = Host().ChooseOpenFiles(spec);
    // A cancelled dialog, an empty list and an empty first name all end here without a message,
    // and the old points stay. Of several files, only the first is loaded.
    if (!files || files->empty() || files->front().empty()) return false;
    return LoadFile(QString::fromStdString(files->front()));
}

bool CXYGraphDlgBase::DropFiles(const QStringList& paths)
{
    if (paths.isEmpty()) return false;
    // Starts as Unopened, so the result is false when LoadDroppedDataFile returns without calling
    // the lambda.
    EFileRead read = EFileRead::Unopened;
    LoadDroppedDataFile(paths.front(), [&](const QString& p) {
        read = ReadDataFile(p);
        // True tells the helper that the file was opened, even if it held no points, since
        // TakePoints has reported that already; the outer result still needs Taken.
        return read != EFileRead::Unopened;
    });
    return read == EFileRead::Taken;
}

// Reorders the arrays the graph's series read but neither repaints nor touches m_YFit, so a
// subclass that shows a fit has to redo it after the sort.
void CXYGraphDlgBase::SortByX()
{
    SortXYByX(m_X, m_Y);
}

void CXYGraphDlgBase::dragEnterEvent(QDragEnterEvent* e)
{
    // Without this acceptance Qt delivers no drop event. The file type is not looked at until the
    // drop.
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CXYGraphDlgBase::dropEvent(QDropEvent* e)
{
    QStringList paths;
    for (const QUrl& u : e->mimeData()->urls()) paths << u.toLocalFile();
    if (!paths.isEmpty()) OnDropFiles(paths);
}
