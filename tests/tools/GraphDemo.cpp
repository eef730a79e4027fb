// skm-graph-demo: shows one graph window filled with generated data, for looking at the drawing
// (screenshots under Xvfb). A test utility, not installed.
//   skm-graph-demo hist     a histogram of a two-component mixture with cursors and the fitted curve
//   skm-graph-demo xy       a scatter graph with a trend curve and a selection of points
//   skm-graph-demo raster   a raster of events around stimuli, with a selection
#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <random>
#include <valarray>
#include <vector>

#include "graphs/GraphCopyButton.h"
#include "graphs/HistCursorsCurves.h"
#include "graphs/HistMixtureLikelihood.h"
#include "graphs/RasterPlot.h"
#include "graphs/XYGraph.h"

namespace {

// Delivers one synthetic left-button event through sendEvent, which returns only after the widget
// has handled it. x and y are in the widget's own coordinates, and the global position is derived
// from them.
void Mouse(QWidget* w, QEvent::Type type, int x, int y)
{
    // Qt reports the button that caused an event apart from the buttons held after it: a move has
    // no causing button but the left one held, a release the reverse.
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons bs = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), b, bs, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Draws a selection rectangle from (x0, y0) to (x1, y1) as the user would, from a press the
// window reports.
void DragSelection(CGraph* g, int x0, int y0, int x1, int y1)
{
    // The steps are queued in gesture order and run from the event loop after this function has
    // returned. With g as context object, steps still pending are dropped if the graph is
    // destroyed.
    auto c = QObject::connect(g, &CGraph::GraphLButtonDown, g, [g] { g->SelectRegion(); });
    QTimer::singleShot(0, g, [=] { Mouse(g, QEvent::MouseButtonPress, x0, y0); });
    QTimer::singleShot(0, g, [=] { Mouse(g, QEvent::MouseMove, x1, y1); });
    QTimer::singleShot(0, g, [=] { Mouse(g, QEvent::MouseButtonRelease, x1, y1); });
    // Without this, the press handler would stay connected and a later press by the user would
    // start SelectRegion too.
    QTimer::singleShot(0, g, [=] { QObject::disconnect(c); });
}

// Normal density with unit area; sd must be above zero. At x = mu with sd = 2 it gives 1 / (2 x
// 2.5066), about 0.199.
double NormalPdf(double x, double mu, double sd)
{
    const double z = (x - mu) / sd;
    return std::exp(-0.5 * z * z) / (sd * std::sqrt(2.0 * M_PI));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString what = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("hist");
    QWidget window;
    window.setWindowTitle(QStringLiteral("Graph: ") + what);
    auto* layout = new QVBoxLayout(&window);
    auto* row = new QHBoxLayout;
    auto* copy = new CGraphCopyButton(&window, what == QLatin1String("xy") ? 1227 : 1223);
    row->addStretch();
    row->addWidget(copy);
    // The fixed seed makes repeated runs of one build draw the same data, so screenshots can be
    // compared.
    std::mt19937 rng(20);

    // Static, so that the buffers whose data() pointers go to AddSeriesDouble outlive the window;
    // as plain locals declared after it they would be destroyed first.
    static std::vector<float> values;
    static std::vector<double> xs, ys;
    CGraph* graph = nullptr;
    if (what == QLatin1String("hist")) {
        auto* h = new CHistCursorsCurves(&window);
        std::normal_distribution<float> a(12.0f, 2.0f), b(25.0f, 4.0f);
        // i % 3 is nonzero for two values in three, so 2000 come from a and 1000 from b, matching
        // the 2/3 and 1/3 weights of the curves.
        for (int i = 0; i < 3000; ++i) values.push_back(i % 3 ? a(rng) : b(rng));
        h->SetXLabel(QStringLiteral("Interval (ms)"));
        h->SetYLabel(QStringLiteral("Count"));
        h->SetNumBins(60, false);
        h->SetAutoScaleX(1, 0);
        h->SetAutoScaleY(1);
        h->SetData(values);
        // The fitted mixture in count units: n w pdf(x) per bin width.
        const double w = h->GetBinWidth(), n = h->GetTotal();
        std::valarray<float> cx(400), cy(400), c1(400), c2(400);
        for (int i = 0; i < 400; ++i) {
            // Dividing by 399 puts the last of the 400 points exactly on the right edge of the
            // axis.
            const double x = h->GetXMin() + (h->GetXMax() - h->GetXMin()) * i / 399.0;
            cx[std::size_t(i)] = float(x);
            // With n = 3000 and a bin width of 1, the peak at x = 12 is 3000 x 2/3 x 0.199, about
            // 399 counts.
            c1[std::size_t(i)] = float(n * w * (2.0 / 3.0) * NormalPdf(x, 12.0, 2.0));
            c2[std::size_t(i)] = float(n * w * (1.0 / 3.0) * NormalPdf(x, 25.0, 4.0));
            cy[std::size_t(i)] = c1[std::size_t(i)] + c2[std::size_t(i)];
        }
        h->AddCurve(cx, c1, RGB(0, 150, 0), 2, 1, true);
        h->AddCurve(cx, c2, RGB(0, 150, 0), 2, 1, true);
        h->AddCurve(cx, cy, RGB(220, 0, 0), 0, 2, true);
        h->AddVertCursor(18.0, RGB(0, 0, 255), 0, 1, true);
        h->AddVertCursor(30.0, RGB(0, 0, 255), 1, 1, true);
        h->AddHorzCursor(40.0, RGB(160, 0, 160), 2, 1, true);
        const CHistMixtureLikelihood like(0, h->GetCounts(), h->GetXMin(), h->GetXMax(), h->GetTotal(), false);
        double lnL = 0, aicc = 0, bic = 0;
        // Mean, deviation and weight of each component, the same numbers the curves use, so the
        // caption describes the curves drawn.
        like.CalcAICandBIC({12, 2, 2.0 / 3.0, 25, 4, 1.0 / 3.0}, lnL, aicc, bic);
        h->SetTopCaption(QStringLiteral("lnL %1  AICc %2  BIC %3").arg(lnL, 0, 'f', 1).arg(aicc, 0, 'f', 1).arg(bic, 0, 'f', 1));
        graph = h;
    } else if (what == QLatin1String("xy")) {
        auto* g = new CXYGraph(&window);
        std::normal_distribution<double> noise(0.0, 1.5);
        std::uniform_real_distribution<double> ux(0.0, 20.0);
        for (int i = 0; i < 400; ++i) {
            const double x = ux(rng);
            xs.push_back(x);
            ys.push_back(3.0 + 0.8 * x + noise(rng));
        }
        g->SetXLabel(QStringLiteral("Spike width (ms)"));
        g->SetYLabel(QStringLiteral("Amplitude (mV)"));
        g->SetAutoScaleX(1, 0);
        g->SetAutoScaleY(1);
        g->AddSeriesDouble(xs.data(), ys.data(), int(xs.size()), nullptr, RGB(0, 0, 200), 1, 1, 2, 0, nullptr, 0, true, false);
        // The coefficients repeat the intercept and slope that generated ys, so the line is the
        // true trend and not an estimate.
        g->AddPolyLine({3.0, 0.8}, RGB(220, 0, 0), 2);
        g->SetIntervalMarks({{2.0, 6.0}, {12.0, 15.0}}, RGB(192, 0, 192));
        graph = g;
    } else {
        auto* r = new CRasterPlot(&window);
        std::vector<std::vector<RasterEvent>> trials(30);
        // The distribution takes a rate, so 1/12 means an average gap of 12, or some 16 background
        // events over the 200 units.
        std::exponential_distribution<float> gap(1.0f / 12.0f);
        std::normal_distribution<float> evoked(15.0f, 3.0f);
        int id = 0;
        for (auto& t : trials) {
            for (float lat = -50.0f + gap(rng); lat < 150.0f; lat += gap(rng)) t.push_back({id++, lat, RGB(0, 0, 0)});
            // These follow the background events in the vector, so a trial is not in time order as
            // a whole. The id runs on across trials and stays unique.
            for (int k = 0; k < 3; ++k) t.push_back({id++, evoked(rng), RGB(220, 0, 0)});
        }
        r->SetXMin(-50);
        r->SetXMax(150);
        r->SetTrials(trials);
        r->SetTickWidth(2);
        graph = r;
    }
    copy->SetGraph(graph);
    layout->addWidget(graph, 1);
    layout->addLayout(row);
    window.resize(760, 520);
    window.show();

    // The selections are drawn by mouse, once the window is laid out.
    if (auto* g = qobject_cast<CXYGraph*>(graph)) {
        QTimer::singleShot(200, g, [g] {
            // Fixed pixels, chosen to fall inside the graph at the window size set above.
            DragSelection(g, 250, 120, 420, 300);
            // The delay lets the queued press, move and release run before the count is read.
            QTimer::singleShot(100, g, [g] {
                g->GetPointsInSel();
                std::printf("%d points selected\n", g->GetNumSelected());
                std::fflush(stdout);
            });
        });
    } else if (auto* r = qobject_cast<CRasterPlot*>(graph)) {
        QTimer::singleShot(200, r, [r] {
            const CRect p = r->GetPlotRect();
            // The axis spans 200 units from -50, so 55/200 and 85/200 of the width are latencies 5
            // and 35, around the evoked events near 15. Multiplying first keeps the integer
            // division from giving 0.
            DragSelection(r, p.left + p.Width() * 55 / 200, p.top + 5, p.left + p.Width() * 85 / 200, p.bottom - 5);
            QTimer::singleShot(100, r, [r] {
                std::printf("%zu events selected\n", r->GetSelectedEvents().size());
                // The program keeps running after this, so buffered output would otherwise not
                // reach a pipe until exit.
                std::fflush(stdout);
            });
        });
    }
    return app.exec();
}
