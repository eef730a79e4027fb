// The spike sorter's engine: reading aligned spike windows, the noise statistics, template fitting,
// merging and the final assignment, the template parameter file, and the mixture library of
// compound spikes with its exact nearest-neighbour search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "EventTestDoc.h"
#include "numerics/PrincipalComponents.h"
#include "platform/Host.h"
#include "sorting/SpikeSorter.h"
#include "support/TempDir.h"

namespace {

// A spikes x cols matrix whose row i is f(i, j).
CSharedFloatMatrix Matrix(int rows, int cols, const std::function<float(int, int)>& f)
{
    CSharedFloatMatrix m(static_cast<std::uint32_t>(rows), static_cast<std::uint32_t>(cols));
    for (int i = 0; i < rows; ++i) {
        std::valarray<float> r(static_cast<std::size_t>(cols));
        for (int j = 0; j < cols; ++j) r[std::size_t(j)] = f(i, j);
        m.Row(std::uint32_t(i)) = r;
    }
    return m;
}

cCluster Template(int cols, int start, int n, float thresh, float level = 0.0f)
{
    cCluster c;
    c.m_vfFullTmpl = std::valarray<float>(level, static_cast<std::size_t>(cols));
    c.m_iTmplStartRelDisp = start;
    c.m_nTmplSamp = n;
    c.m_fErrThresh = thresh;
    return c;
}

// Records the progress texts and cancels when told.
class CRecordingProgress : public IProgress {
public:
    std::vector<std::string> texts;
    int cancelAt = -1;
    void SetText(const std::string& t) override { texts.push_back(t); }
    void SetRange(std::int64_t, std::int64_t) override {}
    void SetPos(std::int64_t) override {}
    bool Cancelled() override { return cancelAt >= 0 && int(texts.size()) > cancelAt; }
};

}   // namespace

// The sorter's principal-component scores over a window of the spikes: 60 spikes of three units,
// window of 6 columns from column 2. Row i, column j (of the window): (1 + u) exp(-(j - 2 - u/2)^2 /
// (1 + u)) + 0.03 (((13i + 5j) mod 17) - 8) with u = i mod 3, as floats. Reference: numpy 1.24, the
// centred window's scores on the eigenvectors of np.linalg.eigh(Xc'Xc), largest first (signs are
// arbitrary). A window of 2 columns gives a zero third column; Cancel throws.
TEST(SpikeSorterScores, AgainstNumpyEighOfTheWindowsCovariance)
{
    const CSharedFloatMatrix spikes = Matrix(60, 10, [](int i, int c) {
        const int j = c - 2, u = i % 3;
        return float((1 + u) * std::exp(-(j - 2 - 0.5 * u) * (j - 2 - 0.5 * u) / (1.0 + u)) +
                     0.03 * (((i * 13 + j * 5) % 17) - 8));
    });
    const int kRows[4] = {0, 1, 2, 59};
    const double kScores[4][3] = {{1.7198228657, 0.0247947091, 0.1080991296},
                                  {0.0108302198, 0.2715612426, 0.267532792},
                                  {1.8724083618, 0.2482388633, 0.237891488},
                                  {1.7244450292, 0.1948585715, 0.2779884058}};
    const CSharedFloatMatrix scores = SpikeScores(spikes, 2, 6);
    ASSERT_EQ(scores.GetNumRows(), 60u);
    ASSERT_EQ(scores.GetNumCols(), 3u);
    for (int r = 0; r < 4; ++r)
        for (std::uint32_t k = 0; k < 3; ++k)
            EXPECT_NEAR(std::fabs(scores.At(std::uint32_t(kRows[r]), k)), kScores[r][k], 2e-6) << kRows[r] << "," << k;
    const CSharedFloatMatrix two = SpikeScores(spikes, 2, 2);
    for (std::uint32_t i = 0; i < 60; ++i) EXPECT_EQ(two.At(i, 2), 0.0f);
    struct CancelAtOnce : IProgress {
        void SetText(const std::string&) override {}
        void SetRange(std::int64_t, std::int64_t) override {}
        void SetPos(std::int64_t) override {}
        bool Cancelled() override { return true; }
    } cancel;
    EXPECT_THROW(SpikeScores(spikes, 2, 6, &cancel), CPcaCancelled);
}

// ---- Reading spikes and the noise ----

// Unit Gaussian spikes (sigma 1 sample) whose true peaks lie at known fractions between samples:
// aligned at 16 times the rate, the window's spike column holds the true peak (1.0) and the position
// is the sample at or before it; at 1 times the rate the rows are plain windows around the peak
// sample. Two events on the same spike give one row.
TEST(SpikeSorterRead, AlignsPeaksAtFractionalOffsetsAndDropsDuplicates)
{
    const double offsets[] = {0.3, -0.4, 0.45, -0.2, 0.1, 0.0};
    std::vector<float> x(800, 0.0f);
    for (int k = 0; k < 6; ++k) {
        const double t0 = 100.0 * (k + 1) + offsets[k];
        for (int t = 0; t < 800; ++t) x[std::size_t(t)] += float(std::exp(-(t - t0) * (t - t0) / 2.0));
    }
    CArrayDoc doc({x});
    PutEvents(doc, 0, {{97, 104}, {197, 204}, {297, 304}, {298, 303}, {397, 404}, {497, 504}, {597, 604}});
    cSpikeReadSettings s;
    s.preTrig = -5;
    s.duration = 12;
    std::vector<int> peaks;
    float minPeak = 0.0f;
    const cSpikeReadResult r = ReadSpikes(doc, *doc.GetEventChan(0), s, peaks, minPeak);
    ASSERT_EQ(r.duplicates, 1);
    ASSERT_EQ(r.spikes.GetNumRows(), 6u);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const double t0 = 100.0 * (k + 1) + offsets[k];
        EXPECT_EQ(r.positions[std::size_t(k)], int(std::floor(t0)));
        const std::valarray<float> row = r.spikes.Row(std::uint32_t(k));
        EXPECT_NEAR(row[5], 1.0f, 0.005f);
        EXPECT_EQ(row[5], row.max());
    }
    // The smallest sampled peak: the spike 0.45 samples off its nearest sample.
    EXPECT_NEAR(minPeak, std::exp(-0.45 * 0.45 / 2.0), 1e-6);

    s.multIndex = 0;
    const cSpikeReadResult plain = ReadSpikes(doc, *doc.GetEventChan(0), s, peaks, minPeak);
    ASSERT_EQ(plain.spikes.GetNumRows(), 6u);
    EXPECT_EQ(plain.positions[1], 200);   // 199.6 peaks on sample 200
    for (int j = 0; j < 12; ++j) EXPECT_EQ(plain.spikes.At(1, std::uint32_t(j)), x[std::size_t(195 + j)]) << j;

    s.alignPeaks = false;
    s.count = 2;
    const cSpikeReadResult starts = ReadSpikes(doc, *doc.GetEventChan(0), s, peaks, minPeak);
    ASSERT_EQ(starts.spikes.GetNumRows(), 2u);
    EXPECT_EQ(starts.positions[1], 197);
    EXPECT_EQ(starts.spikes.At(1, 0), x[192]);
}

// The noise is read from the gaps between spike windows, at most 2000 samples (the last gap cut
// short); on a trace whose value is its sample number the reference is numpy's mean and var(ddof=1)
// of the samples 103-197, 203-297, ... up to 2207 (numpy 1.24). Windows that touch leave no gap:
// variance -1.
TEST(SpikeSorterNoise, TwoThousandSampleCapAndNoGap)
{
    std::vector<float> x(4000);
    for (int t = 0; t < 4000; ++t) x[std::size_t(t)] = float(t);
    CArrayDoc doc({x});
    CSpikeSorter s;
    s.m_Trace = 0;
    s.m_PreTrig = -2;
    s.m_Spikes = CSharedFloatMatrix(30, 5);
    s.m_SpikePos.resize(30);
    for (int k = 0; k < 30; ++k) s.m_SpikePos[std::size_t(k)] = 100 * (k + 1);
    s.CalcNoiseVariance(doc);
    EXPECT_NEAR(s.m_NoiseMean, 1152.6375, 1e-3);
    EXPECT_NEAR(s.m_NoiseVar, 369460.4613244122, 0.05);

    for (int k = 0; k < 30; ++k) s.m_SpikePos[std::size_t(k)] = 100 + 5 * k;
    s.CalcNoiseVariance(doc);
    EXPECT_EQ(s.m_NoiseVar, -1.0f);
    EXPECT_TRUE(std::isnan(s.m_NoiseMean));
}

TEST(SpikeSorterRead, DestinationChannelChecks)
{
    EXPECT_NE(CheckDestinationChannels(-1, 3), "");
    EXPECT_EQ(CheckDestinationChannels(996, 3), "");   // channels 996-998
    EXPECT_NE(CheckDestinationChannels(997, 3), "");
    EXPECT_EQ(CheckDestinationChannels(998, 1), "");
}

// ---- Templates ----

// Fitting under per-template thresholds: the nearest template that accepts the spike wins, equal
// errors go to the lower template, none gives -1 with error -1.
TEST(SortTemplates, FitsNearestAcceptingTemplate)
{
    const CSharedFloatMatrix spikes(3, 4);
    std::vector<cCluster> c(5, Template(4, 1, 2, 2.0f));
    c[3].m_fErrThresh = 1.0f;
    CTemplateFitter f(spikes, c, 1.0f);
    const float e[3][5] = {{1.5f, 9, 9, 1.2f, 9}, {9, 0.7f, 9, 9, 0.7f}, {9, 9, 9, 9, 9}};
    f.SetErrors(Matrix(3, 5, [&](int i, int k) { return e[i][k]; }));
    EXPECT_EQ(f.AssignSpikesToTemplates(), 1);
    EXPECT_EQ(f.Fit(), (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(f.SpikeError(), (std::vector<float>{1.5f, 0.7f, -1.0f}));
    EXPECT_EQ(c[0].m_iCount, 1);
    EXPECT_EQ(c[1].m_iCount, 1);
    EXPECT_EQ(c[4].m_iCount, 0);
}

TEST(SortTemplates, ThresholdsMixedTestAndSpanLimits)
{
    // scipy 1.10: chi2.isf(0.05, 20) / 20 and chi2.sf(40, 20); the inverse bisects to about
    // 1e-6 (1 + t)^2 in t. Far tails (chi2.sf(240, 30), chi2.sf(300, 100), chi2.sf(1200, 40)) keep
    // their digits: the page shows them.
    EXPECT_NEAR(ThresholdForProbability(0.05, 20), 1.570521642211546, 1e-4);
    EXPECT_NEAR(ProbabilityOfThreshold(2.0f, 20), 0.0049954123083075785, 1e-6);
    EXPECT_NEAR(ProbabilityOfThreshold(8.0f, 30) / 1.2768415792656103e-34, 1.0, 1e-9);
    EXPECT_NEAR(ProbabilityOfThreshold(3.0f, 100) / 7.4121008573230175e-22, 1.0, 1e-9);
    EXPECT_NEAR(ProbabilityOfThreshold(30.0f, 40) / 1.3710104166398896e-225, 1.0, 1e-9);
    EXPECT_FALSE(IsMixedTemplate(6, 10));
    EXPECT_TRUE(IsMixedTemplate(5, 10));
    struct {
        int s, end, start, count;
    } starts[] = {{0, 20, 1, 19}, {-4, 20, 1, 19}, {25, 20, 18, 2}, {7, 20, 7, 13}};
    for (const auto& t : starts) {
        int start = 0, count = 0;
        ClampSpanStart(t.s, t.end, start, count);
        EXPECT_EQ(start, t.start) << t.s;
        EXPECT_EQ(count, t.count) << t.s;
    }
    EXPECT_EQ(ClampSpanCount(40, 30, 59), 19);
    EXPECT_EQ(ClampSpanCount(19, 0, 59), 2);
    EXPECT_EQ(ClampSpanCount(19, 20, 59), 20);
}

// The threshold that would accept a mixed template: ten home spikes of template 0 with errors 1 to
// 10 (threshold 2: 2 fit, mixed); 6 must fit, so the sixth smallest error it can take. Spikes that
// template 1 takes first are out of its reach; with five of them no threshold of its own is enough
// and template 1 is named.
TEST(SortTemplates, ThresholdThatAcceptsAMixedTemplate)
{
    const CSharedFloatMatrix spikes(12, 4);
    struct Case {
        std::vector<int> toTemplate1;   // home spikes of template 0 that template 1 fits first
        float want;
        int blocker;
    } cases[] = {{{}, 6.0f, -1}, {{2, 3}, 8.0f, -1}, {{0, 1, 2, 3, 4}, -1.0f, 1}};
    for (const Case& c : cases) {
        std::vector<cCluster> t(2, Template(4, 1, 2, 2.0f));
        CTemplateFitter f(spikes, t, 1.0f);
        std::vector<int> home(12, 0);
        home[10] = home[11] = 1;
        f.SetHome(home);
        f.SetErrors(Matrix(12, 2, [&](int i, int k) {
            if (i >= 10) return k == 1 ? 0.5f : 20.0f;
            const bool first = std::find(c.toTemplate1.begin(), c.toTemplate1.end(), i) != c.toTemplate1.end();
            return k == 0 ? float(i + 1) : (first ? 0.5f : 30.0f);
        }));
        f.AssignSpikesToTemplates();
        f.UpdateMixed(0);
        ASSERT_TRUE(t[0].m_bMixedTmpl);
        int blocker = -2;
        const float at = f.ThresholdToAccept(0, &blocker);
        EXPECT_EQ(at, c.want);
        EXPECT_EQ(blocker, c.blocker);
        if (at > 0) {
            f.ApplyThreshold(0, at);
            EXPECT_FALSE(t[0].m_bMixedTmpl);   // the advice works
            f.ApplyThreshold(0, std::nextafter(at, 0.0f));
            EXPECT_TRUE(t[0].m_bMixedTmpl);   // and is the smallest that does
        }
    }
}

// Six clusters of 4 spikes, each a ramp of slope c plus a small wiggle, 8 columns.
TEST(SortTemplates, BuildMergeAndFinalAssignment)
{
    const int rows = 24;
    std::vector<int> home(rows);
    for (int i = 0; i < rows; ++i) home[std::size_t(i)] = i / 4;
    const CSharedFloatMatrix spikes =
        Matrix(rows, 8, [](int i, int j) { return float(i / 4) * float(j) + 0.1f * float((i + j) % 3); });
    std::vector<cCluster> c;
    CTemplateFitter f(spikes, c, 0.01f);
    f.BuildTemplatesFromClusters(home, 1, 6);
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(f.Fit(), home);
    EXPECT_NEAR(c[2].m_vfFullTmpl[3], 6.125f, 1e-5);   // 2 x 3 + 0.1 x (2 + 0 + 1 + 2) / 4
    EXPECT_FLOAT_EQ(c[0].m_fErrThresh, 2.0f);
    for (const cCluster& t : c) EXPECT_FALSE(t.m_bMixedTmpl);

    for (auto [p, k] : {std::pair{2, 5}, std::pair{5, 2}}) {
        std::vector<cCluster> m;
        CTemplateFitter g(spikes, m, 0.01f);
        g.BuildTemplatesFromClusters(home, 1, 6);
        EXPECT_EQ(g.Merge(p, k), "");
        ASSERT_EQ(m.size(), 5u);
        std::vector<int> want = home;
        for (int& h : want)
            if (h == 5) h = 2;
        EXPECT_EQ(g.Home(), want);
        for (const cCluster& t : m) EXPECT_GE(t.m_fErrThresh, 2.0f);
    }
    EXPECT_EQ(f.Merge(1, -1), "You need a comparison template to merge with.");
    EXPECT_EQ(f.Merge(1, 1), "The primary and comparison templates must be different if you want to merge them.");
    c[3].m_bIgnore = true;
    EXPECT_EQ(f.Merge(3, 1), "You can't merge templates flagged as Ignore or Mixed.");
    EXPECT_EQ(f.Home(), home);
    ASSERT_EQ(c.size(), 6u);

    // Templates 1 ignored, 3 mixed (of the first five): final numbers 0, -2, 1, -1, 2; 5 is acceptable too.
    c[3].m_bIgnore = false;
    c[1].m_bIgnore = true;
    c[3].m_bMixedTmpl = true;
    const std::vector<int> fin = f.BuildFinalAssignment();
    const int want[6] = {0, -2, 1, -1, 2, 3};
    for (int i = 0; i < rows; ++i) EXPECT_EQ(fin[std::size_t(i)], want[i / 4]) << i;
    EXPECT_EQ(f.CountAcceptableTemplates(), 4);
    c[2].m_iTmplStartRelDisp = 2;
    c[2].m_nTmplSamp = 6;   // columns 2-7; the others 1-6
    const cTemplateHandOver h = HandOverTemplates(f, spikes, c);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(h.templateOfSpike, fin);
    EXPECT_EQ(h.matchStart, 1);
    EXPECT_EQ(h.matchLen, 7);
    EXPECT_NEAR(c[1].m_vfFullTmpl[3], 6.125f, 1e-5);   // cluster 2 is final template 1
    EXPECT_EQ(c[1].m_iCount, 4);
}

TEST(SortTemplates, TemplateDifference)
{
    const CSharedFloatMatrix spikes(1, 8);
    std::vector<cCluster> c(3, Template(8, 1, 5, 2.0f));
    const float a[8] = {9, 0, 1, 2, 3, 4, 9, 9}, b[8] = {5, 0, 1, 2, 3, 5, 7, 7};
    for (int j = 0; j < 8; ++j) {
        c[0].m_vfFullTmpl[std::size_t(j)] = a[j];
        c[1].m_vfFullTmpl[std::size_t(j)] = b[j];
        c[2].m_vfFullTmpl[std::size_t(j)] = a[j];
    }
    CTemplateFitter f(spikes, c, 1.0f);
    // Columns 1-5: D = 1, V = sum (a - 2)^2 = 10.
    EXPECT_FLOAT_EQ(f.TemplateDifference(0, 1), 10.0f);
    EXPECT_FLOAT_EQ(f.TemplateDifference(0, 2), 0.0f);
    EXPECT_FLOAT_EQ(f.TemplateDifference(1, 1), 0.0f);
    c[2].m_iTmplStartRelDisp = 4;   // common span 4-5: two samples
    EXPECT_FLOAT_EQ(f.TemplateDifference(0, 2), -1.0f);
    const auto list = f.DifferenceList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].diff, -1.0f);
    EXPECT_EQ(list[0].a * 10 + list[0].b, 13);
}

// Four templates on a 32-sample window, one mixed: 24 + 3 x (4 x 32 + 14) = 450 bytes; each template
// comes back as the mean of the spikes that fitted it (zeros for one that none fitted), ignored
// flags kept, histogram maximum 8 and count -1. Damaged files are refused with a reason.
TEST(SortTemplates, TemplateFileRoundTripAndDamage)
{
    const CSharedFloatMatrix spikes = Matrix(9, 32, [](int i, int j) { return float(i * 100 + j); });
    std::vector<cCluster> c;
    for (int t = 0; t < 4; ++t) c.push_back(Template(32, 2 + t, 20, 1.5f + float(t)));
    c[1].m_bIgnore = true;
    c[2].m_bMixedTmpl = true;
    CTemplateFitter f(spikes, c, 1.0f);
    f.SetErrors(Matrix(9, 4, [](int i, int k) { return k == i / 3 ? 0.5f : 99.0f; }));   // 0-2, 3-5, 6-8
    f.AssignSpikesToTemplates();
    TempDir dir;
    const std::string path = dir.File("SpikeSort.skmr-cfg");
    WriteTemplateFile(path, -4, 12, -10, 32, c, f.FittedMeans());
    const std::string bytes = TempDir::ReadAll(path);
    ASSERT_EQ(bytes.size(), 450u);
    const cTemplateFile r = ReadTemplateFile(path);
    EXPECT_EQ(r.m_PcaStart, -4);
    EXPECT_EQ(r.m_PcaCount, 12);
    EXPECT_EQ(r.m_PreTrig, -10);
    EXPECT_EQ(r.m_Samples, 32);
    ASSERT_EQ(r.m_Clusters.size(), 3u);
    const int source[3] = {0, 1, 3};
    for (int t = 0; t < 3; ++t) {
        const cCluster& got = r.m_Clusters[std::size_t(t)];
        const cCluster& was = c[std::size_t(source[t])];
        EXPECT_EQ(got.m_iTmplStartRelDisp, was.m_iTmplStartRelDisp);
        EXPECT_EQ(got.m_nTmplSamp, 20);
        EXPECT_EQ(got.m_fErrThresh, was.m_fErrThresh);
        EXPECT_EQ(got.m_bIgnore, was.m_bIgnore);
        EXPECT_FALSE(got.m_bMixedTmpl);
        EXPECT_EQ(got.m_dHistMaxX, 8.0);
        EXPECT_EQ(got.m_iCount, -1);
    }
    EXPECT_EQ(r.m_Clusters[0].m_vfFullTmpl[7], 107.0f);    // rows 0-2: 100 + 7
    EXPECT_EQ(r.m_Clusters[1].m_vfFullTmpl[0], 400.0f);    // rows 3-5
    EXPECT_EQ(r.m_Clusters[2].m_vfFullTmpl.max(), 0.0f);   // none fitted template 3
    EXPECT_EQ(r.m_Clusters[2].m_vfFullTmpl.min(), 0.0f);

    struct {
        const char* what;
        std::size_t at;   // byte to change, or npos to cut the last byte
        char value;
    } damage[] = {{"truncated", std::string::npos, 0},
                  {"huge T", 19, 0x7F},
                  {"negative S", 23, char(0xFF)},
                  {"flag", 24 + 128 + 13, 7},
                  {"span", 24 + 128 + 4, 40}};
    // The first field is not compared with anything: a set whose format number reads 2 loads the same.
    {
        std::string b = bytes;
        b[0] = 2;
        TempDir::WriteAll(path, b);
        const cTemplateFile other = ReadTemplateFile(path);
        EXPECT_EQ(other.m_PcaCount, 12);
        ASSERT_EQ(other.m_Clusters.size(), 3u);
        EXPECT_EQ(other.m_Clusters[0].m_vfFullTmpl[7], 107.0f);
    }
    for (const auto& d : damage) {
        std::string b = bytes;
        if (d.at == std::string::npos)
            b.pop_back();
        else
            b[d.at] = d.value;
        TempDir::WriteAll(path, b);
        EXPECT_THROW(ReadTemplateFile(path), CTemplateFileError) << d.what;
    }
}

// ---- Mixture library ----

namespace {

// Templates of L = 30 samples with the spike at index 5: a positive Gaussian peak of amplitude a and
// width w, with a small negative after-wave.
cMixtureInput Library(int n, int maxComponents)
{
    cMixtureInput in;
    in.matchStart = 5;
    in.preTrig = -10;
    in.peakThresh = 0.4f;
    in.maxComponents = maxComponents;
    for (int k = 0; k < n; ++k) {
        const double a = 1.0 + 0.5 * k, w = 1.0 + 0.3 * k;
        std::valarray<float> t(30);
        for (int j = 0; j < 30; ++j)
            t[std::size_t(j)] =
                float(a * std::exp(-(j - 5) * (j - 5) / (2 * w * w)) - 0.2 * a * std::exp(-(j - 10) * (j - 10) / 8.0));
        in.zeroed.push_back(t);
    }
    return in;
}

}   // namespace

TEST(MixtureLibrary, CountsShiftsAndProgress)
{
    CMixtureLibrary lib;
    lib.Build(Library(2, 2), nullptr);
    ASSERT_EQ(lib.NumLibraries(), 4);   // 2 single, the triple (empty), 1 pair
    EXPECT_EQ(lib.NumPoints(2), 0);
    double d2 = 0.0;
    const std::valarray<float> q(0.0f, 30);
    EXPECT_EQ(lib.Nearest(2, std::begin(q), d2), -1);
    EXPECT_GT(lib.NumPoints(3), 0);
    // Shifts of the second template run from 10 to 49 at L = 30 (lags -20 to +19): the pair merges
    // into one peak at small lags and keeps two peaks at large ones.
    int lo = 1000, hi = -1;
    for (int l : {0, 1, 3})
        for (const cMixtureEntry& e : lib.Entries(l)) {
            lo = std::min(lo, e.f[6]);
            hi = std::max(hi, e.f[6]);
        }
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 49);
    for (const cMixtureEntry& e : lib.Entries(3)) {
        EXPECT_EQ(e.f[1], 0);
        EXPECT_EQ(e.f[2], 1);
    }
    for (const cMixtureEntry& e : lib.Entries(0)) {
        EXPECT_EQ(e.f[1], 0);
        EXPECT_EQ(e.f[4], 1);
    }

    CRecordingProgress p;
    lib.Build(Library(4, 3), &p);
    ASSERT_EQ(lib.NumLibraries(), 11);
    EXPECT_GT(lib.NumPoints(4), 0);   // triples
    std::vector<std::string> want = {"Building mixture library"};
    for (int k = 1; k <= 6; ++k) want.push_back("Library " + std::to_string(k) + " of 6.");
    for (int k = 1; k <= 5; ++k)
        want.push_back("Storing mixture library.\nStoring mixture library " + std::to_string(k) + " of 5.");
    EXPECT_EQ(p.texts, want);

    CRecordingProgress cancel;
    cancel.cancelAt = 8;   // during "Storing mixture library"
    EXPECT_THROW(lib.Build(Library(4, 3), &cancel), CMixtureCancelled);
    EXPECT_EQ(lib.NumLibraries(), 0);
}

// The nearest point the kd-tree finds is the nearest by a brute-force search over the same points.
TEST(MixtureLibrary, NearestEqualsBruteForce)
{
    CMixtureLibrary lib;
    lib.Build(Library(3, 3), nullptr);
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    for (int l = 0; l < lib.NumLibraries(); ++l) {
        const int n = lib.NumPoints(l);
        if (n == 0) continue;
        for (int trial = 0; trial < 20; ++trial) {
            std::valarray<float> q = lib.GetLibraryPoint(l, int(rng() % unsigned(n)));
            for (float& v : q) v += noise(rng);
            double best = std::numeric_limits<double>::max();
            for (int p = 0; p < n; ++p) {
                const std::valarray<float> pt = lib.GetLibraryPoint(l, p);
                double d = 0.0;
                for (int k = 0; k < 30; ++k) {
                    const double e = double(pt[std::size_t(k)]) - double(q[std::size_t(k)]);
                    d += e * e;
                }
                best = std::min(best, d);
            }
            double d2 = -1.0;
            const int idx = lib.Nearest(l, std::begin(q), d2);
            ASSERT_GE(idx, 0);
            EXPECT_NEAR(d2, best, 1e-9 * (1.0 + best)) << l << " " << trial;
        }
    }
}

TEST(MixtureLibrary, FindPeak)
{
    const std::valarray<float> w = {0, 1, 3, 2, 0, 0, 5, 6, 0};
    struct {
        int start;
        bool found;
        int out;
    } cases[] = {{2, true, 2}, {1, true, 2}, {4, true, 2}, {5, true, 7}, {8, true, 7}};
    for (const auto& c : cases) {
        int out = -1;
        EXPECT_EQ(FindPeak(w, c.start, 0.5f, out), c.found) << c.start;
        EXPECT_EQ(out, c.out) << c.start;
    }
    int out = -1;
    EXPECT_FALSE(FindPeak(w, 3, 10.0f, out));
}
