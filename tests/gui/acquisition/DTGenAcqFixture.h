#pragma once
// The general board recording opened through File > Record/Stimulate > DT board on a simulated
// board (the chooser and the capabilities answered), for the tests of its window.
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <chrono>
#include <functional>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/AcqPropPageBase.h"

#include "acquisition/dt/DTAcqView.h"
#include "acquisition/dt/DTBoardDlgs.h"
#include "acquisition/dt/SimBoardLib.h"
#include "acquisition/stimulus/AcqPropPageStim.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "kit/NumericEditWithSpin.h"

inline std::int32_t GenViewCode(int ch, std::uint64_t frame)
{
    return std::int32_t((std::uint64_t(ch) * 4096u + frame) & 0xFFFFu);
}

// A train of count pulses on output 1 set on the Output page (clock 10 kHz): from delay ms, interval
// ms apart, each duration ms long at amplitude V.
inline void SetOutputTrain(CAcqPropPageStim& page, double delay, double interval, double duration, double amplitude,
                           int count)
{
    page.m_pChannels->SetIntValue(1, true);
    page.m_pClock->setValue(10.0);
    cAcqPropPageStimSimple* train = page.m_pSimple;
    train->m_pDelay->SetFloatValue(float(delay), true);
    train->m_pInterval->SetFloatValue(float(interval), true);
    train->m_pDuration->SetFloatValue(float(duration), true);
    train->m_pAmplitude->SetFloatValue(float(amplitude), true);
    train->m_pCount->SetIntValue(count, true);
}

inline void ClickDialogButton(QDialog* d, QDialogButtonBox::StandardButton which)
{
    for (auto* box : d->findChildren<QDialogButtonBox*>())
        if (QPushButton* b = box->button(which)) b->click();
}

class DTGenAcqViewTest : public ShellTest {
protected:
    DTGenAcqViewTest() : m_Lib(CSimBoardLib::DemoBoard())
    {
        m_Register = nullptr;
        m_Lib.SetGenerator(GenViewCode);
        m_OldLibs = CDTAcqView::BoardLibs();
        CDTAcqView::BoardLibs() = [this] { return std::vector<IDTBoardLib*>{&m_Lib}; };
    }
    void TearDown() override
    {
        // The windows close while the scripted host still answers: a board thread's last report (an
        // overrun on a busy machine) is said as its window closes, and must not wait for a real user.
        CloseWindows();
        ShellTest::TearDown();
    }
    ~DTGenAcqViewTest() override
    {
        CloseWindows();
        CDTAcqView::BoardLibs() = m_OldLibs;
    }
    // The windows (and their board threads) go before the board.
    void CloseWindows()
    {
        for (CChildFrame* f : m_Shell.MainFrame()->GetChildFrames(nullptr)) f->CloseQuietly();
        Pump(20);
        m_Lib.SetPaced(false);
    }
    QAction* RecordItem()
    {
        QAction* item = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Record/Stimulate"),
                                                           QStringLiteral("DT board")});
        m_Shell.Commands().UpdateAll();
        return item;
    }

    // Opens a window through the menu, accepting the chooser and the capabilities; null when none
    // opened.
    CDTGenAcqView* OpenBoardWindow()
    {
        WhenShown<CDTBoard>([](CDTBoard* d) {
            ClickDialogButton(d, QDialogButtonBox::Ok);
            WhenShown<CAcqHardware>([](CAcqHardware* h) { ClickDialogButton(h, QDialogButtonBox::Ok); });
        });
        QAction* item = RecordItem();
        if (!item) return nullptr;
        item->trigger();
        CChildFrame* frame = m_Shell.MainFrame()->GetActiveChildFrame();
        return frame && frame->GetView() ? frame->GetView()->findChild<CDTGenAcqView*>() : nullptr;
    }
    // The window opened through the menu, with channels 1-2 at 0.1 ms recording 0.05 s in sweeps.
    CDTGenAcqView* OpenView()
    {
        CDTGenAcqView* view = OpenBoardWindow();
        if (!view) return nullptr;
        CAcqDoc& doc = view->GetAcqDocument();
        for (int k = 0; k < 2; ++k) doc.m_bChanOn[std::size_t(k)] = 1;
        doc.SetSampleInterval(0.1);
        doc.m_dRecordSecs = 0.05;
        doc.m_nSweepMode = 1;
        // The shown set-up page takes what it shows at the start: let it show these.
        if (CAcqPropPageBase* page = view->GetActiveSetupPage()) page->InitFromDoc();
        return view;
    }
    // Processes events until done() holds or 10 s have passed.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) Pump(5);
        return done();
    }
    static QString BarText(CAcqView* view, int id)
    {
        return view->GetDlgBar()->Control(id)->property("text").toString();
    }
    static void ClickBar(CAcqView* view, int id)
    {
        qobject_cast<QPushButton*>(view->GetDlgBar()->Control(id))->click();
    }

    CSimBoardLib m_Lib;
    std::function<std::vector<IDTBoardLib*>()> m_OldLibs;
};
