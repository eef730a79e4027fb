/*
 * Draws an interpolated curve through a list of fixed points and calculates single values on it.
 * Text from typing, the clipboard, a file or a caller goes into m_FixedPointsText;
 * ParseFixedPoints turns it into m_Times and m_Values, BuildInterpolator makes the interpolator
 * from them, and Redraw samples it for the graph. The window works by itself with editable points,
 * or through ChooseMethod as a chooser whose points are fixed by the caller. In that second use
 * SetData must run before the dialog is initialised, because OnInitDialog sets up the controls
 * according to m_Modal.
 */
#include "transforms/InterpolateGen.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

#include <QBoxLayout>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/FileUtils.h"
#include "app/StdioFile.h"
#include "graphs/ExternalXYData.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/XYGraph.h"
#include "kit/ChooseColour.h"
#include "kit/ClipboardData.h"
#include "kit/ClrButton.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "platform/Host.h"
#include "transforms/TransformNewData.h"

namespace {

// The position in this table is the value of m_Method and the index of the radio button and its
// tip. CSparseInterpolator and the callers of ChooseMethod use that position plus one, so
// reordering the entries changes which method is run.
const char* const kInterpolateGenMethods[6] = {"Linear", "Cubic", "Catmull-Rom", "Modified Akima", "Bezier (3rd order)",
                                               "PCHIP"};
const char* const kInterpolateGenTips[6] = {
    "Linear interpolation between fixed points", "Cubic spline interpolation between fixed points",
    "Catmull-Rom spline interpolation between fixed points", "Modified Akima spline interpolation between fixed points",
    "Third-order Bezier spline interpolation between fixed points",
    "Piecewise cubic hermite interpolating polynomial (PCHIP) interpolation between fixed points"};

// Two numbers from a row (white space between them), in the C locale.
bool InterpolateGenReadRow(const std::string& row, double& t, double& v)
{
    std::istringstream in(row);
    // The classic locale makes the point the decimal sign whatever the user's regional settings
    // are.
    in.imbue(std::locale::classic());
    // Reading stops after the second number, so further columns are ignored: "1.5 2 9" gives time
    // 1.5 and value 2. A row with a single number fails.
    return bool(in >> t >> v);
}

}  // namespace

CInterpolateGen::CInterpolateGen(QWidget* parent) : CResizableDlg(parent)
{
    setWindowTitle(QStringLiteral("Interpolate Time Series"));
    resize(760, 520);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Fixed points: time, value"), this));
    m_pPoints = new QPlainTextEdit(this);
    m_pPoints->setMaximumWidth(220);
    left->addWidget(m_pPoints, 1);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(new QLabel(QStringLiteral("n pts"), this));
    m_pNumPoints = new QLabel(this);
    sourceRow->addWidget(m_pNumPoints);
    sourceRow->addWidget(new QLabel(QStringLiteral("Data source"), this));
    m_pSource = new QLabel(this);
    sourceRow->addWidget(m_pSource, 1);
    left->addLayout(sourceRow);
    auto* fileRow = new QHBoxLayout;
    m_pLoad = new QPushButton(QStringLiteral("Load"), this);
    m_pPaste = new QPushButton(QStringLiteral("Paste"), this);
    fileRow->addWidget(m_pLoad);
    fileRow->addWidget(m_pPaste);
    left->addLayout(fileRow);
    auto* methods = new QGroupBox(this);
    auto* methodLayout = new QVBoxLayout(methods);
    for (int i = 0; i < 6; ++i) {
        m_pMethods[std::size_t(i)] = new QRadioButton(QString::fromLatin1(kInterpolateGenMethods[i]), methods);
        methodLayout->addWidget(m_pMethods[std::size_t(i)]);
        connect(m_pMethods[std::size_t(i)], &QRadioButton::clicked, this, &CInterpolateGen::OnMethodClicked);
    }
    // The two buttons are hidden rather than left out, so that the indices of the later methods
    // still equal m_Method.
    for (int i : {2, 3}) {   // Catmull-Rom and modified Akima are not offered
        m_pMethods[std::size_t(i)]->setVisible(false);
        m_pMethods[std::size_t(i)]->setEnabled(false);
    }
    m_pExtrapolate = new QCheckBox(QStringLiteral("Extrapolate OoR"), methods);
    methodLayout->addWidget(m_pExtrapolate);
    left->addWidget(methods);
    auto* xy = new QGridLayout;
    m_pX = new CEditEnter(this);
    m_pX->SetDlgCtrlID(1608);
    m_pY = new CEditEnter(this);
    m_pY->SetDlgCtrlID(1610);
    m_pY->setReadOnly(true);
    xy->addWidget(new QLabel(QStringLiteral("X"), this), 0, 0);
    xy->addWidget(m_pX, 0, 1);
    xy->addWidget(new QLabel(QStringLiteral("Y"), this), 1, 0);
    xy->addWidget(m_pY, 1, 1);
    left->addLayout(xy);
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    m_pGraph = new CXYGraph(this);
    m_pGraph->setObjectName(QStringLiteral("GraphWnd"));
    right->addWidget(m_pGraph, 1);
    auto* graphRow = new QHBoxLayout;
    m_pAutoscaleY = new QCheckBox(QStringLiteral("Autoscale Y"), this);
    m_pGrid = new QCheckBox(QStringLiteral("grid"), this);
    m_pSymbolType = new CEditEnter(this);
    m_pSymbolType->SetDlgCtrlID(1261);
    m_pSymbolSize = new CEditEnter(this);
    m_pSymbolSize->SetDlgCtrlID(1262);
    m_pNumGraphPoints = new CEditEnter(this);
    m_pNumGraphPoints->SetDlgCtrlID(3649);
    graphRow->addWidget(m_pAutoscaleY);
    graphRow->addWidget(m_pGrid);
    graphRow->addWidget(new QLabel(QStringLiteral("type"), this));
    graphRow->addWidget(m_pSymbolType);
    graphRow->addWidget(new QLabel(QStringLiteral("size"), this));
    graphRow->addWidget(m_pSymbolSize);
    graphRow->addWidget(new QLabel(QStringLiteral("n X"), this));
    graphRow->addWidget(m_pNumGraphPoints);
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pCancel = new QPushButton(QStringLiteral("CANCEL"), this);
    // Shown again by OnInitDialog in modal use, where cancelling has a meaning: the caller's
    // method is then kept.
    m_pCancel->setVisible(false);
    graphRow->addStretch(1);
    graphRow->addWidget(m_pOk);
    graphRow->addWidget(m_pCancel);
    right->addLayout(graphRow);
    auto* toolRow = new QHBoxLayout;
    m_pLineColour = new CClrButton(QStringLiteral("line colour"), this);
    m_pLineColour->SetColour(0, m_LineColour);
    m_pCopy = new CGraphCopyButton(this, 1223);
    m_pCopy->SetGraph(m_pGraph);
    m_pZoomX = new QPushButton(QString::fromUtf8("\u2194"), this);
    m_pZoomY = new QPushButton(QString::fromUtf8("\u2195"), this);
    m_pResetX = new QPushButton(QStringLiteral("|<>|"), this);
    m_pMouseX = new QLineEdit(this);
    m_pMouseX->setObjectName(QStringLiteral("mouseX"));
    m_pMouseY = new QLineEdit(this);
    m_pMouseY->setObjectName(QStringLiteral("mouseY"));
    for (QLineEdit* e : {m_pMouseX, m_pMouseY}) {
        e->setReadOnly(true);
        e->setMaximumWidth(90);
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_pLineColour, m_pCopy, m_pZoomX, m_pZoomY, m_pResetX, m_pMouseX, m_pMouseY})
        toolRow->addWidget(w);
    toolRow->addStretch(1);
    right->addLayout(toolRow);
    layout->addLayout(right, 1);
    setAcceptDrops(true);

    connect(m_pOk, &QPushButton::clicked, this, &CInterpolateGen::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CInterpolateGen::reject);
    connect(m_pPaste, &QPushButton::clicked, this, &CInterpolateGen::OnPaste);
    connect(m_pLoad, &QPushButton::clicked, this, &CInterpolateGen::OnLoad);
    connect(m_pX, &CEditEnter::KillFocus, this, &CInterpolateGen::OnKillFocusX);
    // Extrapolation changes the span of the curve from the points' own range to the whole X axis,
    // so the curve has to be sampled again.
    connect(m_pExtrapolate, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        Redraw();
    });
    connect(m_pAutoscaleY, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pGraph->SetAutoScaleY(m_AutoscaleY);
        m_pGraph->update();
    });
    connect(m_pGrid, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pGraph->ShowGrid(m_Grid);
        m_pGraph->update();
    });
    // An entry that fails validation leaves the graph as it was.
    for (CEditEnter* e : {m_pNumGraphPoints, m_pSymbolType, m_pSymbolSize})
        connect(e, &CEditEnter::KillFocus, this, [this] {
            if (UpdateData(true)) Redraw();
        });
    // An extrapolated curve ends at the axis limits and must be sampled again when they move;
    // without extrapolation it depends on the fixed points alone.
    connect(m_pGraph, &CXYGraph::XYGraphXRescaled, this, [this](int) {
        if (m_Extrapolate) Redraw();
    });
    connect(m_pLineColour, &QPushButton::clicked, this, &CInterpolateGen::OnLineColour);
    connect(m_pZoomX, &QPushButton::clicked, this, [this] { OnZoom(false); });
    connect(m_pZoomY, &QPushButton::clicked, this, [this] { OnZoom(true); });
    connect(m_pResetX, &QPushButton::clicked, this, &CInterpolateGen::OnResetX);
    connect(m_pGraph, &CGraph::GraphMousePos, this, [this](CGraph* graph, CPoint p) {
        const auto [x, y] = graph->ClientToData(p);
        m_pMouseX->setText(QString::number(x, 'f', 3));
        m_pMouseY->setText(QString::number(y, 'f', 3));
    });
    connect(m_pGraph, &CGraph::GraphMouseLeave, this, [this](CGraph*) {
        m_pMouseX->clear();
        m_pMouseY->clear();
    });
}

CInterpolateGen::~CInterpolateGen() = default;

// For the caller methods count from 1, with 0 meaning none, while the dialog counts from 0. A
// caller's 2 becomes m_Method 1, Cubic, and comes back as 2 if the choice is not changed. If the
// window is not closed with OK, method and extrapolate keep their values.
bool CInterpolateGen::ChooseMethod(QWidget* parent, const std::string& text, double sampleInterval, int& method,
                                   int& extrapolate)
{
    CInterpolateGen show(parent);
    show.SetData(text, sampleInterval, method, extrapolate);
    if (show.DoModal() != IDOK) return false;
    method = show.GetMethod() + 1;
    extrapolate = show.GetExtrapolate();
    return true;
}

void CInterpolateGen::SetData(const std::string& text, double sampleInterval, int method, int extrapolate)
{
    m_Modal = 1;
    m_FixedPointsText = text;
    // Out-of-range numbers go to the nearest entry: 0 becomes -1 and then 0, and 7 becomes 6 and
    // then 5.
    m_Method = std::clamp(method - 1, 0, 5);
    m_Extrapolate = extrapolate;
    m_SampleInterval = sampleInterval;
}

bool CInterpolateGen::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    AddToolTip(m_pSymbolType, QStringLiteral("Enter number 0-3 to set symbol type."));
    AddToolTip(m_pSymbolSize, QStringLiteral("Enter number 1-9 to set symbol size. 0 = hidden."));
    AddToolTip(m_pGrid, QStringLiteral("Show grid on display."));
    AddToolTip(m_pAutoscaleY, QStringLiteral("Autoscale Y axis."));
    AddToolTip(m_pNumPoints, QStringLiteral("Number of fixed points"));
    AddToolTip(m_pNumGraphPoints, QStringLiteral("Number of points in graph"));
    AddToolTip(m_pOk, QStringLiteral("Close dialog."));
    AddToolTip(m_pSource, QStringLiteral("The source of the data"));
    AddToolTip(m_pPaste, QStringLiteral("Paste tab-separated data into the grid."));
    AddToolTip(m_pLoad, QStringLiteral("Load data from a text file with tab-separated columns (or Drag-and-Drop)."));
    for (int i = 0; i < 6; ++i) AddToolTip(m_pMethods[std::size_t(i)], QString::fromLatin1(kInterpolateGenTips[i]));
    AddToolTip(m_pExtrapolate, QStringLiteral("Extrapolate using linear projection beyond fixed points to graph axis limits"));
    AddToolTip(m_pX, QStringLiteral("Enter an X (time) value to calculate the Y value at that time using the current "
                                    "interpolation method"));
    AddToolTip(m_pY, QStringLiteral("The Y value at the specified X (time) value, calculated using the current "
                                    "interpolation method"));
    AddToolTip(m_pPoints, QStringLiteral("Tab- or comma-separated list of X (time) and Y (value) points between which "
                                         "to interpolate"));
    AddToolTip(m_pMouseX, QStringLiteral("Shows mouse X location in parameter units."));
    AddToolTip(m_pMouseY, QStringLiteral("Shows mouse Y location in parameter units."));
    AddToolTip(m_pCopy,
               QStringLiteral("Copy graph image to clipboard (drop-down offers copy as metafile, text or save)."));
    AddToolTip(m_pLineColour, QStringLiteral("Line colour"));
    AddToolTip(m_pZoomY, QStringLiteral("Drag within the graph to magnify vertically"));
    AddToolTip(m_pZoomX, QStringLiteral("Drag within the graph to magnify horizontally"));
    AddToolTip(m_pResetX, QStringLiteral("Set horizontal axis scales to show full range"));
    m_pGraph->SetXLabel(QStringLiteral("time"));
    m_pGraph->SetYLabel(QStringLiteral("val"));
    // The X range is set explicitly by OnResetX and OnZoom, so automatic scaling is off for this
    // axis.
    m_pGraph->SetAutoScaleX(0, 0);
    m_pGraph->SetAutoScaleY(m_AutoscaleY);
    m_pGraph->ShowGrid(m_Grid);
    // textChanged is also emitted when the program fills the box, which is why code that sets the
    // text clears m_PointsEdited afterwards.
    connect(m_pPoints, &QPlainTextEdit::textChanged, this, [this] { m_PointsEdited = true; });
    // The caller owns the points in modal use, so they can be viewed but not edited or replaced,
    // and Redraw sets the number of graph points. Parsing at once draws the curve as the window
    // opens; otherwise the graph waits for the user's data.
    if (m_Modal) {
        m_pCancel->setVisible(true);
        m_pPoints->setReadOnly(true);
        m_pNumGraphPoints->setReadOnly(true);
        m_pLoad->setEnabled(false);
        m_pPaste->setEnabled(false);
        UpdateData(false);
        m_PointsEdited = false;
        if (ParseFixedPoints()) m_pSource->setText(QStringLiteral("internal source"));
    } else {
        UpdateData(false);
        m_PointsEdited = false;
    }
    m_pPoints->installEventFilter(this);
    return true;
}

bool CInterpolateGen::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving an edited fixed-points box reads the points again.
    if (watched == m_pPoints && event->type() == QEvent::FocusOut && m_PointsEdited) OnKillFocusPoints();
    // The event is passed on in every case, so the text box still does its own handling of the
    // focus loss.
    return CResizableDlg::eventFilter(watched, event);
}

void CInterpolateGen::DoDataExchange(CDataExchange* pDX)
{
    CResizableDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pX, m_X);
    DDX_Text(pDX, m_pY, m_Y);
    DDX_Check(pDX, m_pAutoscaleY, m_AutoscaleY);
    DDX_Check(pDX, m_pExtrapolate, m_Extrapolate);
    DDX_Check(pDX, m_pGrid, m_Grid);
    DDX_Text(pDX, m_pSymbolType, m_SymbolType);
    DDV_MinMaxInt(pDX, m_pSymbolType, m_SymbolType, 0, 3);
    DDX_Text(pDX, m_pSymbolSize, m_SymbolSize);
    DDV_MinMaxInt(pDX, m_pSymbolSize, m_SymbolSize, 0, 9);
    DDX_Text(pDX, m_pNumGraphPoints, m_NumGraphPoints);
    // In modal use the count follows the caller's sample interval and may lie outside 10 to 10,000.
    if (!m_Modal) DDV_MinMaxInt(pDX, m_pNumGraphPoints, m_NumGraphPoints, 10, 10000);
    // The points text and the method have no DDX call, so both are moved by hand below. Reading
    // takes the raw text only; it is parsed separately by ParseFixedPoints.
    if (pDX->m_bSaveAndValidate) {
        m_FixedPointsText = m_pPoints->toPlainText().toStdString();
        for (int i = 0; i < 6; ++i)
            if (m_pMethods[std::size_t(i)]->isChecked()) m_Method = i;
        return;
    }
    const QString text = QString::fromStdString(m_FixedPointsText);
    // setPlainText resets the cursor and the undo history and emits textChanged, so it is called
    // only when the text really differs.
    if (m_pPoints->toPlainText() != text) {
        m_pPoints->setPlainText(text);
        m_PointsEdited = false;   // shown by the program, not typed
    }
    if (m_Method >= 0 && m_Method < 6) m_pMethods[std::size_t(m_Method)]->setChecked(true);
}

// Drops the points and the interpolator together, after which GetValueAt returns 0 and Redraw
// draws no series. The text itself is kept so that the user can correct it.
void CInterpolateGen::ClearPoints()
{
    m_pNumPoints->clear();
    m_pSource->clear();
    m_pGraph->RemoveAllSeries();
    m_Times.clear();
    m_Values.clear();
    m_pInterpolator.reset();
    m_pGraph->update();
}

// Parses into local vectors and replaces the current points only when the whole list is
// acceptable. The text "time,val", "0,1", "1,3", "2,2", "3,5" on five lines gives four points, the
// first line being skipped as a header. On success it also updates the interpolator, the X and Y
// boxes and the graph; callers only add the name of the source.
bool CInterpolateGen::ParseFixedPoints()
{
    std::vector<double> times, values;
    bool noticed = false;
    std::size_t p = 0;
    const std::string& text = m_FixedPointsText;
    while (p < text.size()) {
        std::size_t q = text.find('\n', p);
        // The last line may lack a line feed; it then runs to the end of the text, and the step to
        // q + 1 ends the loop.
        if (q == std::string::npos) q = text.size();
        std::string row = text.substr(p, q - p);
        p = q + 1;
        if (row.find_first_not_of(" \t\r") == std::string::npos) continue;
        // A comma separates columns and is not a decimal sign: "1,5" is time 1 and value 5.
        std::replace(row.begin(), row.end(), ',', '\t');
        double t = 0.0, v = 0.0;
        if (InterpolateGenReadRow(row, t, v)) {
            times.push_back(t);
            // One notice per parse is enough, however many rows are bad.
            values.push_back(v);
        } else if (!times.empty() && !noticed) {   // header rows before the first point are skipped quietly
            Host().ShowNotice("XYGraphDlgIgnoreRow", "Note: a data row contains non-numeric values and will be ignored.");
            noticed = true;
        }
    }
    // The first reason found is the one reported. Equal times count as out of order, so 0, 1, 1, 2
    // is refused at the third point.
    const char* refusal = nullptr;
    if (times.empty())
        refusal = "No valid data in Fixed points list.";
    else if (times.size() < 4)
        refusal = "Please enter at least 4 fixed points.";
    else
        for (std::size_t i = 1; i < times.size() && !refusal; ++i)
            if (times[i] <= times[i - 1]) refusal = "Fixed points must be in strictly increasing time order.";
    // A refused list also removes the previous points, so the graph does not show a curve that
    // disagrees with the text in the box.
    if (refusal) {
        Host().MessageBox(refusal, MB_ICONERROR);
        ClearPoints();
        return false;
    }
    m_Times = std::move(times);
    m_Values = std::move(values);
    m_pNumPoints->setText(QString::number(m_Times.size()));
    // The interpolator has to be rebuilt before GetValueAt is called, or Y would come from the
    // previous points.
    BuildInterpolator();
    // Keeps X within the new points: with times from 10 to 40, an X of 0 becomes 10. front and
    // back are valid because at least four points were required above.
    m_X = std::clamp(m_X, m_Times.front(), m_Times.back());
    m_Y = GetValueAt(m_X);
    UpdateData(false);
    // Sets the axis to the new points and draws them, so no separate Redraw is needed.
    OnResetX();
    return true;
}

void CInterpolateGen::OnResetX()
{
    if (!m_Times.empty()) {
        // Leaves a margin of a twentieth of the span at each end: points from 0 to 100 give an
        // axis from -5 to 105. The limits are set before Redraw because an extrapolated curve
        // reads them back from the graph.
        const double d = (m_Times.back() - m_Times.front()) / 20.0;
        m_pGraph->SetXMin(m_Times.front() - d);
        m_pGraph->SetXMax(m_Times.back() + d);
    }
    Redraw();
}

void CInterpolateGen::OnZoom(bool vertical)
{
    const auto [from, to] = vertical ? m_pGraph->TrackDataLineVert() : m_pGraph->TrackDataLine();
    // A drag that covers no distance would give an axis of zero length, so it is ignored.
    if (from == to) return;
    if (vertical) {
        // The member, the check box and the graph are all switched together so that they agree.
        // setChecked does not emit clicked, so the check box handler does not run here.
        m_AutoscaleY = 0;
        m_pAutoscaleY->setChecked(false);
        m_pGraph->SetAutoScaleY(0);
        m_pGraph->SetYMin(std::min(from, to));
        m_pGraph->SetYMax(std::max(from, to));
        m_pGraph->update();
        return;
    }
    // The drag may go in either direction, so the smaller value becomes the lower limit.
    m_pGraph->SetXMin(std::min(from, to));
    m_pGraph->SetXMax(std::max(from, to));
    if (m_Extrapolate)
        Redraw();   // the curve spans the new axis
    else
        m_pGraph->update();
}

void CInterpolateGen::OnLineColour()
{
    CChooseColour dlg(this);
    // Choosing the present colour again counts as no change and saves a redraw.
    if (dlg.DoModal() != IDOK || dlg.GetColour() == m_LineColour) return;
    m_LineColour = dlg.GetColour();
    m_pLineColour->SetColour(0, m_LineColour);
    Redraw();
}

// The result says only whether the file could be opened. A file with unusable points still returns
// true, as ParseFixedPoints has already told the user about them.
bool CInterpolateGen::LoadTextFile(const std::string& path)
{
    CStdioFile file;
    if (!file.Open(path, CStdioFile::modeRead | CStdioFile::typeText)) return false;
    // Lines are joined with a carriage return and a line feed; the parser splits at the line feed
    // and treats the carriage return as white space.
    std::string text, line;
    while (file.ReadString(line)) text += line + "\r\n";
    m_FixedPointsText = text;
    UpdateData(false);
    m_PointsEdited = false;
    if (ParseFixedPoints()) m_pSource->setText(QString::fromStdString(GetPathFileName(path)));
    return true;
}

void CInterpolateGen::dragEnterEvent(QDragEnterEvent* e)
{
    // In modal use the points belong to the caller, so drops are not accepted; DropFile makes the
    // same test for direct calls.
    if (!m_Modal && e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CInterpolateGen::dropEvent(QDropEvent* e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    if (!urls.isEmpty()) DropFile(urls.front().toLocalFile());   // only the first file counts
}

// Returns false without a message in modal use, and after a message when the file type is refused
// or the file cannot be opened. The type is tested first, so a file of another type is never
// opened.
bool CInterpolateGen::DropFile(const QString& path)
{
    if (m_Modal) return false;
    if (!IsDroppableDataFile(path.toStdString())) {
        Host().MessageBox(kXYDropTypeRefused, MB_ICONEXCLAMATION);
        return false;
    }
    if (!LoadTextFile(path.toStdString())) {
        Host().MessageBox(kXYDropOpenFailed, MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// Must be called after each change of the points or the method, since the interpolator is made for
// one combination of them. With fewer than four points, the same minimum as in ParseFixedPoints,
// none is made.
void CInterpolateGen::BuildInterpolator()
{
    m_pInterpolator.reset();
    if (m_Times.size() < 4) return;
    m_pInterpolator = std::make_unique<CSparseInterpolator>(m_Method + 1, m_Times, m_Values);
}

double CInterpolateGen::GetValueAt(double t) const
{
    return m_pInterpolator ? m_pInterpolator->ValueAt(t) : 0.0;
}

// Rebuilds both series from scratch: first the fixed points with the chosen symbol, then the curve
// sampled from the interpolator. It neither parses the text nor rebuilds the interpolator, so both
// must be up to date before the call.
void CInterpolateGen::Redraw()
{
    m_pGraph->RemoveAllSeries();
    m_CurveTimes.clear();
    m_CurveValues.clear();
    if (m_Times.empty()) {
        m_pGraph->update();
        return;
    }
    m_pGraph->AddSeriesDouble(m_Times.data(), m_Values.data(), int(m_Times.size()), nullptr, 0x000000, 1, m_SymbolType,
                              m_SymbolSize, 0, nullptr, 0, true, false);
    // With extrapolation the curve runs over the visible X axis, otherwise from the first fixed
    // point to the last.
    const double start = m_Extrapolate ? m_pGraph->GetXMin() : m_Times.front();
    const double end = m_Extrapolate ? m_pGraph->GetXMax() : m_Times.back();
    if (m_Modal && m_SampleInterval > 0.0) {
        // One point per sample of the caller, up to a million: a longer span would hold the window
        // for minutes and gigabytes for points that cannot be drawn apart.
        m_NumGraphPoints = int(std::min((end - start) / m_SampleInterval, 1000000.0));
        m_pNumGraphPoints->setText(QString::number(m_NumGraphPoints));
    }
    // At least two points keep n - 1 from being zero in the next division. A span from 0 to 10
    // with n = 11 gives a step of 1.
    const int n = std::max(2, m_NumGraphPoints);
    const double step = (end - start) / (n - 1);
    double t = start;
    for (int i = 0; i < n; ++i, t += step) {
        m_CurveTimes.push_back(t);
        m_CurveValues.push_back(GetValueAt(t));
    }
    m_pGraph->AddSeriesDouble(m_CurveTimes.data(), m_CurveValues.data(), n, nullptr, m_LineColour, 1, 0, 0, 1, nullptr,
                              0, true, false);
    m_pGraph->update();
}

void CInterpolateGen::OnPaste()
{
    QString text;
    // A failed clipboard read leaves the present text, points and curve in place.
    if (!PasteTextFromClipboard(text)) {
        Host().MessageBox("Unable to read text from clipboard.", MB_ICONEXCLAMATION);
        return;
    }
    m_FixedPointsText = text.toStdString();
    UpdateData(false);
    // The box was filled by the program, so leaving it later must not parse the same text again
    // and relabel it as manual entry.
    m_PointsEdited = false;
    if (ParseFixedPoints()) m_pSource->setText(QStringLiteral("from clipboard"));
}

void CInterpolateGen::OnLoad()
{
    CStdioFile file;
    // If no file is opened, the present points stay as they are.
    if (!OpenTextFileForRead(file, {})) return;
    std::string text, line;
    while (file.ReadString(line)) text += line + "\r\n";
    m_FixedPointsText = text;
    UpdateData(false);
    m_PointsEdited = false;
    if (ParseFixedPoints()) m_pSource->setText(QString::fromStdString(GetPathFileName(file.GetFilePath())));
}

void CInterpolateGen::OnKillFocusPoints()
{
    // Cleared before the work starts, so that another focus loss during it, for instance through a
    // message box, does not start a second parse.
    m_PointsEdited = false;
    if (!UpdateData(true)) return;
    if (ParseFixedPoints()) m_pSource->setText(QStringLiteral("from manual entry or paste"));
}

void CInterpolateGen::OnKillFocusX()
{
    if (!UpdateData(true) || m_Times.empty()) return;
    // An X outside the fixed points goes to the interpolator as typed, unlike in ParseFixedPoints,
    // which moves it into their range.
    m_Y = GetValueAt(m_X);   // no clamping here
    UpdateData(false);
}

void CInterpolateGen::OnMethodClicked()
{
    // UpdateData overwrites m_Method from the buttons, so the old value is saved first; clicking
    // the method already in use then does nothing.
    const int before = m_Method;
    if (!UpdateData(true) || m_Method == before || m_Times.empty()) return;
    // The points have not changed, so they are not parsed again; only the interpolator, the Y
    // value for the present X and the curve are renewed, and the axis range stays as zoomed.
    BuildInterpolator();
    m_Y = GetValueAt(m_X);
    UpdateData(false);
    Redraw();
}
