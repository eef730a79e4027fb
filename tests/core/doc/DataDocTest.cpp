// The document model: construction defaults, time conversion, run lists, episodes, trace and
// annotation shifting, markers and the file comment.
#include <gtest/gtest.h>

#include <climits>

#include "GeneratedDoc.h"
#include "app/FileTypes.h"
#include "doc/Annotation.h"
#include "doc/Marker.h"
#include "platform/GdiTypes.h"
#include "support/ScriptedHost.h"

namespace {

TEST(DataDocModel, NewDocumentDefaults)
{
    CDataDoc doc;
    const COLORREF colours[5] = {0x000080, 0x008000, 0x800000, 0x008080, 0x808000};
    for (int t = 0; t < kMaxTraces; ++t) {
        EXPECT_EQ("Ax " + std::to_string(t + 1), doc.GetTraceName(t));
        EXPECT_EQ(t, doc.GetTraceNumber(t));
        EXPECT_EQ(1000.0, doc.GetTraceMax(t));
        EXPECT_EQ(-1000.0, doc.GetTraceMin(t));
        EXPECT_EQ(1.0f, doc.GetTraceGain(t));
        EXPECT_EQ(1, doc.GetTraceLineMode(t));
        EXPECT_EQ(1, doc.GetTraceLineWidth(t));
        EXPECT_EQ(0, doc.GetTraceFlag(t));
        EXPECT_EQ(t < 5 ? colours[t] : 0u, doc.GetTraceColour(t));
    }
    for (int c = 0; c < kMaxEventChans; ++c) {
        const COLORREF expected = c < 5 ? colours[c] : c < 16 ? 0u : 0x0000FFu;
        EXPECT_EQ(expected, doc.GetEventChanColour(c)) << c;
        EXPECT_EQ(&doc, doc.GetEventChan(c)->GetDocument());
    }
    // Channel positions: 1/18 steps for 0-9, then 1/30 and 0.02 up to 25, 0.5 beyond.
    for (int c = 0; c < 10; ++c) EXPECT_NEAR((c + 1) / 18.0, doc.GetEventChanDisplayPos(c), 1e-12);
    EXPECT_NEAR(10 / 18.0 + 8 / 30.0, doc.GetEventChanDisplayPos(17), 1e-12);
    EXPECT_NEAR(10 / 18.0 + 8 / 30.0 + 0.16, doc.GetEventChanDisplayPos(25), 1e-12);
    EXPECT_EQ(0.5, doc.GetEventChanDisplayPos(26));
    EXPECT_EQ(0.5, doc.GetEventChanDisplayPos(998));
    EXPECT_EQ(std::vector<int>{0}, doc.GetMatrixCells());
    EXPECT_EQ(1, doc.GetMatrixRows());
    EXPECT_EQ(-1.0, doc.GetDisplayEndTime());
    EXPECT_EQ(0.0, doc.GetDisplayStartTime());
    EXPECT_EQ(1, doc.GetShowGaps());
    EXPECT_EQ(20, doc.GetViewDisplay().m_ScrollPercent);
    EXPECT_EQ(1.0f, doc.GetViewDisplay().m_DataAreaFraction);
    EXPECT_EQ(3, doc.GetAxisScaleFigures());
    EXPECT_EQ(1, doc.GetClipWithAxesGap());
    EXPECT_EQ(kFileTypeDataDoc, doc.GetFileType());
    EXPECT_EQ(0, doc.GetNumTraces());
    EXPECT_FALSE(doc.HasEvents());
}

TEST(DataDocModel, TimeConversions)
{
    CDataDoc doc;
    doc.SetSampleInterval(0.2);
    const struct { double ms; int rounded, truncated; } rows[] = {
        {0.5, 3, 2}, {-0.5, -3, -2}, {0.0, 0, 0}, {0.29, 1, 1}, {0.31, 2, 1}, {-0.31, -2, -1},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.rounded, doc.TimeToSample(r.ms)) << r.ms;
        EXPECT_EQ(r.truncated, doc.TimeToSampleTrunc(r.ms)) << r.ms;
    }
    EXPECT_DOUBLE_EQ(0.6, doc.SampleToTime(3));
    EXPECT_DOUBLE_EQ(5000.0, doc.GetSampleRateHz());
    doc.SetSampleRateHz(20000.0);
    EXPECT_DOUBLE_EQ(0.05, doc.GetSampleInterval());
}

TEST(DataDocModel, CommonLineWidth)
{
    CDataDoc doc;
    doc.SetNumTraces(3);
    EXPECT_EQ(1, doc.GetCommonLineWidth());
    doc.SetTraceLineWidth(2, 3);
    EXPECT_EQ(-1, doc.GetCommonLineWidth());
    doc.SetTraceLineWidth(5, 4);   // beyond the traces: not compared
    doc.SetTraceLineWidth(2, 1);
    EXPECT_EQ(1, doc.GetCommonLineWidth());
    doc.SetAllLineWidths(2);
    EXPECT_EQ(2, doc.GetCommonLineWidth());
}

TEST(DataDocModel, RunLists)
{
    CDataDoc doc;
    doc.SetNumTraces(2);
    doc.SetTraceSegments(0, {100, 50, 0, 20, 30});
    doc.SetTraceSegments(1, {200});
    EXPECT_EQ(200, doc.GetNumSamples(0));
    EXPECT_EQ(130, doc.GetNumValidSamples(0));
    EXPECT_EQ(5, doc.GetNumSegments(0));
    int start = -7, end = -7;
    EXPECT_FALSE(doc.GetSegmentBounds(0, 1, start, end));
    EXPECT_EQ(100, start);
    EXPECT_EQ(150, end);
    EXPECT_TRUE(doc.GetSegmentBounds(0, 4, start, end));
    EXPECT_EQ(170, start);
    EXPECT_EQ(200, end);
    start = end = -7;
    EXPECT_FALSE(doc.GetSegmentBounds(0, 5, start, end));
    EXPECT_EQ(-7, start);
    EXPECT_THROW(doc.GetSegmentLength(0, 5), std::out_of_range);
    EXPECT_EQ(5, doc.AddTraceSegment(0, 10));
    EXPECT_EQ(210, doc.GetNumSamples(0));
    CSegmentList copy{9, 9, 9, 9, 9, 9, 9};
    doc.GetTraceSegmentLengths(1, copy);
    EXPECT_EQ(CSegmentList{200}, copy);
}

TEST(DataDocModel, CountValidSamplesInRange)
{
    CDataDoc doc;
    doc.SetNumTraces(2);
    doc.SetTraceSegments(0, {100, 50, 30});   // valid 0-99, gap 100-149, valid 150-179
    doc.SetTraceSegments(1, {180});
    const struct { int t, from, to, count; } rows[] = {
        {0, 0, 180, 130},
        {0, 120, 160, 10},    // starts inside the gap
        {0, 90, 155, 15},
        {0, 100, 150, 0},
        {0, 150, 180, 30},
        {0, 170, 100, 10},    // to not above from: counts to the end
        {0, 200, 300, 0},     // no run ends after from
        {1, 20, 5, -15},      // one run: to - from, the runs not consulted
        {1, 0, 1000, 1000},
    };
    for (const auto& r : rows) EXPECT_EQ(r.count, doc.CountValidSamplesInRange(r.t, r.from, r.to)) << r.from << " " << r.to;
}

TEST(DataDocModel, ShortestRun)
{
    CDataDoc doc;
    doc.SetNumTraces(1);
    doc.SetTraceSegments(0, {500, 10, 0, 10, 40, 5, 300});
    doc.SetHasGaps(1);
    EXPECT_EQ(40, doc.GetShortestRun(0));   // the empty valid run is ignored
    doc.SetTraceSegments(0, {0, 10});
    EXPECT_EQ(INT_MAX, doc.GetShortestRun(0));
    doc.SetHasGaps(0);
    doc.SetTraceSegments(0, {1000});
    EXPECT_EQ(1000, doc.GetShortestRun(0));
    // Episodic: the distances between episode starts and from the last to the end.
    for (int s : {0, 300, 450}) doc.GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(s, s + 2, 0.0f, 0, 0));
    doc.SetEpisodic(1);
    EXPECT_EQ(150, doc.GetShortestRun(0));
}

TEST(DataDocModel, EpisodesLockChannelAAndGiveElapsedTime)
{
    CScriptedHost host;
    CDataDoc doc;
    doc.SetNumTraces(1);
    doc.SetSampleInterval(0.5);
    doc.SetNumSamples(1000);
    // Episode starts at samples 0 and 400; the event values are the episodes' start times (ms).
    doc.GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(0, 2, 0.0f, 0, 0));
    doc.GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(400, 402, 5000.0f, 0, 0));
    EXPECT_DOUBLE_EQ(250.0, doc.SampleToElapsedTime(500));
    doc.SetEpisodic(1);
    EXPECT_TRUE(doc.GetEventChan(0)->GetLockedFlag());
    EXPECT_DOUBLE_EQ(199.5, doc.SampleToElapsedTime(399));
    EXPECT_DOUBLE_EQ(5000.0, doc.SampleToElapsedTime(400));
    EXPECT_DOUBLE_EQ(5050.0, doc.SampleToElapsedTime(500));
    doc.SetEpisodic(0);
    EXPECT_FALSE(doc.GetEventChan(0)->GetLockedFlag());
}

TEST(DataDocModel, TooManySamplesAreRefusedAndClamped)
{
    CScriptedHost host;
    CDataDoc doc;
    doc.SetNumTraces(3);
    doc.SetNumSamples(3000000000LL);
    ASSERT_EQ(1u, host.messages.size());
    EXPECT_EQ("This file is too long to be handled by Skelmora. Please contact the author.", host.LastMessage());
    EXPECT_EQ(unsigned(MB_ICONSTOP), host.messages[0].type & 0xF0);
    for (int t = 0; t < 3; ++t) {
        ASSERT_EQ(1, doc.GetNumSegments(t));
        EXPECT_EQ(2147483647, doc.GetNumSamples(t));
    }
    doc.SetNumSamples(5);
    EXPECT_EQ(1u, host.messages.size());
    EXPECT_EQ(5, doc.GetNumSamples(2));
}

TEST(DataDocModel, FileCommentMarksModifiedOnlyWhenItChanges)
{
    CDataDoc doc;
    doc.SetFileComment("abc");
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(false);
    doc.SetFileComment("abc");
    EXPECT_FALSE(doc.IsModified());
    doc.AppendHistory("one\r\n");
    doc.AppendHistory("two\r\n");
    EXPECT_EQ("one\r\ntwo\r\n", doc.GetHistoryText());
}

TEST(DataDocModel, MarkersInTimeOrderEqualTimesAfter)
{
    CDataDoc doc;
    doc.AddMarker(new CMarker(5.0, "b"));
    doc.AddMarker(new CMarker(1.0, "a"));
    doc.AddMarker(new CMarker(5.0, "c"));
    doc.AddMarker(new CMarker(9.0, "d"));
    ASSERT_EQ(4, doc.GetNumMarkers());
    std::string order;
    for (int i = 0; i < 4; ++i) order += doc.GetMarker(i)->m_Label;
    EXPECT_EQ("abcd", order);
    doc.DeleteAllMarkers();
    EXPECT_EQ(0, doc.GetNumMarkers());
}

TEST(DataDocModel, ShiftTraceSettingsAndAnnotationsUp)
{
    CDataDoc doc;
    doc.SetNumTraces(3);
    doc.SetTraceColour(1, 0x123456);
    doc.SetTraceInfo(1, "label 1");
    doc.SetTraceGain(1, 3.0);
    doc.SetTraceLineWidth(1, 4);
    doc.ShiftTraceSettingsUp(1);
    EXPECT_EQ(0x123456u, doc.GetTraceColour(2));
    EXPECT_EQ("label 1", doc.GetTraceInfo(2));
    EXPECT_EQ(3.0f, doc.GetTraceGain(2));
    EXPECT_EQ(2, doc.GetTraceNumber(2));
    EXPECT_EQ("Ax 2", doc.GetTraceName(2));
    EXPECT_EQ("label 1", doc.GetTraceInfo(1));   // trace 1 keeps its settings
    EXPECT_EQ(1, doc.GetTraceLineWidth(2));      // line widths do not move
    EXPECT_EQ("Ax 127", doc.GetTraceName(127));

    auto annotation = [](double time) {
        auto* a = new CAnnotation();
        a->m_Time = time;
        return a;
    };
    doc.AddTraceAnnotation(0, annotation(1.0));
    doc.AddTraceAnnotation(1, annotation(2.0));
    doc.AddTraceAnnotation(1, annotation(3.0));
    doc.AddTraceAnnotation(127, annotation(4.0));
    EXPECT_EQ(1, doc.HasAnnotations());
    EXPECT_EQ(3, doc.GetTotalAnnotations());   // only traces below the trace count
    doc.ShiftTraceAnnotationsUp(1);
    EXPECT_EQ(1, doc.GetNumTraceAnnotations(0));
    EXPECT_EQ(0, doc.GetNumTraceAnnotations(1));
    ASSERT_EQ(2, doc.GetNumTraceAnnotations(2));
    EXPECT_EQ(3.0, doc.GetTraceAnnotation(2, 1)->m_Time);
    EXPECT_EQ(0, doc.GetNumTraceAnnotations(127));   // trace 127's annotation left the document
    doc.SetModifiedFlag(false);
    doc.DeleteTraceAnnotation(2, 0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(3.0, doc.GetTraceAnnotation(2, 0)->m_Time);
    doc.DeleteAllAnnotations();
    EXPECT_EQ(0, doc.HasAnnotations());
}

TEST(DataDocModel, SampleReaderView)
{
    // The event functions read samples through ISampleReader: NaN outside the recording.
    CGeneratedDoc doc(1, {300});
    ISampleReader& reader = doc;
    float out[6];
    reader.ReadSamples(0, -2, 6, out);
    EXPECT_TRUE(std::isnan(out[0]) && std::isnan(out[1]));
    for (int i = 2; i < 6; ++i) EXPECT_EQ(CGeneratedDoc::StoredValue(0, i - 2), out[i]);
    reader.ReadSamples(0, 298, 3, out);
    EXPECT_TRUE(std::isnan(out[2]));
    EXPECT_DOUBLE_EQ(0.1, reader.GetSampleInterval());
}

} // namespace
