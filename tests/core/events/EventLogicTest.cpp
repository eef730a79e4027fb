// Event logic as tables of intervals (samples): AND, OR, XOR, NOT, EQUALS and AND NOT with touching,
// nested and zero-duration events, the records and colours they keep, and channel 999 of AND NOT.
#include <gtest/gtest.h>

#include "app/Globals.h"
#include "events/edit/EventLogicSettings.h"
#include "events/edit/EventOperationRunner.h"
#include "registry/CoreRegistry.h"
#include "EventTestDoc.h"

namespace {

// Sources fill the channels from 0 up, at most three in these tables, so index 20 never collides
// with one.
constexpr int kDest = 20;

// Runs mode on sources 0, 1, ... holding the given tables, into channel kDest of a 100-sample document.
CTable RunLogic(int mode, const std::vector<CTable>& sources, CArrayDoc* keep = nullptr)
{
    // When keep is given it is used in place of this document, which lets a caller inspect the
    // channels after the run. The document must stay alive until TableOf has read the result, as
    // doc is only a reference.
    auto owned = CArrayDoc::Blank(100);
    CArrayDoc& doc = keep ? *keep : *owned;
    CEventLogicSettings s(mode);
    // Cleared first so that the list holds exactly the channels filled below, whatever the
    // constructor put in it.
    s.m_SourceList.clear();
    for (int c = 0; c < int(sources.size()); ++c) {
        PutEvents(doc, c, sources[std::size_t(c)]);
        s.m_SourceList.push_back(c);
    }
    // The sources are given both as a list and as single channels, because modes differ in what
    // they read: further down, EQUALS is run with only m_SourceChan set and AND with only the
    // list. With one source, the second channel falls back to 0.
    s.m_SourceChan = 0;
    s.m_SecondChan = sources.size() > 1 ? 1 : 0;
    s.m_DestChan = kDest;
    EXPECT_TRUE(RunEventLogic(doc, s));
    return TableOf(doc, kDest);
}

// The position of a table in sources is its channel index, and an empty table stands for a channel
// without events.
struct cLogicCase {
    const char* name;
    int mode;
    std::vector<CTable> sources;
    CTable expected;
};

}  // namespace

// An event covers its start sample but not its end sample. So {10, 20} and {20, 30} share nothing
// and AND gives an empty table, while OR and XOR join them with no gap.
TEST(EventLogic, IntervalTables)
{
    using M = CEventLogicSettings;
    // XOR keeps the stretches covered by an odd number of sources. In the staggered row the cover
    // is 1, 2, 3, 2, 1 over steps of ten samples from 0 to 50, which leaves {0, 10}, {20, 30} and
    // {40, 50}. Three equal events give cover 3 and so survive whole.
    const cLogicCase cases[] = {
        {"AND touching", M::kAnd, {{{10, 20}}, {{20, 30}}}, {}},
        {"OR touching", M::kOr, {{{10, 20}}, {{20, 30}}}, {{10, 30}}},
        {"XOR touching", M::kXor, {{{0, 10}}, {{10, 20}}}, {{0, 20}}},
        {"AND overlap", M::kAnd, {{{10, 30}}, {{15, 40}}}, {{15, 30}}},
        {"OR overlap", M::kOr, {{{10, 30}}, {{15, 40}}}, {{10, 40}}},
        {"XOR overlap", M::kXor, {{{10, 30}}, {{15, 40}}}, {{10, 15}, {30, 40}}},
        {"OR apart", M::kOr, {{{10, 20}}, {{30, 40}}}, {{10, 20}, {30, 40}}},
        {"AND nested", M::kAnd, {{{10, 50}}, {{20, 30}, {35, 40}}}, {{20, 30}, {35, 40}}},
        {"OR nested", M::kOr, {{{10, 50}}, {{20, 30}, {35, 40}}}, {{10, 50}}},
        {"XOR nested", M::kXor, {{{10, 50}}, {{20, 30}, {35, 40}}}, {{10, 20}, {30, 35}, {40, 50}}},
        // Touching events of one channel are one event before combining.
        {"AND merged source", M::kAnd, {{{10, 20}, {20, 30}}, {{15, 25}}}, {{15, 25}}},
        {"AND zero inside", M::kAnd, {{{15, 15}}, {{10, 20}}}, {{15, 15}}},
        {"AND zero at start", M::kAnd, {{{10, 10}}, {{10, 20}}}, {}},
        {"AND zero at end", M::kAnd, {{{20, 20}}, {{10, 20}}}, {}},
        {"AND empty channel", M::kAnd, {{{10, 20}}, {}}, {}},
        {"AND three", M::kAnd, {{{0, 50}}, {{10, 40}}, {{30, 60}}}, {{30, 40}}},
        {"OR three", M::kOr, {{{0, 5}}, {{10, 15}}, {{4, 11}}}, {{0, 15}}},
        {"XOR three equal", M::kXor, {{{0, 10}}, {{0, 10}}, {{0, 10}}}, {{0, 10}}},
        {"XOR three staggered", M::kXor, {{{0, 30}}, {{10, 40}}, {{20, 50}}}, {{0, 10}, {20, 30}, {40, 50}}},
        // Zero-duration events in the walks: absorbed inside an event, kept on their own.
        {"OR zero apart", M::kOr, {{{10, 10}}, {{20, 30}}}, {{10, 10}, {20, 30}}},
        {"OR zero inside", M::kOr, {{{25, 25}}, {{20, 30}}}, {{20, 30}}},
        {"XOR zero inside", M::kXor, {{{10, 20}}, {{15, 15}}}, {{10, 15}, {15, 20}}},
        {"NOT", M::kNot, {{{0, 10}, {50, 60}}}, {{10, 50}, {60, 100}}},
        {"NOT empty", M::kNot, {{}}, {{0, 100}}},
        {"NOT all", M::kNot, {{{0, 100}}}, {}},
        {"NOT past the end", M::kNot, {{{90, 150}}}, {{0, 90}}},
        {"NOT zero duration", M::kNot, {{{40, 40}}}, {{0, 40}, {40, 100}}},
        {"NOT overlapping", M::kNot, {{{10, 30}, {20, 40}}}, {{0, 10}, {40, 100}}},
        {"EQUALS overlapping kept", M::kEquals, {{{10, 30}, {20, 40}}}, {{10, 30}, {20, 40}}},
        {"AND NOT", M::kAndNot, {{{0, 100}}, {{10, 20}, {50, 60}}}, {{0, 10}, {20, 50}, {60, 100}}},
        {"AND NOT three", M::kAndNot, {{{0, 100}}, {{10, 20}}, {{15, 30}}}, {{0, 10}, {30, 100}}},
        {"AND NOT nested", M::kAndNot, {{{10, 20}, {40, 50}}, {{0, 45}}}, {{45, 50}}},
        {"AND NOT empty source", M::kAndNot, {{}, {{10, 20}}}, {}},
    };
    // A zero-duration event has an effect without covering a sample: AND keeps one at 15 strictly
    // inside {10, 20} but not one at 10 or 20, and NOT of one at 40 splits the document there. NOT
    // also stops at the document's 100 samples, so {90, 150} leaves only {0, 90}.
    for (const cLogicCase& c : cases) EXPECT_EQ(RunLogic(c.mode, c.sources), c.expected) << c.name;
}

TEST(EventLogic, OrKeepsSingleEventColoursAndCopiesTheRestAfterAnOperandEnds)
{
    auto doc = CArrayDoc::Blank(100);
    PutEvents(*doc, 0, {{10, 20}}, 0x112233);
    // Value, tag, colour and label are all set to something other than the default, so a copied
    // record can be told from a newly built one.
    auto rec = std::make_unique<CEventSK>(30, 40, 2.5f, 7, 0x445566);
    rec->SetLabel("second");
    doc->GetEventChan(1)->AddEvent(std::move(rec));
    // Set only so that the -1 checked below proves the parent trace is not passed on by OR.
    doc->GetEventChan(0)->SetParentTrace(0);
    CEventLogicSettings s(CEventLogicSettings::kOr);
    s.m_SourceList = {0, 1};
    s.m_DestChan = kDest;
    s.m_Label = "union";
    // Channel 0 runs out at 20, so the event at 30 has nothing left to combine with and is copied
    // whole, label and value included.
    RunEventLogic(*doc, s);
    ASSERT_EQ(doc->GetNumEvents(kDest), 2);
    const CEventSK& a = *doc->GetEvent(kDest, 0);
    EXPECT_EQ(a.GetColour(), 0x112233u);   // a new record with the colour of its single event
    EXPECT_EQ(a.GetTag(), 0);
    EXPECT_EQ(a.GetValue(), 0.0f);
    const CEventSK& b = *doc->GetEvent(kDest, 1);   // a copy of channel 2's record
    EXPECT_EQ(b.GetLabel(), "second");
    EXPECT_EQ(b.GetTag(), 7);
    EXPECT_EQ(b.GetValue(), 2.5f);
    EXPECT_EQ(b.GetColour(), 0x445566u);
    // OR takes the defaults, not the first channel's properties.
    EXPECT_EQ(doc->GetEventChanParentTrace(kDest), -1);
    EXPECT_EQ(doc->GetEventChanName(kDest), "union");

    // Two channels forming one event: colour 0.
    auto doc2 = CArrayDoc::Blank(100);
    PutEvents(*doc2, 0, {{10, 20}}, 0x112233);
    PutEvents(*doc2, 1, {{15, 30}}, 0x445566);
    // The same settings are run on a second document. {10, 20} and {15, 30} join into one event,
    // and with two contributing colours neither is chosen.
    RunEventLogic(*doc2, s);
    ASSERT_EQ(doc2->GetNumEvents(kDest), 1);
    EXPECT_EQ(doc2->GetEvent(kDest, 0)->GetColour(), 0u);
}

TEST(EventLogic, XorColoursFollowTheOperandHoldingTheStart)
{
    auto doc = CArrayDoc::Blank(100);
    PutEvents(*doc, 0, {{10, 30}}, 0x0000AA);
    PutEvents(*doc, 1, {{15, 40}}, 0x00BB00);
    CEventLogicSettings s(CEventLogicSettings::kXor);
    s.m_SourceList = {0, 1};
    s.m_DestChan = kDest;
    RunEventLogic(*doc, s);
    ASSERT_EQ(TableOf(*doc, kDest), (CTable{{10, 15}, {30, 40}}));
    // Only channel 0 covers sample 10, so the first piece has its colour. At sample 30 the event
    // of channel 0 has ended and channel 1 is the one still running, so the second piece takes
    // that colour, although its source event began at 15.
    EXPECT_EQ(doc->GetEvent(kDest, 0)->GetColour(), 0x0000AAu);
    EXPECT_EQ(doc->GetEvent(kDest, 1)->GetColour(), 0x00BB00u);
}

TEST(EventLogic, AndKeepsTheFirstChannelsPropertiesAndMakesNewRecords)
{
    auto doc = CArrayDoc::Blank(100);
    auto rec = std::make_unique<CEventSK>(10, 30, 9.0f, 3, 0x010203);
    rec->SetLabel("x");
    doc->GetEventChan(0)->AddEvent(std::move(rec));
    doc->GetEventChan(0)->SetParentTrace(0);
    doc->GetEventChan(0)->SetType(4);
    // This event spans the whole document, so the overlap is exactly the 10 to 30 of the first
    // record. The blank label, tag and colour below therefore show that AND builds a new record
    // even when the interval matches a source event.
    PutEvents(*doc, 1, {{0, 100}});
    CEventLogicSettings s(CEventLogicSettings::kAnd);
    s.m_SourceList = {0, 1};
    s.m_DestChan = kDest;
    s.m_Description = "overlap";
    RunEventLogic(*doc, s);
    ASSERT_EQ(doc->GetNumEvents(kDest), 1);
    const CEventSK& e = *doc->GetEvent(kDest, 0);
    EXPECT_EQ(e.GetLabel(), "");
    EXPECT_EQ(e.GetTag(), 0);
    EXPECT_EQ(e.GetColour(), 0u);
    // Parent trace 0 and type 4 come from channel 0, the first in the list. OR, by contrast,
    // resets the parent trace to -1.
    EXPECT_EQ(doc->GetEventChanParentTrace(kDest), 0);
    EXPECT_EQ(doc->GetEventChan(kDest)->GetType(), 4);
    EXPECT_EQ(doc->GetEventChanDescription(kDest), "overlap");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NE(doc->GetHistoryText().find("Event Logical AND\r\nSource channel(s): "), std::string::npos);
}

TEST(EventLogic, EqualsKeepsEveryRecord)
{
    auto doc = CArrayDoc::Blank(100);
    auto a = std::make_unique<CEventSK>(10, 30, 1.5f, 2, 0x0A0B0C);
    a->SetLabel("first");
    doc->GetEventChan(3)->AddEvent(std::move(a));
    // This event lies inside the first one. Modes that merge a source before combining would
    // swallow it, but here both must survive as separate records.
    doc->GetEventChan(3)->AddEvent(std::make_unique<CEventSK>(20, 25, 4.0f, 0, 0x0D0E0F));
    CEventLogicSettings s(CEventLogicSettings::kEquals);
    s.m_SourceChan = 3;
    s.m_DestChan = kDest;
    RunEventLogic(*doc, s);
    ASSERT_EQ(doc->GetNumEvents(kDest), 2);
    // Whole records are compared, so a change to the label, value, tag or colour would be caught
    // as well as one to the times.
    EXPECT_EQ(*doc->GetEvent(kDest, 0), *doc->GetEvent(3, 0));
    EXPECT_EQ(*doc->GetEvent(kDest, 1), *doc->GetEvent(3, 1));
}

TEST(EventLogic, AndNotNeedsChannel999AndLeavesItAsItFound)
{
    const int saved = EventChannelNumber;
    // A known value for the option, checked after the refused run and again after the successful
    // one, since the operation may change it only while it works.
    EventChannelNumber = 26;
    {
        CScriptedHost host;
        auto doc = CArrayDoc::Blank(100);
        PutEvents(*doc, 0, {{0, 100}});
        PutEvents(*doc, 1, {{10, 20}});
        // Index 998 is channel 999, which AND NOT needs as scratch space. One event there is
        // enough to make the run refuse.
        PutEvents(*doc, 998, {{5, 6}});
        PutEvents(*doc, kDest, {{1, 2}});
        CEventLogicSettings s(CEventLogicSettings::kAndNot);
        s.m_SourceList = {0, 1};
        s.m_DestChan = kDest;
        RunEventLogic(*doc, s);
        EXPECT_EQ(host.LastMessage(), kScratchChannelInUseText);
        // The refusal comes before anything is written: the destination still holds its old event,
        // and so does channel 999.
        EXPECT_EQ(TableOf(*doc, kDest), (CTable{{1, 2}}));
        EXPECT_EQ(TableOf(*doc, 998), (CTable{{5, 6}}));
        EXPECT_EQ(EventChannelNumber, 26);

        // With channel 999 free: it is used and emptied again, the option restored, and the inner
        // steps report before the AND NOT itself.
        doc->GetEventChan(998)->Reset();
        // NOT of {10, 20} over 100 samples gives {0, 10} and {20, 100}, and AND with {0, 100}
        // leaves those two unchanged.
        RunEventLogic(*doc, s);
        EXPECT_EQ(TableOf(*doc, kDest), (CTable{{0, 10}, {20, 100}}));
        EXPECT_EQ(doc->GetNumEvents(998), 0);
        EXPECT_EQ(EventChannelNumber, 26);
        const std::string h = doc->GetHistoryText();
        // The line break in the second search text keeps it from matching "Event Logical AND NOT",
        // which starts with the same words.
        const auto notAt = h.find("Event Logical NOT"), andAt = h.find("Event Logical AND\r\n"),
                   andNotAt = h.find("Event Logical AND NOT");
        ASSERT_NE(andNotAt, std::string::npos);
        EXPECT_LT(notAt, andAt);
        EXPECT_LT(andAt, andNotAt);
        EXPECT_NE(h.find("Source followed by NOT channel(s): a b "), std::string::npos);

        // Channel 999 as the destination would lose the result: refused.
        s.m_DestChan = 998;
        // Channel 999 is empty at this point, so this refusal can only come from naming it as the
        // destination.
        RunEventLogic(*doc, s);
        EXPECT_EQ(host.LastMessage(), kScratchChannelInUseText);
        EXPECT_EQ(doc->GetNumEvents(998), 0);
    }
    EventChannelNumber = saved;
}

TEST(EventLogic, SettingsFileKeepsModeAndChannels)
{
    CScriptedHost host;
    CEventLogicSettings s(CEventLogicSettings::kXor);
    s.m_SourceList = {2, 5, 9};
    s.m_SourceChan = 2;
    s.m_SecondChan = 5;
    s.m_DestChan = 11;
    s.m_Label = "lab";
    // The line break inside the description checks that text of more than one line comes back
    // unchanged.
    s.m_Description = "desc\r\nline 2";
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        s.Serialize(ar);
        // The archive buffers its output, so it has to be closed before the file is read back.
        ar.Close();
    }
    // Writing leaves the position at the end of the file, and loading from there would find no
    // data.
    file.SeekToBegin();
    // Built without a mode, so the XOR checked below has to come from the file. The batch name
    // follows from the mode and must match too.
    CEventLogicSettings t;
    {
        CArchive ar(file, CArchive::load);
        t.Serialize(ar);
    }
    EXPECT_EQ(t.m_Mode, CEventLogicSettings::kXor);
    EXPECT_EQ(t.GetBatchName(), "Event Logical XOR");
    EXPECT_EQ(t.m_SourceList, s.m_SourceList);
    EXPECT_EQ(t.m_SecondChan, 5);
    EXPECT_EQ(t.m_DestChan, 11);
    EXPECT_EQ(t.m_Description, s.m_Description);
    // Loading must not raise any message for a file that was just written.
    EXPECT_TRUE(host.messages.empty());
}

TEST(EventLogic, SourcesMustDifferForTwoSourceModes)
{
    CScriptedHost host;
    CEventLogicSettings s(CEventLogicSettings::kAnd);
    s.m_SourceChan = s.m_SecondChan = 3;
    EXPECT_FALSE(s.ValidateSources());
    EXPECT_EQ(host.LastMessage(), kSourcesMustDifferText);
    // NOT works on one source, so the equal channels no longer matter. Only the mode changes
    // between the two calls, which shows that the rule depends on it.
    s.SetMode(CEventLogicSettings::kNot);
    EXPECT_TRUE(s.ValidateSources());
}
