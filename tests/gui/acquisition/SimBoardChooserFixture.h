#pragma once
// The simulated board the chooser offers, reached as a user without hardware reaches it: File >
// Record/Stimulate > DT board (or > Refractory protocol), "Simulated board (demonstration)" picked in
// the chooser, no board swapped in. It runs by itself in real time.
#include "DTGenAcqFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>

#include "acquisition/AcqPropPage16Chan.h"
#include "acquisition/AcqPropPageTrig.h"
#include "acquisition/arduino/AcqPropPageArdRec.h"
#include "acquisition/arduino/ArdAcqView.h"
#include "acquisition/arduino/ComPortID.h"
#include "acquisition/dt/DTRefrAcqView.h"
#include "acquisition/refr/RefrProtocol.h"
#include "acquisition/sound/AcqPropPageMic.h"
#include "acquisition/sound/MicAcqView.h"
#include "acquisition/sound/QtAudioInput.h"
#include "acquisition/stimulus/AcqPropPageRefrStim.h"
#include "acquisition/stimulus/AcqPropPageStim.h"
#include "kit/FileComment.h"
#include "kit/PropSheetBar.h"
#include "support/FakeArduino.h"
#include "view/Skelmora.h"

using Clock = std::chrono::steady_clock;

inline const QString kDemoName = QStringLiteral("Simulated board (demonstration)");

// The millivolts of a code of the board's 16-bit inputs over +-10 V (gain 1).
inline float ChooserMillivolts(std::int32_t code)
{
    return (float(code) * 20.0f / 65536.0f - 10.0f) * 1000.0f;
}

inline double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

class SimBoardChooserTest : public ShellTest {
protected:
    SimBoardChooserTest() { m_Register = nullptr; }
    // The windows close while the scripted host still answers what their last reports say.
    void TearDown() override
    {
        CloseWindows();
        ShellTest::TearDown();
    }
    ~SimBoardChooserTest() override { CloseWindows(); }
    void CloseWindows()
    {
        for (CChildFrame* f : m_Shell.MainFrame()->GetChildFrames(nullptr)) f->CloseQuietly();
        Pump(20);
    }
    // The window of the menu item under File > Record/Stimulate, the demonstration picked in the
    // chooser and the capabilities accepted; null when none opened.
    template <class V>
    V* OpenThroughChooser(const char* item)
    {
        WhenShown<CDTBoard>([this](CDTBoard* d) {
            m_bOffered = d->Combo()->findText(kDemoName) >= 0;
            d->Combo()->setCurrentIndex(d->Combo()->findText(kDemoName));
            ClickDialogButton(d, QDialogButtonBox::Ok);
            WhenShown<CAcqHardware>([](CAcqHardware* h) { ClickDialogButton(h, QDialogButtonBox::Ok); });
        });
        QAction* action = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Record/Stimulate"),
                                                             QString::fromLatin1(item)});
        m_Shell.Commands().UpdateAll();
        if (!action) return nullptr;
        action->trigger();
        CChildFrame* frame = m_Shell.MainFrame()->GetActiveChildFrame();
        return frame && frame->GetView() ? frame->GetView()->findChild<V*>() : nullptr;
    }
    // The general recording window with channels 1 to n at 0.1 ms recording secs in sweeps.
    CDTGenAcqView* OpenBoard(int channels, double secs)
    {
        auto* view = OpenThroughChooser<CDTGenAcqView>("DT board");
        if (!view) return nullptr;
        CAcqDoc& doc = view->GetAcqDocument();
        for (int k = 0; k < channels; ++k) doc.m_bChanOn[std::size_t(k)] = 1;
        doc.SetSampleInterval(0.1);
        doc.m_dRecordSecs = secs;
        doc.m_nSweepMode = 1;
        if (CAcqPropPageBase* page = view->GetActiveSetupPage()) page->InitFromDoc();
        return view;
    }
    static bool PumpFor(const std::function<bool()>& done, double secs = 10.0)
    {
        const auto end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(secs));
        while (!done() && Clock::now() < end) Pump(5);
        return done();
    }
    static void Click(CAcqView* view, int id)
    {
        qobject_cast<QAbstractButton*>(view->GetDlgBar()->Control(id))->click();
    }
    std::string Path(const std::string& name) const
    {
        return (std::filesystem::path(m_Dir.path().toStdString()) / name).string();
    }
    // The trace view of an open document.
    CSkelmora* ViewOf(const CDocument* doc) const
    {
        for (CChildFrame* f : m_Shell.MainFrame()->GetChildFrames(doc))
            if (CSkelmora* v = CSkelmora::FromWidget(f->GetView())) return v;
        return nullptr;
    }

    bool m_bOffered = false;
};
