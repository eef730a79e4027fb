/*
 * Counts how often the sweeps of one trace pass through each cell of a time-by-value grid, and
 * paints, exports or lists the result. The source is asked again at each paint and each text
 * export, so no counts are kept between them except the largest, which DrawData leaves in
 * m_nLargestCount for the colour map dialog. The grid has one value row for each pixel row inside
 * the frame, so resizing the plot changes the counts themselves and not just their scale. The
 * check boxes change only the colours.
 */
#include "graphs/HeatPlot.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "app/ProgramColourMap.h"
#include "doc/DataDoc.h"
#include "export/PictureExport.h"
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

CHeatPlot::CHeatPlot(ISweepSource* source, QWidget* parent) : CResizableDlg(parent), m_pSource(source)
{
    setWindowTitle(tr("Density ('Heat') Plot"));
    auto* layout = new QVBoxLayout(this);
    m_pPlot = new CPaintArea(this);
    m_pPlot->setObjectName(QStringLiteral("densityPlot"));
    m_pPlot->setMinimumSize(400, 250);
    m_pPlot->paint = [this](QPainter& dc) { DrawData(dc); };
    layout->addWidget(m_pPlot, 1);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    m_pTraceEdit = new CTraceEdit(this);
    m_pGrey = new QCheckBox(tr("Greyscale"), this);
    m_pInvert = new QCheckBox(tr("Invert colours"), this);
    auto* map = new QPushButton(tr("Map"), this);
    m_pCopy = new CGraphCopyButton(this);
    auto* close = new QPushButton(tr("Close"), this);
    row->addWidget(new QLabel(tr("Trace"), this));
    row->addWidget(m_pTraceEdit);
    row->addWidget(m_pGrey);
    row->addWidget(m_pInvert);
    row->addWidget(map);
    row->addWidget(m_pCopy);
    row->addStretch(1);
    row->addWidget(close);
    for (QCheckBox* c : {m_pGrey, m_pInvert})
        connect(c, &QCheckBox::clicked, this, [this] {
            // The members must be read from the boxes before the repaint, since DrawData uses
            // m_bGreyScale and m_bInverted and not the boxes.
            UpdateData(true);
            m_pPlot->update();
        });
    map->setToolTip(tr("Set colour table mapping."));
    connect(map, &QPushButton::clicked, this, &CHeatPlot::OnColourMap);
    connect(m_pCopy, &CGraphCopyButton::CopyCommand, this, &CHeatPlot::OnCopy);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool CHeatPlot::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    AddToolTip(m_pTraceEdit, tr("Set trace to show. Trace ID is relative to File, not Scope View."));
    AddToolTip(m_pCopy, tr("Copy graph image to clipboard (drop-down offers copy as metafile, text or save)."));
    AddToolTip(m_pGrey, tr("Use grayscale not colours in display."));
    AddToolTip(m_pInvert, tr("Invert colour table mapping."));
    m_pTraceEdit->Init(0, 127, false, QString());
    AddToolTip(m_pTraceEdit->GetSpin(), tr("Increase or decrease the associated parameter."));
    // Connected only after Init, so a change signalled while the edit is set up does not refresh a
    // half-built dialog; the explicit RefreshData below does the first refresh.
    connect(m_pTraceEdit, &CTraceEdit::TraceChanged, this, [this] { RefreshData(); });
    UpdateData(false);
    RefreshData();
    return true;
}

void CHeatPlot::DoDataExchange(CDataExchange* pDX)
{
    CResizableDlg::DoDataExchange(pDX);
    DDX_Check(pDX, m_pGrey, m_bGreyScale);
    DDX_Check(pDX, m_pInvert, m_bInverted);
}

int CHeatPlot::GetTrace() const { return m_pTraceEdit->GetTrace(); }

void CHeatPlot::RefreshData()
{
    // The upper limit is updated only while the source has the chosen trace. Trace numbers start
    // at 0, so a document with 4 traces allows up to 3.
    if (m_pSource && m_pSource->HasSweeps() && m_pSource->HasSweepTrace(GetTrace()))
        if (CDataDoc* doc = m_pSource->SweepDocument()) m_pTraceEdit->SetMaxTrace(doc->GetNumTraces() - 1);
    m_pPlot->update();
}

CSharedIntMatrix CHeatPlot::CountCells() const
{
    const int t = GetTrace(), samples = m_pSource ? m_pSource->SamplesPerSweep() : 0;
    std::vector<std::vector<float>> sweeps;
    // An empty matrix stands for nothing to count; DrawData then sees fewer than two rows and
    // leaves just the frame.
    if (!m_pSource || !m_pSource->HasSweeps() || !m_pSource->HasSweepTrace(t)) return CSharedIntMatrix();
    // Sweeps without samples for this trace are left out. The others are copied, and each pointer
    // must give at least SamplesPerSweep values.
    for (int s = 0; s < m_pSource->NumSweeps(); ++s)
        if (const float* p = m_pSource->SweepSamples(s, t)) sweeps.emplace_back(p, p + samples);
    // The pair comes with the maximum first, while CountDensity takes the minimum first.
    const auto [axisMax, axisMin] = m_pSource->TraceAxisRange(t);
    return CountDensity(sweeps, samples, axisMin, axisMax, m_pPlot->height() - 2);
}

void CHeatPlot::DrawData(QPainter& dc)
{
    // The frame takes one pixel on each side, so W and H are the inside of the plot. H must match
    // the height CountCells passes on, as it is the number of value rows read below.
    const int W = m_pPlot->width() - 2, H = m_pPlot->height() - 2;
    dc.fillRect(0, 0, m_pPlot->width(), m_pPlot->height(), Qt::white);
    dc.setPen(Qt::black);
    dc.drawRect(0, 0, W + 1, H + 1);
    const int t = GetTrace();
    if (!m_pSource || !m_pSource->HasSweeps() || !m_pSource->HasSweepTrace(t)) return;
    const CSharedIntMatrix counts = CountCells();
    const int samples = int(counts.GetNumRows());
    // At least two samples are needed, or the column width below would divide by zero.
    if (samples < 2 || H <= 0) return;
    m_nLargestCount = counts.Max();
    // Each column spans the step from one sample to the next, so n samples give n - 1 columns and
    // the counts of the last sample are not painted.
    const float w = float(W) / float(samples - 1);
    for (int y = 0; y < H; ++y)
        for (int j = 0; j < samples - 1; ++j) {
            const int level = DensityLevel(counts.At(std::uint32_t(j), std::uint32_t(y)), m_nLargestCount, false);
            const COLORREF c = LevelColour(level, m_bGreyScale != 0, m_bInverted != 0);
            // Both edges come from the same formula, so neighbouring columns meet without gaps or
            // overlap. With W = 10 and 4 samples, w is 3.33 and the edges are 1, 4, 8 and 11,
            // giving widths of 3, 4 and 3.
            const int x0 = 1 + numerics::RoundFloatToInt(float(j) * w), x1 = 1 + numerics::RoundFloatToInt(float(j + 1) * w);
            // Row 0 holds the lowest values and is painted at H, just above the bottom frame line;
            // row H - 1 lands at 1, just below the top one.
            dc.fillRect(QRect(x0, H - y, x1 - x0, 1), QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
}

std::string CHeatPlot::GetDataAsText() const
{
    if (!m_pSource || !m_pSource->HasSweeps()) return {};
    const CSharedIntMatrix counts = CountCells();
    const auto [axisMax, axisMin] = m_pSource->TraceAxisRange(GetTrace());
    const CDataDoc* doc = m_pSource->SweepDocument();
    // Without a document the sample interval falls back to 1, so times are then in samples.
    return DensityAsText(counts, doc ? doc->GetSampleInterval() : 1.0, axisMin, axisMax, m_pPlot->height() - 2);
}

void CHeatPlot::OnColourMap()
{
    CColourMap dlg(this);
    CProgramColourMap shown;
    // The dialog works on a copy of the colours as currently shown, with grey scale and inversion
    // already applied.
    for (int i = 0; i < 256; ++i) shown[std::size_t(i)] = LevelColour(i, m_bGreyScale != 0, m_bInverted != 0);
    dlg.m_pTable = shown.data();
    dlg.m_Reversed = m_bInverted;
    // This is the largest count of the last paint that reached the counting, or 1 if there was
    // none.
    dlg.m_Top = float(m_nLargestCount);
    dlg.m_Bottom = 0.0f;
    dlg.SetLimitsReadOnly(1);
    dlg.m_Label = tr("Count");
    if (dlg.DoModal() != IDOK) return;
    // The inversion is undone on the way back: when inverted, shown[0] goes to entry 255 and
    // shown[255] to entry 0. A dialog ended without OK never gets here.
    for (int i = 0; i < 256; ++i) ProgramColourMap[std::size_t(m_bInverted ? 255 - i : i)] = shown[std::size_t(i)];
    m_pPlot->update();
}

void CHeatPlot::OnCopy(int id)
{
    // The same DrawData serves the screen and the vector outputs, so exports count afresh at the
    // plot's current size.
    const GraphPictureDraw draw = [this](QPainter& dc) { DrawData(dc); };
    switch (id) {
    case ID_GRAPH_COPY_METAFILE: CopyPictureToClipboard(m_pPlot, draw); break;
    case ID_GRAPH_COPY_TEXT: CopyTextToClipboard(QString::fromStdString(GetDataAsText())); break;
    case ID_GRAPH_SAVE_BITMAP: SaveWindowPng(GrabWindowWithBorder(m_pPlot)); break;
    case ID_GRAPH_SAVE_METAFILE: {
        // The picture file through the graphs' save dialog.
        if (const auto path = Host().ChooseSaveFile(PictureFileSpec()))
            WritePictureFile(m_pPlot, draw, QString::fromStdString(*path));
        break;
    }
    case ID_GRAPH_SAVE_TEXT: SaveGraphText("Save graph data", GetDataAsText()); break;
    // Any id not listed above copies the plot as a bitmap.
    default: QGuiApplication::clipboard()->setImage(GrabWindowWithBorder(m_pPlot)); break;
    }
}
