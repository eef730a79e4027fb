// The refractory-protocol window opened through File > Record/Stimulate > Refractory protocol on the
// simulated board: its bar in both searches, a manual Try and Accept and an automatic search saved
// to files, the question on leaving asked only about unsaved sweeps, navigation within the sweep
// (commands, the slider's box and the pan), autoscale, the cursor lines of the monitored window, the
// review of stored sweeps, the frames' layout on opening, F1 on the protocol's pages and the details
// of a saved recording.
#include "DTGenAcqFixture.h"
#include "HelpTopicTestUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <filesystem>

#include "acquisition/AcqPropPage16Chan.h"
#include "acquisition/AcqState.h"
#include "acquisition/dt/AcqPropPageRefrAutoMon.h"
#include "acquisition/dt/DTRefrAcqView.h"
#include "acquisition/refr/RefrProtocol.h"
#include "acquisition/stimulus/AcqPropPageRefrStim.h"
#include "commands/CommandIds.h"
#include "doc/EventChan.h"
#include "formats/RefrDetails.h"
#include "kit/DragLine.h"
#include "kit/FileComment.h"
#include "kit/HelpTopic.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/PropSheetBar.h"

namespace {

// A millivolt value of an offset-binary code over +-10 V.
float RefrCodeMillivolts(std::int32_t code)
{
    return (float(code) * 20.0f / 65536.0f - 10.0f) * 1000.0f;
}

QString RefrItemText(QWidget* page, int id)
{
    auto* e = page ? page->findChild<QLineEdit*>(QString::number(id)) : nullptr;
    return e ? e->text() : QStringLiteral("<none>");
}

// Sends one mouse event to w at (x, y).
void RefrMouse(QWidget* w, QEvent::Type type, int x, int y)
{
    const QPointF local(x, y);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

}   // namespace

class DTRefrAcqViewTest : public DTGenAcqViewTest {
protected:
    // The window opened through the menu (chooser and capabilities accepted), or null.
    CDTRefrAcqView* OpenRefrView()
    {
        WhenShown<CDTBoard>([](CDTBoard* d) {
            ClickDialogButton(d, QDialogButtonBox::Ok);
            WhenShown<CAcqHardware>([](CAcqHardware* h) { ClickDialogButton(h, QDialogButtonBox::Ok); });
        });
        QAction* item = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Record/Stimulate"),
                                                           QStringLiteral("Refractory protocol")});
        m_Shell.Commands().UpdateAll();
        if (!item) return nullptr;
        item->trigger();
        CChildFrame* frame = m_Shell.MainFrame()->GetActiveChildFrame();
        return frame && frame->GetView() ? frame->GetView()->findChild<CDTRefrAcqView*>() : nullptr;
    }
    static bool BarEnabled(CAcqView* view, int id) { return view->GetDlgBar()->Control(id)->isEnabled(); }
    static bool BarShown(CAcqView* view, int id) { return !view->GetDlgBar()->Control(id)->isHidden(); }
    static QStringList SheetTabs(CDTRefrAcqView* view)
    {
        QStringList tabs;
        QTabWidget* sheet = view->GetSheetBar()->GetSheet();
        for (int i = 0; i < sheet->count(); ++i) tabs << sheet->tabText(i);
        return tabs;
    }
    // Chooses the search on the stimulus page as a click does.
    static void ChooseSearch(CDTRefrAcqView* view, int search)
    {
        view->GetStimPage()->m_pSearch[std::size_t(search)]->click();
    }
    // Fires Try (or Start) and waits until n sweeps are there and the protocol is idle again.
    bool TryUntil(CDTRefrAcqView* view, int n)
    {
        ClickBar(view, CAcqGenDlgBar::IDC_START);
        return PumpUntil([&] { return view->GetNumSweeps() == n && g_eAcqState == eAcqIdle; });
    }
    // Saves through the bar's Save into name (the comment dialog accepted).
    std::string SaveThroughBar(CDTRefrAcqView* view, const std::string& name)
    {
        const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / name).string();
        m_Host->fileChoices.push_back({path});
        OnNextModal([](QWidget* w) {
            if (auto* d = qobject_cast<CFileComment*>(w)) d->accept();
        });
        ClickBar(view, CAcqGenDlgBar::IDC_SAVE);
        Pump(20);
        return path;
    }
};

// The menu opens the manual search with the protocol's defaults, its bar and two pages.
TEST_F(DTRefrAcqViewTest, MenuOpensTheManualSearchWithItsBarAndPages)
{
    CDTRefrAcqView* view = OpenRefrView();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    EXPECT_TRUE(m_Host->messages.empty()) << m_Host->LastMessage();   // no complaint about hidden axes
    CAcqDoc& doc = view->GetAcqDocument();
    EXPECT_EQ(doc.GetTitle(), "Refractory period");
    EXPECT_EQ(doc.m_eInterface, eIfDTRefrManual);
    EXPECT_DOUBLE_EQ(doc.GetSampleInterval(), 0.05);
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 0.0);
    EXPECT_DOUBLE_EQ(view->GetEndTime(), 40.0);
    EXPECT_EQ(SheetTabs(view), (QStringList{QStringLiteral("Input"), QStringLiteral("Stim / Rec")}));
    EXPECT_EQ(view->GetAutoMonPage(), nullptr);
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_START), QStringLiteral("Try"));
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_STOP), QStringLiteral("Accept"));
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_MONITOR), QStringLiteral("Clear"));
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_DONE), QStringLiteral("Del all"));
    EXPECT_TRUE(BarShown(view, CAcqGenDlgBar::IDC_MONITOR));
    EXPECT_FALSE(BarShown(view, CAcqGenDlgBar::IDC_MSG));
    EXPECT_TRUE(BarEnabled(view, CAcqGenDlgBar::IDC_START));
    for (const int id :
         {CAcqGenDlgBar::IDC_STOP, CAcqGenDlgBar::IDC_MONITOR, CAcqGenDlgBar::IDC_DONE, CAcqGenDlgBar::IDC_SAVE})
        EXPECT_FALSE(BarEnabled(view, id)) << id;
    // The current trial amplitude and delay are the initial ones.
    EXPECT_EQ(RefrItemText(view->GetStimPage(), 2968), QStringLiteral("1.00"));
    EXPECT_EQ(RefrItemText(view->GetStimPage(), 2969), QStringLiteral("15.00"));
}

TEST_F(DTRefrAcqViewTest, BoardWithoutAnalogueOutputIsRefused)
{
    m_Lib.Spec().m_nDAs = 0;
    EXPECT_EQ(OpenRefrView(), nullptr);
    Pump(20);
    EXPECT_EQ(m_Host->LastMessage(), "You need a DT board with stimulus capabilities to run the Refractory protocol.");
    EXPECT_TRUE(m_Shell.MainFrame()->GetChildFrames(nullptr).isEmpty());
    EXPECT_TRUE(m_Shell.DocManager().GetAllDocuments().empty());
}

// Try twice, Accept the last, save: the file holds the accepted sweep only.
TEST_F(DTRefrAcqViewTest, ManualTryAcceptAndSave)
{
    CDTRefrAcqView* view = OpenRefrView();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    m_Lib.SetPaced(true);
    ASSERT_TRUE(TryUntil(view, 1)) << m_Host->LastMessage();
    ASSERT_TRUE(TryUntil(view, 2)) << m_Host->LastMessage();
    m_Lib.SetPaced(false);
    cSweep sweep;
    ASSERT_TRUE(view->GetProtocol().GetSweep(1, sweep));
    // 40 ms at 0.05 ms: 801 samples of channel 1, the board's codes in mV.
    ASSERT_EQ(sweep.m_pChan[0].size(), 801u);
    for (const int f : {0, 400, 800})
        EXPECT_FLOAT_EQ(sweep.m_pChan[0][std::size_t(f)], RefrCodeMillivolts(GenViewCode(0, std::uint64_t(f)))) << f;
    EXPECT_FLOAT_EQ(sweep.m_fTrialAmp, 1.0f);   // without auto-increment every Try keeps the amplitude
    EXPECT_TRUE(BarEnabled(view, CAcqGenDlgBar::IDC_STOP));
    EXPECT_TRUE(BarEnabled(view, CAcqGenDlgBar::IDC_MONITOR));
    EXPECT_FALSE(BarEnabled(view, CAcqGenDlgBar::IDC_SAVE));

    ClickBar(view, CAcqGenDlgBar::IDC_STOP);   // Accept
    Pump(10);
    EXPECT_EQ(view->GetNumSweeps(), 0);
    EXPECT_EQ(view->GetNumAcceptedSweeps(), 1);
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_MSG), QStringLiteral("count: 1"));
    EXPECT_TRUE(BarEnabled(view, CAcqGenDlgBar::IDC_SAVE));
    EXPECT_TRUE(BarEnabled(view, CAcqGenDlgBar::IDC_DONE));
    // The Window menu marks the window "*" while an accepted sweep is in no file, and not after.
    CChildFrame* frame = m_Shell.MainFrame()->GetChildFrames(&view->GetAcqDocument()).value(0);
    ASSERT_NE(frame, nullptr);
    Pump(5);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("*Refractory period"));

    // Saved with a comment: the comment goes with the file, and nothing is left unsaved.
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "manual.skmr-rec").string();
    m_Host->fileChoices.push_back({path});
    OnNextModal([](QWidget* w) {
        if (auto* d = qobject_cast<CFileComment*>(w)) {
            d->Edit()->setPlainText(QStringLiteral("Sciatic nerve, pair 3"));
            d->accept();
        }
    });
    ClickBar(view, CAcqGenDlgBar::IDC_SAVE);
    Pump(20);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Refractory period"));
    auto* rec = dynamic_cast<CAcqDoc*>(m_Shell.DocManager().FindDocumentExact(path));
    ASSERT_NE(rec, nullptr) << m_Host->LastMessage();
    EXPECT_EQ(rec->GetNumSamples(0), 801);
    EXPECT_EQ(rec->GetFileComment(), "Sciatic nerve, pair 3");
    ASSERT_NE(rec->GetEventChan(0), nullptr);
    EXPECT_EQ(rec->GetEventChan(0)->GetNumEvents(), 1);
    EXPECT_FLOAT_EQ(rec->GetSampleValue(0, 400), RefrCodeMillivolts(GenViewCode(0, 400)));
    // The sweeps stay in the window until Del all.
    EXPECT_EQ(view->GetNumAcceptedSweeps(), 1);
    ClickBar(view, CAcqGenDlgBar::IDC_DONE);
    EXPECT_EQ(view->GetNumAcceptedSweeps(), 0);
    EXPECT_FALSE(BarEnabled(view, CAcqGenDlgBar::IDC_DONE));
}

// Leaving the window (or the program) asks only about sweeps that no save holds, and offers to save
// them: after a save nothing is asked; a sweep accepted since is asked about, and Yes saves both.
TEST_F(DTRefrAcqViewTest, ClosingAsksOnlyAboutUnsavedSweepsAndOffersSave)
{
    CDTRefrAcqView* view = OpenRefrView();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CAcqDoc& doc = view->GetAcqDocument();
    m_Lib.SetPaced(true);
    ASSERT_TRUE(TryUntil(view, 1)) << m_Host->LastMessage();
    ClickBar(view, CAcqGenDlgBar::IDC_STOP);   // Accept
    Pump(10);
    SaveThroughBar(view, "first.skmr-rec");
    std::size_t shown = m_Host->messages.size();
    EXPECT_TRUE(m_Shell.CanCloseAllDocuments());
    EXPECT_EQ(m_Host->messages.size(), shown) << m_Host->LastMessage();

    ASSERT_TRUE(TryUntil(view, 1)) << m_Host->LastMessage();
    ClickBar(view, CAcqGenDlgBar::IDC_STOP);
    Pump(10);
    m_Lib.SetPaced(false);
    ASSERT_EQ(view->GetNumAcceptedSweeps(), 2);
    shown = m_Host->messages.size();
    m_Host->answers.push_back(IDCANCEL);
    EXPECT_FALSE(m_Shell.CanCloseAllDocuments());
    ASSERT_EQ(m_Host->messages.size(), shown + 1);
    EXPECT_EQ(m_Host->messages[shown].text,
              "You have made changes to \"Refractory period\" which have not been saved.");
    EXPECT_EQ(m_Host->messages[shown].type & 0xF, unsigned(MB_YESNOCANCEL));

    const std::string second = (std::filesystem::path(m_Dir.path().toStdString()) / "second.skmr-rec").string();
    m_Host->answers.push_back(IDYES);
    m_Host->fileChoices.push_back({second});
    OnNextModal([](QWidget* w) {
        if (auto* d = qobject_cast<CFileComment*>(w)) d->accept();
    });
    CChildFrame* frame = m_Shell.MainFrame()->GetChildFrames(&doc).value(0);
    ASSERT_NE(frame, nullptr);
    frame->close();
    Pump(20);
    auto* rec = dynamic_cast<CAcqDoc*>(m_Shell.DocManager().FindDocumentExact(second));
    ASSERT_NE(rec, nullptr) << m_Host->LastMessage();
    EXPECT_EQ(rec->GetNumSamples(0), 2 * 801);
}

// The Input page asks before a change of the channels or of the input mode drops the sweeps the
// window holds: No keeps the sweeps and the set-up, Yes clears the sweeps and takes the change.
TEST_F(DTRefrAcqViewTest, InputChangesAskBeforeDroppingTheSweeps)
{
    CDTRefrAcqView* view = OpenRefrView();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CAcqDoc& doc = view->GetAcqDocument();
    CAcqPropPage16Chan* page = view->GetChanPage();
    ASSERT_NE(page, nullptr);
    m_Lib.SetPaced(true);
    ASSERT_TRUE(TryUntil(view, 1)) << m_Host->LastMessage();
    ClickBar(view, CAcqGenDlgBar::IDC_STOP);   // Accept
    Pump(10);
    ASSERT_TRUE(TryUntil(view, 1)) << m_Host->LastMessage();
    ASSERT_EQ(view->GetNumAcceptedSweeps(), 1);

    QCheckBox* second = page->m_pOn[1];
    std::size_t shown = m_Host->messages.size();
    m_Host->answers.push_back(IDNO);
    second->click();
    ASSERT_EQ(m_Host->messages.size(), shown + 1);
    EXPECT_EQ(m_Host->messages[shown].text,
              "Changing the number of active channels will delete unsaved data. Continue?");
    EXPECT_FALSE(second->isChecked());
    EXPECT_EQ(doc.GetNumChanOn(), 1);
    EXPECT_EQ(view->GetNumAcceptedSweeps(), 1);
    EXPECT_EQ(view->GetNumSweeps(), 1);

    m_Host->answers.push_back(IDYES);
    second->click();
    EXPECT_EQ(doc.GetNumChanOn(), 2);
    EXPECT_EQ(view->GetNumAcceptedSweeps(), 0);
    EXPECT_EQ(view->GetNumSweeps(), 0);

    ASSERT_TRUE(TryUntil(view, 1)) << m_Host->LastMessage();
    m_Lib.SetPaced(false);
    shown = m_Host->messages.size();
    m_Host->answers.push_back(IDNO);
    page->m_pDiff->click();
    ASSERT_EQ(m_Host->messages.size(), shown + 1);
    EXPECT_EQ(m_Host->messages[shown].text, "Changing the ADC mode will delete unsaved data. Continue?");
    EXPECT_EQ(doc.m_nAdcInputMode, 0);
    EXPECT_TRUE(page->m_pSingle->isChecked());
    EXPECT_EQ(view->GetNumSweeps(), 1);
}

// Auto search: switching discards the sweeps and adds the monitor page; Start runs until the delay
// falls below its minimum; the run saves one episode a sweep.
TEST_F(DTRefrAcqViewTest, AutoSearchRunsToItsEndAndSaves)
{
    CDTRefrAcqView* view = OpenRefrView();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    m_Lib.SetPaced(true);
    ASSERT_TRUE(TryUntil(view, 1)) << m_Host->LastMessage();
    ChooseSearch(view, 1);
    CAcqDoc& doc = view->GetAcqDocument();
    EXPECT_EQ(doc.m_eInterface, eIfDTRefrAuto);
    EXPECT_EQ(view->GetNumSweeps(), 0);   // switching the search discards every sweep
    ASSERT_NE(view->GetAutoMonPage(), nullptr);
    EXPECT_EQ(SheetTabs(view).last(), QStringLiteral("Monitor"));
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_START), QStringLiteral("Start"));
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_STOP), QStringLiteral("Stop"));
    EXPECT_FALSE(BarShown(view, CAcqGenDlgBar::IDC_MONITOR));
    EXPECT_TRUE(BarShown(view, CAcqGenDlgBar::IDC_MSG));

    // A short run: 10 ms sweeps at 50 Hz, delays 6, 5 and 4 ms (3 is below the minimum of 4).
    ASSERT_TRUE(view->SetSweepDuration(10.0f));
    doc.m_fTrialRate = 50.0f;
    doc.m_fTrialDelayInit = 6.0f;
    doc.m_fTrialDelayMin = 4.0f;
    doc.m_fTrialAmpMax = 2.0f;
    doc.m_fMonitorStart = 6.0f;
    doc.m_fMonitorEnd = 8.0f;
    view->GetStimPage()->InitFromDoc();
    view->GetAutoMonPage()->InitFromDoc();
    ClickBar(view, CAcqGenDlgBar::IDC_START);
    EXPECT_NE(g_eAcqState, eAcqIdle) << m_Host->LastMessage();
    EXPECT_TRUE(view->GetTrialTimer()->isActive());
    EXPECT_FALSE(BarEnabled(view, CAcqGenDlgBar::IDC_START));
    EXPECT_TRUE(BarEnabled(view, CAcqGenDlgBar::IDC_STOP));
    ASSERT_TRUE(PumpUntil([&] { return g_eAcqState == eAcqIdle; })) << m_Host->LastMessage();
    m_Lib.SetPaced(false);
    EXPECT_FALSE(view->GetTrialTimer()->isActive());
    // At least the untested first sweep, the baseline and one tested sweep at each of the delays.
    const int sweeps = view->GetNumSweeps();
    EXPECT_GE(sweeps, 9);
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_MSG), QStringLiteral("count: %1").arg(sweeps));
    EXPECT_TRUE(BarEnabled(view, CAcqGenDlgBar::IDC_SAVE));
    // The current delay shown is that of the last sweep taken (4 ms), not the 3 ms below the minimum
    // that ended the run.
    EXPECT_EQ(RefrItemText(view->GetAutoMonPage(), 2969), QStringLiteral("4.00"));
    EXPECT_EQ(RefrItemText(view->GetStimPage(), 2969), QStringLiteral("4.00"));

    const std::string path = SaveThroughBar(view, "auto.skmr-rec");
    auto* rec = dynamic_cast<CAcqDoc*>(m_Shell.DocManager().FindDocumentExact(path));
    ASSERT_NE(rec, nullptr) << m_Host->LastMessage();
    EXPECT_EQ(rec->m_eInterface, eIfDTRefrAuto);
    EXPECT_EQ(rec->GetEventChan(0)->GetNumEvents(), sweeps);
    EXPECT_EQ(rec->GetNumSamples(0), sweeps * 201);
}

// Navigation keeps to the sweep: nothing starts before 0; Right page stops once the end is reached.
TEST_F(DTRefrAcqViewTest, NavigationWithinTheSweep)
{
    CDTRefrAcqView* view = OpenRefrView();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    const auto state = [view](int id) {
        CCmdState s;
        view->GetCommandState(id, s);
        return s.enabled;
    };
    EXPECT_FALSE(state(ID_NAV_LEFT_PAGE));
    EXPECT_FALSE(state(ID_NAV_RIGHT_PAGE));   // the whole sweep is shown
    struct {
        int id;
        double start, end;
    } const steps[] = {
        {ID_NAV_EXPAND, 0.0, 20.0},        {ID_NAV_RIGHT_PAGE, 20.0, 40.0}, {ID_NAV_LEFT_PERCENT, 16.0, 36.0},
        {ID_NAV_LEFT_PAGE, 0.0, 20.0},     {ID_NAV_END, 20.0, 40.0},        {ID_NAV_COMPRESS, 20.0, 60.0},
        {ID_NAV_LEFT_PERCENT, 12.0, 52.0}, {ID_NAV_START, 0.0, 40.0},       {ID_NAV_SHOW_ALL, 0.0, 40.0},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(view->OnCommand(s.id)) << s.id;
        EXPECT_DOUBLE_EQ(view->GetStartTime(), s.start) << s.id;
        EXPECT_DOUBLE_EQ(view->GetEndTime(), s.end) << s.id;
        EXPECT_DOUBLE_EQ(view->GetTimePerDiv(), (s.end - s.start) / 8.0) << s.id;
    }
    view->OnCommand(ID_NAV_EXPAND);   // 0 .. 20
    EXPECT_FALSE(state(ID_NAV_START));
    view->OnCommand(ID_NAV_LEFT_PAGE);
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 0.0);
    EXPECT_TRUE(state(ID_NAV_RIGHT_PAGE));
}

// Autoscale of a constant sweep widens the axis by 0.1 each way; the vertical drag of a sweep moves
// its channel's axis.
TEST_F(DTRefrAcqViewTest, AutoscaleOfAFlatSweepAndAxisDrag)
{
    m_Lib.SetGenerator([](int, std::uint64_t) { return std::int32_t(0xC000); });   // +5 V: 5000 mV
    CDTRefrAcqView* view = OpenRefrView();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    m_Lib.SetPaced(true);
    ASSERT_TRUE(TryUntil(view, 1)) << m_Host->LastMessage();
    m_Lib.SetPaced(false);
    CVertAxis* axis = view->GetAxis(view->GetTraceAxis(0));
    ASSERT_NE(axis, nullptr);
    view->SelectTraceAxis(0, true);
    CCmdState s;
    ASSERT_TRUE(view->GetCommandState(ID_TRACE_AUTOSCALE, s));
    EXPECT_TRUE(s.enabled);
    view->OnCommand(ID_TRACE_AUTOSCALE);
    EXPECT_DOUBLE_EQ(axis->m_Max, 5000.1);
    EXPECT_DOUBLE_EQ(axis->m_Min, 4999.9);
    // Painted, the new sweep is a grey line across the data area at 5000 mV.
    const QImage image = view->grab().toImage();
    const int row = view->ValueToY(5000.0f, 0);
    for (const int x : {view->GetDrawArea().left + 3, view->GetDrawArea().right - 4}) {
        bool grey = false;
        for (int dy = -1; dy <= 1; ++dy) grey = grey || image.pixelColor(x, row + dy) == QColor(0xA0, 0xA0, 0xA0);
        EXPECT_TRUE(grey) << x;
    }
    // 0.2 mV over the axis' rows: dragging the sweep 10 rows down raises both limits by 10 rows' worth.
    const double perUnit = view->GetPixelsPerUnit(0);
    ASSERT_GT(perUnit, 0.0);
    view->DragTraceAxis(0, 100, 110);
    EXPECT_NEAR(axis->m_Max, 5000.1 + 10.0 / perUnit, 1e-9);
    EXPECT_NEAR(axis->m_Min, 4999.9 + 10.0 / perUnit, 1e-9);
}

// In the auto search the cursor lines move the monitored window: dragged by the mouse, the start
// line sets the window's start on the page and in the document; the end line cannot come closer
// than two sample intervals.
TEST_F(DTRefrAcqViewTest, CursorLinesMoveTheMonitoredWindow)
{
    CDTRefrAcqView* view = OpenRefrView();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    ChooseSearch(view, 1);
    CAcqPropPageRefrAutoMon* page = view->GetAutoMonPage();
    ASSERT_NE(page, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    // The monitored window (15 to 20 ms) is a light grey box between a red and a blue line.
    const QImage image = view->grab().toImage();
    const int x15 = view->TimeToX(15.0), x20 = view->TimeToX(20.0), x10 = view->TimeToX(10.0);
    const int y = (view->GetDrawArea().top + view->GetDrawArea().bottom) / 2;
    EXPECT_EQ(image.pixelColor(x15, y), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(x20, y), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor((x15 + x20) / 2, y + 7), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_NE(image.pixelColor(x10, y + 7), QColor(0xF0, 0xF0, 0xF0));
    QTimer::singleShot(0, view, [view, x10, y] {
        RefrMouse(view, QEvent::MouseMove, x10, y);
        RefrMouse(view, QEvent::MouseButtonRelease, x10, y);
    });
    RefrMouse(view, QEvent::MouseButtonPress, x15, y);
    const float t = float(view->XToTime(x10));
    EXPECT_FLOAT_EQ(doc.m_fMonitorStart, t);
    EXPECT_FLOAT_EQ(view->GetMonStart(), t);
    EXPECT_FLOAT_EQ(page->m_pStart->GetFloatValue(), t);
    EXPECT_FLOAT_EQ(page->m_pEnd->GetFloatMin(), t + 0.05f);
    // The end line dragged onto the start line stops two sample intervals after it.
    const int gap = view->TimeToX(0.1) - view->TimeToX(0.0);
    QTimer::singleShot(0, view, [view, x10, y] {
        RefrMouse(view, QEvent::MouseMove, x10 - 30, y);
        RefrMouse(view, QEvent::MouseButtonRelease, x10 - 30, y);
    });
    RefrMouse(view, QEvent::MouseButtonPress, x20, y);
    EXPECT_EQ(view->GetEndLine()->m_nPixelPos, view->GetStartLine()->m_nPixelPos + gap);
    EXPECT_FLOAT_EQ(doc.m_fMonitorEnd, float(view->XToTime(view->GetStartLine()->m_nPixelPos + gap)));
    // In the manual search the lines are not there.
    ChooseSearch(view, 0);
    EXPECT_EQ(view->GetAutoMonPage(), nullptr);
}

// The review draws a stored sweep with its two predecessors and works out its delta from them.
TEST_F(DTRefrAcqViewTest, ReviewRecalculatesTheDelta)
{
    // Sweep j holds j x j x 100 codes above mid-scale from 15 ms on (sample 300 at 0.05 ms).
    std::atomic<int> sweep{-1};
    m_Lib.SetGenerator([&sweep](int, std::uint64_t frame) {
        if (frame == 0) ++sweep;
        const int j = sweep.load();
        return std::int32_t(32768 + (frame >= 300 ? j * j * 100 : 0));
    });
    CDTRefrAcqView* view = OpenRefrView();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    m_Lib.SetPaced(true);
    for (int n = 1; n <= 4; ++n) ASSERT_TRUE(TryUntil(view, n)) << m_Host->LastMessage();
    m_Lib.SetPaced(false);
    // The review lives on the monitor page: the manual tries stay when the page is made for them.
    CAcqDoc& doc = view->GetAcqDocument();
    doc.m_eInterface = eIfDTRefrAuto;
    view->UpdateAutoMonPage();
    CAcqPropPageRefrAutoMon* page = view->GetAutoMonPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(view->GetNumSweeps(), 4);
    page->m_pReview->click();
    EXPECT_EQ(RefrItemText(page, CAcqPropPageRefrAutoMon::IDC_SWEEP_COUNT), QStringLiteral("4"));
    EXPECT_EQ(view->GetReviewIndex(), 0);
    EXPECT_EQ(RefrItemText(page, CAcqPropPageRefrAutoMon::IDC_REVIEW_DELTA), QString());
    // Sweep 3 against 2 and 1 (amplitudes 0, 100, 400 codes): |400 - 100| / |100 - 0| = 3.
    page->m_pReviewSweep->SetIntValue(3, true);
    EXPECT_EQ(view->GetReviewIndex(), 2);
    EXPECT_EQ(RefrItemText(page, CAcqPropPageRefrAutoMon::IDC_REVIEW_DELTA), QStringLiteral("3.00"));
    // Sweep 4 (900 codes): |900 - 400| / |400 - 100| = 1.67.
    page->m_pReviewSweep->SetIntValue(4, true);
    EXPECT_EQ(RefrItemText(page, CAcqPropPageRefrAutoMon::IDC_REVIEW_DELTA), QStringLiteral("1.67"));
    EXPECT_FALSE(view->ReviewSweep(4));
    EXPECT_EQ(m_Host->LastMessage(), "Not enough sweeps for this selection.");
}

// Two identical reference sweeps give no ratio: the review shows "n/a" (never inf or nan) and goes on.
TEST_F(DTRefrAcqViewTest, ReviewOfIdenticalReferenceSweepsShowsNoRatio)
{
    // Codes above mid-scale from 15 ms on, per sweep: 0, 0, 0, 400, 400.
    std::atomic<int> sweep{-1};
    m_Lib.SetGenerator([&sweep](int, std::uint64_t frame) {
        if (frame == 0) ++sweep;
        return std::int32_t(32768 + (frame >= 300 && sweep.load() >= 3 ? 400 : 0));
    });
    CDTRefrAcqView* view = OpenRefrView();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    m_Lib.SetPaced(true);
    for (int n = 1; n <= 5; ++n) ASSERT_TRUE(TryUntil(view, n)) << m_Host->LastMessage();
    m_Lib.SetPaced(false);
    view->GetAcqDocument().m_eInterface = eIfDTRefrAuto;
    view->UpdateAutoMonPage();
    CAcqPropPageRefrAutoMon* page = view->GetAutoMonPage();
    ASSERT_NE(page, nullptr);
    page->m_pReview->click();
    // Sweep 3: 0 / 0; sweep 4: a 400-code step over 0; sweep 5: 0 over the step between sweeps 3 and 4.
    const struct {
        int sweep;
        const char* delta;
    } rows[] = {{3, "n/a"}, {4, "n/a"}, {5, "0.00"}};
    for (const auto& r : rows) {
        page->m_pReviewSweep->SetIntValue(r.sweep, true);
        EXPECT_EQ(view->GetReviewIndex(), r.sweep - 1);
        EXPECT_EQ(RefrItemText(page, CAcqPropPageRefrAutoMon::IDC_REVIEW_DELTA), QString::fromLatin1(r.delta))
            << r.sweep;
    }
}

// The slider's box stands for the window within the sweep (0 to 40 ms): dragged sideways it is kept
// between the data area's edges, the window starts at 40 ms x (box left - area left) / area width
// and keeps its width; the pointer over it shows the sideways-sizing cursor.
TEST_F(DTRefrAcqViewTest, SliderBoxMovesTheWindowWithinTheSweep)
{
    CDTRefrAcqView* view = OpenRefrView();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    view->OnCommand(ID_NAV_EXPAND);   // 0 .. 20: the box is half the strip
    Pump(10);
    view->grab();
    const CRect area = view->GetDrawArea();
    const CRect box = view->GetSliderThumb();
    ASSERT_EQ(box.left, area.left);
    ASSERT_NEAR(box.Width(), area.Width() / 2, 1);
    const int y = (box.top + box.bottom) / 2, grab = box.left + box.Width() / 2;
    RefrMouse(view, QEvent::MouseMove, grab, y);
    EXPECT_EQ(view->cursor().shape(), Qt::SizeHorCursor);
    const double msPerPixel = 40.0 / area.Width();
    // A quarter of the strip to the right: 10 .. 30; far right: the box stops at the right edge
    // (20 .. 40); far left: 0 .. 20.
    const struct {
        int dx;
        double start;
    } drags[] = {{area.Width() / 4, 10.0}, {area.Width(), 20.0}, {-area.Width(), 0.0}};
    for (const auto& d : drags) {
        const int from = view->GetSliderThumb().left + box.Width() / 2;
        const int row = (view->GetSliderThumb().top + view->GetSliderThumb().bottom) / 2;
        QTimer::singleShot(0, view, [view, from, d, row] {
            RefrMouse(view, QEvent::MouseMove, from + d.dx, row);
            RefrMouse(view, QEvent::MouseButtonRelease, from + d.dx, row);
        });
        RefrMouse(view, QEvent::MouseButtonPress, from, row);
        EXPECT_NEAR(view->GetStartTime(), d.start, msPerPixel) << d.dx;
        EXPECT_NEAR(view->GetEndTime() - view->GetStartTime(), 20.0, 1e-9) << d.dx;
        EXPECT_DOUBLE_EQ(view->GetTimePerDiv(), 20.0 / 8.0) << d.dx;
        view->grab();
    }
    // Off the box, in the empty data area, the cursor is no longer the sizing one.
    RefrMouse(view, QEvent::MouseMove, area.left + 5, (area.top + area.bottom) / 2);
    EXPECT_NE(view->cursor().shape(), Qt::SizeHorCursor);
}

// A press on the empty data area pans the window with the pointer, within the sweep: a quarter of
// the area to the left shows 5 ms later; the pan stops where the window's end meets the sweep's end
// (40 ms) and never goes before 0; while event stepping blocks the pan, nothing moves.
TEST_F(DTRefrAcqViewTest, PanDragStaysWithinTheSweep)
{
    CDTRefrAcqView* view = OpenRefrView();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    view->OnCommand(ID_NAV_EXPAND);   // 0 .. 20
    Pump(10);
    const CRect area = view->GetDrawArea();
    const int y = (area.top + area.bottom) / 2, c = (area.left + area.right) / 2, q = area.Width() / 4;
    const double msPerPixel = 20.0 / area.Width();
    const auto pan = [view, y](int from, int to) {
        QTimer::singleShot(0, view, [view, y, to] {
            RefrMouse(view, QEvent::MouseMove, to, y);
            RefrMouse(view, QEvent::MouseButtonRelease, to, y);
        });
        RefrMouse(view, QEvent::MouseButtonPress, from, y);
    };
    // A quarter of the area is 5 ms; a drag across the whole area about 20 ms.
    const struct {
        int from, to;
        double start;
    } pans[] = {{c, c - q, 5.0},
                {c, c - q, 10.0},
                {area.right - 1, area.left, 20.0},   // 30 would end past the sweep
                {c, c + q, 15.0},
                {area.left, area.right - 1, 0.0}};   // -5 would start before 0
    for (const auto& p : pans) {
        pan(p.from, p.to);
        EXPECT_NEAR(view->GetStartTime(), p.start, 2 * msPerPixel) << p.from << " -> " << p.to;
        EXPECT_NEAR(view->GetEndTime() - view->GetStartTime(), 20.0, 1e-9) << p.from << " -> " << p.to;
    }
    view->SetPanBlocked(true);
    pan(c, c - q);
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 0.0);
}

// When the window opens, its child frame sits at the area's top-left corner tall enough for the
// whole set-up sheet, and the main window is four dialog-bar heights longer.
TEST_F(DTRefrAcqViewTest, OpeningLaysOutTheFrames)
{
    CMainFrame* main = m_Shell.MainFrame();
    main->resize(1000, 400);
    ASSERT_TRUE(ShowActive(main));
    const int before = main->height();
    CDTRefrAcqView* view = OpenRefrView();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    Pump(10);
    CChildFrame* frame = main->GetActiveChildFrame();
    ASSERT_NE(frame, nullptr);
    const int b = view->GetDlgBar()->sizeHint().height();
    ASSERT_GT(b, 0);
    EXPECT_EQ(main->height(), before + 4 * b);
    EXPECT_EQ(frame->pos(), QPoint(0, 0));
    EXPECT_EQ(frame->mapTo(main, QPoint(0, 0)).y(), frame->mdiArea()->mapTo(main, QPoint(0, 0)).y());
    // The sheet bar is shown whole.
    EXPECT_GE(view->GetSheetBar()->height(), view->GetSheetBar()->sizeHint().height());
}

// F1 on the "Stim / Rec" page and on the "Monitor" page opens the help window at each page's own
// section of the help page.
TEST_F(DTRefrAcqViewTest, F1OnTheRefractoryPagesOpensTheirHelpTopics)
{
    CDTRefrAcqView* view = OpenRefrView();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    ChooseSearch(view, 1);
    ASSERT_NE(view->GetAutoMonPage(), nullptr);
    CAcqPropPageRefrStim* stim = view->GetStimPage();
    view->GetSheetBar()->GetSheet()->setCurrentWidget(stim);
    ASSERT_TRUE(F1ShowsTheHelpWindow(stim->m_pSweepDur));

    const QStringList topics = HelpTopicsOfF1([&] {
        QTest::keyClick(stim->m_pSweepDur, Qt::Key_F1);
        CAcqPropPageRefrAutoMon* monitor = view->GetAutoMonPage();
        view->GetSheetBar()->GetSheet()->setCurrentWidget(monitor);
        QTest::keyClick(monitor->m_pThreshold, Qt::Key_F1);
    });
    EXPECT_EQ(topics, (QStringList{QStringLiteral("acq-refr-stim"), QStringLiteral("acq-refr-monitor")}));
}

// A refractory recording of two channels with two accepted sweeps opens with its details: the board,
// the two sweeps and no spike, the sweep duration as the time of the sample before the second sweep
// (800 x 0.05 ms), the gains of channels 1 and 2 (3 decimals) and the other fourteen boxes empty;
// File > Info shows them again.
TEST_F(DTRefrAcqViewTest, RecordingDetailsShowTheSweepsSpikesAndGains)
{
    CDTRefrAcqView* view = OpenRefrView();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    view->GetSheetBar()->SetActivePage(view->GetChanPage());
    view->GetChanPage()->m_pOn[1]->click();
    ASSERT_EQ(view->GetAcqDocument().GetNumTraces(), 2);
    m_Lib.SetPaced(true);
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(TryUntil(view, 1)) << m_Host->LastMessage();
        ClickBar(view, CAcqGenDlgBar::IDC_STOP);   // Accept
    }
    m_Lib.SetPaced(false);
    ASSERT_EQ(view->GetNumAcceptedSweeps(), 2);
    const std::string path = SaveThroughBar(view, "details.skmr-rec");
    for (CChildFrame* f : m_Shell.MainFrame()->GetChildFrames(m_Shell.DocManager().FindDocumentExact(path)))
        f->CloseQuietly();
    Pump(20);

    struct SSeen {
        QString title, board, duration, sweeps, spikes;
        QStringList gains;
    };
    const auto read = [](CRefrDetails* d, SSeen& seen) {
        seen.title = d->windowTitle();
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->text().contains(QStringLiteral("Simulated"))) seen.board = l->text();
        seen.duration = d->SweepDurEdit()->text();
        seen.sweeps = d->SweepsEdit()->text();
        seen.spikes = d->SpikesEdit()->text();
        for (int k = 0; k < 16; ++k) seen.gains << d->GainEdit(k)->text();
        d->OkButton()->click();
    };
    SSeen opened;
    WhenShown<CRefrDetails>([&](CRefrDetails* d) { read(d, opened); });
    CDocument* doc = m_Shell.OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr) << m_Host->LastMessage();
    EXPECT_EQ(opened.title, QStringLiteral("Details of Skelmora Refratory Protocol"));
    EXPECT_EQ(opened.board.toStdString(), m_Lib.Spec().m_strName);
    EXPECT_EQ(opened.sweeps, QStringLiteral("2"));
    EXPECT_EQ(opened.spikes, QStringLiteral("0"));
    EXPECT_EQ(opened.duration, QStringLiteral("40"));
    ASSERT_EQ(opened.gains.size(), 16);
    EXPECT_EQ(opened.gains.mid(0, 2), (QStringList{QStringLiteral("1.000"), QStringLiteral("1.000")}));
    for (int k = 2; k < 16; ++k) EXPECT_TRUE(opened.gains[k].isEmpty()) << k;

    SSeen info;
    WhenShown<CRefrDetails>([&](CRefrDetails* d) { read(d, info); });
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Info")});
    ASSERT_NE(item, nullptr);
    m_Shell.Commands().UpdateAll();
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(info.sweeps, QStringLiteral("2"));
    EXPECT_EQ(info.gains, opened.gains);
}
