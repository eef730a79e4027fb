// CSkelmora's sound: WAV files of one or two traces, and the displayed stretch of a trace played
// through the sound device while a cursor line runs across the data area.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <memory>

#include "doc/DataDoc.h"
#include "export/AudioOutput.h"
#include "platform/Host.h"
#include "view/export/MakeWav.h"
#include "view/Skelmora.h"
#include "view/export/SkelmoraExport.h"
#include "view/SoundExport.h"

namespace {

// The playing state of one view: its sound, the 20 ms timer that moves the cursor line and notices
// the end, and the line itself (a one-pixel child window over the data area, so that the view's
// picture is not redrawn for it).
class CViewSoundPlayer : public QObject {
public:
    // The view is the QObject parent, so the player lives until the view is destroyed; the object
    // name set here is what Find looks for.
    explicit CViewSoundPlayer(CSkelmora& view) : QObject(&view), m_View(view)
    {
        setObjectName(QStringLiteral("ViewSoundPlayer"));
        m_Timer.setInterval(20);
        connect(&m_Timer, &QTimer::timeout, this, [this] { OnTimer(); });
    }
    // The line is a child of the view, not of the player, so it is deleted here; a deleted widget
    // takes itself off its parent's list, so the view does not delete it again.
    ~CViewSoundPlayer() override { delete m_Cursor; }

    // The class has no Q_OBJECT, so findChild matches on QObject's type and only the name tells
    // the player from the view's other children: keep it unique among them.
    static CViewSoundPlayer* Find(const CSkelmora& view)
    {
        return view.findChild<CViewSoundPlayer*>(QStringLiteral("ViewSoundPlayer"), Qt::FindDirectChildrenOnly);
    }
    static CViewSoundPlayer& For(CSkelmora& view)
    {
        CViewSoundPlayer* p = Find(view);
        return p ? *p : *new CViewSoundPlayer(view);
    }

    bool m_bSoundPlaying = false;
    int m_SoundCursorX = -1;

    // Expects Stop to have run first, as PlaySound sees to: a failure shows the message and leaves
    // flag, timer and line as they were, that is at rest.
    void Play(const WAVEFORMATEX& format, const std::vector<std::uint8_t>& data)
    {
        m_Sound = std::make_unique<CSound>();
        QString error;
        if (!m_Sound->CreateBuffer(format, data.size(), data.data(), error) || !m_Sound->Play(0, error)) {
            m_Sound.reset();
            Host().MessageBox(error.toStdString(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        m_bSoundPlaying = true;
        m_Timer.start();
        ShowCursorAt(m_View.GetDrawArea().left + 2);
    }

    // Also runs when nothing plays, as before each new sound; afterwards SoundCursorX answers -1.
    void Stop()
    {
        m_Timer.stop();
        m_Sound.reset();   // stops the sound
        m_bSoundPlaying = false;
        ShowCursorAt(-1);
    }

private:
    void OnTimer()
    {
        // Keeps a tick from running inside another one, should a call below, such as the message
        // box, process events.
        if (m_bInSoundTimer || !m_bSoundPlaying) return;
        m_bInSoundTimer = true;
        if (m_Sound && m_Sound->IsPlaying()) {
            const CRect& r = m_View.GetDrawArea();
            // The area is read afresh at each tick, so the line follows a resized view: a fraction
            // of 0.25 in an area 400 wide from x = 50 gives x = 150.
            ShowCursorAt(int(std::trunc(r.Width() * double(m_Sound->GetPositionFraction()) + r.left)));
        } else {
            // Stop destroys the sound, so its error text is fetched first; with an empty text no
            // message follows.
            const QString error = m_Sound ? m_Sound->GetError() : QString();
            Stop();
            if (!error.isEmpty()) Host().MessageBox(error.toStdString(), MB_OK | MB_ICONEXCLAMATION);
        }
        m_bInSoundTimer = false;
    }

    void ShowCursorAt(int x)
    {
        m_SoundCursorX = x;
        if (x < 0) {
            if (m_Cursor) m_Cursor->hide();
            return;
        }
        if (!m_Cursor) {
            m_Cursor = new QWidget(&m_View);
            m_Cursor->setAttribute(Qt::WA_TransparentForMouseEvents);
            // A plain child widget paints no background of its own; filling it with the palette's
            // Window colour is what makes the line black.
            m_Cursor->setAutoFillBackground(true);
            QPalette pal = m_Cursor->palette();
            pal.setColor(QPalette::Window, Qt::black);
            m_Cursor->setPalette(pal);
        }
        const CRect& r = m_View.GetDrawArea();
        m_Cursor->setGeometry(x, r.top, 1, r.Height());
        m_Cursor->show();
        m_Cursor->raise();
    }

    CSkelmora& m_View;
    std::unique_ptr<CSound> m_Sound;
    QTimer m_Timer;
    QWidget* m_Cursor = nullptr;
    bool m_bInSoundTimer = false;
};

} // namespace

void OnWriteWav(CSkelmora& view)
{
    CDataDoc& doc = *view.GetDocument();
    CMakeWav dlg(&view);
    // From an interval in ms to a rate in kHz: 0.05 ms gives 20 kHz.
    dlg.m_DataRateKHz = 1.0 / doc.GetSampleInterval();
    dlg.m_NumTraces = doc.GetNumTraces();
    if (doc.GetNumTraces() > 1) dlg.m_Settings.m_Ch2 = 2;
    if (dlg.DoModal() != IDOK) return;
    FileDialogSpec spec;
    spec.filter = "Audio WAV Files (*.wav)|*.wav||";
    spec.defaultExt = "wav";
    const auto path = Host().ChooseSaveFile(spec);
    if (!path || path->empty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The catch keeps a failed write from skipping restoreOverrideCursor; the progress object is
    // already gone when the message shows.
    try {
        const auto progress = Host().BeginProgress("Writing audio file", true);
        WriteViewWav(*path, doc, dlg.m_Settings, view.GetStartTime(), view.GetEndTime(), progress.get());
    } catch (const std::exception& e) {
        Host().MessageBox(e.what(), MB_OK | MB_ICONSTOP);
    }
    QApplication::restoreOverrideCursor();
}

void PlaySound(CSkelmora& view, double intervalMs)
{
    int trace = -1;
    for (int t = 0; t < view.GetNumTraces() && trace < 0; ++t)
        if (view.IsTraceAxisSelected(t)) trace = t;
    if (trace < 0) return;
    CViewSoundPlayer& player = CViewSoundPlayer::For(view);
    player.Stop();
    const int rate = int(std::trunc(1000.0 / intervalMs));
    const auto data = MakePlaybackBuffer(*view.GetDocument(), trace, view.GetStartTime(), view.GetEndTime());
    player.Play(MakePcmFormat(1, rate, 8), data);
}

// The interval is capped at 2 ms, so the rate is at least 500 samples a second: a trace sampled
// every 5 ms (200 a second) plays 2.5 times as fast as recorded.
void OnSoundPlay(CSkelmora& view) { PlaySound(view, std::min(view.GetSampleInterval(), 2.0)); }
// The fixed rates ignore the recorded interval while the samples stay the same: a trace sampled
// every 0.1 ms (10,000 a second) plays at half speed here.
void OnSoundPlay5k(CSkelmora& view) { PlaySound(view, 0.2); }
void OnSoundPlay11k(CSkelmora& view) { PlaySound(view, 1000.0 / 11025.0); }

void OnSoundStop(CSkelmora& view)
{
    // Find rather than For: stopping a view that has never played creates no player.
    if (CViewSoundPlayer* p = CViewSoundPlayer::Find(view)) p->Stop();
}

bool IsSoundPlaying(const CSkelmora& view)
{
    const CViewSoundPlayer* p = CViewSoundPlayer::Find(view);
    return p && p->m_bSoundPlaying;
}

bool CanPlaySound(const CSkelmora& view) { return !IsSoundPlaying(view) && view.AnyAxisSelected(); }

int SoundCursorX(const CSkelmora& view)
{
    const CViewSoundPlayer* p = CViewSoundPlayer::Find(view);
    return p ? p->m_SoundCursorX : -1;
}
