// The side-car header beside a foreign data file, the legacy (version 36) save, Save As's choice of
// writer, and the data text export.
#include <gtest/gtest.h>

#include <sstream>

#include "GeneratedDoc.h"
#include "NativeTestUtil.h"
#include "app/StdioFile.h"
#include "doc/Annotation.h"
#include "doc/DataDocSaveAs.h"
#include "doc/FloatDoc.h"
#include "doc/Marker.h"
#include "platform/GdiTypes.h"
#include "support/ScriptedHost.h"

namespace {

// Splits at CR LF pairs only; a lone line feed stays inside its line. A closing CR LF adds no
// empty last line, while an empty line in the middle is kept: "a\r\n\r\nb\r\n" gives "a", "" and
// "b". The line counts checked in the export tests depend on this.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Side-car header

TEST(SideCarHeader, WrittenBesideTheDataFileAndReadBack)
{
    CGlobalsGuard globals;
    // Switched before the document is made, as the test puts an event in channel 700.
    EventChannelNumber = 999;
    CScriptedHost host;
    TempDir dir;
    CGeneratedDoc doc(2, {500});
    doc.SetDataFilePath(dir.File("a.dat"));
    doc.SetFileComment("header comment");
    doc.SetHistoryText("h");
    // The cells are in reverse order, so a header that lost them and fell back to 0, 1 would be
    // noticed.
    doc.SetMatrixLayout(1, 2, 0, 0, 0, {1, 0});
    doc.ViewDisplay().m_StartTime = 5.0;
    doc.ViewDisplay().m_EndTime = 55.0;
    doc.ViewDisplay().m_bShowGrid = 0;
    doc.SetTraceName(1, "volts");
    doc.SetTraceText(0, "about trace 1");
    doc.SetTraceGain(1, 4.0);
    doc.SetTraceLineWidth(0, 2);
    doc.AddMarker(new CMarker(7.0, "m"));
    auto* a = new CAnnotation(96);
    a->m_Time = 3.0;
    a->m_Label = "note";
    doc.AddTraceAnnotation(1, a);
    doc.GetEventChan(700)->AddEvent(std::make_unique<CEventSK>(10, 20, 1.0f, 1, 0));
    doc.GetEventChan(700)->SetName("far");
    LOGFONTW font = CAnnotation(96).m_Font;
    doc.AddVertScaleBar(std::make_unique<cVertScaleBar>(1, 3.0f, 1, 0.5f, 0.5f, 2, font, 0, "mV"));
    // Set by hand so that the check after the write shows the header save clearing it.
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.WriteHeaderFile(false));
    EXPECT_FALSE(doc.IsModified());
    // The header takes the data file's name with its extension replaced. The data file itself was
    // never created, so writing a header does not depend on it.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.skmr-hdr"});

    CGeneratedDoc back(2, {500});
    back.SetDataFilePath(dir.File("a.dat"));
    back.GetEventChan(3)->AddEvent(std::make_unique<CEventSK>(1, 2, 0.0f, 0, 0));   // reset by the read
    ASSERT_TRUE(back.ReadHeaderFile());
    EXPECT_EQ(back.GetFileVersion(), 48);
    EXPECT_EQ(back.GetFileComment(), "header comment");
    EXPECT_EQ(back.GetHistoryText(), "h");
    EXPECT_EQ(back.GetMatrixCells(), (std::vector<int>{1, 0}));
    EXPECT_EQ(back.GetDisplayStartTime(), 5.0);
    EXPECT_EQ(back.GetDisplayEndTime(), 55.0);
    EXPECT_EQ(back.GetViewDisplay().m_bShowGrid, 0);
    EXPECT_EQ(back.GetTraceName(1), "volts");
    EXPECT_EQ(back.GetTraceText(0), "about trace 1");
    EXPECT_EQ(back.GetTraceGainD(1), 4.0);
    EXPECT_EQ(back.GetTraceLineWidth(0), 2);
    ASSERT_EQ(back.GetNumMarkers(), 1);
    EXPECT_EQ(back.GetNumTraceAnnotations(1), 1);
    EXPECT_EQ(back.GetNumEvents(3), 0);
    ASSERT_EQ(back.GetNumEvents(700), 1);
    EXPECT_EQ(back.GetEventChanName(700), "far");
    ASSERT_EQ(back.GetNumVertScaleBars(), 1);
    EXPECT_EQ(back.GetVertScaleBar(0)->m_Units, "mV");

    // The older name is read when the current one is missing; neither gives false without a message.
    std::filesystem::rename(dir.File("a.skmr-hdr"), dir.File("a.skm"));
    CGeneratedDoc old(2, {500});
    old.SetDataFilePath(dir.File("a.dat"));
    EXPECT_TRUE(old.ReadHeaderFile());
    EXPECT_EQ(old.GetFileComment(), "header comment");
    CGeneratedDoc none(2, {500});
    none.SetDataFilePath(dir.File("b.dat"));
    EXPECT_FALSE(none.ReadHeaderFile());
    // The host has been listening since the start, so this covers the write and all the reads,
    // including the one that found no header.
    EXPECT_TRUE(host.messages.empty()) << host.LastMessage();
}

// With a sample interval of 1.0, sample numbers and times are the same, so one shift of 1000
// applies to the window, the markers and the events alike.
TEST(SideCarHeader, WindowedHeaderHoldsTimesFromTheWindowStart)
{
    CGlobalsGuard globals;
    CScriptedHost host;
    TempDir dir;
    CGeneratedDoc doc(1, {5000}, 1.0);
    doc.SetDataFilePath(dir.File("w.dat"));
    doc.ViewDisplay().m_StartTime = 1000.0;
    doc.ViewDisplay().m_EndTime = 3000.0;
    doc.AddMarker(new CMarker(2500.0, "in"));
    doc.AddMarker(new CMarker(3500.0, "out"));
    doc.GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(900, 3100, 0.0f, 0, 0));
    doc.GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(3000, 3200, 0.0f, 0, 0));   // touches the end
    // The true argument limits the header to the displayed window, 1000 to 3000.
    ASSERT_TRUE(doc.WriteHeaderFile(true));
    // Only the written copy is shifted; the open document keeps its own times.
    EXPECT_EQ(doc.GetMarker(0)->m_Time, 2500.0);

    CGeneratedDoc back(1, {5000}, 1.0);
    back.SetDataFilePath(dir.File("w.dat"));
    ASSERT_TRUE(back.ReadHeaderFile());
    EXPECT_EQ(back.GetDisplayStartTime(), 0.0);
    // The window becomes 0 to 3000 - 1000 = 2000. The marker at 2500 moves to 1500, and the one at
    // 3500 lies outside and is dropped.
    EXPECT_EQ(back.GetDisplayEndTime(), 2000.0);
    ASSERT_EQ(back.GetNumMarkers(), 1);
    EXPECT_EQ(back.GetMarker(0)->m_Time, 1500.0);
    ASSERT_EQ(back.GetNumEvents(0), 2);
    // The event 900-3100 is clipped to 1000-3000 and then shifted to 0-2000. The event 3000-3200
    // is clipped to the single sample 3000, so it starts and ends at 2000; touching the window's
    // end is enough to be kept.
    EXPECT_EQ(back.GetEventStart(0, 0), 0);
    EXPECT_EQ(back.GetEventEnd(0, 0), 2000);
    EXPECT_EQ(back.GetEventStart(0, 1), 2000);
    EXPECT_EQ(back.GetEventEnd(0, 1), 2000);
}

TEST(SideCarHeader, Version25HeaderReads16TracesAndNoMatrix)
{
    CGlobalsGuard globals;
    CScriptedHost host;
    TempDir dir;
    CBytes b;
    // The header is put together field by field, so the order of these calls is the version 25
    // layout itself. It begins with the version word and the file comment.
    b.u16(25).str("v25").f64(1.0).f64(2.0);
    // Sixteen trace records, however many traces the document has. The checks below show that 9.0
    // comes back as the trace's maximum and that "ax", not "lab", becomes its name.
    for (int t = 0; t < 16; ++t)
        b.i32(1).f64(9.0).f64(-9.0).i32(t).str("lab").str("ax").u32(0x55).i32(0);
    b.i32(2).i32(1);             // dot size, show gaps
    b.i32(0).u8(0);              // no markers, markers unlocked
    b.i32(0).u8(0);              // old annotation list, unlocked
    // The number of channel records is fixed as well: 26, whether or not they hold events.
    for (int c = 0; c < 26; ++c) {
        b.i32(-1).str("").str("").i32(1).u32(0).u32(0).i32(0).i32(0).f64(0.5).i32(0).i32(0).i32(0);
    }
    for (int t = 0; t < 16; ++t)
        b.f64(1.0);
    // The same closing string ends the legacy file checked further down.
    b.str("guard string");
    TempDir::WriteAll(dir.File("x.skmr-hdr"), std::string(b.b.begin(), b.b.end()));

    CGeneratedDoc doc(20, {100});
    doc.SetDataFilePath(dir.File("x.abf"));
    doc.SetMatrixLayout(3, 10, 0, 0, 0, {});
    // Indexes 16 and 20 lie beyond the sixteen traces of the header (0 to 15), so what is set here
    // has to survive the read.
    doc.SetTraceName(20, "own");
    doc.SetTraceMax(16, 123.0);
    ASSERT_TRUE(doc.ReadHeaderFile());
    EXPECT_EQ(doc.GetFileComment(), "v25");
    EXPECT_EQ(doc.GetTraceName(15), "ax");
    EXPECT_EQ(doc.GetTraceMax(15), 9.0);
    EXPECT_EQ(doc.GetTraceName(20), "own");
    EXPECT_EQ(doc.GetTraceMax(16), 123.0);
    EXPECT_EQ(doc.GetDotSize(), 2);
    // This version holds no matrix, so the cells come from the document: 3 by 10 makes 30, the 20
    // traces fill cells 0 to 19 in order, and cells 20 to 29 stay at -1.
    std::vector<int> cells(30, -1);
    for (int i = 0; i < 20; ++i)
        cells[std::size_t(i)] = i;
    EXPECT_EQ(doc.GetMatrixCells(), cells);
    EXPECT_EQ(doc.GetHorzScaleBar(), nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Legacy save

TEST(LegacySave, WritesTheVersion36LayoutThatReadsBack)
{
    CGlobalsGuard globals;
    CScriptedHost host;
    TempDir dir;
    // The lengths alternate between data and gap: 300 samples, a gap of 20, then 100 samples. The
    // read-back loop therefore crosses a gap.
    CGeneratedDoc doc(3, {300, 20, 100});
    doc.SetTraceName(2, "third");
    doc.SetTraceText(2, "not in the legacy layout");
    doc.ViewDisplay().m_TimeUnits = 1;
    doc.AddMarker(new CMarker(1.0, "m"));
    doc.GetEventChan(2)->AddEvent(std::make_unique<CEventSK>(3, 9, 0.5f, 1, 0));
    // The name is given without an extension; the writer adds ".flt".
    ASSERT_TRUE(SaveAsLegacyFile(doc, dir.File("old"), "legacy comment")) << host.LastMessage();
    const std::string path = dir.File("old.flt");
    const std::string bytes = TempDir::ReadAll(path);
    // Guards the substr calls below: size - 44 would wrap round on a shorter file.
    ASSERT_GT(bytes.size(), 60u);
    // 0x24 is 36, stored low byte first. The explicit length 2 is needed because the second byte
    // is zero and would end a plain C string.
    EXPECT_EQ(bytes.substr(0, 2), std::string("\x24\x00", 2));
    // No scale bars: four i32 zeros, then "guard string".
    const std::string guard = std::string("\xFF\xFE\xFF\x0C", 4) +
                              std::string("g\0u\0a\0r\0d\0 \0s\0t\0r\0i\0n\0g\0", 24);
    // 44 bytes are 16 of zeros, 4 of string prefix (FF FE FF and the length 0x0C = 12) and 24 for
    // twelve two-byte characters.
    EXPECT_EQ(bytes.substr(bytes.size() - 44), std::string(16, '\0') + guard);

    CFloatDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path));
    EXPECT_EQ(back.GetFileVersion(), 36);
    EXPECT_EQ(back.GetFileComment(), "legacy comment");
    EXPECT_EQ(back.GetTraceName(2), "third");
    EXPECT_EQ(back.GetTraceText(2), "");
    EXPECT_EQ(back.GetViewDisplay().m_TimeUnits, 1);
    EXPECT_EQ(back.GetNumMarkers(), 1);
    ASSERT_EQ(back.GetNumEvents(2), 1);
    EXPECT_EQ(back.GetEventEnd(2, 0), 9);
    for (int t = 0; t < 3; ++t) {
        // The sample calls take no position and move forward by themselves, so each trace has to
        // start again from 0.
        back.SetReadPosition(0);
        for (int p = 0; p < back.GetNumSamples(0); ++p) {
            bool valid = false;
            ASSERT_EQ(back.GetSampleValid(t, &valid), doc.Expected(t, p));
            // The flag is compared as well as the value, so a gap that came back as ordinary data
            // would fail.
            ASSERT_EQ(valid, doc.ExpectedValid(t, p));
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Save As

TEST(SaveAs, ExtensionAndFilterChooseTheWriter)
{
    // An extension that is known wins over the filter; with none, the filter supplies it. An
    // unknown one is replaced by the filter's own, with a message. The comparison is
    // case-sensitive, so "DATA.TXT" counts as unknown. An empty message means that the host must
    // have heard nothing.
    struct Case {
        const char* name;
        int filter;
        const char* written;
        const char* message;
    } cases[] = {
        {"data", kSaveAsTextFilter, "data.txt", ""},
        {"data", kSaveAsNativeFilter, "data.skmr-dat", ""},
        {"data.txt", kSaveAsNativeFilter, "data.txt", ""},
        {"data.abc", kSaveAsNativeFilter, "data.skmr-dat",
         "You have entered an unrecognised file extension; changing to 'skmr-dat' and saving as binary"},
        {"DATA.TXT", kSaveAsNativeFilter, "DATA.skmr-dat",
         "You have entered an unrecognised file extension; changing to 'skmr-dat' and saving as binary"},
        {"data.abc", kSaveAsTextFilter, "data.txt",
         "You have entered an unrecognised file extension; changing to 'txt' and saving as text"},
    };
    for (const Case& c : cases) {
        // The host and the folder are new for each case, so the messages and entries checked
        // belong to that case alone.
        CGlobalsGuard globals;
        CScriptedHost host;
        TempDir dir;
        CGeneratedDoc doc(1, {10});
        doc.SetFileComment("own");
        // The returned path is the one really written, which can differ from the name asked for.
        const std::string written = SaveAsChosenFile(doc, dir.File(c.name), c.filter, "new comment");
        EXPECT_EQ(written, dir.File(c.written)) << c.name;
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{c.written}) << c.name;
        EXPECT_EQ(host.LastMessage(), c.message) << c.name;
        // The comment typed for the new file goes into that file only.
        EXPECT_EQ(doc.GetFileComment(), "own") << c.name;
    }
}

// A Save As that writes nothing says so: no path comes back, whichever writer refused.
TEST(SaveAs, AFileThatCannotBeWrittenGivesNoPath)
{
    for (const int filter : {kSaveAsNativeFilter, kSaveAsTextFilter}) {
        CGlobalsGuard globals;
        CScriptedHost host;
        TempDir dir;
        CGeneratedDoc doc(1, {10});
        const std::string target = dir.File("missing") + "/data";   // in a folder that does not exist
        EXPECT_EQ(SaveAsChosenFile(doc, target, filter, "c"), "") << filter;
        EXPECT_FALSE(host.messages.empty()) << filter;
        // The missing folder must not be created on the way, and no partial file may be left.
        EXPECT_TRUE(dir.Entries().empty()) << filter;
    }
}

// ---------------------------------------------------------------------------------------------------
// Text export

TEST(TextExport, TracesThenEventChannelsWithTheirOwnTitles)
{
    CGlobalsGuard globals;
    CScriptedHost host;
    TempDir dir;
    CGeneratedDoc doc(3, {100}, 0.5);
    doc.SetTraceText(1, "info 2");
    CEventChan* a = doc.GetEventChan(0);
    a->SetDescription("spikes");
    // Event k runs from sample 2k to 2k + 1, which at 0.5 per sample is on time k and duration
    // 0.5. There are 150 events against 100 samples, so this column outlasts the traces.
    for (int k = 0; k < 150; ++k)
        a->AddEvent(std::make_unique<CEventSK>(2 * k, 2 * k + 1, 0.0f, 0, 0));
    doc.GetEventChan(2)->AddEvent(std::make_unique<CEventSK>(10, 14, 0.0f, 0, 0));
    const std::string path = dir.File("out.txt");
    doc.ExportText(path, "exported", true);
    // Unlike Save As, this export also stores the new comment in the document.
    EXPECT_EQ(doc.GetFileComment(), "exported");
    const std::vector<std::string> lines = Lines(TempDir::ReadAll(path));
    // Six heading lines, then as many rows as the longest column has: 150 events, not 100 samples.
    ASSERT_EQ(lines.size(), 6u + 150u);
    EXPECT_EQ(lines[0], "exported");
    EXPECT_EQ(lines[1], "Sample interval:\t0.500000");
    EXPECT_EQ(lines[2], "Number of data channels:\t3");
    EXPECT_EQ(lines[3], "Number of samples per data channel:\t100");
    // Each event channel takes two columns, hence the extra tab after its title. Channel b has no
    // events and is left out.
    EXPECT_EQ(lines[4], "Data trace 1\tData trace 2\tData trace 3\tEvent channel a: spikes\t\tEvent channel c: \t\t");
    EXPECT_EQ(lines[5], "\tinfo 2\t\ton time\tduration\ton time\tduration\t");
    char row0[200];
    // The first row holds the first sample of each trace, then event 0 of channel a, then the
    // event 10-14 of channel c: on time 5.0, duration 2.0.
    std::snprintf(row0, sizeof row0, "%f\t%f\t%f\t0.000000\t0.500000\t5.000000\t2.000000\t",
                  double(doc.Expected(0, 0)), double(doc.Expected(1, 0)), double(doc.Expected(2, 0)));
    EXPECT_EQ(lines[6], row0);
    // Row 100 is past the last sample, so the three trace columns are empty but keep their tabs.
    // Channel c ran out after one event and keeps its two, so the columns stay aligned.
    EXPECT_EQ(lines[6 + 100], "\t\t\t100.000000\t0.500000\t\t\t");
    EXPECT_EQ(lines.back(), "\t\t\t149.000000\t0.500000\t\t\t");
    EXPECT_TRUE(host.messages.empty());

    // 999-channel mode numbers the channels.
    EventChannelNumber = 999;
    // Exported over the same path; the line checked next comes from the new file, so the old
    // content must be gone.
    doc.ExportText(path, "again", false);
    EXPECT_EQ(Lines(TempDir::ReadAll(path))[4],
              "Data trace 1\tData trace 2\tData trace 3\tEvent channel 1: spikes\t\tEvent channel 3: \t\t");
}

TEST(TextExport, GapsAskFirstAndARefusalWritesNothing)
{
    CGlobalsGuard globals;
    CScriptedHost host;
    TempDir dir;
    // Ten samples, a gap of five, ten samples: 25 in all, with the gap at indexes 10 to 14.
    CGeneratedDoc doc(1, {10, 5, 10});
    doc.SetFileComment("kept");
    host.answers = {IDNO};
    doc.ExportText(dir.File("g.txt"), "new", true);
    // Exactly one message: the question itself, with no error after the refusal.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.LastMessage(), "This file has gaps, which will be saved as zero-valued data. Continue?");
    EXPECT_TRUE(dir.Entries().empty());
    // The comment is stored only once the export goes ahead, so a refusal leaves the document
    // unchanged.
    EXPECT_EQ(doc.GetFileComment(), "kept");
    // Batch conversion (not interactive) asks nothing; gaps are zero-valued.
    doc.ExportText(dir.File("g.txt"), "new", false);
    const std::vector<std::string> lines = Lines(TempDir::ReadAll(dir.File("g.txt")));
    ASSERT_EQ(lines.size(), 6u + 25u);
    // Sample 12 lies inside the gap. The gap keeps its rows, so later samples stay at their proper
    // line.
    EXPECT_EQ(lines[6 + 12], "0.000000\t");
}
