#include "DrawnChecks.h"

#include <QLocale>
#include <QRegularExpression>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>

#include "TypedValues.h"
#include "kit/DrawnRecord.h"

namespace {

std::string GraphName(const QWidget* w)
{
    return std::string(w->metaObject()->className()) +
           (w->objectName().isEmpty() ? std::string() : " '" + w->objectName().toStdString() + "'");
}

// The significant digits of a number's text: its mantissa without sign, point, leading and trailing
// zeros.
int Significant(const QString& text)
{
    QString m = text.trimmed().section(QRegularExpression(QStringLiteral("[eE]")), 0, 0);
    m.remove(QLatin1Char('-')).remove(QLatin1Char('+')).remove(QLatin1Char('.'));
    while (m.startsWith(QLatin1Char('0'))) m.remove(0, 1);
    while (m.endsWith(QLatin1Char('0'))) m.chop(1);
    return int(m.size());
}

}   // namespace

std::vector<std::pair<const QWidget*, const SDrawnRecord*>> DrawnIn(QWidget* window)
{
    std::vector<std::pair<const QWidget*, const SDrawnRecord*>> found;
    for (const QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window->window() && w->isVisibleTo(window))
            if (const SDrawnRecord* r = DrawnRecord(w)) found.emplace_back(w, r);
    return found;
}

std::vector<SDrawnItem> DrawnItems(QWidget* window)
{
    std::vector<SDrawnItem> items;
    for (const auto& [w, r] : DrawnIn(window)) {
        const std::string graph = GraphName(w) + ": ";
        for (const SDrawnAxis& a : r->axes) {
            std::vector<const QWidget*> boxes;
            for (const SDrawnAxis::SLabel& l : a.labels)
                if (l.box) boxes.push_back(l.box);
            items.push_back({w, graph + a.name.toStdString() + " axis from", a.min, boxes});
            items.push_back({w, graph + a.name.toStdString() + " axis to", a.max, boxes});
        }
        for (const SDrawnLine& l : r->lines) items.push_back({w, graph + l.name.toStdString(), l.value, {}});
    }
    return items;
}

std::string LabelFormatFault(const QString& text)
{
    double v = 0;
    if (!TextNumber(text, &v)) return {};
    const QString t = text.trimmed();
    static const QRegularExpression zero(QStringLiteral("^-0*\\.?0*([eE][-+]?\\d+)?$"));
    if (zero.match(t).hasMatch()) return "a negative zero";
    if (!NoisyNumbers(t).empty()) return "a float's noise digits";
    // More significant digits than the shortest text of the float nearest to it: the digits of a
    // float's binary form written out, not of a value.
    char shortest[32];
    const std::to_chars_result r = std::to_chars(shortest, shortest + sizeof shortest, float(v));
    const int floatDigits = Significant(QString::fromLatin1(shortest, int(r.ptr - shortest)));
    if (Significant(t) > std::max(floatDigits, 1))
        return "more digits than the float it stands for (" + std::to_string(Significant(t)) + " for " +
               std::string(shortest, r.ptr) + ")";
    return {};
}

std::vector<std::string> DrawnLabelFaults(QWidget* window)
{
    std::vector<std::string> faults;
    for (const auto& [w, r] : DrawnIn(window))
        for (const SDrawnAxis& a : r->axes)
            for (const SDrawnAxis::SLabel& l : a.labels) {
                const std::string where =
                    GraphName(w) + ": " + a.name.toStdString() + " axis label \"" + l.text.toStdString() + "\"";
                if (const std::string f = LabelFormatFault(l.text); !f.empty()) faults.push_back(where + " shows " + f);
                if (!l.whole) faults.push_back(where + " is cut");
            }
    return faults;
}

bool DrawnValueShows(double value, const QString& text)
{
    double v = 0;
    if (!TextNumber(text, &v)) return false;
    // To the digits the text shows (0.625 shows as "0.62" at two decimals).
    const double tolerance = 0.5 * std::pow(10.0, -TextDecimals(text)) * (1 + 1e-9) + 1e-12 * std::abs(v);
    return std::abs(value - v) <= tolerance;
}

std::vector<SDrawnItem> DrawnAt(const std::vector<SDrawnItem>& drawn, const QWidget* box, const QString& boxText)
{
    double v = 0;
    // A zero is where many things start: no sign of a link between the box and what is drawn.
    if (!TextNumber(boxText, &v) || v == 0) return {};
    // The graph the box belongs to: the innermost one that holds it (an axis inside a chart).
    const QWidget* owner = nullptr;
    for (const SDrawnItem& item : drawn)
        if (item.graph->isAncestorOf(box) && (!owner || owner->isAncestorOf(item.graph))) owner = item.graph;
    const bool whole = TextDecimals(boxText) <= 0;
    // A box that shows an axis' limit is that axis' alone.
    const auto shows = [box](const SDrawnItem& item) {
        return std::find(item.boxes.begin(), item.boxes.end(), box) != item.boxes.end();
    };
    const bool axisBox = std::any_of(drawn.begin(), drawn.end(), shows);
    std::vector<SDrawnItem> at;
    for (const SDrawnItem& item : drawn)
        if (DrawnValueShows(item.value, boxText) && (owner ? item.graph == owner : !whole) && (!axisBox || shows(item)))
            at.push_back(item);
    return at;
}
