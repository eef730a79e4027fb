// The event spectrum from Event analyse > Frequency spectrum: the averaged spectrum of the data in
// the events with its carrier, and "Scan events" storing each event's carrier as a recorded change.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <algorithm>

#include "core/transforms/TransformTestUtil.h"
#include "doc/EventChans.h"
#include "doc/EventSK.h"
#include "frequency/EventSpectrum.h"
#include "graphs/XYGraph.h"
#include "gui/graphs/GraphTestSupport.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/EventChanEdit.h"
#include "support/LabelledControl.h"
#include "support/RecordingShellFixture.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"

class EventSpectrumMenuTest : public ShellTest {
protected:
    EventSpectrumMenuTest() { m_Register = nullptr; }
};

TEST_F(EventSpectrumMenuTest, AnalyseAndScanThroughTheMenu)
{
    QuietOpen = 1;
    GapsNoticeSuppressed = 1;
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    // 1 ms samples: 125 Hz before sample 2000, 250 Hz after it, amplitude 2.
    CMemDoc source(1, 5000, 1.0, [](int, int i) {
        return float(2.0 * std::sin(2 * std::numbers::pi * (i < 2000 ? 125.0 : 250.0) * i / 1000.0));
    });
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "ev.skmr-dat").string();
    WriteNativeCopy(source, path);
    ASSERT_NE(m_Shell.OpenDocumentFile(path), nullptr);
    QApplication::processEvents();
    auto* view = dynamic_cast<CSkelmora*>(GetActiveTraceView());
    ASSERT_NE(view, nullptr);
    CDataDoc& doc = *view->GetDocument();
    // Two events at 125 Hz of 256 and 200 samples, one at 250 Hz, one too short for a segment.
    for (auto [b, e] : {std::pair{100, 356}, {1000, 1200}, {3000, 3512}, {4000, 4050}})
        doc.EventChans().AddEvent(0, std::make_unique<CEventSK>(b, e, 0.0f, 0, 0));
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Event analyse", "Frequency spectrum"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    QApplication::processEvents();
    CEventSpectrum* dlg = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<CEventSpectrum*>(w); d && d->isVisible()) dlg = d;
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->CountOfEventsEdit()->text(), "4");
    // The graph starts as its boxes say: both axes auto-scaled, no grid; nothing analysed yet.
    ASSERT_TRUE(dlg->AutoScaleCheck(0)->isChecked() && dlg->AutoScaleCheck(1)->isChecked());
    EXPECT_EQ(dlg->Graph()->IsAutoScaleX(), 1);
    EXPECT_EQ(dlg->Graph()->IsAutoScaleY(), 1);
    EXPECT_EQ(dlg->Graph()->IsGridShown(), 0);
    EXPECT_EQ(dlg->SegmentsEdit()->text(), "0");

    // 64 bins (128-sample segments, 50 %, Hamming): events 1 to 2 give 3 + 2 segments; their carrier
    // is 125 Hz (band 16 of 7.8125 Hz).
    dlg->m_Set.m_nCount = 2;
    dlg->UpdateData(false);
    dlg->AnalyseButton()->click();
    EXPECT_EQ(dlg->m_Result.segments, 5);
    EXPECT_EQ(dlg->CarrierEdit()->text(), "125.000");
    EXPECT_EQ(dlg->SegmentsEdit()->text(), "5");
    EXPECT_TRUE(dlg->ResultText().startsWith("Freq\tPower\tLog Power\r\n0.000\t"));
    // The table shows in the dialog, and the graph takes the whole spectrum: 0 to 500 Hz, every
    // log power inside its y range.
    auto* table = dlg->findChild<QPlainTextEdit*>(QStringLiteral("resultText"));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->toPlainText().startsWith("Freq\tPower\tLog Power\n0.000\t"));
    EXPECT_LE(dlg->Graph()->GetXMin(), 0.0);
    EXPECT_GE(dlg->Graph()->GetXMax(), 500.0);
    const auto [lowest, highest] = std::minmax_element(dlg->m_Result.logPower.begin(), dlg->m_Result.logPower.end());
    EXPECT_LE(dlg->Graph()->GetYMin(), *lowest);
    EXPECT_GE(dlg->Graph()->GetYMax(), *highest);

    // Scan events: every event's own carrier (-1 without a segment), recorded as a change.
    doc.SetModifiedFlag(false);
    dlg->ScanButton()->click();
    const float carriers[] = {125.0f, 125.0f, 250.0f, -1.0f};
    for (int e = 0; e < 4; ++e) EXPECT_FLOAT_EQ(doc.GetEventValue(0, e), carriers[e]) << e;
    EXPECT_EQ(doc.GetEventChan(0)->GetType(), 15);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_NE(doc.GetHistoryText().find("Event carrier frequencies stored in event values"), std::string::npos);

    // The channel edit: an empty channel b shows no events; back to a.
    CEventChanEdit* chan = dlg->ChanEdit();
    chan->SetChan(1, true);
    QApplication::processEvents();
    EXPECT_EQ(chan->text(), "b");
    EXPECT_EQ(dlg->m_Set.m_nChan, 1);
    EXPECT_EQ(dlg->CountOfEventsEdit()->text(), "0");
    chan->SetChan(0, true);
    QApplication::processEvents();
    EXPECT_EQ(dlg->m_Set.m_nChan, 0);
    EXPECT_EQ(dlg->CountOfEventsEdit()->text(), "4");

    // The zoom buttons set the dragged x and y ranges with auto-scaling off; "Line col" recolours.
    dlg->AnalyseButton()->click();
    CXYGraph* graph = dlg->Graph();
    const CRect plot = graph->GetPlotRect();
    const int x1 = plot.left + 30, x2 = plot.left + 120, y1 = plot.bottom - 20, y2 = plot.top + 40;
    const double xFrom = graph->ClientToData(CPoint(x1, y1)).first, xTo = graph->ClientToData(CPoint(x2, y1)).first;
    const double yLow = graph->ClientToData(CPoint(x1, y1)).second, yHigh = graph->ClientToData(CPoint(x1, y2)).second;
    ScriptMouse(graph, {{SMouseStep::press, x1, y1}, {SMouseStep::move, x2, y1}, {SMouseStep::release, x2, y1}});
    dlg->findChild<QPushButton*>(QStringLiteral("zoomX"))->click();
    EXPECT_DOUBLE_EQ(graph->GetXMin(), xFrom);
    EXPECT_DOUBLE_EQ(graph->GetXMax(), xTo);
    EXPECT_FALSE(dlg->AutoScaleCheck(0)->isChecked());
    ScriptMouse(graph, {{SMouseStep::press, x1, y1}, {SMouseStep::move, x1, y2}, {SMouseStep::release, x1, y2}});
    dlg->findChild<QPushButton*>(QStringLiteral("zoomY"))->click();
    EXPECT_DOUBLE_EQ(graph->GetYMin(), yLow);
    EXPECT_DOUBLE_EQ(graph->GetYMax(), yHigh);
    EXPECT_FALSE(dlg->AutoScaleCheck(1)->isChecked());
    OnNextModal([](QWidget* w) {
        auto* chooser = qobject_cast<CChooseColour*>(w);
        ASSERT_NE(chooser, nullptr);
        chooser->GetSwatch(10)->click();
    });
    dlg->findChild<CClrButton*>(QStringLiteral("lineColour"))->click();
    EXPECT_EQ(dlg->m_LineColour, CChooseColour::Palette()[10]);
    EXPECT_EQ(graph->Data().Series(0).m_Colour, CChooseColour::Palette()[10]);
    dlg->close();
    QApplication::processEvents();
}

class EventSpectrumRecordingsTest : public RecordingShellTest {
protected:
    // The limit boxes of the spectrum graph as they read, max before min: x, then y.
    static QStringList Limits(CEventSpectrum* dlg)
    {
        QStringList texts;
        for (int id : {IDC_GRAPH_XMAX, IDC_GRAPH_XMIN, IDC_GRAPH_YMAX, IDC_GRAPH_YMIN})
            texts << dlg->Graph()->Edit(id)->text();
        return texts;
    }
};

// The spectrum window's graph and results are those of the recording it follows: its limit boxes
// read a range (never a negative zero), its frequency axis spans the active recording's band range
// until something is analysed there, and nothing of a closed recording stays.
TEST_F(EventSpectrumRecordingsTest, GraphAndResultsFollowTheActiveRecording)
{
    CDataDoc* motor = Open("smr/motor_units.smr");
    ASSERT_NE(motor, nullptr);
    CDataDoc* wav = Open("wav/BYB_Recording_2022-01-13_13.18.29.wav");
    ASSERT_NE(wav, nullptr);
    ASSERT_TRUE(SwitchTo(motor));
    auto* dlg = qobject_cast<CEventSpectrum*>(
        Launch({QStringLiteral("Event analyse"), QStringLiteral("Frequency spectrum")}, kEventSpectrum));
    ASSERT_NE(dlg, nullptr);
    auto* bins = qobject_cast<QSpinBox*>(ControlBeside(dlg, QStringLiteral("log2 bins")));
    ASSERT_NE(bins, nullptr);
    auto* nyquist = qobject_cast<QLineEdit*>(ControlBeside(dlg, QStringLiteral("Nyquist frequency (Hz)")));
    ASSERT_NE(nyquist, nullptr);
    // No box reads a negative zero, and each axis's limits read apart.
    const auto readable = [&](const char* when) {
        const QStringList limits = Limits(dlg);
        const std::string all = limits.join(' ').toStdString();
        for (const QString& t : limits)
            EXPECT_FALSE(QRegularExpression(QStringLiteral("^-0(\\.0*)?$")).match(t).hasMatch())
                << when << ": a limit box reads " << t.toStdString() << " (" << all << ")";
        EXPECT_NE(limits[0], limits[1]) << when << ": " << all;
        EXPECT_NE(limits[2], limits[3]) << when << ": " << all;
    };
    // Nothing analysed on this recording: the frequency axis spans its bands, the power axis the empty
    // graph's 0 to 1, no carrier.
    const auto nothingAnalysed = [&](const char* when) {
        const QStringList limits = Limits(dlg);
        EXPECT_EQ(limits[0].toDouble(), nyquist->text().toDouble())
            << when << ": x max reads " << limits[0].toStdString();
        EXPECT_EQ(limits[1].toDouble(), 0.0) << when << ": x min reads " << limits[1].toStdString();
        EXPECT_EQ(limits[2].toDouble(), 1.0) << when << ": y max reads " << limits[2].toStdString();
        EXPECT_EQ(limits[3].toDouble(), 0.0) << when << ": y min reads " << limits[3].toStdString();
        EXPECT_EQ(dlg->CarrierEdit()->text(), QString()) << when;
        EXPECT_EQ(dlg->SegmentsEdit()->text(), QStringLiteral("0")) << when;
        readable(when);
    };
    bins->setValue(8);
    Pump();
    dlg->AnalyseButton()->click();
    Pump();
    readable("log2 bins 8 analysed on motor_units.smr");

    ASSERT_TRUE(SwitchTo(wav));
    EXPECT_EQ(nyquist->text(), QStringLiteral("5000.000"));
    nothingAnalysed("after the switch to the WAV");

    // A real spectrum of motor_units, then motor_units closed: the WAV is shown again.
    ASSERT_TRUE(SwitchTo(motor));
    bins->setValue(6);
    Pump();
    dlg->AnalyseButton()->click();
    Pump();
    ASSERT_NE(dlg->CarrierEdit()->text(), QString());
    ASSERT_TRUE(CloseActive());
    ASSERT_EQ(m_Shell.GetActiveDocument(), wav);
    nothingAnalysed("after closing motor_units.smr");
}
