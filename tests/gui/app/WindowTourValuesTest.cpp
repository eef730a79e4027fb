// What the tour of the menus (WindowTour.h) found in the boxes of every window it opened: a value
// typed and left is shown and taken, or refused aloud, never silently replaced; no number is shown
// with a float's noise digits.
#include <gtest/gtest.h>

#include <QtGlobal>
#include <iostream>

#include "DrawnChecks.h"
#include "WindowTour.h"
#include "support/ResultLine.h"

TEST(WindowTourValues, EveryTypedValueIsTakenOrRefusedAloud)
{
    const STourResult& r = WindowTour();
    SKM_TOUR_RAN(r);
    EXPECT_GT(r.typed.boxes, 100);
    skmtest::PrintResult("boxes tried: " + std::to_string(r.typed.boxes) +
                         ", values typed: " + std::to_string(r.typed.entries));
    std::cout << "typed in " << r.typed.seconds << " s\n";
    for (const std::string& f : r.typed.faults) ADD_FAILURE() << f;
    // Boxes the tour could not type into are listed, not passed over in silence.
    for (const std::string& b : r.typed.unfocused) std::cout << "not tried (no keyboard focus): " << b << "\n";
}

TEST(WindowTourValues, NoNumberShowsAFloatsNoiseDigits)
{
    const STourResult& r = WindowTour();
    SKM_TOUR_RAN(r);
    for (const std::string& n : r.noisy) ADD_FAILURE() << n;
    for (const std::string& n : r.typed.noisy) ADD_FAILURE() << n;
}

TEST(WindowTourValues, EveryGraphDrawsTheValueTakenWithItsLabelsWhole)
{
    const STourResult& r = WindowTour();
    SKM_TOUR_RAN(r);
    for (const std::string& d : r.typed.drawn) ADD_FAILURE() << d;
    for (const std::string& l : r.typed.labels) ADD_FAILURE() << l;
}

TEST(WindowTourValues, DrawnLabelsAreWrittenInTheirFormat)
{
    // A limit or tick text drawn: its value's digits, no float's noise and no negative zero.
    for (const char* bad : {"0.00166661408729851", "-0.00166666507720947", "0.10000003", "-0.0000", "-0.00", "-0"})
        EXPECT_FALSE(LabelFormatFault(QString::fromLatin1(bad)).empty()) << bad;
    for (const char* good : {"0.00167", "-0.1", "13000", "0.0000", "4.50", "-1.40", "1e-05", "24000"})
        EXPECT_TRUE(LabelFormatFault(QString::fromLatin1(good)).empty()) << good;
}

TEST(WindowTourValues, NoisyNumbersAreTheFloatsRoundingDigits)
{
    // What counts as noise: a float's or a double's digits past its precision, and a float's value
    // written out to its binary form's last digit.
    for (const char* noisy :
         {"0.30000001", "4.99999999", "0.300000011920929", "x = 12.199999809 ms", "-1.0000000000000002",
          "1.0000001e-05", "Total duration (ms) 44490.19921875", "0.100000001490116", "2.2999999523162842"})
        EXPECT_EQ(NoisyNumbers(QString::fromLatin1(noisy)).size(), 1u) << noisy;
    for (const char* clean :
         {"0.3", "10.000000", "3.14159265358979", "0.333333333333333", "1e+10", "12", "0.0001", "100000.5",
          "file_0000123.5", "v1.2.30000001", "44490.2", "24321.5", "0.0078125", "1.234375", "0.04"})
        EXPECT_TRUE(NoisyNumbers(QString::fromLatin1(clean)).empty()) << clean;
}
