/*
 * Shows a histogram of error counts with one draggable vertical cursor and keeps the cursor's
 * position as the chosen error. The count array, its length and the starting error are public
 * members that must be set before OnInitDialog runs, since the axis ranges, the first feed and the
 * cursor all derive from them. The array is only pointed to, so it must outlive the dialog's use
 * of it. After that the graph drives the work: its signals ask for bins again through FeedCounts,
 * report cursor drags and report the mouse position.
 */
#include "events/detect/TemplateErrorHist.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "graphs/HistWithCursors.h"
#include "platform/Host.h"

CTemplateErrorHist::CTemplateErrorHist(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Template Error Histogram"));
    auto* layout = new QVBoxLayout(this);
    m_pGraph = new CHistWithCursors(this);
    m_pGraph->setMinimumSize(400, 260);
    layout->addWidget(m_pGraph, 1);
    auto* row = new QHBoxLayout;
    m_pAutoY = new QCheckBox(tr("Auto scl  Y"), this);
    m_pGrid = new QCheckBox(tr("Grid"), this);
    m_pCopy = new QPushButton(tr("Copy graph"), this);
    m_pList = new QPushButton(tr("List"), this);
    row->addWidget(m_pAutoY);
    row->addWidget(m_pGrid);
    row->addWidget(m_pCopy);
    row->addWidget(m_pList);
    layout->addLayout(row);
    auto* edits = new QHBoxLayout;
    m_pCursorEdit = new QLineEdit(this);
    m_pCursorEdit->setReadOnly(true);
    m_pMouseEdit = new QLineEdit(this);
    m_pMouseEdit->setReadOnly(true);
    edits->addWidget(new QLabel(tr("Error at cursor (drag to set)"), this));
    edits->addWidget(m_pCursorEdit);
    edits->addWidget(new QLabel(tr("Error at mouse"), this));
    edits->addWidget(m_pMouseEdit);
    m_pClose = new QPushButton(tr("Close"), this);
    m_pClose->setDefault(true);
    edits->addWidget(m_pClose);
    layout->addLayout(edits);
    AddToolTip(m_pAutoY, tr("Autoscale Y axis."));
    AddToolTip(m_pGrid, tr("Show grid on display."));
    AddToolTip(m_pCursorEdit, tr("Shows position of draggable error cursor in the histogram. Allowed error will be "
                                 "set to this value when dialog dismissed."));
    AddToolTip(m_pList, tr("List bin counts as text."));
    AddToolTip(m_pCopy, tr("Copy bitmap image of display to clipboard."));
    AddToolTip(m_pClose, tr("Close dialog."));
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pAutoY, &QCheckBox::clicked, this, [this](bool on) { m_pGraph->SetAutoScaleY(on ? 1 : 0); });
    connect(m_pGrid, &QCheckBox::clicked, this, [this](bool on) { m_pGraph->ShowGrid(on ? 1 : 0); });
    connect(m_pCopy, &QPushButton::clicked, this, [this] { m_pGraph->CopyBitmapToClipboard(); });
    connect(m_pList, &QPushButton::clicked, this,
            [this] { Host().ShowReport("Template error histogram", ListText()); });
    // The result is stored during the drag, not on Close, so it stays changed however the dialog
    // is dismissed. The cursor count is checked because the cursor is added only near the end of
    // OnInitDialog.
    connect(m_pGraph, &CHistWithCursors::HistLineDragged, this, [this](int) {
        if (m_pGraph->GetNumVertCursors() == 0) return;
        m_fCursorError = float(m_pGraph->GetVertCursorPos(0));
        m_pCursorEdit->setText(QString::number(double(m_fCursorError)));
    });
    // The returned count is dropped here: a later feed replaces the bins but leaves the y maximum
    // as it was.
    connect(m_pGraph, &CHist::FeedHistogram, this, [this] { FeedCounts(); });
    connect(m_pGraph, &CGraph::GraphMousePos, this, [this](CGraph*, CPoint p) {
        m_pMouseEdit->setText(QString::number(m_pGraph->ClientToData(p).first, 'f', 3));
    });
    connect(m_pGraph, &CGraph::GraphMouseLeave, this, [this](CGraph*) { m_pMouseEdit->clear(); });
}

CTemplateErrorHist::~CTemplateErrorHist() = default;

bool CTemplateErrorHist::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    m_pGraph->ShowGrid(1);
    m_pAutoY->setChecked(false);
    m_pGrid->setChecked(true);
    m_pGraph->SetAutoScaleY(0);
    m_pGraph->SetAutoScaleX(0, 0);
    m_pGraph->SetXLabel(QStringLiteral("Error"));
    m_pGraph->SetYLabel(QStringLiteral("count"));
    m_pGraph->SetXMin(0.0);
    m_pGraph->LockXMin(1);
    // The first x maximum may pass the counts that exist; only later changes are held within them.
    m_pGraph->SetXMax(2.5 * double(m_fCursorError));
    // Kept at 1 or more so that an empty histogram still has an x range of some width.
    m_pGraph->SetXUpperBound(double(std::max(1, m_nCounts)));
    const int k = FeedCounts();
    // The y range fits only the bins in view: with an allowed error of 8 the x maximum is 20, so a
    // taller count in bin 30 is not considered. With no counts k is 0, the null array is not read
    // and the maximum becomes 1.
    int top = 0;
    for (int i = 0; i < k; ++i) top = std::max(top, m_pCounts[i]);
    m_pGraph->SetYMax(std::max(1, top));
    m_pGraph->AddVertCursor(m_fCursorError, 255, 0, 1, true);
    m_pCursorEdit->setText(QString::number(double(m_fCursorError)));
    return true;
}

int CTemplateErrorHist::FeedCounts()
{
    // One bin per error unit across the x range, as the counts are binned: the counts that exist, then
    // empty bins up to an x maximum beyond them (the first one, 2.5 times a large allowed error), so
    // that each bar stands over its own errors on the axis.
    constexpr double kMostBins = 100000.0;
    const double xmax = m_pGraph->GetXMax();
    // Clamped while still a double, as converting a value beyond the range of int is undefined;
    // the limit also bounds the allocation below.
    const int bins = int(std::clamp(std::round(xmax), 0.0, kMostBins));
    // With 500 counts and an x maximum of 750, k is 500 and the last 250 bins stay zero. A null
    // array gives k = 0.
    const int k = std::min(bins, m_pCounts ? m_nCounts : 0);
    std::vector<float> counts(static_cast<std::size_t>(bins), 0.0f);
    for (int i = 0; i < k; ++i) counts[std::size_t(i)] = float(m_pCounts[i]);
    m_pGraph->SetCounts(counts);
    m_nFed = k;
    return k;
}

std::string CTemplateErrorHist::ListText() const
{
    std::string text;
    // Lists all the counts, whatever x range the graph shows; a null array gives an empty text.
    for (int i = 0; i < m_nCounts && m_pCounts; ++i) text += StrFormat("%3d\t%d\r\n", i, m_pCounts[i]);
    return text;
}
