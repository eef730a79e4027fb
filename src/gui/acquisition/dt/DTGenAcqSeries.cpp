// The general board recording's Start, Stop, Arm and Monitor: a timed series of episodes (trigger
// mode 1), monitored or recorded, an external trigger with its automatic re-arm (mode 2), and the
// plain recording otherwise; and what each save mode does when a recording stops, with the bar's
// Save/Append and Done of an append series.
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/dt/DTAcqView.h"
#include "kit/DoubleEdit.h"
#include "platform/Host.h"

namespace {

void SetSeriesBarText(CAcqGenDlgBar* bar, int id, const QString& text)
{
    if (!bar) return;
    if (auto* label = qobject_cast<QLabel*>(bar->Control(id)))
        label->setText(text);
    else if (auto* button = qobject_cast<QPushButton*>(bar->Control(id)))
        button->setText(text);
}

}   // namespace

void CDTGenAcqView::ConnectBar()
{
    CAcqGenDlgBar* bar = GetDlgBar();
    if (!bar) return;
    m_pSeriesTimer = new QTimer(this);
    connect(m_pSeriesTimer, &QTimer::timeout, this, &CDTGenAcqView::OnSeriesTimer);
    // Start and Stop go through this view (the series and the trigger modes), Arm is this view's.
    const auto rewire = [this, bar](int id, void (CDTGenAcqView::*slot)()) {
        if (auto* b = qobject_cast<QPushButton*>(bar->Control(id))) {
            b->disconnect(bar);
            connect(b, &QPushButton::clicked, this, slot);
        }
    };
    rewire(CAcqGenDlgBar::IDC_START, &CDTGenAcqView::OnAcqStart);
    rewire(CAcqGenDlgBar::IDC_STOP, &CDTGenAcqView::OnAcqStop);
    rewire(CAcqGenDlgBar::IDC_ARM, &CDTGenAcqView::OnArm);
    rewire(CAcqGenDlgBar::IDC_MONITOR, &CDTGenAcqView::OnMonitor);
    rewire(CAcqGenDlgBar::IDC_DONE, &CDTGenAcqView::OnDone);
    if (auto* b = qobject_cast<QPushButton*>(bar->Control(CAcqGenDlgBar::IDC_SAVE))) {
        b->disconnect(bar);
        connect(b, &QPushButton::clicked, this, [this] {
            if (CanSaveRecording()) OnSaveAppend();
        });
    }
    bar->UpdateControls();
}

void CDTGenAcqView::OnAcqStart()
{
    GetHost().Trace("CDTGenAcqView::OnAcqStart()\n");
    StartSeriesOrRecording(false);
}

void CDTGenAcqView::OnMonitor()
{
    StartSeriesOrRecording(true);
}

void CDTGenAcqView::StartSeriesOrRecording(bool monitor)
{
    if (g_eAcqState != eAcqIdle) return;
    CAcqDoc& doc = GetAcqDocument();
    if (doc.m_nTrigMode != 1) {
        StartRecording(monitor);
        return;
    }
    // The series: the board is checked and set now; the first episode starts at the second tick.
    // Monitored episodes are shown and stored nowhere; each lasts the set time, as a recorded one.
    if (!PrepareStart(monitor)) return;
    m_nEpisodesDone = 0;
    m_nElapTime = -1;
    m_bSeries = true;
    m_bSeriesMonitor = monitor;
    SetAcqState(eAcqWaitNext);
    m_pSeriesTimer->start(1);
    if (CAcqGenDlgBar* bar = GetDlgBar()) bar->UpdateControls();
    OnAcqStateChanged();
}

void CDTGenAcqView::OnSeriesTimer()
{
    CAcqDoc& doc = GetAcqDocument();
    if (doc.m_nTrigMode != 1 || (g_eAcqState != eAcqWaitNext && g_eAcqState != eAcqEpisode)) return;
    ++m_nElapTime;
    int countdown = doc.m_nEpisodeInterval - m_nElapTime;
    if (countdown <= 0) {
        if (g_eAcqState == eAcqEpisode) {
            m_nEpisodesDone = doc.m_nEpisodeCount - 1;
            StopRecording();
            Host().MessageBox("Problem: your Repeat interval is too short for this episode Record time. Stopping "
                              "repeats.",
                              MB_ICONSTOP);
            return;
        }
        // The episode starts from idle, as a plain recording does.
        SetAcqState(eAcqIdle);
        m_bMonitorKeepsLimit = m_bSeriesMonitor;
        const bool started = StartRecording(m_bSeriesMonitor);
        m_bMonitorKeepsLimit = false;
        if (!started) {
            // A start that fails ends the series (its message already shown).
            m_pSeriesTimer->stop();
            SetAcqState(eAcqIdle);
            OnDone();
            return;
        }
        SetAcqState(eAcqEpisode);
        OnAcqStateChanged();
        if (m_nEpisodesDone == 0) m_pSeriesTimer->start(1000);
        m_nElapTime = 0;
        countdown = doc.m_nEpisodeInterval;
    }
    if (g_eAcqState == eAcqEpisode)
        SetSeriesBarText(GetDlgBar(), CAcqGenDlgBar::IDC_MSG,
                         QString::asprintf("acquiring %d of %d", m_nEpisodesDone + 1, doc.m_nEpisodeCount));
    else
        SetSeriesBarText(
            GetDlgBar(), CAcqGenDlgBar::IDC_MSG,
            QString::asprintf("next: %d of %d, countdown %d", m_nEpisodesDone + 1, doc.m_nEpisodeCount, countdown));
}

bool CDTGenAcqView::AfterRecordingStopped(bool monitor)
{
    CAcqDoc& doc = GetAcqDocument();
    const bool stored = doc.GetNumSamples(0) > 0;
    if (doc.m_nTrigMode == 2 && !stored) {
        if (doc.m_bAutoRearm) OnAcqStart();
        return true;
    }
    // The save mode's saving. A failed automatic save keeps the recording: no later recording of
    // the series (or of the re-arming) may replace it.
    if (!monitor && stored && !SaveAfterRecording()) {
        if (m_bSeries) EndSeries();
        return false;
    }
    if (doc.m_nTrigMode == 1 && m_bSeries) {
        if (++m_nEpisodesDone >= doc.m_nEpisodeCount) {
            EndSeries();
        } else {
            SetAcqState(eAcqWaitNext);
            OnAcqStateChanged();
        }
    } else if (doc.m_nTrigMode == 2 && doc.m_bAutoRearm) {
        // Armed again once the stop has run its course.
        QTimer::singleShot(0, this, [this] {
            if (g_eAcqState == eAcqIdle) OnArm();
        });
    }
    return false;
}

void CDTGenAcqView::EndSeries()
{
    m_pSeriesTimer->stop();
    SetSeriesBarText(GetDlgBar(), CAcqGenDlgBar::IDC_MSG, QString());
    OnDone();
}

bool CDTGenAcqView::SaveAfterRecording()
{
    CAcqDoc& doc = GetAcqDocument();
    switch (doc.m_nSaveMode) {
    case 3: {
        // Under the next automatic name; the name after it is shown.
        const bool saved = doc.SaveRecording(kSaveAllCommand) != 0;
        if (m_pPageRecGen) m_pPageRecGen->ShowAutoSaveName();
        if (saved) ClearAcquiredData();
        ActivateOwnFrame();
        RefreshBarState();
        return saved;
    }
    case 2: {
        const bool saved = OnSaveAppend();
        ActivateOwnFrame();
        return saved;
    }
    case 1:
        if (doc.m_nAppendCount > 0 && !doc.IsAppendDocOpen()) {
            Host().MessageBox("You seem to have closed the Append file:\nyou can only append to a file while it is "
                              "open in Skelmora.\nSave to a new file.",
                              MB_ICONEXCLAMATION);
            OnDone();
        }
        return true;
    default: return true;
    }
}

bool CDTGenAcqView::OnSaveAppend()
{
    CAcqDoc& doc = GetAcqDocument();
    CAcqGenDlgBar* bar = GetDlgBar();
    if (doc.m_nAppendCount == 0) {
        if (!doc.SaveRecording(kSaveAllCommand)) {
            // The series has not begun: the recording stays for the next attempt.
            ActivateOwnFrame();
            if (doc.m_nTrigMode != 1) SetSeriesBarText(bar, CAcqGenDlgBar::IDC_MSG, QStringLiteral("n sweep: 0"));
            RefreshBarState();
            return false;
        }
        SetSeriesBarText(bar, CAcqGenDlgBar::IDC_SAVE, QStringLiteral("Append"));
    } else if (!doc.AppendRecording()) {
        OnDone();
        return false;
    } else if (CAcqDoc* file = doc.m_pAppendDoc) {
        // The append file's window starts where its document now shows from (the new episode, or
        // where it stood).
        if (auto* shown = dynamic_cast<CSkelmora*>(file->GetFirstView()))
            shown->SetStartTime(file->GetDisplayStartTime());
    }
    AfterSave();
    ClearAcquiredData();
    ++doc.m_nAppendCount;
    ActivateOwnFrame();
    if (doc.m_nTrigMode != 1)
        SetSeriesBarText(bar, CAcqGenDlgBar::IDC_MSG, QString::asprintf("n sweep: %d", doc.m_nAppendCount));
    RefreshBarState();
    return true;
}

void CDTGenAcqView::OnAcqStop()
{
    GetHost().Trace("CDTGenAcqView::OnAcqStop()\n");
    if (g_eAcqState == eAcqIdle || g_eAcqState == eAcqArmed) return;
    const CAcqDoc& doc = GetAcqDocument();
    if (doc.m_nTrigMode != 1) {
        StopRecording();
        return;
    }
    if (g_eAcqState == eAcqWaitNext) {
        SetAcqState(eAcqIdle);
        EndSeries();
    } else if (g_eAcqState == eAcqEpisode) {
        m_nEpisodesDone = doc.m_nEpisodeCount - 1;
        StopRecording();
    }
}

void CDTGenAcqView::OnArm()
{
    if (g_eAcqState == eAcqArmed) {
        AbortArm();
        SetSeriesBarText(GetDlgBar(), CAcqGenDlgBar::IDC_ARM, QStringLiteral("Arm"));
        return;
    }
    if (g_eAcqState != eAcqIdle) return;
    if (!StartRecording(false)) return;
    // The board waits for its trigger; the first block turns the state to triggered.
    SetAcqState(eAcqArmed);
    SetSeriesBarText(GetDlgBar(), CAcqGenDlgBar::IDC_ARM, QStringLiteral("Disarm"));
    if (CAcqGenDlgBar* bar = GetDlgBar()) bar->RefreshState();
}

void CDTGenAcqView::AbortArm()
{
    // The board and the storage stop; nothing is cleared or saved, and the pages come back.
    GetRecorder().Stop();
    GetHost().Trace("CDTGenAcqView::AbortArm(): THREADS stopped, pipes deleted\n");
    SetAcqState(eAcqIdle);
    m_bHoldPages = false;
    // The window shows what it holds (Arm cleared the last recording) and its end time can be typed.
    if (GetEndEdit()) GetEndEdit()->setReadOnly(false);
    InvalidateDisplayCache();
    InvalidateView();
    OnAcqStateChanged();
    if (CAcqGenDlgBar* bar = GetDlgBar()) bar->UpdateControls();
}

void CDTGenAcqView::OnDone()
{
    CAcqDoc& doc = GetAcqDocument();
    m_bSeries = false;
    m_bSeriesMonitor = false;
    doc.SetAppendDoc(nullptr);
    doc.m_nAppendCount = 0;
    CAcqGenDlgBar* bar = GetDlgBar();
    SetSeriesBarText(bar, CAcqGenDlgBar::IDC_SAVE, QStringLiteral("Save"));
    SetSeriesBarText(bar, CAcqGenDlgBar::IDC_MSG, QStringLiteral("n sweep: 0"));
    m_bHoldPages = false;
    OnAcqStateChanged();
    if (m_pPageRecGen) m_pPageRecGen->ShowAutoSaveName();
    if (bar) bar->UpdateControls();
}
