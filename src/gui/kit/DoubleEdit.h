#pragma once
// CDoubleEdit: a plain edit of the trace view and the graph windows that tells its parent when the
// focus leaves it (EditLostFocus) and when Tab is pressed in it (TabInEdit, backwards with Shift).
// Inside a dialog, Tab and Enter move the focus as usual and only EditLostFocus is reported.
// Escape hands the focus to the active view. An optional brush colours its background.
#include <QBrush>
#include <functional>

#include "kit/EditEnter.h"

class CDoubleEdit : public CEditEnter {
    Q_OBJECT
public:
    // brush (not owned, may be null): the background while colouring is on.
    explicit CDoubleEdit(const QBrush* brush = nullptr, QWidget* parent = nullptr);

    void SetColourOff(bool off);
    // The width the edit needs to show text whole, frame and margins included (the style's own
    // measure, as its size hint uses). Owners size the edit to the widest text it holds; a text
    // still too wide shows its start, never its end only (the minus sign and leading digits stay).
    int WidthFor(const QString& text) const;
    bool IsColourOff() const { return m_bColourOff; }

    // Where Escape sends the focus: the active view, as the application tells it.
    static void SetActiveViewGetter(std::function<QWidget*()> getter);

signals:
    // Queued, like the messages they stand for.
    void EditLostFocus(int id);
    void TabInEdit(int backwards, int id);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool OnKillFocus() override;

private:
    bool InDialog() const;
    void PostTab(bool backwards);
    void ApplyColour();

    const QBrush* m_pBrush;
    bool m_bColourOff = false;
};
