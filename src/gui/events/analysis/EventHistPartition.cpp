/*
 * Places vertical cursors in the owner histogram's graph and uses their positions as boundaries
 * for colouring events, which can then be split into channels by colour. The graph holds the
 * cursors themselves, while this window keeps a count that must change with every addition or
 * removal, and a selection held in the spin box. Changes of selection end in ShowSelected, which
 * recolours the cursors and refills the position box. Colouring comes before partitioning, because
 * the split works from event colours and not from the cursors.
 */
#include "events/analysis/EventHistPartition.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/EventCollation.h"
#include "events/analysis/EventColourPartition.h"
#include "events/analysis/EventHist.h"
#include "events/analysis/EventHistCalc.h"
#include "graphs/HistCursorsCurves.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/MessageBox.h"
#include "view/Skelmora.h"

namespace {
// COLORREF keeps red in the low byte and blue in the high one, so 0xFF0000 is blue and 0x0000FF is
// red.
constexpr COLORREF kPartitionBlue = 0xFF0000, kPartitionRed = 0x0000FF;
}   // namespace

CEventHistPartition::CEventHistPartition(CEventHist* owner) : CExTooltipDialog(owner), m_pOwner(owner)
{
    setWindowTitle(tr("Partition Histogram"));
    setWindowFlag(Qt::Window);
    auto* grid = new QGridLayout(this);
    m_pAdd = new QPushButton(tr("Add "), this);
    m_pDel = new QPushButton(tr("Del"), this);
    m_pSelector = new QSpinBox(this);
    m_pSelector->setRange(0, 0);
    m_pPosition = new CEditEnter(this);
    m_pColour = new QPushButton(tr("Colour"), this);
    m_pPartition = new QPushButton(tr("Partition"), this);
    auto* close = new QPushButton(tr("Close"), this);
    grid->addWidget(m_pAdd, 0, 0);
    grid->addWidget(m_pDel, 0, 1);
    grid->addWidget(new QLabel(tr("Cursor ID"), this), 1, 0);
    grid->addWidget(m_pSelector, 1, 1);
    grid->addWidget(new QLabel(tr("Cursor position"), this), 2, 0);
    grid->addWidget(m_pPosition, 2, 1);
    grid->addWidget(m_pColour, 3, 0);
    grid->addWidget(m_pPartition, 3, 1);
    grid->addWidget(close, 4, 1);
    connect(m_pAdd, &QPushButton::clicked, this, &CEventHistPartition::OnAdd);
    connect(m_pDel, &QPushButton::clicked, this, &CEventHistPartition::OnDelete);
    // The spin box counts from 1 and keeps 0 for no selection, so 3 selects cursor index 2 and 0
    // gives -1.
    connect(m_pSelector, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) { SelectCursor(v - 1); });
    connect(m_pPosition, &QLineEdit::editingFinished, this, &CEventHistPartition::OnMove);
    connect(m_pColour, &QPushButton::clicked, this, &CEventHistPartition::OnColour);
    connect(m_pPartition, &QPushButton::clicked, this, &CEventHistPartition::OnPartition);
    connect(close, &QPushButton::clicked, this, &CEventHistPartition::reject);
}

bool CEventHistPartition::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pAdd, tr("Add a cursor demarcating a partition boundary"));
    AddToolTip(m_pDel, tr("Delete the selected cursor (red in histogram). Delete all if none selected (all blue in "
                          "histogram)"));
    AddToolTip(m_pSelector, tr("Select a cursor (red in histogram). 0 means none selected (all blue in histogram)"));
    AddToolTip(m_pPosition, tr("The position of the selected (red) cursor in terms of the X axis scale"));
    AddToolTip(m_pColour, tr("Set event colours to reflect specified parameter values relative to cursor boundaries"));
    AddToolTip(m_pPartition, tr("Partition different coloured events into different event channels"));
    // The graph may already hold cursors, so the count starts from it. Widening the range leaves
    // the selector at 0 and emits no valueChanged, hence the explicit ShowSelected.
    m_nCursors = m_pOwner->Graph()->GetNumVertCursors();
    m_pSelector->setRange(0, m_nCursors);
    ShowSelected();
    return true;
}

void CEventHistPartition::reject()
{
    // The owner removes the cursors and destroys this window.
    QMetaObject::invokeMethod(
        m_pOwner, [o = m_pOwner] { o->OnPartition(); }, Qt::QueuedConnection);
}

int CEventHistPartition::Selected() const
{
    return m_pSelector->value() - 1;
}

void CEventHistPartition::ShowSelected()
{
    CHistCursorsCurves* g = m_pOwner->Graph();
    // Turning every cursor blue first leaves at most one red, whichever was selected before.
    g->SetAllVertCursorsColour(kPartitionBlue);
    const int s = Selected();
    if (s >= 0 && s < g->GetNumVertCursors()) {
        m_CursorPos = g->GetVertCursorPos(s);
        g->SetVertCursorColour(s, kPartitionRed);
    } else {
        m_CursorPos = 0.0;
    }
    m_pPosition->setText(QString::number(m_CursorPos, 'g', 8));
    m_pPosition->setEnabled(s >= 0);
    g->update();
}

void CEventHistPartition::SelectCursor(int i)
{
    // When the spin box itself triggered the call, its value already matches. Otherwise it is set
    // with signals blocked, so valueChanged does not re-enter this method.
    if (m_pSelector->value() != i + 1) {
        const QSignalBlocker block(m_pSelector);
        m_pSelector->setValue(i + 1);
    }
    // Runs even if the number is unchanged, since after a deletion the same index can refer to a
    // different cursor.
    ShowSelected();
}

void CEventHistPartition::OnAdd()
{
    CHistCursorsCurves* g = m_pOwner->Graph();
    // The new cursor starts mid-axis: with limits 0 and 80 it lands at 40.
    g->AddVertCursor(g->GetXMin() + (g->GetXMax() - g->GetXMin()) / 2.0, kPartitionBlue, 0, 1, true);
    ++m_nCursors;
    // The range has to grow before the selection, or the spin box would clamp the new number to
    // the old maximum.
    m_pSelector->setRange(0, m_nCursors);
    SelectCursor(m_nCursors - 1);
}

void CEventHistPartition::OnDelete()
{
    CHistCursorsCurves* g = m_pOwner->Graph();
    const int s = Selected();
    // With no valid selection, Del clears all the cursors.
    if (s < 0 || s >= g->GetNumVertCursors()) {
        ResetCursors();
        return;
    }
    g->RemoveVertCursor(s);
    --m_nCursors;
    m_pSelector->setRange(0, m_nCursors);
    // Keeps the same index where possible, else falls back to the last cursor. Deleting index 2 of
    // three selects index 1; deleting the only one gives min(0, -1) = -1, no selection.
    SelectCursor(std::min(s, m_nCursors - 1));
}

void CEventHistPartition::ResetCursors()
{
    m_pOwner->Graph()->RemoveAllVertCursors();
    m_nCursors = 0;
    m_pSelector->setRange(0, 0);
    SelectCursor(-1);
}

void CEventHistPartition::OnMove()
{
    bool ok = false;
    const double v = m_pPosition->text().toDouble(&ok);
    const int s = Selected();
    // Text that is not a number leaves the cursor where it was.
    if (!ok || s < 0 || s >= m_pOwner->Graph()->GetNumVertCursors()) return;
    m_CursorPos = v;
    m_pOwner->Graph()->SetVertCursorPos(s, v);
    m_pOwner->Graph()->update();
}

// Returns the boundaries in the measure's own units and in cursor index order, without sorting. On
// a log10 axis a cursor at 2 becomes 100.
std::vector<double> CEventHistPartition::Boundaries() const
{
    CHistCursorsCurves* g = m_pOwner->Graph();
    std::vector<double> b;
    for (int i = 0; i < g->GetNumVertCursors(); ++i) {
        const double p = g->GetVertCursorPos(i);
        b.push_back(m_pOwner->m_bLogData ? std::pow(10.0, p) : p);
    }
    return b;
}

void CEventHistPartition::OnColour()
{
    auto* view = dynamic_cast<CSkelmora*>(m_pOwner->GetView());
    CDataDoc* doc = m_pOwner->GetDoc();
    if (!view || !doc) {
        AfxMessageBox(tr("No data displayed."), MB_ICONEXCLAMATION);
        return;
    }
    // An empty list stops here, before any event colour or history entry is touched.
    const std::vector<double> bounds = Boundaries();
    if (bounds.empty()) {
        AfxMessageBox(tr("There are no cursors in the histogram on which to partition. Add cursors."),
                      MB_ICONEXCLAMATION);
        return;
    }
    const CEventBlock& block = m_pOwner->GetEventBlock();
    const int chan = m_pOwner->GetEvChan1();
    std::vector<float> values;
    // Values are collated afresh from the owner's current measure and event block, on the linear
    // scale that Boundaries converts back to.
    CollateEventData(m_pOwner->m_nParam, block, values);
    ColourEventsByBoundaries(*doc->GetEventChan(chan), block, values, bounds);
    view->UpdateEventWindows();
    doc->UpdateAllViews();
    // Only two-channel measures have a second channel to record; -1 stands for none.
    const int chan2 = IsEvParamTwoChan(m_pOwner->m_nParam) ? m_pOwner->GetEvChan2() : -1;
    doc->AppendHistory(MakeLogStartText() + EventPartitionHistory(chan, m_pOwner->m_nParam, chan2, bounds));
}

// Reads no cursor positions, so moving a cursor after OnColour has no effect on the split until
// the events are coloured again.
void CEventHistPartition::OnPartition()
{
    CDataDoc* doc = m_pOwner->GetDoc();
    if (!m_pOwner->GetView() || !doc) {
        AfxMessageBox(tr("No data displayed."), MB_ICONEXCLAMATION);
        return;
    }
    PartitionEventChanByColour(*doc, m_pOwner->GetEvChan1(), this);
}
