// The spectrogram's columns against scipy.signal.spectrogram, its time-bin rules and text export;
// the event spectrum against the windowed-segment periodogram of the samples inside the events, its
// padding, carriers, settings file and batch files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/BatchBaseSettings.h"
#include "doc/DataDoc.h"
#include "doc/EventChans.h"
#include "doc/EventSK.h"
#include "events/edit/EventOperationRunner.h"
#include "formats/FormatRegistry.h"
#include "frequency/EventSpectrumAnalysis.h"
#include "frequency/SonogramAnalysis.h"
#include "registry/CoreRegistry.h"
#include "support/Fixtures.h"
#include "support/ScriptedHost.h"
#include "support/TempDir.h"

namespace {

std::unique_ptr<CDataDoc> OpenEeg()
{
    return OpenDataDocumentQuietly(skmtest::FixturesDir() + "/edf/short_psg.edf");
}

}   // namespace

TEST(SonogramAnalysis, ColumnsMatchScipySpectrogram)
{
    SKM_REQUIRE_FIXTURES();
    CScriptedHost host;
    std::unique_ptr<CDataDoc> doc = OpenEeg();
    ASSERT_TRUE(doc);
    // One segment per time bin (A = 1), N = 32, 50 % overlap: column t is samples 32 t .. 32 t + 63.
    CSonogramAnalysis s;
    s.m_nFreqBins = 32;
    s.m_nAverage = 1;
    s.m_nOverlap = 1;
    s.m_nWindowType = 6;
    s.m_nTimeBins = 19;
    s.CalcSonogram(*doc);
    ASSERT_EQ(s.GetRows(), 33);
    ASSERT_EQ(s.GetColumns(), 19);
    EXPECT_FLOAT_EQ(s.m_EndTime, 6400.0f);   // start + (T A S + L - S) x 10 ms
    EXPECT_FLOAT_EQ(s.BandFrequencies().back(), 50.0f);
    // scipy 1.10.1 signal.spectrogram(x[:640], fs=100, window=hann(64, sym=True), nperseg=64,
    // noverlap=32, detrend=False, scaling='density', mode='psd') x 100 / 64 (power, not density);
    // x = "EEG Fpz-Cz" as float32.
    const int bands[] = {0, 1, 7, 20, 32};
    const double col0[] = {75.74716516, 105.7052492, 0.4900737114, 0.1810269952, 0.1067583732};
    const double col3[] = {199.8459055, 570.3948186, 2.638995875, 2.161208674, 0.9134538285};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(s.Power(bands[i], 0) / col0[i], 1.0, 1e-6) << bands[i];
        EXPECT_NEAR(s.Power(bands[i], 3) / col3[i], 1.0, 1e-6) << bands[i];
    }
    // The slice at a time is the column under it.
    s.m_SliceTime = 3 * s.m_TimeBinDur + 1.0f;
    EXPECT_EQ(s.GetSliceTimeBin(), 3);
    // The text export: time offsets, then bands N - 1 down to 0.
    const std::string text = s.GetDataAsText(0, 32, false, false);
    EXPECT_EQ(text.substr(0, 23), "\ttime\t0.000000\t336.8421");
    EXPECT_NE(text.find("\nfreq\n48.437500\t\t"), std::string::npos);
    EXPECT_EQ(text.find("\n50.000000\t"), std::string::npos);
}

TEST(SonogramAnalysis, StartingRuleAndTimeBinCount)
{
    CScriptedHost host;
    std::unique_ptr<CDataDoc> doc = std::make_unique<CDataDoc>();
    doc->SetNumTraces(1);
    doc->SetSampleInterval(1.0);
    doc->SetTraceSegments(0, {5000});
    CSonogramAnalysis s;
    s.m_nAverage = 4;
    // N = 64, A = 4, 50 %: the first time bin ends 4 x 64 + 64 = 320 samples after the start.
    EXPECT_EQ(s.CountTimeBins(320.0f, 1.0), 0);
    EXPECT_EQ(s.CountTimeBins(320.5f, 1.0), 1);
    EXPECT_EQ(s.CountTimeBins(576.5f, 1.0), 2);
    // The starting rule then lowers A first.
    ASSERT_TRUE(s.ResetAnalysis(*doc, 0.0, 320.0));
    EXPECT_EQ(s.m_nAverage, 3);
    EXPECT_EQ(s.m_nFreqBins, 64);
    EXPECT_EQ(s.m_nTimeBins, 1);
    EXPECT_FLOAT_EQ(s.m_EndTime, 256.0f);
    // Too little data for N = 8 and A = 1.
    EXPECT_FALSE(s.ResetAnalysis(*doc, 0.0, 10.0));
    EXPECT_EQ(host.messages.back().text, kSonogramNotEnoughData);
    // More than 100000 bins: the message and 1999.
    s.m_nAverage = 1;
    s.m_nFreqBins = 8;
    EXPECT_EQ(s.CountTimeBins(1e9f, 1.0), 1999);
    EXPECT_EQ(host.messages.back().text,
              "The number of averages has got ridiculous. Reduce specified end time (or contact author).");
}

TEST(EventSpectrumAnalysis, EventsAgainstSegmentPeriodogramCarriersAndFiles)
{
    SKM_REQUIRE_FIXTURES();
    RegisterCoreClasses();
    CScriptedHost host;
    TempDir dir;
    const std::string path = dir.File("psg.edf");
    std::filesystem::copy_file(skmtest::FixturesDir() + "/edf/short_psg.edf", path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(path);
    ASSERT_TRUE(doc);
    for (auto [b, e] : {std::pair{100, 400}, {1000, 1100}, {2000, 2064}, {2500, 2540}})
        doc->EventChans().AddEvent(0, std::make_unique<CEventSK>(b, e, 0.0f, 0, 0));
    CEventSpectrumSettings s;
    s.m_nFreqBins = 32;
    // Reference: each event's samples ("EEG Fpz-Cz", float32) cut into 64-sample segments 32 apart,
    // Hamming (symmetric), 2 / (L sum w^2) |rfft|^2 with 0 Hz and Nyquist halved, averaged over all
    // segments (numpy 1.24); without padding equal to scipy.signal.welch per event weighted by its
    // segment count. With padding the tail is Hamming-windowed at its own length and zero-filled.
    const int bands[] = {0, 1, 3, 10, 32};
    const double plain[] = {187.2898976, 269.1149729, 224.1471308, 2.08318974, 0.5030670259};
    const double padded[] = {140.8105782, 202.6611417, 164.608765, 1.579176596, 0.3827340376};
    for (int pad = 0; pad < 2; ++pad) {
        s.m_bPadFragments = pad;
        const SEventSpectrum r = AnalyseEventSpectrum(*doc, s);
        EXPECT_EQ(r.segments, pad ? 15 : 11);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(r.power[std::size_t(bands[i])] / (pad ? padded : plain)[i], 1.0, 1e-6)
                << pad << " " << bands[i];
        EXPECT_DOUBLE_EQ(r.GetCarrier().first, 100.0 / 64);
    }
    // Start id and count pick the events: the fourth alone gives no segment.
    s.m_bPadFragments = 0;
    s.m_nStartId = 4;
    s.m_nCount = 5;
    const SEventSpectrum none = AnalyseEventSpectrum(*doc, s);
    EXPECT_EQ(none.segments, 0);
    EXPECT_EQ(none.power, std::vector<double>(33, 0.0));
    EXPECT_EQ(none.GetCarrier().first, 0.0);

    // Scan events: every event's carrier, -1 without a segment; the change is recorded.
    doc->SetModifiedFlag(false);
    const std::string history = doc->GetHistoryText();
    ScanEventCarriers(*doc, s);
    const float carriers[] = {4.6875f, 1.5625f, 3.125f, -1.0f};
    for (int e = 0; e < 4; ++e) EXPECT_FLOAT_EQ(doc->GetEventValue(0, e), carriers[e]) << e;
    EXPECT_EQ(doc->GetEventChan(0)->GetType(), 15);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_GT(doc->GetHistoryText().size(), history.size());

    // The runner's row: one spectrum file per data file, lines ending "\r\n".
    s.m_nStartId = 1;
    s.m_nCount = -1;
    s.SetBatchMode(1);
    RunEventOperation(s, {path}, doc.get());
    std::ifstream in(dir.File("psg_a1.txt"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "0.000000\t1.872899e+02\t2.272514\r\n");
    EXPECT_EQ(text.find("\r\r"), std::string::npos);

    // Settings round trip through a file.
    s.m_nOverlap = 3;
    s.m_nFreqBins = 1024;
    StoreSettingsFile(s, dir.File("spec.set"));
    CEventSpectrumSettings loaded;
    ASSERT_TRUE(LoadSettingsFile(loaded, dir.File("spec.set")));
    EXPECT_EQ(loaded.m_nOverlap, 3);
    EXPECT_EQ(loaded.m_nFreqBins, 1024u);
    EXPECT_EQ(loaded.m_nCount, -1);
}
