// What the tour of the menus (WindowTour.h) found beyond the windows the menus open: the windows
// opened from inside them (their buttons' windows, the spin properties of a right click on a numeric
// box's arrows) looked at as the others; and every window's choices walked in turn without reaching a
// state in which one message comes back at every action.
#include <gtest/gtest.h>

#include <QtGlobal>
#include <algorithm>
#include <iostream>
#include <string>

#include "WindowTour.h"

TEST(WindowTourReach, WindowsOpenedFromInsideWindowsAreLookedAtAndEveryNumericSpinOpensItsProperties)
{
    const STourResult& r = WindowTour();
    SKM_TOUR_RAN(r);
    if (qEnvironmentVariableIsSet("SKM_TOUR_LIST"))
        for (const std::string& w : r.windows)
            if (w.find("> button '") != std::string::npos || w.find("> right click") != std::string::npos)
                std::cout << "inside: " << w << "\n";
    // Among them: a transform's preview behind its button, and the spin properties of Burst detect's
    // bin number.
    EXPECT_TRUE(Looked(r, "> button 'Preview' > "));
    EXPECT_TRUE(Looked(r, "Event edit/Burst detect > Burst Detect > right click on the arrows of box 'Bin num' > "
                          "Spin Control Properties"));
    // And those of numeric boxes that were plain spin boxes once.
    for (const char* box : {"Analyse/Spectrogram > Spectrogram > right click on the arrows of box 'Number to average'",
                            "Event analyse/Frequency spectrum > Event Spectrum Analysis > right click on the arrows of "
                            "box 'Start ID'",
                            "Event analyse/Rhythm analysis helper > Rhythm analysis helper > right click on the arrows "
                            "of box 'Min off-time'",
                            "Analyse (external data)/Moving line chart > Moving Line Chart > right click on the arrows "
                            "of box 'Selected line ID'"})
        EXPECT_TRUE(Looked(r, std::string(box) + " > Spin Control Properties")) << box;
    EXPECT_GT(r.spins, 20);
    for (const std::string& f : r.reach) ADD_FAILURE() << f;
}

TEST(WindowTourReach, NoWindowReachesAStateItsChoicesCannotLeave)
{
    const STourResult& r = WindowTour();
    SKM_TOUR_RAN(r);
    std::cout << "windows walked: " << r.walk.walked.size() << ", choices made: " << r.walk.choices << "\n";
    EXPECT_GT(r.walk.choices, 500);
    for (const std::string& s : r.walk.stuck) ADD_FAILURE() << s;
}
