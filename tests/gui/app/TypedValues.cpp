#include "TypedValues.h"

#include "DrawnChecks.h"
#include "MessageWatch.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/EventIdEdit.h"
#include "kit/ExTooltipDialog.h"
#include "kit/IntEdit.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/TraceEdit.h"
#include "kit/TypedEntry.h"
#include "kit/mEdit.h"

namespace {

void Settle()
{
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

// A box a user can type in: the widget that takes the keys and the line edit that shows the text.
struct SBox {
    QPointer<QWidget> keys;
    QPointer<QLineEdit> edit;
    bool returnLeaves = false;   // Return moves on from the box (rather than pressing a default button)
};

bool InItemView(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p)) return true;
    return false;
}

std::vector<SBox> Boxes(QWidget* window)
{
    const bool dialog = qobject_cast<QDialog*>(window) != nullptr;
    std::vector<SBox> boxes;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || !w->isEnabledTo(window) || w->window() != window || InItemView(w, window))
            continue;
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            if (spin->isReadOnly()) continue;
            if (auto* edit = spin->findChild<QLineEdit*>()) boxes.push_back({spin, edit, !dialog});
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->isEditable() && combo->lineEdit()) boxes.push_back({combo, combo->lineEdit(), false});
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (edit->isReadOnly() || edit->echoMode() != QLineEdit::Normal) continue;
            if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) || qobject_cast<QComboBox*>(edit->parentWidget()))
                continue;
            boxes.push_back({edit, edit, !dialog || qobject_cast<CEditEnter*>(edit) != nullptr});
        }
    }
    return boxes;
}

// The label nearest to the box's left on its row, else its tip, else its class.
std::string Name(QWidget* box, QWidget* window)
{
    const QRect r(box->mapTo(window, QPoint(0, 0)), box->size());
    const QLabel* best = nullptr;
    int bestGap = 1 << 30;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(window) || l->text().isEmpty()) continue;
        const QRect lr(l->mapTo(window, QPoint(0, 0)), l->size());
        const int gap = r.left() - lr.right();
        if (gap < 0 || lr.center().y() < r.top() || lr.center().y() > r.bottom() || gap >= bestGap) continue;
        best = l;
        bestGap = gap;
    }
    QString name = best ? best->text() : box->toolTip().left(50);
    if (name.isEmpty()) {
        // An edit of a graph or axis window: the window's class and the edit's place in it.
        name = QString::fromLatin1(box->metaObject()->className());
        if (const QWidget* owner = box->parentWidget(); owner && owner != window)
            name = QString::fromLatin1(owner->metaObject()->className()) + QLatin1Char(' ') + name;
        if (auto* edit = qobject_cast<const CEditEnter*>(box); edit && edit->GetDlgCtrlID())
            name += QLatin1Char(' ') + QString::number(edit->GetDlgCtrlID());
    }
    name.remove(QLatin1Char('&'));
    return name.simplified().toStdString();
}

// The box shows what was typed: the same text, or the same number in the box's own format (as near
// to it as the box's digits go).
bool Shows(const QString& shown, const QString& typed)
{
    if (shown.trimmed() == typed.trimmed()) return true;
    double a = 0, b = 0;
    if (!TextNumber(shown, &a) || !TextNumber(typed, &b)) return false;
    const double tolerance = 0.5 * std::pow(10.0, -TextDecimals(shown)) + 1e-6 * std::abs(b);
    return std::abs(a - b) <= tolerance;
}

bool Red(const QWidget* w)
{
    const QColor c = w->palette().color(QPalette::Text);
    if (c.red() > 150 && c.green() < 100 && c.blue() < 100) return true;
    const QString style = w->styleSheet();
    return style.contains(QLatin1String("red")) || style.contains(QLatin1String("255, 0, 0"));
}

// The window takes a typed number to the nearest one it can use, and the box says so: what it shows
// then is that number.
bool Rounded(const SBox& b, const QString& shown, const QString& typed)
{
    const bool rounds = !TypedRounding(b.keys).isEmpty() || !TypedRounding(b.edit).isEmpty();
    return rounds && TextNumber(shown) && TextNumber(typed);
}

bool Marked(const SBox& b)
{
    return (b.keys && Red(b.keys)) || (b.edit && Red(b.edit));
}

QString NumberText(double v)
{
    return QString::number(v, 'g', 6);
}

// The range of values a box takes, where the box knows it: a spin box's, one of the program's edits of
// numbers, or the one its data exchange checks.
struct SRange {
    bool known = false;
    double min = 0, max = 0;
    bool whole = false;
};

SRange BoxRange(const SBox& b)
{
    if (auto* spin = qobject_cast<const QSpinBox*>(b.keys.data()))
        return {true, double(spin->minimum()), double(spin->maximum()), true};
    if (auto* spin = qobject_cast<const QDoubleSpinBox*>(b.keys.data()))
        return {true, spin->minimum(), spin->maximum(), false};
    const QLineEdit* e = b.edit.data();
    if (auto* i = qobject_cast<const CIntEdit*>(e)) return {true, double(i->GetMin()), double(i->GetMax()), true};
    // Traces and events are shown from 1.
    if (auto* t = qobject_cast<const CTraceEdit*>(e)) return {true, 1, double(t->GetMaxTrace() + 1), true};
    if (auto* ev = qobject_cast<const CEventIdEdit*>(e)) return {true, 1, double(ev->GetMaxId() + 1), true};
    if (auto* n = qobject_cast<const CNumericEditWithSpin*>(e)) {
        if (n->GetKind() & CNumericEditWithSpin::kFloat)
            return {true, double(n->GetFloatMin()), double(n->GetFloatMax()), false};
        if (n->GetKind() != CNumericEditWithSpin::kNone)
            return {true, double(n->GetIntMin()), double(n->GetIntMax()), true};
    }
    SRange r;
    r.known = e && NumberBoxRange(e, r.min, r.max, r.whole);
    return r;
}

// A bound a user would type (not one that stands for no bound at all).
bool Typable(double bound, bool whole)
{
    return std::isfinite(bound) && std::abs(bound) < (whole ? 1e15 : 1e30);
}

QString BoundText(double bound, bool whole)
{
    return whole ? QString::number(qint64(bound)) : NumberText(bound);
}

// The largest value with a digit typed after it, as a user overshoots it (129 where 128 is the
// largest); empty when that is no number above it.
QString AboveMaximum(const SRange& r)
{
    if (!r.known || !Typable(r.max, r.whole)) return {};
    const QString typed = BoundText(r.max, r.whole) + QLatin1Char('9');
    double v = 0;
    return !TextNumber(typed, &v) || v > r.max ? typed : QString();
}

// The smallest value less one; empty when there is none to type.
QString BelowMinimum(const SRange& r)
{
    if (!r.known || !Typable(r.min, r.whole)) return {};
    return BoundText(r.min - 1, r.whole);
}

// What is typed into a box showing a number, each left with Tab: a number near it, a text that is
// no number, a number of the other sign (below any lower bound of 0 or more); the largest value the
// box takes with a digit more, the smallest less one, 0, numbers too large and too small for most
// settings, nothing; and last, left with Return where Return leaves the box, another number near it.
// A box showing a text gets a number.
struct SEntry {
    QString text;
    bool byReturn;
};
std::vector<SEntry> Entries(const SBox& b, const QString& text)
{
    double v = 0;
    if (!TextNumber(text, &v)) return {{QStringLiteral("5"), false}};
    const bool whole = !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'), Qt::CaseInsensitive);
    std::vector<SEntry> entries;
    if (whole)
        entries = {{NumberText(v + 1), false}, {QStringLiteral("abc"), false}, {NumberText(-std::abs(v) - 1), false}};
    else
        entries = {{NumberText(v == 0 ? 1.0 : v * 1.5), false},
                   {QStringLiteral("abc"), false},
                   {NumberText(v - 2 * std::max(1.0, std::abs(v))), false}};
    const SRange range = BoxRange(b);
    std::vector<QString> more;
    for (const QString& t : {AboveMaximum(range), BelowMinimum(range)})
        if (!t.isEmpty()) more.push_back(t);
    more.insert(more.end(), {QStringLiteral("0"), QStringLiteral("1e308"), QStringLiteral("1e-300"), QString()});
    for (const QString& t : more) {
        const bool seen = std::any_of(entries.begin(), entries.end(), [&](const SEntry& e) { return e.text == t; });
        if (!seen) entries.push_back({t, false});
    }
    if (b.returnLeaves) entries.push_back({whole ? NumberText(v + 2) : NumberText(v == 0 ? 2.0 : v * 1.25), true});
    return entries;
}

bool HasFocus(const SBox& b)
{
    QWidget* f = QApplication::focusWidget();
    return f && (f == b.keys || f == b.edit);
}

// A box that takes no keys now (it may have been writable when the window opened).
bool ReadOnly(const SBox& b)
{
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(b.keys.data())) return spin->isReadOnly();
    return !b.edit || b.edit->isReadOnly();
}

// Gives the box the focus and types text over its contents; false when the box cannot take the focus.
bool Type(const SBox& b, const QString& text)
{
    b.keys->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    if (b.keys && !HasFocus(b)) {   // another window took the activation meanwhile
        b.keys->window()->activateWindow();
        (void)QTest::qWaitForWindowActive(b.keys->window(), 500);
        if (b.keys) b.keys->setFocus(Qt::TabFocusReason);
    }
    if (!b.keys || !HasFocus(b)) return false;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(b.keys.data()))
        spin->selectAll();
    else
        b.edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(b.keys, Qt::Key_Backspace);   // the selection deleted: the box left empty
    else
        QTest::keyClicks(b.keys, text);
    return true;
}

// A box of numbers: one the data exchange fills with a number, a spin box, or one of the program's
// edits of numbers (not a box of text that happens to hold one, as an equation "0").
bool IsNumberBox(const SBox& b)
{
    if (qobject_cast<QAbstractSpinBox*>(b.keys.data())) return true;
    const QLineEdit* e = b.edit.data();
    return e && (IsExchangedNumberBox(e) || qobject_cast<const CNumericEditWithSpin*>(e) ||
                 qobject_cast<const CIntEdit*>(e) || qobject_cast<const CTraceEdit*>(e) ||
                 qobject_cast<const CEventIdEdit*>(e));
}

// What the window said last: its message box, else that the host was asked to show something.
std::string LastSaid(const CMessageWatch& watch, int boxesBefore)
{
    return watch.count != boxesBefore ? "'" + watch.last.simplified().toStdString() + "'" : std::string("a message");
}

// The one rule for a value the window said something about: the box shows the value in force (a text
// that is no number is never left in a box of numbers), and a reading of the window's boxes (its next
// action, OK, another recording made active) takes what they show without a word. Empty when kept.
std::string AfterRefusal(const SBox& b, const QString& original, QWidget* window,
                         const std::function<std::size_t()>& said, const CMessageWatch& watch)
{
    const QString shown = b.edit->text();
    if (IsNumberBox(b) && TextNumber(original) && !TextNumber(shown))
        return "after its message the box still shows '" + shown.toStdString() + "', not the value in force";
    auto* dialog = qobject_cast<CExTooltipDialog*>(window);
    if (!dialog || dialog->isHidden()) return {};
    const std::size_t said0 = said();
    const int boxes0 = watch.count;
    const QPointer<QWidget> alive(window);
    const bool read = dialog->UpdateData(true);
    Settle();
    if (!alive || !b.edit) return {};
    if (!read || said() != said0 || watch.count != boxes0)
        return "after its message, the window's next reading of its boxes says " + LastSaid(watch, boxes0) + " again";
    dialog->UpdateData(false);
    Settle();
    if (!alive || !b.edit) return {};
    if (!Shows(b.edit->text(), shown) && !Rounded(b, b.edit->text(), shown))
        return "after its message the box shows '" + shown.toStdString() + "', but the value in force is '" +
               b.edit->text().toStdString() + "'";
    return {};
}

// Leaves the box as key leaves it.
void Leave(const SBox& b, Qt::Key key)
{
    QTest::keyClick(b.keys, key);
    Settle();
}

}   // namespace

bool TextNumber(const QString& text, double* value)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (value) *value = v;
    return ok && std::isfinite(v);
}

int TextDecimals(const QString& text)
{
    const QString t = text.trimmed().toLower();
    const int e = t.indexOf(QLatin1Char('e'));
    const QString mantissa = e < 0 ? t : t.left(e);
    const int point = mantissa.indexOf(QLatin1Char('.'));
    int d = point < 0 ? 0 : int(mantissa.size()) - point - 1;
    if (e >= 0) d -= t.mid(e + 1).toInt();
    return d;
}

// Boxes whose window moves a value typed below what it can show up to the nearest it can, as its
// users are told: the main view's end at or before its start becomes the start plus two sample
// intervals (a time per division too small for the boxes' decimals gives that same narrowest window);
// the time-constant window's segments that would start before the first sample start there.
bool RaisedByItsRule(const std::string& name, const QString& typed, const QString& shown)
{
    static const char* const kBoxes[] = {"Main window: box 'CSkelmora CDoubleEdit 136'",
                                         "Main window: box 'CSkelmora CDoubleEdit 148'",
                                         "Estimate Membrane Time Constant: box 'disp (ms)'"};
    double t = 0, v = 0;
    if (!TextNumber(typed, &t) || !TextNumber(shown, &v) || !(t < v)) return false;
    return std::any_of(std::begin(kBoxes), std::end(kBoxes),
                       [&](const char* box) { return name.find(box) != std::string::npos; });
}

// A box whose label gives the range it takes ("Event channel (a - z)"): a key outside it is dropped
// in plain view of the range.
bool RangeInLabel(const std::string& name)
{
    static const QRegularExpression range(QStringLiteral("\\(\\s*\\w+\\s*-\\s*\\w+\\s*\\)'$"));
    return range.match(QString::fromStdString(name)).hasMatch();
}

std::string BoxName(QWidget* box, QWidget* window)
{
    return Name(box, window);
}

std::string WindowKind(const QWidget* window, const std::string& where)
{
    const std::size_t page = where.find(" > ");
    return std::string(window->metaObject()->className()) + "|" +
           (page == std::string::npos ? where : where.substr(page));
}

void TryTypedValues(QWidget* window, const std::string& where, const std::function<std::size_t()>& said,
                    STypedValueFindings& findings)
{
    if (!findings.tried.insert(WindowKind(window, where)).second) return;
    // The colour and font pickers are the platform's own dialogs, not the program's.
    if (qobject_cast<QColorDialog*>(window) || qobject_cast<QFontDialog*>(window)) return;
    QElapsedTimer clock;
    clock.start();
    struct SAddTime {
        QElapsedTimer& clock;
        double& seconds;
        ~SAddTime() { seconds += double(clock.elapsed()) / 1000.0; }
    } addTime{clock, findings.seconds};
    QPointer<QWidget> w(window);
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, 500) || !w) return;
    CMessageWatch watch;
    const std::vector<std::string> shownAtOpening = NoisyNumbersShown(window);
    std::set<std::string> noisySeen(shownAtOpening.begin(), shownAtOpening.end());
    std::set<std::string> labelsSeen;
    for (const std::string& l : DrawnLabelFaults(window))
        if (labelsSeen.insert(l).second) findings.labels.push_back(where + ": " + l);
    for (const SBox& b : Boxes(window)) {
        if (!w || !w->isVisible()) return;
        if (!b.keys || !b.keys->isVisible() || !b.keys->isEnabled() || ReadOnly(b)) continue;
        const QString original = b.edit->text();
        if (original.trimmed().isEmpty()) continue;   // nothing to come back to
        const std::string name = where + ": box '" + Name(b.keys, window) + "'";
        bool tried = false;
        // A mask edit shows each key typed in its place among its fixed characters, not the text typed.
        const bool masked = qobject_cast<const CmEdit*>(b.edit.data()) != nullptr;
        for (const SEntry& entry : Entries(b, original)) {
            const QString& typed = entry.text;
            const Qt::Key key = entry.byReturn ? Qt::Key_Return : Qt::Key_Tab;
            const std::string what =
                typed.isEmpty() ? std::string("emptied it") : "typed '" + typed.toStdString() + "'";
            const std::string how = what + " and left it with " + (entry.byReturn ? "Return" : "Tab");
            const bool markedBefore = Marked(b);
            const std::size_t said0 = said();
            const int boxes0 = watch.count;
            // What the graphs draw at the value the box shows: a line or limit the box sets.
            const std::vector<SDrawnItem> drawnAtBox = DrawnAt(DrawnItems(window), b.edit, b.edit->text());
            // What was typed before may have made the box read-only (a graph axis scaled to its data again).
            if (ReadOnly(b)) break;
            if (!Type(b, typed)) {
                if (!tried) findings.unfocused.push_back(name);
                break;
            }
            if (!w || !b.edit) return;
            // Keys the box dropped as they were typed (a validator, a length limit): leaving it must say
            // why, or the user goes on with a value they did not type.
            const QString afterTyping = b.edit->text();
            const bool keysTaken = afterTyping == typed;
            if (keysTaken || !masked) {
                tried = true;
                ++findings.entries;
                Leave(b, key);
                if (!w || !b.edit) return;
                const QString shown = b.edit->text();
                // What the box is to show: the keys it kept where its range is in plain view beside it; the
                // 0 a whole-number box left empty takes, as its scan of digits reads nothing.
                QString taken = !keysTaken && RangeInLabel(name) ? afterTyping : typed;
                if (double v = 1; taken.isEmpty() && BoxRange(b).whole && TextNumber(shown, &v) && v == 0)
                    taken = shown;
                const bool aloud = said() != said0 || watch.count != boxes0 || (Marked(b) && !markedBefore);
                // A refusal is said once (the host's notes, which are no refusals, not counted).
                if (watch.count - boxes0 > 1)
                    findings.faults.push_back(name + ": " + how + ": " + std::to_string(watch.count - boxes0) +
                                              " messages came, the last '" + watch.last.simplified().toStdString() +
                                              "'");
                if (!aloud && !keysTaken && !RangeInLabel(name)) {
                    findings.faults.push_back(name + ": " + what + ", the box shows '" + afterTyping.toStdString() +
                                              "' and nothing was said");
                } else if (!aloud && !Shows(shown, taken) && !Rounded(b, shown, taken) &&
                           !RaisedByItsRule(name, taken, shown)) {
                    findings.faults.push_back(name + ": " + how + ": it shows '" + shown.toStdString() +
                                              "' and nothing says why");
                } else if (!aloud) {
                    // The window reads its boxes as its OK or its next action does: it takes the value or
                    // says why not.
                    if (auto* dialog = qobject_cast<CExTooltipDialog*>(window); dialog && !dialog->isHidden()) {
                        const int boxes1 = watch.count;
                        if (!dialog->UpdateData(true)) {
                            Settle();
                            if (!w || !b.edit) return;
                            findings.faults.push_back(name + ": " + how +
                                                      ": nothing said when it was left, and the window's next "
                                                      "reading of its boxes refuses it: " +
                                                      LastSaid(watch, boxes1));
                        } else {
                            Settle();
                            if (!w || !b.edit) return;
                            if (said() == said0 && watch.count == boxes0) {
                                dialog->UpdateData(false);
                                Settle();
                                if (!w || !b.edit) return;
                                if (!Shows(b.edit->text(), taken) && !Rounded(b, b.edit->text(), taken) &&
                                    !RaisedByItsRule(name, taken, b.edit->text()))
                                    findings.faults.push_back(name + ": " + how + ": the window reads it as '" +
                                                              b.edit->text().toStdString() + "' and nothing says why");
                            }
                        }
                        Settle();
                    }
                } else if (!(Marked(b) && !markedBefore)) {
                    const std::string fault = AfterRefusal(b, original, window, said, watch);
                    if (!w || !b.edit) return;
                    if (!fault.empty()) findings.faults.push_back(name + ": " + how + ": " + fault);
                }
                if (!w || !b.edit) return;
                // What the window shows once it took the value (the box, the labels and boxes that
                // follow it).
                for (const std::string& n : NoisyNumbersShown(window))
                    if (noisySeen.insert(n).second) findings.noisy.push_back(name + ": " + how + ": " + n);
                // What its graphs draw then: the lines and limits that were at the box's value are at
                // the value taken, as the box shows it.
                if (!aloud && Shows(b.edit->text(), taken)) {
                    const std::vector<SDrawnItem> now = DrawnItems(window);
                    for (const SDrawnItem& was : drawnAtBox) {
                        const auto it = std::find_if(now.begin(), now.end(), [&](const SDrawnItem& i) {
                            return i.graph == was.graph && i.name == was.name;
                        });
                        if (it != now.end() && !DrawnValueShows(it->value, b.edit->text()))
                            findings.drawn.push_back(name + ": " + how + ": " + was.name + " is drawn at " +
                                                     QString::number(it->value, 'g', 7).toStdString() +
                                                     ", where it was at the box's value, and the box holds '" +
                                                     b.edit->text().toStdString() + "'");
                    }
                }
                for (const std::string& l : DrawnLabelFaults(window))
                    if (labelsSeen.insert(l).second) findings.labels.push_back(name + ": " + how + ": " + l);
            }
            // Back to what the box showed, as a user would put it back.
            if (!w || !b.keys) return;
            if (b.edit->text() != original && Type(b, original)) Leave(b, Qt::Key_Tab);
            if (!w) return;
        }
        if (tried) ++findings.boxes;
    }
}

void TryOkWithBadValues(QWidget* window, const std::string& where, const std::function<std::size_t()>& said,
                        STypedValueFindings& findings)
{
    auto* dialog = qobject_cast<QDialog*>(window);
    if (!dialog || !dialog->isVisible() || !findings.triedOk.insert(WindowKind(window, where)).second) return;
    // The dialog's OK: its button box's, else a button reading "OK".
    QPointer<QAbstractButton> ok;
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        if (QAbstractButton* b = box->button(QDialogButtonBox::Ok)) ok = b;
    if (!ok)
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text().remove(QLatin1Char('&')) == QLatin1String("OK")) ok = b;
    if (!ok || !ok->isVisibleTo(dialog)) return;
    QPointer<QWidget> w(window);
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, 500) || !w) return;
    CMessageWatch watch;
    for (const SBox& b : Boxes(window)) {
        if (!w || !w->isVisible() || !ok) return;
        if (!b.keys || !b.keys->isVisible() || !b.keys->isEnabled() || !ok->isEnabled()) continue;
        const QString original = b.edit->text();
        if (!TextNumber(original)) continue;
        const std::string name = where + ": box '" + Name(b.keys, window) + "'";
        const std::size_t said0 = said();
        const int boxes0 = watch.count;
        if (!Type(b, QStringLiteral("abc")) || b.edit->text() != QLatin1String("abc")) continue;
        // Pressed as a user presses it: the focus goes to the button first.
        QTest::mouseClick(ok, Qt::LeftButton);
        Settle();
        const bool aloud = said() != said0 || watch.count != boxes0;
        if (!w || !w->isVisible()) {
            if (!aloud)
                findings.faults.push_back(name +
                                          ": 'abc' typed and OK pressed: the dialog closed and nothing said why");
            return;
        }
        if (!b.edit) return;
        if (!aloud)
            findings.faults.push_back(name +
                                      ": 'abc' typed and OK pressed: the dialog stays open and nothing says why");
        else if (IsNumberBox(b) && !TextNumber(b.edit->text()))
            findings.faults.push_back(name + ": 'abc' typed and OK pressed: after its message the box still shows '" +
                                      b.edit->text().toStdString() + "', not the value in force");
        if (b.edit->text() != original && Type(b, original)) Leave(b, Qt::Key_Tab);
    }
}

std::vector<std::string> NoisyNumbers(const QString& text)
{
    // A decimal number (not a part of a word or of another number), its mantissa's significant digits
    // without trailing zeros: eight or more, with a run of four zeros or nines after the first; or the
    // exact expansion of a float's binary value ("44490.19921875" for the float 44490.2): a value a
    // float holds exactly, written with more digits than the float's shortest decimal.
    static const QRegularExpression number(QStringLiteral("(?<![\\w.])[-+]?(\\d*\\.\\d+|\\d+\\.\\d*)([eE][-+]?\\d+)?"));
    static const QRegularExpression noise(QStringLiteral("^\\d+(0000|9999)"));
    std::vector<std::string> found;
    for (auto it = number.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString digits = m.captured(1);
        digits.remove(QLatin1Char('.'));
        while (digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
        while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
        if (digits.size() >= 8 && noise.match(digits).hasMatch()) {
            found.push_back(m.captured(0).toStdString());
            continue;
        }
        bool ok = false;
        const double v = m.captured(0).toDouble(&ok);
        if (!ok || !std::isfinite(v) || v == 0 || std::abs(v) > double(std::numeric_limits<float>::max()) ||
            double(float(v)) != v)
            continue;
        char shortest[32];
        const std::to_chars_result r = std::to_chars(shortest, shortest + sizeof shortest, float(v));
        QString floatDigits = QString::fromLatin1(shortest, int(r.ptr - shortest)).section(QLatin1Char('e'), 0, 0);
        floatDigits.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
        while (floatDigits.startsWith(QLatin1Char('0'))) floatDigits.remove(0, 1);
        while (floatDigits.endsWith(QLatin1Char('0'))) floatDigits.chop(1);
        if (digits.size() > floatDigits.size()) found.push_back(m.captured(0).toStdString());
    }
    return found;
}

std::vector<std::string> NoisyNumbersShown(QWidget* window)
{
    std::vector<std::string> lines;
    const auto look = [&](QWidget* w, const QString& text) {
        for (const std::string& n : NoisyNumbers(text.left(100000)))
            lines.push_back(std::string(w->metaObject()->className()) + " '" +
                            text.left(60).simplified().toStdString() + "' shows " + n);
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->window() != window) continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            look(w, label->text());
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            look(w, edit->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            look(w, button->text());
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i) look(w, combo->itemText(i));
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            look(w, plain->toPlainText());
        else if (auto* rich = qobject_cast<QTextEdit*>(w))
            look(w, rich->toPlainText());
        else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            const QAbstractItemModel* model = view->model();
            const int rows = std::min(model->rowCount(), 2000), columns = std::min(model->columnCount(), 50);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) look(w, model->data(model->index(r, c)).toString());
        }
    }
    return lines;
}
