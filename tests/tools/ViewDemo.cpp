// skm-view-demo: a trace view of three generated traces with events in two channels, a marker, a
// horizontal and a vertical scale bar and two cursors, for looking at the drawing (screenshots under
// Xvfb). A test utility, not installed. With SKM_DEMO_GRAB=FILE.png set, the window in front (the
// dialog a scene opens) is also drawn into FILE.png a second after it shows, for displays whose
// screen capture misses dialogs.
//   skm-view-demo menu      the context menu over a tagged event
//   skm-view-demo marker    the marker's dialog over the view
//   skm-view-demo measure   the table of the traces at the cursors
//   skm-view-demo measurelong the same table with long trace labels ("Imemb", "10_Vm ...")
//   skm-view-demo dwt       the discrete wavelet transform dialog on the view
//   skm-view-demo close     the question before the modified document closes
//   skm-view-demo wavinfo   the information of a 48 kHz waveform audio file
//   skm-view-demo box       the measure box's results
//   skm-view-demo scalebar  the horizontal scale bar's dialog (as a double click opens it)
//   skm-view-demo measurelog the Measure window after a few presses
//   skm-view-demo click     click-and-list after three clicks, the guide lines at the pointer
//   skm-view-demo texts     events close together (and under the marker) with long labels
#include <QApplication>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "doc/DataDoc.h"
#include "doc/DataDocNativeFile.h"
#include "doc/Marker.h"
#include "doc/ScaleBar.h"
#include "formats/WavDetails.h"
#include "frequency/DWTAnalysis.h"
#include "kit/MessageBox.h"
#include "support/ScriptedHost.h"
#include "view/AddInDialogs.h"
#include "view/AnalyseClick.h"
#include "view/MeasureFromFile.h"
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
    if (!std::strcmp(scene, "texts")) {
        add(0, 3500, 3520, 0, "first of two close events");
        add(0, 3540, 3560, 0, "second");
        add(1, 2480, 2500, 0, "under the marker");
    }
    doc.AddMarker(new CMarker(250.0, "drug on"));
    doc.SetHorzScaleBar(std::make_unique<cHorzScaleBar>(1, 50.0f, 0.7f, 0.9f, 3, DefaultScaleBarFont(), 0));
    doc.AddVertScaleBar(std::make_unique<cVertScaleBar>(1, 1.0f, 0, 0.9f, 0.3f, 3, DefaultScaleBarFont(), 0, "mV"));
    CSkelmora view(doc);
    view.resize(900, 600);
    view.OnInitialUpdate();
    view.show();
    view.GetDatumLines().AddVertLine(view.GetDatumHost(), 300);
    view.GetDatumLines().AddVertLine(view.GetDatumHost(), 520);
    if (const char* grab = std::getenv("SKM_DEMO_GRAB")) {
        const QString file = QString::fromLocal8Bit(grab);
        QTimer::singleShot(2000, &view, [file] {
            QWidget* front = QApplication::activeModalWidget();
            if (!front) front = QApplication::activeWindow();
            if (front) front->grab().save(file);
        });
    }
    QTimer::singleShot(500, &view, [&view, scene] {
        if (!std::strcmp(scene, "menu")) {
            const QPoint p(view.TimeToX(170.0), view.GetEventChanY(0) - 5);
            QContextMenuEvent e(QContextMenuEvent::Mouse, p, view.mapToGlobal(p));
            QApplication::sendEvent(&view, &e);
        } else if (!std::strcmp(scene, "marker")) {
            view.EditMarker(0);
        } else if (!std::strcmp(scene, "measure") || !std::strcmp(scene, "measurelong")) {
            if (!std::strcmp(scene, "measurelong")) {
                view.GetDocument()->SetTraceInfo(0, "Imemb");
                view.GetDocument()->SetTraceInfo(1, "10_Vm");
                view.GetDocument()->SetTraceInfo(2, "Vm of the second cell, bath electrode");
            }
            CMeasureTrVertCur dlg(view, &view);
            dlg.m_HalfWidth = 5;
            dlg.BuildText();
            dlg.move(view.mapToGlobal(QPoint(120, 200)));
            dlg.exec();
        } else if (!std::strcmp(scene, "dwt")) {
            CDWTAnalysis dlg(&view);
            dlg.m_pView = &view;
            dlg.DoModal();
        } else if (!std::strcmp(scene, "close")) {
            // The document's own question, shown by the program's question box.
            struct CQuestionHost : CScriptedHost {
                int AskSaveChanges(const std::string& text, bool canSave) override
                {
                    return AskSaveChangesBox(QString::fromStdString(text), canSave, QApplication::activeWindow());
                }
            } host;
            view.GetDocument()->SetTitle("rec.wav");
            view.GetDocument()->SetDataFilePath("/data/rec.wav");   // a file to save the header beside
            view.GetDocument()->SetModifiedFlag(true);
            view.GetDocument()->SaveModified();
        } else if (!std::strcmp(scene, "wavinfo")) {
            cWavDetails details;
            details.m_Template = "Waveform Audio";
            details.m_NumTraces = 1;
            details.m_NumSamples = 172800000;
            details.m_SampleInterval = 1000.0 / 48000.0;
            details.m_Duration = details.m_NumSamples * details.m_SampleInterval;
            details.m_Path = "/data/recordings/2026-12-14 slice 3 whole-cell, long name.wav";
            details.m_BitsPerSample = 16;
            details.m_SamplesPerSecond = 48000;
            CWavDetails dlg(details, &view);
            dlg.DoModal();
        } else if (!std::strcmp(scene, "scalebar")) {
            const CRect a = view.GetDrawArea();
            for (int y = a.top; y < a.bottom; y += 2)
                for (int x = a.left; x < a.right; x += 2)
                    if (view.HorzScaleBarAtPoint(x, y) >= 0) {
                        view.EditScaleBarAt(CPoint(x, y));
                        return;
                    }
        } else if (!std::strcmp(scene, "measurelog")) {
            view.OnActivateView(true);
            auto* m = new CMeasureFromFile;
            m->move(view.mapToGlobal(QPoint(40, 160)));
            m->show();
            m->MeasureButton()->click();
            m->MeasureButton()->click();
            m->UsingGroup()->button(SMeasureSettings::kUseTimes)->click();
            m->TimeAEdit()->setValue(100.0);
            m->TimeBEdit()->setValue(300.0);
            for (const int what : {SMeasureSettings::kAverage, SMeasureSettings::kMaxMin, SMeasureSettings::kDiffs}) {
                m->WhatGroup()->button(what)->click();
                m->MeasureButton()->click();
            }
        } else if (!std::strcmp(scene, "click")) {
            view.OnActivateView(true);
            auto* list = new CAnalyseClick;
            list->SetView(&view);
            list->SetHalfWidth(40);
            list->move(view.mapToGlobal(QPoint(60, 330)));
            list->show();
            for (const double t : {120.0, 180.0, 260.0}) {
                const QPoint p(view.TimeToX(t), view.GetDrawArea().top + 120);
                QMouseEvent press(QEvent::MouseButtonPress, p, view.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, {});
                QApplication::sendEvent(&view, &press);
                QMouseEvent release(QEvent::MouseButtonRelease, p, view.mapToGlobal(p), Qt::LeftButton, {}, {});
                QApplication::sendEvent(&view, &release);
            }
            const QPoint p(view.TimeToX(300.0), view.GetDrawArea().top + 120);
            QMouseEvent move(QEvent::MouseMove, p, view.mapToGlobal(p), Qt::NoButton, {}, {});
            QApplication::sendEvent(&view, &move);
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
