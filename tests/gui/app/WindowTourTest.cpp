// What the tour of the menus (WindowTour.h) found, one test per promise: every window fits a
// 1,280 x 800 screen with its controls and texts whole; every exclusive choice is exclusive, shows
// its stored value and keeps a click; every enabled command does something a user can see; every file
// a command writes reads back in the program.
#include <gtest/gtest.h>

#include <QtGlobal>
#include <algorithm>
#include <iostream>

#include "WindowTour.h"
#include "support/ResultLine.h"

TEST(WindowTour, EveryWindowFitsTheScreenWithItsControlsAndTextsWhole)
{
    const STourResult& r = WindowTour();
    SKM_TOUR_RAN(r);
    EXPECT_GT(r.commands, 200);
    skmtest::PrintResult("commands run: " + std::to_string(r.commands) +
                         ", windows looked at: " + std::to_string(r.windows.size()));
    if (qEnvironmentVariableIsSet("SKM_TOUR_LIST"))
        for (const std::string& w : r.windows) std::cout << "window: " << w << "\n";
    if (qEnvironmentVariableIsSet("SKM_TOUR_LIST"))
        for (const std::string& w : r.writers) std::cout << "writer: " << w << "\n";
    // Among the windows: dialogs whose numbers and labels were once cut, a modeless window, and a
    // wizard's pages past its first, reached through its Next button.
    EXPECT_TRUE(Looked(r, "> Discrete Wavelet Transform"));
    EXPECT_TRUE(Looked(r, "> FIR Filter"));
    EXPECT_TRUE(Looked(r, "Event edit/Burst detect > Burst Detect"));
    EXPECT_TRUE(Looked(r, "Unassign"));
    for (const std::string& f : r.fit) ADD_FAILURE() << f;
    for (const std::string& t : r.texts) ADD_FAILURE() << t;
}

TEST(WindowTour, EveryExclusiveChoiceIsExclusiveShowsItsValueAndKeepsAClick)
{
    const STourResult& r = WindowTour();
    SKM_TOUR_RAN(r);
    EXPECT_GT(r.radioGroups, 20);
    for (const std::string& f : r.radios) ADD_FAILURE() << f;
}

TEST(WindowTour, EveryEnabledCommandDoesSomethingAUserCanSee)
{
    const STourResult& r = WindowTour();
    SKM_TOUR_RAN(r);
    for (const std::string& c : r.silent) ADD_FAILURE() << c << ": enabled, and nothing happened";
}

TEST(WindowTour, EveryFileACommandWritesReadsBackInTheProgram)
{
    const STourResult& r = WindowTour();
    SKM_TOUR_RAN(r);
    // Among the files written: the native file of File > Save As.
    EXPECT_TRUE(r.writers.count("File/Save As... > .skmr-dat")) << "written: " << r.writers.size();
    for (const std::string& w : r.written) ADD_FAILURE() << w;
}
