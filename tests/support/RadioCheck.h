#pragma once
// Exclusive choices of a window: every visible radio button belongs to an exclusive group of two or
// more (an exclusive button group, or the auto-exclusive buttons of one parent); each group shows
// exactly one checked, the one the window's stored value names (its data exchange shows the same);
// a click on a member leaves that member alone checked (unless the window says why it refuses the
// choice), and keeps it through the window's data exchange (saved to the window's members and shown
// again).
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kit/ExTooltipDialog.h"

namespace radiocheck {

struct SGroup {
    std::string name;   // the members' texts, "Poisson/Rank/Manual"
    std::vector<QRadioButton*> members;
    bool exclusive = true;
};

inline std::string Text(const QAbstractButton* b)
{
    QString t = b->text();
    t.remove(QLatin1Char('&'));
    return t.isEmpty() ? b->objectName().toStdString() : t.toStdString();
}

inline std::string Checked(const SGroup& g)
{
    std::string s;
    for (QRadioButton* r : g.members)
        if (r->isChecked()) s += (s.empty() ? "" : ", ") + Text(r);
    return s.empty() ? std::string("none") : s;
}

inline int CheckedCount(const SGroup& g)
{
    int n = 0;
    for (QRadioButton* r : g.members) n += r->isChecked() ? 1 : 0;
    return n;
}

}   // namespace radiocheck

// The window's visible radio buttons by the group that makes them exclusive.
inline std::vector<radiocheck::SGroup> RadioGroups(QWidget* window)
{
    using radiocheck::SGroup;
    std::map<const QObject*, SGroup> byKey;
    std::vector<const QObject*> order;
    for (QRadioButton* r : window->findChildren<QRadioButton*>()) {
        if (!r->isVisibleTo(window) || r->window() != window) continue;
        const QObject* key = r->group()           ? static_cast<const QObject*>(r->group())
                             : r->autoExclusive() ? static_cast<const QObject*>(r->parentWidget())
                                                  : static_cast<const QObject*>(r);
        if (!byKey.count(key)) order.push_back(key);
        SGroup& g = byKey[key];
        g.members.push_back(r);
        g.exclusive = r->group() ? r->group()->exclusive() : r->autoExclusive();
    }
    std::vector<SGroup> groups;
    for (const QObject* key : order) {
        SGroup g = byKey[key];
        for (QRadioButton* r : g.members) g.name += (g.name.empty() ? "" : "/") + radiocheck::Text(r);
        groups.push_back(g);
    }
    return groups;
}

// One line per fault of the window's exclusive choices. The members are clicked one by one (through
// the mouse's events, so that the window's own handlers run) and the first checked one is clicked
// again at the end. said counts the messages shown so far: a click the window refuses with a
// message is not a fault.
inline std::vector<std::string> RadioFaults(QWidget* window, const std::function<std::size_t()>& said = {})
{
    using namespace radiocheck;
    std::vector<std::string> faults;
    auto* dialog = qobject_cast<CExTooltipDialog*>(window);
    const std::string title = window->windowTitle().toStdString();
    const auto fault = [&](const SGroup& g, const std::string& what) {
        faults.push_back(title + ": choice " + g.name + " " + what);
    };
    for (const SGroup& g : RadioGroups(window)) {
        if (!g.exclusive || g.members.size() < 2) {
            fault(g, g.members.size() < 2 ? "is a radio button of its own: nothing makes it exclusive"
                                          : "is not exclusive");
            continue;
        }
        if (CheckedCount(g) != 1) {
            fault(g, "shows " + Checked(g) + " checked at opening");
            continue;
        }
        QRadioButton* first = nullptr;
        for (QRadioButton* r : g.members)
            if (r->isChecked()) first = r;
        // The stored value shows the same choice.
        if (dialog) {
            dialog->UpdateData(false);
            if (!first->isChecked() || CheckedCount(g) != 1)
                fault(g, "shows " + Text(first) + " at opening but its stored value shows " + Checked(g));
        }
        for (QRadioButton* r : g.members) {
            if (!r->isVisibleTo(window) || !r->isEnabledTo(window)) continue;
            const std::size_t before = said ? said() : 0;
            QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(4, r->height() / 2));
            QApplication::processEvents();
            if (said && said() != before && CheckedCount(g) == 1) continue;   // refused, and said why
            if (!r->isChecked() || CheckedCount(g) != 1) {
                fault(g, "shows " + Checked(g) + " after a click on " + Text(r));
                continue;
            }
            if (dialog && dialog->UpdateData(true)) {
                dialog->UpdateData(false);
                if (!r->isChecked() || CheckedCount(g) != 1)
                    fault(g, "shows " + Checked(g) + " once " + Text(r) + " was clicked and stored");
            }
        }
        if (first->isVisibleTo(window) && first->isEnabledTo(window)) {
            QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(4, first->height() / 2));
            QApplication::processEvents();
        }
    }
    return faults;
}
