// Analyse > Spike shape on a recording of two identical piecewise-linear spikes (0.1 ms samples):
// peak 30 mV, rise 100 mV/ms from -70 mV, fall -50 mV/ms to -70 mV, trough -80 mV, so the values the
// dialog shows can be worked out by hand; the spike display gets the spike, the phase plane its
// curve and marks; OK writes the measures of both spikes as events.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "core/events/HandSpike.h"
#include "core/transforms/TransformTestUtil.h"
#include "graphs/DrawScope.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/XYGraph.h"
#include "kit/EventChanEdit.h"
#include "kit/NumericEditWithSpin.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "sorting/SpikeShapeAnal.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"

namespace {

// Answers the next message box (over the modal dialog) with OK and keeps its text.
void AnswerNextMessageBox(QString* text)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            *text = box->text();
            box->accept();
        }
    });
    timer->start();
}

}  // namespace

class SpikeShapeMenuTest : public ShellTest {
protected:
    SpikeShapeMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        CMemDoc source(1, 4000, 0.1, [](int, int i) {
            for (int p : {1000, 2500})
                if (i >= p - 30 && i <= p + 70) return HandSpikeAt(i - p);
            return -60.0f;
        });
        m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "spikes.skmr-dat").string();
        WriteNativeCopy(source, m_Path);
        CDocument* doc = m_Shell.OpenDocumentFile(m_Path);
        ASSERT_NE(doc, nullptr);
        m_Doc = doc->AsDataDoc();
        for (int p : {1000, 2500}) m_Doc->GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(p - 5, p + 5, 0.0f, 0, 0));
        m_Doc->SetEventChanParent(0, 0);
        QApplication::processEvents();
    }
    std::string m_Path;
    CDataDoc* m_Doc = nullptr;
};

TEST_F(SpikeShapeMenuTest, MeasuresOfASpikeFromTheMenuItemAndEventsOnOK)
{
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Spike shape"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    bool seen = false;
    QString warning;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CSpikeShapeAnal*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        EXPECT_EQ(dlg->CountDisplay()->text(), "2");
        EXPECT_EQ(dlg->Scope()->NumSweeps(), 0);   // nothing until Analyse
        dlg->OnBnClickedAnalyse();
        // The spike display holds the spike; the phase plane its curve and the marks of peak and
        // threshold (the defaults).
        ASSERT_EQ(dlg->Scope()->NumSweeps(), 1);
        EXPECT_EQ(dlg->PhasePlane()->GetNumSeries(), 2);
        EXPECT_EQ(dlg->ReadoutText(CSpikeShapeAnal::kPeakOut), "30.0");
        // The default threshold, a rate of rise of 10 mV/ms, is crossed between -69.5 and -70 mV
        // (the slope's five-point values -13.75 and 47.5 mV/ms either side of the corner at -70 mV).
        EXPECT_EQ(dlg->ReadoutText(CSpikeShapeAnal::kThresholdOut), "-69.7");
        // Max rise rate and peak to trough.
        for (int k : {int(CSpikeShapeAnalSettings::kMaxRise), int(CSpikeShapeAnalSettings::kPeakTrough)})
            dlg->MeasureCheck(k)->click();
        EXPECT_EQ(dlg->ReadoutText(CSpikeShapeAnal::kMaxRiseOut), "112.5");
        EXPECT_EQ(dlg->ReadoutText(CSpikeShapeAnal::kPeakTroughOut), "110.0");
        // A voltage threshold of -40 mV.
        dlg->OnThresholdMethod(CSpikeShapeAnalSettings::kUserVoltage);
        dlg->UserLevelEdit()->SetFloatValue(-40.0f, true);
        EXPECT_EQ(dlg->ReadoutText(CSpikeShapeAnal::kThresholdOut), "-40.0");
        // A degree typed above its half window is lowered to it, a half window typed below its degree
        // raised to it, each with the message.
        struct {
            int half, degree;
            bool typeDegree;
            int typed, halfAfter, degreeAfter;
            bool adjusted;
        } adjust[] = {{6, 6, true, 7, 6, 6, true},
                      {5, 5, true, 7, 5, 5, true},
                      {6, 6, false, 3, 6, 6, true},
                      {8, 6, false, 7, 7, 6, false}};
        for (const auto& c : adjust) {
            dlg->WaveHalfEdit()->SetIntValue(c.half, false);
            dlg->WaveDegreeEdit()->SetIntValue(c.degree, false);
            m_Host->messages.clear();
            (c.typeDegree ? dlg->WaveDegreeEdit() : dlg->WaveHalfEdit())->SetIntValue(c.typed, true);
            EXPECT_EQ(m_Host->LastMessage(),
                      c.adjusted ? "The polynomial degree must be less than or equal to the half-window samples. "
                                   "Adjusting."
                                 : "")
                << c.half << " " << c.degree << " " << c.typed;
            EXPECT_EQ(dlg->WaveHalfEdit()->GetIntValue(), c.halfAfter);
            EXPECT_EQ(dlg->WaveDegreeEdit()->GetIntValue(), c.degreeAfter);
        }

        // OK with events: all outputs start on the next free channel, so OK refuses first.
        dlg->WriteEventsCheck()->click();
        AnswerNextMessageBox(&warning);
        dlg->accept();
        EXPECT_EQ(warning, "Output event channels must be different from source and each other");
        ASSERT_TRUE(dlg->isVisible());
        dlg->MeasureCheck(CSpikeShapeAnalSettings::kMaxRise)->click();
        dlg->MeasureCheck(CSpikeShapeAnalSettings::kPeakTrough)->click();
        dlg->OutChanEdit(CSpikeShapeAnalSettings::kThreshold)->SetChan(2, false);
        dlg->accept();
    });
    item->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(seen);
    // Peaks at the file samples of the spikes; thresholds from the -40 mV crossing (7 samples
    // before the peak) to the fall's crossing (14 after), one past the end.
    ASSERT_EQ(m_Doc->GetNumEvents(1), 2);
    EXPECT_EQ(m_Doc->GetEventStart(1, 0), 1000);
    EXPECT_EQ(m_Doc->GetEventEnd(1, 1), 2501);
    EXPECT_FLOAT_EQ(m_Doc->GetEventValue(1, 0), 30.0f);
    EXPECT_EQ(m_Doc->GetEventChanDescription(1), "Pk");
    ASSERT_EQ(m_Doc->GetNumEvents(2), 2);
    EXPECT_EQ(m_Doc->GetEventStart(2, 1), 2493);
    EXPECT_EQ(m_Doc->GetEventEnd(2, 1), 2515);
    EXPECT_FLOAT_EQ(m_Doc->GetEventValue(2, 1), -40.0f);
    EXPECT_EQ(m_Doc->GetEventChanDescription(2), "Volt thresh: -40.000000");
    EXPECT_EQ(m_Doc->GetEventChanParentTrace(2), 0);
}

TEST_F(SpikeShapeMenuTest, ChannelWithoutSpikesDatumAndSettingsFiles)
{
    // A settings file of the core's layout with the multiplier at 32 and a 4 ms RoI.
    CSpikeShapeAnalSettings s;
    s.m_Multiplier = 32;
    s.m_RoIms = 4.0f;
    const std::string cfg = (std::filesystem::path(m_Dir.path().toStdString()) / "spike.skmr-cfg").string();
    {
        CFile f(cfg, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(f, CArchive::store);
        s.Serialize(ar);
    }
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Spike shape"});
    ASSERT_NE(item, nullptr);
    bool seen = false;
    QString warning;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CSpikeShapeAnal*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        // Spike 2, then a channel without events: the scope says so, Analyse refuses.
        dlg->SpikeIdEdit()->SetIntValue(2, true);
        dlg->SourceEdit()->SetChan(4, true);
        QApplication::processEvents();
        EXPECT_EQ(dlg->Scope()->CentreTitle(), "No spikes in Event channel");
        EXPECT_EQ(dlg->CountDisplay()->text(), "0");
        AnswerNextMessageBox(&warning);
        dlg->OnBnClickedAnalyse();
        EXPECT_EQ(warning, "No spikes in event channel. Select another channel.");
        // Back to the spikes: the ID stays within the count.
        dlg->SourceEdit()->SetChan(0, true);
        QApplication::processEvents();
        EXPECT_EQ(dlg->SpikeIdEdit()->GetIntValue(), 2);
        EXPECT_EQ(dlg->Scope()->BottomTitle(), "Click Analyse");
        // The threshold as the average's datum switches the Threshold measure on.
        dlg->MeasureCheck(CSpikeShapeAnalSettings::kThreshold)->click();
        dlg->AverageCheck()->click();
        ASSERT_FALSE(dlg->MeasureCheck(CSpikeShapeAnalSettings::kThreshold)->isChecked());
        dlg->DatumRadio(1)->click();
        EXPECT_TRUE(dlg->MeasureCheck(CSpikeShapeAnalSettings::kThreshold)->isChecked());
        EXPECT_EQ(dlg->ReadoutText(CSpikeShapeAnal::kPeakOut), "30.0");   // the average of two equal spikes
        // Loading the file selects "32" and analyses at once: 2 x 40 x 32 + 1 samples.
        ASSERT_TRUE(dlg->LoadConfigFile(cfg));
        EXPECT_EQ(dlg->MultiplierCombo()->currentText(), "32");
        EXPECT_EQ(dlg->Analysis().m_Spike.size(), std::size_t(2 * 40 * 32 + 1));
        // A settings file dropped with its extension in capitals is refused.
        AnswerNextMessageBox(&warning);
        dlg->OnDropFiles(QString::fromStdString(cfg).replace(QStringLiteral(".skmr-cfg"), QStringLiteral(".SKMR-CFG")));
        EXPECT_EQ(warning, "You can only drop a configuration file (.skmr-cfg) onto this dialog.");
        dlg->reject();
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(seen);
}

// "Set" on a spike whose threshold was not found: the prompt "Click on desired threshold" stands
// alone where the bottom title "No threshold found" is drawn, and the title comes back when the
// click is cancelled with Esc.
TEST_F(SpikeShapeMenuTest, ThresholdPromptTakesTheBottomTitlesPlace)
{
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Spike shape"});
    ASSERT_NE(item, nullptr);
    std::string during = "(not asked)", after;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CSpikeShapeAnal*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->OnBnClickedAnalyse();
        dlg->OnThresholdMethod(CSpikeShapeAnalSettings::kUserVoltage);
        dlg->UserLevelEdit()->SetFloatValue(100.0f, true);   // above the peak: no threshold
        ASSERT_EQ(dlg->Scope()->BottomTitle(), QStringLiteral("No threshold found"));
        QTimer::singleShot(0, dlg, [dlg, &during] {
            during = dlg->Scope()->BottomTitle().toStdString();
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dlg->Scope(), &esc);
        });
        dlg->OnBnClickedSelUser();
        after = dlg->Scope()->BottomTitle().toStdString();
        dlg->reject();
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_EQ(during, "");
    EXPECT_EQ(after, "No threshold found");
}

// At a frequency multiplier of 4 the spike is the FFT interpolation of the recording with each side
// padded by a linear ramp that falls to zero: the copied graph data hold the interpolated samples
// that numpy's FFT gives for that record (numpy.fft on the 3 x 201-sample padded window of the first
// spike, zero-padded to 1024 and widened to 4096 with the Nyquist term shared by both halves, run once).
TEST_F(SpikeShapeMenuTest, FourfoldSpikeIsTheRampPaddedFftInterpolation)
{
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Spike shape"});
    ASSERT_NE(item, nullptr);
    QString text;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CSpikeShapeAnal*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->MultiplierCombo()->setCurrentIndex(2);
        dlg->OnCbnSelendokInterpolate();
        dlg->OnBnClickedAnalyse();
        dlg->OnCopyGraph(false, ID_GRAPH_COPY_TEXT);
        text = QApplication::clipboard()->text();
        dlg->reject();
    });
    item->trigger();
    QApplication::processEvents();
    const QStringList rows = text.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 1 + 2 * 80 * 4 + 1);
    const struct {
        int index;
        double value;
    } expected[] = {{1, -60.000627}, {2, -60.000869},   {3, -60.000603},   {5, -59.999419}, {6, -59.999195},
                    {7, -59.999441}, {637, -60.002565}, {638, -60.003543}, {639, -60.00245}};
    for (const auto& e : expected)
        EXPECT_NEAR(rows[1 + e.index].split('\t')[1].toDouble(), e.value, 3e-5) << "spike sample " << e.index;
}
