// skm-view-demo: a trace view of three generated traces with events in two channels, a marker, a
// horizontal and a vertical scale bar and two cursors, for looking at the drawing (screenshots under
// Xvfb). A test utility, not installed.
//   skm-view-demo menu      the context menu over a tagged event
//   skm-view-demo marker    the marker's dialog over the view
//   skm-view-demo measure   the table of the traces at the cursors
//   skm-view-demo box       the measure box's results
#include <QApplication>
#include <QContextMenuEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <memory>

#include "doc/DataDoc.h"
#include "doc/DataDocNativeFile.h"
#include "doc/Marker.h"
#include "doc/ScaleBar.h"
#include "view/AddInDialogs.h"
#include "view/MeasureTrVertCur.h"
#include "view/Skelmora.h"
#include "view/SkelmoraParts.h"

namespace {

class CDemoDoc : public CDataDoc {
public:
    CDemoDoc()
    {
        SetNumTraces(3);
        SetSampleInterval(0.1);
        SetNumSamples(100000);
        for (int t = 0; t < 3; ++t) {
            SetTraceMax(t, 1.5);
            SetTraceMin(t, -1.5);
            SetTraceFlag(t, 1);
            SetTraceNumber(t, t);
            SetTraceName(t, "mV");
            SetTraceInfo(t, "Trace " + std::to_string(t + 1));
        }
        SetDisplayStartTime(0.0);
        SetDisplayEndTime(400.0);
    }
    void FillCacheBlock() override
    {
        cBlockRange r;
        if (!BeginCacheBlock(r)) return;
        for (int t = 0; t < GetNumTraces(); ++t)
            for (int k = 0; k < r.count; ++k) {
                const double i = r.start + k;
                CacheRow(t)[k] = float(std::sin(2.0 * M_PI * i / (1500.0 + 500.0 * t)) + 0.1 * std::sin(i / 7.0));
            }
        EndCacheBlock();
    }
};

}   // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const char* scene = argc > 1 ? argv[1] : "menu";
    CDemoDoc doc;
    auto add = [&doc](int c, int s, int e, int tag, const char* label) {
        auto ev = std::make_unique<CEventSK>(s, e, 0.0f, tag, 0x0000FF);
        ev->SetLabel(label);
        doc.EventChans().AddEvent(c, std::move(ev));
    };
    add(0, 500, 800, 0, "");
    add(0, 1500, 1900, 1, "burst");
    add(0, 3000, 3400, 0, "");
    add(1, 2200, 2300, 0, "stim");
    doc.AddMarker(new CMarker(250.0, "drug on"));
    doc.SetHorzScaleBar(std::make_unique<cHorzScaleBar>(1, 50.0f, 0.7f, 0.9f, 3, DefaultScaleBarFont(), 0));
    doc.AddVertScaleBar(std::make_unique<cVertScaleBar>(1, 1.0f, 0, 0.9f, 0.3f, 3, DefaultScaleBarFont(), 0, "mV"));
    CSkelmora view(doc);
    view.resize(900, 600);
    view.OnInitialUpdate();
    view.show();
    view.GetDatumLines().AddVertLine(view.GetDatumHost(), 300);
    view.GetDatumLines().AddVertLine(view.GetDatumHost(), 520);
    QTimer::singleShot(500, &view, [&view, scene] {
        if (!std::strcmp(scene, "menu")) {
            const QPoint p(view.TimeToX(170.0), view.GetEventChanY(0) - 5);
            QContextMenuEvent e(QContextMenuEvent::Mouse, p, view.mapToGlobal(p));
            QApplication::sendEvent(&view, &e);
        } else if (!std::strcmp(scene, "marker")) {
            view.EditMarker(0);
        } else if (!std::strcmp(scene, "measure")) {
            CMeasureTrVertCur dlg(view, &view);
            dlg.m_HalfWidth = 5;
            dlg.BuildText();
            dlg.move(view.mapToGlobal(QPoint(120, 200)));
            dlg.exec();
        } else if (!std::strcmp(scene, "box")) {
            // The results as the report window shows them.
            auto* text = new QPlainTextEdit;
            text->setWindowTitle(QStringLiteral("Results"));
            text->setPlainText(QString::fromStdString(view.MeasureBoxText(CRect(200, 150, 500, 400))));
            text->setTabStopDistance(60);
            text->resize(760, 320);
            text->move(view.mapToGlobal(QPoint(60, 240)));
            text->show();
        }
    });
    return app.exec();
}
