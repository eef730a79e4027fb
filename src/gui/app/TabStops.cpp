#include "app/TabStops.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>

void TabStops::Apply(QPlainTextEdit* edit, int width)
{
    if (!edit) return;
    const QFontMetricsF fm(edit->font());
    edit->setTabStopDistance(width * fm.averageCharWidth() / 4.0);
    edit->viewport()->update();
}
