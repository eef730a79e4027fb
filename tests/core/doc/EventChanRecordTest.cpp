// The archive record of an event channel: the current layout round trip, the legacy layout, and
// hand-built records of older file versions.
#include <gtest/gtest.h>

#include "DocTestUtil.h"
#include "doc/EventChan.h"
#include "platform/Archive.h"
#include "support/ScriptedHost.h"

namespace {

void LoadBytes(CEventChan& ch, const std::vector<std::uint8_t>& bytes, int version)
{
    CMemFile file(bytes);
    CArchive ar(file, CArchive::load);
    ar.SetLoadVersion(version);
    ch.Serialize(ar);
    EXPECT_EQ(ar.BytesLeft(), 0u) << "record not read to its end";
}

std::vector<std::uint8_t> StoreBytes(CEventChan& ch, bool legacy = false)
{
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        if (legacy)
            ch.SerializeLegacy(ar);
        else
            ch.Serialize(ar);
        ar.Close();
    }
    return file.Detach();
}

void FillChannel(CEventChan& ch, int type)
{
    ch.SetType(type);
    ch.SetName("spikes \xC3\xA9");
    ch.SetDescription("threshold 3 SD");
    ch.SetColour(0x112233);
    ch.SetSecondColour(0x445566);
    ch.SetEdited(1);
    ch.SetShown(0);
    ch.SetDisplayPos(0.25);
    ch.SetLineWidth(4);
    ch.SetNumericDisplay(12);
    ch.SetParentTrace(3);
    for (int i = 0; i < 3; ++i) {
        auto e = std::make_unique<CEventSK>(100 * i + 7, 100 * i + 50, 0.5f * i, i % 2, 0x010203u * i);
        if (i == 1)
            e->SetLabel("burst");
        ch.AddEvent(std::move(e));
    }
    ch.SetExtraValues(std::vector<CEventChan::ExtraRow>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    CEventChan::cDetection& d = ch.Detection();
    d.m_FreqMult = 2; d.m_SpareBins = 5; d.m_TemplateDefLength = 11; d.m_TemplateStartPos = 400;
    d.m_DetectionChan = 6; d.m_DefCursorA = 1; d.m_DefCursorB = 2; d.m_AnalysisRegion = 2;
    d.m_RegionEnd = 900.5f; d.m_RegionStart = 10.25f; d.m_AllowedError = 0.3f; d.m_TemplateMode = 1;
    d.m_MinPeakToPeak = 0.75f; d.m_Thresh1 = 1.f; d.m_Thresh2 = 2.f; d.m_Thresh3 = 3; d.m_Thresh4 = 4.f;
    d.m_Thresh5 = 5.f; d.m_Thresh6 = 6.f; d.m_Thresh7 = 7; d.m_SourceChan = 4; d.m_SurpriseThreshold = 2.5;
    if (type >= 1 && type <= 3) {
        CEventChan::cDetection copy = d;
        ch.SetTemplateParams({0.1f, -0.2f, 0.3f}, copy);
    }
}

void ExpectSameEvents(const CEventChan& a, const CEventChan& b)
{
    ASSERT_EQ(a.GetNumEvents(), b.GetNumEvents());
    for (int i = 0; i < a.GetNumEvents(); ++i)
        EXPECT_EQ(*a.GetEvent(i), *b.GetEvent(i)) << i;
}

}  // namespace

TEST(EventChanRecord, CurrentLayoutRoundTripsEveryDetectionBlock)
{
    for (int type : {0, 1, 3, 4, 5, 9}) {
        CEventChan ch;
        FillChannel(ch, type);
        const auto bytes = StoreBytes(ch);
        CEventChan back;
        LoadBytes(back, bytes, 48);
        ExpectSameEvents(ch, back);
        EXPECT_EQ(back.GetType(), type);
        EXPECT_EQ(back.GetName(), ch.GetName());
        EXPECT_EQ(back.GetDescription(), "threshold 3 SD");
        EXPECT_EQ(back.GetColour(), 0x112233u);
        EXPECT_EQ(back.GetSecondColour(), 0x445566u);
        EXPECT_EQ(back.GetEdited(), 1);
        EXPECT_EQ(back.IsShown(), 0);
        EXPECT_DOUBLE_EQ(back.GetDisplayPos(), 0.25);
        EXPECT_EQ(back.GetLineWidth(), 4);
        EXPECT_EQ(back.GetNumericDisplay(), 12);
        EXPECT_EQ(back.GetParentTrace(), 3);
        ASSERT_TRUE(back.HasExtraValues());
        EXPECT_EQ(back.GetExtraValue(2, 1), 8.0f);
        const auto& d = back.GetDetection();
        const auto& s = ch.GetDetection();
        if (type >= 1 && type <= 3) {
            EXPECT_EQ(back.GetTemplate(), ch.GetTemplate());
            EXPECT_EQ(d.m_FreqMult, 2);
            EXPECT_EQ(d.m_TemplateStartPos, 400);
            EXPECT_EQ(d.m_MinPeakToPeak, 0.75f);
            EXPECT_EQ(d.m_AllowedError, s.m_AllowedError);
            EXPECT_EQ(d.m_TemplateMode, 1);
        } else if (type == 4) {
            EXPECT_EQ(d.m_DetectionChan, 6);
            EXPECT_EQ(d.m_Thresh7, 7);
            EXPECT_EQ(d.m_Thresh3, 3);
            EXPECT_EQ(d.m_Thresh6, 6.f);
        } else if (type == 5) {
            EXPECT_EQ(d.m_SourceChan, 4);
            EXPECT_EQ(d.m_SurpriseThreshold, 2.5);
            EXPECT_EQ(d.m_RegionEnd, 900.5f);
        } else {
            EXPECT_EQ(d, CEventChan::cDetection());   // no block: nothing read into the settings
        }
    }
}

TEST(EventChanRecord, StoredEndComesBeforeStart)
{
    CEventChan ch;
    auto e = std::make_unique<CEventSK>(11, 22, 0.0f, 5, 0);
    ch.AddEvent(std::move(e));
    const auto b = StoreBytes(ch);
    // Header fields of version 48: bool, i32, i32, two empty strings (0xFF, 0xFFFE, length 0), i32,
    // u32, u32, i32, i32, f64, i32, then the count (i32) and the event: tag, end, start.
    const std::size_t ev = 1 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 8 + 4 + 4;
    std::int32_t tag, end, start;
    std::memcpy(&tag, &b[ev], 4);
    std::memcpy(&end, &b[ev + 4], 4);
    std::memcpy(&start, &b[ev + 8], 4);
    EXPECT_EQ(tag, 5);
    EXPECT_EQ(end, 22);
    EXPECT_EQ(start, 11);
}

TEST(EventChanRecord, LockedChannelLoadsItsEventsAndStaysLocked)
{
    CScriptedHost host;
    CEventChan ch;
    FillChannel(ch, 0);
    ch.SetLocked(true);
    const auto bytes = StoreBytes(ch);
    CEventChan back;
    LoadBytes(back, bytes, 48);
    EXPECT_EQ(back.GetNumEvents(), 3);
    EXPECT_TRUE(back.GetLockedFlag());
    EXPECT_TRUE(host.messages.empty());
}

TEST(EventChanRecord, LegacyLayoutIsVersion36)
{
    CEventChan ch;
    FillChannel(ch, 2);
    const auto bytes = StoreBytes(ch, true);
    CEventChan back;
    back.SetLineWidth(9);
    back.Detection().m_MinPeakToPeak = 1.25f;
    LoadBytes(back, bytes, 36);
    ExpectSameEvents(ch, back);
    EXPECT_EQ(back.GetLineWidth(), 9);                        // not in the layout: unchanged
    EXPECT_EQ(back.GetDetection().m_MinPeakToPeak, 1.25f);    // likewise
    EXPECT_EQ(back.GetDetection().m_FreqMult, 1);             // the four fields of 37 take defaults
    EXPECT_EQ(back.GetDetection().m_SpareBins, 0);
    EXPECT_EQ(back.GetDetection().m_TemplateDefLength, 3);
    EXPECT_EQ(back.GetDetection().m_TemplateStartPos, 0);
    EXPECT_EQ(back.GetDetection().m_DetectionChan, 6);
}

TEST(EventChanRecord, Version8HoldsTimesInMsWithTheEndFirst)
{
    CArrayReader doc(0.5);
    CBytes b;
    b.i32(2).str("old").u32(0x0000FF).u32(0xFF0000).i32(0).i32(1).i32(2);
    b.i32(1).f32(2.25f).f32(1.0f).f32(0).f32(0).f32(3.5f).str("x");     // end 2.25 ms, start 1 ms
    b.i32(0).f32(10.5f).f32(10.0f).f32(0).f32(0).f32(0).str("");
    b.i32(0);   // reserved
    CEventChan ch;
    ch.SetDocument(&doc);
    ch.SetDescription("keep");
    ch.SetNumericDisplay(7);
    ch.SetShown(0);
    LoadBytes(ch, b.b, 8);
    ASSERT_EQ(ch.GetNumEvents(), 2);
    EXPECT_EQ(ch.GetEventStart(0), 2);
    EXPECT_EQ(ch.GetEventEnd(0), 5);   // 4.5 samples, halves away from zero
    EXPECT_EQ(ch.GetEvent(0)->GetTag(), 1);
    EXPECT_EQ(ch.GetEvent(0)->GetValue(), 3.5f);
    EXPECT_EQ(ch.GetEvent(0)->GetLabel(), "x");
    EXPECT_EQ(ch.GetEventStart(1), 20);
    EXPECT_EQ(ch.GetEventEnd(1), 21);
    EXPECT_EQ(ch.GetParentTrace(), 2);
    EXPECT_EQ(ch.GetName(), "old");
    EXPECT_DOUBLE_EQ(ch.GetDisplayPos(), 0.1);
    EXPECT_EQ(ch.GetDescription(), "keep");   // absent fields keep their values
    EXPECT_EQ(ch.GetNumericDisplay(), 7);
    EXPECT_EQ(ch.IsShown(), 0);
    EXPECT_FALSE(ch.GetLockedFlag());
    EXPECT_EQ(ch.GetEvent(0)->GetColour(), 0u);
}

TEST(EventChanRecord, Version13And28)
{
    {   // 13: no extra-values flag, no event colour, no display position.
        CBytes b;
        b.i32(-1).str("n").u32(1).u32(2).i32(0).i32(0).i32(1);
        b.i32(0).i32(8).i32(4).f32(0).f32(0).f32(0).str("");
        b.i32(0);
        CEventChan ch;
        ch.SetDisplayPos(0.7);
        LoadBytes(ch, b.b, 13);
        ASSERT_EQ(ch.GetNumEvents(), 1);
        EXPECT_EQ(ch.GetEventStart(0), 4);
        EXPECT_EQ(ch.GetEventEnd(0), 8);
        EXPECT_DOUBLE_EQ(ch.GetDisplayPos(), 0.1);
        EXPECT_FALSE(ch.HasExtraValues());
    }
    {   // 28: a threshold channel with extra values; no lock, numeric display or line width.
        CBytes b;
        b.i32(1).str("thr").str("desc").i32(0).u32(0x00FF00).u32(0x0000FF).i32(4).i32(1).f64(0.4);
        b.i32(1).i32(0).i32(30).i32(20).f32(0).f32(0).f32(1.5f).str("l").u32(0x123456);
        b.i32(1).f32(0.1f).f32(0.2f).f32(0.3f);   // extra values
        b.i32(0);                                 // reserved
        b.i32(5).i32(2).f32(100.f).f32(10.f);     // channel, region, end, start (no reserved before 33)
        b.f32(4.f).f32(5.f).f32(6.f).i32(7);      // settings 4-6, 7
        b.f32(1.f).f32(2.f).i32(3);               // settings 1-3
        CEventChan ch;
        ch.SetNumericDisplay(12);
        ch.SetLineWidth(3);
        LoadBytes(ch, b.b, 28);
        EXPECT_EQ(ch.GetType(), 4);
        EXPECT_EQ(ch.GetDescription(), "desc");
        EXPECT_EQ(ch.IsShown(), 0);
        EXPECT_DOUBLE_EQ(ch.GetDisplayPos(), 0.4);
        EXPECT_EQ(ch.GetNumericDisplay(), 12);
        EXPECT_EQ(ch.GetLineWidth(), 3);
        ASSERT_EQ(ch.GetNumEvents(), 1);
        EXPECT_EQ(ch.GetEvent(0)->GetColour(), 0x123456u);
        EXPECT_EQ(ch.GetEvent(0)->GetLabel(), "l");
        ASSERT_TRUE(ch.HasExtraValues());
        EXPECT_EQ(ch.GetExtraValue(0, 2), 0.3f);
        const auto& d = ch.GetDetection();
        EXPECT_EQ(d.m_DetectionChan, 5);
        EXPECT_EQ(d.m_AnalysisRegion, 2);
        EXPECT_EQ(d.m_RegionEnd, 100.f);
        EXPECT_EQ(d.m_Thresh4, 4.f);
        EXPECT_EQ(d.m_Thresh7, 7);
        EXPECT_EQ(d.m_Thresh1, 1.f);
        EXPECT_EQ(d.m_Thresh3, 3);
    }
}

TEST(EventChanRecord, TemplateBlocksOfVersions36And37)
{
    for (int version : {36, 37}) {
        CBytes b;
        b.u8(0).i32(2).i32(0).str("t").str("").i32(1).u32(0).u32(0).i32(1).i32(0).f64(0.5);
        b.i32(0);            // no events
        b.i32(0).i32(0);     // no extra values, reserved
        b.i32(3).f32(1).f32(2).f32(3);
        if (version >= 37)
            b.i32(4).i32(6).i32(9).i32(1234);
        b.i32(7).i32(1).i32(2).i32(1).f32(50.f).f32(5.f);
        b.i32(99);           // reserved from 33: dropped
        b.f32(0.25f).i32(2);
        CEventChan ch;
        ch.Detection().m_MinPeakToPeak = 0.5f;
        LoadBytes(ch, b.b, version);
        const auto& d = ch.GetDetection();
        EXPECT_EQ(ch.GetTemplate(), (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(ch.GetTemplateLength(), 3);
        if (version == 36) {
            EXPECT_EQ(d.m_FreqMult, 1);
            EXPECT_EQ(d.m_SpareBins, 0);
            EXPECT_EQ(d.m_TemplateDefLength, 3);
            EXPECT_EQ(d.m_TemplateStartPos, 0);
        } else {
            EXPECT_EQ(d.m_FreqMult, 4);
            EXPECT_EQ(d.m_SpareBins, 6);
            EXPECT_EQ(d.m_TemplateDefLength, 9);
            EXPECT_EQ(d.m_TemplateStartPos, 1234);
        }
        EXPECT_EQ(d.m_DetectionChan, 7);
        EXPECT_EQ(d.m_DefCursorB, 2);
        EXPECT_EQ(d.m_RegionStart, 5.f);
        EXPECT_EQ(d.m_Reserved, 0);
        EXPECT_EQ(d.m_AllowedError, 0.25f);
        EXPECT_EQ(d.m_TemplateMode, 2);
        EXPECT_EQ(d.m_MinPeakToPeak, 0.5f);   // from 47 only
    }
}

TEST(EventChanRecord, PoissonSourceByLetterBefore19)
{
    CBytes b;
    b.i32(0).str("p").u32(0).u32(0).i32(5).i32(0).f64(0.5);   // no description or shown before 20
    b.i32(0).i32(0).i32(0);
    b.i32(1).f32(9.f).f32(1.f).str("c").f64(3.5);
    CEventChan ch;
    LoadBytes(ch, b.b, 18);
    EXPECT_EQ(ch.GetDetection().m_SourceChan, 2);
    EXPECT_EQ(ch.GetDetection().m_SurpriseThreshold, 3.5);
    EXPECT_EQ(ch.GetDetection().m_AnalysisRegion, 1);
}

TEST(EventChanRecord, LoadCheckReportsNegativePositionsOnce)
{
    CScriptedHost host;
    CBytes b;
    b.u8(0).i32(2).i32(-1).str("").str("").i32(1).u32(0).u32(0).i32(0).i32(0).f64(0.5).i32(1);
    b.i32(3);
    for (int start : {5, -1, 4}) {   // -1 is appended after 5 (unplaced), then 4 after -1
        b.i32(0).i32(start + 1).i32(start).f32(0).f32(0).f32(0).str("").u32(0);
    }
    b.i32(0).i32(0);
    CEventChan ch;
    LoadBytes(ch, b.b, 48);
    EXPECT_EQ(ch.GetNumEvents(), 3);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find("reporting that events have negative positions. Thank you."),
              std::string::npos);
    EXPECT_EQ(host.messages[0].text.rfind("If you see this message please e-mail the author", 0), 0u);
}

TEST(EventChanRecord, FailedLoadLeavesTheChannelAsItWas)
{
    CEventChan src;
    FillChannel(src, 1);
    const auto bytes = StoreBytes(src);
    for (std::size_t n = 0; n < bytes.size(); n += 7) {
        std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        CEventChan ch;
        ch.SetName("mine");
        ch.AddEvent(std::make_unique<CEventSK>(1, 2, 0.0f, 0, 0));
        CMemFile file(part);
        CArchive ar(file, CArchive::load);
        ar.SetLoadVersion(48);
        EXPECT_THROW(ch.Serialize(ar), CArchiveException) << n;
        EXPECT_EQ(ch.GetName(), "mine");
        EXPECT_EQ(ch.GetNumEvents(), 1);
    }
    // A count that claims more events than bytes follow is refused before anything is allocated.
    CBytes lie;
    lie.u8(0).i32(2).i32(-1).str("").str("").i32(1).u32(0).u32(0).i32(0).i32(0).f64(0.5).i32(1).i32(0x7FFFFFFF);
    CEventChan ch;
    CMemFile file(lie.b);
    CArchive ar(file, CArchive::load);
    ar.SetLoadVersion(48);
    EXPECT_THROW(ch.Serialize(ar), CArchiveException);
}
