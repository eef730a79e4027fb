#pragma once
// Answering the modal windows that the code under test opens: the next one (OnNextModal), or each in
// turn (CModalSequence); KitTestSupport.h's WhenShown answers the first window of a type. A modal
// window that no answer expects, or that an answer leaves open, fails the test at once, naming the
// window's title and text, and is closed: the test goes on to its end instead of waiting in the
// window's event loop until the test run's time limit. With the guard installed (InstallModalGuard,
// in the program's main) that holds also in a test that set up no answer at all, and an answer of one
// window whose window never came fails its test at the test's end and is dropped, so that it cannot
// answer a window of a later test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CModalSequence;

namespace modal_answers {

// Answers of one window (OnNextModal, WhenShown) that wait for their window.
inline int& Waiting()
{
    static int waiting = 0;
    return waiting;
}

// The timers of the answers of one window that wait, so that those left at a test's end are dropped.
inline std::vector<QPointer<QTimer>>& WaitingTimers()
{
    static std::vector<QPointer<QTimer>> timers;
    return timers;
}

// Answerers that answer every modal window by a policy of their own while they live (a driver of the
// shell that cancels each, a tour that looks at each): the guard leaves the windows to them.
inline int& Standing()
{
    static int standing = 0;
    return standing;
}
struct CStandingAnswer {
    CStandingAnswer() { ++Standing(); }
    ~CStandingAnswer() { --Standing(); }
    CStandingAnswer(const CStandingAnswer&) = delete;
    CStandingAnswer& operator=(const CStandingAnswer&) = delete;
};

// Answers running now (an answer may wait in an event loop of its own).
inline int& Running()
{
    static int running = 0;
    return running;
}

// The sequences alive, the newest last: only the newest answers.
inline std::vector<const CModalSequence*>& Sequences()
{
    static std::vector<const CModalSequence*> sequences;
    return sequences;
}

// Whether an answer runs or may still come for a modal window on the screen: an answer of one window
// waits, or the newest sequence has actions left.
inline bool AnswerPending();

}   // namespace modal_answers

// A window that shows the progress of work the program is doing (modal while the work runs, its
// polls keeping the events going) closes when the work ends: it is no answer's business.
inline bool IsProgressWindow(const QWidget* w)
{
    return w->inherits("QProgressDialog") || w->inherits("CInterruptProg") || w->inherits("CInterruptOutput");
}

// "title": text of a modal window: a message box's text and details, else the texts of its labels.
inline std::string ModalDescription(QWidget* w)
{
    QStringList texts;
    if (auto* box = qobject_cast<QMessageBox*>(w))
        texts << box->text() << box->informativeText();
    else
        for (QLabel* label : w->findChildren<QLabel*>())
            if (label->isVisibleTo(w)) texts << label->text();
    texts.removeAll(QString());
    return ("\"" + w->windowTitle() + "\": " + texts.join(QStringLiteral(" | "))).toStdString();
}

// Fails the running test with why and the window's title and text, and closes the window as Cancel
// does (hidden, should its own Cancel refuse), which ends the event loop that shows it.
inline void FailAndCloseModal(QWidget* w, const char* why)
{
    ADD_FAILURE() << why << ": " << ModalDescription(w);
    QPointer<QWidget> window(w);
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->done(QDialog::Rejected);
    else
        w->close();
    if (window && window->isVisible()) window->hide();
}

// Whether no answer runs or waits, so that a modal window on the screen gets none.
inline bool NoAnswerComing()
{
    return modal_answers::Running() == 0 && modal_answers::Waiting() == 0;
}

// Fails and closes w when, after every call already queued has run (one may close w or open a
// window above it), w is still the active modal window and no answer comes for it.
inline void FailAndCloseModalLater(QWidget* w, const char* why, bool (*noAnswer)())
{
    QMetaObject::invokeMethod(
        qApp,
        [window = QPointer<QWidget>(w), why, noAnswer] {
            if (window && window->isVisible() && QApplication::activeModalWidget() == window && noAnswer())
                FailAndCloseModal(window, why);
        },
        Qt::QueuedConnection);
}

// The property of a modal window that an answer was given.
inline constexpr const char* kAnsweredProperty = "skmTestAnswered";

// Runs action on the modal window w, then watches w: an answer may leave it open while the calls it
// queued run (a button clicked later, a window opened above it, answered in turn), but once w is the
// active modal window again at a later poll with no answer left to come, the answer left it open.
inline void AnswerModal(QWidget* w, const std::function<void(QWidget*)>& action)
{
    QPointer<QWidget> window(w);
    w->setProperty(kAnsweredProperty, true);   // the answer's watch below, not the guard, keeps it
    ++modal_answers::Running();
    action(w);
    --modal_answers::Running();
    if (!window || !window->isVisible() || !window->isModal()) {
        if (window) window->setProperty(kAnsweredProperty, QVariant());   // shown again, it is new
        return;
    }
    auto* watch = new QTimer(window);   // goes with the window at the latest
    watch->setInterval(10);
    QObject::connect(watch, &QTimer::timeout, [watch, window] {
        if (!window || !window->isVisible()) {
            if (window) window->setProperty(kAnsweredProperty, QVariant());
            watch->stop();
            watch->deleteLater();
        } else if (QApplication::activeModalWidget() == window && !modal_answers::AnswerPending()) {
            FailAndCloseModalLater(window, "a modal window that the test's answer left open",
                                   [] { return !modal_answers::AnswerPending(); });
        }
    });
    watch->start();
}

// Runs action on the next modal window once it shows (polls the event loop); progress windows are
// not waited for.
inline void OnNextModal(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    ++modal_answers::Waiting();
    modal_answers::WaitingTimers().emplace_back(timer);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* w = QApplication::activeModalWidget(); w && !IsProgressWindow(w)) {
            timer->stop();
            timer->deleteLater();
            --modal_answers::Waiting();
            AnswerModal(w, action);
        }
    });
    timer->start();
}

// Answers the modal windows that the code under test opens, one action per window, in order: each
// new modal window gets the next action (a window shown again after another one counts as new). While
// it is the newest sequence alive, a modal window after its last action fails the test, unless an
// answer of one window waits for it. Done() tells whether every action ran.
class CModalSequence {
public:
    explicit CModalSequence(std::vector<std::function<void(QWidget*)>> actions) : m_Actions(std::move(actions))
    {
        modal_answers::Sequences().push_back(this);
        m_Timer.setInterval(10);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || IsProgressWindow(w) || modal_answers::Sequences().back() != this) return;
            if (w == m_Last) {
                // Still the active one after its answer, nothing shown in between.
                FailAndCloseModalLater(w, "a modal window that the test's answer left open", NoAnswerComing);
            } else if (m_Next < m_Actions.size()) {
                m_Last = w;
                AnswerModal(w, m_Actions[m_Next++]);
            } else {
                FailAndCloseModalLater(w, "a modal window that the test did not expect", NoAnswerComing);
            }
        });
        m_Timer.start();
    }
    ~CModalSequence()
    {
        auto& sequences = modal_answers::Sequences();
        sequences.erase(std::find(sequences.begin(), sequences.end(), this));
    }
    CModalSequence(const CModalSequence&) = delete;
    CModalSequence& operator=(const CModalSequence&) = delete;
    bool Done() const { return m_Next == m_Actions.size(); }

private:
    std::vector<std::function<void(QWidget*)>> m_Actions;
    std::size_t m_Next = 0;
    QPointer<QWidget> m_Last;
    QTimer m_Timer;
};

inline bool modal_answers::AnswerPending()
{
    return Running() > 0 || Waiting() > 0 || (!Sequences().empty() && !Sequences().back()->Done());
}

namespace modal_answers {

// Fails the running test for each answer of one window still waiting (its window never came) and
// drops it.
inline void DropUnanswered()
{
    for (const QPointer<QTimer>& timer : WaitingTimers())
        if (timer && timer->isActive()) {
            ADD_FAILURE() << "an answer set up for a modal window that never came (dropped)";
            delete timer.data();
            --Waiting();
        }
    WaitingTimers().clear();
}

}   // namespace modal_answers

// While it lives, a modal window that no answer, sequence or standing answerer takes fails the test
// at once and is closed, also when the test set up no answer at all.
class CModalGuard {
public:
    CModalGuard()
    {
        m_Timer.setInterval(10);
        QObject::connect(&m_Timer, &QTimer::timeout, [] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || IsProgressWindow(w) || w->property(kAnsweredProperty).toBool() ||
                !Unattended())
                return;
            FailAndCloseModalLater(w, "a modal window that the test did not expect (no answer was set up)",
                                   [] { return Unattended(); });
        });
        m_Timer.start();
    }

private:
    // No answer runs or waits, no sequence lives (the newest fails what it does not expect) and no
    // standing answerer lives.
    static bool Unattended()
    {
        return NoAnswerComing() && modal_answers::Sequences().empty() && modal_answers::Standing() == 0;
    }
    QTimer m_Timer;
};

// The guard for every test of the program: a CModalGuard while each test runs, and at its end the
// answers still waiting fail it and are dropped.
inline void InstallModalGuard()
{
    class CListener : public ::testing::EmptyTestEventListener {
        void OnTestStart(const ::testing::TestInfo&) override { m_pGuard = std::make_unique<CModalGuard>(); }
        void OnTestEnd(const ::testing::TestInfo&) override
        {
            modal_answers::DropUnanswered();
            m_pGuard.reset();
        }
        std::unique_ptr<CModalGuard> m_pGuard;
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new CListener);
}
