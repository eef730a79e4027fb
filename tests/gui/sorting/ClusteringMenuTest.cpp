// Principal components of event waveforms against numpy's SVD, and the clustering commands run from
// their menu items: the covariance PCA and its cluster dialog on the spikes of a Spike2 recording,
// the quick NIPALS calculation, the trace clustering and the n-trode window.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "app/MainFrame.h"
#include "commands/CommandHost.h"
#include "commands/CommandTable.h"
#include "core/transforms/TransformTestUtil.h"
#include "events/edit/PCANipals.h"
#include "graphs/ClusterColours.h"
#include "graphs/ClusterCtrl.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/IntEdit.h"
#include "kit/SpinButton.h"
#include "kit/TraceEdit.h"
#include "kit/TraceListEdit.h"
#include "numerics/Nipals.h"
#include "platform/UiRequests.h"
#include "sorting/ClusterTraces.h"
#include "sorting/EventWaveformPCA.h"
#include "sorting/NTrodePCA.h"
#include "sorting/PrincipalComponentAnalysis.h"
#include "support/Fixtures.h"
#include "support/KitTestSupport.h"
#include "support/LabelledControl.h"
#include "support/ScriptedReaderQuestions.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"

namespace {

const QStringList kPcaMenu = {"Event analyse", "Shape classification/clustering", "Principal component analysis"};

QStringList PcaItem(const char* name)
{
    QStringList path = kPcaMenu;
    path << QString::fromLatin1(name);
    return path;
}

}   // namespace

// Five events of 6 samples of sin(0.7 t) + 0.05 t (stored as floats, 95 samples); the fifth event is
// 3 samples long and starts at 90, so its waveform has the first event's length and runs past the
// recording's end, where it reads 0. Reference: numpy 1.24 np.linalg.svd of the column-centred
// 6 x 5 table: eigenvalues = S**2, scores = |V|, basis waveforms = |U S| (signs are arbitrary).
TEST(EventWaveformPCA, AgainstNumpySvd)
{
    CMemDoc doc(1, 95, 0.1, [](int, int t) { return float(std::sin(0.7 * t) + 0.05 * t); });
    for (int s : {10, 30, 50, 70}) doc.GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(s, s + 6, 0.0f, 0, 0));
    doc.GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(90, 93, 0.0f, 0, 0));
    const double kEigen[5] = {2.72211120e+01, 5.76449034e+00, 5.82668906e-01, 1.34469949e-03, 0.0};
    const double kScores[5][3] = {{0.24815827, 0.22237202, 0.59165657},
                                  {0.05548729, 0.56819692, 0.3305119},
                                  {0.28313175, 0.16897728, 0.64091594},
                                  {0.18306442, 0.71640045, 0.19636537},
                                  {0.90645599, 0.29312116, 0.30227766}};
    const double kBasis[6][3] = {{0.73826798, 1.4727968, 0.3927476},   {1.42701395, 0.82208315, 0.17113189},
                                 {1.50033212, 0.1563134, 0.38843266},  {0.94123344, 1.01136023, 0.14553351},
                                 {0.03016413, 1.35003777, 0.45474747}, {4.63701163, 0.22283146, 0.14239701}};
    cEventPCAResult r;
    ASSERT_EQ(CalcEventWaveformPCA(doc, 0, 0, 5, 3, false, r), "");
    ASSERT_EQ(r.m_B, 6);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(r.m_Eigen[std::size_t(k)], kEigen[k], 2e-6 * kEigen[0]) << k;
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(std::fabs(r.Score(i, k)), kScores[i][k], 1e-6) << i << "," << k;
    for (int j = 0; j < 6; ++j)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(std::fabs(r.Basis(j, k)), kBasis[j][k], 1e-5) << j << "," << k;
    // All events used: the first three weights are kept in the channel.
    ASSERT_TRUE(doc.GetEventChan(0)->HasExtraValues());
    EXPECT_FLOAT_EQ(doc.GetEventChan(0)->GetExtraValue(4, 0), float(r.Score(4, 0)));
    // The report lists every eigenvalue above 0.001 % of the total and the third anyway.
    const std::string report = FormatEventPCAReport(r);
    EXPECT_EQ(report.rfind("PCs for 5 events were calculated, each with 6 data points\r\n\r\n#PC\tEigenvalue\t", 0),
              0u);
    EXPECT_NE(report.find("\r\n4\t0.001     "), std::string::npos) << report;
    EXPECT_EQ(report.find("\r\n5\t0.000"), std::string::npos) << report;
    // Errors: no trace, too few events.
    EXPECT_EQ(CalcEventWaveformPCA(doc, 0, -1, 5, 3, false, r), kPCANoTraceText);
    EXPECT_EQ(CalcEventWaveformPCA(doc, 1, 0, 5, 3, false, r), kPCANeedTwoEventsText);
}

// Forty events of 8 samples, more events than samples: the components come from the 8 x 8 matrix of
// the centred waveforms. Waveform i, sample j: sin(0.37 j (1 + 0.1 (i mod 5))) (1 + 0.05 i) +
// 0.01 ((7i + 3j) mod 11), stored as floats. Reference: numpy 1.24 np.linalg.eigh of Xc Xc' (Xc the
// 8 x 40 table with each event's mean removed), eigenvalues largest first, weights Xc'u / sqrt(w),
// basis waveforms u sqrt(w) (signs are arbitrary). The eigenvalues past the eighth are 0.
TEST(EventWaveformPCA, ManyEventsAgainstNumpyEigh)
{
    auto f = [](int i, int j) {
        return std::sin(0.37 * j * (1 + (i % 5) * 0.1)) * (1 + 0.05 * i) + 0.01 * ((i * 7 + j * 3) % 11);
    };
    CMemDoc doc(1, 800, 0.1, [&](int, int t) { return float(f(t / 20, t % 20)); });
    for (int i = 0; i < 40; ++i)
        doc.GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(20 * i, 20 * i + 8, 0.0f, 0, 0));
    const double kEigen[7] = {1.8519861237e+02, 2.2913463500e+01, 1.0997835085e-01, 9.1584918991e-02,
                              4.0085371371e-02, 2.4048955969e-02, 1.8659482817e-02};
    const int kEvents[3] = {0, 7, 39};
    const double kWeights[3][3] = {{0.0506413075, 0.1324809738, 0.1468556742},
                                   {0.101698988, 0.0320670445, 0.1291449648},
                                   {0.2803432382, 0.261333504, 0.2517668657}};
    const int kBins[3] = {0, 4, 7};
    const double kBasis[3][3] = {{6.6375621559, 2.5190152578, 0.0358337839},
                                 {5.4129875159, 0.5508154797, 0.0528024155},
                                 {7.4702137676, 1.9926917155, 0.1182618432}};
    cEventPCAResult r;
    ASSERT_EQ(CalcEventWaveformPCA(doc, 0, 0, 40, 3, false, r), "");
    ASSERT_EQ(r.m_Eigen.size(), 40u);
    for (int k = 0; k < 40; ++k) EXPECT_NEAR(r.m_Eigen[std::size_t(k)], k < 7 ? kEigen[k] : 0.0, 1e-9 * kEigen[0]) << k;
    for (int e = 0; e < 3; ++e)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(std::fabs(r.Score(kEvents[e], k)), kWeights[e][k], 1e-7) << kEvents[e] << "," << k;
    for (int b = 0; b < 3; ++b)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(std::fabs(r.Basis(kBins[b], k)), kBasis[b][k], 1e-6) << kBins[b] << "," << k;
    // Components past the eighth have eigenvalue 0: their weights are 0.
    cEventPCAResult ten;
    ASSERT_EQ(CalcEventWaveformPCA(doc, 0, 0, 40, 10, false, ten), "");
    for (int i = 0; i < 40; ++i) EXPECT_EQ(ten.Score(i, 9), 0.0) << i;
}

class ClusteringMenuTest : public ShellTest {
protected:
    ClusteringMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        m_pQuestions = std::make_unique<CScriptedReaderQuestions>();
    }
    QAction* Item(const QStringList& path)
    {
        m_Shell.Commands().UpdateAll();
        QAction* item = FindMenuItem(m_Shell.MainFrame(), path);
        EXPECT_NE(item, nullptr) << path.join(QLatin1Char('>')).toStdString();
        return item;
    }
    CDataDoc* OpenFixture(const char* name)
    {
        CDocument* doc = m_Shell.OpenDocumentFile(skmtest::FixturesDir() + "/" + name);
        QApplication::processEvents();
        return doc ? doc->AsDataDoc() : nullptr;
    }
    // A native recording of 40 traces of 400 samples: traces 0-19 a sine, 20-39 a ramp, each with a
    // small wave of its own phase.
    CDataDoc* OpenTraces()
    {
        CMemDoc source(40, 400, 0.1, [](int t, int i) {
            return float((t < 20 ? 5.0 * std::sin(0.05 * i) : 0.02 * i) + 0.2 * std::sin(0.3 * i + 0.7 * t * t));
        });
        m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "traces.skmr-dat").string();
        WriteNativeCopy(source, m_Path);
        CDocument* doc = m_Shell.OpenDocumentFile(m_Path);
        QApplication::processEvents();
        return doc ? doc->AsDataDoc() : nullptr;
    }
    // 12 traces of 2,000 samples at 0.1 ms: six sines and six square waves of period 50 ms and
    // amplitude 5,000 uV, each with noise of its own (uniform within +-500 uV, from an integer hash),
    // times scale (1e-6: the same recording in volts).
    CDataDoc* OpenSinesAndSquares(double scale, const char* name)
    {
        CMemDoc source(12, 2000, 0.1, [scale](int t, int i) {
            std::uint32_t h = std::uint32_t(t) * 2654435761u ^ std::uint32_t(i) * 40503u;
            h ^= h >> 15;
            h *= 2246822519u;
            h ^= h >> 13;
            h *= 3266489917u;
            h ^= h >> 16;
            const double wave = t < 6 ? std::sin(2.0 * std::numbers::pi * i / 500.0) : (i / 250) % 2 == 0 ? 1.0 : -1.0;
            return float((5000.0 * wave + (double(h) / 4294967296.0 - 0.5) * 1000.0) * scale);
        });
        m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / name).string();
        WriteNativeCopy(source, m_Path);
        CDocument* doc = m_Shell.OpenDocumentFile(m_Path);
        QApplication::processEvents();
        return doc ? doc->AsDataDoc() : nullptr;
    }
    std::string m_Path;
    // The recording's sample-rate question answered with OK (installed after the program's own).
    std::unique_ptr<CScriptedReaderQuestions> m_pQuestions;
};

TEST_F(ClusteringMenuTest, CovariancePCAOfSpikesThenClusterAndCancel)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = OpenFixture("smr/motor_units.smr");
    ASSERT_NE(doc, nullptr);
    int chan = -1;
    for (int c = 0; c < kMaxEventChans && chan < 0; ++c)
        if (doc->GetNumEvents(c) > 1) chan = c;
    ASSERT_GE(chan, 0);
    const int count = doc->GetNumEvents(chan);
    const std::vector<COLORREF> before = doc->GetEventChan(chan)->GetEventColours();
    QAction* item = Item(PcaItem("Calculate"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    std::string report;
    double eigenSum = 0, sumSquares = 0;
    std::vector<COLORREF> clustered;
    int clusters = 0;
    WhenShown<CPrincipalComponentAnalysis>([&](CPrincipalComponentAnalysis* dlg) {
        dlg->m_pCalculate->click();
        report = dlg->ReportText().toStdString();
        const cEventPCAResult& r = dlg->Result();
        for (double e : r.m_Eigen) eigenSum += e;
        // The eigenvalues share out the waveforms' total centred sum of squares.
        int bins = 0;
        const std::vector<double> w = ReadEventWaveforms(*doc, chan, dlg->m_pTraceEdit->GetTrace(), count, bins);
        for (int i = 0; i < count; ++i) {
            double mean = 0;
            for (int j = 0; j < bins; ++j) mean += w[std::size_t(j * count + i)] / bins;
            for (int j = 0; j < bins; ++j) sumSquares += std::pow(w[std::size_t(j * count + i)] - mean, 2);
        }
        EXPECT_TRUE(dlg->m_pCluster->isEnabled());
        WhenShown<CClusterCtrl>([&](CClusterCtrl* cluster) {
            cluster->TargetEdit()->setText(QStringLiteral("2"));
            cluster->ClusterButton()->click();
            clusters = cluster->m_K;
            clustered = doc->GetEventChan(chan)->GetEventColours();
            cluster->reject();
        });
        dlg->m_pCluster->click();
        dlg->accept();
    });
    item->trigger();
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.rfind(StrFormat("PCs for %d events were calculated, each with ", count), 0), 0u) << report;
    EXPECT_NEAR(eigenSum, sumSquares, 1e-6 * sumSquares);
    EXPECT_TRUE(doc->GetEventChan(chan)->HasExtraValues());
    // Clustering coloured the events; Cancel put back every colour.
    ASSERT_EQ(clusters, 2);
    ASSERT_EQ(clustered.size(), std::size_t(count));
    for (COLORREF c : clustered) EXPECT_TRUE(c == ClusterColours[0] || c == ClusterColours[1]);
    EXPECT_EQ(doc->GetEventChan(chan)->GetEventColours(), before);
}

// "re-scale PCs" unticked: Reconstruct is offered once the components of all events are current, and
// with as many components as events it writes each waveform less its own mean (the DC the unticked
// box leaves out). Four events of 6 samples of 2 + sin(0.7 t) + 0.05 t.
TEST_F(ClusteringMenuTest, ReconstructWithoutTheDCWritesTheCentredWaveforms)
{
    CMemDoc source(1, 95, 0.1, [](int, int t) { return float(2.0 + std::sin(0.7 * t) + 0.05 * t); });
    m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "recon.skmr-dat").string();
    WriteNativeCopy(source, m_Path);
    CDataDoc* doc = m_Shell.OpenDocumentFile(m_Path)->AsDataDoc();
    QApplication::processEvents();
    for (int s : {10, 30, 50, 70}) doc->GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(s, s + 6, 0.0f, 0, 0));
    doc->SetEventChanParent(0, 0);
    QAction* item = Item(PcaItem("Calculate"));
    ASSERT_NE(item, nullptr);
    const std::string out = (std::filesystem::path(m_Dir.path().toStdString()) / "recon.txt").string();
    bool offered = false;
    WhenShown<CPrincipalComponentAnalysis>([&](CPrincipalComponentAnalysis* dlg) {
        dlg->m_pRescale->click();
        dlg->m_pPCsEdit->SetValue(4, true);
        dlg->m_pCalculate->click();
        offered = dlg->m_pReconstruct->isEnabled();
        m_Host->fileChoices.push_back({out});
        dlg->m_pReconstruct->click();
        dlg->accept();
    });
    item->trigger();
    EXPECT_TRUE(offered);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Reconstructed event waveforms (in rows)\r");   // text lines end CR LF
    std::getline(in, line);                                         // the bin numbers
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(std::getline(in, line)) << i;
        std::istringstream row(line);
        int number = 0;
        row >> number;
        EXPECT_EQ(number, i + 1);
        std::vector<float> wave(6);
        doc->ReadSamples(0, 10 + 20 * i, 6, wave.data());
        double mean = 0;
        for (float v : wave) mean += v / 6.0;
        for (int j = 0; j < 6; ++j) {
            double v = 0;
            row >> v;
            EXPECT_NEAR(v, wave[std::size_t(j)] - mean, 1.5e-3) << i << "," << j;
        }
    }
}

TEST_F(ClusteringMenuTest, QuickCalculateStoresWeights)
{
    CMemDoc source(1, 2000, 0.1, [](int, int i) { return float(std::sin(0.2 * i) * (1 + (i / 200) % 3)); });
    m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "quick.skmr-dat").string();
    WriteNativeCopy(source, m_Path);
    CDataDoc* doc = m_Shell.OpenDocumentFile(m_Path)->AsDataDoc();
    QApplication::processEvents();
    for (int k = 0; k < 8; ++k)
        doc->GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(100 + 200 * k, 120 + 200 * k, 0.0f, 0, 0));
    doc->SetEventChanParent(0, 0);
    QAction* item = Item(PcaItem("Quick calculate"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    WhenShown<CPCANipals>([](CPCANipals* dlg) { static_cast<QDialog*>(dlg)->accept(); });
    item->trigger();
    ASSERT_TRUE(doc->GetEventChan(0)->HasExtraValues());
    float spread = 0;
    for (int i = 0; i < 8; ++i) spread += std::fabs(doc->GetEventChan(0)->GetExtraValue(i, 0));
    EXPECT_GT(spread, 0.0f);
}

// An event whose waveform runs past the recording's end reads 0 there, as the dialog's note says,
// instead of turning every event's weights into NaN. Seven events of 20 samples and one starting 10
// samples before the end. Reference: numpy 1.24 np.linalg.svd of the column-centred 8 x 20 table
// (float32 samples, zeros past the end): |PC 1 weights| = |U S|[:, 0].
TEST_F(ClusteringMenuTest, QuickCalculateReadsPastTheEndAsZero)
{
    CMemDoc source(1, 2000, 0.1, [](int, int i) { return float(std::sin(0.2 * i) * (1 + (i / 200) % 3)); });
    m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "end.skmr-dat").string();
    WriteNativeCopy(source, m_Path);
    CDataDoc* doc = m_Shell.OpenDocumentFile(m_Path)->AsDataDoc();
    QApplication::processEvents();
    for (int k = 0; k < 7; ++k)
        doc->GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(100 + 270 * k, 120 + 270 * k, 0.0f, 0, 0));
    doc->GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(1990, 2010, 0.0f, 0, 0));
    doc->SetEventChanParent(0, 0);
    QAction* item = Item(PcaItem("Quick calculate"));
    ASSERT_NE(item, nullptr);
    WhenShown<CPCANipals>([](CPCANipals* dlg) { static_cast<QDialog*>(dlg)->accept(); });
    item->trigger();
    ASSERT_TRUE(doc->GetEventChan(0)->HasExtraValues());
    const double kPc1[8] = {4.582011, 4.554632, 2.41846, 2.589646, 6.306913, 7.922398, 8.290616, 1.639647};
    // Within the dialog's tolerance: the last pass moved the weights by at most sqrt(0.001) in all.
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(std::fabs(doc->GetEventChan(0)->GetExtraValue(i, 0)), kPc1[i], 0.05) << i;
}

namespace {

QCheckBox* CheckNamed(QWidget* dlg, const QString& text)
{
    for (QCheckBox* c : dlg->findChildren<QCheckBox*>())
        if (c->text() == text) return c;
    return nullptr;
}

}   // namespace

// The NIPALS settings: the event channel is chosen in the dialog, which shows its parent trace and
// event count; the number of components is offered only for the copy, within 3 to 50, and more of
// them than events is lowered to the event count and the dialog closes.
TEST_F(ClusteringMenuTest, QuickCalculateDialogFollowsItsChannel)
{
    CMemDoc source(1, 2000, 0.1, [](int, int i) { return float(std::sin(0.2 * i) * (1 + (i / 200) % 3)); });
    m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "nipals.skmr-dat").string();
    WriteNativeCopy(source, m_Path);
    CDataDoc* doc = m_Shell.OpenDocumentFile(m_Path)->AsDataDoc();
    QApplication::processEvents();
    // a: 8 events of trace 1; b: 4 events without a parent trace; c: 3 events of trace 1.
    for (int k = 0; k < 8; ++k)
        doc->GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(100 + 200 * k, 120 + 200 * k, 0.0f, 0, 0));
    for (int k = 0; k < 4; ++k)
        doc->GetEventChan(1)->AddEvent(std::make_unique<CEventSK>(150 + 200 * k, 170 + 200 * k, 0.0f, 0, 0));
    for (int k = 0; k < 3; ++k)
        doc->GetEventChan(2)->AddEvent(std::make_unique<CEventSK>(130 + 200 * k, 150 + 200 * k, 0.0f, 0, 0));
    doc->SetEventChanParent(0, 0);
    doc->SetEventChanParent(2, 0);
    QAction* item = Item(PcaItem("Quick calculate"));
    ASSERT_NE(item, nullptr);
    bool closed = false;
    WhenShown<CPCANipals>([&](CPCANipals* dlg) {
        auto finish = [&] {
            closed = !dlg->isVisible();
            if (dlg->isVisible()) static_cast<QDialog*>(dlg)->reject();
        };
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Principal Component Analysis (NIPALS)"));
        auto* chan = qobject_cast<CEventChanEdit*>(ControlBeside(dlg, QStringLiteral("Event ID")));
        auto* parent = qobject_cast<QLineEdit*>(ControlBeside(dlg, QStringLiteral("Parent trace ID")));
        auto* count = qobject_cast<QLineEdit*>(ControlBeside(dlg, QStringLiteral("Event count")));
        auto* tolerance = qobject_cast<QLineEdit*>(ControlBeside(dlg, QStringLiteral("Convergence tolerance")));
        auto* pcs = qobject_cast<QLineEdit*>(ControlBeside(dlg, QStringLiteral("Number PCs")));
        QCheckBox* autoscale = CheckNamed(dlg, QStringLiteral("Autoscale"));
        QCheckBox* copy = CheckNamed(dlg, QStringLiteral("Copy selected PC wts"));
        if (!chan || !parent || !count || !tolerance || !pcs || !autoscale || !copy || !chan->GetSpin()) {
            ADD_FAILURE() << "controls missing: " << !chan << !parent << !count << !tolerance << !pcs << !autoscale
                          << !copy;
            return finish();
        }
        const std::pair<QWidget*, const char*> tips[] = {
            {chan, "Enter ID a-z (or 1-999 if Option selected) of event channel with which to operate."},
            {chan->GetSpin(), "Adjust ID of event channel with which to operate."},
            {parent, "ID of parent trace of event."},
            {count, "Shows number of events in selected channel."},
            {tolerance, "Enter convergence criterion. Small numbers give greater accuracy."},
            {pcs, "Enter number of PCs to be calculated."},
            {copy, "Calculate selected number of PC weights and place on clipboard. Store 1st 3 in event channel."},
            {dlg->m_pOkButton, "Calculate weights of 1st 3 principal components and store in event channel."}};
        for (const auto& [w, tip] : tips) EXPECT_EQ(w->toolTip(), QString::fromLatin1(tip));
        EXPECT_EQ(chan->text(), QStringLiteral("a"));
        EXPECT_EQ(parent->text(), QStringLiteral("1"));
        EXPECT_EQ(count->text(), QStringLiteral("8"));
        EXPECT_TRUE(parent->isReadOnly() && count->isReadOnly());
        EXPECT_EQ(tolerance->text().toDouble(), 0.001);
        EXPECT_EQ(pcs->text(), QStringLiteral("3"));
        // The number of components is greyed while the copy is off.
        EXPECT_FALSE(copy->isChecked());
        EXPECT_FALSE(pcs->isEnabled());
        copy->click();
        EXPECT_TRUE(pcs->isEnabled());
        copy->click();
        EXPECT_FALSE(pcs->isEnabled());
        // Another channel: its parent trace (0: none) and count; each refusal keeps the dialog.
        const struct {
            int chan;
            const char* parent;
            const char* count;
            const char* message;
        } refused[] = {{1, "0", "4", kPCANeedTraceText}, {2, "1", "3", kPCATooFewEventsText}};
        for (const auto& r : refused) {
            chan->SetChan(r.chan, true);
            Pump();
            EXPECT_EQ(parent->text(), QString::fromLatin1(r.parent)) << r.chan;
            EXPECT_EQ(count->text(), QString::fromLatin1(r.count)) << r.chan;
            dlg->m_pOkButton->click();
            EXPECT_TRUE(dlg->isVisible()) << r.chan;
            EXPECT_EQ(m_Host->LastMessage(), r.message) << r.chan;
        }
        chan->SetChan(0, true);
        Pump();
        EXPECT_EQ(count->text(), QStringLiteral("8"));
        copy->click();
        for (const char* outside : {"2", "51"}) {
            QString said;
            WhenShown<QMessageBox>([&](QMessageBox* box) {
                said = box->text();
                box->accept();
            });
            pcs->setText(QString::fromLatin1(outside));
            dlg->m_pOkButton->click();
            EXPECT_TRUE(dlg->isVisible()) << outside;
            EXPECT_EQ(said, QStringLiteral("Please enter an integer between 3 and 50.")) << outside;
        }
        // Ten components of 8 events: lowered to 8 with the notice, and the dialog closes.
        pcs->setText(QStringLiteral("10"));
        dlg->m_pOkButton->click();
        EXPECT_EQ(m_Host->LastMessage(), kPCATooManyComponentsText);
        finish();
    });
    item->trigger();
    EXPECT_TRUE(closed);
    ASSERT_TRUE(doc->GetEventChan(0)->HasExtraValues());
    // The copy: a header, then one line of 8 weights per event.
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], QStringLiteral("Weighting coefficients"));
    EXPECT_EQ(lines[1].split(QLatin1Char('\t'), Qt::SkipEmptyParts).size(), 8);
}

TEST_F(ClusteringMenuTest, ClusterTracesColoursAndCancelRestores)
{
    CDataDoc* doc = OpenTraces();
    ASSERT_NE(doc, nullptr);
    std::vector<COLORREF> before;
    for (int t = 0; t < 40; ++t) before.push_back(doc->GetTraceColour(t));
    QAction* item = Item({"Analyse", "Cluster traces"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    int points = 0, k = 0;
    std::vector<COLORREF> during;
    WhenShown<CClusterTraces>([&](CClusterTraces* dlg) {
        dlg->m_pCalculate->click();
        points = dlg->GetNumPoints();
        dlg->m_pDims[2]->setChecked(true);   // "X, Y": two columns
        WhenShown<CClusterCtrl>([&](CClusterCtrl* cluster) {
            EXPECT_EQ(cluster->GetNumDims(), 2);
            cluster->TargetEdit()->setText(QStringLiteral("2"));
            cluster->ClusterButton()->click();
            cluster->accept();
        });
        dlg->ClusterButton()->click();
        k = dlg->GetClusterCount();
        for (int t = 0; t < 40; ++t) during.push_back(doc->GetTraceColour(t));
        dlg->reject();
    });
    item->trigger();
    EXPECT_EQ(points, 40);
    ASSERT_EQ(k, 2);
    // The sines and the ramps end in different clusters.
    for (int t = 1; t < 20; ++t) EXPECT_EQ(during[std::size_t(t)], during[0]) << t;
    for (int t = 21; t < 40; ++t) EXPECT_EQ(during[std::size_t(t)], during[20]) << t;
    EXPECT_NE(during[0], during[20]);
    for (int t = 0; t < 40; ++t) EXPECT_EQ(doc->GetTraceColour(t), before[std::size_t(t)]) << t;
}

// The window's Close (with "Write avg traces on OK" ticked, as it starts) closes it as Cancel does:
// no averaging dialog follows and the colours set by clustering go back.
TEST_F(ClusteringMenuTest, ClusterTracesCloseDoesNotActAsOK)
{
    CDataDoc* doc = OpenTraces();
    ASSERT_NE(doc, nullptr);
    const COLORREF before = doc->GetTraceColour(0);
    QAction* item = Item({"Analyse", "Cluster traces"});
    ASSERT_NE(item, nullptr);
    // Any other modal window after the cluster window is noted and closed.
    QStringList others;
    QTimer guard;
    guard.setInterval(10);
    QObject::connect(&guard, &QTimer::timeout, [&others] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || qobject_cast<CClusterTraces*>(w)) return;
        others << w->windowTitle();
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    });
    bool ticked = false;
    WhenShown<CClusterTraces>([&](CClusterTraces* dlg) {
        dlg->m_pCalculate->click();
        ticked = dlg->findChild<QCheckBox*>() && dlg->AverageOnOK();
        doc->SetTraceColour(0, RGB(1, 2, 3));   // as a clustering would colour it
        auto* close = dlg->findChild<QPushButton*>(QStringLiteral("close"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->text(), QStringLiteral("Close"));
        guard.start();
        close->click();
    });
    item->trigger();
    QApplication::processEvents();
    guard.stop();
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(others.isEmpty()) << others.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(doc->GetTraceColour(0), before);
}

// "test": a trace line with the point count, and the scatter graph's points (PC 1 to 3 of each
// trace) as text on the clipboard.
TEST_F(ClusteringMenuTest, ClusterTracesTestCopiesTheScatterData)
{
    CDataDoc* doc = OpenTraces();
    ASSERT_NE(doc, nullptr);
    QAction* item = Item({"Analyse", "Cluster traces"});
    ASSERT_NE(item, nullptr);
    QString text;
    std::vector<float> pc1;
    WhenShown<CClusterTraces>([&](CClusterTraces* dlg) {
        dlg->m_pCalculate->click();
        ASSERT_EQ(dlg->m_DataSets.size(), 3u);
        pc1.assign(dlg->m_DataSets[0], dlg->m_DataSets[0] + dlg->GetNumPoints());
        QApplication::clipboard()->clear();
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("test")) b->click();
        text = QApplication::clipboard()->text();
        dlg->reject();
    });
    item->trigger();
    ASSERT_EQ(pc1.size(), 40u);
    EXPECT_NE(std::find(m_Host->traces.begin(), m_Host->traces.end(),
                        "CClusterTraces::OnBnClickedTest(); point count = 40\n"),
              m_Host->traces.end());
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 41);   // the header and one row per trace
    EXPECT_EQ(lines[0], QStringLiteral("X\tY\tZ"));
    for (int t : {0, 19, 39})
        EXPECT_NEAR(lines[t + 1].section(QLatin1Char('\t'), 0, 0).toDouble(), pc1[std::size_t(t)], 1e-6) << t;
}

TEST_F(ClusteringMenuTest, ClusterTracesRefusals)
{
    CDataDoc* doc = OpenTraces();
    ASSERT_NE(doc, nullptr);
    QAction* item = Item({"Analyse", "Cluster traces"});
    ASSERT_NE(item, nullptr);
    QStringList texts;
    WhenShown<CClusterTraces>([&](CClusterTraces* dlg) {
        CMessageCatcher catcher;
        dlg->m_pTraceList->SetText(QStringLiteral("1-2"));
        dlg->m_pCalculate->click();   // 2 traces, 3 PCs
        catcher.WaitFor(1);
        dlg->m_pTraceList->SetText(QStringLiteral("1-9"));
        dlg->m_pCalculate->click();
        dlg->ClusterButton()->click();   // 9 points
        catcher.WaitFor(2);
        texts = catcher.texts;
        dlg->reject();
    });
    item->trigger();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QString::fromLatin1(kClusterTracesTooFewText));
    EXPECT_EQ(texts[1], QString::fromLatin1(kClusterNeedsTen));
}

// A window reaching far past the recording (End time 1e308 ms) gives the components of the window up
// to the recording's end, where every trace reads 0, not of one sample; a Start time after the end
// is refused aloud.
TEST_F(ClusteringMenuTest, ClusterTracesWindowPastTheEnd)
{
    CDataDoc* doc = OpenTraces();   // 400 samples at 0.1 ms
    ASSERT_NE(doc, nullptr);
    QAction* item = Item({"Analyse", "Cluster traces"});
    ASSERT_NE(item, nullptr);
    std::vector<std::vector<float>> pc1;
    QStringList texts;
    WhenShown<CClusterTraces>([&](CClusterTraces* dlg) {
        for (const char* end : {"40", "1e308"}) {
            dlg->m_pStartEdit->setText(QStringLiteral("10"));
            dlg->m_pEndEdit->setText(QString::fromLatin1(end));
            dlg->m_pCalculate->click();
            pc1.emplace_back(dlg->m_DataSets[0], dlg->m_DataSets[0] + dlg->GetNumPoints());
        }
        CMessageCatcher catcher;
        dlg->m_pStartEdit->setText(QStringLiteral("1e307"));
        dlg->m_pCalculate->click();
        catcher.WaitFor(1);
        texts = catcher.texts;
        dlg->reject();
    });
    item->trigger();
    ASSERT_EQ(pc1.size(), 2u);
    ASSERT_EQ(pc1[0].size(), 40u);
    EXPECT_EQ(pc1[1], pc1[0]);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0], QString::fromLatin1(kClusterTracesStartPastEndText));
}

// Calculate on traces 1-9 of the sines and squares over 10-100 ms (900 samples), with the
// convergence tolerance as the dialog offers it (0.001, relative: the scores move by at most a
// thousandth of their length in the last pass), in microvolts and in volts: no question about
// iterations; PC 1 as numpy's within that tolerance and the same in either unit; PCs 2 and 3 holding
// their share of the variance. Reference: numpy 1.24 np.linalg.svd of the column-centred 9 x 900
// table (float32 samples taken to float64): scores = U S (signs arbitrary), variance of PC k = S[k]**2.
TEST_F(ClusteringMenuTest, ClusterTracesComponentsInMicrovoltsAndVolts)
{
    const double kPc1[9] = {23843.4, 23378.2, 23552.4, 23353.9, 23752.8, 23573, 47444.8, 47000.3, 47008.5};
    const double kVariance[3] = {1.0004882414e+10, 8.5530068094e+07, 8.2967807050e+07};
    int asked = 0;
    CUiRequestScope scope;
    scope.Handle<numerics::cNipalsContinueQuestion>([&asked](numerics::cNipalsContinueQuestion&) {
        ++asked;
        return false;
    });
    std::vector<std::vector<double>> pc1s;   // PC 1 in microvolts, of each unit
    for (const auto& [scale, name] : {std::pair{1.0, "microvolts.skmr-dat"}, std::pair{1e-6, "volts.skmr-dat"}}) {
        SCOPED_TRACE(name);
        asked = 0;
        CDataDoc* doc = OpenSinesAndSquares(scale, name);
        ASSERT_NE(doc, nullptr);
        QAction* item = Item({"Analyse", "Cluster traces"});
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        std::vector<std::vector<double>> pcs;
        WhenShown<CClusterTraces>([&](CClusterTraces* dlg) {
            dlg->m_pTraceList->SetText(QStringLiteral("1-9"));
            dlg->m_pStartEdit->setText(QStringLiteral("10"));
            dlg->m_pEndEdit->setText(QStringLiteral("100"));
            EXPECT_EQ(dlg->m_pTolEdit->text().toDouble(), 0.001);
            dlg->m_pCalculate->click();
            for (std::size_t k = 0; k < dlg->m_DataSets.size(); ++k)
                pcs.emplace_back(dlg->m_DataSets[k], dlg->m_DataSets[k] + dlg->GetNumPoints());
            dlg->reject();
        });
        item->trigger();
        EXPECT_EQ(asked, 0);
        ASSERT_EQ(pcs.size(), 3u);
        ASSERT_EQ(pcs[0].size(), 9u);
        for (double& v : pcs[0]) v /= scale;
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(std::fabs(pcs[0][std::size_t(i)]), kPc1[i], 1e-3 * std::sqrt(kVariance[0])) << i;
        pc1s.push_back(pcs[0]);
        for (int k = 0; k < 3; ++k) {
            double sum = 0;
            for (double v : pcs[std::size_t(k)]) sum += k == 0 ? v * v : (v / scale) * (v / scale);
            EXPECT_NEAR(sum, kVariance[k], 1e-3 * kVariance[k]) << "PC " << k + 1;
        }
        m_Shell.CloseAllDocuments();
        QApplication::processEvents();
    }
    ASSERT_EQ(pc1s.size(), 2u);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(pc1s[1][std::size_t(i)], pc1s[0][std::size_t(i)], 1e-4 * kPc1[6]) << i;
}

TEST_F(ClusteringMenuTest, NTrodeRowWidthClusterAndUncluster)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = OpenFixture("smr/motor_units.smr");
    ASSERT_NE(doc, nullptr);
    QAction* item = Item(PcaItem("N-trode"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    QApplication::processEvents();
    auto* w = qobject_cast<CNTrodePCA*>(m_Shell.Commands().Host().OwnedWindow(kNTrodePCA));
    ASSERT_NE(w, nullptr);
    const int chan = w->GetChan1();
    const int count = doc->GetNumEvents(chan);
    ASSERT_GT(count, 10);
    const int bins = doc->GetEventDuration(chan, 0);
    // Traces 1 and 3: two waveforms of the first event's length per event.
    w->m_pTracesEdit->setText(QStringLiteral("1,3"));
    w->OnBnClickedCalculate();
    EXPECT_EQ(w->ValuesPerEvent(), 2 * bins);
    EXPECT_EQ(w->GetNumPCsCalculated(), 3);
    EXPECT_EQ(w->GetNumPoints(), count);
    const std::string weights = w->FormatWeights();
    EXPECT_EQ(weights.rfind("#ID\tPC 1 wt\tPC 2 wt\tPC 3 wt\t#clust\r\n0\t", 0), 0u) << weights.substr(0, 80);
    // "% var" on all of them (fewer than 400).
    const std::string var = w->VarianceText();
    EXPECT_EQ(
        var.rfind(StrFormat("PCs for %d events were calculated, each with %d data points\r\n", count, 2 * bins), 0), 0u)
        << var;
    // Cluster through the base's button into two clusters; the events take the colours.
    WhenShown<CClusterCtrl>([](CClusterCtrl* cluster) {
        cluster->TargetEdit()->setText(QStringLiteral("2"));
        cluster->ClusterButton()->click();
        cluster->accept();
    });
    w->ClusterButton()->click();
    std::vector<COLORREF> colours = doc->GetEventChan(chan)->GetEventColours();
    for (COLORREF c : colours) EXPECT_TRUE(c == ClusterColours[0] || c == ClusterColours[1]);
    EXPECT_EQ(w->GetNumPCsCalculated(), 3);   // recolouring kept the PCs
    w->OnBnClickedUncluster();
    for (COLORREF c : doc->GetEventChan(chan)->GetEventColours()) EXPECT_EQ(c, COLORREF(0));
    w->close();
}
