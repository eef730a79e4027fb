#include "kit/DoubleEdit.h"

#include <QDialog>
#include <QKeyEvent>

namespace {
std::function<QWidget*()>& ActiveViewGetter()
{
    static std::function<QWidget*()> getter;
    return getter;
}
} // namespace

CDoubleEdit::CDoubleEdit(const QBrush* brush, QWidget* parent) : CEditEnter(parent), m_pBrush(brush)
{
    ApplyColour();
}

void CDoubleEdit::SetActiveViewGetter(std::function<QWidget*()> getter) { ActiveViewGetter() = std::move(getter); }

void CDoubleEdit::SetColourOff(bool off)
{
    m_bColourOff = off;
    ApplyColour();
}

void CDoubleEdit::ApplyColour()
{
    QPalette pal = palette();
    pal.setBrush(QPalette::Base, !m_bColourOff && m_pBrush ? *m_pBrush : QPalette().brush(QPalette::Base));
    setPalette(pal);
}

bool CDoubleEdit::InDialog() const { return qobject_cast<const QDialog*>(window()) != nullptr; }

void CDoubleEdit::PostTab(bool backwards)
{
    const int id = GetDlgCtrlID();
    QMetaObject::invokeMethod(this, [this, backwards, id] { emit TabInEdit(backwards ? 1 : 0, id); }, Qt::QueuedConnection);
}

bool CDoubleEdit::event(QEvent* e)
{
    // Outside dialogs Tab is the parent's to handle, so it never moves the focus from here.
    if (e->type() == QEvent::KeyPress && !InDialog()) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            PostTab(k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return CEditEnter::event(e);
}

void CDoubleEdit::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !InDialog()) {
        PostTab(e->modifiers() & Qt::ShiftModifier);
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        if (const auto& getter = ActiveViewGetter())
            if (QWidget* view = getter()) view->setFocus(Qt::OtherFocusReason);
    }
    CEditEnter::keyPressEvent(e);
}

bool CDoubleEdit::OnKillFocus()
{
    const int id = GetDlgCtrlID();
    QMetaObject::invokeMethod(this, [this, id] { emit EditLostFocus(id); }, Qt::QueuedConnection);
    return true;
}
