// The "Control" sheet of the general board recording: its tabs by the board's outputs, values out
// of range keeping their tab with the document unchanged, the pages greyed while recording and given
// back by Disarm, the timer series' count checked against the last one taken, and a configuration
// saved with File > Save config and opened with Record/Stimulate > Load from config, whose values
// the tabs then show.
#include "DTGenAcqFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <chrono>
#include <filesystem>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/AcqOverwriteWarning.h"
#include "acquisition/AcqPropPage16Chan.h"
#include "acquisition/AcqPropPageRecGen.h"
#include "acquisition/AcqPropPageTrig.h"
#include "acquisition/stimulus/AcqPropPageStim.h"
#include "app/FileUtils.h"
#include "kit/DoubleEdit.h"
#include "kit/FileComment.h"
#include "kit/PropSheetBar.h"
#include "platform/UiRequests.h"
#include "support/SpinArrows.h"
#include "support/TempDir.h"

namespace {

QStringList SheetTabs(const CDTGenAcqView* view)
{
    QStringList tabs;
    const QTabWidget* sheet = view->GetSheetBar()->GetSheet();
    for (int i = 0; i < sheet->count(); ++i) tabs << sheet->tabText(i);
    return tabs;
}

}   // namespace

// Four tabs with outputs, docked at the left under "Control"; a value out of range keeps its tab and
// leaves the document as it was; a good value moves on.
TEST_F(DTGenAcqViewTest, SheetTabsAndValuesOutOfRange)
{
    CDTGenAcqView* view = OpenBoardWindow();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    CPropSheetBar* bar = view->GetSheetBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetTitle(), QStringLiteral("Control"));
    auto* frame = qobject_cast<QMainWindow*>(bar->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->dockWidgetArea(bar), Qt::LeftDockWidgetArea);
    EXPECT_EQ(SheetTabs(view), (QStringList{"Acquisition", "Input", "Trigger", "Output"}));
    QTabWidget* sheet = bar->GetSheet();
    CMessageCatcher catcher;   // the refusals of the edits' checks

    // Input: the board offers 0.001 to 2,500 kHz per channel (1 Hz to 2.5 MHz).
    sheet->setCurrentIndex(1);
    CAcqPropPage16Chan* chan = view->GetChanPage();
    ASSERT_EQ(bar->GetActivePage(), chan);
    EXPECT_EQ(chan->m_cbGain[0]->count(), 4);
    EXPECT_EQ(chan->m_pFSD->text(), QStringLiteral("Channels: FSD (V) -10.0, 10.0 (with gain 1)"));
    const double interval = doc.GetSampleInterval();
    chan->m_pFreq->setText(QStringLiteral("5000"));
    sheet->setCurrentIndex(2);
    EXPECT_EQ(sheet->currentIndex(), 1);
    EXPECT_EQ(catcher.Last(), QStringLiteral("Please enter a number between 0.001 and 2500."));
    EXPECT_EQ(doc.GetSampleInterval(), interval);
    chan->m_pFreq->setText(QStringLiteral("2"));
    chan->m_pOn[2]->setChecked(true);
    chan->m_cbGain[2]->setCurrentIndex(2);   // gain 4
    sheet->setCurrentIndex(2);
    EXPECT_EQ(sheet->currentIndex(), 2);
    EXPECT_DOUBLE_EQ(doc.GetSampleInterval(), 0.5);
    EXPECT_EQ(doc.m_bChanOn[2], 1);
    EXPECT_EQ(doc.m_dBoardChanGain[2], 4.0);
    EXPECT_EQ(doc.GetNumTraces(), doc.GetNumChanOn());
    EXPECT_TRUE(view->IsAxisVisible(doc.GetNumTraces() - 1));
    EXPECT_FALSE(view->IsAxisVisible(doc.GetNumTraces()));

    // Trigger: an interval of 0 s is refused; the timer series advises an automatic save mode.
    CAcqPropPageTrig* trig = view->GetTrigPage();
    trig->m_pMode[1]->click();
    EXPECT_EQ(doc.m_nTrigMode, 1);
    EXPECT_NE(m_Host->LastMessage().find("Consider setting the Save mode"), std::string::npos);
    EXPECT_TRUE(trig->m_pInterval->isEnabled());
    EXPECT_FALSE(trig->m_pAutoRearm->isEnabled());
    trig->m_pInterval->setText(QStringLiteral("0"));
    sheet->setCurrentIndex(0);
    EXPECT_EQ(sheet->currentIndex(), 2);
    EXPECT_EQ(catcher.Last(), QStringLiteral("Please enter an integer between 1 and 9999."));
    EXPECT_EQ(doc.m_nEpisodeInterval, 20);
    trig->m_pInterval->setText(QStringLiteral("15"));
    sheet->setCurrentIndex(0);
    EXPECT_EQ(doc.m_nEpisodeInterval, 15);

    // Acquisition: a time limit below 0.01 s is refused; single sweep greys the limit.
    CAcqPropPageRecGen* gen = view->GetRecGenPage();
    ASSERT_EQ(bar->GetActivePage(), gen);
    const double secs = doc.m_dRecordSecs;
    gen->m_pTimeLimit->setText(QStringLiteral("0.001"));
    sheet->setCurrentIndex(1);
    EXPECT_EQ(sheet->currentIndex(), 0);
    EXPECT_EQ(catcher.Last(), QStringLiteral("Please enter a number between 0.01 and 1000000."));
    EXPECT_EQ(doc.m_dRecordSecs, secs);
    gen->m_pTimeLimit->setText(QStringLiteral("3"));
    gen->m_pSweep[0]->click();
    EXPECT_EQ(doc.m_nSweepMode, 0);
    EXPECT_EQ(doc.m_dRecordSecs, 3.0);
    EXPECT_FALSE(gen->m_pTimeLimit->isEnabled());
    // The append modes load what they save even with the box cleared; manual save gives it back.
    gen->m_pAutoLoad->click();
    EXPECT_EQ(doc.m_bAutoLoad, 0);
    gen->m_pSave[1]->click();
    EXPECT_EQ(doc.m_nSaveMode, 1);
    EXPECT_EQ(doc.m_bAutoLoad, 1);
    gen->m_pSave[0]->click();
    EXPECT_EQ(doc.m_bAutoLoad, 0);
}

// Without outputs: three tabs.
// The Output page greys the kind, the clock and the time units while no output is used, shows the
// board's output count beside the count used, and warns of a stimulus whose buffer passes 10 million
// bytes: a pulse ending at 100 time units at 100 kHz needs 10,100 samples in milliseconds (20,200
// bytes on one output, no warning) and 10,100,000 in seconds (20,200,000 bytes, warned).
TEST_F(DTGenAcqViewTest, OutputPageGreysWithoutOutputsAndWarnsOfAHugeBuffer)
{
    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    CAcqPropPageStim* page = view->GetStimPage();
    ASSERT_NE(page, nullptr);
    auto* kind = page->findChild<QGroupBox*>(QStringLiteral("StimType"));
    auto* boardCount = page->findChild<QLineEdit*>(QStringLiteral("2515"));
    auto* seconds = page->findChild<QRadioButton*>(QStringLiteral("2291"));
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(boardCount, nullptr);
    ASSERT_NE(seconds, nullptr);
    EXPECT_EQ(boardCount->text(), QStringLiteral("2"));
    page->m_pChannels->SetIntValue(0, true);
    EXPECT_FALSE(kind->isEnabled());
    EXPECT_FALSE(page->m_pClock->isEnabled());
    EXPECT_FALSE(page->m_pUnits->isEnabled());
    page->m_pChannels->SetIntValue(1, true);
    EXPECT_TRUE(kind->isEnabled());
    EXPECT_TRUE(page->m_pClock->isEnabled());
    EXPECT_TRUE(page->m_pUnits->isEnabled());

    SetOutputTrain(*page, 90.0, 20.0, 10.0, 1.0, 1);
    ASSERT_FLOAT_EQ(doc.GetStimulusDuration(), 101.0f);
    const std::size_t shown = m_Host->messages.size();
    page->m_pClock->setValue(100.0);
    EXPECT_EQ(m_Host->messages.size(), shown) << m_Host->LastMessage();
    seconds->click();
    EXPECT_EQ(doc.m_nTimeUnits, 1);
    ASSERT_EQ(m_Host->messages.size(), shown + 1);
    EXPECT_EQ(m_Host->messages.back().text,
              "With these settings you will need to allocate more than 10 million memory bytes for the output buffer.");
}

// The Output tab's numeric boxes: a right click on a box's arrows opens the spin properties with the
// box's step and range, and the step taken there is what the next click on the up arrow adds.
TEST_F(DTGenAcqViewTest, OutputBoxesArrowsOpenTheirSpinPropertiesAndStepByTheNewStep)
{
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    CDTGenAcqView* view = OpenBoardWindow();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    CAcqPropPageStim* page = view->GetStimPage();
    ASSERT_NE(page, nullptr);
    view->GetSheetBar()->GetSheet()->setCurrentIndex(3);
    doc.m_nDACsInUse = 0;
    doc.m_nOutputType = 0;
    page->InitFromDoc();
    QApplication::processEvents();
    struct SCase {
        const char* box;
        double min, max;
        const char* newStep;
    };
    // In this order: two outputs in use enable the train's boxes.
    const SCase cases[] = {{"Num chan to use", 0, 2, "2"},
                           {"Count", 0, 2147483647, "3"},
                           {"Delay", 0, 3.4028235e38, "2.5"},
                           {"Dur", 0, 3.4028235e38, "0.5"},
                           {"Amp (V)", -10, 10, "0.25"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.box);
        ExpectSpinPropertiesStepIt(BoxBesideLabel(page, QString::fromLatin1(c.box)), 1.0, c.min, c.max, c.newStep);
    }
    // The train of output 1 follows the boxes.
    EXPECT_EQ(doc.m_nDACsInUse, 2);
    const auto shown = [page](const char* label) {
        return ShownValue(BoxBesideLabel(page, QString::fromLatin1(label)));
    };
    const auto& pulses = doc.m_arOutputPulses[0];
    ASSERT_EQ(double(pulses.size()), shown("Count"));
    ASSERT_FALSE(pulses.empty());
    EXPECT_DOUBLE_EQ(double(pulses[0]->m_fDelay), shown("Delay"));
    EXPECT_DOUBLE_EQ(double(pulses[0]->m_fPlateau), shown("Dur"));
    EXPECT_DOUBLE_EQ(double(pulses[0]->m_fAmplitude), shown("Amp (V)"));
}

TEST_F(DTGenAcqViewTest, ThreeTabsWithoutOutputs)
{
    m_Lib.Spec().m_nDAs = 0;
    CDTGenAcqView* view = OpenBoardWindow();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(SheetTabs(view), (QStringList{"Acquisition", "Input", "Trigger"}));
    EXPECT_EQ(view->GetStimPage(), nullptr);
}

// Every page, the Output page too, is greyed while a recording runs.
TEST_F(DTGenAcqViewTest, PagesGreyedWhileRecording)
{
    CDTGenAcqView* view = OpenBoardWindow();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    doc.m_dRecordSecs = 0.2;
    doc.m_nSweepMode = 1;
    view->GetRecGenPage()->InitFromDoc();   // applied at the start
    m_Lib.SetPaced(true);
    auto* start = qobject_cast<QPushButton*>(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_START));
    ASSERT_NE(start, nullptr);
    start->click();
    ASSERT_EQ(g_eAcqState, eAcqRecording) << m_Host->LastMessage();
    EXPECT_FALSE(view->GetRecGenPage()->m_pSweep[2]->isEnabled());
    EXPECT_FALSE(view->GetChanPage()->m_pFreq->isEnabled());
    EXPECT_FALSE(view->GetChanPage()->m_pOn[0]->isEnabled());
    EXPECT_FALSE(view->GetTrigPage()->m_pMode[0]->isEnabled());
    EXPECT_FALSE(view->GetStimPage()->isEnabled());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_eAcqState != eAcqIdle && std::chrono::steady_clock::now() < end) Pump(10);
    ASSERT_EQ(g_eAcqState, eAcqIdle);
    m_Lib.SetPaced(false);
    EXPECT_TRUE(view->GetRecGenPage()->m_pSweep[2]->isEnabled());
    EXPECT_TRUE(view->GetChanPage()->m_pFreq->isEnabled());
    EXPECT_TRUE(view->GetTrigPage()->m_pMode[0]->isEnabled());
    EXPECT_TRUE(view->GetStimPage()->isEnabled());
}

// After a recording, the external trigger: Arm greys every page (the Trigger page's modes, the Input
// page's rate, the Output page, the save modes) and the window's end time; Disarm before any
// trigger gives them all back, so that manual mode can be chosen again. Arm started anew, so the
// earlier recording went and nothing was recorded since: the bar's Save, File > Save and Save Data
// are greyed, the axes stay empty, the window's title has no "*" and closing the window asks nothing.
TEST_F(DTGenAcqViewTest, ArmThenDisarmGivesThePagesBackAndLeavesNothingToSave)
{
    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    m_Lib.SetPaced(true);
    ClickBar(view, CAcqGenDlgBar::IDC_START);
    ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqIdle; }));
    ASSERT_TRUE(doc.HasFramesToSave());
    view->GetSheetBar()->SetActivePage(view->GetTrigPage());
    view->GetTrigPage()->m_pMode[2]->click();
    ASSERT_EQ(doc.m_nTrigMode, 2);
    const auto pagesEnabled = [view] {
        return std::vector<bool>{view->GetTrigPage()->m_pMode[0]->isEnabled(),
                                 view->GetChanPage()->m_pFreq->isEnabled(), view->GetStimPage()->isEnabled(),
                                 view->GetRecGenPage()->m_pSave[0]->isEnabled()};
    };
    ClickBar(view, CAcqGenDlgBar::IDC_ARM);
    ASSERT_EQ(g_eAcqState, eAcqArmed) << m_Host->LastMessage();
    EXPECT_EQ(pagesEnabled(), std::vector<bool>(4, false));
    ClickBar(view, CAcqGenDlgBar::IDC_ARM);   // Disarm
    m_Lib.SetPaced(false);
    ASSERT_EQ(g_eAcqState, eAcqIdle);
    EXPECT_EQ(pagesEnabled(), std::vector<bool>(4, true));
    // The window's end time can be typed again (the length of the next sweep).
    ASSERT_NE(view->GetEndEdit(), nullptr);
    EXPECT_FALSE(view->GetEndEdit()->isReadOnly());
    view->GetTrigPage()->m_pMode[0]->click();
    EXPECT_EQ(doc.m_nTrigMode, 0);
    EXPECT_FALSE(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_START)->isHidden());

    EXPECT_FALSE(doc.HasFramesToSave());
    EXPECT_FALSE(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_SAVE_MENU)->isEnabled());
    // With nothing recorded the axes stay empty, also once another tab is shown: no row of the data
    // area is drawn across in the grey of a stretch without data.
    view->GetSheetBar()->GetSheet()->setCurrentIndex(1);
    Pump(10);
    const QImage picture = view->grab().toImage();
    const CRect& area = view->GetDrawArea();
    int greyest = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        int grey = 0;
        for (int x = area.left; x < area.right; ++x) grey += picture.pixelColor(x, y) == QColor(192, 192, 192) ? 1 : 0;
        greyest = std::max(greyest, grey);
    }
    EXPECT_LT(greyest, area.Width() / 2);
    m_Shell.Commands().UpdateAll();
    for (const QStringList& item :
         {QStringList{QStringLiteral("File"), QStringLiteral("Save")},
          QStringList{QStringLiteral("File"), QStringLiteral("Save Data"), QStringLiteral("All")},
          QStringList{QStringLiteral("File"), QStringLiteral("Save Data"), QStringLiteral("Visible")}}) {
        QAction* action = FindMenuItem(m_Shell.MainFrame(), item);
        ASSERT_NE(action, nullptr) << item.join(QStringLiteral(" > ")).toStdString();
        EXPECT_FALSE(action->isEnabled()) << item.join(QStringLiteral(" > ")).toStdString();
    }
    // Nothing unsaved: the Window menu lists the window without its "*".
    Pump(5);
    EXPECT_FALSE(doc.IsModified());
    CChildFrame* frame = m_Shell.MainFrame()->GetChildFrames(&doc).value(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("DT data acquisition"));
    const std::size_t shown = m_Host->messages.size();
    frame->close();
    Pump(20);
    EXPECT_EQ(m_Host->messages.size(), shown) << m_Host->LastMessage();
    EXPECT_TRUE(m_Shell.MainFrame()->GetChildFrames(nullptr).isEmpty());
}

// File > Save config writes the window's set-up (the shown page applied first); Record/Stimulate >
// Load from config opens a new window with it, and each tab shows the loaded values.
TEST_F(DTGenAcqViewTest, SaveConfigAndLoadFromConfigThroughTheMenus)
{
    TempDir dir;
    const std::string path = dir.File("rig.skmr-cfg");
    {
        CDTGenAcqView* view = OpenBoardWindow();
        ASSERT_NE(view, nullptr);
        CAcqDoc& doc = view->GetAcqDocument();
        view->GetRecGenPage()->m_pSweep[1]->click();
        view->GetRecGenPage()->m_pTimeLimit->setText(QStringLiteral("7.5"));   // applied by Save config
        for (std::size_t k = 0; k < 4; ++k) doc.m_bChanOn[k] = 1;
        doc.m_dBoardChanGain[3] = 8.0;
        doc.SetSampleInterval(0.25);
        doc.m_nTrigMode = 2;
        doc.m_nEpisodeCount = 9;
        QAction* save = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Save config")});
        ASSERT_NE(save, nullptr);
        m_Shell.Commands().UpdateAll();
        ASSERT_TRUE(save->isEnabled());
        m_Host->fileChoices.push_back({path});
        WhenShown<CFileComment>([](CFileComment* d) { d->accept(); });
        save->trigger();
        ASSERT_TRUE(FileExists(path)) << m_Host->LastMessage();
        EXPECT_EQ(doc.m_dRecordSecs, 7.5);
        for (CChildFrame* f : m_Shell.MainFrame()->GetChildFrames(nullptr)) f->CloseQuietly();
        Pump(20);
    }
    QAction* load = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Record/Stimulate"),
                                                       QStringLiteral("Load from config")});
    ASSERT_NE(load, nullptr);
    m_Shell.Commands().UpdateAll();
    m_Host->fileChoices.push_back({path});
    WhenShown<CDTBoard>([](CDTBoard* d) {
        ClickDialogButton(d, QDialogButtonBox::Ok);
        WhenShown<CAcqHardware>([](CAcqHardware* h) { ClickDialogButton(h, QDialogButtonBox::Ok); });
    });
    load->trigger();
    CChildFrame* frame = m_Shell.MainFrame()->GetActiveChildFrame();
    ASSERT_NE(frame, nullptr);
    auto* view = frame->GetView()->findChild<CDTGenAcqView*>();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    EXPECT_EQ(doc.GetTitle(), "General DataTranslation AD-DA");
    EXPECT_EQ(doc.m_nSweepMode, 1);
    EXPECT_EQ(doc.m_dRecordSecs, 7.5);
    EXPECT_EQ(doc.GetNumTraces(), 4);
    EXPECT_DOUBLE_EQ(doc.GetSampleInterval(), 0.25);
    // The active tab and each tab shown next show the loaded values.
    CAcqPropPageRecGen* gen = view->GetRecGenPage();
    EXPECT_TRUE(gen->m_pSweep[1]->isChecked());
    EXPECT_EQ(gen->m_pTimeLimit->text(), QStringLiteral("7.5"));
    QTabWidget* sheet = view->GetSheetBar()->GetSheet();
    sheet->setCurrentIndex(1);
    CAcqPropPage16Chan* chan = view->GetChanPage();
    EXPECT_TRUE(chan->m_pOn[3]->isChecked());
    EXPECT_FALSE(chan->m_pOn[4]->isChecked());
    EXPECT_EQ(chan->m_cbGain[3]->currentText(), QStringLiteral("8"));
    EXPECT_EQ(chan->m_pFreq->text(), QStringLiteral("4"));
    sheet->setCurrentIndex(2);
    CAcqPropPageTrig* trig = view->GetTrigPage();
    EXPECT_TRUE(trig->m_pMode[2]->isChecked());
    EXPECT_EQ(trig->m_pCount->text(), QStringLiteral("9"));
}

// "Use pre-set" with no name yet runs Set name: its save dialog does not ask whether to replace an
// existing file (the names the recordings will take are checked next), and the overwrite warning
// that follows lists the chosen file, which exists.
TEST_F(DTGenAcqViewTest, SetNameLeavesTheReplaceQuestionToTheOverwriteWarning)
{
    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CAcqPropPageRecGen* gen = view->GetRecGenPage();
    const std::string existing = WriteFile(m_Dir, "taken.skmr-rec", "x");
    m_Host->fileChoices.push_back({existing});
    QString listed;
    WhenShown<CAcqOverwriteWarning>([&listed](CAcqOverwriteWarning* w) {
        listed = w->m_strFiles;
        w->reject();
    });
    gen->m_pUsePreset->click();
    Pump(5);
    ASSERT_FALSE(m_Host->fileDialogs.empty());
    EXPECT_EQ(m_Host->fileDialogs.back().title, "Set filename for next auto-save after acquisition ");
    EXPECT_FALSE(m_Host->fileDialogs.back().confirmOverwrite);
    EXPECT_EQ(view->GetAcqDocument().m_strAutoSaveBase, existing);
    EXPECT_TRUE(listed.contains(QStringLiteral("taken.skmr-rec"))) << listed.toStdString();
}

// The Trigger page's count of a timer series: a count that grows checks the names the series will
// take (with save mode 3 each episode its own number); a count the edit refuses is not kept, so a
// smaller count typed after it is not taken as grown and checks nothing.
TEST_F(DTGenAcqViewTest, CountTypedAfterARefusedOneIsComparedWithTheLastTaken)
{
    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    WriteFile(m_Dir, "rec0007.skmr-rec", "x");   // the seventh episode's name is taken
    // "Auto save, no append" from rec0001 on the Acquisition page.
    view->GetSheetBar()->SetActivePage(view->GetRecGenPage());
    m_Host->fileChoices.push_back({(std::filesystem::path(m_Dir.path().toStdString()) / "rec0001.skmr-rec").string()});
    view->GetRecGenPage()->m_pSave[3]->click();
    ASSERT_EQ(doc.m_nSaveMode, 3);
    std::vector<std::string> warned;
    CUiRequestScope scope;
    scope.Handle<cAcqOverwriteWarning>([&warned](cAcqOverwriteWarning& w) {
        warned.push_back(w.m_strFiles);
        return true;
    });
    CAcqPropPageTrig* trig = view->GetTrigPage();
    view->GetSheetBar()->SetActivePage(trig);
    trig->m_pMode[1]->click();   // Timer repeat, 5 episodes: rec0001 to rec0005 are free
    ASSERT_EQ(doc.m_nTrigMode, 1);
    ASSERT_TRUE(trig->m_pCount->isEnabled());
    EXPECT_TRUE(warned.empty());
    CMessageCatcher catcher;
    const auto typeCount = [trig](const char* text) {
        trig->m_pCount->setFocus();
        trig->m_pCount->setText(QString::fromLatin1(text));
        QTest::keyClick(trig->m_pCount, Qt::Key_Return);
        Pump(5);
    };
    typeCount("8");   // grown: rec0007 is listed
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0], "rec0007.skmr-rec\r\n");
    EXPECT_EQ(doc.m_nEpisodeCount, 8);
    typeCount("0");   // refused
    ASSERT_TRUE(catcher.WaitFor(1));
    EXPECT_EQ(catcher.Last(), QStringLiteral("Please enter an integer between 1 and 999999999."));
    EXPECT_EQ(doc.m_nEpisodeCount, 8);
    typeCount("7");   // fewer than the 8 taken: nothing is checked again
    EXPECT_EQ(warned.size(), 1u);
    EXPECT_EQ(doc.m_nEpisodeCount, 8);   // the page applies it with its other values
    typeCount("9");                      // grown again
    EXPECT_EQ(warned.size(), 2u);
    EXPECT_EQ(doc.m_nEpisodeCount, 9);
}
