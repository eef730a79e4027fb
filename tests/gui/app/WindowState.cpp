#include "WindowState.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QStringList>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <algorithm>

#include "DrawnChecks.h"
#include "ShellDriver.h"
#include "kit/DrawnRecord.h"
#include "kit/EventChanEdit.h"
#include "kit/TraceEdit.h"

namespace window_state {

std::string Place(const QWidget* w, const QWidget* window)
{
    QStringList parts;
    for (const QWidget* p = w; p && p != window; p = p->parentWidget()) {
        QString part = QString::fromLatin1(p->metaObject()->className());
        // Its index among its parent's children of its class (a named one among those of its name, and
        // only when it shares its name, as the axes of a view do).
        const bool named = !p->objectName().isEmpty();
        int index = 0, alike = 0;
        if (const QObject* parent = p->parent())
            for (const QObject* sibling : parent->children())
                if (sibling->metaObject() == p->metaObject() && (!named || sibling->objectName() == p->objectName())) {
                    if (sibling == p) index = alike;
                    ++alike;
                }
        if (named) part += QLatin1Char('#') + p->objectName();
        if ((!named && p->parent()) || alike > 1) part += QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
        parts.prepend(part);
    }
    return parts.join(QLatin1Char('/')).toStdString();
}

QString Number(double v)
{
    return QString::number(v, 'g', 9);
}

std::string Drawn(const SDrawnRecord& r, const CDataDoc* active)
{
    QStringList parts;
    for (const SDrawnAxis& a : r.axes) {
        QStringList labels;
        for (const SDrawnAxis::SLabel& l : a.labels) labels << l.text;
        parts << QStringLiteral("axis %1 %2..%3 [%4]")
                     .arg(a.name, Number(a.min), Number(a.max), labels.join(QLatin1Char(',')));
    }
    for (const SDrawnLine& l : r.lines) parts << QStringLiteral("line %1 at %2").arg(l.name, Number(l.value));
    for (const QString& s : r.series) parts << QStringLiteral("series ") + s;
    if (r.source)
        parts << (r.source == active ? QStringLiteral("from the active recording")
                                     : QStringLiteral("from another recording"));
    return parts.join(QStringLiteral("; ")).toStdString();
}

QString SettingOf(const QWidget* w)
{
    if (qobject_cast<const CEventChanEdit*>(w) || qobject_cast<const CTraceEdit*>(w))
        return QStringLiteral("text:") + qobject_cast<const QLineEdit*>(w)->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable())
        return QStringLiteral("check:") + (b->isChecked() ? QLatin1Char('1') : QLatin1Char('0'));
    if (auto* g = qobject_cast<const QGroupBox*>(w); g && g->isCheckable())
        return QStringLiteral("check:") + (g->isChecked() ? QLatin1Char('1') : QLatin1Char('0'));
    if (auto* c = qobject_cast<const QComboBox*>(w)) return QStringLiteral("choice:") + c->currentText();
    return {};
}

void MakeSetting(QWidget* w, const QString& setting)
{
    const QString value = setting.section(QLatin1Char(':'), 1);
    if (setting.startsWith(QLatin1String("text:"))) {
        QWidget* window = w->window();
        const bool focused = QTest::qWaitFor(
            [&] {
                if (!window->isActiveWindow()) window->activateWindow();
                w->setFocus(Qt::TabFocusReason);
                return w->hasFocus();
            },
            5000);
        if (!focused) return;
        qobject_cast<QLineEdit*>(w)->selectAll();
        QTest::keyClick(w, Qt::Key_Delete);
        QTest::keyClicks(w, value);
        QTest::keyClick(w, Qt::Key_Tab);
    } else if (setting.startsWith(QLatin1String("check:"))) {
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->click();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setChecked(value == QLatin1String("1"));
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        const int i = c->findText(value);
        if (i < 0) return;
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    CShellDriver::Settle();
}

SState StateOf(QWidget* window, const CDataDoc* active)
{
    window->grab();
    SState state;
    auto& s = state.shown;
    s["title"] = window->windowTitle().toStdString();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->window() != window) continue;
        if (w->isEnabled())
            if (const QString setting = SettingOf(w); !setting.isNull()) state.settings[Place(w, window)] = setting;
        QString what;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty()) continue;   // an empty label shows nothing, shown or not
            what = l->text();
        } else if (auto* e = qobject_cast<QLineEdit*>(w))
            what = e->text() + (e->isReadOnly() ? QStringLiteral(" (read only)") : QString());
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            what = b->text() +
                   (b->isCheckable() ? (b->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]")) : QString());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            what = g->title() +
                   (g->isCheckable() ? (g->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]")) : QString());
        else if (auto* c = qobject_cast<QComboBox*>(w)) {
            QStringList items;
            for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
            what = items.join(QLatin1Char('|')) + QStringLiteral(" chosen: ") + c->currentText();
        } else if (auto* spin = qobject_cast<QSpinBox*>(w))
            what = spin->text() + QStringLiteral(" in %1..%2").arg(spin->minimum()).arg(spin->maximum());
        else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w))
            what = dspin->text() + QStringLiteral(" in %1..%2").arg(Number(dspin->minimum()), Number(dspin->maximum()));
        else if (auto* box = qobject_cast<QAbstractSpinBox*>(w))
            what = box->text();
        else if (auto* slider = qobject_cast<QAbstractSlider*>(w); slider && !qobject_cast<QScrollBar*>(w))
            what = QStringLiteral("%1 in %2..%3").arg(slider->value()).arg(slider->minimum()).arg(slider->maximum());
        else if (auto* t = qobject_cast<QTabBar*>(w)) {
            QStringList tabs;
            for (int i = 0; i < t->count(); ++i) tabs << t->tabText(i);
            what = tabs.join(QLatin1Char('|')) + QStringLiteral(" chosen: ") + QString::number(t->currentIndex());
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            what = p->toPlainText();
            state.logs.insert(Place(w, window));
        } else if (auto* x = qobject_cast<QTextEdit*>(w)) {
            what = x->toPlainText();
            state.logs.insert(Place(w, window));
        } else if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
            const QAbstractItemModel* m = v->model();
            QStringList cells;
            for (int c = 0; c < std::min(m->columnCount(), 20); ++c)
                cells << m->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < std::min(m->rowCount(), 200); ++r)
                for (int c = 0; c < std::min(m->columnCount(), 20); ++c) cells << m->index(r, c).data().toString();
            what = QStringLiteral("%1 rows: ").arg(m->rowCount()) + cells.join(QLatin1Char('|'));
        }
        const SDrawnRecord* record = DrawnRecord(w);
        if (what.isNull() && !record) continue;
        std::string shown = what.toStdString() + (w->isEnabled() ? "" : " (greyed)");
        if (record) shown += (shown.empty() ? "" : "; ") + Drawn(*record, active);
        s[Place(w, window)] = shown;
    }
    return state;
}

std::string Short(const std::string& text)
{
    return text.size() > 160 ? text.substr(0, 157) + "..." : text;
}

}   // namespace window_state
