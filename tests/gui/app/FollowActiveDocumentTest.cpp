// The modeless windows and the active recording, as a table over every window of the frame's slots
// that the command table names: with two recordings open and every such window opened on the first
// through its menu item, the main window is switched to the second through the Window menu, back to
// the first, and then the first is closed with File > Close. After each step every window is drawn
// again and read: its labels, boxes, lists, tables and titles may name the recording it now follows,
// never the other one (its file name or a trace of its own), a trace box keeps no other recording's
// trace count, and no window crashes or draws from a recording that has gone. The windows each window
// opens from inside itself (through its buttons) are held to the same. Before the first switch a text
// that is no number is left in a box of numbers of each window: refused there, it is not said again at
// the switch; before the second one it is typed and not left: the switch may refuse it once, and every
// window follows all the same. Text that a log box only appended to (a measurement log) keeps what it
// listed before. What every graph of the windows drew after each step (DrawnChecks.h) is held to the
// same: no graph draws from a recording other than the active one, no axis keeps a figure of the
// recording left (its Nyquist frequency, its length), and every limit or tick text drawn is whole and
// in its format. Runs under the X platform (ctest test_gui_app_windows_x).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QTextEdit>
#include <cmath>
#include <iostream>
#include <map>
#include <set>

#include "DrawingSurfaces.h"
#include "DrawnChecks.h"
#include "MessageWatch.h"
#include "ShellDriver.h"
#include "kit/ActiveDocInfo.h"
#include "kit/DataExchange.h"
#include "kit/DrawnRecord.h"
#include "kit/EventChanEdit.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/TraceEdit.h"
#include "support/ResultLine.h"

namespace follow_document {

std::string Name(const QWidget* w)
{
    const QString name =
        w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return name.toStdString();
}

// What a window shows: each text with where it is, the logs (multi-line boxes) whole, the highest
// values of its whole-number spin boxes and trace boxes, and the displays linked to its channel and
// trace boxes that show something else than the active recording holds.
struct SShown {
    std::vector<std::pair<std::string, std::string>> texts;   // (control, text)
    std::map<const QWidget*, QString> logs;
    std::map<const QWidget*, int> spinMax;
    std::vector<std::string> linked;
    std::map<const QWidget*, std::pair<std::size_t, int>> drawn;   // graph or preview: image hash, colours
};

// The image of a drawing surface: its hash and how many colours it has (one: nothing drawn).
std::pair<std::size_t, int> Drawn(QWidget* w)
{
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return {qHashBits(image.constBits(), std::size_t(image.sizeInBytes())), ColoursDrawn(image)};
}

QString TextOf(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->toPlainText();
    if (auto* x = qobject_cast<const QTextEdit*>(w)) return x->toPlainText();
    return {};
}

// A channel box's count, name, description and parent trace, and a trace box's label, as the active
// recording has them.
void CheckLinked(QWidget* window, std::vector<std::string>& out)
{
    IActiveDocInfo* doc = ActiveDocument();
    const auto expect = [&](const QWidget* box, const char* what, const QWidget* item, const QString& want) {
        if (!item || !item->isVisibleTo(window) || TextOf(item) == want) return;
        out.push_back(Name(box) + "'s " + what + " shows \"" + TextOf(item).toStdString() +
                      "\", the active recording's is \"" + want.toStdString() + "\"");
    };
    for (CEventChanEdit* e : window->findChildren<CEventChanEdit*>()) {
        if (!e->isVisibleTo(window) || e->GetChan() < 0 || !doc) continue;
        const int c = e->GetChan();
        expect(e, "event count", e->CountItem(), QString::number(doc->GetNumEvents(c)));
        expect(e, "channel name", e->NameItem(), QString::fromStdString(doc->GetEventChanName(c)));
        expect(e, "channel description", e->DescriptionItem(), QString::fromStdString(doc->GetEventChanDescription(c)));
        const int parent = doc->GetEventChanParentTrace(c);
        expect(e, "parent trace", e->ParentTraceItem(), parent >= 0 ? QString::number(parent + 1) : QString());
    }
    for (CTraceEdit* t : window->findChildren<CTraceEdit*>())
        if (t->isVisibleTo(window) && t->GetTrace() >= 0 && doc)
            expect(t, "trace label", t->NameItem(), QString::fromStdString(doc->GetTraceInfo(t->GetTrace())));
}

SShown Shown(QWidget* window)
{
    SShown s;
    window->grab();   // drawn again, as the screen would
    const auto add = [&](const QWidget* w, const QString& text) {
        if (!text.isEmpty()) s.texts.emplace_back(Name(w), text.toStdString());
    };
    add(window, window->windowTitle());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        if (auto* l = qobject_cast<QLabel*>(w))
            add(w, l->text());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            add(w, e->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            add(w, b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            add(w, g->title());
        else if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i) add(w, t->tabText(i));
        else if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) add(w, c->itemText(i));
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            s.logs[w] = p->toPlainText();
        else if (auto* x = qobject_cast<QTextEdit*>(w))
            s.logs[w] = x->toPlainText();
        else if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
            const QAbstractItemModel* m = v->model();
            for (int r = 0; r < std::min(m->rowCount(), 200); ++r)
                for (int c = 0; c < std::min(m->columnCount(), 20); ++c) add(w, m->index(r, c).data().toString());
            for (int c = 0; c < std::min(m->columnCount(), 20); ++c)
                add(w, m->headerData(c, Qt::Horizontal).toString());
        }
        if (auto* spin = qobject_cast<QSpinBox*>(w))
            s.spinMax[w] = spin->maximum();
        else if (auto* box = qobject_cast<QAbstractSpinBox*>(w))
            add(w, box->text());
        // A trace box counts from 1 as its spin steps it.
        if (auto* trace = qobject_cast<CTraceEdit*>(w)) s.spinMax[w] = trace->GetMaxTrace() + 1;
        if (IsDrawingSurface(w)) s.drawn[w] = Drawn(w);
    }
    CheckLinked(window, s.linked);
    return s;
}

// The words that belong to one recording only: its file's name, and the names of its traces and the
// names and descriptions of its event channels that the other recording lacks.
std::vector<QString> OwnWords(const CDataDoc& doc, const CDataDoc& other)
{
    const auto names = [](const CDataDoc& d) {
        std::vector<QString> n;
        for (int t = 0; t < d.GetNumTraces(); ++t) n.push_back(QString::fromStdString(d.GetTraceName(t)).trimmed());
        for (int c = 0; c < 999; ++c) {
            n.push_back(QString::fromStdString(d.GetEventChanName(c)).trimmed());
            n.push_back(QString::fromStdString(d.GetEventChanDescription(c)).trimmed());
        }
        return n;
    };
    const std::vector<QString> own = names(doc), others = names(other);
    std::vector<QString> words{QString::fromStdString(std::filesystem::path(doc.GetPathName()).stem().string())};
    for (const QString& w : own)
        if (w.size() >= 3 && std::find(others.begin(), others.end(), w) == others.end() &&
            std::find(words.begin(), words.end(), w) == words.end())
            words.push_back(w);
    return words;
}

bool Names(const std::string& text, const QString& word)
{
    const QRegularExpression re(QStringLiteral("(^|[^A-Za-z0-9_])") + QRegularExpression::escape(word) +
                                QStringLiteral("($|[^A-Za-z0-9_])"));
    return re.match(QString::fromStdString(text)).hasMatch();
}

// The figures a recording's graphs take their axes from: its Nyquist frequency (Hz) and its length
// (ms and s).
std::vector<double> Figures(const CDataDoc& doc)
{
    return {doc.GetSampleRateHz() / 2.0, doc.GetDuration(), doc.GetDuration() / 1000.0};
}

// Whether an axis limit is one of the figures, or the Nyquist frequency (the first) rounded up to two
// significant digits as a spectrum's axis takes it (12,500 Hz drawn to 13,000).
bool IsFigure(double v, const std::vector<double>& figures)
{
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const double f = figures[i];
        if (!(f > 0)) continue;
        if (std::abs(v - f) <= 1e-6 * f) return true;
        const double unit = std::pow(10.0, std::floor(std::log10(f)) - 1);
        if (i == 0 && std::abs(v - std::ceil(f / unit - 1e-9) * unit) <= 1e-6 * f) return true;
    }
    return false;
}

class CFollowTable {
public:
    std::vector<std::string> faults;
    std::vector<std::string> drawn;     // what graphs drew: from another recording, labels cut or out of format
    std::vector<std::string> windows;   // "command > title" of each window followed
    bool complete = false;              // the table ran to its end

    void Run()
    {
        ASSERT_TRUE(m_Driver.Start());
        // Two recordings with other trace counts, trace names and event counts.
        m_pB = m_Driver.Open("smr/tremor_kinetic.smr", true, 23);
        ASSERT_NE(m_pB, nullptr);
        m_pA = m_Driver.Open("smr/motor_units.smr", true, 37);
        ASSERT_NE(m_pA, nullptr);
        ASSERT_NE(m_pA->GetNumTraces(), m_pB->GetNumTraces());
        const std::vector<QString> wordsA = OwnWords(*m_pA, *m_pB), wordsB = OwnWords(*m_pB, *m_pA);
        m_Titles = {{m_pA, m_pA->GetTitle()}, {m_pB, m_pB->GetTitle()}};
        m_Figures = {{m_pA, Figures(*m_pA)}, {m_pB, Figures(*m_pB)}};
        const CDataDoc* a = m_pA;
        const CDataDoc* b = m_pB;
        OpenEveryWindow();
        ASSERT_FALSE(m_Open.empty());
        const int tracesA = m_pA->GetNumTraces(), tracesB = m_pB->GetNumTraces();
        std::map<QWidget*, SShown> onA = Look();
        if (qEnvironmentVariableIsSet("SKM_TOUR_LIST"))
            for (const auto& [w, shown] : onA) {
                for (const auto& [control, text] : shown.texts)
                    for (const QString& word : wordsA)
                        if (Names(text, word))
                            std::cout << "names A: " << m_Open[w] << ": " << control << ": " << text << "\n";
                for (const auto& [spin, max] : shown.spinMax)
                    std::cout << "spin: " << m_Open[w] << ": " << Name(spin) << " max " << max << "\n";
                for (const std::string& l : shown.linked) std::cout << "linked: " << m_Open[w] << ": " << l << "\n";
                for (const auto& [box, text] : shown.logs)
                    std::cout << "log: " << m_Open[w] << ": " << Name(box) << " " << text.left(80).toStdString()
                              << "\n";
            }

        // A text that is no number left in a box of each window is refused there and then: the switch
        // that follows says nothing of it again, and every window follows it.
        TypeRefusedValues(true);
        CMessageWatch watch;
        const std::size_t said = m_Driver.Host().messages.size();
        ASSERT_TRUE(m_Driver.Activate(m_pB)) << "the Window menu did not switch to the second recording";
        for (std::size_t m = said; m < m_Driver.Host().messages.size(); ++m)
            if (Refusal(QString::fromStdString(m_Driver.Host().messages[m].text)))
                faults.push_back("switched to the second recording: \"" + m_Driver.Host().messages[m].text +
                                 "\" said again");
        if (watch.count > 0 && Refusal(watch.last))
            faults.push_back(watch.lastFrom.toStdString() + ", switched to the second recording: \"" +
                             watch.last.toStdString() + "\" said again");
        std::map<QWidget*, SShown> onB = Look();
        Compare("switched to the second recording", onA, onB, wordsA, tracesA, tracesB);
        CompareDrawn("switched to the second recording", a);

        // A text that is no number typed and not left (the user goes to the Window menu at once): the
        // switch may refuse it, once, and every window follows the switch all the same.
        TypeRefusedValues(false);
        ASSERT_TRUE(m_Driver.Activate(m_pA)) << "the Window menu did not switch back: " << m_Driver.ActivationState();
        std::map<QWidget*, SShown> back = Look();
        Compare("switched back to the first recording", onB, back, wordsB, tracesB, tracesA);
        CompareDrawn("switched back to the first recording", b);

        // The first recording closed (unchanged, so nothing asks): the second is active again.
        m_pA->SetModifiedFlag(false);
        ASSERT_TRUE(m_Driver.Click(ID_FILE_CLOSE));
        ASSERT_EQ(m_Driver.Shell().GetActiveDocument(), m_pB);
        m_pA = nullptr;
        std::map<QWidget*, SShown> closed = Look();
        Compare("the first recording closed", back, closed, wordsA, tracesA, tracesB);
        CompareDrawn("the first recording closed", a);

        // Each window's own buttons pressed, as a user goes on working: none reaches the recording that
        // has gone (the sanitizers of the test build report any read of it).
        PressEveryButton();
        std::map<QWidget*, SShown> pressed = Look();
        if (qEnvironmentVariableIsSet("SKM_TOUR_LIST")) {
            IActiveDocInfo* info = ActiveDocument();
            std::cerr << "active: "
                      << (m_Driver.Shell().GetActiveDocument() ? m_Driver.Shell().GetActiveDocument()->GetTitle() : "-")
                      << " / " << (info && info->GetDoc() ? info->GetDoc()->GetTitle() : "-") << " docs "
                      << m_Driver.Shell().DocManager().GetAllDocuments().size() << std::endl;
        }
        Compare("its buttons pressed after the first recording closed", closed, pressed, wordsA, tracesA, tracesB);
        CompareDrawn("its buttons pressed after the first recording closed", a);
        complete = true;
    }

private:
    // Every window of a slot that a command of the table opens, opened on the first recording.
    void OpenEveryWindow()
    {
        CCommandTable& commands = m_Driver.Commands();
        for (int id : commands.Ids()) {
            const EOwnedWnd slot = commands.WindowOf(id);
            if (slot == kNoOwnedWnd || commands.Actions(id).empty() || commands.Host().OwnedWindow(slot)) continue;
            if (m_Driver.Shell().GetActiveDocument() != m_pA) {
                ASSERT_TRUE(m_Driver.Activate(m_pA));
            }
            const std::vector<QWidget*> before = m_Driver.Windows();
            if (!m_Driver.Click(id)) continue;
            for (QWidget* w : m_Driver.NewWindows(before)) {
                m_Open[w] = m_Driver.Where(id) + " > " + w->windowTitle().toStdString();
                m_Order.push_back(w);
                windows.push_back(m_Open[w]);
                OpenInnerWindows(w);
            }
            m_Driver.Frame().activateWindow();
            CShellDriver::Settle();
        }
    }

    // The windows a window opens from inside itself (its buttons' windows that stay open beside it:
    // a histogram's kernel density, a spectrum's heat plot ...) follow the active recording too.
    void OpenInnerWindows(QWidget* window)
    {
        CShellDriver::PressButtons(window, [&](QPushButton* b) {
            const std::vector<QWidget*> before = m_Driver.Windows();
            b->click();
            CShellDriver::Settle();
            for (QWidget* inner : m_Driver.NewWindows(before)) {
                // A recording a button wrote and opened is not one of the two the table follows.
                if (qobject_cast<CChildFrame*>(inner) || qobject_cast<QMdiSubWindow*>(inner)) {
                    CShellDriver::Close(inner);
                    continue;
                }
                m_Open[inner] = m_Open[window] + " > button '" + MenuText(b->text()).toStdString() + "' > " +
                                inner->windowTitle().toStdString();
                m_Order.push_back(inner);
                windows.push_back(m_Open[inner]);
            }
        });
    }

    // Types a text that is no number into the first box of numbers of each window, and leaves it
    // (Tab) when leave says so.
    void TypeRefusedValues(bool leave)
    {
        for (const QPointer<QWidget>& window : m_Order) {
            if (!window || !m_Open.count(window)) continue;   // gone (with the recording it showed)
            const std::string where = m_Open[window];
            QPointer<QWidget> w(window);
            for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
                if (!w || !box->isVisibleTo(window) || !box->isEnabled() || box->isReadOnly() ||
                    !(IsExchangedNumberBox(box) || qobject_cast<CNumericEditWithSpin*>(box)))
                    continue;
                if (!CShellDriver::TypeNoNumber(window, box, leave)) break;
                if (qEnvironmentVariableIsSet("SKM_TOUR_LIST"))
                    std::cerr << "refused: " << where << ": " << box->metaObject()->className() << " "
                              << box->objectName().toStdString() << " now '" << box->text().toStdString() << "'"
                              << std::endl;
                break;
            }
        }
        m_Driver.Frame().activateWindow();
        CShellDriver::Settle();
    }
    // A refusal of a typed value ("Please enter a number.", "Please enter an integer between 1 and 16.").
    static bool Refusal(const QString& text) { return text.startsWith(QLatin1String("Please enter")); }

    // Every enabled push button of every window (but those that close it), each pressed once, window
    // by window in the order they were opened; a dialog it opens is cancelled.
    void PressEveryButton()
    {
        for (const QPointer<QWidget>& window : m_Order) {
            if (!window || !m_Open.count(window)) continue;   // gone (with the recording it showed)
            const std::string where = m_Open[window];
            CShellDriver::PressButtons(window, [&where](QPushButton* b) {
                if (qEnvironmentVariableIsSet("SKM_TOUR_LIST"))
                    std::cerr << "pressing: " << where << " > " << MenuText(b->text()).toStdString() << std::endl;
                b->click();
                CShellDriver::Settle();
            });
        }
    }

    // What each window still open shows now; a window that went is forgotten.
    std::map<QWidget*, SShown> Look()
    {
        CShellDriver::Settle();
        std::map<QWidget*, SShown> shown;
        const std::vector<QWidget*> now = m_Driver.Windows();
        for (auto it = m_Open.begin(); it != m_Open.end();) {
            if (std::find(now.begin(), now.end(), it->first) == now.end()) {
                it = m_Open.erase(it);
                continue;
            }
            shown[it->first] = Shown(it->first);
            ++it;
        }
        return shown;
    }

    // After the step, no window shows the words of the recording it left (in a log: among what it
    // appended), and no trace box keeps that recording's trace count as its maximum.
    void Compare(const std::string& step, const std::map<QWidget*, SShown>& was, const std::map<QWidget*, SShown>& is,
                 const std::vector<QString>& leftWords, int leftTraces, int nowTraces)
    {
        for (const auto& [w, shown] : is) {
            const std::string where = m_Open[w] + ", " + step + ": ";
            // SKM_TOUR_SHOT names a folder for a picture of each window after each step.
            if (qEnvironmentVariableIsSet("SKM_TOUR_SHOT"))
                w->grab().save(qEnvironmentVariable("SKM_TOUR_SHOT") + QLatin1Char('/') + QString::number(++m_Shots) +
                               QLatin1Char(' ') +
                               QString::fromStdString(m_Open[w]).replace(QLatin1Char('/'), QLatin1Char('-')) +
                               QLatin1Char(' ') + QString::fromStdString(step) + QStringLiteral(".png"));
            for (const auto& [control, text] : shown.texts)
                for (const QString& word : leftWords)
                    if (Names(text, word))
                        faults.push_back(where + control + " still shows \"" + text + "\" (" + word.toStdString() +
                                         ")");
            for (const std::string& l : shown.linked) faults.push_back(where + l);
            const auto before = was.find(w);
            for (const auto& [box, text] : shown.logs) {
                QString added = text;
                if (before != was.end()) {
                    const auto old = before->second.logs.find(box);
                    if (old != before->second.logs.end() && text.startsWith(old->second))
                        added = text.mid(old->second.size());
                }
                for (const QString& word : leftWords)
                    if (Names(added.toStdString(), word))
                        faults.push_back(where + Name(box) + " writes \"" + word.toStdString() + "\" anew");
            }
            if (before == was.end()) continue;
            // A graph or preview that showed something goes on drawing.
            for (const auto& [surface, image] : shown.drawn) {
                const auto old = before->second.drawn.find(surface);
                if (old != before->second.drawn.end() && old->second.second > 1 && image.second == 1)
                    faults.push_back(where + Name(surface) + " went blank");
                if (qEnvironmentVariableIsSet("SKM_TOUR_LIST") && old != before->second.drawn.end())
                    std::cerr << "drawn: " << where << Name(surface) << " colours " << old->second.second << " -> "
                              << image.second << (old->second.first == image.first ? " same" : " changed") << std::endl;
            }
            for (const auto& [spin, max] : shown.spinMax) {
                const auto old = before->second.spinMax.find(spin);
                if (old == before->second.spinMax.end()) continue;
                // A box of traces that kept the other recording's count.
                if (old->second == leftTraces && max == leftTraces && leftTraces != nowTraces)
                    faults.push_back(where + Name(spin) + " still goes up to " + std::to_string(max) + ", the " +
                                     std::to_string(leftTraces) + " traces of the other recording");
            }
        }
    }

    // What the graphs of each window drew at the last look (Look draws every window again): from the
    // active recording now, left (no other, or one that has gone), with no axis at a figure of the
    // one left that the active one lacks, and every limit or tick text whole and in its format.
    // left is compared as an address only (it may have gone).
    void CompareDrawn(const std::string& step, const CDataDoc* left)
    {
        // The active recording: the one switched to, or one a window's button made and opened.
        CDocument* active = m_Driver.Shell().GetActiveDocument();
        const CDataDoc* now = active ? active->AsDataDoc() : nullptr;
        if (now && !m_Titles.count(now)) {
            m_Titles[now] = now->GetTitle();
            m_Figures[now] = Figures(*now);
        }
        for (const auto& [w, where] : m_Open) {
            const std::string at = where + ", " + step + ": ";
            for (const std::string& l : DrawnLabelFaults(w))
                if (m_DrawnSeen.insert(where + l).second) drawn.push_back(at + l);
            for (const auto& [graph, record] : DrawnIn(w)) {
                if (qEnvironmentVariableIsSet("SKM_TOUR_LIST"))
                    for (const SDrawnAxis& axis : record->axes)
                        std::cerr << "drawn: " << at << graph->metaObject()->className() << " "
                                  << axis.name.toStdString() << " " << axis.min << " .. " << axis.max << std::endl;
                const std::string name = graph->metaObject()->className() == QByteArray("QWidget")
                                             ? std::string(graph->parentWidget()->metaObject()->className())
                                             : std::string(graph->metaObject()->className());
                if (record->source && record->source != now)
                    NoteDrawn(
                        at + name + " draws from " +
                        (m_Titles.count(record->source) ? m_Titles[record->source] : std::string("another recording")) +
                        (record->source == left && left != m_pA && left != m_pB ? ", which has gone" : ""));
                for (const SDrawnAxis& axis : record->axes)
                    for (const double v : {axis.min, axis.max})
                        if (IsFigure(v, m_Figures[left]) && !IsFigure(v, m_Figures[now]))
                            NoteDrawn(at + name + "'s " + axis.name.toStdString() + " axis runs to " +
                                      QString::number(v, 'g', 7).toStdString() + ", a figure of " + m_Titles[left] +
                                      " that " + m_Titles[now] + " lacks");
            }
        }
    }
    void NoteDrawn(const std::string& fault)
    {
        if (std::find(drawn.begin(), drawn.end(), fault) == drawn.end()) drawn.push_back(fault);
    }

    CShellDriver m_Driver;
    std::map<const CDataDoc*, std::string> m_Titles;
    std::map<const CDataDoc*, std::vector<double>> m_Figures;
    std::set<std::string> m_DrawnSeen;
    CDataDoc* m_pA = nullptr;
    CDataDoc* m_pB = nullptr;
    std::map<QWidget*, std::string> m_Open;
    std::vector<QPointer<QWidget>> m_Order;   // the windows in the order they were opened
    int m_Shots = 0;
};

// What the table found, run once in the process for the tests that read it.
struct SFollowResult {
    std::vector<std::string> faults, drawn, windows;
    bool complete = false;
};
const SFollowResult& FollowTable()
{
    static SFollowResult result;
    static bool run = false;
    if (!run) {
        run = true;
        CFollowTable table;
        table.Run();
        result = {table.faults, table.drawn, table.windows, table.complete};
    }
    return result;
}

TEST(FollowActiveDocument, EveryModelessWindowFollowsTheActiveRecordingAndOutlivesTheOneItWasOpenedOn)
{
    if (const std::string why = CShellDriver::CannotRun(); !why.empty()) GTEST_SKIP() << why;
    const SFollowResult& table = FollowTable();
    if (HasFatalFailure()) return;
    if (qEnvironmentVariableIsSet("SKM_TOUR_LIST"))
        for (const std::string& w : table.windows) std::cout << "followed: " << w << "\n";
    EXPECT_GT(table.windows.size(), 25u);
    skmtest::PrintResult("windows followed: " + std::to_string(table.windows.size()));
    for (const std::string& f : table.faults) ADD_FAILURE() << f;
}

TEST(FollowActiveDocument, EveryGraphDrawsFromTheActiveRecordingWithItsLabelsWhole)
{
    if (const std::string why = CShellDriver::CannotRun(); !why.empty()) GTEST_SKIP() << why;
    const SFollowResult& table = FollowTable();
    if (!table.complete) GTEST_FAIL() << "the table stopped part way (see the test before): the graphs were not read";
    for (const std::string& f : table.drawn) ADD_FAILURE() << f;
}

}   // namespace follow_document
