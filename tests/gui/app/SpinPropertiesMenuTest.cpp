// The numeric boxes with arrows of the windows the menus open: a right click on a box's arrows opens
// the spin properties (never a menu of text commands) showing that box's step and range, and a step
// taken there is the one the next click on the up arrow adds.
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "doc/EventChans.h"
#include "doc/EventSK.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "support/SmallRecording.h"
#include "support/SpinArrows.h"

namespace {

struct SSpinCase {
    const char* item;    // Menu/Item
    const char* title;   // the window the item opens
    const char* box;     // the label beside the box
    double min, max, step;
    const char* newStep;
    // What the window needs before its box can step (may be empty).
    std::function<void(QWidget*)> prepare;
};

// Lines pasted into the moving line chart, so that its selected line runs from 1 to 3.
void PasteThreeLines(QWidget* w)
{
    QApplication::clipboard()->setText(QStringLiteral("0\t0\t1\t1\t2\t4\t3\t9\r\n0\t1\t1\t2\t2\t5\t3\t10\r\n"
                                                      "0\t2\t1\t3\t2\t6\t3\t11\r\n"));
    // The reader's question on the table's layout is answered as offered.
    OnNextModal([](QWidget* question) {
        if (auto* d = qobject_cast<QDialog*>(question)) d->accept();
    });
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (MenuText(b->text()) == QLatin1String("Paste")) b->click();
    QApplication::processEvents();
}

// The derivative by Savitzky-Golay fits, whose window the boxes give: a kind of derivative that
// offers the method, then the method.
void SavitzkyGolay(QWidget* w)
{
    QRadioButton* sg = nullptr;
    std::vector<QRadioButton*> kinds;
    for (QRadioButton* r : w->findChildren<QRadioButton*>()) {
        if (r->text() == QLatin1String("Savitzky-Golay"))
            sg = r;
        else if (r->text() != QLatin1String("Finite difference (O4)"))
            kinds.push_back(r);
    }
    ASSERT_NE(sg, nullptr);
    for (QRadioButton* k : kinds) {
        if (sg->isEnabled()) break;
        k->click();
    }
    sg->click();
    QApplication::processEvents();
}

const std::vector<SSpinCase>& Cases()
{
    static const std::vector<SSpinCase> cases{
        {"Traces/Format", "Trace Format", "Page", 1, 3, 1, "2", {}},
        {"Traces/Experimental gain", "Pre-Amp Gain", "Page", 1, 3, 1, "2", {}},
        {"Analyse/Spectrogram", "Spectrogram", "Number to average", 1, 2147483647, 1, "3", {}},
        {"Analyse/Spectrogram", "Spectrogram", "Number of time bins", 1, 2147483647, 1, "3", {}},
        {"Event analyse/Frequency spectrum", "Event Spectrum Analysis", "Start ID", 1, 2147483647, 1, "4", {}},
        {"Event analyse/Rhythm analysis helper", "Rhythm analysis helper", "Min off-time", 0, 1e6, 1, "2.5", {}},
        {"Event analyse/Rhythm analysis helper", "Rhythm analysis helper", "Min on-time", 0, 1e6, 1, "2.5", {}},
        // A float box without a bound of its own: the largest float, shown as the float it is.
        {"Transform/Derivative (slope)", "Derivative", "Half window time (ms)", 0, 3.4028235e38, 1, "2", SavitzkyGolay},
        {"Analyse (external data)/Moving line chart", "Moving Line Chart", "Selected line ID", 1, 3, 1, "2",
         PasteThreeLines},
    };
    return cases;
}

class SpinPropertiesMenuTest : public CSmallRecordingShellTest {
protected:
    // Forty traces: three pages of sixteen.
    SpinPropertiesMenuTest() : CSmallRecordingShellTest(40, "forty") {}
    void SetUp() override
    {
        CSmallRecordingShellTest::SetUp();
        CDataDoc* doc = m_Shell.GetActiveDocument() ? m_Shell.GetActiveDocument()->AsDataDoc() : nullptr;
        ASSERT_NE(doc, nullptr);
        for (int k = 0; k < 40; ++k) {
            const int at = 20 + k * 45;
            doc->EventChans().AddEvent(0, std::make_unique<CEventSK>(at, at + 20, float(k), 0, 0));
        }
        doc->SetModifiedFlag(false);
    }

    // Runs the menu item and check on the window it opens (modal or not), then closes it.
    void RunItem(const SSpinCase& c, const std::function<void(QWidget*)>& check)
    {
        m_Shell.Commands().UpdateAll();
        const QString path = QString::fromLatin1(c.item);
        QAction* item = FindMenuItem(m_Shell.MainFrame(), path.split(QLatin1Char('/')));
        ASSERT_NE(item, nullptr) << c.item;
        ASSERT_TRUE(item->isEnabled()) << c.item;
        bool looked = false;
        const auto look = [&](QWidget* w) {
            looked = true;
            check(w);
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isModal())
                d->reject();
            else
                w->close();
            QApplication::processEvents();
        };
        // A modal window is looked at in its own event loop, as it shows.
        auto* poll = new QTimer;
        poll->setInterval(10);
        ++modal_answers::Waiting();
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->windowTitle() != QLatin1String(c.title)) return;
            poll->stop();
            --modal_answers::Waiting();
            ++modal_answers::Running();
            look(w);
            --modal_answers::Running();
        });
        poll->start();
        item->trigger();
        QApplication::processEvents();
        if (poll->isActive()) {
            poll->stop();
            --modal_answers::Waiting();
        }
        delete poll;
        if (!looked)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == QLatin1String(c.title)) {
                    look(w);
                    break;
                }
        EXPECT_TRUE(looked) << c.item << ": no window \"" << c.title << "\"";
    }
};

TEST_F(SpinPropertiesMenuTest, ARightClickOnABoxsArrowsOpensItsSpinPropertiesAndTheNewStepIsUsed)
{
    for (const SSpinCase& c : Cases()) {
        SCOPED_TRACE(std::string(c.item) + " > " + c.box);
        RunItem(c, [&](QWidget* window) {
            const CMessageCatcher said;   // a message the window gives is closed, not waited for
            ASSERT_TRUE(ShowActive(window));
            if (c.prepare) c.prepare(window);
            ExpectSpinPropertiesStepIt(BoxBesideLabel(window, QString::fromLatin1(c.box)), c.step, c.min, c.max,
                                       c.newStep);
        });
    }
}

}   // namespace
