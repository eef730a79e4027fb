#include "kit/MenuFit.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

namespace {

// The program's style with menu rows no taller than a limit (0: as the style makes them).
class CRowLimitStyle : public QProxyStyle {
public:
    int m_Row = 0;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuItem && m_Row > 0) {
            const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            if (item && item->menuItemType != QStyleOptionMenuItem::Separator) s.setHeight(std::min(s.height(), m_Row));
        }
        return s;
    }
};

void Relayout(QMenu* menu)
{
    QEvent change(QEvent::StyleChange);
    QApplication::sendEvent(menu, &change);
}

void Fit(QMenu* menu, QMenuBar* bar, CRowLimitStyle* style)
{
    const QScreen* screen = bar->screen();
    if (!screen) return;
    const int room = screen->availableGeometry().bottom() - bar->mapToGlobal(QPoint(0, bar->height())).y();
    style->m_Row = 0;
    Relayout(menu);
    menu->sizeHint();   // lays the items out
    // The height of one column of the items as the style makes them (the menu's own size hint may
    // already be that of several columns): the rows, the separators and the frame.
    int rows = 0, row = 0, rest = 0;
    for (QAction* a : menu->actions()) {
        if (!a->isVisible()) continue;
        const int h = menu->actionGeometry(a).height();
        if (a->isSeparator()) {
            rest += h;
        } else {
            ++rows;
            row = std::max(row, h);
        }
    }
    if (rows == 0 || row == 0) return;
    const int frame = menu->style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, menu) +
                      menu->style()->pixelMetric(QStyle::PM_MenuVMargin, nullptr, menu);
    const QMargins m = menu->contentsMargins();
    rest += 2 * frame + m.top() + m.bottom();
    if (rest + rows * row <= room) return;
    // The rows share what the rest leaves, never below the height of their text.
    const int least = menu->fontMetrics().height() + 2;
    style->m_Row = std::max(least, (room - rest) / rows);
    Relayout(menu);
}

}   // namespace

void FitMenuBelowBar(QMenu* menu, QMenuBar* bar)
{
    auto* style = new CRowLimitStyle;
    style->setParent(menu);
    menu->setStyle(style);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, bar = QPointer<QMenuBar>(bar), style] {
        if (bar) Fit(menu, bar, style);
    });
}
