/*
 * Draws the event channels as cells in ten rows of a hundred and turns mouse positions back into
 * channel numbers. CellRect supplies the cell geometry for sizing, painting and hit testing alike,
 * so these can't drift apart. The look of a cell and the response to clicks and hovering come from
 * callbacks, each of which may be unset. The two free functions make and fill a read-only line
 * about one channel.
 */
#include "events/edit/EventChanMapView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "doc/DataDoc.h"
#include "kit/EditEnter.h"

CEventChanMapView::CEventChanMapView(QWidget* parent) : QWidget(parent)
{
    // Without tracking, move events arrive only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    const QRect last = CellRect(kMaxEventChans - 1);
    setMinimumSize(last.right() + 30, last.bottom() + 2);   // 30 pixels beyond the last cell
    const char* rows[] = {"1-99", "100-199", "200-299", "300-399", "400-499", "500-599", "600-699", "700-799", "800-899", "900-999"};
    for (int r = 0; r < 10; ++r) {
        auto* check = new QCheckBox(QString::fromLatin1(rows[r]), this);
        check->move(0, r * (kRowHeight + kRowGap) - 2);
        connect(check, &QCheckBox::clicked, this, [this, r] {
            if (onRowClick) onRowClick(r);
        });
        m_RowChecks[std::size_t(r)] = check;
    }
}

QRect CEventChanMapView::CellRect(int chan)
{
    // Cells are placed by the displayed number, chan + 1. Channel 0 is shown as 1 and lies in row
    // 0, column 1; channel 99 is shown as 100 and starts row 1.
    const int row = (chan + 1) / 100, col = (chan + 1) % 100;
    return QRect(kLeft + col * kCellStep, row * (kRowHeight + kRowGap) + 1, kCellWidth, kRowHeight);
}

int CEventChanMapView::ChanAt(const QPoint& p)
{
    if (p.y() < 1 || p.x() < kLeft) return -1;
    const int row = (p.y() - 1) / (kRowHeight + kRowGap);
    if (row > 9) return -1;
    const int step = (p.x() - kLeft) / kCellStep;
    // The cell one step to the left is tried first, so it wins where it reaches past its step.
    // Column 0 of row 0 would be channel -1 and is rejected.
    for (int col = std::max(0, step - 1); col <= step && col < 100; ++col) {
        const int chan = row * 100 + col - 1;
        if (chan >= 0 && chan < kMaxEventChans && CellRect(chan).contains(p)) return chan;
    }
    return -1;
}

void CEventChanMapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (paintCell)
        for (int c = 0; c < kMaxEventChans; ++c) paintCell(p, c, CellRect(c));
    // Painted last, so that it lies on top of the cells.
    if (paintOverlay) paintOverlay(p);
}

void CEventChanMapView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    const int c = ChanAt(e->position().toPoint());
    if (c >= 0 && onClick) onClick(c);
}

void CEventChanMapView::mouseMoveEvent(QMouseEvent* e)
{
    if (onHover) onHover(ChanAt(e->position().toPoint()));
}

void CEventChanMapView::leaveEvent(QEvent*)
{
    // Reports -1, as for a point between cells, so the owner can clear its hover display.
    if (onHover) onHover(-1);
}

QHBoxLayout* MakeChanHoverRow(QWidget* parent, CEditEnter*& id, CEditEnter*& count, CEditEnter*& label)
{
    auto* row = new QHBoxLayout;
    id = new CEditEnter(parent);
    count = new CEditEnter(parent);
    label = new CEditEnter(parent);
    for (CEditEnter* e : {id, count, label}) e->setReadOnly(true);
    row->addWidget(new QLabel(QObject::tr("ID"), parent));
    row->addWidget(id);
    row->addWidget(new QLabel(QObject::tr("n"), parent));
    row->addWidget(count);
    row->addWidget(new QLabel(QObject::tr("Label"), parent));
    row->addWidget(label, 1);
    return row;
}

void ShowChanHover(const CDataDoc& doc, int chan, CEditEnter* id, CEditEnter* count, CEditEnter* label)
{
    // A negative channel blanks all three fields and never reaches the document; channel 41 is
    // shown as 42.
    id->setText(chan < 0 ? QString() : QString::number(chan + 1));
    count->setText(chan < 0 ? QString() : QString::number(doc.GetNumEvents(chan)));
    label->setText(chan < 0 ? QString() : QString::fromStdString(doc.GetEventChanName(chan)));
}
