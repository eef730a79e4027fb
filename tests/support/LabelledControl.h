#pragma once
// The control a form shows right of a label: looked up by the label's text in any grid layout of a
// window, so that a test finds a field by what the user reads.
#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QString>
#include <QWidget>

// The widget in the cell right of the label reading text (null when there is none).
inline QWidget* ControlBeside(QWidget* window, const QString& text)
{
    for (QGridLayout* grid : window->findChildren<QGridLayout*>()) {
        for (int i = 0; i < grid->count(); ++i) {
            auto* label = qobject_cast<QLabel*>(grid->itemAt(i)->widget());
            if (!label || label->text() != text) continue;
            int row = 0, col = 0, rows = 0, cols = 0;
            grid->getItemPosition(i, &row, &col, &rows, &cols);
            QLayoutItem* item = grid->itemAtPosition(row, col + cols);
            return item ? item->widget() : nullptr;
        }
    }
    return nullptr;
}
