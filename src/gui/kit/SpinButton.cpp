/*
 * Turns mouse presses on two arrows, and the Up and Down keys of the edit, into DeltaPos signals.
 * A press sets the direction, starts the hold clock, steps once and starts the repeat timer; each
 * timeout steps again by an amount taken from the time held. Release stops the timer and clears
 * the direction. An event filter on the edit brings in its key presses and its resizes, so the
 * spin stays at the right edge.
 */
#include "kit/SpinButton.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {
constexpr int kWidth = 16;
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 80;
}

CSpinButton::CSpinButton(QLineEdit* buddy) : QWidget(buddy), m_pBuddy(buddy)
{
    setFocusPolicy(Qt::NoFocus);
    // The spin is a child of the edit and would otherwise show its text cursor.
    setCursor(Qt::ArrowCursor);
    buddy->installEventFilter(this);
    // The wider right margin keeps the text from running under the arrows.
    QMargins m = buddy->textMargins();
    m.setRight(m.right() + kWidth);
    buddy->setTextMargins(m);
    connect(&m_Repeat, &QTimer::timeout, this, [this] {
        // The first timeout comes after 400 ms; from then on the timer runs every 80 ms.
        m_Repeat.setInterval(kRepeatMs);
        Step();
    });
    Reposition();
    show();
}

void CSpinButton::SetAccel(std::vector<Accel> accel)
{
    // An empty table is ignored and the one in force stays.
    if (!accel.empty()) m_Accel = std::move(accel);
}

QSize CSpinButton::sizeHint() const { return {kWidth, m_pBuddy->height()}; }

int CSpinButton::CurrentIncrement() const
{
    // Whole seconds are compared and the last matching entry wins, so the table must be in
    // ascending order of seconds. With the default table, 1.9 s held counts as 1 and steps by 1, 2
    // s steps by 5, and 5 s or more by 20.
    const qint64 held = m_Held.isValid() ? m_Held.elapsed() / 1000 : 0;
    int inc = 1;
    for (const Accel& a : m_Accel)
        if (held >= a.seconds) inc = a.increment;
    return inc;
}

void CSpinButton::Step()
{
    if (m_Direction != 0) emit DeltaPos(m_Direction * CurrentIncrement());
}

void CSpinButton::Reposition()
{
    const int frame = 1;
    setGeometry(m_pBuddy->width() - kWidth - frame, frame, kWidth, m_pBuddy->height() - 2 * frame);
}

void CSpinButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int h = height() / 2;
    // With an odd height the lower half takes the extra pixel.
    const QRect halves[2] = {QRect(0, 0, width(), h), QRect(0, h, width(), height() - h)};
    for (int i = 0; i < 2; ++i) {
        QStyleOptionButton bo;
        bo.initFrom(this);
        bo.rect = halves[i];
        const bool down = (i == 0 && m_Direction > 0) || (i == 1 && m_Direction < 0);
        bo.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &bo, &p, this);
        QStyleOption ao;
        ao.initFrom(this);
        ao.rect = halves[i].adjusted(3, 2, -3, -2);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &ao, &p, this);
    }
}

void CSpinButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    m_Direction = e->position().y() < height() / 2 ? 1 : -1;
    // The clock starts before the first step, so that step counts as held for 0 seconds.
    m_Held.start();
    update();
    Step();
    m_Repeat.start(kFirstRepeatMs);
}

void CSpinButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        emit RightButtonUp();
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    m_Repeat.stop();
    m_Held.invalidate();
    m_Direction = 0;
    update();
}

void CSpinButton::contextMenuEvent(QContextMenuEvent* e)
{
    // Taken here, so that it does not reach the edit the spin sits in.
    e->accept();
}

bool CSpinButton::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_pBuddy) {
        if (e->type() == QEvent::Resize) {
            Reposition();
        } else if (e->type() == QEvent::KeyPress && isEnabled()) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                // A key steps by one with no acceleration, however long it is held. Returning true
                // keeps the key from the edit itself.
                emit DeltaPos(key == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}
