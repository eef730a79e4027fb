/*
 * Holds one replaceable help callback for the whole program and calls it when a topic is
 * requested.
 */
#include "kit/HelpTopic.h"

#include <utility>

namespace {
HelpTopicShower& InstalledHelpShower()
{
    static HelpTopicShower shower;
    return shower;
}
}   // namespace

HelpTopicShower SetHelpTopicShower(HelpTopicShower shower)
{
    return std::exchange(InstalledHelpShower(), std::move(shower));
}

void ShowHelpTopic(QWidget* from, const QString& topic)
{
    // Calling an empty std::function would throw.
    if (const HelpTopicShower& show = InstalledHelpShower()) show(from, topic);
}
