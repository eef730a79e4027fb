#pragma once
// The arrows of a numeric box as a user clicks them: the box beside a label, its value as shown, a
// right click on its arrows that answers the spin properties (or counts and closes a menu that opens
// instead), a left click on its up arrow. The box may be a spin box or an edit with a spin.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "kit/NumericSpinCntrlDblProps.h"
#include "support/ModalAnswers.h"

// The box with arrows of window nearest to the right of the visible label reading label, on its row.
inline QWidget* BoxBesideLabel(QWidget* window, const QString& label)
{
    QWidget* best = nullptr;
    int bestGap = 1 << 30;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(window) || l->text().remove(QLatin1Char('&')).simplified() != label) continue;
        const QRect lr(l->mapTo(window, QPoint(0, 0)), l->size());
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!(qobject_cast<QAbstractSpinBox*>(w) || w->inherits("CNumericEditWithSpin")) || !w->isVisibleTo(window))
                continue;
            const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
            const int gap = r.left() - lr.right();
            if (gap < 0 || lr.center().y() < r.top() || lr.center().y() > r.bottom() || gap >= bestGap) continue;
            best = w;
            bestGap = gap;
        }
    }
    return best;
}

inline double ShownValue(QWidget* box)
{
    auto* spin = qobject_cast<QAbstractSpinBox*>(box);
    auto* edit = qobject_cast<QLineEdit*>(box);
    const QString text = spin ? spin->text() : edit ? edit->text() : QString();
    return QLocale::c().toDouble(text.trimmed());
}

// The up arrow of the box, in its window.
inline QPoint UpArrowOf(QWidget* box)
{
    return box->mapTo(box->window(), QPoint(box->width() - 8, 4));
}

// What a right click on a box's arrows brought: the menus that opened, and the spin properties with
// the step and range they showed.
struct SSpinPropsSeen {
    int menus = 0;
    bool opened = false;
    double step = -1, min = -1, max = -1;
};

// Right-clicks the box's up arrow; the spin properties that open are given newStep and OK.
inline SSpinPropsSeen RightClickArrows(QWidget* box, const QString& newStep)
{
    SSpinPropsSeen seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* p = QApplication::activePopupWidget()) {
            ++seen.menus;
            p->close();
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<CNumericSpinCntrlDblProps*>(w);
            if (!d || !d->isVisible() || seen.opened) continue;
            seen.opened = true;
            seen.step = QLocale::c().toDouble(d->m_pDeltaEdit->text());
            seen.min = QLocale::c().toDouble(d->m_pMinEdit->text());
            seen.max = QLocale::c().toDouble(d->m_pMaxEdit->text());
            d->m_pDeltaEdit->setText(newStep);
            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        }
    });
    ++modal_answers::Waiting();
    poll.start();
    QTest::mouseClick(box->window()->windowHandle(), Qt::RightButton, {}, UpArrowOf(box));
    (void)QTest::qWaitFor([&] { return seen.opened || seen.menus > 0; }, 2000);
    poll.stop();
    --modal_answers::Waiting();
    return seen;
}

inline void ClickUpArrow(QWidget* box)
{
    QTest::mouseClick(box->window()->windowHandle(), Qt::LeftButton, {}, UpArrowOf(box));
    QApplication::processEvents();
}

// The box's spin properties, opened by a right click on its arrows, show its step and range; a new
// step set there is the step of the next click on the up arrow.
inline void ExpectSpinPropertiesStepIt(QWidget* box, double step, double min, double max, const char* newStep)
{
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEnabled());
    const double before = ShownValue(box);
    const SSpinPropsSeen seen = RightClickArrows(box, QString::fromLatin1(newStep));
    EXPECT_EQ(seen.menus, 0) << "a menu of text commands";
    ASSERT_TRUE(seen.opened) << "no spin properties";
    EXPECT_EQ(seen.step, step);
    EXPECT_EQ(seen.min, min);
    EXPECT_EQ(seen.max, max);
    ClickUpArrow(box);
    EXPECT_DOUBLE_EQ(ShownValue(box), before + QByteArray(newStep).toDouble());
    // Opened again, the properties show what OK left: the new step, the range untouched.
    const SSpinPropsSeen again = RightClickArrows(box, QString::fromLatin1(newStep));
    ASSERT_TRUE(again.opened) << "no spin properties the second time";
    EXPECT_EQ(again.step, QByteArray(newStep).toDouble());
    EXPECT_EQ(again.min, min);
    EXPECT_EQ(again.max, max);
}
