#pragma once
// Context help: F1 in a window that names a topic opens the program's help at that topic. The
// program installs what shows the help (its help window); without it a topic opens nothing.
#include <QString>
#include <functional>

class QWidget;

using HelpTopicShower = std::function<void(QWidget* from, const QString& topic)>;

// Installs the shower; returns the one installed before (tests put it back).
HelpTopicShower SetHelpTopicShower(HelpTopicShower shower);
// Opens the help at topic (an anchor of the help page), for the window from.
void ShowHelpTopic(QWidget* from, const QString& topic);
