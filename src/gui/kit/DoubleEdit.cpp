#include "kit/DoubleEdit.h"

#include <QDialog>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>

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
    // A text set from outside shows from its start while the user is not typing in the edit.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!hasFocus()) setCursorPosition(0);
    });
}

int CDoubleEdit::WidthFor(const QString& text) const
{
    const QFontMetrics fm(font());
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QMargins tm = textMargins();
    // The line edit's own text margin (2 pixels each side) and the cursor's pixel.
    const int inner = fm.horizontalAdvance(text) + 2 * 2 + tm.left() + tm.right() + 1;
    return style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(inner, fm.height()), this).width();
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
    setCursorPosition(0);
    const int id = GetDlgCtrlID();
    // Taken once the focus has settled: an edit the user is back in by then (a click out and back,
    // a busy program) is read when it is next left, not while its new text is being typed.
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            if (!hasFocus()) emit EditLostFocus(id);
        },
        Qt::QueuedConnection);
    return true;
}
