#include "ChoiceWalk.h"

#include "MessageWatch.h"
#include "TypedValues.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <functional>

#include "kit/ExTooltipDialog.h"
#include "support/RadioCheck.h"
#include "support/ScriptedHost.h"

namespace {

// Lists longer than this are walked through their first items only.
constexpr int kMostItems = 50;
// A message said at this many steps in a row, by two controls or more, up to the last step and
// after it, marks a state the window cannot leave.
constexpr int kStuckRun = 3;

void Settle()
{
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

struct SStep {
    QPointer<QWidget> control;
    std::string what;   // "choosing 'Average' in 'Parameter'"
    std::function<void()> act;
};

bool InItemView(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p)) return true;
    return false;
}

bool Usable(const QWidget* w, const QWidget* window)
{
    return w && w->isVisibleTo(window) && w->isEnabledTo(window) && w->window() == window;
}

std::string Text(const QString& t)
{
    QString s = t;
    s.remove(QLatin1Char('&'));
    return s.simplified().toStdString();
}

// A combo box by its name, else its first item.
std::string ComboName(const QComboBox* c)
{
    const QString tip = c->toolTip().left(40);
    return Text(!c->objectName().isEmpty() ? c->objectName() : !tip.isEmpty() ? tip : c->itemText(0));
}

std::vector<SStep> Steps(QWidget* window)
{
    std::vector<SStep> steps;
    const auto click = [](QAbstractButton* b) {
        return [b = QPointer<QAbstractButton>(b)] {
            if (b && b->isVisible() && b->isEnabled())
                QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
        };
    };
    for (const radiocheck::SGroup& g : RadioGroups(window)) {
        QRadioButton* first = nullptr;
        for (QRadioButton* r : g.members) {
            if (r->isChecked() && !first) first = r;
            if (Usable(r, window)) steps.push_back({r, "choosing '" + radiocheck::Text(r) + "'", click(r)});
        }
        if (first) steps.push_back({first, "choosing '" + radiocheck::Text(first) + "' again", click(first)});
    }
    for (QComboBox* c : window->findChildren<QComboBox*>()) {
        if (!Usable(c, window) || c->isEditable() || InItemView(c, window) || c->count() < 2) continue;
        const int first = c->currentIndex();
        const auto choose = [c = QPointer<QComboBox>(c)](int i) {
            return [c, i] {
                if (!c || !c->isVisible() || !c->isEnabled() || i >= c->count()) return;
                c->setCurrentIndex(i);
                emit c->activated(i);
            };
        };
        for (int i = 0; i < std::min(c->count(), kMostItems); ++i)
            if (i != first)
                steps.push_back({c, "choosing '" + Text(c->itemText(i)) + "' in '" + ComboName(c) + "'", choose(i)});
        if (first >= 0)
            steps.push_back(
                {c, "choosing '" + Text(c->itemText(first)) + "' in '" + ComboName(c) + "' again", choose(first)});
    }
    for (QCheckBox* b : window->findChildren<QCheckBox*>()) {
        if (!Usable(b, window) || InItemView(b, window)) continue;
        const std::string name = "'" + Text(b->text().isEmpty() ? b->objectName() : b->text()) + "'";
        steps.push_back({b, (b->isChecked() ? "clearing " : "ticking ") + name, click(b)});
        steps.push_back({b, "putting " + name + " back", click(b)});
    }
    return steps;
}

}   // namespace

void WalkChoices(QWidget* window, const std::string& where, const CScriptedHost& host, SChoiceWalkFindings& findings)
{
    if (!findings.walked.insert(WindowKind(window, where)).second) return;
    const QPointer<QWidget> w(window);
    auto* dialog = qobject_cast<CExTooltipDialog*>(window);
    CMessageWatch watch;
    // What a step said: the last message it showed, or empty.
    const auto said = [&](std::size_t host0, int boxes0) -> std::string {
        if (watch.count != boxes0) return Text(watch.last);
        if (host.messages.size() != host0) return host.LastMessage();
        return {};
    };
    // The window's next reading of its boxes; what it said.
    const auto read = [&]() -> std::string {
        if (!dialog || !w || dialog->isHidden()) return {};
        const std::size_t host0 = host.messages.size();
        const int boxes0 = watch.count;
        dialog->UpdateData(true);
        Settle();
        return said(host0, boxes0);
    };
    // A window whose boxes do not read as it opens waits for the user's typing, not for a choice.
    if (!read().empty()) return;
    std::string message, began;   // the message said at every step of the run, and the step it began at
    std::set<const QWidget*> controls;
    int run = 0;
    for (const SStep& step : Steps(window)) {
        if (!w || !w->isVisible()) return;
        if (!step.control || !Usable(step.control, window)) continue;
        const std::size_t host0 = host.messages.size();
        const int boxes0 = watch.count;
        step.act();
        Settle();
        ++findings.choices;
        std::string now = said(host0, boxes0);
        if (const std::string again = read(); !again.empty()) now = again;
        if (now.empty()) {
            run = 0;
            continue;
        }
        if (run == 0 || now != message) {
            message = now;
            began = step.what;
            controls.clear();
            run = 0;
        }
        ++run;
        controls.insert(step.control);
    }
    // The choices are back as they were: a message said at every step since one of them, by two
    // controls or more, and still said by the window's reading of its boxes, is one nothing clears.
    if (!w || run < kStuckRun || controls.size() < 2) return;
    if (dialog && read() != message) return;
    findings.stuck.push_back(where + ": after " + began + ", every later action says '" + message +
                             "', also with its choices back as they were");
}
