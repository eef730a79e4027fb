#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <regex>

#include "app/Globals.h"

TEST(Globals, StartOfRunValues)
{
    EXPECT_EQ(kCurrentFileVersion, 48);
    EXPECT_EQ(ExpandContractFocus, 1);
    EXPECT_EQ(CancelSelectionAfterAction, 0);
    EXPECT_EQ(HitMargin, 3);
    EXPECT_EQ(EventChannelNumber, 26);
    EXPECT_EQ(BootstrapReps, 1000);
    EXPECT_EQ(LoadHeaderIfAvailable, 1);
    EXPECT_EQ(TemplateOpenMode, 0);
    EXPECT_EQ(QuietOpen, 0);
    EXPECT_EQ(GapsNoticeSuppressed, 0);
    for (int f : TraceRewrittenFlags) EXPECT_EQ(f, 0);
    // The eight view and trace boxes start ticked, the 23 others clear.
    ASSERT_EQ(RetainFlags.size(), 31u);
    for (int i = 0; i < kRetainFlagCount; ++i) EXPECT_EQ(RetainFlags[i], i < 8 ? 1 : 0) << "flag " << i;
    EXPECT_EQ(RetainFlags[kRetainAxisHideShow], 1);
    EXPECT_EQ(RetainFlags[kRetainTraceColour], 0);
    EXPECT_TRUE(PendingConfigPath.empty());
    EXPECT_TRUE(SuppressedNotices.empty());
    EXPECT_EQ(CursorsCoupled, 0);
}

TEST(Globals, LogStartTextGivesDayDateAndTime)
{
    // A known instant in a known zone and the C locale: 2021-03-04 05:06:07 UTC was a Thursday.
    const char* oldTz = std::getenv("TZ");
    const std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    std::setlocale(LC_TIME, "C");
    EXPECT_EQ(MakeLogStartText(std::time_t(1614834367)), "START\r\nThursday, March 04, 2021, 05:06:07\r\n");
    if (oldTz) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();

    const std::regex now("START\r\n[A-Za-z]+, [A-Za-z]+ \\d\\d, \\d{4}, \\d\\d:\\d\\d:\\d\\d\r\n");
    EXPECT_TRUE(std::regex_match(MakeLogStartText(), now)) << MakeLogStartText();
}
