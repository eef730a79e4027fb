// The detection dialogs' analysis region in their settings file: the three fields after the channel
// choice, and a file of another dialog class leaving them as they were.
#include <gtest/gtest.h>

#include "events/detect/EventWndBaseSettings.h"
#include "support/ScriptedHost.h"
#include "support/TempDir.h"

TEST(EventWndBaseSettings, RegionFieldsRoundTripAndAnotherClassLeavesThem)
{
    CScriptedHost host;
    TempDir dir;
    CEventWndBaseSettings stored;
    stored.m_nAnalysisRgn = CEventWndBaseSettings::kUserTime;
    stored.m_dAnalStart = 1.5;
    stored.m_dAnalEnd = 7.25;
    stored.m_DestChan = 4;
    StoreSettingsFile(stored, dir.File("region.skmr-cfg"));

    CEventWndBaseSettings loaded;
    ASSERT_TRUE(LoadSettingsFile(loaded, dir.File("region.skmr-cfg")));
    EXPECT_EQ(loaded.m_nAnalysisRgn, CEventWndBaseSettings::kUserTime);
    EXPECT_EQ(loaded.m_dAnalStart, 1.5);
    EXPECT_EQ(loaded.m_dAnalEnd, 7.25);
    EXPECT_EQ(loaded.m_DestChan, 4);
    EXPECT_TRUE(host.messages.empty());

    CEventSel1SourceDestSettings other;
    StoreSettingsFile(other, dir.File("other.skmr-cfg"));
    CEventWndBaseSettings kept;
    kept.m_nAnalysisRgn = CEventWndBaseSettings::kVisibleScreen;
    kept.m_dAnalStart = 3.0;
    LoadSettingsFile(kept, dir.File("other.skmr-cfg"));
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(kept.m_nAnalysisRgn, CEventWndBaseSettings::kVisibleScreen);
    EXPECT_EQ(kept.m_dAnalStart, 3.0);
    EXPECT_EQ(kept.m_dAnalEnd, 10.0);
}
