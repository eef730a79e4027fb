/*
 * Shows event-triggered sweeps as a colour matrix, one row per sweep and one column per sample,
 * with readouts under the mouse and a click that moves the main view to the chosen spot.
 * RefreshData caches the sweep and sample counts and the data range, and the samples themselves
 * are read from the source again whenever they are drawn, read out or exported. Drawing and mouse
 * lookup share the same geometry, the plot less a one-pixel frame, and both depend on HasData
 * before dividing by the cached counts. Threshold and saturation come from the edits or, with
 * autoscale on, from the data range.
 */
#include "graphs/TwoDRaster.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/NumberText.h"
#include "app/ProgramColourMap.h"
#include "doc/DataDoc.h"
#include "export/PictureExport.h"
#include "graphs/AnalysisRegion.h"
#include "graphs/ColourMatrixData.h"
#include "graphs/DensityCounts.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/GraphExportFiles.h"
#include "graphs/PaintArea.h"
#include "graphs/SweepSource.h"
#include "kit/ColourMap.h"
#include "kit/DataExchange.h"
#include "kit/SpinButton.h"
#include "kit/TraceEdit.h"
#include "numerics/Rounding.h"
#include "view/Skelmora.h"

C2DRaster::C2DRaster(ISweepSource* source, QWidget* parent) : CResizableDlg(parent), m_pSource(source)
{
    setWindowTitle(tr("2D Intensity Raster"));
    auto* layout = new QVBoxLayout(this);
    m_pPlot = new CPaintArea(this);
    m_pPlot->setObjectName(QStringLiteral("rasterPlot"));
    m_pPlot->setMinimumSize(400, 250);
    // The paint area has no drawing or mouse logic of its own for the raster; these callbacks lead
    // back into this dialog, which owns it as its parent.
    m_pPlot->paint = [this](QPainter& dc) { DrawRaster(dc); };
    m_pPlot->moved = [this](QPoint p) { MouseAt(p); };
    m_pPlot->clicked = [this](QPoint p) { ClickAt(p); };
    // The labels count the plot's rows and columns: they follow its size (also when first shown).
    m_pPlot->resized = [this] { UpdateLabels(); };
    layout->addWidget(m_pPlot, 1);
    auto* labels = new QHBoxLayout;
    m_pSweepLabel = new QLabel(this);
    m_pValueLabel = new QLabel(this);
    labels->addWidget(m_pSweepLabel);
    labels->addStretch(1);
    labels->addWidget(m_pValueLabel);
    layout->addLayout(labels);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    auto edit = [this](bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setReadOnly(readOnly);
        e->setMaximumWidth(90);
        return e;
    };
    m_pTraceEdit = new CTraceEdit(this);
    m_pGrey = new QCheckBox(tr("Greyscale"), this);
    m_pInvert = new QCheckBox(tr("Invert colours"), this);
    m_pAuto = new QCheckBox(tr("Autoscale"), this);
    auto* map = new QPushButton(tr("Map"), this);
    m_pSatEdit = edit(false);
    m_pThreshEdit = edit(false);
    m_pSweepRead = edit(true);
    m_pTimeRead = edit(true);
    m_pValueRead = edit(true);
    m_pCopy = new CGraphCopyButton(this);
    auto* close = new QPushButton(tr("Close"), this);
    grid->addWidget(new QLabel(tr("Trace"), this), 0, 0);
    grid->addWidget(m_pTraceEdit, 0, 1);
    grid->addWidget(m_pGrey, 0, 2);
    grid->addWidget(m_pInvert, 0, 3);
    grid->addWidget(m_pAuto, 0, 4);
    grid->addWidget(map, 0, 5);
    grid->addWidget(new QLabel(tr("Saturation"), this), 1, 0);
    grid->addWidget(m_pSatEdit, 1, 1);
    grid->addWidget(new QLabel(tr("Threshold"), this), 1, 2);
    grid->addWidget(m_pThreshEdit, 1, 3);
    grid->addWidget(new QLabel(tr("ID"), this), 2, 0);
    grid->addWidget(m_pSweepRead, 2, 1);
    grid->addWidget(new QLabel(tr("Time"), this), 2, 2);
    grid->addWidget(m_pTimeRead, 2, 3);
    grid->addWidget(new QLabel(tr("Value"), this), 2, 4);
    grid->addWidget(m_pValueRead, 2, 5);
    grid->addWidget(m_pCopy, 3, 4);
    grid->addWidget(close, 3, 5);
    // These two change how values turn into colours but not the values, so a repaint is enough and
    // the sweeps need not be scanned again.
    for (QCheckBox* c : {m_pGrey, m_pInvert})
        connect(c, &QCheckBox::clicked, this, [this] {
            UpdateData(true);
            m_pPlot->update();
        });
    connect(m_pAuto, &QCheckBox::clicked, this, [this](bool on) { SetAutoscale(on); });
    for (QLineEdit* e : {m_pSatEdit, m_pThreshEdit})
        connect(e, &QLineEdit::editingFinished, this, [this] {
            // editingFinished also comes when the focus leaves an unchanged field, so the old
            // values are kept to avoid a needless repaint. Text that fails the exchange ends the
            // handler before the comparison.
            const float sat = m_Saturation, thr = m_Threshold;
            if (!UpdateData(true)) return;
            if (std::fabs(sat - m_Saturation) >= 1e-7f || std::fabs(thr - m_Threshold) >= 1e-7f) m_pPlot->update();
        });
    map->setToolTip(tr("Set colour table mapping."));
    connect(map, &QPushButton::clicked, this, &C2DRaster::OnColourMap);
    connect(m_pCopy, &CGraphCopyButton::CopyCommand, this, &C2DRaster::OnCopy);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool C2DRaster::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    AddToolTip(m_pCopy, tr("Copy graph image to clipboard (drop-down offers copy as metafile, text or save)."));
    AddToolTip(m_pTraceEdit, tr("Set trace to show. Trace ID is relative to File, not Scope View."));
    AddToolTip(m_pGrey, tr("Use grayscale not colours in display."));
    AddToolTip(m_pInvert, tr("Invert colour table mapping."));
    AddToolTip(m_pAuto, tr("Autoscale the colour map to encompass all values."));
    AddToolTip(m_pSatEdit, tr("The saturation value of the colour map. Values above this show as the maximum colour."));
    AddToolTip(m_pThreshEdit, tr("The threshold value of the colour map. Values below this show as the minimum colour."));
    AddToolTip(m_pSweepRead, tr("The sweep ID at the mouse location."));
    AddToolTip(m_pTimeRead, tr("The sweep time at the mouse location."));
    AddToolTip(m_pValueRead, tr("The sweep value at the mouse location."));
    // A provisional range: RefreshData lowers the upper limit to the document's last trace once
    // sweeps are there.
    m_pTraceEdit->Init(0, 127, false, QString());
    AddToolTip(m_pTraceEdit->GetSpin(), tr("Increase or decrease the associated parameter."));
    connect(m_pTraceEdit, &CTraceEdit::TraceChanged, this, [this] { RefreshData(); });
    UpdateData(false);
    RefreshData();
    return true;
}

void C2DRaster::DoDataExchange(CDataExchange* pDX)
{
    CResizableDlg::DoDataExchange(pDX);
    DDX_Check(pDX, m_pGrey, m_bGreyScale);
    DDX_Check(pDX, m_pInvert, m_bInverted);
    DDX_Check(pDX, m_pAuto, m_bAutoscale);
    DDX_Text(pDX, m_pSatEdit, m_Saturation);
    DDX_Text(pDX, m_pThreshEdit, m_Threshold);
    // Runs when values go out to the controls, so after a change of m_bAutoscale the two edits
    // switch between locked and editable at the next UpdateData(false).
    if (!pDX->m_bSaveAndValidate) {
        m_pSatEdit->setReadOnly(m_bAutoscale != 0);
        m_pThreshEdit->setReadOnly(m_bAutoscale != 0);
    }
}

int C2DRaster::GetTrace() const { return m_pTraceEdit->GetTrace(); }
void C2DRaster::SetTrace(int trace) { m_pTraceEdit->SetTrace(trace, true, false); }

bool C2DRaster::HasData() const
{
    // Mixes live questions to the source with the counts cached by RefreshData. The two count
    // checks protect the divisions in DrawRaster and CellAt, so callers must test this before
    // using either count as a divisor.
    return m_pSource && m_pSource->HasSweeps() && m_pSource->SweepMainView() && m_pSource->HasSweepTrace(GetTrace()) &&
           m_nSweeps > 0 && m_nSamples > 0;
}

void C2DRaster::SetAutoscale(bool on)
{
    // setChecked does not send clicked, so this does not call itself again through the connection.
    // The following UpdateData(true) is what carries the new state into m_bAutoscale.
    m_pAuto->setChecked(on);
    UpdateData(true);
    if (m_bAutoscale) {
        // Relies on the range found by the last RefreshData. When autoscale is turned off this
        // block is skipped, and the last limits remain as the starting point for editing.
        m_Saturation = m_DataMax;
        m_Threshold = m_DataMin;
        m_pPlot->update();
    }
    // Shows the new limits and locks or unlocks the edits; without it the next UpdateData(true)
    // would read the old texts back over the members.
    UpdateData(false);
}

void C2DRaster::RefreshData()
{
    if (m_pSource && m_pSource->HasSweeps() && m_pSource->SweepMainView()) {
        // The limit is set before GetTrace is read below, so the scan uses the trace number as it
        // stands after the new maximum is applied.
        if (CDataDoc* doc = m_pSource->SweepDocument()) m_pTraceEdit->SetMaxTrace(doc->GetNumTraces() - 1);
        m_nSweeps = m_pSource->NumSweeps();
        m_nSamples = m_pSource->SamplesPerSweep();
        UpdateLabels();
        // Starts from the opposite ends of the float range, so the first ordinary sample replaces
        // both: samples 2, -1 and 5 end as maximum 5 and minimum -1. A NaN fails both comparisons
        // and leaves the range as it is.
        m_DataMax = -3.4028235e38f;
        m_DataMin = 3.4028235e38f;
        const int t = GetTrace();
        for (int s = 0; s < m_nSweeps; ++s)
            if (const float* p = m_pSource->SweepSamples(s, t))
                for (int i = 0; i < m_nSamples; ++i) {
                    m_DataMax = std::max(m_DataMax, p[i]);
                    m_DataMin = std::min(m_DataMin, p[i]);
                }
        // Applies the new range to the limits, which would otherwise still be those of the trace
        // or sweeps shown before.
        if (m_bAutoscale) SetAutoscale(true);
    }
    // Done without sweeps too, so that a raster that has lost its data is replaced by the empty
    // frame.
    m_pPlot->update();
}

void C2DRaster::UpdateLabels()
{
    // The labels depend on the rows and columns of pixels inside the frame as well as on the
    // counts, hence the call on each resize.
    const int h = m_pPlot->height() - 2, w = m_pPlot->width() - 2;
    m_pSweepLabel->setText(QString::fromStdString(RasterSweepLabel(m_nSweeps, h)));
    m_pValueLabel->setText(QString::fromStdString(RasterValueLabel(m_nSamples, w)));
}

COLORREF C2DRaster::GetCellColour(float v) const
{
    // The inversion is already in the level, so LevelColour gets false; passing the flag to both
    // would cancel it.
    return LevelColour(RasterCellLevel(v, m_Threshold, m_Saturation, m_bInverted != 0), m_bGreyScale != 0, false);
}

void C2DRaster::DrawRaster(QPainter& dc)
{
    // The plot is the area inside a one-pixel black frame.
    const int W = m_pPlot->width() - 2, H = m_pPlot->height() - 2;
    dc.fillRect(0, 0, m_pPlot->width(), m_pPlot->height(), Qt::white);
    dc.setPen(Qt::black);
    // The outline covers one pixel more than its size: in a plot 402 wide W is 400 and the frame
    // lies on columns 0 and 401, leaving 1 to 400 for cells.
    dc.drawRect(0, 0, W + 1, H + 1);
    if (!HasData() || W <= 0 || H <= 0) return;
    const int t = GetTrace();
    const float rowH = float(H) / float(m_nSweeps), colW = float(W) / float(m_nSamples);
    using numerics::RoundFloatToInt;
    for (int r = 0; r < m_nSweeps; ++r) {
        const float* p = m_pSource->SweepSamples(r, t);
        if (!p) continue;
        // The end of a row and the start of the next round the same product, so rows meet without
        // gaps or overlaps. With 30 sweeps in 100 pixels rowH is 3.33, and the first edges are 1,
        // 4, 8 and 11, giving heights 3, 4 and 3.
        const int y0 = 1 + RoundFloatToInt(float(r) * rowH), y1 = 1 + RoundFloatToInt(float(r + 1) * rowH);
        // With more sweeps than pixels some rows round to no height and are skipped: 300 sweeps in
        // 100 pixels draw about one in three. The columns below are treated the same way.
        if (y1 <= y0) continue;
        for (int c = 0; c < m_nSamples; ++c) {
            const int x0 = 1 + RoundFloatToInt(float(c) * colW), x1 = 1 + RoundFloatToInt(float(c + 1) * colW);
            if (x1 <= x0) continue;
            const COLORREF col = GetCellColour(p[c]);
            dc.fillRect(QRect(x0, y0, x1 - x0, y1 - y0), QColor(GetRValue(col), GetGValue(col), GetBValue(col)));
        }
    }
}

bool C2DRaster::CellAt(QPoint p, int& row, int& col) const
{
    const int W = m_pPlot->width() - 2, H = m_pPlot->height() - 2;
    // Positions on the frame or outside it are rejected, and row and col then keep the caller's
    // values. A true result also means that m_pSource is not null, which MouseAt and ClickAt rely
    // on.
    if (!HasData() || p.x() < 1 || p.y() < 1 || p.x() > W || p.y() > H) return false;
    // Takes off the frame pixel and truncates: with 100 sweeps in 250 pixels, y = 250 gives 249 /
    // 2.5 = 99.6, so row 99. The min keeps float rounding from giving an index one past the end.
    row = std::min(int(float(p.y() - 1) / (float(H) / float(m_nSweeps))), m_nSweeps - 1);
    col = std::min(int(float(p.x() - 1) / (float(W) / float(m_nSamples))), m_nSamples - 1);
    return true;
}

void C2DRaster::MouseAt(QPoint p)
{
    int row = 0, col = 0;
    if (!CellAt(p, row, col)) {
        m_pSweepRead->clear();
        m_pTimeRead->clear();
        m_pValueRead->clear();
        return;
    }
    m_pSweepRead->setText(QString::number(m_pSource->SweepEventId(row)));
    // Spreads the duration over the gaps between samples, so the last column reads the full
    // duration: with 101 samples in 50 ms, column 20 reads 10.000. The time counts from the start
    // of the sweep, not from its trigger, and a single sample reads 0 to avoid dividing by zero.
    const double t = m_nSamples > 1 ? double(col) * m_pSource->SweepDurationMs() / double(m_nSamples - 1) : 0.0;
    m_pTimeRead->setText(QString::number(t, 'f', 3));
    if (const float* s = m_pSource->SweepSamples(row, GetTrace())) m_pValueRead->setText(QString::number(s[col], 'f', 3));
}

void C2DRaster::ClickAt(QPoint p)
{
    int row = 0, col = 0;
    if (!CellAt(p, row, col)) return;
    CSkelmora* view = m_pSource->SweepMainView();
    CDataDoc* doc = m_pSource->SweepDocument();
    const int id = m_pSource->SweepEventId(row);
    // Ids count from one while the document's events count from zero, hence the id - 1 below. The
    // range check keeps an id that the document does not have from being looked up.
    if (!view || !doc || id < 1 || id > doc->GetNumEvents(m_pSource->TriggerChan())) return;
    // Event time plus sweep offset plus position in the sweep: an event at 1000 ms with offset
    // -10, column 50 and an interval of 0.1 ms gives 995.
    const double t = doc->GetEventStartTime(m_pSource->TriggerChan(), id - 1) + m_pSource->SweepOffsetMs() +
                     double(col) * doc->GetSampleInterval();
    // The current width of the view is passed on, so the click moves the view without changing its
    // zoom.
    const double start = CentredViewStart(t, view->GetEndTime() - view->GetStartTime());
    view->SetStartTime(start);
    if (start == 0.0) view->update();
}

std::string C2DRaster::GetDataAsText() const
{
    std::string text;
    if (!HasData()) return text;
    for (int s = 0; s < m_nSweeps; ++s) {
        // Each value is followed by a tab, the last one included. A sweep without samples still
        // gets its line end, so line numbers keep matching sweep numbers.
        if (const float* p = m_pSource->SweepSamples(s, GetTrace()))
            for (int i = 0; i < m_nSamples; ++i) text += FormatCLocale("%f\t", double(p[i]));
        text += "\n";
    }
    return text;
}

void C2DRaster::OnColourMap()
{
    CColourMap dlg(this);
    CProgramColourMap shown;
    // Builds the table as it appears on screen, with greyscale and inversion applied, so the
    // dialog edits the colours the user sees.
    for (int i = 0; i < 256; ++i) shown[std::size_t(i)] = LevelColour(i, m_bGreyScale != 0, m_bInverted != 0);
    dlg.m_pTable = shown.data();
    dlg.m_Reversed = m_bInverted;
    dlg.m_Top = m_Saturation;
    dlg.m_Bottom = m_Threshold;
    // Under autoscale the limits belong to the data, so they can be seen but not edited, and the
    // block after OK does not take them over.
    dlg.SetLimitsReadOnly(m_bAutoscale);
    dlg.m_Label = tr("Val");
    if (dlg.DoModal() != IDOK) return;
    if (!m_bAutoscale) {
        m_Saturation = dlg.m_Top;
        m_Threshold = dlg.m_Bottom;
        // Puts the new limits into the edits; otherwise the next read of the controls would bring
        // back the old ones.
        UpdateData(false);
    }
    // Undoes the inversion on the way back, because the shared table is stored uninverted: with
    // inversion on, shown entry 0 goes to entry 255.
    for (int i = 0; i < 256; ++i) ProgramColourMap[std::size_t(m_bInverted ? 255 - i : i)] = shown[std::size_t(i)];
    m_pPlot->update();
}

void C2DRaster::OnCopy(int id)
{
    // The metafile commands run the same drawing code as the screen, while the bitmap commands
    // grab the plot widget as it stands.
    const GraphPictureDraw draw = [this](QPainter& dc) { DrawRaster(dc); };
    switch (id) {
    case ID_GRAPH_COPY_METAFILE: CopyPictureToClipboard(m_pPlot, draw); break;
    case ID_GRAPH_COPY_TEXT: CopyTextToClipboard(QString::fromStdString(GetDataAsText())); break;
    case ID_GRAPH_SAVE_BITMAP: SaveWindowPng(GrabWindowWithBorder(m_pPlot)); break;
    case ID_GRAPH_SAVE_METAFILE:
        // No path means that the user cancelled, and nothing is written.
        if (const auto path = Host().ChooseSaveFile(PictureFileSpec()))
            WritePictureFile(m_pPlot, draw, QString::fromStdString(*path));
        break;
    case ID_GRAPH_SAVE_TEXT: SaveGraphText("Save graph data", GetDataAsText()); break;
    // An id without a case of its own, such as a plain copy, puts the bitmap on the clipboard.
    default: QGuiApplication::clipboard()->setImage(GrabWindowWithBorder(m_pPlot)); break;
    }
}
