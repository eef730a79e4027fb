#include <gtest/gtest.h>

#include "platform/Host.h"

TEST(Host, SilentDefaultAnswersWithDefaultButtonAndFormats)
{
    EXPECT_EQ(Host().MessageBox("q", MB_YESNO), IDYES);
    EXPECT_EQ(Host().MessageBox("q", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(Host().MessageBox("q", MB_OKCANCEL), IDOK);
    EXPECT_EQ(StrFormat("%s=%04d", "n", 7), "n=0007");
    EXPECT_EQ(StrFormat("%s", std::string(20000, 'x').c_str()).size(), 20000u);
}
