// Through their menu items on a native recording open in its view: the Event Channel Properties
// window (the close box applies pending edits as OK does; the view's context command brings an open
// window forward without changing its channel; "Set same for all channels", visibility and line
// size), the "Not tagged" choice of Save/Copy event waveforms with events of tags 0, 1 and 2, and the
// JPSTH dialog's notice of overlapping stimulus windows.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/Globals.h"
#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "events/analysis/JPSTH.h"
#include "events/edit/EventChanProps.h"
#include "events/edit/EventChannelSaveWaveform.h"
#include "kit/EditEnter.h"
#include "kit/EvParamCombo.h"
#include "kit/EventChanEdit.h"
#include "kit/NumericEditWithSpin.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"

namespace {

// One flat trace of 20,000 samples at 0.1 ms. Channel a: events at 100, 200 and 300 ms (10 samples
// long) with tags 0, 1 and 2; channel b: stimuli at 500 and 503 ms; channel c: events at 503.5 and
// 504 ms; channel d: one event at 600 ms.
void WriteRecording(const std::string& path)
{
    class CFlatDoc : public CDataDoc {
    public:
        CFlatDoc()
        {
            SetNumTraces(1);
            SetSampleInterval(0.1);
            SetNumSamples(20000);
            SetTraceMax(0, 1.0);
            SetTraceMin(0, -1.0);
            SetTraceFlag(0, 1);
        }
        void FillCacheBlock() override
        {
            cBlockRange r;
            if (!BeginCacheBlock(r)) return;
            for (int k = 0; k < r.count; ++k) CacheRow(0)[k] = 0.0f;
            EndCacheBlock();
        }
    } doc;
    for (int i = 0; i < 3; ++i)
        doc.EventChans().AddEvent(0, std::make_unique<CEventSK>(1000 * (i + 1), 1000 * (i + 1) + 10, 0.0f, i, 0));
    for (int s : {5000, 5030}) doc.EventChans().AddEvent(1, std::make_unique<CEventSK>(s, s + 1, 0.0f, 0, 0));
    for (int s : {5035, 5040}) doc.EventChans().AddEvent(2, std::make_unique<CEventSK>(s, s + 1, 0.0f, 0, 0));
    doc.EventChans().AddEvent(3, std::make_unique<CEventSK>(6000, 6010, 0.0f, 0, 0));
    doc.SetDisplayStartTime(0.0);
    doc.SetDisplayEndTime(1000.0);
    CAtomicFile file(path);
    CArchive ar(file, CArchive::store);
    doc.WriteFloatHeader(ar);
    doc.WriteAllTraceSamples(ar);
    doc.WriteFloatTailAll(ar);
    ar.Close();
    file.Commit();
}

class EventChanPropsMenuTest : public ShellTest {
protected:
    EventChanPropsMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        m_SavedMode = EventChannelNumber;
        EventChannelNumber = 26;
        const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "chans.skmr-dat").string();
        WriteRecording(path);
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
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
    QAction* Item(const QStringList& path)
    {
        m_Shell.Commands().UpdateAll();
        return FindMenuItem(m_Shell.MainFrame(), path);
    }
    CEventChanProps* OpenProps()
    {
        QAction* item = Item({"Event edit", "Event channel properties"});
        if (!item || !item->isEnabled()) return nullptr;
        item->trigger();
        Pump();
        return qobject_cast<CEventChanProps*>(m_Shell.Commands().Host().OwnedWindow(kEventChanProps));
    }
    CDataDoc* m_Doc = nullptr;
    CSkelmora* m_View = nullptr;
    int m_SavedMode = 26;
};

TEST_F(EventChanPropsMenuTest, TheCloseBoxAppliesTheEditsAsOkDoes)
{
    CEventChanProps* props = OpenProps();
    ASSERT_NE(props, nullptr);
    props->SetChan(3);
    props->m_pLabel->setText(QStringLiteral("stimulus"));
    emit props->m_pLabel->textEdited(props->m_pLabel->text());
    props->m_pVisible->click();   // hide
    props->m_pLineSize->SetIntValue(4, true);
    ASSERT_TRUE(props->IsChanged());
    props->close();   // the window's close box
    Pump();
    EXPECT_EQ(m_Shell.Commands().Host().OwnedWindow(kEventChanProps), nullptr);
    EXPECT_EQ(m_Doc->GetEventChanName(3), "stimulus");
    EXPECT_EQ(m_Doc->IsEventChanShown(3), 0);
    EXPECT_EQ(m_Doc->GetEventChan(3)->GetLineWidth(), 4);

    // "Set same for all channels": the measure shown beside each event goes to all 999 channels,
    // the other fields to the shown channel only; OK applies.
    props = OpenProps();
    ASSERT_NE(props, nullptr);
    props->SetChan(0);
    props->m_pMeasure->SelectParamByName(QStringLiteral("RMS"));
    emit props->m_pMeasure->activated(props->m_pMeasure->currentIndex());
    props->m_pSameForAll->click();
    props->m_pVisible->click();
    props->m_pOkButton->click();
    Pump();
    for (int c : {0, 3, 500, 998}) EXPECT_EQ(m_Doc->GetEventChan(c)->GetNumericDisplay(), 26) << c;
    EXPECT_EQ(m_Doc->IsEventChanShown(0), 0);
    EXPECT_EQ(m_Doc->IsEventChanShown(1), 1);
    EXPECT_EQ(m_Doc->GetEventChanName(3), "stimulus");
}

// Choosing another channel with an edit pending asks about the channel still shown, named by its
// label ("a"); No drops the edit, Yes writes it to that channel.
TEST_F(EventChanPropsMenuTest, ChoosingAnotherChannelAsksAboutTheOneShown)
{
    CEventChanProps* props = OpenProps();
    ASSERT_NE(props, nullptr);
    props->SetChan(0);
    props->m_pDescription->setPlainText(QStringLiteral("dropped"));
    m_Host->answers.push_back(IDNO);
    props->m_pChanEdit->SetChan(1, true);
    Pump();
    EXPECT_EQ(m_Host->LastMessage(), "Do you want to save changes made to event channel <a>?");
    EXPECT_EQ(m_Doc->GetEventChan(0)->GetDescription(), "");
    props->m_pDescription->setPlainText(QStringLiteral("kept"));
    m_Host->answers.push_back(IDYES);
    props->m_pChanEdit->SetChan(2, true);
    Pump();
    EXPECT_EQ(m_Host->LastMessage(), "Do you want to save changes made to event channel <b>?");
    EXPECT_EQ(m_Doc->GetEventChan(1)->GetDescription(), "kept");
    EXPECT_EQ(props->m_pDescription->toPlainText().toStdString(), m_Doc->GetEventChan(2)->GetDescription());
    props->close();
    Pump();
}

TEST_F(EventChanPropsMenuTest, TheContextCommandBringsTheOpenWindowForwardAndKeepsItsEdit)
{
    CEventChanProps* props = OpenProps();
    ASSERT_NE(props, nullptr);
    props->SetChan(0);
    props->m_pDescription->setPlainText(QStringLiteral("pending"));
    ASSERT_TRUE(props->IsChanged());
    // Right-click over channel d's baseline and choose "Event channel properties".
    CSkelmora::SetContextMenuRunner([](QMenu& menu, const QPoint&) {
        for (QAction* a : menu.actions())
            if (a->text() == QStringLiteral("Event channel properties") && a->isEnabled()) a->trigger();
    });
    const QPoint at(m_View->TimeToX(300.0), m_View->GetEventChanY(3));
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, m_View->mapToGlobal(at));
    QApplication::sendEvent(m_View, &e);
    Pump();
    CSkelmora::SetContextMenuRunner({});
    EXPECT_EQ(m_Shell.Commands().Host().OwnedWindow(kEventChanProps), props);
    EXPECT_TRUE(props->isVisible());
    EXPECT_EQ(props->m_pChanEdit->GetChan(), 0);
    EXPECT_TRUE(props->IsChanged());
    EXPECT_EQ(props->m_pDescription->toPlainText(), QStringLiteral("pending"));
    EXPECT_TRUE(m_Host->messages.empty());
    props->m_pOkButton->click();
    Pump();
    EXPECT_EQ(m_Doc->GetEventChan(0)->GetDescription(), "pending");

    // With no window open the same command opens it on the channel under the mouse.
    CSkelmora::SetContextMenuRunner([](QMenu& menu, const QPoint&) {
        for (QAction* a : menu.actions())
            if (a->text() == QStringLiteral("Event channel properties") && a->isEnabled()) a->trigger();
    });
    QContextMenuEvent again(QContextMenuEvent::Mouse, at, m_View->mapToGlobal(at));
    QApplication::sendEvent(m_View, &again);
    Pump();
    CSkelmora::SetContextMenuRunner({});
    props = qobject_cast<CEventChanProps*>(m_Shell.Commands().Host().OwnedWindow(kEventChanProps));
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->m_pChanEdit->GetChan(), 3);
    props->close();
    Pump();
}

// Tags read from the recording as written above: event 1 tag 0, event 2 tag 1, event 3 tag 2.
// "Tagged" leaves out tag 0 only, "Not tagged" tag 1 only: an event tagged 2 is in both lists.
TEST_F(EventChanPropsMenuTest, NotTaggedLeavesOutTagOneOnly)
{
    ASSERT_EQ(m_Doc->GetEventTag(0, 0), 0);
    ASSERT_EQ(m_Doc->GetEventTag(0, 1), 1);
    ASSERT_EQ(m_Doc->GetEventTag(0, 2), 2);
    const auto exported = [this](int selection) {
        QApplication::clipboard()->clear();
        QAction* item = Item({"Event analyse", "Save/Copy event waveforms"});
        EXPECT_TRUE(item && item->isEnabled());
        if (!item) return std::vector<int>{};
        OnNextModal([selection](QWidget* w) {
            auto* d = qobject_cast<CEventChannelSaveWaveform*>(w);
            ASSERT_NE(d, nullptr);
            d->m_pChanEdit->SetChan(0, false);
            d->m_pPreEdit->setText(QStringLiteral("0"));
            d->m_pPostEdit->setText(QStringLiteral("0"));
            d->m_pSelection[std::size_t(selection)]->click();
            d->m_pDestination[0]->click();   // the clipboard
            d->m_pOkButton->click();
        });
        item->trigger();
        const QString text = QApplication::clipboard()->text();
        std::vector<int> listed;
        for (int i = 1; i <= 3; ++i)
            if (text.contains(QStringLiteral("Event number %1\n").arg(i))) listed.push_back(i);
        return listed;
    };
    EXPECT_EQ(exported(0), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(exported(1), (std::vector<int>{2, 3}));
    EXPECT_EQ(exported(2), (std::vector<int>{1, 3}));
}

// Stimuli (channel b) at 500 and 503 ms with windows of five 1 ms bins: the windows overlap. The
// target events (channel c) at 503.5 and 504 ms lie in both windows; the second window's search
// resumes at the last event counted, 504 ms, so 503.5 ms is left out of it, and the dialog says so.
TEST_F(EventChanPropsMenuTest, JpsthTellsWhenStimulusWindowsOverlap)
{
    QAction* item = Item({"Event analyse", "JPSTH"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    bool seen = false;
    OnNextModal([&seen](QWidget* w) {
        auto* dlg = qobject_cast<CJPSTH*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        const auto set = [dlg](const char* name, const char* text) {
            auto* e = dlg->findChild<CEditEnter*>(QString::fromLatin1(name));
            ASSERT_NE(e, nullptr) << name;
            e->setText(QString::fromLatin1(text));
        };
        for (int i = 0; i < 3; ++i) {
            auto* chan = dlg->findChild<CEventChanEdit*>(QStringLiteral("chan%1").arg(i));
            ASSERT_NE(chan, nullptr) << i;
            chan->SetChan(i + 1, true);   // stimulus b, target c, reference d
        }
        QApplication::processEvents();
        set("binNumber", "5");
        set("binWidth", "1");
        QPushButton* analyse = nullptr;
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Analyse")) analyse = b;
        ASSERT_NE(analyse, nullptr);
        analyse->click();
        EXPECT_EQ(dlg->Results().m_PsthTarget, (std::vector<float>{0, 1, 0, 1, 1}));
        EXPECT_EQ(dlg->OverlapLabel()->text(),
                  QStringLiteral("Stimulus windows overlap: the search for each stimulus starts at the last event "
                                 "counted for the previous one, so 1 target and 0 reference events in the overlaps "
                                 "were not counted again."));
        // Bins of 0.5 ms: windows of 2.5 ms, shorter than the 3 ms between the stimuli; no notice.
        set("binWidth", "0.5");
        analyse->click();
        EXPECT_EQ(dlg->OverlapLabel()->text(), QString());
        dlg->accept();
    });
    item->trigger();
    EXPECT_TRUE(seen);
}

}   // namespace
