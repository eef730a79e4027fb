// The native file's header and tail settings as plain values: hand-built bytes of several versions,
// the defaults of missing fields, damaged headers, and store/load of the current and legacy layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DocTestUtil.h"
#include "doc/NativeFileHeader.h"
#include "doc/NativeTailSettings.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/GdiTypes.h"

namespace {

// Header of version 22 or later: version, interval, trace count, run lists (u16 counts).
CBytes Header22(int version, double interval, const std::vector<std::vector<int>>& runs)
{
    CBytes b;
    b.u16(std::uint16_t(version)).f64(interval).i32(std::int32_t(runs.size()));
    for (const auto& r : runs) {
        b.u16(std::uint16_t(r.size()));
        for (int x : r)
            b.i32(x);
    }
    return b;
}

// The version is read first because the layout of everything after it depends on it. An archive
// exception passes through to the caller, and LoadError relies on that. For run-list versions the
// bytes must include the samples too, since the load refuses a header whose samples are missing.
cNativeFileHeader LoadHeader(const std::vector<std::uint8_t>& bytes)
{
    CMemFile f(bytes);
    CArchive ar(f, CArchive::load);
    cNativeFileHeader h;
    const int v = cNativeFileHeader::LoadVersion(ar);
    h.LoadBody(ar, v);
    return h;
}

// Returns an empty text when the header loads, so a search for an expected message part then fails
// and reports the case. Other exception types are not caught.
std::string LoadError(const std::vector<std::uint8_t>& bytes)
{
    try {
        LoadHeader(bytes);
    } catch (const CArchiveException& e) {
        return e.what();
    }
    return {};
}

}  // namespace

TEST(NativeFileHeader, TraceMajorLayoutGivesTraceStartsAndTailFromRunLists)
{
    // Trace 0: 10 valid, 5 gap, 20 valid (30 stored); trace 1: 35 valid.
    CBytes b = Header22(48, 0.05, {{10, 5, 20}, {35}});
    // Header22 writes 2 + 8 + 4 bytes, then 2 + 3 x 4 and 2 + 4 for the two run lists, so the
    // samples start at byte 34.
    const std::size_t headerEnd = b.b.size();
    // Gap samples take no room in the file: trace 0 spans 35 samples but stores 30, at 4 bytes
    // each.
    b.b.resize(headerEnd + 4 * (30 + 35) + 3);   // samples and a few tail bytes
    const cNativeFileHeader h = LoadHeader(b.b);
    EXPECT_EQ(h.m_Version, 48);
    EXPECT_DOUBLE_EQ(h.m_SampleInterval, 0.05);
    ASSERT_EQ(h.m_NumTraces, 2);
    // The sample count includes gaps: 10 + 5 + 20 equals the 35 of trace 1. Runs alternate valid
    // and gap, starting with valid, so the valid count below is 10 + 20.
    EXPECT_EQ(h.GetNumSamples(), 35);
    EXPECT_EQ(cNativeFileHeader::GetNumValidSamples(h.m_RunLists[0]), 30);
    // Stops the test here if the size is wrong, because the next lines index the vector.
    ASSERT_EQ(h.m_TraceStart.size(), 2u);
    EXPECT_EQ(h.m_TraceStart[0], headerEnd);
    EXPECT_EQ(h.m_TraceStart[1], headerEnd + 120);
    // 120 bytes of trace 0 plus 35 x 4 of trace 1. The tail position follows from the run lists,
    // so the three extra bytes do not move it.
    EXPECT_EQ(h.m_TailPos, headerEnd + 260);
    EXPECT_TRUE(h.HasGaps());
}

// The run count decides, not the gap length: {60, 0, 40} counts as gapped although its gap is 0
// samples long. {0, 100} is a trace that is all gap.
TEST(NativeFileHeader, GapsAreMoreThanOneRunOrAFirstRunUnlikeTraceZeros)
{
    struct Case {
        std::vector<std::vector<int>> runs;
        bool gaps;
    } cases[] = {
        {{{100}, {100}, {100}}, false},
        {{{100}, {60, 0, 40}}, true},
        {{{0, 100}, {0, 100}}, true},
    };
    for (const Case& c : cases) {
        CBytes b = Header22(30, 1.0, c.runs);
        // Room for the largest case, 3 traces of 100 stored samples. The other cases store 200 and
        // 0, and the surplus simply lies where a tail would be.
        b.b.resize(b.b.size() + 4 * 300);
        EXPECT_EQ(LoadHeader(b.b).HasGaps(), c.gaps);
    }
}

TEST(NativeFileHeader, OlderLayoutHasCommentSamplesPerTraceAndZoomBefore18)
{
    CBytes b;
    // Here the comment comes before the interval, and a plain samples-per-trace number replaces
    // the run lists. The load succeeds with no sample bytes behind it, because the interleaved
    // samples are checked by a separate call.
    b.u16(17).str("old comment").f64(0.1).i32(3).i32(5000).i32(4);
    const cNativeFileHeader h = LoadHeader(b.b);
    EXPECT_FALSE(h.IsTraceMajor());
    EXPECT_EQ(h.m_Comment, "old comment");
    EXPECT_EQ(h.m_NumTraces, 3);
    EXPECT_EQ(h.GetNumSamples(), 5000);
    EXPECT_EQ(h.m_ZoomExponent, 4);
    EXPECT_FALSE(h.HasGaps());

    CBytes b20;
    b20.u16(20).str("").f64(0.1).i32(2).i32(8);
    const cNativeFileHeader h20 = LoadHeader(b20.b);
    EXPECT_EQ(h20.m_ZoomExponent, 0);
    // 2 traces x 8 samples x 4 bytes after the settings.
    EXPECT_NO_THROW(h20.CheckInterleavedSamples(100, 164, "x.flt"));
    // One byte short: 163 - 100 leaves 63 bytes where 64 are needed.
    EXPECT_THROW(h20.CheckInterleavedSamples(100, 163, "x.flt"), CArchiveException);
}

TEST(NativeFileHeader, DamagedHeadersAreRefusedWithAClearMessage)
{
    struct Case {
        const char* name;
        CBytes bytes;
        const char* expected;   // part of the message
    };
    // Announces 1000 run lengths, which would take 4000 bytes, but only one length of 4 bytes
    // follows. The count has to be checked against the bytes that are left.
    CBytes lyingCount;
    lyingCount.u16(48).f64(1.0).i32(1).u16(1000).i32(5);
    // The two lengths add up to one more than an int can hold, so a plain int sum would overflow.
    CBytes tooLong = Header22(48, 1.0, {{std::numeric_limits<int>::max(), 1}});
    // Each case is built to reach one particular check. The interval cases use a run of 0, which
    // needs no sample bytes, so they cannot end in the missing-samples message. NaN needs its own
    // case because a test such as interval <= 0 is false for it. 129 is one more than the 128
    // traces allowed.
    Case cases[] = {
        {"no traces", Header22(48, 1.0, {}), "0 traces"},
        {"129 traces", CBytes().u16(48).f64(1.0).i32(129), "129 traces"},
        {"negative count", CBytes().u16(48).f64(1.0).i32(-3), "-3 traces"},
        {"negative run", Header22(48, 1.0, {{10, -5, 10}}), "negative length"},
        {"lengths differ", Header22(48, 1.0, {{10}, {11}}), "same length"},
        {"samples missing", Header22(48, 1.0, {{10}}), "samples are missing"},
        {"zero interval", Header22(48, 0.0, {{0}}), "sample interval"},
        {"NaN interval", Header22(48, std::nan(""), {{0}}), "sample interval"},
        {"lying run count", lyingCount, "announces 1000 items"},
        {"too long", tooLong, "too long"},
        {"old negative samples", CBytes().u16(20).str("").f64(1.0).i32(1).i32(-1), "negative number of samples"},
        {"old trace count", CBytes().u16(10).str("").f64(1.0).i32(200).i32(1), "200 traces"},
    };
    for (Case& c : cases) {
        const std::string msg = LoadError(c.bytes.b);
        EXPECT_NE(msg.find(c.expected), std::string::npos) << c.name << ": " << msg;
    }
}

TEST(NativeFileHeader, StoreThenLoadKeepsEveryRunList)
{
    cNativeFileHeader h;
    h.m_Version = 48;
    h.m_SampleInterval = 0.125;
    h.m_NumTraces = 3;
    // Every list must add up to the same length, here 70000. That is more than 16 bits hold, so a
    // run length stored as narrowly as the u16 run count would come back wrong.
    h.m_RunLists = {{70000}, {30000, 10000, 30000}, {0, 70000}};
    CMemFile f;
    {
        // The archive is closed before the file's bytes are read, so nothing is left in its
        // buffer.
        CArchive ar(f, CArchive::store);
        h.Store(ar);
        ar.Close();
    }
    std::vector<std::uint8_t> bytes = f.Data();
    const std::size_t headerEnd = bytes.size();
    // Store writes the header alone, so the samples are added as zeros: 70000 for trace 0, 30000 +
    // 30000 for trace 1 and none for trace 2, which is all gap.
    bytes.resize(headerEnd + 4 * (70000 + 60000));
    const cNativeFileHeader back = LoadHeader(bytes);
    EXPECT_EQ(back.m_RunLists, h.m_RunLists);
    EXPECT_EQ(back.m_TraceStart[2], headerEnd + 4 * 130000);
    // Trace 2 stores no samples, so the tail begins where that trace starts.
    EXPECT_EQ(back.m_TailPos, back.m_TraceStart[2]);
}

// ---------------------------------------------------------------------------------------------------
// Tail settings

namespace {

// Many values differ from the defaults, so that a field lost on the way shows up. Entry 5, which
// the legacy test inspects, gets clip 1 and width 2 against defaults of 0 and 1.
cNativeTailSettings SampleSettings()
{
    cNativeTailSettings s;
    s.m_Comment = "comment é";
    s.m_History = "history";
    s.m_MatrixRows = 2;
    s.m_MatrixCols = 3;
    s.m_MatrixFillOrder = 1;
    s.m_MatrixStartCell = 2;
    s.m_MatrixBlankCorners = 1;
    s.m_MatrixCells = {0, 1, -1, 2, -1, 1};
    s.m_DisplayStart = 12.5;
    s.m_DisplayEnd = 250.0;
    s.m_Episodic = 1;
    for (int i = 0; i < cNativeTailSettings::kNumEntries; ++i) {
        auto& e = s.m_Entries[std::size_t(i)];
        e.m_AxisVisible = i % 2;
        e.m_AxisMax = 10.0 + i;
        e.m_AxisMin = -5.0 - i;
        // Runs against the entry index, so an axis that was reset to its own index can be told
        // from a stored one.
        e.m_TraceAxis = 127 - i;
        e.m_Label = "label " + std::to_string(i);
        e.m_Info = "info " + std::to_string(i);
        e.m_Name = "name " + std::to_string(i);
        e.m_Colour = RGB(i, 2 * i, 3 * i);
        e.m_LineMode = i % 3 == 0 ? 0 : 1;
        e.m_Clip = i % 5 == 0;
        e.m_LineWidth = 1 + i % 4;
    }
    s.m_DotSize = 3;
    s.m_ShowGaps = 0;
    s.m_ExpandContractFocus = 0;
    s.m_ShowEvents = 0;
    s.m_ShowEventChanLabels = 0;
    s.m_ShowEventLabels = 0;
    s.m_ShowMarkers = 0;
    s.m_ShowScaleBars = 0;
    s.m_ShowTraceAnnotations = 0;
    s.m_ShowTraceLabels = 0;
    s.m_ShowTraceIDs = 0;
    s.m_ScrollPercent = 35;
    s.m_ShowGrid = 0;
    s.m_ShowAxes = 0;
    s.m_ShowSlider = 0;
    s.m_DataAreaFraction = 0.75f;
    s.m_TimeUnits = 2;
    s.m_TimebaseMetric = 1;
    s.m_Reserved = 77;
    s.m_VertAxisSigFig = 5;
    s.m_ClipWithAxesGap = 0;
    return s;
}

// Writes and reads with the same version. The check for zero bytes left catches a reader that
// consumes less than the writer produced; size, if given, receives the stored length.
cNativeTailSettings StoreAndLoad(const cNativeTailSettings& s, int version, std::size_t* size = nullptr)
{
    CMemFile f;
    {
        CArchive ar(f, CArchive::store);
        s.StoreTailBlock(ar, version);
        ar.Close();
    }
    if (size)
        *size = f.Data().size();
    CMemFile in(f.Data());
    CArchive ar(in, CArchive::load);
    cNativeTailSettings back;
    back.SerializeTailBlock(ar, version);
    EXPECT_EQ(ar.BytesLeft(), 0u);
    return back;
}

}  // namespace

TEST(NativeTailSettings, CurrentLayoutKeepsEveryField)
{
    const cNativeTailSettings s = SampleSettings();
    cNativeTailSettings back = StoreAndLoad(s, 48);
    EXPECT_TRUE(back.m_MatrixRead);
    // Loading sets this flag, while the settings built by hand leave it unset, so it is cleared
    // before the whole objects are compared.
    back.m_MatrixRead = false;
    EXPECT_EQ(back, s);
}

TEST(NativeTailSettings, LegacyLayoutDropsTheFieldsAddedAfterVersion36)
{
    const cNativeTailSettings s = SampleSettings();
    std::size_t size = 0;
    const cNativeTailSettings back = StoreAndLoad(s, 36, &size);
    // Kept: comment, window, episodic, the 8 entry fields, dot size ... time units.
    EXPECT_EQ(back.m_Comment, s.m_Comment);
    EXPECT_EQ(back.m_DisplayEnd, 250.0);
    EXPECT_EQ(back.m_Episodic, 1);
    EXPECT_EQ(back.m_Entries[5].m_Label, "label 5");
    EXPECT_EQ(back.m_Entries[5].m_Name, "name 5");
    EXPECT_EQ(back.m_Entries[5].m_LineMode, 1);
    EXPECT_EQ(back.m_TimeUnits, 2);
    // Not in the legacy layout: defaults.
    const cNativeTailSettings def;
    // These fields enter the layout later: history with 38, matrix and information texts with 39,
    // trace IDs and metric with 43, the reserved value with 44, event labels with 46, clip, width
    // and figures with 48.
    EXPECT_EQ(back.m_History, "");
    EXPECT_FALSE(back.m_MatrixRead);
    EXPECT_EQ(back.m_Entries[5].m_Info, "");
    EXPECT_EQ(back.m_Entries[5].m_LineWidth, 1);
    EXPECT_EQ(back.m_Entries[5].m_Clip, 0);
    EXPECT_EQ(back.m_ShowEventLabels, 1);
    EXPECT_EQ(back.m_ShowTraceIDs, 1);
    EXPECT_EQ(back.m_TimebaseMetric, 0);
    EXPECT_EQ(back.m_Reserved, 0);
    EXPECT_EQ(back.m_VertAxisSigFig, 3);
    EXPECT_EQ(back.m_ClipWithAxesGap, 1);
    // Stored by versions 29 to 31 only, so it stays empty here rather than becoming 0.
    EXPECT_FALSE(back.m_ChannelDisplayMeasure.has_value());
    // Legacy per-trace block: i32, f64, f64, i32, label, name, u32, i32 for 128 slots.
    std::size_t entries = 0;
    // A text takes 4 bytes plus 2 per character. Entry 5, with "label 5" and "name 5", gives 32
    // fixed bytes + 18 + 16 = 66.
    for (const auto& e : s.m_Entries)
        entries += 4 + 8 + 8 + 4 + (4 + 2 * e.m_Label.size()) + (4 + 2 * e.m_Name.size()) + 4 + 4;
    // 13 is the length of "start FltTail". 9 counts the characters of the comment, not its bytes,
    // as é is one 16-bit unit in the file.
    const std::size_t expected = (4 + 2 * 13) + (4 + 2 * 9) + 8 + 8 + 4 + entries + 4 + 4 + 4 + 10 * 4 + 4 + 4;
    EXPECT_EQ(size, expected);
}

TEST(NativeTailSettings, HandBuiltVersion30SettingsReadWithTheirDefaults)
{
    // Fields 10 to 35 of a version-30 file: 128 entries without information texts, clip or width.
    CBytes b;
    b.f64(100.0).f64(900.0).i32(0);
    for (int i = 0; i < 128; ++i)
        b.i32(1).f64(50.0).f64(-50.0).i32(i).str("L").str("Name").u32(0x123456).i32(0);
    b.i32(2).i32(1);          // dot size, show gaps
    b.i32(0).i32(17);         // expand-contract focus, channel display measure (29 to 31)
    for (int k = 0; k < 10; ++k)   // show events .. show slider, the scroll percent seventh
        b.i32(k == 6 ? 40 : 0);
    // The data area fraction is the last field of this version.
    b.f32(0.5f);
    CMemFile f(b.b);
    CArchive ar(f, CArchive::load);
    cNativeTailSettings s;
    s.SerializeSettings(ar, 30);
    EXPECT_EQ(ar.BytesLeft(), 0u);
    EXPECT_EQ(s.m_DisplayStart, 100.0);
    EXPECT_EQ(s.m_DisplayEnd, 900.0);
    EXPECT_EQ(s.m_Entries[127].m_Name, "Name");
    EXPECT_EQ(s.m_Entries[127].m_LineMode, 0);
    EXPECT_EQ(s.m_Entries[127].m_Info, "");
    EXPECT_EQ(s.m_ExpandContractFocus, 0);
    EXPECT_EQ(s.m_ChannelDisplayMeasure, 17);
    EXPECT_EQ(s.m_ShowEventLabels, 1);   // from 46
    EXPECT_EQ(s.m_ShowTraceIDs, 1);      // from 43
    EXPECT_EQ(s.m_ScrollPercent, 40);
    EXPECT_EQ(s.m_ShowSlider, 0);
    EXPECT_EQ(s.m_DataAreaFraction, 0.5f);
    EXPECT_EQ(s.m_TimeUnits, 0);         // from 36
}

TEST(NativeTailSettings, HandBuiltVersion10SettingsHave16EntriesAndDefaultNames)
{
    // Version 10: display start, 16 entries of visible, limits, axis, label; nothing after them.
    CBytes b;
    // The window end and the episodic flag are not in this version, so the entries follow
    // directly.
    b.f64(3.0);
    for (int i = 0; i < 16; ++i)
        b.i32(1).f64(2.0).f64(-2.0).i32(15 - i).str("t");
    CMemFile f(b.b);
    CArchive ar(f, CArchive::load);
    cNativeTailSettings s;
    s.SerializeSettings(ar, 10);
    EXPECT_EQ(ar.BytesLeft(), 0u);
    EXPECT_EQ(s.m_DisplayEnd, -1.0);    // from 18
    EXPECT_EQ(s.m_Episodic, 0);         // from 17
    EXPECT_EQ(s.m_Entries[0].m_TraceAxis, 15);
    // Default names count from 1, while entries count from 0.
    EXPECT_EQ(s.m_Entries[0].m_Name, "Ax 1");
    EXPECT_EQ(s.m_Entries[1].m_Name, "Ax 2");
    EXPECT_EQ(s.m_Entries[1].m_Colour, 0x008000u);
    EXPECT_EQ(s.m_Entries[16].m_AxisVisible, 0);
    EXPECT_EQ(s.m_DotSize, 1);
    EXPECT_EQ(s.m_ShowGaps, 1);
    // An empty value means the file says nothing about the focus, which differs from a stored 0 as
    // in the version 30 test.
    EXPECT_FALSE(s.m_ExpandContractFocus.has_value());
}

TEST(NativeTailSettings, UnusedEntriesAndMissingMatrixBecomeDefaults)
{
    cNativeTailSettings s = SampleSettings();
    // The argument is the number of entries in use: 0 to 2 stay, 3 to 127 are reset. The loop
    // looks at the first, a middle and the last of these.
    s.ResetUnusedEntries(3);
    EXPECT_EQ(s.m_Entries[2].m_Label, "label 2");
    for (int i : {3, 64, 127}) {
        const auto& e = s.m_Entries[std::size_t(i)];
        EXPECT_EQ(e.m_AxisVisible, 0);
        EXPECT_EQ(e.m_AxisMax, 1000.0);
        EXPECT_EQ(e.m_AxisMin, -1000.0);
        EXPECT_EQ(e.m_TraceAxis, i);
        EXPECT_EQ(e.m_Label, "");
        // Entry 3 had line mode 0 before the reset, so it shows the change.
        EXPECT_EQ(e.m_LineMode, 1);
        EXPECT_EQ(e.m_Name, "name " + std::to_string(i));   // kept
    }
    // Cells are filled with trace numbers in order and the rest get -1. With fewer cells than
    // traces, as in the next line, the list stops at rows x columns.
    EXPECT_EQ(cNativeTailSettings::DefaultMatrixCells(2, 3, 4), (std::vector<int>{0, 1, 2, 3, -1, -1}));
    EXPECT_EQ(cNativeTailSettings::DefaultMatrixCells(1, 1, 8), (std::vector<int>{0}));
}

TEST(NativeTailSettings, MatrixOutsideOneToHundredIsRefused)
{
    // Each pair breaks one limit: rows of 0, columns just above 100, and negative rows.
    for (auto [rows, cols] : {std::pair{0, 1}, std::pair{1, 101}, std::pair{-4, 2}}) {
        CBytes b;
        b.str("start FltTail").str("").str("").i32(rows).i32(cols).i32(0).i32(0).i32(0);
        CMemFile f(b.b);
        CArchive ar(f, CArchive::load);
        cNativeTailSettings s;
        EXPECT_THROW(s.SerializeOpening(ar, 48), CArchiveException) << rows << " x " << cols;
    }
}
