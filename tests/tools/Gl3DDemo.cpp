// skm-gl3d-demo: shows a 3-D graph window filled with data, for looking at the drawing (screenshots
// under Xvfb). A test utility, not installed.
//   skm-gl3d-demo events FILE [TRACE]  the 3-D graph-and-cluster dialog over parameters of the spikes
//                                      of every event channel of a recording (peak, trough and time of
//                                      each event on the trace), rotated, with a lasso around the
//                                      spikes of the first channel
//   skm-gl3d-demo phase3d FILE [FROM MS] [MS]  the phase plane of MS ms (default 60) of a recording from
//                                      FROM ms, then its "3D" button: the 3-D phase plane (z = time)
//   skm-gl3d-demo columns              the column graph dialog with a 6 x 8 grid
//   skm-gl3d-demo blocks               a block surface of a 5 x 7 matrix
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "doc/DataDoc.h"
#include "doc/EventSK.h"
#include "formats/FormatRegistry.h"
#include "graphs/PhasePlane.h"
#include "graphs/gl/ColumnGraph3D.h"
#include "graphs/gl/ColumnGraphDlg.h"
#include "graphs/gl/GLScatterGraph.h"
#include "graphs/gl/Generic3DSelGraph.h"
#include "graphs/gl/Gl3DCommands.h"
#include "registry/CoreRegistry.h"
#include "view/Skelmora.h"

namespace {
// Sends one left-button mouse event straight to the widget. sendEvent returns after the widget has
// handled it, so the event can live on the stack and a series of calls keeps its order.
void DemoMouse(QWidget* w, QEvent::Type type, QPoint p)
{
    // Qt tells the button that caused an event from the buttons held during it. A move has no
    // causing button but the left one is held; a release is caused by the left button, which then
    // no longer counts as held.
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
}   // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString what = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("columns");
    if (what == QLatin1String("phase3d")) {
        if (argc < 3) {
            std::fprintf(stderr, "usage: skm-gl3d-demo phase3d FILE [FROM MS] [MS]\n");
            return 2;
        }
        RegisterCoreClasses();
        // The runner has to be in place before the timer below clicks the "3D" button.
        InstallPhasePlane3DRunner();
        static std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(argv[2]);
        if (!doc) {
            std::fprintf(stderr, "cannot open %s\n", argv[2]);
            return 1;
        }
        // FROM alone keeps the length of 60, so an argument of 100 shows 100 to 160 ms.
        const double from = argc > 3 ? std::atof(argv[3]) : 0.0, ms = argc > 4 ? std::atof(argv[4]) : 60.0;
        auto* view = new CSkelmora(*doc);
        view->OnInitialUpdate();
        view->resize(700, 300);
        view->show();
        view->OnActivateView(true);
        view->SetTimeWindow({from, from + ms});
        QTimer::singleShot(300, [] {
            CPhasePlane dlg;
            dlg.SetDocument(doc.get());
            dlg.resize(760, 560);
            // Set before DoModal, which blocks; the click then happens inside the dialog's own
            // event loop.
            QTimer::singleShot(500, &dlg, [&dlg] { dlg.ThreeDButton()->click(); });
            dlg.DoModal();
            QApplication::quit();
        });
        return app.exec();
    }
    if (what == QLatin1String("events")) {
        if (argc < 3) {
            std::fprintf(stderr, "usage: skm-gl3d-demo events FILE [TRACE]\n");
            return 2;
        }
        RegisterCoreClasses();
        static std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(argv[2]);
        if (!doc) {
            std::fprintf(stderr, "cannot open %s\n", argv[2]);
            return 1;
        }
        const int trace = argc > 3 ? std::atoi(argv[3]) : 0;
        const double dt = doc->GetSampleInterval();   // ms
        // Search limits in samples: at 0.1 ms they are 5 before and 20 after the start. The lower
        // limits keep a usable window when samples are far apart.
        const int before = std::max(1, int(0.5 / dt)), after = std::max(2, int(2.0 / dt));
        // The dialog gets raw pointers into these vectors and the timer reads them later, so they
        // are static and must not grow once the pointers are taken.
        static std::vector<float> peak, trough, width, time;
        static std::vector<COLORREF> colours;
        static std::vector<int> firstChan;
        const COLORREF palette[] = {RGB(255, 80, 80), RGB(80, 255, 80), RGB(80, 160, 255), RGB(255, 220, 0)};
        int used = 0;
        // Stops after four channels that have events, one for each palette colour. used counts
        // those channels, not channel numbers: if only 2 and 5 have events, 2 takes the first
        // colour and counts as the first channel.
        for (int c = 0; c < 999 && used < 4; ++c) {
            const int n = doc->GetNumEvents(c);
            if (n <= 0) continue;
            for (int e = 0; e < n; ++e) {
                // The event's own extent (a spike's waveform) or a few milliseconds after its start.
                const CEventSK* ev = doc->GetEvent(c, e);
                // An event that starts and ends at sample 1,000 is searched from 995 to 1,020 at
                // 0.1 ms; a longer one is searched to its own end.
                const int s = ev->GetStart(), last = std::max(ev->GetEnd(), s + after);
                float hi = -1e30f, lo = 1e30f;
                int hiAt = s, loAt = s;
                for (int p = s - before; p <= last; ++p) {
                    // An event near the beginning can have a window that starts before sample 0.
                    if (p < 0) continue;
                    const float v = doc->GetSampleValue(trace, p);
                    // An infinite sample would otherwise be taken as the peak or trough.
                    if (!std::isfinite(v)) continue;
                    if (v > hi) hi = v, hiAt = p;
                    if (v < lo) lo = v, loAt = p;
                }
                peak.push_back(hi);
                trough.push_back(lo);
                // The time between peak and trough in ms, whichever comes first: 8 samples at 0.1
                // ms give 0.8.
                width.push_back(float(std::abs(hiAt - loAt) * dt));
                time.push_back(float(s * dt / 1000.0));
                colours.push_back(palette[used]);
                firstChan.push_back(used == 0);
            }
            std::printf("channel %d: %d events\n", c, n);
            ++used;
        }
        if (peak.empty()) {
            std::fprintf(stderr, "no events in %s\n", argv[2]);
            return 1;
        }
        auto* dlg = new CGeneric3DSelGraph;
        dlg->m_Caption = QStringLiteral("Spike parameters: peak, trough, time (s)");
        dlg->SetNumPoints(int(peak.size()));
        // The first three sets follow the order in the caption; the width is a fourth. All have
        // one value per event, matching the count set above.
        dlg->m_DataSets = {peak.data(), trough.data(), time.data(), width.data()};
        dlg->m_pPointColours = colours.data();
        dlg->resize(900, 760);
        dlg->show();
        QTimer::singleShot(800, [dlg] {
            CGLSelectableScatterGraph* g = dlg->Graph();
            g->SetPointSize(6);
            // The angles are set before the lasso is worked out, because its pixels depend on the
            // current view.
            g->SetAngles(25, -40);
            dlg->RotationRadio(0)->click();
            dlg->SelButton()->click();
            // A lasso around the first channel's spikes: their pixels' bounding box, grown a little.
            int l = 1 << 30, t = 1 << 30, r = -1, b = -1;
            for (std::size_t i = 0; i < peak.size(); ++i) {
                if (!firstChan[i]) continue;
                float m[3];
                // Each point goes from data values to model coordinates and then through the
                // current projection to a pixel.
                GlScatterToModel(g->Ranges(), g->GetX(int(i)), g->GetY(int(i)), g->GetZ(int(i)), m);
                const CPoint p = CGl3DProjector::Pixel(CGl3DProjector(g->GetView()).Project(m[0], m[1], m[2]));
                l = std::min(l, p.x), r = std::max(r, p.x), t = std::min(t, p.y), b = std::max(b, p.y);
            }
            // The margin of 12 pixels keeps the outermost spikes off the lasso's edge.
            l -= 12, t -= 12, r += 12, b += 12;
            const int cx = (l + r) / 2;
            DemoMouse(g, QEvent::MouseButtonPress, QPoint(cx, t));
            // The path runs from the top centre down the right side, along the bottom and up the
            // left, ending 4 pixels from its start. For a box from (100, 50) to (200, 150) it
            // begins at (150, 50), passes (200, 75) and (194, 150) and ends at (146, 50).
            const QPoint pts[] = {{r, t + (b - t) / 4}, {r - 6, b}, {cx, b + 8}, {l, b - 4}, {l + 4, t + 10}, {cx - 4, t}};
            for (const QPoint& p : pts) DemoMouse(g, QEvent::MouseMove, p);
            DemoMouse(g, QEvent::MouseButtonRelease, QPoint(cx - 4, t));
            std::vector<int> sel(peak.size(), 0);
            std::printf("%zu points, %d inside the lasso\n", peak.size(), g->GetPointsInSel(sel));
        });
    } else if (what == QLatin1String("blocks")) {
        // Static because the graph is given a pointer to the values. They lie row by row, so row
        // 1, column 2 is at index 9, and each is between 0 and 2, the range set below.
        static std::vector<float> m;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 7; ++c) m.push_back(float(std::sin(r * 0.7) * std::cos(c * 0.5) + 1.0));
        auto* g = new CBlockSurfaceGraph;
        g->m_fYMin = 0;
        g->m_fYMax = 2;
        g->SetMatrix(m.data(), 5, 7);
        g->SetValueRange(0, 2);
        g->SetAngles(25, -30);
        // The blocks are built after the matrix and its range are set.
        g->BuildBlocks();
        g->resize(600, 500);
        g->show();
    } else {
        auto* dlg = new C3DColumnGraphDlg;
        std::vector<C3DColumnRec> recs;
        // The cells divide a unit square centred on zero, each 0.01 short on one side in both
        // directions so that neighbours do not touch. Cell (0, 0) spans about 0.343 to 0.5 one way
        // and -0.5 to -0.385 the other.
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 8; ++c)
                recs.push_back(C3DColumnRec{0.5f - (r + 1) / 6.f + 0.01f, c / 8.f - 0.5f, 0.5f - r / 6.f,
                                            (c + 1) / 8.f - 0.5f - 0.01f, float(std::sin(r * 0.6) + std::cos(c * 0.4))});
        dlg->SetColumns(recs);
        dlg->SetTitle(QStringLiteral("Column graph demo"));
        dlg->resize(720, 700);
        dlg->show();
    }
    return app.exec();
}
