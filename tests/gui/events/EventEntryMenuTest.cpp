// What the event windows do with what a user enters, through their menu items on real recordings: a
// refused value leaves its box showing the value in force, so that another recording made active
// neither repeats the message nor keeps the window from following it; walking the histogram's
// measures never reaches a state in which every change repeats one message; and a right click on a
// numeric edit's arrows opens the spin properties, whose step and range the arrows then keep.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "doc/EventMeasures.h"
#include "events/analysis/EventBurstDetect.h"
#include "events/analysis/EventHist.h"
#include "events/analysis/EventHistCalc.h"
#include "events/detect/EventThreshold.h"
#include "events/detect/EventThresholdSettings.h"
#include "events/edit/EventEditSingle.h"
#include "events/edit/EventTimeFilter.h"
#include "kit/DataExchange.h"
#include "kit/DrawnRecord.h"
#include "kit/EditEnter.h"
#include "kit/EvParamCombo.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/NumericSpinCntrlDblProps.h"
#include "kit/SpinButton.h"
#include "kit/TraceEdit.h"
#include "support/Fixtures.h"
#include "support/KitTestSupport.h"
#include "support/RecordingShellFixture.h"
#include "support/ScriptedReaderQuestions.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"

namespace {

constexpr const char* kWav = "wav/BYB_Recording_2022-01-13_13.18.29.wav";
constexpr int kOnDur = 6;   // the event measure "On Dur"

class EventEntryMenuTest : public RecordingShellTest {};

// A text that is no number, typed and left with Tab: the message says why, the box shows the value in
// force again, and the window follows the next recording made active without saying it again: a value
// the user set stays, a threshold level is placed anew from the new recording's view (as "Loc cur"
// places it: the middle of the trace's axis plus 0.3 of its half range).
TEST_F(EventEntryMenuTest, RefusedValueLeavesTheValueInForceAndTheWindowFollowing)
{
    CDataDoc* motor = Open("smr/motor_units.smr");
    ASSERT_NE(motor, nullptr);
    CDataDoc* wav = Open(kWav);
    ASSERT_NE(wav, nullptr);
    struct SCase {
        QStringList menu;
        EOwnedWnd slot;
        std::function<QLineEdit*(QWidget*)> box;
        const char* typed;
        bool levelFromView;   // the box holds the onset level, placed from the view of each recording
    };
    const SCase cases[] = {
        {{"Event edit", "Threshold"},
         kEventThreshold,
         [](QWidget* w) { return static_cast<QLineEdit*>(static_cast<CEventThreshold*>(w)->m_pLevel[0]); },
         "abc",
         true},
        {{"Event edit", "Filter", "Time filter"},
         kEventTimeFilter,
         [](QWidget* w) { return static_cast<QLineEdit*>(static_cast<CEventTimeFilter*>(w)->m_pMinOffEdit); },
         "xyz",
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.menu.join(QLatin1Char('/')).toStdString());
        ASSERT_TRUE(SwitchTo(wav));
        auto* w = qobject_cast<CEventBaseDlg*>(Launch(c.menu, c.slot));
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->GetDoc(), wav);
        QLineEdit* box = c.box(w);
        const QString inForce = box->text();
        ASSERT_FALSE(inForce.isEmpty());
        CMessageCatcher catcher;
        TypeAndPress(box, QString::fromLatin1(c.typed), Qt::Key_Tab);
        ASSERT_TRUE(catcher.WaitFor(1));
        EXPECT_EQ(catcher.Last().toStdString(), kParseRealMessage);
        EXPECT_EQ(box->text(), inForce);
        // Another recording made active: no second message, and the window takes it.
        ASSERT_TRUE(SwitchTo(motor));
        Pump();
        EXPECT_EQ(catcher.texts.size(), 1) << catcher.Last().toStdString();
        EXPECT_EQ(w->GetDoc(), motor);
        if (c.levelFromView) {
            CSkelmora* view = GetActiveSkelmora();
            ASSERT_NE(view, nullptr);
            ASSERT_EQ(view->GetDocument(), motor);
            const int trace = static_cast<CEventThreshold*>(w)->Settings().GetParentTrace();
            const double max = view->GetTraceAxisMax(trace), min = view->GetTraceAxisMin(trace);
            const double level = (max + min) / 2.0 + 0.3 * (max - min) / 2.0;
            // Shown with 6 significant digits.
            EXPECT_NEAR(box->text().toDouble(), level, 1e-5 * std::max(std::fabs(level), max - min))
                << box->text().toStdString();
        } else {
            EXPECT_EQ(box->text(), inForce);
        }
        w->close();
        Pump();
    }
}

// A threshold level the user typed is the user's: it stays when another recording is made active,
// where a level the view placed is placed anew (above).
TEST_F(EventEntryMenuTest, ThresholdLevelTypedStaysWhenAnotherRecordingIsMadeActive)
{
    CDataDoc* motor = Open("smr/motor_units.smr");
    ASSERT_NE(motor, nullptr);
    CDataDoc* wav = Open(kWav);
    ASSERT_NE(wav, nullptr);
    auto* w = qobject_cast<CEventThreshold*>(
        Launch({QStringLiteral("Event edit"), QStringLiteral("Threshold")}, kEventThreshold));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->GetDoc(), wav);
    TypeAndPress(w->m_pLevel[0], QStringLiteral("1234.5"), Qt::Key_Tab);
    ASSERT_EQ(w->Settings().m_fOnPos, 1234.5f);
    ASSERT_TRUE(SwitchTo(motor));
    Pump();
    EXPECT_EQ(w->GetDoc(), motor);
    EXPECT_EQ(w->Settings().m_fOnPos, 1234.5f);
    EXPECT_EQ(w->m_pLevel[0]->text(), QStringLiteral("1234.5"));
    w->close();
    Pump();
}

// The histogram's measures chosen one after another, with the bin width each leaves: a measure whose
// bin width the window computes (a read-only box) never makes the next choice refuse it.
TEST_F(EventEntryMenuTest, HistogramMeasuresFollowOneAnotherWithoutAStuckMessage)
{
    CDataDoc* doc = Open("smr/physiology.smr");
    ASSERT_NE(doc, nullptr);
    ASSERT_GT(doc->GetNumEvents(0), 1);
    auto* w = qobject_cast<CEventHist*>(Launch({"Event analyse", "Histogram/statistics"}, kEventHist));
    ASSERT_NE(w, nullptr);
    w->SetEvChan1(0, true);
    w->m_pTraceEdit->SetTrace(0, true, false);
    Pump();
    const auto choose = [&](int code) {
        const int row = w->ParamCombo()->findText(QString::fromStdString(GetEvParamName(code)));
        ASSERT_GE(row, 0) << code;
        w->ParamCombo()->setCurrentIndex(row);
        emit w->ParamCombo()->activated(row);
        Pump();
    };
    CMessageCatcher catcher;
    choose(kEvHistCountInBin);
    TypeAndPress(w->BinWidthEdit(), QStringLiteral("1"), Qt::Key_Tab);
    Pump();
    EXPECT_EQ(w->BinsEdit()->text(), QStringLiteral("250"));   // 124 s in bins of at least 10 samples
    choose(kEvParamAverage);
    EXPECT_TRUE(w->BinWidthEdit()->isReadOnly());
    EXPECT_LT(w->m_BinWidth, 0.0001);   // the values of a trace in mV: a bin width below the one typed ones need
    for (const int code : std::initializer_list<int>{kOnDur, kEvHistInterval, kEvParamAverage, kEvHistCountInBin}) {
        choose(code);
        EXPECT_EQ(w->m_nParam, code);
    }
    EXPECT_TRUE(catcher.texts.isEmpty()) << catcher.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(w->BinWidthEdit()->isReadOnly());
}

// A right click on the arrows beside Burst detect's "Bin num" opens the spin properties (never the
// edit's menu of text commands); a bad entry there is refused aloud with the dialog left open; the
// step and a range beyond the window's own (maximum 200) become the box's, and the histogram takes
// 200 bins typed into it.
TEST_F(EventEntryMenuTest, RightClickOnANumericEditsArrowsOpensTheSpinProperties)
{
    CDataDoc* doc = Open("smr/motor_units.smr");
    ASSERT_NE(doc, nullptr);
    auto* w = qobject_cast<CEventBurstDetect*>(Launch({"Event edit", "Burst detect"}, kEventBurstDetect));
    ASSERT_NE(w, nullptr);
    CNumericEditWithSpin* bins = w->m_pBinsEdit;
    CSpinButton* spin = bins->GetSpin();
    ASSERT_NE(spin, nullptr);
    const int lo = bins->GetIntMin(), hi = bins->GetIntMax();
    ASSERT_LT(lo + 2, hi);
    // A popup menu that opens is recorded and closed.
    int popups = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* p = QApplication::activePopupWidget()) {
            ++popups;
            p->close();
        }
    });
    poll.start();
    QStringList said;
    bool opened = false;
    WhenShown<CNumericSpinCntrlDblProps>([&](CNumericSpinCntrlDblProps* d) {
        opened = true;
        QPushButton* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        CMessageCatcher catcher;
        const QString delta = d->m_pDeltaEdit->text();
        d->m_pDeltaEdit->setText(QStringLiteral("abc"));
        ok->click();
        Pump();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->m_pDeltaEdit->text(), delta);
        d->m_pDeltaEdit->setText(QStringLiteral("2"));
        d->m_pMinEdit->setText(QString::number(lo + 1));
        d->m_pMaxEdit->setText(QStringLiteral("200"));
        ok->click();
        Pump();
        said = catcher.texts;
    });
    QWindow* window = w->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint up = spin->mapTo(w, QPoint(spin->width() / 2, 2));
    QTest::mouseClick(window, Qt::RightButton, {}, up);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened && !QApplication::activeModalWidget(); }, 5000));
    EXPECT_EQ(popups, 0);
    EXPECT_EQ(said, (QStringList{QString::fromLatin1(kParseRealMessage)}));
    EXPECT_EQ(bins->GetSpinSettings().m_nStep, 2);
    EXPECT_EQ(bins->GetIntMin(), lo + 1);
    EXPECT_EQ(bins->GetIntMax(), 200);
    // The arrows step by 2 within the new range; 200 typed is taken and binned.
    bins->SetIntValue(lo + 1, true);
    QTest::mouseClick(window, Qt::LeftButton, {}, up);
    EXPECT_EQ(bins->GetIntValue(), lo + 3);
    CMessageCatcher catcher;
    TypeAndPress(bins, QStringLiteral("200"), Qt::Key_Tab);
    Pump();
    EXPECT_TRUE(catcher.texts.isEmpty()) << catcher.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(bins->GetIntValue(), 200);
    EXPECT_EQ(w->Graph()->GetNumBins(), 200);
}

// What a window shows, one line per visible control in the order the window holds them: a box's text
// and state, a label's text, a button's check, a list's choice, and what each graph drew (its axes with
// their limits and texts, its series).
std::vector<std::string> ShownState(QWidget* window)
{
    window->grab();   // drawn again, as the screen would
    std::vector<std::string> shown;
    int i = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        ++i;
        if (!w->isVisibleTo(window)) continue;
        const std::string at = std::to_string(i) + " " + w->metaObject()->className() + " ";
        const std::string on = w->isEnabled() ? "" : " (greyed)";
        if (auto* e = qobject_cast<QLineEdit*>(w))
            shown.push_back(at + "\"" + e->text().toStdString() + "\"" + on);
        else if (auto* l = qobject_cast<QLabel*>(w))
            shown.push_back(at + "\"" + l->text().toStdString() + "\"" + on);
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            shown.push_back(at + b->text().toStdString() + (b->isChecked() ? " checked" : "") + on);
        else if (auto* c = qobject_cast<QComboBox*>(w))
            shown.push_back(at + c->currentText().toStdString() + on);
        if (const SDrawnRecord* r = DrawnRecord(w)) {
            for (const SDrawnAxis& a : r->axes) {
                std::string line =
                    at + "axis " + a.name.toStdString() + " " + std::to_string(a.min) + " .. " + std::to_string(a.max);
                for (const SDrawnAxis::SLabel& l : a.labels) line += " [" + l.text.toStdString() + "]";
                shown.push_back(line);
            }
            shown.push_back(at + std::to_string(r->series.size()) + " series");
        }
    }
    return shown;
}

// Four windows that follow the active recording, opened on physiology (events in several channels),
// then Window > the BYB WAV (one trace, no events): each shows what the same window opened fresh on
// the WAV shows, nothing of the recording it left (its limits, bin width, points, event times).
TEST_F(EventEntryMenuTest, WindowSwitchedToARecordingShowsWhatItShowsOpenedFreshThere)
{
    CDataDoc* physiology = Open("smr/physiology.smr");
    ASSERT_NE(physiology, nullptr);
    CDataDoc* wav = Open(kWav);
    ASSERT_NE(wav, nullptr);
    // Burst detect and Single event properties are greyed on a recording without events: fresh there,
    // each is made as its command makes it.
    const auto burst = [wav]() -> QWidget* {
        auto* w = new CEventBurstDetect;
        w->UseDocument(wav);
        return w;
    };
    const auto single = [this]() -> QWidget* {
        auto* w = new CEventEditSingle;
        w->InitEv(qobject_cast<CSkelmora*>(m_Shell.Commands().Host().ActiveMainView()), 0, 0);
        return w;
    };
    struct SWindow {
        QStringList menu;
        EOwnedWnd slot;
        std::function<QWidget*()> make;
    };
    const SWindow windows[] = {
        {{"Event analyse", "Histogram/statistics"}, kEventHist, {}},
        {{"Event edit", "Burst detect"}, kEventBurstDetect, burst},
        {{"Event analyse", "2-D scatter graph"}, kEventGraph, {}},
        {{"Event edit", "Single event properties"}, kEventEditSingle, single},
    };
    for (const auto& [menu, slot, make] : windows) {
        SCOPED_TRACE(menu.join(QLatin1Char('/')).toStdString());
        ASSERT_TRUE(SwitchTo(physiology));
        QPointer<QWidget> first = Launch(menu, slot);
        ASSERT_FALSE(first.isNull());
        ASSERT_TRUE(SwitchTo(wav));
        Pump();
        const std::vector<std::string> switched = ShownState(first);
        // The channels the window took are settings of the user's, as if chosen: the fresh window
        // gets them too.
        std::vector<int> chans;
        for (CEventChanEdit* e : first->findChildren<CEventChanEdit*>()) chans.push_back(e->GetChan());
        first->close();
        Pump();
        ASSERT_TRUE(first.isNull() || !first->isVisible());
        QWidget* fresh = Launch(menu, slot);
        if (!fresh && make) {
            fresh = m_Shell.Commands().Host().OpenModelessWindow(slot, make);
            if (fresh) (void)ShowActive(fresh);
        }
        ASSERT_NE(fresh, nullptr);
        ASSERT_NE(fresh, first.data());
        Pump();
        const QList<CEventChanEdit*> boxes = fresh->findChildren<CEventChanEdit*>();
        ASSERT_EQ(std::size_t(boxes.size()), chans.size());
        for (int i = 0; i < boxes.size(); ++i)
            if (boxes[i]->GetChan() != chans[std::size_t(i)]) boxes[i]->SetChan(chans[std::size_t(i)], true);
        Pump();
        const std::vector<std::string> opened = ShownState(fresh);
        for (const std::string& line : switched)
            EXPECT_NE(std::find(opened.begin(), opened.end(), line), opened.end()) << "after the switch only: " << line;
        for (const std::string& line : opened)
            EXPECT_NE(std::find(switched.begin(), switched.end(), line), switched.end()) << "fresh only: " << line;
        fresh->close();
        Pump();
    }
}

}   // namespace
