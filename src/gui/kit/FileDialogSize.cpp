#include "kit/FileDialogSize.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeView>
#include <algorithm>

void SizeFileDialog(QFileDialog& dlg)
{
    const QFontMetrics fm(dlg.font());
    const int ch = fm.averageCharWidth();
    // Name 40 characters, size 10, type 16, date 20; the places list beside them.
    const int columns[] = {40 * ch, 10 * ch, 16 * ch, 20 * ch};
    int width = 24 * ch + 60;
    for (int c : columns) width += c + 12;
    dlg.resize(std::max(dlg.width(), width), std::max(dlg.height(), 28 * fm.height()));
    // The type list names its filters without their patterns (a list of every readable type is wider
    // than any screen); the chosen filter is still the whole filter.
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    // The widget-based dialog: its detail list gets those column widths.
    if (auto* list = dlg.findChild<QTreeView*>(QStringLiteral("treeView")))
        for (int c = 0; c < 4 && c < list->header()->count(); ++c) list->header()->resizeSection(c, columns[c] + 12);
}
