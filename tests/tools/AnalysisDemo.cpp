// skm-analysis-demo: shows one analysis window filled with data, for looking at the drawing
// (screenshots under Xvfb). A test utility, not installed.
//   skm-analysis-demo sweeps            a sweep chart of 20 superimposed sweeps with time and level cursors
//   skm-analysis-demo phase FILE [T MS] the phase plane of the first T ms (default 60) of a recording,
//                                       shown in a trace view beside it
//   skm-analysis-demo matrix            a colour matrix with a diagonal band
//   skm-analysis-demo density           the density plot of 200 noisy sweeps
//   skm-analysis-demo raster2d FILE     the 2-D intensity raster of 60 noisy sweeps, FILE in the main view
//   skm-analysis-demo genhist           the histogram of 2,000 outside numbers with its circular plot
//   skm-analysis-demo robustfit [smooth] the robust fit of 200 pasted points with outliers (polynomial,
//                                       or with "smooth" the LOWESS line)
//   skm-analysis-demo spikeshape FILE [ID] the spike-shape dialog on spike ID (default 1) of the first
//                                       event channel with events, analysed, FILE in the main view
//   skm-analysis-demo scope FILE [DUR START [avg|T]]  the event-triggered scope view over the first
//                                       event channel of a recording (sweep duration and start in
//                                       ms), shown beside its trace view; "avg" adds the average, a
//                                       trace number T opens the 2-D raster of trace T and the density
//                                       plot
//   skm-analysis-demo scopes FILE       the small scope windows side by side over FILE's trace view: the
//                                       embedded scope (spike sweeps, cursors, two bands), the miniature
//                                       scope, the event-triggered sweep window (events every 100 ms in
//                                       channel 1 when it has none), the trace clone and the
//                                       superimposed traces
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "doc/DataDoc.h"
#include "doc/EventSK.h"
#include "fitting/GeneralHist.h"
#include "fitting/RobustFitGen.h"
#include "formats/FormatRegistry.h"
#include "graphs/ChartWnd.h"
#include "graphs/ColourMatrix.h"
#include "graphs/HeatPlot.h"
#include "graphs/PhasePlane.h"
#include "graphs/SweepSource.h"
#include "graphs/TwoDRaster.h"
#include "kit/NumericEditWithSpin.h"
#include "registry/CoreRegistry.h"
#include "scopes/DrawStack.h"
#include "scopes/Scope.h"
#include "scopes/ScopeWnd.h"
#include "scopes/SimpleScope.h"
#include "scopes/TraceViewClone.h"
#include "scopes/TraceViewSuper.h"
#include "sorting/SpikeShapeAnal.h"
#include "view/Skelmora.h"

namespace {

// Sweeps held in memory and offered as a single trace 0. The raster2d and density branches fill
// the list before they build a plot on it. The time axis is fixed to start 2 ms before the trigger
// and does not follow from the data.
class CDemoSweeps : public ISweepSource {
public:
    std::vector<std::vector<float>> sweeps;
    CSkelmora* view = nullptr;
    CDataDoc* doc = nullptr;
    bool HasSweeps() const override { return !sweeps.empty(); }
    CSkelmora* SweepMainView() const override { return view; }
    CDataDoc* SweepDocument() const override { return doc; }
    int NumSweeps() const override { return int(sweeps.size()); }
    // The first sweep's length stands for all of them, so every sweep added must have that same
    // length. The check for an empty list keeps sweeps[0] from being read when there is none.
    int SamplesPerSweep() const override { return sweeps.empty() ? 0 : int(sweeps[0].size()); }
    bool HasSweepTrace(int trace) const override { return trace == 0; }
    // The pointer leads into the stored vector, so it holds only while that sweep is neither
    // resized nor destroyed. The trace number is ignored because only trace 0 exists.
    const float* SweepSamples(int s, int) const override { return sweeps[std::size_t(s)].data(); }
    float SweepDurationMs() const override { return 10.0f; }
    float SweepOffsetMs() const override { return -2.0f; }
    int SweepEventId(int s) const override { return s + 1; }
    int TriggerChan() const override { return 0; }
    std::pair<double, double> TraceAxisRange(int) const override { return {3.0, -3.0}; }
};

// A spike-like sweep: a fast rise, a slower fall and an undershoot, at time t (ms) of a sweep.
float SpikeShape(float t, float amp)
{
    // Before its start the sweep is flat; without this the exponentials would grow steeply for
    // negative times.
    if (t < 0.0f) return 0.0f;
    // The difference of the two exponentials is zero at t = 0 and largest near 0.28 ms, where it
    // is about 0.47; the factor 2.2 brings that to roughly amp. The Gaussian term is centred on
    // 2.5 ms, where the result is about -0.27 amp.
    return amp * (std::exp(-t / 0.6f) - std::exp(-t / 0.15f)) * 2.2f - 0.3f * amp * std::exp(-(t - 2.5f) * (t - 2.5f));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString what = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("sweeps");
    // The fixed seed gives the same data in each run of a build, so screenshots can be compared.
    std::mt19937 rng(21);
    std::normal_distribution<float> noise(0.0f, 0.08f);

    if (what == QLatin1String("phase")) {
        if (argc < 3) {
            std::fprintf(stderr, "usage: skm-analysis-demo phase FILE [MS]\n");
            return 2;
        }
        RegisterCoreClasses();
        // Static storage lets the timer's lambda use the document without a capture, and keeps the
        // document alive for the view that refers to it.
        static std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(argv[2]);
        if (!doc) {
            std::fprintf(stderr, "cannot open %s\n", argv[2]);
            return 1;
        }
        // A length that is not a number is read by atof as 0, not as the default of 60.
        const double ms = argc > 3 ? std::atof(argv[3]) : 60.0;
        auto* view = new CSkelmora(*doc);
        view->OnInitialUpdate();
        view->resize(700, 300);
        view->show();
        view->OnActivateView(true);
        // The time window is set before the timer opens the dialog, so the phase plane starts from
        // the stretch asked for.
        view->SetTimeWindow({0.0, ms});
        std::printf("view %.3f .. %.3f ms, %d samples\n", view->GetStartTime(), view->GetEndTime(),
                    doc->TimeToSample(view->GetEndTime() - view->GetStartTime()));
        // Output sent to a pipe or file is buffered, and the event loop below may run for long, so
        // the line is pushed out now.
        std::fflush(stdout);
        // DoModal blocks until the dialog closes, so it is started from a timer once the event
        // loop runs and the trace view has had time to appear. The view is still open afterwards
        // and would keep the loop going, hence the explicit quit.
        QTimer::singleShot(300, [] {
            CPhasePlane dlg;
            dlg.SetDocument(doc.get());
            dlg.resize(760, 560);
            dlg.DoModal();
            QApplication::quit();
        });
        return app.exec();
    }

    if (what == QLatin1String("scope")) {
        if (argc < 3) {
            std::fprintf(stderr, "usage: skm-analysis-demo scope FILE [DUR START [avg|T]]\n");
            return 2;
        }
        RegisterCoreClasses();
        static std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(argv[2]);
        if (!doc) {
            std::fprintf(stderr, "cannot open %s\n", argv[2]);
            return 1;
        }
        auto* view = new CSkelmora(*doc);
        view->OnInitialUpdate();
        view->resize(700, 300);
        view->show();
        view->OnActivateView(true);
        auto* scope = new CDrawStack;
        scope->resize(1000, 620);
        // The duration is used only when a start is given too; with DUR alone both keep the
        // scope's own values.
        if (argc > 4) {
            scope->m_SweepDur = float(std::atof(argv[3]));
            scope->m_StartReTrig = float(std::atof(argv[4]));
        }
        // The fifth argument has two meanings. "avg" leaves companions false and turns the average
        // on; "2" makes companions true, leaves the average off and later selects trace 2. Without
        // it both stay off.
        const bool companions = argc > 5 && QString::fromLatin1(argv[5]) != QLatin1String("avg");
        scope->m_bAverage = argc > 5 && !companions ? 1 : 0;
        // The standard deviation and the raw sweeps are switched together with the average, so all
        // three are 1 or all three are 0.
        scope->m_bShowSD = scope->m_bShowRaw = scope->m_bAverage;
        scope->show();
        if (companions) {
            // Each companion window is opened by its command first and only then fetched from the
            // scope to be set up and moved.
            scope->On2DRaster();
            scope->Raster()->SetTrace(std::atoi(argv[5]));
            scope->Raster()->move(40, 40);
            scope->OnHeatPlot();
            scope->HeatPlot()->move(700, 360);
        }
        std::printf("chan %d: %d sweeps of %d samples\n", scope->TriggerChan(), scope->NumSweeps(),
                    scope->SamplesPerSweep());
        std::fflush(stdout);
        return app.exec();
    }

    if (what == QLatin1String("spikeshape") && argc > 2) {
        RegisterCoreClasses();
        static std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(argv[2]);
        if (!doc) {
            std::fprintf(stderr, "cannot open %s\n", argv[2]);
            return 1;
        }
        // Static for the same reason as the document: the lambda below captures nothing.
        static const int spike = argc > 3 ? std::atoi(argv[3]) : 1;
        auto* view = new CSkelmora(*doc);
        view->OnInitialUpdate();
        view->resize(700, 300);
        view->show();
        view->OnActivateView(true);
        // Two timers are nested because DoModal does not return while the dialog is open. The
        // outer one opens the dialog inside the running event loop; the inner one, set beforehand,
        // fires in the dialog's own loop and works its controls.
        QTimer::singleShot(300, [] {
            CSpikeShapeAnal dlg;
            // Passing the dialog as context drops the call if the dialog is destroyed within the
            // 300 ms, so the captured reference cannot be used after its end.
            QTimer::singleShot(300, &dlg, [&dlg] {
                dlg.SpikeIdEdit()->SetIntValue(spike, false);
                dlg.OnBnClickedAnalyse();
                std::printf("peak %s threshold %s\n", qPrintable(dlg.ReadoutText(CSpikeShapeAnal::kPeakOut)),
                            qPrintable(dlg.ReadoutText(CSpikeShapeAnal::kThresholdOut)));
                std::fflush(stdout);
            });
            dlg.DoModal();
            QApplication::quit();
        });
        return app.exec();
    }

    // Only the sweeps and matrix branches put their widget into this window and go on to show it
    // at the end. The others below open windows of their own and return from within the branch.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Analysis: ") + what);
    auto* layout = new QHBoxLayout(&window);
    // The matrix and the sweeps are handed to the plots by address, so they are static and outlast
    // the widgets.
    static CSharedFloatMatrix mat;
    static CDemoSweeps sweeps;
    if (what == QLatin1String("sweeps")) {
        auto* chart = new CChartWnd(&window);
        chart->SetSampleInterval(0.05f);
        chart->SetSweepDur(8.0f, false);
        chart->SetStartTime(-2.0f, false);
        chart->SetNumSweeps(2);
        // The number of points is read back after the interval and duration are set, so the
        // matrices get exactly the width the chart works with.
        const int n = chart->GetNumPoints();
        // Each matrix holds one trace: a row per sweep and a column per sample.
        CSharedFloatMatrix a(20, std::uint32_t(n)), b(20, std::uint32_t(n));
        std::normal_distribution<float> jitter(0.0f, 0.1f), amp(1.0f, 0.15f);
        for (std::uint32_t r = 0; r < 20; ++r) {
            // Shift and amplitude are drawn once per sweep, so a whole spike moves and scales
            // together; only the noise is drawn anew for each sample.
            const float j = jitter(rng), g = amp(rng);
            for (int i = 0; i < n; ++i) {
                // Column i lies at -2 + 0.05 i ms, so the unshifted spike begins at column 40.
                const float t = -2.0f + 0.05f * float(i);
                a[r][std::uint32_t(i)] = SpikeShape(t - j, g) + noise(rng);
                b[r][std::uint32_t(i)] = 0.4f * std::sin(t * 1.3f + float(r) * 0.1f) + noise(rng);
            }
        }
        chart->SetAxisRange(0, 1.5, -0.6);
        chart->SetAxisRange(1, 0.8, -0.8);
        chart->SetSweepData(0, a, RGB(0, 0, 200), -1);
        chart->SetSweepData(1, b, RGB(200, 0, 0), -1);
        chart->SetSweepLabel(0, QStringLiteral("mV"));
        chart->SetSweepLabel(1, QStringLiteral("nA"));
        chart->AddTimeCursor(0.3f, RGB(0, 150, 0), 0, 1, true, true);
        chart->AddTimeCursor(0.55f, RGB(0, 150, 0), 2, 1, true, true);
        chart->AddCursor(0.6f, RGB(160, 0, 160), 1, 1, true, true, 0);
        chart->SetMarks({40, 80});
        layout->addWidget(chart);
        window.resize(760, 520);
    } else if (what == QLatin1String("matrix")) {
        mat = CSharedFloatMatrix(40, 40);
        for (std::uint32_t r = 0; r < 40; ++r)
            for (std::uint32_t c = 0; c < 40; ++c) {
                // The indices are unsigned, so they are made signed before subtracting: row 2,
                // column 5 has to give -3, not a value near 4 billion.
                const float d = float(int(r) - int(c));
                // Three parts are added: a band along the diagonal, a ridge along row 25 and noise
                // made positive by fabs. The band is 30 at d = 0 and about 18.2 at d = 3 or -3,
                // the offsets given to the white diagonals below.
                mat[r][c] = 30.0f * std::exp(-d * d / 18.0f) + 8.0f * std::exp(-(float(r) - 25.0f) * (float(r) - 25.0f) / 40.0f) +
                            std::fabs(noise(rng)) * 30.0f;
            }
        auto* m = new CColourMatrix(&window);
        m->SetMatrix(&mat);
        m->AddDiagonal(3, RGB(255, 255, 255));
        m->AddDiagonal(-3, RGB(255, 255, 255));
        m->AddDiagonal(0, RGB(0, 0, 0));
        m->setMinimumSize(480, 480);
        layout->addWidget(m);
        window.resize(520, 520);
    } else if (what == QLatin1String("genhist")) {
        // Two groups of phases round a cycle of 0..1 (as numbers pasted from outside).
        std::normal_distribution<float> a(0.3f, 0.06f), b(0.75f, 0.04f);
        std::string text = "phase\n";
        for (int i = 0; i < 2000; ++i) {
            // i % 3 is zero for one index in three, so 667 of the 2,000 numbers come from the
            // group at 0.75 and 1,333 from the one at 0.3.
            const float v = i % 3 ? a(rng) : b(rng);
            // Numbers outside the cycle are left out, not wrapped round, so the text may hold
            // slightly fewer than 2,000 values.
            if (v > 0.0f && v < 1.0f) text += std::to_string(v) + "\n";
        }
        auto* hist = new CGeneralHist;
        hist->show();
        hist->ReadText(text, QStringLiteral("clipboard"));
        // The circular plot is asked for only after the numbers have been read.
        hist->OnBnClickedCircPlot();
        return app.exec();
    } else if (what == QLatin1String("robustfit")) {
        // A noisy cubic trend with one point in ten far above it, pasted as two columns.
        std::uniform_real_distribution<double> xs(0.0, 10.0);
        std::normal_distribution<double> e(0.0, 0.3);
        QString text = QStringLiteral("time,value\n");
        for (int i = 0; i < 200; ++i) {
            const double x = xs(rng);
            // The trend runs from -6.25 at x = 0 through 2 at x = 5 to 10.25 at x = 10. Every
            // tenth point is raised by 4, over 13 times the noise's standard deviation of 0.3,
            // which makes 20 clear outliers.
            const double y = 0.05 * (x - 5) * (x - 5) * (x - 5) + 0.4 * x + e(rng) + (i % 10 == 0 ? 4.0 : 0.0);
            text += QString::number(x) + QLatin1Char(',') + QString::number(y) + QLatin1Char('\n');
        }
        // The text goes through the real clipboard, replacing what was there, and must be in place
        // before the paste button's handler runs.
        QApplication::clipboard()->setText(text);
        auto* fit = new CRobustFitGen;
        fit->show();
        // The settings are written to the fields first, then passed on by UpdateData(false), and
        // the paste comes last so that the data arrives with the degree, fit type and window
        // already chosen.
        fit->m_nDegree = 3;
        fit->m_nFitType = argc > 2 && QLatin1String(argv[2]) == QLatin1String("smooth") ? 1 : 0;
        fit->m_nHalfWindow = 15;
        fit->UpdateData(false);
        fit->EnableForFitType();
        fit->OnBnClickedPaste();
        return app.exec();
    } else if (what == QLatin1String("scopes")) {
        if (argc < 3) {
            std::fprintf(stderr, "usage: skm-analysis-demo scopes FILE\n");
            return 2;
        }
        RegisterCoreClasses();
        static std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(argv[2]);
        if (!doc) return 1;
        if (doc->GetNumEvents(0) == 0) {
            // With samples 0.1 ms apart the step is 1,000. The lower limit of 1 keeps the loop
            // below moving when a sample lasts longer than 100 ms.
            const int step = std::max(1, doc->TimeToSample(100.0));
            // Starting half a step in puts the events at 500, 1,500, 2,500 and so on in that
            // example, leaving room before the first one for the part of the sweep that precedes
            // its event.
            for (int i = step / 2; i < doc->GetNumSamples(0); i += step)
                doc->EventChans().AddEvent(0, std::make_unique<CEventSK>(i, i, 0.0f, 0, 0xFF0000));
        }
        auto* frame = new QWidget;
        auto* grid = new QGridLayout(frame);
        auto* view = new CSkelmora(*doc, frame);
        view->setMinimumSize(600, 260);
        grid->addWidget(view, 0, 0, 1, 3);
        auto* scope = new CScope(frame);
        auto* simple = new CSimpleScope(frame);
        auto* sweepWnd = new CScopeWnd(frame);
        auto* clone = new CTraceViewClone(frame);
        auto* super = new CTraceViewSuper(frame);
        for (QWidget* w : std::initializer_list<QWidget*>{scope, simple, sweepWnd, clone, super})
            w->setMinimumSize(300, 220);
        grid->addWidget(scope, 1, 0);
        grid->addWidget(simple, 1, 1);
        grid->addWidget(sweepWnd, 1, 2);
        grid->addWidget(clone, 2, 0);
        grid->addWidget(super, 2, 1);
        frame->resize(1300, 960);
        frame->show();
        view->OnInitialUpdate();
        // Handles the pending show and resize events before the windows are given their data.
        QApplication::processEvents();

        // One row per trace with the upper limit first: the spikes reach about 2.1 and fit below
        // 2.5, the sine of height 0.6 fits within 1 and -1.
        CSharedFloatMatrix ranges(2, 2);
        ranges[0][0] = 2.5f;
        ranges[0][1] = -1.0f;
        ranges[1][0] = 1.0f;
        ranges[1][1] = -1.0f;
        scope->SetVerticalAxesPositions(ranges);
        // The generator and the noise are captured by reference, which holds because main stays in
        // app.exec() while the signal can arrive. Each call goes on with the random sequence, so a
        // redraw has new noise.
        const auto drawScope = [scope, &rng, &noise] {
            // A redraw starts from an empty display; otherwise the 12 sweeps would be added to
            // those already there.
            scope->ClearDisplay();
            // A pen of width 0 is cosmetic in Qt: it stays one pixel wide under any scaling.
            const QPen blue(QColor(0, 0, 255), 0), red(QColor(200, 0, 0), 0);
            for (int s = 0; s < 12; ++s) {
                std::vector<float> v(120), w(120);
                for (int i = 0; i < 120; ++i) {
                    const float t = -1.0f + 0.05f * float(i);
                    v[std::size_t(i)] = SpikeShape(t, 1.5f + 0.05f * float(s)) + noise(rng) * 0.5f;
                    w[std::size_t(i)] = 0.6f * std::sin(0.1f * float(i) + 0.2f * float(s));
                }
                scope->DrawSweep(v, 0, &blue);
                scope->DrawSweep(w, 1, &red);
            }
        };
        // The connection serves later requests for data; the direct call after it makes the first
        // drawing.
        QObject::connect(scope, &CScope::NeedData, scope, drawScope);
        drawScope();
        scope->AddCursor(0.25f, 0x00A000, 0, 1, true, true);
        scope->AddCursor(0.6f, 0x0000FF, 2, 1, true, true);

        std::vector<float> curve(150);
        for (int i = 0; i < 150; ++i) curve[std::size_t(i)] = std::cos(0.08f * float(i)) * std::exp(-0.01f * float(i));
        simple->SetData(curve, 1.0f, -1.0f, 0x008000);
        simple->AutoScale();

        // Marks the first two traces, or the only one in a recording with a single trace.
        std::array<bool, CScopeWnd::kMaxTraces> shown{};
        for (int t = 0; t < std::min(2, doc->GetNumTraces()); ++t) shown[std::size_t(t)] = true;
        std::vector<int> events;
        for (int i = 0; i < std::min(20, doc->GetNumEvents(0)); ++i) events.push_back(i);
        sweepWnd->SetView(view);
        // The sweep covers -2 to 8 ms around each event, so the events added above at 100 ms
        // spacing give sweeps that do not overlap.
        sweepWnd->SetSweepStart(-2.0f, false);
        sweepWnd->SetSweepDuration(10.0f, false);
        sweepWnd->AddCursor(0.3f, 0x0000FF, 0, 1, true, true);
        sweepWnd->AddCursor(0.7f, 0x00FF00, 0, 1, true, true);
        // The selection is captured by value, so each reload uses the same traces and events as
        // the first load below.
        QObject::connect(sweepWnd, &CScopeWnd::NeedData, sweepWnd, [=] { sweepWnd->LoadData(shown, 0, events); });
        sweepWnd->LoadData(shown, 0, events);

        clone->SetView(view, 0, 0);
        // The lines are placed relative to the view's axis: with limits of -100 and 100 they fall
        // at 40 and -40, so they are in sight whatever the recording's scale.
        const double lo = view->GetTraceAxisMin(0), hi = view->GetTraceAxisMax(0);
        clone->AddHorzLine(float(lo + 0.7 * (hi - lo)), 0x0000FF, 0, 1, true, true);
        clone->AddHorzLine(float(lo + 0.3 * (hi - lo)), 0xFF0000, 2, 1, true, true);
        clone->AddVertLine(float(0.5 * (view->GetStartTime() + view->GetEndTime())), 0x008000, 0, 1, false, true);
        std::vector<int> all;
        for (int t = 0; t < doc->GetNumTraces(); ++t) all.push_back(t);
        super->SetData(all, 0, 0x0000FF, 0x202020, view);
        super->m_bHighlightOwnColour = false;
        super->ShowCursors(true);
        return app.exec();
    } else if (what == QLatin1String("raster2d")) {
        if (argc < 3) {
            std::fprintf(stderr, "usage: skm-analysis-demo raster2d FILE\n");
            return 2;
        }
        RegisterCoreClasses();
        static std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(argv[2]);
        if (!doc) return 1;
        auto* view = new CSkelmora(*doc);
        view->OnInitialUpdate();
        view->resize(400, 200);
        // The view and document are set before the raster is built on the source. The view is
        // never shown here; it only serves as the source's main view.
        sweeps.view = view;
        sweeps.doc = doc.get();
        for (int s = 0; s < 60; ++s) {
            std::vector<float> v(160);
            for (int i = 0; i < 160; ++i) {
                const float t = -2.0f + 0.05f * float(i);
                // Each sweep starts 0.01 ms later and is 0.01 larger than the one before, so the
                // last is 0.59 ms late with amplitude 1.59 and the spikes form a slanted,
                // brightening band.
                v[std::size_t(i)] = SpikeShape(t - 0.01f * float(s), 1.0f + 0.01f * float(s)) + noise(rng);
            }
            sweeps.sweeps.push_back(std::move(v));
        }
        auto* raster = new C2DRaster(&sweeps);
        raster->resize(640, 480);
        raster->show();
        return app.exec();
    } else {
        // Also reached by a word that no branch above accepts. The source's view and document stay
        // null here.
        std::normal_distribution<float> amp(1.8f, 0.4f), jitter(0.0f, 0.15f);
        for (int s = 0; s < 200; ++s) {
            // 200 samples of 0.05 ms make the 10 ms that the source reports as its sweep duration.
            std::vector<float> v(200);
            const float g = amp(rng), j = jitter(rng);
            for (int i = 0; i < 200; ++i) {
                const float t = -2.0f + 0.05f * float(i);
                v[std::size_t(i)] = SpikeShape(t - j, g) + noise(rng) * 2.0f;
            }
            sweeps.sweeps.push_back(std::move(v));
        }
        auto* plot = new CHeatPlot(&sweeps);
        plot->resize(640, 440);
        plot->show();
        return app.exec();
    }
    window.show();
    return app.exec();
}
