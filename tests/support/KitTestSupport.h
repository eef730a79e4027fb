#pragma once
// Helpers of the dialog-kit tests: answering message boxes and other modal dialogs that the code
// under test opens, and showing a window so that it takes the keyboard focus.
#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

#include "support/ModalAnswers.h"

// While alive, closes every message box that opens (with its default button) and records its text.
class CMessageCatcher : public QObject {
public:
    CMessageCatcher()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    QStringList texts;
    QString Last() const { return texts.isEmpty() ? QString() : texts.back(); }
    // Waits (processing events) until n messages have been seen; false after the timeout.
    bool WaitFor(int n, int ms = 3000)
    {
        return QTest::qWaitFor([&] { return texts.size() >= n; }, ms);
    }

private:
    void Poll()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || m_closing.contains(box)) continue;
            m_closing.append(box);
            texts << box->text();
            if (QAbstractButton* b = box->defaultButton()) b->click();
            else box->close();
        }
        m_closing.removeAll(nullptr);
    }
    QTimer m_timer;
    QList<QPointer<QMessageBox>> m_closing;
};

// Runs act once on the first visible top-level widget of type T (a modal dialog opened by the code
// under test), after it has been shown. A modal dialog that act leaves open fails the test and is
// closed (ModalAnswers.h).
template <typename T> void WhenShown(std::function<void(T*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    ++modal_answers::Waiting();
    modal_answers::WaitingTimers().emplace_back(timer);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) {
                timer->stop();
                timer->deleteLater();
                --modal_answers::Waiting();
                AnswerModal(t, [&act, t](QWidget*) { act(t); });
                return;
            }
        }
    });
    timer->start();
}

// Shows the window and waits until it is active, so that focus changes take effect.
inline bool ShowActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// Gives box the keyboard focus, its window made active first (again, when another window took the
// activation meanwhile); false when it cannot have it.
inline bool FocusInto(QWidget* box)
{
    return QTest::qWaitFor(
        [box] {
            QWidget* window = box->window();
            if (!window->isActiveWindow()) window->activateWindow();
            box->setFocus(Qt::TabFocusReason);
            return box->hasFocus();
        },
        2000);
}

// Gives box (a line edit or a spin box) the keyboard focus and types text over what it shows.
template <typename Box>
void TypeOver(Box* box, const QString& text)
{
    ASSERT_TRUE(FocusInto(box));
    box->selectAll();
    QTest::keyClicks(box, text);
}

// Replaces the edit's text by typing, then presses key (Enter or Tab) to leave it. The edit has the
// focus first, as a user's click gives it: in a dialog just shown it may not have taken it yet, and
// the key would then leave nothing.
inline void TypeAndPress(QLineEdit* e, const QString& text, Qt::Key key)
{
    EXPECT_TRUE(FocusInto(e));
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    if (!text.isEmpty()) QTest::keyClicks(e, text);
    QTest::keyClick(e, key);
}

// Lets queued calls and posted events run.
inline void Pump(int ms = 20) { QTest::qWait(ms); }
