/*
 * Plots a table of many lines, one of them selected and drawn in its own colours. Text from the
 * clipboard, a chosen file or a dropped file ends up in ParseTable, which fills m_OrigLines;
 * Redraw derives m_Lines from it and gives both to the chart. Each line takes two vectors, x at 2r
 * and y at 2r + 1. The chart is handed the addresses of these vectors, so its lines are removed
 * before either set is replaced. The selected line is added last, as two chart lines, so it can be
 * swapped without a full redraw.
 */
#include "graphs/MovingLineChart.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "export/PictureExport.h"
#include "formats/ReaderQuestions.h"
#include "graphs/ExternalXYData.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/GraphExportFiles.h"
#include "graphs/MovingLineTable.h"
#include "graphs/XYGraphMultiLine.h"
#include "kit/ChooseColour.h"
#include "kit/ClipboardData.h"
#include "kit/ClrButton.h"
#include "kit/DataExchange.h"
#include "kit/MessageBox.h"
#include "kit/NumericEditWithSpin.h"
#include "platform/Host.h"
#include "platform/UiRequests.h"

CMovingLineChart::CMovingLineChart(QWidget* parent) : CResizableDlg(parent)
{
    setWindowTitle(tr("Moving Line Chart"));
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    m_pChart = new CXYGraphMultiLine(this);
    m_pChart->setObjectName(QStringLiteral("GraphWnd"));
    m_pChart->setMinimumSize(480, 320);
    layout->addWidget(m_pChart, 1);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    auto edit = [this](const char* name, bool readOnly = false) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        e->setMaximumWidth(70);
        return e;
    };
    auto* load = new QPushButton(tr("Load"), this);
    auto* paste = new QPushButton(tr("Paste"), this);
    paste->setObjectName(QStringLiteral("paste"));
    m_pLoad = load;
    m_pPaste = paste;
    m_pNLines = edit("nLines", true);
    m_pNCoords = edit("nCoords", true);
    m_pSource = new QLabel(this);
    m_pSource->setObjectName(QStringLiteral("dataSource"));
    grid->addWidget(load, 0, 0);
    grid->addWidget(paste, 0, 1);
    grid->addWidget(new QLabel(tr("n lines"), this), 0, 2);
    grid->addWidget(m_pNLines, 0, 3);
    grid->addWidget(new QLabel(tr("n coords"), this), 0, 4);
    grid->addWidget(m_pNCoords, 0, 5);
    grid->addWidget(new QLabel(tr("Data source"), this), 0, 6);
    grid->addWidget(m_pSource, 0, 7, 1, 3);
    m_pLinear = new QRadioButton(tr("Linear"), this);
    m_pSpline = new QRadioButton(tr("Spline"), this);
    m_pSpline->setObjectName(QStringLiteral("spline"));
    m_pInterpPoints = edit("interpPoints");
    m_pLinearEnds = new QCheckBox(tr("Linear ends"), this);
    grid->addWidget(m_pLinear, 1, 0);
    grid->addWidget(m_pSpline, 1, 1);
    m_pInterpLabel = new QLabel(tr("n in line"), this);
    grid->addWidget(m_pInterpLabel, 1, 2);
    grid->addWidget(m_pInterpPoints, 1, 3);
    grid->addWidget(m_pLinearEnds, 1, 4);
    m_pShowUnsel = new QCheckBox(tr("Show unselected"), this);
    m_pUnselSymbols = new QCheckBox(tr("Unselected symbols"), this);
    m_pUnselSymbols->setObjectName(QStringLiteral("unselSymbols"));
    m_pEveryN = edit("everyN");
    m_pSelWidth = edit("selWidth");
    m_pSymbolSize = edit("symbolSize");
    m_pGrid = new QCheckBox(tr("grid"), this);
    grid->addWidget(m_pShowUnsel, 2, 0);
    grid->addWidget(m_pUnselSymbols, 2, 1);
    m_pEveryNLabel = new QLabel(tr("Show every n lines"), this);
    grid->addWidget(m_pEveryNLabel, 2, 2);
    grid->addWidget(m_pEveryN, 2, 3);
    grid->addWidget(new QLabel(tr("Selected line size"), this), 2, 4);
    grid->addWidget(m_pSelWidth, 2, 5);
    grid->addWidget(new QLabel(tr("Symbol size"), this), 2, 6);
    grid->addWidget(m_pSymbolSize, 2, 7);
    grid->addWidget(m_pGrid, 2, 8);
    // The colours of the selected line, of its first point and of the other lines.
    auto colourButton = [this, grid](const QString& label, const char* name, COLORREF colour, int column) {
        auto* b = new CClrButton(QString(), this);
        b->setObjectName(QLatin1String(name));
        b->setFixedWidth(30);
        b->SetColour(0, colour);
        grid->addWidget(new QLabel(label, this), 4, column);
        grid->addWidget(b, 4, column + 1);
        return b;
    };
    m_pFirstColourBtn = colourButton(tr("Selected first"), "firstColour", m_FirstColour, 0);
    m_pSelColourBtn = colourButton(tr("Selected body"), "selColour", m_SelColour, 2);
    m_pUnselColourBtn = colourButton(tr("Unselected"), "unselColour", m_UnselColour, 4);
    m_pSelLine = new CNumericEditWithSpin(this);
    m_pSelLine->setObjectName(QStringLiteral("selLine"));
    m_pSelLine->InitInt(1, 1, 1, QStringLiteral("%d"), m_nSelLine + 1);
    m_pSelLine->SetSpinAccel(1, 1);
    m_pSelLine->SetFontSize(10);
    m_pSelLine->SetTextColour(RGB(255, 0, 0));
    auto* autoScl = new QPushButton(tr("AutoScl"), this);
    auto* zoom = new QPushButton(tr("Zoom"), this);
    m_pAutoScl = autoScl;
    m_pZoom = zoom;
    m_pXRead = edit("xRead", true);
    m_pYRead = edit("yRead", true);
    m_pCopy = new CGraphCopyButton(this);
    auto* ok = new QPushButton(tr("OK"), this);
    m_pOK = ok;
    grid->addWidget(new QLabel(tr("Selected line ID"), this), 3, 0);
    grid->addWidget(m_pSelLine, 3, 1);
    grid->addWidget(autoScl, 3, 2);
    grid->addWidget(zoom, 3, 3);
    grid->addWidget(new QLabel(tr("X"), this), 3, 4);
    grid->addWidget(m_pXRead, 3, 5);
    grid->addWidget(new QLabel(tr("Y"), this), 3, 6);
    grid->addWidget(m_pYRead, 3, 7);
    grid->addWidget(m_pCopy, 3, 8);
    grid->addWidget(ok, 3, 9);

    connect(load, &QPushButton::clicked, this, &CMovingLineChart::OnBnClickedLoad);
    connect(paste, &QPushButton::clicked, this, &CMovingLineChart::OnBnClickedPaste);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    connect(m_pLinear, &QRadioButton::clicked, this, [this] { SetInterp(0); });
    connect(m_pSpline, &QRadioButton::clicked, this, [this] { SetInterp(1); });
    // These values touch the unselected lines too, so the whole set is rebuilt; the axes are not
    // rescaled, so a zoom survives. Input that UpdateData turns down changes nothing on the chart.
    auto redrawOnEdit = [this](QLineEdit* e) {
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (UpdateData(true)) Redraw(false);
        });
    };
    redrawOnEdit(m_pInterpPoints);
    redrawOnEdit(m_pEveryN);
    redrawOnEdit(m_pSymbolSize);
    // The width applies to the selected line alone, the others being added with width 1, so
    // swapping its two chart lines is enough.
    connect(m_pSelWidth, &QLineEdit::editingFinished, this, [this] {
        if (UpdateData(true)) ReplaceSelectedLine();
    });
    for (QCheckBox* c : {m_pLinearEnds, m_pUnselSymbols, m_pShowUnsel})
        connect(c, &QCheckBox::clicked, this, [this] {
            // Must come before the other two calls, since EnableControls and Redraw go by the
            // members, not by the boxes.
            UpdateData(true);
            EnableControls();
            Redraw(false);
        });
    connect(m_pGrid, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pChart->SetShowGrid(m_bGrid != 0);
    });
    connect(m_pSelLine, &CNumericEditWithSpin::NumericEditChanged, this, [this] {
        const int v = m_pSelLine->GetIntValue();
        // The box counts from 1 and m_nSelLine from 0, so 5 in the box means row 4. A value for
        // the row already selected is dropped.
        if (v - 1 != m_nSelLine) SetSelLine(v - 1);
    });
    connect(autoScl, &QPushButton::clicked, this, [this] { m_pChart->AutoScale(); });
    connect(zoom, &QPushButton::clicked, this, [this] {
        const std::vector<double> r = m_pChart->TrackRect();
        // The four values are used as the two x ends, then the two y ends. Without a box, or with
        // one of no width or height, the axes are left alone, as an axis needs two different ends.
        if (r.size() != 4 || r[0] == r[1] || r[2] == r[3]) return;
        m_pChart->SetXMin(r[0]);
        m_pChart->SetXMax(r[1]);
        m_pChart->SetYMin(r[2]);
        m_pChart->SetYMax(r[3]);
        m_pChart->UpdateData(false);
    });
    connect(m_pSelColourBtn, &QPushButton::clicked, this, [this] {
        if (ChooseColour(m_pSelColourBtn, m_SelColour)) ReplaceSelectedLine();
    });
    connect(m_pFirstColourBtn, &QPushButton::clicked, this, [this] {
        if (ChooseColour(m_pFirstColourBtn, m_FirstColour)) ReplaceSelectedLine();
    });
    connect(m_pUnselColourBtn, &QPushButton::clicked, this, [this] {
        // The colour is given to the chart with each unselected line, so those have to be added
        // again.
        if (ChooseColour(m_pUnselColourBtn, m_UnselColour)) Redraw(false);
    });
    connect(m_pCopy, &CGraphCopyButton::CopyCommand, this, &CMovingLineChart::OnCopy);
    connect(m_pChart, &CXYGraphMultiLine::GraphMousePos, this, [this](CXYGraphMultiLine* c, CPoint p) {
        const auto [x, y] = c->ClientToData(p.x, p.y);
        m_pXRead->setText(QString::number(x, 'f', 3));
        m_pYRead->setText(QString::number(y, 'f', 3));
    });
    auto leave = [this] {
        m_pXRead->clear();
        m_pYRead->clear();
    };
    connect(m_pChart, &CXYGraphMultiLine::GraphMouseLeave, this, leave);
    connect(m_pChart, &CXYGraphMultiLine::GraphMouseOutside, this, leave);
}

// The chart was given addresses inside m_Lines and m_OrigLines, which are destroyed before the
// base class deletes the chart as a child widget; so the lines are taken off while the vectors
// still exist.
CMovingLineChart::~CMovingLineChart()
{
    m_pChart->RemoveAllLines();
}

bool CMovingLineChart::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    AddToolTip(m_pInterpPoints, tr("Number of interpolation points in each line (only relevant if Spline selected)"));
    AddToolTip(m_pLinearEnds, tr("Use linear interpolation for end segments  (only relevant if Spline selected)"));
    AddToolTip(m_pUnselSymbols, tr("Show symbols on unselected lines"));
    AddToolTip(m_pShowUnsel, tr("Show unselected lines (else only show selected line)"));
    AddToolTip(m_pEveryN, tr("Show every nth unselected line"));
    AddToolTip(m_pSource, tr("Filename or clipboard data source"));
    AddToolTip(m_pSelLine, tr("Set ID of selected line"));
    AddToolTip(m_pCopy, tr("Copy graph image to clipboard (drop-down offers copy as metafile, text or save)"));
    AddToolTip(m_pFirstColourBtn, tr("Colour of first point in selected line"));
    AddToolTip(m_pSelColourBtn, tr("Selected line colour"));
    AddToolTip(m_pUnselColourBtn, tr("Unselected line colour"));
    AddToolTip(m_pSelWidth, tr("Width of selected line"));
    AddToolTip(m_pSymbolSize, tr("Enter number 1-9 to set symbol size. 0 = hidden."));
    AddToolTip(m_pLoad, tr("Load data from a text or csv file (or Drag-and-Drop)"));
    AddToolTip(m_pPaste, tr("Paste tab-separated data into the grid"));
    AddToolTip(m_pNLines, tr("Number of lines in loaded data"));
    AddToolTip(m_pNCoords, tr("Number of coordinate pairs in loaded data"));
    AddToolTip(m_pLinear, tr("Linear interpolation between fixed points in each line"));
    AddToolTip(m_pSpline, tr("Catmull-Rom spline interpolation between fixed points in each line"));
    AddToolTip(m_pZoom, tr("Click and drag a box in display area to zoom graph"));
    AddToolTip(m_pAutoScl, tr("Autoscale axes to show all data"));
    AddToolTip(m_pXRead, tr("Shows X value of cursor location when cursor is within the graph "));
    AddToolTip(m_pYRead, tr("Shows Y value of cursor location when cursor is within the graph "));
    AddToolTip(m_pGrid, tr("Show grid on display."));
    AddToolTip(m_pOK, tr("Close dialog."));
    m_pChart->SetXLabel(QStringLiteral("X coord"));
    m_pChart->SetYLabel(QStringLiteral("Y coord"));
    m_pChart->SetShowGrid(m_bGrid != 0);
    UpdateData(false);
    EnableControls();
    return true;
}

void CMovingLineChart::DoDataExchange(CDataExchange* pDX)
{
    CResizableDlg::DoDataExchange(pDX);
    DDX_Check(pDX, m_pShowUnsel, m_bShowUnselected);
    DDX_Check(pDX, m_pUnselSymbols, m_bShowUnselSymbols);
    DDX_Check(pDX, m_pGrid, m_bGrid);
    DDX_Check(pDX, m_pLinearEnds, m_bLinearEnds);
    DDX_Text(pDX, m_pInterpPoints, m_nInterpPoints);
    DDV_MinMaxInt(pDX, m_pInterpPoints, m_nInterpPoints, 10, 1000);
    DDX_Text(pDX, m_pSelWidth, m_nSelWidth);
    DDV_MinMaxInt(pDX, m_pSelWidth, m_nSelWidth, 0, 3);
    DDX_Text(pDX, m_pSymbolSize, m_nSymbolSize);
    DDV_MinMaxInt(pDX, m_pSymbolSize, m_nSymbolSize, 0, 9);
    DDX_Text(pDX, m_pEveryN, m_nEveryN);
    DDV_MinMaxInt(pDX, m_pEveryN, m_nEveryN, 1, 100);
    // Two buttons share one setting: reading looks at Spline alone, and writing checks one button,
    // whereupon Qt unchecks the other since both have the same parent.
    if (pDX->m_bSaveAndValidate) m_nInterp = m_pSpline->isChecked() ? 1 : 0;
    else (m_nInterp ? m_pSpline : m_pLinear)->setChecked(true);
}

// Goes by the members, so they must be up to date before the call. The point count and linear ends
// are open only for the spline, symbols on unselected lines only for linear drawing, and every n
// only while unselected lines are shown.
void CMovingLineChart::EnableControls()
{
    m_pUnselSymbols->setEnabled(m_nInterp == 0 && m_bShowUnselected);
    // Each box's label is greyed with it.
    m_pInterpPoints->setEnabled(m_nInterp == 1);
    m_pInterpLabel->setEnabled(m_nInterp == 1);
    m_pLinearEnds->setEnabled(m_nInterp == 1);
    m_pEveryN->setEnabled(m_bShowUnselected != 0);
    m_pEveryNLabel->setEnabled(m_bShowUnselected != 0);
}

// Returns true only if the colour changed; on Cancel or the same colour again the callers skip
// redrawing. The reference is to the caller's member, so the new colour is stored before the
// redraw reads it.
bool CMovingLineChart::ChooseColour(CClrButton* button, COLORREF& colour)
{
    CChooseColour dlg(this);
    if (dlg.DoModal() != IDOK || dlg.GetColour() == colour) return false;
    colour = dlg.GetColour();
    button->SetColour(0, colour);
    return true;
}

void CMovingLineChart::SetInterp(int interp)
{
    // Reads the boxes first, because UpdateData(false) below writes all of them back and would
    // otherwise wipe out what was typed.
    UpdateData(true);
    m_nInterp = interp;
    // The box is greyed for the spline, so it is cleared as well; it would otherwise stay ticked
    // and out of reach. Going back to linear does not tick it again.
    if (interp == 1) m_bShowUnselSymbols = 0;
    UpdateData(false);
    EnableControls();
    Redraw(false);
}

// Goes from text to cells, then asks the user how the rows and columns are laid out, then extracts
// the lines. The chart and the old data stay untouched until all three steps have worked, so a
// false return leaves the present plot as it was.
bool CMovingLineChart::ParseTable(const std::string& text)
{
    CTextTable table;
    std::string error = SplitTextTable(text, table);
    if (!error.empty()) {
        AfxMessageBox(QString::fromStdString(error), MB_ICONEXCLAMATION);
        return false;
    }
    CReadDataFormatSettings format;
    format.m_Source = table;
    if (!AskUser(format)) return false;
    std::vector<std::vector<float>> lines;
    error = ExtractTableLines(table, {format.m_TopRows, format.m_LeftColumns, format.m_BeforeX, format.m_BetweenXY,
                                      format.m_AfterY},
                              lines);
    if (!error.empty()) {
        AfxMessageBox(QString::fromStdString(error), MB_ICONEXCLAMATION);
        return false;
    }
    // Must come before the assignments: the chart was given addresses of vectors inside
    // m_OrigLines and m_Lines, which are replaced here.
    m_pChart->RemoveAllLines();
    m_OrigLines = std::move(lines);
    m_Lines = m_OrigLines;
    m_pNLines->setText(QString::number(NumRows()));
    m_pNCoords->setText(QString::number(m_OrigLines.front().size()));
    m_pSource->setText(tr("from clipboard"));
    // The old selection may lie beyond the end of a shorter table, and Redraw indexes by
    // m_nSelLine, so it goes back to the first row beforehand.
    m_nSelLine = 0;
    m_pSelLine->SetIntMax(NumRows(), false);
    m_pSelLine->SetIntValue(1, false);
    Redraw(true);
    return true;
}

void CMovingLineChart::OnBnClickedPaste()
{
    QString text;
    if (!PasteTextFromClipboard(text)) {
        AfxMessageBox(QString::fromLatin1(kXYNoClipboardText), MB_ICONEXCLAMATION);
        return;
    }
    if (!ParseTable(text.toStdString())) AfxMessageBox(QString::fromLatin1(kMLNoValidData), MB_ICONSTOP);
    else m_pSource->setText(tr("from clipboard"));
}

// False means that the file could not be read, which OnBnClickedLoad then reports. A failure in
// ParseTable is reported here and still returns true, so that no second message about opening the
// file follows.
bool CMovingLineChart::LoadFile(const QString& path)
{
    std::vector<std::string> lines;
    bool truncated = false;
    if (!ReadTextFileLines(path.toStdString(), lines, truncated)) return false;
    if (truncated) AfxMessageBox(QString::fromLatin1(kXYTooManyRows), MB_ICONEXCLAMATION);
    std::string text;
    // ParseTable takes the text in one piece, as it comes from a paste, so the rows are joined
    // again with line ends.
    for (const std::string& l : lines) text += l + "\r\n";
    if (!ParseTable(text)) {
        AfxMessageBox(QString::fromLatin1(kMLNoValidData), MB_ICONSTOP);
        return true;
    }
    // ParseTable has just set the label to the clipboard, so the file name must be written after
    // it.
    m_pSource->setText(QFileInfo(path).fileName());
    return true;
}

void CMovingLineChart::OnBnClickedLoad()
{
    FileDialogSpec spec;
    spec.title = "Data File";
    spec.filter = "csv (*.csv)|*.csv|text (*.txt)|*.txt|all files|*.*||";
    const std::optional<std::vector<std::string>> chosen = Host().ChooseOpenFiles(spec);
    if (!chosen || chosen->empty()) return;
    const QString path = QString::fromStdString(chosen->front());
    if (!LoadFile(path)) AfxMessageBox(QString::fromLatin1(kXYDropOpenFailed), MB_ICONEXCLAMATION);
}

bool CMovingLineChart::DropFile(const QString& path)
{
    return LoadDroppedDataFile(path, [this](const QString& p) { return LoadFile(p); });
}

void CMovingLineChart::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CMovingLineChart::dropEvent(QDropEvent* e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    if (!urls.isEmpty()) DropFile(urls.front().toLocalFile());
}

// Rebuilds the whole chart from m_OrigLines and the settings. autoscale is true for a new table
// and false when only the look changes, so the axes the user set stay.
void CMovingLineChart::Redraw(bool autoscale)
{
    if (m_OrigLines.empty()) return;
    m_pChart->SetSuspendRedraw(true);
    m_pChart->RemoveAllLines();
    // Replaces the vectors the chart was given, hence the removal above. It starts from the loaded
    // points each time, so going from 50 to 200 interpolation points does not interpolate the
    // earlier 50.
    m_Lines = BuildDisplayLines(m_OrigLines, m_nInterp, m_nInterpPoints, m_bLinearEnds != 0);
    if (m_bShowUnselected)
        for (int r : EveryNthRow(NumRows(), m_nEveryN)) {
            // Row 3, for example, has its x values in vector 6 and its y values in vector 7.
            const auto& x = m_Lines[std::size_t(2 * r)];
            if (x.size() < 2) continue;
            m_pChart->AddLine(&x, &m_Lines[std::size_t(2 * r + 1)], m_UnselColour, m_UnselColour, 1, m_nSymbolSize,
                              m_bShowUnselSymbols ? 0 : 1);
        }
    // Has to stay last: ReplaceSelectedLine takes the last two lines on the chart to be the
    // selected row.
    AddSelectedLine();
    if (autoscale) m_pChart->AutoScale();
    m_pChart->SetSuspendRedraw(false);
}

// Adds the row twice: first in its display form, interpolated when the spline is on, then as the
// loaded points, with m_FirstColour for the first one. ReplaceSelectedLine removes two lines, so
// the number added here must match.
void CMovingLineChart::AddSelectedLine()
{
    const std::size_t r = std::size_t(m_nSelLine);
    m_pChart->AddLine(&m_Lines[2 * r], &m_Lines[2 * r + 1], m_SelColour, m_SelColour, m_nSelWidth, m_nSymbolSize, 1);
    m_pChart->AddLine(&m_OrigLines[2 * r], &m_OrigLines[2 * r + 1], m_SelColour, m_FirstColour, m_nSelWidth,
                      m_nSymbolSize, 2);
}

void CMovingLineChart::ReplaceSelectedLine()
{
    if (m_OrigLines.empty() || m_pChart->GetNumLines() < 2) return;
    m_pChart->SetSuspendRedraw(true);
    m_pChart->RemoveLine(m_pChart->GetNumLines() - 1);
    // The count has dropped by one, so this takes the other line: of 12 lines, index 11 goes first
    // and then index 10.
    m_pChart->RemoveLine(m_pChart->GetNumLines() - 1);
    AddSelectedLine();
    m_pChart->SetSuspendRedraw(false);
}

void CMovingLineChart::SetSelLine(int row)
{
    if (row < 0 || row >= NumRows()) return;
    // Set before the box is written, so that the box's change handler, if it runs, finds the same
    // row and does not call back here.
    m_nSelLine = row;
    m_pSelLine->SetIntValue(row + 1, false);
    ReplaceSelectedLine();
}

// Writes the display form, so with the spline on the text holds the interpolated points. All rows
// are passed on, whatever the every-n and show-unselected settings, since those only choose what
// goes to the chart.
std::string CMovingLineChart::GetDataAsText() const
{
    return MovingLinesAsText(m_Lines);
}

// The picture commands go to the chart as it stands, whereas the text ones work from the data and
// do nothing until a table is loaded. An id not listed copies the picture as a bitmap.
void CMovingLineChart::OnCopy(int id)
{
    switch (id) {
    case ID_GRAPH_COPY_METAFILE: m_pChart->CopyImageToClipboard(); break;
    case ID_GRAPH_COPY_TEXT:
        if (!m_OrigLines.empty()) CopyTextToClipboard(QString::fromStdString(GetDataAsText()));
        break;
    case ID_GRAPH_SAVE_BITMAP: m_pChart->SaveImageAsPng(); break;
    case ID_GRAPH_SAVE_METAFILE: m_pChart->SaveImage(); break;
    case ID_GRAPH_SAVE_TEXT:
        if (!m_OrigLines.empty()) SaveGraphText("Save graph data", GetDataAsText());
        break;
    default: m_pChart->CopyBitmapToClipboard(); break;
    }
}
