#pragma once
// CDTRefrAcqView: the recording window of the refractory-period protocol (File > Record/Stimulate >
// Refractory protocol). A board with an analogue output records one short sweep per stimulus (a
// pre-pulse and, after a delay, a trial pulse); the protocol (CRefrProtocol) keeps the sweeps in
// memory and steps the trial amplitude and delay, by hand (Try and Accept) or by itself (Start,
// a timer and the spike test). This window shows the sweeps over one sweep's time span, drives the
// protocol from the dialog bar and its trial timer, keeps the set-up pages ("Input", "Stim / Rec",
// and "Monitor" in automatic search), draws the monitored window with its two cursor lines,
// reviews stored sweeps and saves them as a recording file.
//
// Threads: the protocol processes each sweep on the board thread and reports it with a snapshot;
// the snapshot is posted to this window's thread, where the recording state, the pages, the bar
// and the drawing follow it. The window reads the sweeps only through the protocol's lock and draws
// them in its paint.
#include <QPointer>
#include <memory>

#include "acquisition/dt/AcqPropPageRefrAutoMon.h"
#include "acquisition/dt/DTAcqView.h"

class CAcqPropPage16Chan;
class CAcqPropPageRefrStim;
class CDragLine;
class CRefrProtocol;
class QPainter;
class QTimer;
struct cRefrNotice;
struct cSweep;

class CDTRefrAcqView : public CDTAcqView {
public:
    explicit CDTRefrAcqView(CAcqDoc& doc, QWidget* parent = nullptr);
    ~CDTRefrAcqView() override;
    static constexpr const char* kRuntimeClassName = "CDTRefrAcqView";
    const char* GetRuntimeClassName() const override { return kRuntimeClassName; }

    // The window of the refractory protocol for doc (the board chosen first); null when no board
    // can be used or the board has no analogue output.
    static QWidget* CreateWindow(CDocument& doc, QWidget* parent);

    // The layout when the window first opens: the child frame at the top-left corner of the area,
    // as tall as the set-up sheet needs, and the main window longer by four dialog-bar heights.
    void ApplyInitialFrameGeometry();

    // ---- The protocol's commands (the dialog bar) ----
    void OnAcqTryStart();
    void OnAcqAcceptStop();
    void OnClearSweeps();
    void OnDeleteAll();
    void OnSaveSweeps();
    // The trial timer's tick.
    void OnTrialTimer();

    // ---- What the pages use ----
    // Discards every sweep and sets the bar for the current mode (manual: the trial reset).
    void SetupControlBar();
    // Adds the monitor page in automatic search, removes (and deletes) it in manual search.
    void UpdateAutoMonPage();
    void ResetTrialAmp();
    void ResetTrialDelay();
    // Asks before erasing shown sweeps; false when the user keeps them (nothing changes).
    bool SetSweepDuration(float d);
    void UpdateMonitorWindow();
    // Draws current sweep k with its two predecessors and shows its delta; false (after a message)
    // when there is no sweep k.
    bool ReviewSweep(unsigned k);
    // The review drawing goes.
    void EndReview();
    // "Load rec": takes the sweeps of a recording saved from an automatic search.
    bool LoadRecording();
    int GetNumSweeps() const;
    int GetNumAcceptedSweeps() const;

    // ---- Overrides ----
    void ClearAcquiredData() override;
    void OnConfigLoaded() override;
    void ChangedVertDisp() override;
    void DrawExtras(QPainter& dc) override;
    void OnDraw(QPainter& dc, bool picture = false) override;
    bool OnCommand(int id) override;
    bool GetCommandState(int id, CCmdState& state) const override;
    CAcqPropPageBase* GetActiveSetupPage() const override;
    bool DrawsStoredTraces() const override { return false; }
    // The timebase slider's box stands for the window within one sweep.
    double GetSliderSpan() const override;

    // ---- Display ----
    // The window within the sweep: time per division, edits, pixels per frame, repaint.
    void UpdateTimeAxis();
    void OnTraceAutoscale();
    // The recorded channel of the first sweep within the hit margin of (x, y) (accepted sweeps
    // first), or -1.
    int HitTestSweeps(int x, int y) const;
    int HitTestSweep(const cSweep& sweep, int x, int y, int s0, int s1) const;
    // After a cursor line was dragged to its pixel position.
    void OnStartLineDragged();
    void OnEndLineDragged();
    // The cursor lines at the pixels of the monitored window's start and end.
    void PlaceCursorLines();
    // A press on a sweep was dragged from pressY to endY: channel ch's axis follows.
    void DragTraceAxis(int ch, int pressY, int endY);
    // Whether p lies in the timebase slider's box (when the slider is shown).
    bool PointInSliderBox(const CPoint& p) const;
    // The main view's pan from p, kept within the sweep and never before 0.
    void PanWithinSweep(const CPoint& p);

    CRefrProtocol& GetProtocol() const { return *m_pProtocol; }
    CAcqPropPageRefrStim* GetStimPage() const { return m_pStimPage; }
    CAcqPropPageRefrAutoMon* GetAutoMonPage() const { return m_pAutoMonPage; }
    CAcqPropPage16Chan* GetChanPage() const { return m_p16ChanPage; }
    CPropSheetBar* GetSheetBar() const { return m_pSheetBar; }
    CDragLine* GetStartLine() const { return m_pStartLine.get(); }
    CDragLine* GetEndLine() const { return m_pEndLine.get(); }
    QTimer* GetTrialTimer() const { return m_pTrialTimer; }
    float GetMonStart() const { return m_fMonStart; }
    float GetMonEnd() const { return m_fMonEnd; }
    int GetReviewIndex() const { return m_nReviewIndex; }
    // The bar's buttons enabled as the mode, the state and the sweeps allow.
    void RefreshBar();

protected:
    void paintEvent(QPaintEvent* e) override;
    void OnLButtonDown(Qt::KeyboardModifiers mods, CPoint point) override;
    void OnMouseMove(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, CPoint point) override;
    bool TimeEditsLostFocusLive() override;

private:
    bool IsAuto() const;
    void ConnectBar();
    // A notice of the protocol, on this window's thread.
    void ApplyNotice(const cRefrNotice& n);
    // An automatic search ended: the timer stops, the edits are writable again.
    void EndRunDisplay();
    void SetRunEditsReadOnly(bool readOnly);
    void ShowCurrentAmpDelay(float amp, float delay);
    void ShowSpikeCounts(int atDelay, int total);
    void SetBarText(int id, const QString& text);
    void DrawSweeps(QPainter& dc) const;
    // Samples s0 up to s1 (end exclusive) of each channel of sweep.
    void DrawSweep(QPainter& dc, const cSweep& sweep, int width, COLORREF colour, int s0, int s1) const;
    void DrawReview(QPainter& dc) const;
    // First and end sample of the displayed window within a sweep (end exclusive).
    void DisplayedSamples(int& s0, int& s1, bool plusOne) const;
    int SweepSamples() const;
    void SetWindow(double start, double end);

    CAcqPropPage16Chan* m_p16ChanPage = nullptr;
    CAcqPropPageRefrStim* m_pStimPage = nullptr;
    QPointer<CAcqPropPageRefrAutoMon> m_pAutoMonPage;
    CPropSheetBar* m_pSheetBar = nullptr;   // owned by the window
    std::unique_ptr<CDragLine> m_pStartLine, m_pEndLine;
    std::unique_ptr<CRefrProtocol> m_pProtocol;
    QTimer* m_pTrialTimer = nullptr;   // its own timer, apart from the sound cursor's
    float m_fMonStart = 15.0f, m_fMonEnd = 20.0f;
    int m_nReviewIndex = -1;   // the sweep reviewed (drawn in its colours), or -1
    bool m_bAnyNotice = false;
    unsigned m_nLastSeq = 0;   // of the last notice shown
};
