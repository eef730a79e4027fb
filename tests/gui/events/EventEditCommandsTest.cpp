// Every event-editing command of this program through its menu item: a native recording with events
// and markers opens in its view, each item opens its dialog, the dialog is filled and accepted, and
// the document holds the result; the filter windows open modelessly, keep their items disabled while
// they are open and act through Apply; items follow their enabling rules.
#include "support/ShellFixture.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/MainFrame.h"
#include "app/MainFrameActions.h"
#include "commands/CommandIds.h"
#include "doc/DataDoc.h"
#include "doc/Marker.h"
#include "events/edit/EventAdjustTimes.h"
#include "events/edit/EventAlign.h"
#include "events/edit/EventBaseDlg.h"
#include "events/edit/EventDelList.h"
#include "events/edit/EventDuration.h"
#include "events/edit/EventFromLabel.h"
#include "events/edit/EventLabelFilter.h"
#include "events/edit/EventTimeFilter.h"
#include "events/edit/EventValueFilter.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/EventChanListEdit.h"
#include "kit/TraceEdit.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "support/KitTestSupport.h"

namespace {

// One trace of 20,000 samples at 0.1 ms with a peak 3, 7 and 1 samples into the events of channel
// a (at 100, 300 and 1,500 ms, 5 ms long); channel b one event from 102 to 400 ms; channel c labels
// on, off, on, off; markers at 250 and 1,200 ms.
void WriteEventRecording(const std::string& path)
{
    // Samples are computed on demand here rather than read from a file, so the document can be
    // built in memory and then written out like a real recording.
    class CPeakDoc : public CDataDoc {
    public:
        CPeakDoc()
        {
            SetNumTraces(1);
            SetSampleInterval(0.1);
            SetNumSamples(20000);
            SetTraceMax(0, 2.0);
            SetTraceMin(0, -2.0);
            SetTraceFlag(0, 1);
        }
        void FillCacheBlock() override
        {
            // BeginCacheBlock fills r with the stretch wanted; when it returns false there is
            // nothing to fill, and EndCacheBlock is not reached.
            cBlockRange r;
            if (!BeginCacheBlock(r)) return;
            for (int k = 0; k < r.count; ++k) {
                // k counts within the cache block and p within the whole recording. The peaks are
                // fixed by p, so they stay in place however the recording is divided into blocks.
                const int p = r.start + k;
                // Zero everywhere else makes the peak-to-peak amplitude over any event holding a
                // peak exactly 1.0, well above the 0.5 that the value filter tests ask for.
                CacheRow(0)[k] = (p == 1003 || p == 3007 || p == 15001) ? 1.0f : 0.0f;
            }
            EndCacheBlock();
        }
    } doc;
    for (int start : {1000, 3000, 15000}) doc.EventChans().AddEvent(0, std::make_unique<CEventSK>(start, start + 50, 0.0f, 0, 0));
    // This one event meets channel a in three ways: it overlaps the end of 1000..1050, holds
    // 3000..3050 whole and misses 15000..15050. The logical operations therefore show a cut, a
    // full hit and a miss in one run.
    doc.EventChans().AddEvent(1, std::make_unique<CEventSK>(1020, 4000, 0.0f, 0, 0));
    const char* labels[] = {"on", "off", "on", "off"};
    for (int i = 0; i < 4; ++i) {
        auto e = std::make_unique<CEventSK>(5000 + 1000 * i, 5010 + 1000 * i, 0.0f, 0, 0);
        // The label is set before the move below, after which e is null.
        e->SetLabel(labels[i]);
        doc.EventChans().AddEvent(2, std::move(e));
    }
    doc.GetEventChan(0)->SetParentTrace(0);
    // Marker times are in ms while event positions are sample numbers: 250 ms at 0.1 ms a sample
    // is sample 2500, the start expected once markers become events.
    doc.AddMarker(new CMarker(250.0, "m1"));
    doc.AddMarker(new CMarker(1200.0, "m2"));
    doc.SetDisplayStartTime(0.0);
    // The view ends at 400 ms, so channel a's third event (1,500 ms) and the second marker lie
    // outside it. Tests that expect them in a result also show that the commands are not limited
    // to what is displayed.
    doc.SetDisplayEndTime(400.0);
    CAtomicFile file(path);
    CArchive ar(file, CArchive::store);
    doc.WriteFloatHeader(ar);
    doc.WriteAllTraceSamples(ar);
    doc.WriteFloatTailAll(ar);
    // The archive writes through the file, so it is closed before the file is committed.
    ar.Close();
    file.Commit();
}

using CTable = std::vector<std::pair<int, int>>;
// Start and end samples in channel order. Comparing two tables therefore checks the count, the
// order and the exact positions, but not labels or amplitudes; a channel without events gives an
// empty table.
CTable TableOf(const CDataDoc& doc, int chan)
{
    CTable t;
    for (int i = 0; i < doc.GetNumEvents(chan); ++i) t.emplace_back(doc.GetEventStart(chan, i), doc.GetEventEnd(chan, i));
    return t;
}

// Called after the sources have been set and the events pumped, so that whatever the dialog does
// about a new source comes before this choice.
void Dest(CEventBaseDlg& d, int chan) { d.m_pDestEdit->SetChan(chan, false); }

// Channels are given below 26, so that they fit the lettered channel lists too.
class EventEditCommandsTest : public ShellTest {
protected:
    // Done in the constructor because it runs before SetUp, so ShellTest::SetUp already finds the
    // null.
    EventEditCommandsTest() { m_Register = nullptr; }
    // Writes and opens a new recording for each test, so channels filled by one test are empty in
    // the next. A failed ASSERT here keeps the test body from running, so the tests can use m_Doc
    // without checking it.
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "events.skmr-dat").string();
        WriteEventRecording(path);
        // The recording goes through the program's own reading code, so the tests work on what was
        // read back and not on the document that was built in memory.
        CDocument* d = m_Shell.OpenDocumentFile(path);
        ASSERT_NE(d, nullptr);
        m_Doc = d->AsDataDoc();
        ASSERT_NE(m_Doc, nullptr);
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    }
    // The item with text in the menu at path.
    QAction* Item(const QString& path, const QString& text)
    {
        QMenu* menu = m_Shell.MainFrame()->Actions().FindSubMenu(path);
        if (!menu) return nullptr;
        // Looks only at the menu's own items, not into its submenus, and takes the first match; a
        // submenu's items need its name in path.
        for (QAction* a : menu->actions())
            if (MenuText(a->text()) == text) return a;
        return nullptr;
    }
    // Triggers the item; fill runs on the dialog it opens, which is then accepted with OK. False when
    // the item is missing or disabled or another dialog opened.
    template <typename D> bool Run(const QString& path, const QString& text, std::function<void(D&)> fill)
    {
        QAction* a = Item(path, text);
        if (!a) return false;
        // The enabled state is only as fresh as the last update, and tests also change the
        // document directly, so it is refreshed before it is read.
        m_Shell.Commands().UpdateAll();
        if (!a->isEnabled()) return false;
        bool seen = false;
        // Set up before the trigger, because trigger() returns only once the modal dialog is
        // closed. That also makes it sound to capture seen and fill by reference.
        OnNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<D*>(w);
            seen = dlg != nullptr;
            if (!dlg) {
                // A dialog of another type is dismissed so that trigger() can return; seen stays
                // false and the caller's ASSERT fails instead of the test hanging.
                static_cast<QDialog*>(w)->reject();
                return;
            }
            fill(*dlg);
            dlg->m_pOkButton->click();
            if (dlg->isVisible()) dlg->reject();   // refused: do not hang
        });
        a->trigger();
        // True says only that the expected dialog opened. A dialog that refused OK also gives
        // true, so the callers check the document afterwards.
        return seen;
    }
    // Belongs to the shell's open document; the fixture only points to it and does not delete it.
    CDataDoc* m_Doc = nullptr;
};

using FBase = std::function<void(CEventBaseDlg&)>;

TEST_F(EventEditCommandsTest, LogicalOperations)
{
    const QString menu = QStringLiteral("Event edit/Logical operation");
    // The room between the first channel row and the top, and between the description and the Batch
    // row: NOT and EQUALS, which hide the second source and the list, leave no empty band for them.
    auto bands = [](CEventBaseDlg& d) {
        // Positions are mapped to the dialog's own coordinates, so they can be compared even when
        // the widgets sit in different parents.
        const int descBottom = d.m_pDescriptionEdit->mapTo(&d, QPoint(0, d.m_pDescriptionEdit->height())).y();
        return std::pair{d.m_pSourceEdit->mapTo(&d, QPoint(0, 0)).y(),
                         d.m_pBatchCheck->mapTo(&d, QPoint(0, 0)).y() - descBottom};
    };
    // Filled by the dialogs with two sources and then used as the measure for NOT and EQUALS, so
    // those two have to run after at least one of the others.
    std::pair<int, int> twoSources{-1, -1};
    auto sources = [&](int dest) {
        // dest is copied because the returned function outlives this call's parameter; twoSources
        // can be a reference, as it lives until the end of the test.
        return FBase([dest, &twoSources, bands](CEventBaseDlg& d) {
            twoSources = bands(d);
            d.m_pListEdit->SetChanList({0, 1}, true);
            Pump();
            Dest(d, dest);
        });
    };
    // Each operation writes to a destination of its own, 10 to 15, so channels 0 and 1 remain the
    // same input throughout.
    ASSERT_TRUE(Run(menu, QStringLiteral("AND"), sources(10)));
    // 1000..1050 and 1020..4000 share 1020..1050; 3000..3050 lies wholly inside channel b's event;
    // 15000..15050 has no partner and drops out.
    EXPECT_EQ(TableOf(*m_Doc, 10), (CTable{{1020, 1050}, {3000, 3050}}));
    ASSERT_TRUE(Run(menu, QStringLiteral("OR"), sources(11)));
    // 1000..1050 and 1020..4000 join to 1000..4000, which also takes in 3000..3050.
    EXPECT_EQ(TableOf(*m_Doc, 11), (CTable{{1000, 4000}, {15000, 15050}}));
    ASSERT_TRUE(Run(menu, QStringLiteral("XOR"), sources(12)));
    // The OR result less the AND result: taking 1020..1050 and 3000..3050 out of 1000..4000 leaves
    // three pieces, and 15000..15050 is untouched.
    EXPECT_EQ(TableOf(*m_Doc, 12), (CTable{{1000, 1020}, {1050, 3000}, {3050, 4000}, {15000, 15050}}));
    ASSERT_TRUE(Run(menu, QStringLiteral("AND NOT"), sources(13)));
    // Channel a less channel b: only the 20 samples before b starts remain of the first event,
    // nothing of the second and all of the third.
    EXPECT_EQ(TableOf(*m_Doc, 13), (CTable{{1000, 1020}, {15000, 15050}}));
    ASSERT_TRUE(Run(menu, QStringLiteral("NOT (invert)"), FBase([&](CEventBaseDlg& d) {
                        EXPECT_FALSE(d.m_pSecondEdit->isVisible());
                        EXPECT_EQ(bands(d), twoSources);
                        d.m_pSourceEdit->SetChan(0, true);
                        Pump();
                        Dest(d, 14);
                    })));
    // Three events leave four gaps, the outer two reaching to the first sample and to the
    // recording's length of 20000.
    EXPECT_EQ(TableOf(*m_Doc, 14), (CTable{{0, 1000}, {1050, 3000}, {3050, 15000}, {15050, 20000}}));
    ASSERT_TRUE(Run(menu, QStringLiteral("EQUALS (copy)"), FBase([&](CEventBaseDlg& d) {
                        EXPECT_EQ(bands(d), twoSources);
                        // No source is chosen here, so the match with channel 0 below rests on the
                        // one the dialog starts with.
                        Dest(d, 15);
                    })));
    EXPECT_EQ(TableOf(*m_Doc, 15), TableOf(*m_Doc, 0));
    EXPECT_TRUE(m_Doc->IsModified());
    EXPECT_NE(m_Doc->GetHistoryText().find("Event Logical EQUALS"), std::string::npos);
}

TEST_F(EventEditCommandsTest, TimingAlignAndParentTrace)
{
    const QString timing = QStringLiteral("Event edit/Timing");
    ASSERT_TRUE(Run(timing, QStringLiteral("Adjust start/end times"), std::function<void(CEventAdjustTimes&)>([](CEventAdjustTimes& d) {
                        d.m_pMode[0]->click();
                        d.m_pStartEdit->setText(QStringLiteral("-5"));
                        Dest(d, 16);
                    })));
    // -5 ms is -50 samples, applied to both ends: 1000..1050 becomes 950..1000 and keeps its
    // length.
    EXPECT_EQ(TableOf(*m_Doc, 16), (CTable{{950, 1000}, {2950, 3000}, {14950, 15000}}));

    // The command presets 10 ms: 100 samples at 0.1 ms.
    ASSERT_TRUE(Run(timing, QStringLiteral("Set duration"), std::function<void(CEventDuration&)>([](CEventDuration& d) {
                        EXPECT_EQ(d.m_pDurationEdit->text(), QStringLiteral("10"));
                        Dest(d, 17);
                    })));
    // The new length replaces the old 50 samples and is counted from the unchanged start: 1000 +
    // 100 = 1100.
    EXPECT_EQ(TableOf(*m_Doc, 17), (CTable{{1000, 1100}, {3000, 3100}, {15000, 15100}}));

    // Peaks 3, 7 and 1 samples in: aligned on the first event's.
    ASSERT_TRUE(Run(QStringLiteral("Event edit"), QStringLiteral("Align"), std::function<void(CEventAlign&)>([](CEventAlign& d) {
                        d.m_pAlign[0]->click();
                        d.m_pTraceEdit->SetTrace(0, false, false);
                        Dest(d, 18);
                    })));
    // The first event's peak is 3 samples in, so the others move until theirs is too: 3007 - 3 =
    // 3004 and 15001 - 3 = 14998. Lengths stay at 50.
    EXPECT_EQ(TableOf(*m_Doc, 18), (CTable{{1000, 1050}, {3004, 3054}, {14998, 15048}}));

    ASSERT_TRUE(Run(QStringLiteral("Event edit"), QStringLiteral("Set parent trace"), FBase([](CEventBaseDlg& d) {
                        d.m_pSourceEdit->SetChan(1, true);
                        // Lets the dialog respond to the new channel first, so that the trace and
                        // label entered next are the ones in force at OK.
                        Pump();
                        d.m_pTraceEdit->SetTrace(0, false, false);
                        d.m_pLabelEdit->setText(QStringLiteral("wide"));
                    })));
    // This command has no destination: it changes the chosen source channel itself.
    EXPECT_EQ(m_Doc->GetEventChanParentTrace(1), 0);
    EXPECT_EQ(m_Doc->GetEventChanName(1), "wide");
}

// Adjustments far beyond the int range of sample positions move the events as far later as they can
// go: none comes back to the start of the data, none is cut to one sample.
TEST_F(EventEditCommandsTest, AdjustTimesFarLaterKeepsEventsLater)
{
    // mode is the index of the radio button to click; start and end are the texts typed, in ms.
    struct cRow {
        int mode;
        const char* start;
        const char* end;
    };
    const CTable before = TableOf(*m_Doc, 0);
    for (const cRow& row :
         {cRow{0, "1e30", "0"}, cRow{1, "1e30", "1e30"}, cRow{1, "0", "1e30"}, cRow{2, "0", "1e30"}}) {
        // Cleared for each row, so that the check at the end of the loop speaks for this row
        // alone.
        m_Host->messages.clear();
        ASSERT_TRUE(Run(QStringLiteral("Event edit/Timing"), QStringLiteral("Adjust start/end times"),
                        std::function<void(CEventAdjustTimes&)>([&](CEventAdjustTimes& d) {
                            d.m_pMode[row.mode]->click();
                            d.m_pStartEdit->setText(QString::fromLatin1(row.start));
                            d.m_pEndEdit->setText(QString::fromLatin1(row.end));
                            Dest(d, 16);
                        })));
        const CTable after = TableOf(*m_Doc, 16);
        // Fatal, because the loop below reads both tables with the same index.
        ASSERT_EQ(after.size(), before.size()) << row.mode;
        for (std::size_t i = 0; i < after.size(); ++i) {
            // Equality is allowed for the start because two rows adjust it by 0. The end must move
            // in all four rows, even in the first, where only the start box holds a large value.
            EXPECT_GE(after[i].first, before[i].first) << row.mode << " " << row.start << " " << i;
            EXPECT_GT(after[i].second, before[i].second) << row.mode << " " << row.end << " " << i;
        }
        EXPECT_TRUE(m_Host->messages.empty()) << m_Host->LastMessage();
    }
}

TEST_F(EventEditCommandsTest, MergesLabelsMarkersAndDeletion)
{
    ASSERT_TRUE(Run(QStringLiteral("Event edit/Merge"), QStringLiteral("Merge event chans (on/off)"), FBase([](CEventBaseDlg& d) {
                        d.m_pSourceEdit->SetChan(0, true);
                        d.m_pSecondEdit->SetChan(1, true);
                        Pump();
                        Dest(d, 19);
                    })));
    // The single event runs from channel a's second start to channel b's end. The start at 1000
    // gives no event of its own, and no end in channel b follows 15000.
    EXPECT_EQ(TableOf(*m_Doc, 19), (CTable{{3000, 4000}}));

    ASSERT_TRUE(Run(QStringLiteral("Event edit/Merge"), QStringLiteral("Merge overlapping events in channel"),
                    FBase([](CEventBaseDlg& d) {
                        d.m_pListEdit->SetChanList({0}, true);
                        Pump();
                        Dest(d, 20);
                    })));
    // Channel a's events do not overlap, so merging must leave them as they are.
    EXPECT_EQ(TableOf(*m_Doc, 20), TableOf(*m_Doc, 0));

    ASSERT_TRUE(Run(QStringLiteral("Event edit/Filter"), QStringLiteral("Label filter"),
                    std::function<void(CEventLabelFilter&)>([](CEventLabelFilter& d) {
                        d.m_pSourceEdit->SetChan(2, true);
                        Pump();
                        d.m_pSearchEdit->setText(QStringLiteral("off"));
                        Dest(d, 21);
                    })));
    EXPECT_EQ(TableOf(*m_Doc, 21), (CTable{{6000, 6010}, {8000, 8010}}));

    ASSERT_TRUE(Run(QStringLiteral("Event edit"), QStringLiteral("Define from label text"),
                    std::function<void(CEventFromLabel&)>([](CEventFromLabel& d) {
                        d.m_pSourceEdit->SetChan(2, true);
                        Pump();
                        d.m_pStartEdit->setText(QStringLiteral("on"));
                        d.m_pEndEdit->setText(QStringLiteral("off"));
                        d.m_pMatch[1]->click();
                        Dest(d, 22);
                    })));
    // Each event runs from the start of an "on" to the end of the "off" after it: 5000 to 6010,
    // then 7000 to 8010.
    EXPECT_EQ(TableOf(*m_Doc, 22), (CTable{{5000, 6010}, {7000, 8010}}));

    ASSERT_TRUE(Run(QStringLiteral("Add ins/Markers"), QStringLiteral("Convert markers to events"),
                    FBase([](CEventBaseDlg& d) { Dest(d, 23); })));
    // A marker is a point in time, so its event is one sample long: 1,200 ms gives 12000..12001.
    EXPECT_EQ(TableOf(*m_Doc, 23), (CTable{{2500, 2501}, {12000, 12001}}));
    // The same item is offered in a second menu; it is run from there too, into another channel.
    ASSERT_TRUE(Run(QStringLiteral("Event edit"), QStringLiteral("Convert markers to events"),
                    FBase([](CEventBaseDlg& d) { Dest(d, 24); })));
    EXPECT_EQ(m_Doc->GetNumEvents(24), 2);

    ASSERT_TRUE(Run(QStringLiteral("Event edit/Delete"), QStringLiteral("Channel list"),
                    std::function<void(CEventDelList&)>([](CEventDelList& d) { d.m_pListEdit->SetChanList({22, 23, 24}, false); })));
    for (int c : {22, 23, 24}) EXPECT_EQ(m_Doc->GetNumEvents(c), 0) << c;
    // Channel 21 was not on the list, so its two events must survive the deletion of its
    // neighbours.
    EXPECT_EQ(m_Doc->GetNumEvents(21), 2);
}

// An event that holds the next one within it keeps its end: the run spans every event it joins.
TEST_F(EventEditCommandsTest, MergeOverlapsSpansAnEventThatHoldsTheNext)
{
    for (auto [start, end] : CTable{{10, 50}, {20, 30}, {40, 60}, {100, 110}, {110, 120}})
        m_Doc->EventChans().AddEvent(10, std::make_unique<CEventSK>(start, end, 0.0f, 0, 0));
    ASSERT_TRUE(Run(QStringLiteral("Event edit/Merge"), QStringLiteral("Merge overlapping events in channel"),
                    FBase([](CEventBaseDlg& d) {
                        d.m_pListEdit->SetChanList({10}, true);
                        Pump();
                        Dest(d, 11);
                    })));
    // After 10..50 and 20..30 the running end must still be 50, not 30, or 40..60 would start a
    // new event. 100..110 and 110..120 only touch, and are joined as well.
    EXPECT_EQ(TableOf(*m_Doc, 11), (CTable{{10, 60}, {100, 120}}));
}

TEST_F(EventEditCommandsTest, FilterWindowsOpenOnceAndApply)
{
    CCommandTable& t = m_Shell.Commands();
    QAction* item = Item(QStringLiteral("Event edit/Filter"), QStringLiteral("Time filter"));
    ASSERT_NE(item, nullptr);
    t.UpdateAll();
    ASSERT_TRUE(item->isEnabled());
    // The window is modeless, so trigger() returns with it still open and no modal handler is
    // needed; the window is then found through its slot.
    item->trigger();
    auto* win = qobject_cast<CEventTimeFilter*>(t.Host().OwnedWindow(kEventTimeFilter));
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isVisible());
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    t.UpdateAll();
    EXPECT_FALSE(item->isEnabled());   // one window of its kind
    // Channel a's first two events lie 1,950 samples (195 ms) apart.
    win->m_pMinOffEdit->setText(QStringLiteral("195"));
    win->m_pDestEdit->SetChan(25, false);
    win->m_pApplyButton->click();
    // The gap is 3000 - 1050 = 1950 samples, exactly the minimum of 195 ms. A gap equal to the
    // minimum is kept.
    EXPECT_EQ(TableOf(*m_Doc, 25), TableOf(*m_Doc, 0));
    win->m_pMinOffEdit->setText(QStringLiteral("196"));
    win->m_pApplyButton->click();
    // 196 ms is 1960 samples, more than the gap of 1950, so the first two events become one; the
    // next gap, 15000 - 3050 = 11950, is wide enough. The second Apply replaces the first result
    // in channel 25.
    EXPECT_EQ(TableOf(*m_Doc, 25), (CTable{{1000, 3050}, {15000, 15050}}));
    EXPECT_TRUE(win->isVisible());
    win->m_pCancelButton->click();
    // Pending events are run before the slot is checked, so that the closing is complete.
    Pump();
    EXPECT_EQ(t.Host().OwnedWindow(kEventTimeFilter), nullptr);
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));   // the menus are the frame's
    t.UpdateAll();
    EXPECT_TRUE(item->isEnabled());

    QAction* value = Item(QStringLiteral("Event edit/Filter"), QStringLiteral("Value filter"));
    ASSERT_NE(value, nullptr);
    t.UpdateAll();
    value->trigger();
    auto* vf = qobject_cast<CEventValueFilter*>(t.Host().OwnedWindow(kEventValueFilter));
    ASSERT_NE(vf, nullptr);
    vf->m_pSourceEdit->SetChan(1, false);   // channel b: one long event holding a peak
    vf->m_pTraceEdit->SetTrace(0, false, false);
    vf->m_pMinEdit->setText(QStringLiteral("0.5"));   // P2P amp above 0.5
    vf->m_pDestEdit->SetChan(9, false);
    vf->m_pOkButton->click();   // OK applies and closes
    Pump();
    // The event holds the peak at sample 3007, so its amplitude is 1.0 and it passes. The check
    // reads the document, as vf is not to be used once its window has closed.
    EXPECT_EQ(TableOf(*m_Doc, 9), (CTable{{1020, 4000}}));
    EXPECT_EQ(t.Host().OwnedWindow(kEventValueFilter), nullptr);
}

TEST_F(EventEditCommandsTest, ValueFilterGivesItsDestinationTheTypedTexts)
{
    // Channel a's label is "src"; the window's Apply writes the typed label and description (with the
    // report appended) into the destination, not the source's texts.
    m_Doc->SetEventChanName(0, "src");
    CCommandTable& t = m_Shell.Commands();
    QAction* value = Item(QStringLiteral("Event edit/Filter"), QStringLiteral("Value filter"));
    ASSERT_NE(value, nullptr);
    t.UpdateAll();
    value->trigger();
    auto* vf = qobject_cast<CEventValueFilter*>(t.Host().OwnedWindow(kEventValueFilter));
    ASSERT_NE(vf, nullptr);
    vf->m_pSourceEdit->SetChan(0, false);
    vf->m_pTraceEdit->SetTrace(0, false, false);
    vf->m_pDestEdit->SetChan(9, false);
    vf->m_pMinEdit->setText(QStringLiteral("0.5"));   // P2P amp above 0.5: all three events
    // The texts are typed after the source and destination are chosen, so that anything the window
    // fills in for those channels cannot replace them.
    vf->m_pLabelEdit->setText(QStringLiteral("big"));
    vf->m_pDescriptionEdit->setPlainText(QStringLiteral("peaks"));
    vf->m_pAppendCheck->setChecked(true);
    vf->m_pApplyButton->click();
    EXPECT_EQ(TableOf(*m_Doc, 9), TableOf(*m_Doc, 0));
    EXPECT_EQ(m_Doc->GetEventChanName(9), "big");
    const std::string description = m_Doc->GetEventChanDescription(9);
    // rfind with position 0 can match only at the very beginning, so this tests for a prefix. The
    // report follows the typed text with nothing between them.
    EXPECT_EQ(description.rfind("peaksSTART\r\n", 0), 0u) << description;
    EXPECT_NE(description.find("Filter by: P2P amp"), std::string::npos) << description;
    EXPECT_EQ(m_Doc->GetEventChanName(0), "src");
    EXPECT_EQ(vf->m_pLabelEdit->text(), QStringLiteral("big"));   // the window shows the destination's texts
    vf->m_pCancelButton->click();
    Pump();
}

TEST_F(EventEditCommandsTest, ItemsFollowTheirRulesAndCancelChangesNothing)
{
    CCommandTable& t = m_Shell.Commands();
    QAction* andItem = Item(QStringLiteral("Event edit/Logical operation"), QStringLiteral("AND"));
    QAction* onOff = Item(QStringLiteral("Event edit/Merge"), QStringLiteral("Merge event chans (on/off)"));
    QAction* markers = Item(QStringLiteral("Add ins/Markers"), QStringLiteral("Convert markers to events"));
    QAction* timeFilter = Item(QStringLiteral("Event edit/Filter"), QStringLiteral("Time filter"));
    ASSERT_TRUE(andItem && onOff && markers && timeFilter);
    t.UpdateAll();
    EXPECT_TRUE(andItem->isEnabled());
    EXPECT_TRUE(onOff->isEnabled());
    EXPECT_TRUE(markers->isEnabled());
    // Emptying channels 1 and 2 leaves only channel 0 with events: too few for the on/off merge,
    // which takes two channels.
    m_Doc->GetEventChan(1)->Reset();
    m_Doc->GetEventChan(2)->Reset();
    t.UpdateAll();
    EXPECT_FALSE(onOff->isEnabled());   // one channel with events
    m_Doc->GetEventChan(0)->Reset();
    m_Doc->DeleteAllMarkers();
    t.UpdateAll();
    EXPECT_FALSE(andItem->isEnabled());
    EXPECT_FALSE(markers->isEnabled());
    // The time filter's item does not depend on there being events or markers.
    EXPECT_TRUE(timeFilter->isEnabled());

    m_Doc->GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(10, 20, 0.0f, 0, 0));
    // Cleared after the direct changes above, so that a set flag at the end could come only from
    // the cancelled command.
    m_Doc->SetModifiedFlag(false);
    const std::string history = m_Doc->GetHistoryText();
    t.UpdateAll();
    ASSERT_TRUE(andItem->isEnabled());
    OnNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    andItem->trigger();
    EXPECT_FALSE(m_Doc->IsModified());
    EXPECT_EQ(m_Doc->GetHistoryText(), history);
    // Channel 1 was emptied above, so an event here would mean that the cancelled dialog had
    // written a result.
    EXPECT_EQ(m_Doc->GetNumEvents(1), 0);
}

}   // namespace
