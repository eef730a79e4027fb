// The event-operation dialogs on a small document: the channel block and its checks, the logic
// modes, the adjust-times modes, the value filter's derived limits and immediate parent trace, and
// the modeless time filter's Apply and its following of the active document.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/Marker.h"
#include "doc/TraceView.h"
#include "events/edit/ConvertMarkerToEvent.h"
#include "events/edit/EventAdjustTimes.h"
#include "events/edit/EventAdjustTimesSettings.h"
#include "events/edit/EventBaseSettings.h"
#include "events/edit/EventDialogRun.h"
#include "events/edit/EventLabelFilter.h"
#include "events/edit/EventLogic.h"
#include "events/edit/EventLogicSettings.h"
#include "events/edit/EventSel1SourceDest.h"
#include "events/edit/EventSelList.h"
#include "events/edit/EventTimeFilter.h"
#include "events/edit/EventTimeFilterSettings.h"
#include "events/edit/EventValueFilter.h"
#include "events/edit/EventValueFilterSettings.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/EventChanListEdit.h"
#include "kit/SpinButton.h"
#include "kit/TraceEdit.h"
#include "numerics/ProcessErrors.h"
#include "registry/CoreRegistry.h"
#include "support/KitTestSupport.h"
#include "support/ScriptedHost.h"

namespace {

// Two traces of 1,000 samples at 1 ms: trace 0 a ramp, trace 1 zeros with a spike in each event.
class CDialogDoc : public CDataDoc {
public:
    CDialogDoc()
    {
        SetNumTraces(2);
        SetSampleInterval(1.0);
        // Each trace is a single segment of 1,000 samples, so at 1 ms per sample a sample index
        // and a time in ms are the same number. The event positions and the durations typed in the
        // tests rely on this.
        SetTraceSegments(0, {1000});
        SetTraceSegments(1, {1000});
        // The time filter test expects the last part of this path, dialogs.skmr-dat, at the start
        // of a reported message, so the two must change together.
        SetPathName("/data/dialogs.skmr-dat");
    }
    void FillCacheBlock() override
    {
        cBlockRange r;
        // When no block is to be filled, this leaves before any row is written and without calling
        // EndCacheBlock, which pairs only with a successful begin.
        if (!BeginCacheBlock(r)) return;
        for (int k = 0; k < r.count; ++k) {
            // The cache row is indexed from the start of the block, but the waveform depends on
            // the position in the whole trace, so the block start is added first.
            const int p = r.start + k;
            CacheRow(0)[k] = float(p);
            // Sample 15 of each hundred lies inside the event that MakeDoc puts at 10 to 20 of
            // that hundred, and the integer division gives the event's index as the height. Sample
            // 315, for example, gets 3 and falls in event 3 (310 to 320), while event 0 gets
            // height 0.
            CacheRow(1)[k] = p % 100 == 15 ? float(p / 100) : 0.0f;
        }
        EndCacheBlock();
    }
};

std::unique_ptr<CDialogDoc> MakeDoc()
{
    auto doc = std::make_unique<CDialogDoc>();
    // Nine events of 10 samples, so 10 ms each: i = 3 gives 310 to 320. The time filter test picks
    // its 15 ms and 5 ms limits on either side of that length.
    for (int i = 0; i < 9; ++i) doc->GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(100 * i + 10, 100 * i + 20, 0.0f, 0, 0));
    // Filling channel 1 as well makes channel 2 the first empty one, which the default destination
    // in the tests depends on.
    doc->GetEventChan(1)->AddEvent(std::make_unique<CEventSK>(0, 500, 0.0f, 0, 0));
    return doc;
}

// A main trace view of a document, for the active-view provider.
class CFakeView : public ITraceView {
public:
    // Keeps a plain pointer without owning the document, so the document has to outlive the view.
    explicit CFakeView(CDataDoc* doc) : m_Doc(doc) {}
    void OnUpdate(IDocView*, long) override {}
    CDataDoc* GetTraceViewDocument() const override { return m_Doc; }
    CViewDisplaySettings GetViewDisplaySettings() const override { return {}; }
    int IsTraceShown(int) const override { return 1; }
    double GetTraceAxisMax(int) const override { return 1.0; }
    double GetTraceAxisMin(int) const override { return 0.0; }
    int GetTraceNumber(int t) const override { return t; }
    CDataDoc* m_Doc;
};
// The view that ProvideFakeView hands out. It points at views local to a test, so the test sets it
// back to null before they go out of scope.
CFakeView* g_ActiveView = nullptr;

// Runs action on the next modal dialog once it shows.
void OnNextModalDialog(std::function<void(QWidget*)> action)
{
    // A modal dialog blocks its caller, so the action has to be armed beforehand and run from the
    // dialog's own event loop. The timer polls every 10 ms until a modal widget exists.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Stopping first keeps the action from running twice if it spins the event loop
            // itself. deleteLater is used because the timer's own slot is still executing here.
            timer->stop();
            timer->deleteLater();
            action(w);
        }
    });
    timer->start();
}
ITraceView* ProvideFakeView() { return g_ActiveView; }

}  // namespace

TEST(EventBaseDlg, StartsFromTheDocumentAndChecksTheChannels)
{
    CScriptedHost host;
    auto doc = MakeDoc();
    CEventLabelFilter dlg;
    dlg.UseDocument(doc.get());
    ASSERT_TRUE(ShowActive(&dlg));
    // Source: the first channel with events; destination: the first empty one.
    EXPECT_EQ(dlg.m_pSourceEdit->GetChan(), 0);
    EXPECT_EQ(dlg.m_pDestEdit->GetChan(), 2);
    // Refusals keep the dialog open.
    dlg.m_pOkButton->click();
    // Source and destination are already acceptable at this point, so the empty search text is
    // what causes the refusal.
    EXPECT_EQ(host.LastMessage(), "You need text to search for in the source event labels. CANCEL to abandon");
    EXPECT_TRUE(dlg.isVisible());
    dlg.m_pSearchEdit->setText(QStringLiteral("x"));
    // Makes the destination equal to the source, channel 0, now that the search text no longer
    // stands in the way.
    dlg.m_pDestEdit->SetChan(0, false);
    dlg.m_pOkButton->click();
    EXPECT_EQ(host.LastMessage(), kSameSourceDestText);
    EXPECT_TRUE(dlg.isVisible());
    // Channel 3 is empty and differs from the source, so the lock alone can cause the next
    // refusal. Once it is unlocked, the same click accepts.
    dlg.m_pDestEdit->SetChan(3, false);
    doc->GetEventChan(3)->SetLocked(true);
    dlg.m_pOkButton->click();
    EXPECT_EQ(host.LastMessage(), kLockedChannelText);
    EXPECT_TRUE(dlg.isVisible());
    doc->GetEventChan(3)->SetLocked(false);
    dlg.m_pOkButton->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(EventLogicDlg, ModesShowTheirControls)
{
    auto doc = MakeDoc();
    {
        CEventLogic dlg(CEventLogicSettings::kNot);
        dlg.UseDocument(doc.get());
        ASSERT_TRUE(ShowActive(&dlg));
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Event Logical NOT"));
        // NOT works on one source, so the second edit and the list stay hidden. The dialog must be
        // shown before this check, since isVisible is false for any child of a hidden window.
        EXPECT_FALSE(dlg.m_pSecondEdit->isVisible());
        EXPECT_FALSE(dlg.m_pListEdit->isVisible());
    }
    {
        CScriptedHost host;
        CEventLogic dlg(CEventLogicSettings::kAndNot);
        dlg.UseDocument(doc.get());
        ASSERT_TRUE(ShowActive(&dlg));
        EXPECT_EQ(dlg.m_pSecondLabel->text(), QStringLiteral("AND NOT"));
        EXPECT_TRUE(dlg.m_pListEdit->isVisible());
        // The list follows the two source edits.
        dlg.m_pSecondEdit->SetChan(1, true);
        Pump();
        // The list is read only after the event queue has been pumped. It holds the untouched
        // first source, 0, followed by the newly set second one, 1.
        EXPECT_EQ(dlg.m_pListEdit->GetChanList(), (std::vector<int>{0, 1}));
        // Both sources are now channel 0, which OK must refuse while leaving the dialog open.
        dlg.m_pSecondEdit->SetChan(0, true);
        Pump();
        dlg.m_pOkButton->click();
        EXPECT_EQ(host.LastMessage(), "The source channels must be different.");
        EXPECT_TRUE(dlg.isVisible());
    }
}

TEST(EventAdjustTimesDlg, BracketPeakNeedsAParentTrace)
{
    CScriptedHost host;
    auto doc = MakeDoc();
    CEventAdjustTimes dlg;
    dlg.UseDocument(doc.get());
    ASSERT_TRUE(ShowActive(&dlg));
    // In the starting mode the s.d. edit is live and the trace edit is not; choosing mode 3 swaps
    // the two.
    EXPECT_FALSE(dlg.m_pTraceEdit->isEnabled());
    EXPECT_TRUE(dlg.m_pSDEdit->isEnabled());
    dlg.m_pMode[3]->click();
    EXPECT_TRUE(dlg.m_pTraceEdit->isEnabled());
    EXPECT_FALSE(dlg.m_pSDEdit->isEnabled());
    // Trace -1 stands for no parent trace, the one condition that mode 3 cannot accept.
    dlg.m_pTraceEdit->SetTrace(-1, false, false);
    dlg.m_pOkButton->click();
    EXPECT_EQ(host.LastMessage(), kNeedParentTraceText);
    EXPECT_TRUE(dlg.isVisible());
    // The trace is still -1 here, so acceptance shows that the missing parent only matters in the
    // mode that uses it. The negative start also has to pass and reach the settings unchanged.
    dlg.m_pMode[1]->click();
    dlg.m_pStartEdit->setText(QStringLiteral("-5"));
    dlg.m_pOkButton->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Settings().m_Mode, CEventAdjustTimesSettings::kStartEnd);
    EXPECT_EQ(dlg.Settings().m_StartParam, -5.0f);
}

TEST(EventValueFilterDlg, DerivedLimitsShowAndTheTraceChangesAtOnce)
{
    CScriptedHost host;
    RegisterCoreClasses();
    auto doc = MakeDoc();
    CEventValueFilter dlg;
    dlg.UseDocument(doc.get());
    ASSERT_TRUE(ShowActive(&dlg));
    // The parent trace changes the source channel straight away.
    EXPECT_FALSE(doc->IsModified());
    // Traces are typed counting from 1 but stored from 0, so "2" becomes trace 1, the one with the
    // spikes. Tab leaves the edit, which commits the value without Apply.
    TypeAndPress(dlg.m_pTraceEdit, QStringLiteral("2"), Qt::Key_Tab);
    Pump();
    EXPECT_EQ(doc->GetEventChanParentTrace(0), 1);
    EXPECT_TRUE(doc->IsModified());
    // P2P amp on trace 1: events 0..8 hold spikes of heights 0..8 (the first is flat).
    dlg.m_pSource[2]->click();   // mean +/- sd x mult
    dlg.m_pType[2]->click();
    TypeAndPress(dlg.m_pMinMultEdit, QStringLiteral("1"), Qt::Key_Tab);
    TypeAndPress(dlg.m_pMaxMultEdit, QStringLiteral("1"), Qt::Key_Tab);
    Pump();
    // Heights 0..8: mean 4, s.d. sqrt(7.5) = 2.7386.
    EXPECT_NEAR(dlg.m_pMinEdit->text().toDouble(), 4.0 - 2.7386128, 1e-4);
    EXPECT_NEAR(dlg.m_pMaxEdit->text().toDouble(), 4.0 + 2.7386128, 1e-4);
    // The limits are calculated from the data in this mode, so they can be seen but not typed
    // over.
    EXPECT_TRUE(dlg.m_pMinEdit->isReadOnly());
    dlg.m_pDestEdit->SetChan(5, false);
    // The error text is shared by the whole process, so anything left by an earlier test is
    // removed before Apply.
    numerics::ProcessErrorText().clear();
    dlg.OnBnClickedApply();
    // Heights 2..6 lie strictly inside.
    EXPECT_EQ(doc->GetNumEvents(5), 5);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(doc->GetHistoryText().find("Value filter"), std::string::npos);
}

TEST(EventTimeFilterDlg, ApplyRunsAndTheWindowFollowsTheActiveDocument)
{
    CScriptedHost host;
    RegisterCoreClasses();
    auto docA = MakeDoc();
    auto docB = MakeDoc();
    // Document B loses its source events, so an Apply that still worked on document A would give a
    // different result.
    docB->GetEventChan(0)->Reset();
    CFakeView viewA(docA.get()), viewB(docB.get());
    g_ActiveView = &viewA;
    // The provider is global state; the previous one is kept and put back at the end of the test.
    const auto previous = SetActiveTraceViewProvider(&ProvideFakeView);
    {
        // Created on the heap because WA_DeleteOnClose makes Qt delete the dialog after close; a
        // local object would be destroyed twice.
        auto* dlg = new CEventTimeFilter;
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->UseDocument(docA.get());
        ASSERT_TRUE(ShowActive(dlg));
        EXPECT_EQ(AnalysisWindows().Get(EAnalysisWnd::EventTimeFilter), dlg);
        TypeAndPress(dlg->m_pMinOnEdit, QStringLiteral("15"), Qt::Key_Tab);
        dlg->m_pDestEdit->SetChan(7, false);
        dlg->OnBnClickedApply();
        EXPECT_EQ(docA->GetNumEvents(7), 0);   // every event is 10 ms: all shorter than 15 ms
        TypeAndPress(dlg->m_pMinOnEdit, QStringLiteral("5"), Qt::Key_Tab);
        dlg->OnBnClickedApply();
        // With the minimum lowered to 5 ms the nine 10 ms events pass, into the channel that the
        // first Apply left empty.
        EXPECT_EQ(docA->GetNumEvents(7), 9);
        EXPECT_TRUE(dlg->isVisible());
        // Another view becomes active: the window takes its document.
        g_ActiveView = &viewB;
        // The provider's view is switched before the broadcast, so both name the same view when
        // the dialog reacts.
        AnalysisWindows().BroadcastActivation(&viewB);
        EXPECT_EQ(dlg->GetDoc(), docB.get());
        // Its source is empty there: Apply reports it and changes nothing.
        numerics::ProcessErrorText().clear();
        dlg->m_pDestEdit->SetChan(7, false);
        dlg->OnBnClickedApply();
        // A find result of 0 means that the message begins with this text: the file name without
        // its folder, then the operation and its reason.
        EXPECT_EQ(host.messages.back().text.find("dialogs.skmr-dat\r\n\tEvent time filter: No events in source channel."),
                  0u);
        dlg->close();
    }
    // The deletion after close is deferred, so events must be processed before the registry can
    // show the window as gone. This also ends the dialog before the two documents are destroyed.
    Pump();
    EXPECT_EQ(AnalysisWindows().Get(EAnalysisWnd::EventTimeFilter), nullptr);
    SetActiveTraceViewProvider(previous);
    g_ActiveView = nullptr;
}

TEST(RunEventDialog, CancelChangesNothing)
{
    CScriptedHost host;
    RegisterCoreClasses();
    auto doc = MakeDoc();
    doc->AddMarker(new CMarker(5.0, "m"));
    // A marker value: cancelling must leave the shared error text as it was, whereas the accepted
    // run further down clears it.
    numerics::ProcessErrorText() = "kept";
    CConvertMarkerToEvent dlg;
    // Armed before RunEventDialog, which does not return until the dialog has been closed.
    OnNextModalDialog([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(RunEventDialog(dlg, *doc));
    EXPECT_EQ(numerics::ProcessErrorText(), "kept");
    // This holds only if adding the marker above leaves the modified flag clear, so it tests the
    // cancelled dialog alone.
    EXPECT_FALSE(doc->IsModified());
    CConvertMarkerToEvent ok;
    OnNextModalDialog([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    EXPECT_TRUE(RunEventDialog(ok, *doc));
    // The single marker gives a single event, in channel 2, the first empty channel.
    EXPECT_EQ(doc->GetNumEvents(2), 1);
    EXPECT_TRUE(numerics::ProcessErrorText().empty());
}

TEST(EventSel1SourceDest, HidesTheFileAndBatchControls)
{
    auto doc = MakeDoc();
    // The dialog takes ownership of the settings object.
    CEventSel1SourceDest dlg(std::make_unique<CEventSel1SourceDestSettings>());
    dlg.UseDocument(doc.get());
    ASSERT_TRUE(ShowActive(&dlg));
    EXPECT_FALSE(dlg.m_pSaveButton->isVisible());
    EXPECT_FALSE(dlg.m_pBatchCheck->isVisible());
    // The visible destination edit shows that the two hidden controls are not hidden merely
    // because the window is.
    EXPECT_TRUE(dlg.m_pDestEdit->isVisible());
}

TEST(EventSelList, TooltipGivesAnExampleInTheChannelsForm)
{
    struct cRow {
        int mode;
        const char* tip;
    };
    // The channel naming form is a global setting, so it is saved here and restored after the loop
    // for the tests that follow.
    const int saved = EventChannelNumber;
    for (const cRow& r : {cRow{26, "Enter list of event channels ('a c f' etc)."},
                          cRow{999, "Enter list of event channels ('3 5 9-27' etc)."}}) {
        // Set before the dialog is built, so that the tooltip is made in the form under test:
        // letters for 26, numbers for 999.
        EventChannelNumber = r.mode;
        CEventSelList dlg;
        ASSERT_TRUE(ShowActive(&dlg));
        EXPECT_EQ(dlg.ListEdit()->toolTip(), QString::fromLatin1(r.tip)) << r.mode;
        dlg.reject();
    }
    EventChannelNumber = saved;
}

TEST(EventLogicDlg, ChannelEditsAndSpinsCarryTheirTooltips)
{
    auto doc = MakeDoc();
    struct cRow {
        int mode;
        const char* secondEdit;
        const char* secondSpin;
    };
    // Only the texts of the second channel depend on the mode. Those of the source and destination
    // are checked against the same strings in both rounds.
    for (const cRow& r :
         {cRow{CEventLogicSettings::kAnd, "Enter ID of source event channel.", "Adjust ID of source event channel."},
          cRow{CEventLogicSettings::kAndNot, "ID of NOT channel (exclude source events within NOT events)",
               "Adjust ID of NOT channel"}}) {
        CEventLogic dlg(r.mode);
        dlg.UseDocument(doc.get());
        ASSERT_TRUE(ShowActive(&dlg));
        EXPECT_EQ(dlg.m_pSourceEdit->toolTip(), QStringLiteral("Enter ID of source event channel.")) << r.mode;
        // Stops the test here if the edit has no spin button, because the next line dereferences
        // it.
        ASSERT_NE(dlg.m_pSourceEdit->GetSpin(), nullptr);
        EXPECT_EQ(dlg.m_pSourceEdit->GetSpin()->toolTip(), QStringLiteral("Adjust ID of source event channel."));
        EXPECT_EQ(dlg.m_pSecondEdit->toolTip(), QString::fromLatin1(r.secondEdit)) << r.mode;
        ASSERT_NE(dlg.m_pSecondEdit->GetSpin(), nullptr);
        EXPECT_EQ(dlg.m_pSecondEdit->GetSpin()->toolTip(), QString::fromLatin1(r.secondSpin)) << r.mode;
        EXPECT_EQ(dlg.m_pDestEdit->toolTip(),
                  QStringLiteral("ID of destination channel into which events are written."));
        ASSERT_NE(dlg.m_pDestEdit->GetSpin(), nullptr);
        EXPECT_EQ(dlg.m_pDestEdit->GetSpin()->toolTip(), QStringLiteral("Adjust ID of destination event channel."));
        dlg.reject();
    }
}

TEST(EventAdjustTimesDlg, ParentTraceEditAndSpinCarryTheirTooltips)
{
    auto doc = MakeDoc();
    CEventAdjustTimes dlg;
    dlg.UseDocument(doc.get());
    ASSERT_TRUE(ShowActive(&dlg));
    ASSERT_NE(dlg.m_pTraceEdit, nullptr);
    EXPECT_EQ(dlg.m_pTraceEdit->toolTip(), QStringLiteral("The parent trace of the event channel. Event-based "
                                                          "analysis/measurement applies to this trace."));
    ASSERT_NE(dlg.m_pTraceEdit->GetSpin(), nullptr);
    // The spin button carries a general text, unlike the edit beside it, whose tooltip describes
    // the parent trace.
    EXPECT_EQ(dlg.m_pTraceEdit->GetSpin()->toolTip(), QStringLiteral("Increase or decrease the associated parameter."));
    dlg.reject();
}
