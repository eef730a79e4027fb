// The single-event editor, the channel map, re-ordering, colouring by time, editing by colour, the tag
// scan and the event waveform export, each through its menu item on a native recording opened in its
// view. SKM_LINGER_MS and SKM_GRAB_PNG show the editor and the map for screenshots.
#include "support/ShellFixture.h"

#include <fstream>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>

#include "app/Globals.h"
#include "app/MainFrame.h"
#include "commands/CommandIds.h"
#include "doc/DataDoc.h"
#include "events/edit/EventChanMap.h"
#include "events/edit/EventChanProps.h"
#include "events/edit/EventChannelSaveWaveform.h"
#include "events/edit/EventEditColours.h"
#include "events/edit/EventEditSingle.h"
#include "events/edit/EventHideShow999.h"
#include "events/edit/EventManualPartition.h"
#include "events/edit/EventMap999.h"
#include "events/edit/EventProps.h"
#include "events/edit/EventReorder.h"
#include "events/edit/ScanEditTags.h"
#include "events/edit/SetEventCol.h"
#include "events/edit/SingleEventEdit.h"
#include "kit/ClrButton.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/EventChanListEdit.h"
#include "kit/EventIdEdit.h"
#include "kit/SpinButton.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "support/KitTestSupport.h"
#include "view/EventNavigate.h"
#include "view/GetTagLabel.h"
#include "view/Skelmora.h"
#include "view/ViewJumps.h"

namespace {

using CTable = std::vector<std::pair<int, int>>;
CTable ChanTable(const CDataDoc& doc, int chan)
{
    CTable t;
    for (int i = 0; i < doc.GetNumEvents(chan); ++i) t.emplace_back(doc.GetEventStart(chan, i), doc.GetEventEnd(chan, i));
    return t;
}

// SKM_LINGER_MS keeps w on screen that long; SKM_GRAB_PNG also saves w's own rendering there.
void Linger(QWidget* w)
{
    if (const char* ms = std::getenv("SKM_LINGER_MS")) QTest::qWait(std::atoi(ms));
    if (const char* png = std::getenv("SKM_GRAB_PNG")) w->grab().save(QString::fromLocal8Bit(png));
}

// One trace of 20,000 samples at 0.1 ms, a peak of 5 at sample 1,006 and a trough of -3 at 1,008;
// channel a: events (1000-1010), (3000-3050), (15000-15050), parent trace 1; channels 26, 27, 60
// and 999 one event each; channel b three events coloured red, red, green, the second tagged.
void WriteChannelRecording(const std::string& path)
{
    class CPeakDoc : public CDataDoc {
    public:
        CPeakDoc()
        {
            SetNumTraces(1);
            SetSampleInterval(0.1);
            SetNumSamples(20000);
            SetTraceMax(0, 6.0);
            SetTraceMin(0, -4.0);
            SetTraceFlag(0, 1);
        }
        void FillCacheBlock() override
        {
            cBlockRange r;
            if (!BeginCacheBlock(r)) return;
            for (int k = 0; k < r.count; ++k) {
                const int p = r.start + k;
                CacheRow(0)[k] = p == 1006 ? 5.0f : p == 1008 ? -3.0f : 0.0f;
            }
            EndCacheBlock();
        }
    } doc;
    for (auto [s, e] : CTable{{1000, 1010}, {3000, 3050}, {15000, 15050}})
        doc.EventChans().AddEvent(0, std::make_unique<CEventSK>(s, e, 0.0f, 0, 0));
    doc.GetEventChan(0)->SetParentTrace(0);
    doc.EventChans().AddEvent(1, std::make_unique<CEventSK>(500, 600, 0.0f, 0, 0x0000FF));
    doc.EventChans().AddEvent(1, std::make_unique<CEventSK>(2500, 2600, 0.0f, 1, 0x0000FF));
    doc.EventChans().AddEvent(1, std::make_unique<CEventSK>(4500, 4600, 0.0f, 0, 0x00FF00));
    for (int c : {25, 26, 59, 998}) doc.EventChans().AddEvent(c, std::make_unique<CEventSK>(100 * c, 100 * c + 10, 0.0f, 0, 0));
    doc.SetDisplayStartTime(0.0);
    doc.SetDisplayEndTime(400.0);
    CAtomicFile file(path);
    CArchive ar(file, CArchive::store);
    doc.WriteFloatHeader(ar);
    doc.WriteAllTraceSamples(ar);
    doc.WriteFloatTailAll(ar);
    ar.Close();
    file.Commit();
}

class EventChanCommandsTest : public ShellTest {
protected:
    EventChanCommandsTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        m_SavedMode = EventChannelNumber;
        const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "chans.skmr-dat").string();
        WriteChannelRecording(path);
        CDocument* d = m_Shell.OpenDocumentFile(path);
        ASSERT_NE(d, nullptr);
        m_Doc = d->AsDataDoc();
        ASSERT_NE(m_Doc, nullptr);
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        m_View = dynamic_cast<CSkelmora*>(m_Shell.Commands().Host().ActiveMainView());
        ASSERT_NE(m_View, nullptr);
    }
    void TearDown() override
    {
        EventChannelNumber = m_SavedMode;
        ShellTest::TearDown();
    }
    QAction* Item(const QStringList& path) { return FindMenuItem(m_Shell.MainFrame(), path); }
    // Triggers the item and runs act on the modal dialog of type D it opens; false when the item is
    // missing or disabled or no such dialog opened.
    template <typename D> bool RunModal(const QStringList& path, std::function<void(D&)> act)
    {
        QAction* a = Item(path);
        if (!a) return false;
        m_Shell.Commands().UpdateAll();
        if (!a->isEnabled()) return false;
        bool seen = false;
        OnNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<D*>(w);
            seen = dlg != nullptr;
            if (dlg) act(*dlg);
            if (w->isVisible()) static_cast<QDialog*>(w)->reject();
        });
        a->trigger();
        return seen;
    }
    std::vector<std::string> Messages()
    {
        std::vector<std::string> out;
        for (const auto& m : m_Host->messages) out.push_back(m.text);
        m_Host->messages.clear();
        return out;
    }
    CDataDoc* m_Doc = nullptr;
    CSkelmora* m_View = nullptr;
    int m_SavedMode = 999;
};

TEST_F(EventChanCommandsTest, SingleEventEditorTimingModesThroughItsControls)
{
    QAction* item = Item({"Event edit", "Single event properties"});
    ASSERT_NE(item, nullptr);
    m_Shell.Commands().UpdateAll();
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    Pump();
    auto* ed = qobject_cast<CEventEditSingle*>(m_Shell.Commands().Host().OwnedWindow(kEventEditSingle));
    ASSERT_NE(ed, nullptr);
    EXPECT_TRUE(ed->isVisible());
    EXPECT_EQ(ed->GetChan(), 0);
    EXPECT_EQ(ed->GetIndex(), 0);
    EXPECT_EQ(m_View->GetHighlightChan(), 0);
    EXPECT_EQ(ed->m_pStartEdit->text(), QStringLiteral("100"));   // mode 0 shows the event's own times
    EXPECT_EQ(ed->m_pEndEdit->text(), QStringLiteral("101"));
    EXPECT_EQ(ed->m_pDoneButton->toolTip(), QStringLiteral("Close dialog box."));
    ASSERT_NE(ed->m_pIdEdit->GetSpin(), nullptr);
    EXPECT_EQ(ed->m_pIdEdit->GetSpin()->toolTip(), QStringLiteral("Change current event to an adjacent event."));
    m_Shell.Commands().UpdateAll();
    Linger(ed);

    struct cCase {
        const char* name;
        int mode, peak;
        const char* p1;
        const char* p2;
        CTable out;
        const char* message;
    };
    const CTable orig{{1000, 1010}, {3000, 3050}, {15000, 15050}};
    const cCase cases[] = {
        {"absolute", kTimingAbsolute, 0, "90", "95", {{900, 950}, {3000, 3050}, {15000, 15050}}, nullptr},
        {"absolute reversed", kTimingAbsolute, 0, "95", "90", orig, kSingleEventTimesText},
        {"cursors missing", kTimingCursors, 0, "", "", orig, kSingleEventCursorsText},
        {"adjust", kTimingAdjust, 0, "-1", "0.5", {{990, 1015}, {3000, 3050}, {15000, 15050}}, nullptr},
        {"adjust before zero", kTimingAdjust, 0, "-200", "0", orig, kSingleEventTimesText},
        {"relative", kTimingRelative, 0, "-0.5", "0.5", {{995, 1015}, {3000, 3050}, {15000, 15050}}, nullptr},
        {"bracket out of range", kTimingBracket, 0, "101", "50", orig, kSingleEventBracketRangeText},
        {"point relative", kTimingPoint, kPeakRelative, "0.5", "", {{1005, 1006}, {3000, 3050}, {15000, 15050}}, nullptr},
        {"point fraction out of range", kTimingPoint, kPeakRelative, "2", "", orig, kSingleEventPointFracText},
        {"point at maximum", kTimingPoint, kPeakMax, "", "", {{1006, 1007}, {3000, 3050}, {15000, 15050}}, nullptr},
        {"point at minimum", kTimingPoint, kPeakMin, "", "", {{1008, 1009}, {3000, 3050}, {15000, 15050}}, nullptr},
    };
    for (const cCase& c : cases) {
        // The channel back as it was; the editor follows the change.
        CEventChan& ch = *m_Doc->GetEventChan(0);
        ch.DeleteAllEvents();
        for (auto [s, e] : orig) ch.AddEvent(std::make_unique<CEventSK>(s, e, 0.0f, 0, 0));
        m_Doc->OnEventChansChanged();
        ed->SetEv(0, 0);
        Messages();
        ed->m_pTiming[std::size_t(c.mode)]->click();
        if (c.mode == kTimingPoint) ed->m_pPeak[std::size_t(c.peak)]->click();
        if (ed->m_pStartEdit->isEnabled()) ed->m_pStartEdit->setText(QString::fromLatin1(c.p1));
        if (ed->m_pEndEdit->isEnabled()) ed->m_pEndEdit->setText(QString::fromLatin1(c.p2));
        ed->m_pApplyTimingButton->click();
        EXPECT_EQ(ChanTable(*m_Doc, 0), c.out) << c.name;
        EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.name;
    }

    // A mode shows the parameters last applied in it, not those typed and left.
    ed->m_pTiming[kTimingAdjust]->click();
    EXPECT_EQ(ed->m_pStartLabel->text(), QStringLiteral("Start +/- ms"));
    EXPECT_EQ(ed->m_pStartEdit->text(), QStringLiteral("-1"));
    ed->m_pStartEdit->setText(QStringLiteral("7"));
    ed->m_pTiming[kTimingRelative]->click();
    ed->m_pTiming[kTimingAdjust]->click();
    EXPECT_EQ(ed->m_pStartEdit->text(), QStringLiteral("-1"));
    ed->m_pTiming[kTimingCursors]->click();
    EXPECT_FALSE(ed->m_pStartEdit->isEnabled());
    EXPECT_FALSE(ed->m_pPeak[0]->isEnabled());

    // Tag, label and colour of the second event of channel b, picked as a click in the view would.
    AnalysisWindows().PickEvent(m_View, 1, 1);
    EXPECT_EQ(ed->GetChan(), 1);
    EXPECT_EQ(ed->GetIndex(), 1);
    EXPECT_TRUE(ed->m_pTagCheck->isChecked());
    ed->m_pTagCheck->setChecked(false);
    ed->m_pLabelEdit->setText(QStringLiteral("looked at"));
    ed->m_pApplyTagButton->click();
    EXPECT_EQ(m_Doc->GetEvent(1, 1)->GetTag(), 0);
    EXPECT_EQ(m_Doc->GetEvent(1, 1)->GetLabel(), "looked at");
    ed->m_pGetColourButton->click();
    EXPECT_EQ(ed->GetColourSelection(), COLORREF(0x0000FF));
    ed->SetColourSelection(0x808080);
    ed->m_pApplyColourButton->click();
    EXPECT_EQ(m_Doc->GetEvent(1, 1)->GetColour(), COLORREF(0x808080));

    // An event changed behind the editor's back is refused, and the editor drops it.
    CEventChan& b = *m_Doc->GetEventChan(1);
    std::unique_ptr<CEventSK> fresh = std::make_unique<CEventSK>(2500, 2600, 0.0f, 0, 0);
    b.ReplaceEvent(1, fresh);
    ed->m_pApplyColourButton->click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"The events have changed outside of the Edit Single Event routine. Re-select."}));
    EXPECT_FALSE(ed->m_pApplyTimingButton->isEnabled());

    // Only one editor: the item brings the open one forward; Done closes it and clears the highlight.
    m_Shell.Commands().UpdateAll();
    item->trigger();
    EXPECT_EQ(m_Shell.Commands().Host().OwnedWindow(kEventEditSingle), ed);
    ed->m_pDoneButton->click();
    Pump();
    EXPECT_EQ(m_Shell.Commands().Host().OwnedWindow(kEventEditSingle), nullptr);
    EXPECT_EQ(m_View->GetHighlightChan(), -1);
    EXPECT_NE(m_Doc->GetHistoryText().find("Edit single event: apply timing to event 1, channel a (1)"), std::string::npos);
}

TEST_F(EventChanCommandsTest, MapMovesCopiesAndColoursFromItsMenuItem)
{
    EventChannelNumber = 26;
    bool seen = RunModal<CEventMap999>({"Event edit", "Map edit"}, [&](CEventMap999& map) {
        EXPECT_EQ(EventChannelNumber, 999);   // the map works with numbered channels
        EXPECT_EQ(Messages(), (std::vector<std::string>{kMapModeNoteText}));
        EXPECT_EQ(map.m_pListEdit->text(), QStringLiteral("1-2 26-27 60 999"));
        // Hide channel 60 by its cell, and show the list's result at OK later.
        map.ClickCell(59);
        EXPECT_EQ(map.m_pListEdit->text(), QStringLiteral("1-2 26-27 999"));
        // Move/copy: keep the answer to the visibility question (Yes).
        m_Host->answers.push_back(IDYES);
        map.m_pFunction[CEventMap999::kMoveCopy]->click();
        EXPECT_EQ(m_Doc->IsEventChanShown(59), 0);
        Messages();
        map.ClickCell(0);
        map.ClickCell(25);
        map.ClickCell(99);   // empty: the target start (channel 100)
        EXPECT_EQ(map.GetTargets(), (std::vector<int>{99, 124}));
        EXPECT_TRUE(map.TargetsFree());
        map.m_pCompact->click();
        EXPECT_EQ(map.GetTargets(), (std::vector<int>{99, 100}));
        Linger(&map);
        map.m_pMove->click();
        EXPECT_EQ(m_Doc->GetNumEvents(0), 0);
        EXPECT_EQ(m_Doc->GetNumEvents(99), 3);
        EXPECT_EQ(m_Doc->GetNumEvents(100), 1);
        // A copy onto channels that hold events is refused.
        map.m_pCompact->click();   // gaps kept: targets 996 and 1,968, past the last channel
        map.ClickCell(26);
        map.ClickCell(998);
        map.ClickCell(995);
        EXPECT_EQ(map.GetTargets(), (std::vector<int>{995, 1967}));
        EXPECT_FALSE(map.TargetsFree());
        map.m_pCopy->click();
        EXPECT_EQ(Messages(), (std::vector<std::string>{kMapOverlapText}));
        // Cancel is refused after a move.
        map.m_pCancelButton->click();
        EXPECT_TRUE(map.isVisible());
        EXPECT_EQ(Messages().size(), 1u);
        // Colour two channels; OK keeps the colours.
        map.m_pFunction[CEventMap999::kSetColour]->click();
        map.ClickCell(26);
        map.ClickCell(998);
        map.SetBaseColour(0x00FFFF);
        map.m_pSetCol->click();
        map.m_pOkButton->click();
    });
    ASSERT_TRUE(seen);
    EXPECT_EQ(m_Doc->GetEventChanColour(26), COLORREF(0x00FFFF));
    EXPECT_EQ(m_Doc->GetEventChanColour(998), COLORREF(0x00FFFF));
    EXPECT_EQ(EventChannelNumber, 999);   // channels above the 26th hold events
    EXPECT_NE(m_Doc->GetHistoryText().find("Move event channels using Map edit facility: compacting"), std::string::npos);
}

TEST_F(EventChanCommandsTest, ReorderColoursFromTimeAndEditByColour)
{
    EventChannelNumber = 999;
    ASSERT_TRUE(RunModal<CEventReorder>({"Event edit", "Re-order/compact"}, [](CEventReorder& d) {
        d.m_pListEdit->SetChanList({59, 0}, false);
        d.m_pStartEdit->SetChan(0, false);
        d.m_pOkButton->click();
    }));
    EXPECT_EQ(ChanTable(*m_Doc, 0), (CTable{{5900, 5910}}));
    EXPECT_EQ(ChanTable(*m_Doc, 1), (CTable{{1000, 1010}, {3000, 3050}, {15000, 15050}}));
    EXPECT_TRUE(m_Doc->IsModified());

    ASSERT_TRUE(RunModal<CSetEventCol>({"Event edit", "Set colours from time"}, [](CSetEventCol& d) {
        d.m_pTargetEdit->SetChan(1, false);
        d.m_pMode[0]->click();
        d.m_pFirstEdit->setText(QStringLiteral("99"));
        d.m_pLastEdit->setText(QStringLiteral("400"));
        d.SetColour(0xFF00FF);
        d.m_pOkButton->click();
    }));
    EXPECT_EQ(m_Doc->EventChans().GetEventColour(1, 0), COLORREF(0xFF00FF));
    EXPECT_EQ(m_Doc->EventChans().GetEventColour(1, 1), COLORREF(0xFF00FF));
    EXPECT_EQ(m_Doc->EventChans().GetEventColour(1, 2), COLORREF(0));

    ASSERT_TRUE(RunModal<CEventEditColours>({"Event edit", "Partition/edit using colours"}, [](CEventEditColours& d) {
        d.m_pChanEdit->SetChan(1, true);
        Pump();
        EXPECT_EQ(d.GetColours(), (std::vector<COLORREF>{0, 0xFF00FF}));
        EXPECT_TRUE(d.m_pDelete->isEnabled());
        d.m_pColourList->setCurrentRow(1);
        EXPECT_EQ(d.m_pSelectedCount->text(), QStringLiteral("2"));
        d.m_pDelete->click();
        EXPECT_EQ(d.GetColours(), (std::vector<COLORREF>{0}));
        EXPECT_FALSE(d.m_pDelete->isEnabled());   // one colour left
        d.m_pOkButton->click();
    }));
    EXPECT_EQ(ChanTable(*m_Doc, 1), (CTable{{15000, 15050}}));
    EXPECT_NE(m_Doc->GetHistoryText().find("Delete events from channel b (2) using colours"), std::string::npos);
}

// Times typed beyond the recording (1e10 ms is more samples than an int holds): no event starts that
// late, so nothing is coloured.
TEST_F(EventChanCommandsTest, ColoursFromTimesBeyondTheRecordingColourNothing)
{
    ASSERT_TRUE(RunModal<CSetEventCol>({"Event edit", "Set colours from time"}, [](CSetEventCol& d) {
        d.m_pTargetEdit->SetChan(0, false);
        d.m_pMode[0]->click();
        d.m_pFirstEdit->setText(QStringLiteral("1e10"));
        d.m_pLastEdit->setText(QStringLiteral("2e10"));
        d.SetColour(0xFF00FF);
        d.m_pOkButton->click();
    }));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m_Doc->EventChans().GetEventColour(0, i), COLORREF(0)) << i;
}

TEST_F(EventChanCommandsTest, TagScanAndWaveformsFromTheirMenuItems)
{
    ASSERT_TRUE(RunModal<CScanEditTags>({"Event edit", "Tags", "Scan edit tags"}, [](CScanEditTags& d) {
        EXPECT_EQ(d.m_pCountEdit->text(), QStringLiteral("3"));
        d.m_pTagged->click();
        d.m_pLabelEdit->setText(QStringLiteral("first"));
        d.m_pNext->click();            // leaving event 1 writes it
        d.m_pNext->click();
        d.m_pTagged->setChecked(true);
        d.m_pLabelEdit->setText(QStringLiteral("third"));
        d.m_pCloseButton->click();     // Close writes the current one
    }));
    EXPECT_EQ(m_Doc->GetEvent(0, 0)->GetLabel(), "first");
    EXPECT_EQ(m_Doc->GetEventTag(0, 0), 1);
    EXPECT_EQ(m_Doc->GetEventTag(0, 1), 0);
    EXPECT_EQ(m_Doc->GetEvent(0, 2)->GetLabel(), "third");

    // Waveforms of channel b to the clipboard: 0.2 ms before, none after, one block per event.
    QApplication::clipboard()->clear();
    ASSERT_TRUE(RunModal<CEventChannelSaveWaveform>({"Event analyse", "Save/Copy event waveforms"}, [](CEventChannelSaveWaveform& d) {
        d.m_pChanEdit->SetChan(1, false);
        d.m_pPreEdit->setText(QStringLiteral("0.2"));
        d.m_pPostEdit->setText(QStringLiteral("0"));
        d.m_pSelection[1]->click();   // tagged only: the second event
        d.m_pDestination[0]->click();
        d.m_pOkButton->click();
    }));
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Event channel b, chans.skmr-dat\nIncluding 0.200000 ms pre-event time"))) << text.left(120).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Event number 2\n\t249.800000\t0.000000\t\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("Event number 1\n")));
    EXPECT_EQ(text.count(QStringLiteral("\n\t")), 103);   // the column line, then 2 + 100 samples
}

// The waveform dialog shows the chosen channel's event count and parent trace and follows the spin.
TEST_F(EventChanCommandsTest, WaveformDialogShowsCountAndParentOfItsChannel)
{
    ASSERT_TRUE(RunModal<CEventChannelSaveWaveform>(
        {"Event analyse", "Save/Copy event waveforms"}, [](CEventChannelSaveWaveform& d) {
            ASSERT_NE(d.m_pCountEdit, nullptr);
            ASSERT_NE(d.m_pParentEdit, nullptr);
            EXPECT_EQ(d.m_pChanEdit->GetChan(), 0);
            EXPECT_EQ(d.m_pCountEdit->text(), QStringLiteral("3"));
            EXPECT_EQ(d.m_pParentEdit->text(), QStringLiteral("1"));
            EXPECT_TRUE(d.m_pCountEdit->isReadOnly());
            EXPECT_EQ(d.m_pPreEdit->toolTip(), QStringLiteral("Include time before start of event."));
            emit d.m_pChanEdit->GetSpin()->DeltaPos(1);   // to channel b, which has no parent trace
            Pump();
            EXPECT_EQ(d.m_pChanEdit->GetChan(), 1);
            EXPECT_EQ(d.m_pCountEdit->text(), QStringLiteral("3"));
            EXPECT_EQ(d.m_pParentEdit->text(), QString());
        }));
}

TEST_F(EventChanCommandsTest, ChannelPropertiesAndAddSingleEvent)
{
    EventChannelNumber = 999;
    QAction* item = Item({"Event edit", "Event channel properties"});
    ASSERT_NE(item, nullptr);
    m_Shell.Commands().UpdateAll();
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    Pump();
    auto* props = qobject_cast<CEventChanProps*>(m_Shell.Commands().Host().OwnedWindow(kEventChanProps));
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->m_pHighest->text(), QStringLiteral("999"));
    EXPECT_EQ(props->m_pUsedChans->text(), QStringLiteral("6"));
    props->SetChan(1);
    EXPECT_EQ(props->m_pColourCount->text(), QStringLiteral("2"));
    EXPECT_EQ(props->m_pTagCount->text(), QStringLiteral("1"));
    // An edit, then another channel: the question, and Yes writes the old channel.
    props->m_pLabel->setText(QStringLiteral("units"));
    emit props->m_pLabel->textEdited(props->m_pLabel->text());
    EXPECT_TRUE(props->IsChanged());
    m_Host->answers.push_back(IDYES);
    props->m_pChanEdit->SetChan(2, true);
    Pump();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Do you want to save changes made to event channel <2>?"}));
    EXPECT_EQ(m_Doc->GetEventChanName(1), "units");
    // Reset colours acts at once.
    props->SetChan(1);
    props->m_pReset->click();
    EXPECT_EQ(m_Doc->GetEventChan(1)->GetNumColours(), 1);
    EXPECT_EQ(m_Doc->EventChans().GetEventColour(1, 0), COLORREF(0));
    props->m_pOkButton->click();
    Pump();
    EXPECT_EQ(m_Shell.Commands().Host().OwnedWindow(kEventChanProps), nullptr);

    // "Add Single Event": a point process is one sample interval long.
    ASSERT_TRUE(RunModal<CEventProps>({"Event edit", "Insert", "Manual single event"}, [](CEventProps& d) {
        d.m_pChanEdit->SetChan(4, false);
        d.m_pOnEdit->setText(QStringLiteral("12.5"));
        d.m_pPointCheck->click();
        EXPECT_TRUE(d.m_pDurationEdit->isReadOnly());
        d.m_pLabelEdit->setText(QStringLiteral("added"));
        d.m_pFlagEdit->setText(QStringLiteral("3"));
        d.m_pOkButton->click();
    }));
    EXPECT_EQ(ChanTable(*m_Doc, 4), (CTable{{125, 126}}));
    EXPECT_EQ(m_Doc->GetEventTag(4, 0), 3);
    EXPECT_EQ(m_Doc->GetEvent(4, 0)->GetLabel(), "added");
}

// "Add Single Event" with times beyond what a sample index holds (1e10 ms at 0.1 ms): the event lies
// at the end of the index range, never at a negative sample, and a long duration stays long.
TEST_F(EventChanCommandsTest, AddSingleEventBeyondTheIndexRangeStaysAtItsEnd)
{
    const struct {
        const char *on, *duration;
        CTable want;
    } rows[] = {
        {"1e10", "1", {{INT_MAX - 1, INT_MAX}}},
        {"100", "1e10", {{1000, INT_MAX}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.on);
        ASSERT_TRUE(RunModal<CEventProps>({"Event edit", "Insert", "Manual single event"}, [&](CEventProps& d) {
            d.m_pChanEdit->SetChan(4, false);
            d.m_pOnEdit->setText(QString::fromLatin1(r.on));
            d.m_pDurationEdit->setText(QString::fromLatin1(r.duration));
            d.m_pOkButton->click();
        }));
        EXPECT_EQ(ChanTable(*m_Doc, 4), r.want);
        m_Doc->GetEventChan(4)->Reset();
    }
}

TEST_F(EventChanCommandsTest, HideShowChannelsOnTheMap)
{
    EventChannelNumber = 999;
    ASSERT_TRUE(RunModal<CEventHideShow999>({"Event edit", "View", "Hide/show channels"}, [&](CEventHideShow999& d) {
        EXPECT_EQ(d.m_pListEdit->text(), QStringLiteral("1-999"));   // every channel starts shown
        d.ClickCell(5);   // empty: nothing changes
        EXPECT_EQ(m_Doc->IsEventChanShown(5), 1);
        d.m_pHideAll->click();
        d.ClickCell(59);
        EXPECT_EQ(d.m_pListEdit->text(), QStringLiteral("60 "));
        d.ClickRow(1);   // channels 100-199
        EXPECT_EQ(d.m_pListEdit->text(), QStringLiteral("60 100-199 "));
        d.m_pListEdit->setText(QStringLiteral("2 27"));
        d.OnListEdited();
        EXPECT_EQ(m_Doc->IsEventChanShown(1), 1);
        EXPECT_EQ(m_Doc->IsEventChanShown(59), 0);
        d.m_pListEdit->setText(QStringLiteral("2 x"));   // refused: the list comes back
        d.OnListEdited();
        EXPECT_EQ(d.m_pListEdit->text(), QStringLiteral("2 27 "));
        d.m_pOkButton->click();
    }));
    EXPECT_EQ(m_Doc->IsEventChanShown(0), 0);
    EXPECT_EQ(m_Doc->IsEventChanShown(26), 1);
    // Cancel puts every flag back.
    ASSERT_TRUE(RunModal<CEventHideShow999>({"Event edit", "View", "Hide/show channels"}, [&](CEventHideShow999& d) {
        d.m_pShowAll->click();
        EXPECT_EQ(m_Doc->IsEventChanShown(0), 1);
        d.m_pCancelButton->click();
    }));
    EXPECT_EQ(m_Doc->IsEventChanShown(0), 0);
}

TEST_F(EventChanCommandsTest, TheViewsContextMenuOpensTheEditorAndThePropertiesAtTheEvent)
{
    // Right-click over the second event of channel b (250-260 ms) and choose an item of the menu.
    QString choose;
    CSkelmora::SetContextMenuRunner([&choose](QMenu& menu, const QPoint&) {
        for (QAction* a : menu.actions())
            if (!a->isSeparator() && a->text() == choose && a->isEnabled()) a->trigger();
    });
    const QPoint at(m_View->TimeToX(255.0), m_View->GetEventChanY(1) - 5);
    const auto rightClick = [&](const QString& item) {
        choose = item;
        QTest::mouseClick(m_View, Qt::RightButton, {}, at);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, m_View->mapToGlobal(at));
        QApplication::sendEvent(m_View, &e);
        Pump();
    };
    rightClick(QStringLiteral("Event channel properties"));
    auto* props = qobject_cast<CEventChanProps*>(m_Shell.Commands().Host().OwnedWindow(kEventChanProps));
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->m_pColourCount->text(), QStringLiteral("2"));   // channel b: red and green
    EXPECT_EQ(props->m_pTagCount->text(), QStringLiteral("1"));

    rightClick(QStringLiteral("Edit properties of single event(s)"));
    auto* editor = qobject_cast<CEventEditSingle*>(m_Shell.Commands().Host().OwnedWindow(kEventEditSingle));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetChan(), 1);
    EXPECT_EQ(editor->GetIndex(), 1);
    EXPECT_EQ(editor->m_pCountEdit->text(), QStringLiteral("3"));
    CSkelmora::SetContextMenuRunner({});
}

// The event label dialog of the view's context menu takes at most 25 characters: typing 30 keeps
// the first 25.
TEST_F(EventChanCommandsTest, TheLabelDialogTakesAtMost25Characters)
{
    WhenShown<CGetTagLabel>([](CGetTagLabel* d) {
        d->LabelEdit()->clear();
        QTest::keyClicks(d->LabelEdit(), QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"));
        d->accept();
    });
    CSkelmora::SetContextMenuRunner([](QMenu& menu, const QPoint&) {
        for (QAction* a : menu.actions())
            if (a->text() == QStringLiteral("Edit event label") && a->isEnabled()) a->trigger();
    });
    // Over the first event of channel b (50-60 ms): the press, then the menu event.
    const QPoint at(m_View->TimeToX(55.0), m_View->GetEventChanY(1) - 5);
    QTest::mouseClick(m_View, Qt::RightButton, {}, at);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, m_View->mapToGlobal(at));
    QApplication::sendEvent(m_View, &e);
    Pump();
    CSkelmora::SetContextMenuRunner({});
    EXPECT_EQ(m_Doc->GetEvent(1, 0)->GetLabel(), "abcdefghijklmnopqrstuvwxy");
}

// "Event Navigation" shows the chosen channel's event count and label beside it; OK keeps the
// channel for the jumps.
TEST_F(EventChanCommandsTest, NavigationChannelShowsItsCountAndLabel)
{
    m_Doc->SetEventChanName(1, "bursts");
    QStringList shown;
    ASSERT_TRUE(RunModal<CEventNavigate>({"Navigation", "Select event channel for navigation"}, [&](CEventNavigate& d) {
        d.ChanEdit()->SetChan(1, true);
        for (QLineEdit* e : d.findChildren<QLineEdit*>())
            if (e != d.ChanEdit()) shown << e->text();
        d.accept();
    }));
    EXPECT_TRUE(shown.contains(QStringLiteral("3"))) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("bursts"))) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(g_NavEventChan, 1);
    g_NavEventChan = -1;
}

// The tag scan carries the main window's navigation and zoom buttons: paging right from inside the
// dialog moves the view while it stays open.
TEST_F(EventChanCommandsTest, TagScanCarriesTheNavigationButtons)
{
    double before = 0.0, after = 0.0;
    bool found = false;
    ASSERT_TRUE(RunModal<CScanEditTags>({"Event edit", "Tags", "Scan edit tags"}, [&](CScanEditTags& d) {
        for (QToolBar* bar : d.findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->toolTip() == QStringLiteral("Right page") && a->isEnabled()) {
                    found = true;
                    before = m_View->GetStartTime();
                    a->trigger();
                    after = m_View->GetStartTime();
                }
        d.m_pCloseButton->click();
    }));
    EXPECT_TRUE(found);
    EXPECT_GT(after, before);
}

// Partition by colour: one channel per colour from the channel after the last one holding events,
// the groups in standard colours first in the order of that table (0x0000FF before 0x00FF00); each
// new channel is a plain copy of its group, base colour 0, with the source's parent trace.
TEST_F(EventChanCommandsTest, PartitionByColourFillsTheChannelsAfterTheLastOneUsed)
{
    m_Doc->GetEventChan(998)->Reset();   // the highest channel holding events is then index 59
    m_Doc->GetEventChan(1)->SetParentTrace(0);
    bool confirmed = false;
    ASSERT_TRUE(RunModal<CEventEditColours>({"Event edit", "Partition/edit using colours"}, [&](CEventEditColours& d) {
        d.m_pChanEdit->SetChan(1, true);
        Pump();
        OnNextModal([&](QWidget* w) {
            auto* p = qobject_cast<CEventManualPartition*>(w);
            confirmed = p != nullptr;
            if (p)
                p->m_pOkButton->click();
            else
                static_cast<QDialog*>(w)->reject();
        });
        d.m_pPartition->click();
        d.m_pOkButton->click();
    }));
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(ChanTable(*m_Doc, 60), (CTable{{500, 600}, {2500, 2600}}));
    EXPECT_EQ(ChanTable(*m_Doc, 61), (CTable{{4500, 4600}}));
    for (int c : {60, 61}) {
        EXPECT_EQ(m_Doc->GetEventChanColour(c), COLORREF(0)) << c;
        EXPECT_EQ(m_Doc->GetEventChanParentTrace(c), 0) << c;
    }
    EXPECT_EQ(m_Doc->EventChans().GetEventColour(61, 0), COLORREF(0x00FF00));
    EXPECT_EQ(m_Doc->GetNumEvents(1), 3);
}

// A partition file whose header lines are followed by an empty line has no data: the values after
// it are not read.
TEST_F(EventChanCommandsTest, PartitionFileWithAnEmptyLineBeforeItsValuesHasNoData)
{
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "p.txt").string();
    std::ofstream(path) << "Partitions and events\n\n1\n2\n";
    m_Host->fileChoices.push_back({path});
    const int used = m_Doc->EventChans().GetNumUsedEventChans();
    QAction* item = Item({"Event edit", "Import partition file"});
    ASSERT_NE(item, nullptr);
    m_Shell.Commands().UpdateAll();
    item->trigger();
    Pump();
    EXPECT_EQ(m_Host->LastMessage(), "No data in partition file");
    EXPECT_EQ(m_Doc->EventChans().GetNumUsedEventChans(), used);
}

// With channel 999 holding events no run of free channels follows the last one in use: both
// partitions refuse with the free-run message (the run would start at 1000) and write nothing.
TEST_F(EventChanCommandsTest, PartitionsRefuseWhenTheLastChannelHoldsEvents)
{
    const std::string expected = "The first free run of event channels starts at 1000 of 999, but you have selected 2 "
                                 "partition channels. You should free more channels or reduce the partition count.";
    const int used = m_Doc->EventChans().GetNumUsedEventChans();
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "p.txt").string();
    std::ofstream(path) << "partition\n1\n2\n1\n";
    m_Host->fileChoices.push_back({path});
    QAction* item = Item({"Event edit", "Import partition file"});
    ASSERT_NE(item, nullptr);
    m_Shell.Commands().UpdateAll();
    item->trigger();
    Pump();
    EXPECT_EQ(Messages(), std::vector<std::string>{expected});

    ASSERT_TRUE(RunModal<CEventEditColours>({"Event edit", "Partition/edit using colours"}, [&](CEventEditColours& d) {
        d.m_pChanEdit->SetChan(1, true);   // two colours
        Pump();
        d.m_pPartition->click();
        d.m_pOkButton->click();
    }));
    EXPECT_EQ(Messages(), std::vector<std::string>{expected});
    EXPECT_EQ(m_Doc->EventChans().GetNumUsedEventChans(), used);
}

}   // namespace
