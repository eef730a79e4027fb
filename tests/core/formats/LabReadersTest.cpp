// The laboratory formats read from files the tests write from their field descriptions: the
// oscilloscope (.bfr and .fun), Wintrontech (.vet), the board recordings (.dtb, .dtx) and ECR
// (.prm, .dat, .dis). Values, layout, details dialogs and the files each reader refuses.
#include <filesystem>

#include "LabTestFiles.h"
#include "doc/Marker.h"
#include "formats/DtxDoc.h"
#include "formats/ECRDoc.h"
#include "formats/SKMDoc.h"
#include "formats/ScopeDoc.h"
#include "formats/WintronDoc.h"

namespace {

using labfiles::Bytes;

// Adds the one flag that ReaderTest::ResetFlags leaves alone. A test that ticks the details box
// sets QuietBoardFileDetails to 1, and without the reset here later tests would find no details
// dialog recorded.
class LabReaderTest : public ReaderTest {
protected:
    void TearDown() override
    {
        QuietBoardFileDetails = 0;
        ReaderTest::TearDown();
    }
    // Passes binary contents through the base fixture's string-based Write and returns the full
    // path, ready for Open.
    std::string WriteBytes(const std::string& name, const Bytes& b) { return Write(name, std::string(b.begin(), b.end())); }
};

// ---- Oscilloscope ----

TEST_F(LabReaderTest, ScopeChannelsOneAndThreeWithTheirBlocks)
{
    labfiles::cScope s;   // mask 5, two enabled, factor 12 (1,024 samples), tick 50
    // The .fun must be on disk before the .bfr is opened, because the reader takes the channel
    // mask, factors and tick from it.
    WriteBytes("Trial.fun", s.Fun());
    const std::string path = WriteBytes("Trial.bfr", s.Bfr(1024, 2));
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetFileType(), kFileTypeScope);
    EXPECT_EQ(doc->GetNumTraces(), 2);
    EXPECT_EQ(doc->GetNumSamples(0), 1024);
    // The tick of 50 comes out as 50 / 1000 = 0.05 ms.
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 0.05);
    // value = a x 20 / 4.096: block 0 holds i, block 1 holds 1000 + i.
    EXPECT_FLOAT_EQ(Samples(*doc, 0, 3, 1)[0], float(3 * 20.0 / 4.096));
    // Trace 1 is channel 3 but takes the second block, as blocks follow the enabled channels and
    // not the channel numbers. Its last sample is 1000 + 1023 = 2023, about 9,877.9 after scaling.
    EXPECT_FLOAT_EQ(Samples(*doc, 1, 1023, 1)[0], float(2023 * 20.0 / 4.096));
    EXPECT_EQ(doc->GetPathName(), path);   // never lower-cased
    ASSERT_EQ(dialogs.details.size(), 1u);
    EXPECT_EQ(dialogs.details[0].m_NumTraces, 2);
    EXPECT_DOUBLE_EQ(dialogs.details[0].m_Duration, 1024 * 0.05);
    EXPECT_EQ(dialogs.details[0].m_Comment, "");
}

TEST_F(LabReaderTest, ScopeSampleOf2048WithGainOneIsTenThousand)
{
    labfiles::cScope s;
    s.mask = 1;
    s.enabledCount = 1;
    // 2^(2 - 2) = 1 sample, so the two-byte .bfr written below is exactly long enough.
    s.factors[0] = 2;   // one sample
    WriteBytes("a.fun", s.Fun());
    CLeBytes b;
    b.put<std::int16_t>(2048);
    auto doc = Open(Write("a.bfr", b.str()));
    ASSERT_TRUE(doc);
    EXPECT_FLOAT_EQ(Samples(*doc, 0, 0, 1)[0], 10000.0f);
    // A gain set after opening divides on the next read: 10,000 / 2 = 5,000. The document does not
    // have to be opened again.
    doc->SetTraceGain(0, 2.0);
    EXPECT_FLOAT_EQ(Samples(*doc, 0, 0, 1)[0], 5000.0f);
}

TEST_F(LabReaderTest, ScopeHeaderFoundWhateverTheCaseOfItsName)
{
    labfiles::cScope s;
    // The two names differ in the case of the stem as well as the extension, so on a
    // case-sensitive file system a plain swap of the extension would not find the header.
    WriteBytes("trial.fun", s.Fun());
    EXPECT_TRUE(Open(WriteBytes("Trial.BFR", s.Bfr(1024, 2))));
}

TEST_F(LabReaderTest, ScopeRefusals)
{
    struct cCase {
        const char* what;
        labfiles::cScope scope;
        // Blocks of 1,024 samples written to the .bfr, whatever the header says; one block where
        // two channels are enabled makes the data too short.
        int blocks;
        const char* message;   // a prefix of what is shown
    };
    labfiles::cScope lengths;
    // Index 2 is channel 3, the second channel in the default mask of 5. Changing a channel that
    // is not enabled would not set up the conflict between two shown traces.
    lengths.factors[2] = 11;   // channel 3 at 512 samples, channel 1 at 1,024 (factors 12 and 11)
    labfiles::cScope count;
    count.enabledCount = 3;    // three named, two in the mask
    labfiles::cScope factor;
    // 2^(18 - 2) = 65,536, one more than the largest unsigned 16-bit number.
    factor.factors[0] = 18;    // 65,536 samples do not fit the header's 16-bit count
    labfiles::cScope tick;
    tick.tick = 0;
    const cCase cases[] = {
        {"different lengths", lengths, 2, "Different lengths for different channels: can't handle"},
        {"count", count, 2, "The FUN file names 3 enabled channels but its channel mask enables 2"},
        {"factor", factor, 2, "The FUN file gives channel 1 a buffer factor of 18"},
        {"tick", tick, 2, "The FUN file gives a sample tick of 0"},
        {"short data", labfiles::cScope{}, 1, "The .bfr file holds 2048 bytes, but 2 channels of 1024 samples need 4096"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.clear();
        WriteBytes("r.fun", c.scope.Fun());
        EXPECT_FALSE(Open(WriteBytes("r.bfr", c.scope.Bfr(1024, c.blocks))));
        // Must be an ASSERT: the next line calls back(), which is undefined on an empty list.
        ASSERT_FALSE(host.messages.empty());
        // A search from the end limited to position 0 can match only at the start, so this tests
        // for a prefix. The texts in the table can therefore leave off the end of the message.
        EXPECT_EQ(host.messages.back().text.rfind(c.message, 0), 0u) << host.messages.back().text;
    }
    host.messages.clear();
    // The last case left a readable r.fun behind, which the reader would pick up as the companion
    // of r.bfr.
    std::filesystem::remove(dir.File("r.fun"));
    EXPECT_FALSE(Open(WriteBytes("r.bfr", labfiles::cScope{}.Bfr(1024, 2))));
    EXPECT_TRUE(Shown("Couldn't open FUN file"));
    // One byte short of the 2803 the reader asks for. The r.bfr written just above is reused, so
    // only the header is at fault.
    WriteBytes("r.fun", Bytes(2802, 0));
    EXPECT_FALSE(Open(dir.File("r.bfr")));
    EXPECT_TRUE(Shown("Couldn't read 2803 bytes from FUN file"));
}

// ---- Wintrontech ----

TEST_F(LabReaderTest, VetFourChannelsAtTenKilohertz)
{
    // Channel 0 sits at positive full scale throughout; the others hold i * 10 + c, so a mix-up of
    // channel or frame changes the value read.
    std::vector<std::int16_t> frames;
    for (int i = 0; i < 10; ++i)
        for (int c = 0; c < 4; ++c) frames.push_back(std::int16_t(c == 0 ? 32767 : i * 10 + c));
    const std::string path = WriteBytes("rec.vet", labfiles::Vet(4, "10000", {"10", "5", "1", "2.5"},
                                                                {"Left leg", "Right leg", "", "Arm"},
                                                                "A comment   ", frames));
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetFileType(), kFileTypeWintron);
    EXPECT_EQ(doc->GetNumTraces(), 4);
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 0.1);
    EXPECT_EQ(doc->GetNumSamples(0), 10);
    EXPECT_EQ(doc->GetTraceInfo(0), "Left leg");
    EXPECT_EQ(doc->GetTraceInfo(3), "Arm");
    // The full scale of 10 given in the header is shown times 1,000, and the range is symmetric
    // about 0.
    EXPECT_DOUBLE_EQ(doc->GetTraceMax(0), 10000.0);
    EXPECT_DOUBLE_EQ(doc->GetTraceMin(0), -10000.0);
    // The trailing spaces that pad the comment are dropped and a line end is added.
    EXPECT_EQ(doc->GetFileComment(), "A comment\r\n");
    // Full scale 10: 32,767 counts are 10,000.
    EXPECT_FLOAT_EQ(Samples(*doc, 0, 5, 1)[0], 10000.0f);
    // Channel 2 of frame 9 holds 9 * 10 + 2 = 92. With a full scale of 1 each count is 1000 /
    // 32767, so the value is about 2.81.
    EXPECT_FLOAT_EQ(Samples(*doc, 2, 9, 1)[0], 92.0f * float(1000.0 / 32767.0));
    EXPECT_EQ(doc->GetDataStartOffset(), 5120);
    // Four channels of two bytes each.
    EXPECT_EQ(doc->GetFrameSize(), 8);
}

TEST_F(LabReaderTest, VetPartFrameIsReportedAndLeftOut)
{
    Bytes b = labfiles::Vet(2, "1000", {"1", "1"}, {}, "", std::vector<std::int16_t>(500, 7));
    b.push_back(1);   // 5,120 + 1,001 bytes: 250 frames of 4 bytes
    auto doc = Open(WriteBytes("p.vet", b));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetNumSamples(0), 250);
    EXPECT_TRUE(Shown("It seems that not all channels contain the same number of samples. Discarding remainder."));
}

TEST_F(LabReaderTest, VetRefusals)
{
    const std::vector<std::int16_t> frames(8, 1);
    struct cCase {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    // The bad cases change one property each. 0 and 50 channels lie just outside the range of 1 to
    // 49, and the optional last arguments of Vet replace the byte order and the range text.
    const cCase cases[] = {
        {"byte order", labfiles::Vet(2, "1000", {"1", "1"}, {}, "", frames, "big-endian    "),
         "VET data file not stored 'little-endian'; can't read it"},
        {"range", labfiles::Vet(2, "1000", {"1", "1"}, {}, "", frames, "little-endian ", "2047    "),
         "VET data file not 16-bit; can't read it"},
        {"channels", labfiles::Vet(50, "1000", {}, {}, "", frames), "The VET header gives 50 channels; its header can describe 1 to 49."},
        {"no channels", labfiles::Vet(0, "1000", {}, {}, "", frames), "The VET header gives 0 channels; its header can describe 1 to 49."},
        {"rate", labfiles::Vet(2, "0", {"1", "1"}, {}, "", frames), "The VET header gives a sample rate of 0 samples per second; it cannot be read."},
        {"short", Bytes(100, ' '), "The VET data file is shorter than its 5120-byte header; it cannot be read."},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Shown looks through all messages kept so far, so the list is emptied to tie the text to
        // this case.
        host.messages.clear();
        EXPECT_FALSE(Open(WriteBytes("bad.vet", c.bytes)));
        EXPECT_TRUE(Shown(c.message));
    }
}

// ---- Board recordings (.dtb) ----

TEST_F(LabReaderTest, DtbWithAndWithoutSignature)
{
    // Three frames of two traces: trace 0 is 32767, 100, 0 and trace 1 is -32768, 200, 1.
    const std::vector<std::int16_t> frames = {32767, -32768, 100, 200, 0, 1};
    for (const char* sig : {"DT board processed", "DT board raw      ", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(sig ? sig : "none");
        // The fixture's dialogs live through the whole loop; without this the count of one details
        // dialog would fail on the second signature.
        dialogs.details.clear();
        auto doc = Open(WriteBytes("b.dtb", labfiles::Dtb(sig, 0.5, 2, {1.0f, 2.0f}, 3, frames)));
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->GetFileType(), kFileTypeSKM);
        // A signature moves the data by 19 bytes: 526 + 19 = 545. Without one the header starts at
        // byte 0.
        EXPECT_EQ(doc->GetDataStartOffset(), sig ? 545 : 526);
        EXPECT_EQ(doc->GetNumTraces(), 2);
        EXPECT_EQ(doc->GetNumSamples(0), 3);
        EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 0.5);
        // 32,767 x 20 / 65,536 x 1000 with both gains 1: about 9,999.7.
        EXPECT_FLOAT_EQ(Samples(*doc, 0, 0, 1)[0], float(32767.0 * 20.0 / 65536.0 * 1000.0));
        // Trace 1 has a board gain of 2, which divides: 200 counts are about 61.04 before it and
        // 30.52 after.
        EXPECT_FLOAT_EQ(Samples(*doc, 1, 1, 1)[0], float(200.0 * 20.0 / 65536.0 * 1000.0 / 2.0));
        doc->SetTraceGain(0, 4.0);
        EXPECT_FLOAT_EQ(Samples(*doc, 0, 2, 1)[0], 0.0f);
        // The trace gain of 4 divides as well: 100 counts are about 30.52 and become 7.63. The
        // next check shows that trace 1 keeps its own scale, with -32768 counts at -10,000 / 2 =
        // -5,000.
        EXPECT_FLOAT_EQ(Samples(*doc, 0, 1, 1)[0], float(100.0 * 20.0 / 65536.0 * 1000.0 / 4.0));
        EXPECT_FLOAT_EQ(Samples(*doc, 1, 0, 1)[0], float(-32768.0 * 20.0 / 65536.0 * 1000.0 / 2.0));
        ASSERT_EQ(dialogs.details.size(), 1u);
        const auto* d = dynamic_cast<const cSKMDetails*>(&dialogs.details[0]);
        ASSERT_EQ(dialogs.details[0].m_Template, "Details of SKM File");
        (void)d;
    }
}

TEST_F(LabReaderTest, DtbDetailsShowUntilTheirBoxIsTickedWhateverQuietOpenSays)
{
    const std::string path = WriteBytes("q.dtb", labfiles::Dtb(nullptr, 1.0, 1, {1.0f}, 2, {1, 2}));
    // QuietOpen does not hold back this reader's details; only QuietBoardFileDetails does, and the
    // first open sets it through the ticked box.
    QuietOpen = 1;
    dialogs.detailsAnswers.push_back({true, true});   // Cancel does not stop the open; the box is ticked
    EXPECT_TRUE(Open(path));
    EXPECT_EQ(dialogs.details.size(), 1u);
    EXPECT_EQ(QuietBoardFileDetails, 1);
    EXPECT_TRUE(Open(path));
    // Still one dialog after the second open, so the ticked box was remembered.
    EXPECT_EQ(dialogs.details.size(), 1u);
}

TEST_F(LabReaderTest, DtbRefusals)
{
    struct cCase {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    // 0 and 129 lie just outside the range of 1 to 128 traces. The two sample-count cases store
    // two values for one trace, hence "holds 2" in both messages, and a negative count is refused
    // by the same text as one too large.
    const cCase cases[] = {
        {"traces", labfiles::Dtb(nullptr, 1.0, 129, {}, 0, {}), "The .dtb file gives 129 traces (1 to 128 are possible); it cannot be read."},
        {"no traces", labfiles::Dtb(nullptr, 1.0, 0, {}, 0, {}), "The .dtb file gives 0 traces (1 to 128 are possible); it cannot be read."},
        {"samples", labfiles::Dtb(nullptr, 1.0, 1, {1.0f}, 5, {1, 2}), "The .dtb file gives 5 samples per trace, but holds 2; it is damaged or cut short."},
        {"negative", labfiles::Dtb(nullptr, 1.0, 1, {1.0f}, -1, {1, 2}), "The .dtb file gives -1 samples per trace, but holds 2; it is damaged or cut short."},
        {"gain", labfiles::Dtb(nullptr, 1.0, 1, {0.0f}, 1, {1}), "The .dtb file gives trace 1 a board gain of 0; it cannot be read."},
        {"interval", labfiles::Dtb(nullptr, -1.0, 1, {1.0f}, 1, {1}), "The .dtb file gives a sample interval of -1 ms; it cannot be read."},
        {"short", Bytes(300, 0), "The .dtb file is shorter than its header; it cannot be read."},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.clear();
        EXPECT_FALSE(Open(WriteBytes("bad.dtb", c.bytes)));
        EXPECT_TRUE(Shown(c.message));
    }
}

// ---- ECR ----

TEST_F(LabReaderTest, EcrThreeChannelsStoredInFours)
{
    labfiles::cEcr e;   // 3 channels (stored 4), 0.1 ms, buffer code 4, continuous
    // Position 0xFFFF marks an unused slot. It stands between two used ones, so the reader has to
    // skip it and carry on, not stop there.
    e.markers = {{"stim", 3}, {"end", 0xFFFF}, {"late", 5}};
    WriteBytes("rec.prm", e.Prm());
    CLeBytes dat;
    // Each frame holds 2048, 0 and 4095 for the three channels; 77 fills the fourth stored place
    // and belongs to no trace.
    for (int i = 0; i < 5; ++i)
        for (std::uint16_t v : {std::uint16_t(2048), std::uint16_t(0), std::uint16_t(4095), std::uint16_t(77)}) dat.put(v);
    WriteBytes("rec.dat", dat.b);
    WriteBytes("rec.dis", labfiles::cEcr::Dis({"Vm", "Im", "Stim"}));
    auto doc = Open(dir.File("rec.prm"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetFileType(), kFileTypeECR);
    EXPECT_EQ(doc->GetNumTraces(), 3);
    EXPECT_EQ(doc->GetFrameSize(), 8);
    EXPECT_EQ(doc->GetNumSamples(0), 5);
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 0.1);
    // The shown value is (count - 2048) * 20 / 4096 * 1000: 2048 gives 0, 0 gives -10,000 and 4095
    // gives 2047 * 4.8828125 = 9,995.1171875.
    EXPECT_FLOAT_EQ(Samples(*doc, 0, 0, 1)[0], 0.0f);
    EXPECT_FLOAT_EQ(Samples(*doc, 1, 4, 1)[0], -10000.0f);
    EXPECT_FLOAT_EQ(Samples(*doc, 2, 2, 1)[0], 9995.1171875f);
    EXPECT_EQ(doc->GetTraceInfo(0), "Vm");
    EXPECT_EQ(doc->GetTraceInfo(2), "Stim");
    EXPECT_EQ(doc->GetFileComment(), "ECR test recording");
    // Markers at p x interval x 4,096 / 4 ms, the unused slot left out.
    ASSERT_EQ(doc->GetNumMarkers(), 2);
    // 3 * 0.1 * 4096 / 4 = 307.2 ms, where 4,096 is the buffer length for code 4 and 4 the stored
    // channels, not the 3 in use. Position 5 gives 512 ms.
    EXPECT_DOUBLE_EQ(doc->GetMarker(0)->m_Time, 3 * 0.1 * 4096 / 4);
    EXPECT_EQ(doc->GetMarker(0)->m_Label, "stim");
    EXPECT_DOUBLE_EQ(doc->GetMarker(1)->m_Time, 5 * 0.1 * 4096 / 4);
    EXPECT_FALSE(doc->IsEpisodic());
    ASSERT_EQ(dialogs.details.size(), 1u);
    EXPECT_EQ(dialogs.details[0].m_Template, "ECR File Information");
}

// A sample file cut short (to nothing, or part way through a frame or a burst) and a name file cut
// short open with what they hold and a notice saying so.
TEST_F(LabReaderTest, EcrFilesCutShortAreReadWithANotice)
{
    labfiles::cEcr e;   // 3 channels stored in 4: frames of 8 bytes
    WriteBytes("cut.prm", e.Prm());
    WriteBytes("cut.dis", labfiles::cEcr::Dis({"Vm", "Im", "Stim"}));
    struct cCase {
        const char* what;
        std::size_t bytes;
        int samples;
        // The text after the file's path, or null when the open must show no message at all.
        const char* notice;
    };
    const cCase cases[] = {
        {"empty", 0, 0, "is empty: the recording holds no samples."},
        {"part frame", 8 * 5 + 3, 5,
         "ends part way through a sample frame (43 bytes, not a whole number of 8): it was "
         "cut short. The 5 whole samples of each channel are read."},
        {"whole", 8 * 5, 5, nullptr},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.clear();
        // Only the sample file changes between cases; the parameter and name files written above
        // serve all of them.
        WriteBytes("cut.dat", Bytes(c.bytes, 0));
        auto doc = Open(dir.File("cut.prm"));
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->GetNumSamples(0), c.samples);
        if (!c.notice) {
            EXPECT_TRUE(host.messages.empty());
            continue;
        }
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, "The sample file " + dir.File("cut.dat") + " " + c.notice);
    }
    // Burst mode: a burst (4,096 values) cut part way.
    labfiles::cEcr bursts;
    bursts.channels = 4;
    bursts.mode = 1;
    WriteBytes("cut.prm", bursts.Prm());
    // One whole burst of 4,096 two-byte values is 8,192 bytes, and 8 more bytes make one frame of
    // the next. The frames are whole, so the notice must be about the burst.
    WriteBytes("cut.dat", Bytes(2 * 4096 + 8, 0));
    host.messages.clear();
    ASSERT_TRUE(Open(dir.File("cut.prm")));
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(host.messages[0].text.find("ends part way through a burst (8200 bytes, not a whole number of 8192)"),
              std::string::npos);

    // The names of the last two channels cut off.
    WriteBytes("cut.prm", e.Prm());
    WriteBytes("cut.dat", Bytes(8 * 5, 0));
    const Bytes dis = labfiles::cEcr::Dis({"Vm", "Im", "Stim"});
    // Keeps 179 bytes, which leaves only the first name complete. The reader still opens the file
    // and counts 1 of 3 names in its notice.
    WriteBytes("cut.dis", Bytes(dis.begin(), dis.begin() + 164 + 15));
    host.messages.clear();
    auto doc = Open(dir.File("cut.prm"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetTraceInfo(0), "Vm");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "The channel name file " + dir.File("cut.dis") +
                                         " is cut short: it names 1 of the 3 channels; the others keep no name.");
}

TEST_F(LabReaderTest, EcrStoredChannelsIntervalsAndBuffers)
{
    // n channels in use and s places stored per frame: n is rounded up to the next power of two,
    // so 5 becomes 8 and 9 becomes 16, while 4 and 8 stay.
    struct cStored { int n, s; };
    for (const cStored c : {cStored{1, 1}, cStored{2, 2}, cStored{3, 4}, cStored{4, 4}, cStored{5, 8}, cStored{7, 8},
                            cStored{8, 8}, cStored{9, 16}, cStored{12, 16}, cStored{15, 16}, cStored{16, 16}})
        EXPECT_EQ(CECRDoc::StoredChannels(c.n), c.s) << c.n;
    // The length halves with each step of the code: 65,536 / 2^4 = 4,096 and 65,536 / 2^7 = 512.
    // Code 9 would give 128 by that rule but yields 256.
    EXPECT_EQ(CECRDoc::BufferLength(0), 65536);
    EXPECT_EQ(CECRDoc::BufferLength(4), 4096);
    EXPECT_EQ(CECRDoc::BufferLength(7), 512);
    EXPECT_EQ(CECRDoc::BufferLength(9), 256);

    // A frame is two channels of two bytes, so 10,001 bytes make 2,500 frames and the odd byte is
    // left out.
    WriteBytes("i.dat", Bytes(10001, 0));   // S = 2: 2,500 samples
    struct cRate { std::int8_t unit; double ms; };
    // The stored rate is the same in all three files; the unit alone moves the interval by a
    // factor of 1,000 each time.
    for (const cRate r : {cRate{1, 0.1}, cRate{2, 100.0}, cRate{0, 100000.0}}) {
        labfiles::cEcr e;
        e.channels = 2;
        e.unit = r.unit;
        WriteBytes("i.prm", e.Prm());
        auto doc = Open(dir.File("i.prm"));
        ASSERT_TRUE(doc);
        EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), r.ms);
        EXPECT_EQ(doc->GetNumSamples(0), 2500);
    }
}

TEST_F(LabReaderTest, EcrTriggeredBurstsAreLockedEventsInChannelA)
{
    labfiles::cEcr e;
    e.channels = 4;
    e.mode = 1;   // buffer 4,096 over 4 channels: bursts of 1,024 samples
    WriteBytes("t.prm", e.Prm());
    // 3,000 / 1,024 is a little under 3, and the unfinished third burst gets no event.
    WriteBytes("t.dat", Bytes(2 * 4 * 3000, 0));   // 3,000 samples: two whole bursts
    auto doc = Open(dir.File("t.prm"));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->IsEpisodic());
    ASSERT_EQ(doc->GetNumEvents(0), 2);
    EXPECT_EQ(doc->GetEventStart(0, 1), 1024);
    // The end is one past the start, so an event marks the trigger point and not the length of the
    // burst.
    EXPECT_EQ(doc->GetEventEnd(0, 1), 1025);
    EXPECT_EQ(doc->GetEventChanName(0), "ECR burst trigger point.");
    EXPECT_TRUE(doc->GetEventChan(0)->IsLocked());
    ASSERT_EQ(dialogs.details.size(), 1u);
    EXPECT_EQ(dynamic_cast<const cFileDetails&>(dialogs.details[0]).m_Template, "ECR File Information");
}

TEST_F(LabReaderTest, EcrRefusals)
{
    labfiles::cEcr none;
    none.channels = 0;
    labfiles::cEcr many;
    many.channels = 17;
    labfiles::cEcr rate;
    rate.rate = 0;
    struct cCase { const char* what; Bytes prm; const char* message; };
    const cCase cases[] = {
        {"no channels", none.Prm(), "The parameter file gives 0 channels (1 to 16 are possible); it cannot be read."},
        {"17 channels", many.Prm(), "The parameter file gives 17 channels (1 to 16 are possible); it cannot be read."},
        {"rate", rate.Prm(), "The parameter file gives a sample interval of 0; it cannot be read."},
    };
    // With a sample file present, each refusal below must come from the parameter file.
    WriteBytes("x.dat", Bytes(64, 0));
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.clear();
        EXPECT_FALSE(Open(WriteBytes("x.prm", c.prm)));
        EXPECT_TRUE(Shown(c.message));
    }
    // Without its samples the open ends.
    host.messages.clear();
    // The parameters are valid here, but there is no nodat.dat beside them.
    EXPECT_FALSE(Open(WriteBytes("nodat.prm", labfiles::cEcr{}.Prm())));
    EXPECT_TRUE(Shown("Failed to open file."));
    host.messages.clear();
    EXPECT_FALSE(Open(WriteBytes("short.prm", Bytes(1000, 0))));
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(host.messages.back().text.find("fewer than 1024 bytes"), std::string::npos);
}

// ---- .dtx ----

labfiles::cDtx LabKind0Dtx(std::int32_t coding, std::vector<std::uint16_t> raw, int traces = 1)
{
    // Builds integer samples with the default data kind. The count per trace is the number of raw
    // values divided by traces, so raw should hold a whole number of frames; callers change single
    // fields afterwards to make a bad file.
    labfiles::cDtx d;
    d.coding = coding;
    d.traces = traces;
    d.samples = std::int32_t(raw.size()) / traces;
    CLeBytes b;
    for (std::uint16_t v : raw) b.put(v);
    d.data = b.b;
    return d;
}

TEST_F(LabReaderTest, DtxOffsetBinaryAndTwosComplement)
{
    LabKind0Dtx(0, {2048, 0, 4095}).Write(dir.File("ob.dtx"));
    auto doc = Open(dir.File("ob.dtx"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetFileType(), kFileTypeDtx);
    EXPECT_EQ(Samples(*doc, 0, 0, 2), (std::vector<float>{0.0f, -10000.0f}));
    EXPECT_EQ(doc->GetFileComment(), "dtx comment");
    EXPECT_EQ(doc->GetTraceInfo(0), "label 0");
    EXPECT_EQ(doc->GetTraceName(0), "mV");
    // Three samples at 0.1 ms last 0.2 ms, because the duration runs from the first sample to the
    // last.
    EXPECT_DOUBLE_EQ(doc->GetDuration(), 2 * 0.1);

    LabKind0Dtx(1, {0, 0xFFFF}).Write(dir.File("tc.dtx"));
    doc = Open(dir.File("tc.dtx"));
    ASSERT_TRUE(doc);
    // 0xFFFF is -1 in two's complement, and one count is 20 / 4096 * 1000 = 4.8828125.
    EXPECT_EQ(Samples(*doc, 0, 0, 2), (std::vector<float>{0.0f, -4.8828125f}));

    // Board gain 2 and experimental gain 4 both divide.
    labfiles::cDtx g = LabKind0Dtx(0, {4095});
    g.boardGains[0] = 2.0;
    g.gains[0] = 4.0f;
    g.Write(dir.File("g.dtx"));
    doc = Open(dir.File("g.dtx"));
    ASSERT_TRUE(doc);
    // 4095 is about 9.9951 V; divided by 2, times 1,000 and divided by 4 it shows as about
    // 1,249.39.
    EXPECT_FLOAT_EQ(Samples(*doc, 0, 0, 1)[0], float((4095.0 * 20.0 / 4096.0 - 10.0) / 2.0 * 1000.0 / 4.0));
    ASSERT_FALSE(dialogs.details.empty());
    const auto& details = dialogs.details.back();
    EXPECT_EQ(details.m_Template, "Details of Skelmora Acquisition File");
}

TEST_F(LabReaderTest, DtxFloatsTraceAfterTraceShowAsStored)
{
    labfiles::cDtx d;
    d.dataKind = 1;
    d.coding = 2;
    d.traces = 2;
    d.samples = 1000;
    // Both gains differ from 1 on purpose: stored floats must come back unscaled, so a gain
    // applied by mistake changes a value checked below.
    d.boardGains[0] = 5.0;
    d.gains[1] = 3.0f;
    CLeBytes b;
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 1000; ++i) b.put(float(t * 10000 + i) / 4.0f);
    d.data = b.b;
    ASSERT_EQ(d.data.size(), 8000u);
    d.Write(dir.File("f.dtx"));
    auto doc = Open(dir.File("f.dtx"));
    ASSERT_TRUE(doc);
    EXPECT_FLOAT_EQ(Samples(*doc, 0, 999, 1)[0], 999.0f / 4.0f);
    // Trace 1 follows all 1,000 values of trace 0, so its sample 3 is the 1,004th float in the
    // file, (10000 + 3) / 4 = 2,500.75. Read as interleaved frames the file would give another
    // number.
    EXPECT_FLOAT_EQ(Samples(*doc, 1, 3, 1)[0], 10003.0f / 4.0f);
}

TEST_F(LabReaderTest, DtxEpisodesVersionsAndTheFileLeftInPlace)
{
    labfiles::cDtx e = LabKind0Dtx(0, {1, 2, 3, 4});
    // Starts at samples 0 and 2 cut the four samples into two episodes, and each becomes a locked
    // event.
    e.episodeStarts = {0, 2};
    e.Write(dir.File("REC.DTX"));
    {
        auto doc = Open(dir.File("REC.DTX"));
        ASSERT_TRUE(doc);
        EXPECT_TRUE(doc->IsEpisodic());
        EXPECT_TRUE(doc->GetEventChan(0)->IsLocked());
        EXPECT_EQ(doc->GetNumEvents(0), 2);
        // The document goes out of scope right after this, so the check that follows sees the
        // folder as closing leaves it.
        EXPECT_EQ(doc->GetPathName(), dir.File("REC.DTX"));
    }
    EXPECT_TRUE(std::filesystem::exists(dir.File("REC.DTX")));   // closing deletes nothing

    labfiles::cDtx v31 = LabKind0Dtx(0, {1, 2});
    v31.version = 36;   // the oldest layout the test's writer stores; 31 to 35 share the reads tested here
    v31.Write(dir.File("v.dtx"));
    auto doc = Open(dir.File("v.dtx"));
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->IsEpisodic());

    labfiles::cDtx old = LabKind0Dtx(0, {1});
    // 30 and 49 are refused with different texts: the first is known but no longer read, the
    // second is not on the list of versions at all.
    old.version = 30;
    old.Write(dir.File("old.dtx"));
    host.messages.clear();
    EXPECT_FALSE(Open(dir.File("old.dtx")));
    EXPECT_TRUE(Shown("You are attempting to read a deprecated version of the dtx file format. Please contact the "
                      "author for help if you need to access this file."));
    labfiles::cDtx future = LabKind0Dtx(0, {1});
    future.version = 49;
    future.Write(dir.File("new.dtx"));
    EXPECT_FALSE(Open(dir.File("new.dtx")));
    EXPECT_TRUE(Shown("Problem: file version read as 49, which is not on recognised list."));
}

TEST_F(LabReaderTest, DtxRefusals)
{
    labfiles::cDtx many = LabKind0Dtx(0, {1});
    // Set after the helper has worked out the sample count, so only the number of traces is wrong.
    many.traces = 17;
    labfiles::cDtx coding = LabKind0Dtx(2, {1});
    // Coding 2 is accepted with data kind 1, as the float test shows; it is the pairing with kind
    // 0 that is refused.
    labfiles::cDtx kind = LabKind0Dtx(0, {1});
    kind.dataKind = 4;
    labfiles::cDtx resolution = LabKind0Dtx(0, {1});
    resolution.resolution = 0;
    labfiles::cDtx samples = LabKind0Dtx(0, {1});
    samples.samples = 1000000;   // more than the file holds
    struct cCase { const char* what; labfiles::cDtx file; const char* message; };
    const cCase cases[] = {
        {"traces", many, "The .dtx file gives 17 traces (1 to 16 are possible); it cannot be read."},
        {"coding", coding, "The .dtx file stores its samples in a way this program cannot read (data kind 0, sample coding 2)."},
        {"kind", kind, "The .dtx file stores its samples in a way this program cannot read (data kind 4, sample coding 0)."},
        {"resolution", resolution, "The .dtx file gives a converter of 0 bits over -10 to 10 V; its samples cannot be read."},
        {"samples", samples, nullptr},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.clear();
        c.file.Write(dir.File("bad.dtx"));
        EXPECT_FALSE(Open(dir.File("bad.dtx")));
        ASSERT_FALSE(host.messages.empty());
        // A null message means that any text will do; the refusal and the presence of a message
        // have been checked by then.
        if (c.message) {
            EXPECT_TRUE(Shown(c.message));
        }
    }
}

} // namespace
