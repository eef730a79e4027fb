// The CFS document: the open's layout (traces, sections end to end with their events in channel a,
// episodes), its messages and details, the side-car header, and the refill through the document
// against the reader on its own.
#include "support/Fixtures.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DetailsCapture.h"
#include "FormatFixtures.h"
#include "FormatTestUtil.h"
#include "ScriptedCfsSource.h"
#include "ScriptedDoc.h"
#include "formats/CEDDoc.h"

namespace {

// Opens CFS files through the document layer and checks what a user would get: traces, section
// events, details, messages, side-car header and samples. The real recording goes through the
// normal open by file name, while scripted sources supply layouts it lacks, such as start times,
// section comments and unusable channels. The details record is captured whole in place of a
// dialog, so a test must set its cancel flag before it opens anything. Sample checks compare the
// document's refill with a second reader on the same file, or with the script's pattern of 10,000
// per earlier section plus the point number.
class CEDDocTest : public ReaderTest {
protected:
    // The file on disk is empty and serves as the path to open; the channels, sections and samples
    // come from cfs.
    std::unique_ptr<CCEDDoc> OpenScripted(const CScriptedCfs& cfs)
    {
        return OpenScriptedDoc<CCEDDoc, ICfsSource>(cfs, Write("scripted.cfs", ""));
    }
    const std::string fixture = fmtfix::FixturePath("cfs/test_file.cfs");
    // Answers details requests for as long as the fixture lives; with cancel left false, an open
    // goes on after its details.
    CDetailsCapture<cCEDinfo> ced;
};

TEST_F(CEDDocTest, RecordingOpensAsEpisodesWithTheirStartEvents)
{
    SKM_REQUIRE_FIXTURES();
    auto doc = Open(fixture);
    ASSERT_TRUE(doc);
    EXPECT_STREQ(doc->GetRuntimeClassName(), "CCEDDoc");
    EXPECT_EQ(doc->GetFileType(), 2);
    ASSERT_EQ(doc->GetNumTraces(), 2);
    EXPECT_EQ(doc->GetNumSamples(0), 768);
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 10.0);   // 0.01 s per point, times 1000 in single precision
    EXPECT_EQ(doc->GetTraceInfo(0), "ECG");
    EXPECT_EQ(doc->GetTraceName(0), "mV");
    EXPECT_EQ(doc->GetTraceInfo(1), "Blood Pressure");
    EXPECT_EQ(doc->GetTraceName(1), "Pa");
    // The cast relies on the extension having picked a CCEDDoc, which the class name check above
    // confirms.
    const CCfsReader& r = *static_cast<CCEDDoc&>(*doc).GetReader();
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(doc->GetTraceFlag(t), 1);
        // The limits are the ends of the 16-bit range put through scale and offset. The sum is
        // done in single precision and only then widened, because the same sum in double could
        // differ by more than EXPECT_DOUBLE_EQ allows.
        EXPECT_DOUBLE_EQ(doc->GetTraceMax(t), double(r.GetTrace(t).m_YScale * 32767.0f + r.GetTrace(t).m_YOffset));
        EXPECT_DOUBLE_EQ(doc->GetTraceMin(t), double(r.GetTrace(t).m_YScale * -32768.0f + r.GetTrace(t).m_YOffset));
    }
    // Three sections: episodic, each start marked in channel a, which is locked.
    EXPECT_TRUE(doc->IsEpisodic());
    EXPECT_TRUE(doc->GetEventChan(0)->GetLockedFlag());
    EXPECT_EQ(doc->GetEventChanName(0), "Sweep trigger point.");
    EXPECT_EQ(doc->GetEventChan(0)->GetDescription(), "trigger");
    ASSERT_EQ(doc->GetNumEvents(0), 3);
    for (int s = 0; s < 3; ++s) {
        // Sections of 256 points are laid end to end, so they start at 0, 256 and 512.
        EXPECT_EQ(doc->GetEventStart(0, s), 256 * s);
        EXPECT_EQ(doc->GetEvent(0, s)->GetEnd(), 256 * s + 2);
        EXPECT_EQ(doc->GetEvent(0, s)->GetLabel(), "0");   // no section variables: start time 0
    }
    // The file has no section variables: the library's report and the warnings, and the open goes on.
    EXPECT_TRUE(Shown("Error; file handle: 0\nFunction: 8 GetVarDesc \nType: -26 Invalid variable number."));
    EXPECT_TRUE(Shown("Warning: problem reading frame start times. CED reports  in units of , with CFS data type -1. "
                      "Please inform author."));
    // Marking the section starts during the open must not count as an edit by the user.
    EXPECT_FALSE(doc->IsModified());

    // Stops here if no record was captured, since the next line takes the first one.
    ASSERT_EQ(ced.shown.size(), 1u);
    const cCEDinfo& d = ced.shown[0];
    EXPECT_EQ(d.m_Template, "CED Signal File Information");
    EXPECT_EQ(d.m_NumSections, 3);
    EXPECT_EQ(d.m_NumTraces, 2);
    EXPECT_EQ(d.m_NumSamples, 768);
    // 768 samples of 10 ms each, in milliseconds.
    EXPECT_DOUBLE_EQ(d.m_Duration, 7680.0);
    EXPECT_EQ(d.m_CreationText.rfind("Created on ", 0), 0u);
    // A text shorter than two characters would make substr throw here, as the unsigned position
    // would wrap.
    EXPECT_EQ(d.m_CreationText.substr(d.m_CreationText.size() - 2), "\r\n");
    EXPECT_TRUE(d.m_ShowCancel);
}

TEST_F(CEDDocTest, RefillAcrossSectionsEqualsTheReader)
{
    SKM_REQUIRE_FIXTURES();
    auto doc = OpenDataDocumentQuietly(fixture);
    ASSERT_TRUE(doc);
    CCfsFile file(fixture);
    CCfsReader reader(file);
    reader.Open();
    std::vector<std::vector<float>> rows(2, std::vector<float>(CCfsReader::kBlockSize, 0.0f));
    std::vector<float*> p = {rows[0].data(), rows[1].data()};
    // The starts cover the whole file, a run over both section borders, one from inside section 2
    // and the very last sample.
    for (const int start : {0, 200, 300, 767}) {
        const int count = reader.FillBlock(start, p.data());
        // The block stops at the end of the data: from 300 it holds 468 samples. A wrong count
        // must end the test, or stale row contents would be compared below.
        ASSERT_EQ(count, 768 - start);
        for (int t = 0; t < 2; ++t) {
            const std::vector<float> got = Samples(*doc, t, start, count);
            for (int i = 0; i < count; ++i) ASSERT_EQ(got[std::size_t(i)], rows[std::size_t(t)][std::size_t(i)]) << start + i;
        }
    }
    // The experimental gain divides CFS samples as it divides every reader's.
    const float before = doc->GetSampleValue(0, 10);
    doc->SetTraceGain(0, 2.0);
    // Halving a float is exact, so the comparison needs no tolerance.
    EXPECT_EQ(doc->GetSampleValue(0, 10), before / 2.0f);
}

TEST_F(CEDDocTest, SideCarHeaderKeepsItsEventsAndRanges)
{
    SKM_REQUIRE_FIXTURES();
    // Works on a copy, because the header is written for the file that was opened and the shared
    // fixture must stay without one.
    const std::string copy = dir.File("copy.cfs");
    std::filesystem::copy_file(fixture, copy);
    {
        // This document is gone before the copy is opened again, so the values found later can
        // only have come from disk.
        auto doc = OpenDataDocumentQuietly(copy);
        ASSERT_TRUE(doc);
        doc->SetTraceMax(0, 5.0);
        doc->SetTraceMin(0, -5.0);
        // Channel a is locked, yet the label of an event in it can still be changed.
        doc->GetEvent(0, 1)->SetLabel("kept");
        ASSERT_TRUE(doc->WriteHeaderFile(false));
    }
    auto doc = OpenDataDocumentQuietly(copy);
    ASSERT_TRUE(doc);
    // The range from the header wins over the one worked out from the file's scale.
    EXPECT_EQ(doc->GetTraceMax(0), 5.0);
    EXPECT_EQ(doc->GetTraceMin(0), -5.0);
    // Still three: the section starts are not added a second time to the events the header brought
    // back.
    ASSERT_EQ(doc->GetNumEvents(0), 3);
    EXPECT_EQ(doc->GetEvent(0, 1)->GetLabel(), "kept");
    EXPECT_EQ(doc->GetTraceInfo(0), "ECG");   // the file's own labels
    EXPECT_TRUE(doc->IsEpisodic());
}

TEST_F(CEDDocTest, SectionsWithStartTimesAndComments)
{
    CScriptedCfs cfs;
    cfs.AddChan({1000, 1200, 900});
    // One start time per section, in seconds.
    cfs.m_Starts = {0.0, 12.3456, 20.0};
    cfs.m_Comments = {"", "drug on", ""};
    auto doc = OpenScripted(cfs);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetNumSamples(0), 3100);
    ASSERT_EQ(doc->GetNumEvents(0), 3);
    EXPECT_EQ(doc->GetEventStart(0, 1), 1000);
    // Section 3 starts after the 1,000 and 1,200 points before it.
    EXPECT_EQ(doc->GetEventStart(0, 2), 2200);
    EXPECT_FLOAT_EQ(doc->GetEvent(0, 1)->GetValue(), 12345.6f);
    // The value keeps 12.3456 s as 12345.6 ms while the label rounds it to whole milliseconds. A
    // section's comment follows after a colon; section 3 has none, so its label is the bare
    // number.
    EXPECT_EQ(doc->GetEvent(0, 1)->GetLabel(), "12346: drug on");
    EXPECT_EQ(doc->GetEvent(0, 2)->GetLabel(), "20000");
    EXPECT_TRUE(doc->IsEpisodic());
    EXPECT_FALSE(Shown("Error; file handle: 1\nFunction: 8 GetVarDesc \nType: -26 Invalid variable number."));
    // Position 1,500: 700 points of section 2, then section 3.
    const std::vector<float> v = Samples(*doc, 0, 1500, 2);
    // Position 1,500 is point 500 of section 2, hence 10,000 + 500.
    EXPECT_EQ(v, (std::vector<float>{10500.0f, 10501.0f}));
    EXPECT_EQ(doc->GetSampleValue(0, 2200), 20000.0f);

    CScriptedCfs one;
    one.AddChan({100});
    auto single = OpenScripted(one);
    ASSERT_TRUE(single);
    EXPECT_FALSE(single->IsEpisodic());
    // A lone section still gets its start event, but the channel stays unlocked and the document
    // is not episodic.
    EXPECT_FALSE(single->GetEventChan(0)->GetLockedFlag());
    ASSERT_EQ(single->GetNumEvents(0), 1);
    EXPECT_EQ(single->GetEvent(0, 0)->GetLabel(), "0");
}

TEST_F(CEDDocTest, FilesTheDocumentRefusesShowWhy)
{
    struct {
        const char* what;
        // A plain function pointer is enough because the set-up lambdas capture nothing.
        void (*setUp)(CScriptedCfs&);
        const char* message;
    } cases[] = {
        // The reader's refusals reach the user as they are (the reader's tests hold the others).
        {"32-bit integers", [](CScriptedCfs& c) { c.AddChan({10}, kCfsInt4); }, "Can only handle INT2, RL4 or RL8 type data"},
        {"no evenly sampled channel", [](CScriptedCfs& c) { c.AddChan({10}).m_Kind = kCfsMatrix; },
         "This CFS file holds no evenly sampled channels to show."},
        {"no points", [](CScriptedCfs& c) { c.AddChan({0}); }, "This CFS file holds no data."},
    };
    for (const auto& c : cases) {
        CScriptedCfs cfs;
        c.setUp(cfs);
        // Cleared for each case, so that the last message cannot be one left by the case before.
        host.messages.clear();
        EXPECT_FALSE(OpenScripted(cfs)) << c.what;
        EXPECT_EQ(host.LastMessage(), c.message) << c.what;
    }
    // The refusals come before the details would be shown.
    EXPECT_TRUE(ced.shown.empty());

    // A file of another kind: the library's report of the open.
    EXPECT_FALSE(Open(Write("not.cfs", std::string(500, 'x'))));
    EXPECT_EQ(host.LastMessage(), "Error; file handle: 0\nFunction: 13 OpenCFSFile \nType: -7 The specified file is not "
                                  "a CFS file.");
}

TEST_F(CEDDocTest, CancelledDetailsLeaveNoDocument)
{
    SKM_REQUIRE_FIXTURES();
    ced.cancel = true;
    EXPECT_FALSE(Open(fixture));
    // One record shown proves that the open got as far as the details and that Cancel ended it,
    // not an earlier failure.
    EXPECT_EQ(ced.shown.size(), 1u);
}

} // namespace
