/*
 * Watches two boxes, remembers which one the user typed into last, and shows when their values
 * contradict each other. Exchange decides whether the pair is crossed and calls Mark; CheckInUse
 * later relies on that stored state and does not read the values again.
 */
#include "kit/LinkedLimits.h"

#include <QLineEdit>

#include "platform/Host.h"

CLinkedLimits::CLinkedLimits(QLineEdit* low, const QString& lowName, QLineEdit* high, const QString& highName,
                             const QString& rule, QObject* parent)
    : QObject(parent), m_Low{low, lowName, {}, {}}, m_High{high, highName, {}, {}}, m_Rule(rule)
{
    // Only the user's typing counts: a box the dialog fills is not "typed last".
    connect(low, &QLineEdit::textEdited, this, [this] { m_pLastTyped = m_Low.edit; });
    connect(high, &QLineEdit::textEdited, this, [this] { m_pLastTyped = m_High.edit; });
}

QLineEdit* CLinkedLimits::BoxToChange() const
{
    // Before any typing m_pLastTyped is null, and the upper box is chosen.
    return m_pLastTyped == m_High.edit ? m_Low.edit : m_High.edit;
}

QString CLinkedLimits::Message() const
{
    const SBox& change = BoxToChange() == m_Low.edit ? m_Low : m_High;
    const SBox& other = &change == &m_Low ? m_High : m_Low;
    // The arg call with several strings replaces all places in one pass, so a "%2" typed into a
    // box stays as typed.
    return tr("%1\n\nChange \"%2\", which reads %3, or \"%4\", which reads %5.")
        .arg(m_Rule, change.name, change.edit->text().trimmed(), other.name, other.edit->text().trimmed());
}

void CLinkedLimits::Mark(bool crossed)
{
    if (crossed == m_bCrossed) {
        if (crossed)   // the texts may have changed: the tips say what they read now
            for (SBox* b : {&m_Low, &m_High}) b->edit->setToolTip(Message());
        return;
    }
    m_bCrossed = crossed;
    for (SBox* b : {&m_Low, &m_High}) {
        if (crossed) {
            // Saved only on the change from in order to crossed. Saving again while crossed would
            // store the red palette and the warning tip as the originals, and clearing the mark
            // would then bring those back.
            b->tip = b->edit->toolTip();
            b->palette = b->edit->palette();
            QPalette p = b->palette;
            p.setColor(QPalette::Text, Qt::red);
            b->edit->setPalette(p);
            b->edit->setToolTip(Message());
        } else {
            b->edit->setPalette(b->palette);
            b->edit->setToolTip(b->tip);
        }
    }
}

bool CLinkedLimits::CheckInUse()
{
    if (!m_bCrossed) return true;
    QLineEdit* change = BoxToChange();
    Host().MessageBox(Message().toStdString(), MB_ICONEXCLAMATION);
    // Back to the dialog, in the box to change, ready for typing.
    change->window()->activateWindow();
    change->setFocus(Qt::OtherFocusReason);
    change->selectAll();
    return false;
}
