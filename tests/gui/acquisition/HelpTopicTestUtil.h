#pragma once
// F1 on the set-up pages: the help window that opens, and the topics F1 asks for.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <functional>

#include <gtest/gtest.h>

#include "kit/HelpTopic.h"
#include "support/KitTestSupport.h"

// Whether F1 on widget (given the focus first) shows the help window; the window is shut again.
inline bool F1ShowsTheHelpWindow(QWidget* widget)
{
    widget->setFocus();
    Pump(5);
    QTest::keyClick(widget, Qt::Key_F1);
    Pump(5);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("Skelmora Help") && qobject_cast<QDialog*>(w)) {
            w->close();
            return true;
        }
    return false;
}

// The topics that the F1 presses of presses ask for (the help window left shut), each of which must be
// a section of the help page.
inline QStringList HelpTopicsOfF1(const std::function<void()>& presses)
{
    QStringList topics;
    const HelpTopicShower previous =
        SetHelpTopicShower([&topics](QWidget*, const QString& topic) { topics.push_back(topic); });
    presses();
    SetHelpTopicShower(previous);
    QFile page(QStringLiteral(":/help/Skelmora.html"));
    EXPECT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    for (const QString& t : topics) EXPECT_TRUE(html.contains(("name=\"" + t + "\"").toUtf8())) << t.toStdString();
    return topics;
}
