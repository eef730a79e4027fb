#pragma once
// CSkelmora: the main trace view. It shows up to 128 traces of one document on up to 128 vertical
// axes (CVertAxis child windows) over a time window, with the event channels above them and the
// markers, annotations, scale bars and cursor lines laid over them. It is the base of the recording
// views, which override its virtual operations.
//
// Its state is private: the other parts of the program read it through the accessors below and
// change it through the view's operations, which keep the layout, the edits and the open windows in
// step.
//
// Painting: CTraceRenderer (view/TraceRenderer.h) draws the whole content of the view (background,
// time axis, slider, frame, grid, the data layers, the traces from the display envelope, the cursor
// lines) onto any QPainter; the screen and every export go through it. The screen keeps the picture
// in a cached image until something in it changes (InvalidateView); every paint then copies the image
// and draws the overlays on top: the cursor lines and whatever the current gesture shows
// (InvalidateOverlay repaints only these). Nothing is drawn with XOR.
//
// The mouse: each gesture is a small class (view/ViewGestures.h) with a press, drag, release and
// cancel. A press in mode 0 goes to the gestures in their hit-test order; a command that needs a
// click or a drag arms a mode (BeginMouseMode) that takes the next press. m_MouseMode holds it.
//
// The time window, envelope reload and navigation, the axes and their layout and the display
// options are in this class's own files; the rules themselves are pure functions in core
// (view/TimeWindow.h, view/TraceLayout.h, doc/DisplayEnvelope.h). Cursors, jumps and the messages to
// open analysis windows have files of their own.
#include <QBrush>
#include <QFont>
#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "doc/TraceView.h"
#include "platform/Geometry.h"
#include "view/TimeWindow.h"
#include "view/TraceLayout.h"
#include "view/ViewContextMenu.h"

class CDataDoc;
class CAnnotation;
class CDatumLines;
class CDatumLinesHost;
class CSkelmoraParts;
class CDoubleEdit;
class CEventSK;
class CVertAxis;
class CMouseGesture;
class QMenu;
class QPainter;
struct SRenderOptions;
struct STraceFormatSettings;
struct SViewCommand;

// Maximum traces and axis positions of a view.
constexpr int kViewMaxTraces = 128;

// The state of a command for its menu item and toolbar button.
struct CCmdState {
    bool enabled = true;
    bool checked = false;
    bool checkable = false;
};

class CSkelmora : public QWidget, public ITraceView {
    Q_OBJECT
public:
    // Control ids of the time edits and the first axis window.
    enum : int { IDC_START_EDIT = 135, IDC_END_EDIT = 136, IDC_TIMEPERDIV_EDIT = 148, IDC_FIRST_AXIS = 6001 };

    explicit CSkelmora(CDataDoc& doc, QWidget* parent = nullptr);
    ~CSkelmora() override;

    static constexpr const char* kRuntimeClassName = "CSkelmora";
    virtual const char* GetRuntimeClassName() const { return kRuntimeClassName; }
    // The view of w, or null when w is not a main trace view (the run-time class test).
    static CSkelmora* FromWidget(QWidget* w);

    // ---- Life cycle ----------------------------------------------------------------------------
    // Builds the edits and axes, takes the display from the document (or from the active view of
    // the same document), loads the first envelope. Called once, before the view is first shown.
    virtual void OnInitialUpdate();
    // IDocView: hint 1 reloads the envelope at the current window; every hint repaints.
    void OnUpdate(IDocView* sender, long hint) override;
    // The view's frame became active (activate) or inactive.
    virtual void OnActivateView(bool activate);
    // Resizes the view's frame so that the view is cx by cy pixels (View > Set size, retained size).
    void SetViewSize(int cx, int cy);
    bool IsInitialised() const { return m_bInitialised != 0; }

    // ---- Drawing (the renderer is view/TraceRenderer.h) ----------------------------------------
    // Draws the whole view into target of dc: the view's client area is mapped onto target, at the
    // device's resolution. A picture (options.picture) draws the time-axis numbers and the axes
    // itself, since the edits and axis windows are not part of it. Exports call this.
    void RenderTo(QPainter& dc, const QRect& target, const SRenderOptions& options);
    // The whole view into dc at its own size (a picture when picture is set), with the cursor lines.
    virtual void OnDraw(QPainter& dc, bool picture = false);
    // The whole picture into an image of the view's size (exports, tests and the benchmark); with
    // picture set the time-axis numbers and the axes are drawn into it as well.
    QImage RenderPicture(bool picture = false);
    // The picture is out of date: rebuilt and repainted at the next paint.
    void InvalidateView();
    // Only the overlays (cursor lines, drag lines and bands) changed: the cached picture is reused.
    void InvalidateOverlay();
    // The time span the slider strip stands for changed: the strip is drawn again.
    void InvalidateSliderStrip();

    // Added virtual operations, in their order.
    // The vertical display (axis limits, gains, positions) changed: repaints and tells open windows.
    virtual void ChangedVertDisp();
    virtual bool IsAcqView() const { return false; }
    // Called once per paint with the target, after the time axis and slider, before the data area.
    virtual void DrawExtras(QPainter& dc) { (void)dc; }
    // An edited limit of an axis was accepted. A recording view takes it here (true); the main view
    // leaves it to the axis' VertAxisScaled signal (false).
    virtual bool VertAxisEditLostFocus(CVertAxis* axis) { (void)axis; return false; }
    // Whether the picture draws the traces from the display envelope (a recording view draws its
    // live traces itself while it records).
    virtual bool DrawsStoredTraces() const { return true; }
    // The time span (ms) the timebase slider stands for: the document's duration; a view over one
    // sweep gives the sweep's.
    virtual double GetSliderSpan() const;

    // ---- ITraceView ----------------------------------------------------------------------------
    CDataDoc* GetTraceViewDocument() const override { return &m_Doc; }
    CViewDisplaySettings GetViewDisplaySettings() const override;
    int IsTraceShown(int t) const override;
    double GetTraceAxisMax(int t) const override;
    double GetTraceAxisMin(int t) const override;
    int GetTraceNumber(int t) const override;
    double GetAxisPositionMax(int p) const override;
    double GetAxisPositionMin(int p) const override;

    // ---- The document --------------------------------------------------------------------------
    CDataDoc* GetDocument() const { return &m_Doc; }
    int GetNumTraces() const;
    double GetSampleInterval() const;
    int TimeToSample(double t) const;
    double SampleToTime(int i) const;
    int GetNumEvents(int chan) const;
    CEventSK* GetEvent(int chan, int idx) const;
    int GetEventStart(int chan, int idx) const;
    int GetEventEnd(int chan, int idx) const;
    // Move one end of an event in place (no re-sorting); false when the channel is locked or the index
    // is outside it.
    bool SetEventStart(int chan, int idx, int sample);
    bool SetEventEnd(int chan, int idx, int sample);
    bool IsMarkersLocked() const;
    bool IsAnnotationsLocked() const;
    // Channel chan's display position from a client y within the data area (the document clamps it).
    void SetEventChanPosFromY(int chan, int y);
    // "START", the local date and time and text, each line ended by "\r\n", into the history.
    void AddHistory(const std::string& text);
    // The text written under event i of channel c.
    std::string GetEventLabelText(int c, int i) const;

    // ---- Time window ---------------------------------------------------------------------------
    CTimeWindow GetTimeWindow() const { return {m_StartTime, m_EndTime}; }
    double GetStartTime() const { return m_StartTime; }
    double GetEndTime() const { return m_EndTime; }
    // The time per grid division as the third edit shows it (per viewport: / 8).
    double GetTimePerDiv() const { return m_TimePerDiv; }
    int GetZoomLevel() const { return m_ZoomLevel; }
    // The span the display envelope holds (-1 before the first load).
    double GetDatStartTime() const { return m_DatStartTime; }
    double GetDatEndTime() const { return m_DatEndTime; }
    int GetTimeUnits() const { return m_TimeUnits; }
    int GetTimebaseMetric() const { return m_TimebaseMetric; }
    // Applies m_StartTime..m_EndTime: rounds them as the edits show them, chooses the zoom level,
    // reloads the envelope when needed, repaints and tells the open windows. False only when the
    // reload was cancelled (allowCancel): then nothing is repainted.
    bool UpdateTimeRange(bool allowCancel);
    // Sets the window and applies it; a cancelled reload puts the old window back (applied again
    // without Cancel). False when cancelled.
    bool SetTimeWindow(const CTimeWindow& w, bool allowCancel = false);
    bool LoadDisplayEnvelope(bool allowCancel);
    // Moves the window to start at t (not below 0), keeping its width; nothing within 1e-7 ms.
    bool SetStartTime(double t);
    bool ApplyTimePerDivision();
    void ScrollByPercent(float pct);
    // Pans by a drag in the data area that starts at (x, y).
    bool PanScreen(int x, int y);
    double XToTime(int x) const;
    int TimeToX(double t) const;
    int TimeToEnvelopeIndex(double t) const;

    // Navigation and timebase commands.
    void OnCompress();
    void OnExpand();
    void OnGoStart();
    void OnGoEnd();
    void OnLeftPage();
    void OnLeftPercent();
    void OnRightPercent();
    void OnRightPage();
    void OnShowAll();
    void OnOneToOne();
    void OnMagnifyHorz();
    void OnSetTimebase();
    void OnFocusLeftEdge();
    void OnTimebasePerDivision() { SetTimebaseMetric(0); }
    void OnTimebasePerViewport() { SetTimebaseMetric(1); }
    void OnTimeUnitsMs() { SetTimeUnits(0); }
    void OnTimeUnitsSec() { SetTimeUnits(1); }
    void OnTimeUnitsMin() { SetTimeUnits(2); }
    void OnShowSlider();
    // Writes the three time edits from the members (false), or reads them (true; a refused text is
    // shown and its member kept).
    void UpdateData(bool saveAndValidate);
    // The three time edits (start, end, time per division or per viewport).
    CDoubleEdit* GetStartEdit() const { return m_pStartEdit; }
    CDoubleEdit* GetEndEdit() const { return m_pEndEdit; }
    CDoubleEdit* GetTimePerDivEdit() const { return m_pTimePerDivEdit; }

    // ---- Display envelope ----------------------------------------------------------------------
    // Trace t's 4,000 maxima, minima and (documents with gaps only, else null) validity flags;
    // null for a trace without buffers.
    const float* GetEnvMax(int t) const;
    const float* GetEnvMin(int t) const;
    const bool* GetEnvValid(int t) const;
    // True while the envelope of a new window is read: the window's times are the new ones and
    // the envelope is not yet theirs (a message of the read shows meanwhile).
    bool IsLoadingEnvelope() const { return m_bLoadingEnvelope; }

    // ---- Axes and layout -----------------------------------------------------------------------
    CVertAxis* GetAxis(int p) const { return p >= 0 && p < kViewMaxTraces ? m_pVertAxis[p] : nullptr; }
    int GetTraceAxis(int t) const { return m_TraceAxis[t]; }
    int GetNumVisibleTraces() const;
    int GetNumVisibleAxes() const { return m_NumVisibleAxes; }
    bool IsAxisVisible(int p) const { return p >= 0 && p < kViewMaxTraces && m_AxisVisible[p] != 0; }
    // Shows or hides axis position p; UpdateAxisLayout then lays the axes out again.
    void SetAxisVisible(int p, bool shown);
    bool IsTraceVisible(int t) const { return IsAxisVisible(m_TraceAxis[t]); }
    // The window rectangle of axis position p in client coordinates (empty without that axis).
    CRect GetAxisRect(int p) const;
    // Pixels between an axis window's top or bottom and the rows of its limits.
    int GetAxisMargin() const { return m_AxisMargin; }
    // The data area (event channels above, the axis bands below), the axis bands, the strip of the
    // time axis and the slider's thumb as last drawn; client pixels.
    const CRect& GetDrawArea() const { return m_rDrawArea; }
    const CRect& GetTraceArea() const { return m_rTraceArea; }
    const CRect& GetTimeAxisArea() const { return m_rTimeAxisArea; }
    const CRect& GetSliderThumb() const { return m_rSliderThumb; }
    int GetClientWidth() const { return m_ClientWidth; }
    int GetClientHeight() const { return m_ClientHeight; }
    void SelectTraceAxis(int t, bool sel);
    bool IsTraceAxisSelected(int t) const;
    bool AnyAxisSelected() const;
    void MoveTraceUp(int t);
    void MoveTraceDown(int t);
    void IncreaseTraceGain(int t);
    void DecreaseTraceGain(int t);
    void MoveAxisUp(int p, bool force);
    void MoveAxisDown(int p, bool force);
    void IncreaseAxisGain(int p, bool force);
    void DecreaseAxisGain(int p, bool force);
    // Fits position p to its traces' envelope within the window; no repaint.
    void AutoscaleAxis(int p);
    // The open matrix view redraws its cells.
    void RefreshArrayViewSelection();
    // After every change of the axis selection: the matrix view redraws its cells and the commands
    // that need a selected axis (menu items, toolbar buttons) are enabled or greyed at once.
    void AxisSelectionChanged();
    // The matrix view's layout dialog ("Configure Trace Matrix View", started from the document's
    // layout); on OK the layout and its cell-to-trace map are stored in the document. False on Cancel.
    bool ConfigureMatrixView();
    void UpdateAxisLayout();
    void SetVerticalAxesPositions();
    // An axis' limit texts changed: the axis column widens or narrows when the widest need changed.
    void OnAxisTextChanged();
    // The width of the axis windows' column (60 unless wider limits need more).
    int GetAxisColumnWidth() const { return m_AxisColumnWidth; }
    // Client y of value v on trace t's axis; TimeValueToPoint = (TimeToX(time), ValueToY(value, t)).
    int ValueToY(float v, int t) const;
    void TimeValueToPoint(CPoint& out, float time, float value, int t) const;
    // Value on axis position p at client row y (its window's rows, margin inside).
    double PixelToAxisValue(int p, int y) const;

    // Trace commands (Ctrl held: every axis) and the data display area.
    void OnTraceMoveDown();
    void OnTraceMoveUp();
    void OnTraceIncreaseGain();
    void OnTraceDecreaseGain();
    void OnTraceAutoscale();
    void OnTraceSameScale();
    void OnTraceSelectAxes();
    void OnTraceMagnifyVert();
    // Select axes with the one-based numbers of text ("1 3-4"); the dialog of the command hands its
    // text here.
    void ApplyAxisSelection(const std::string& text);
    // An analysis dialog's source trace changed: that trace's axis becomes the one selected.
    void OnTraceSelected(int t);
    void SetDataAreaFraction(float f);

    // ---- Display options -----------------------------------------------------------------------
    // The fifteen window-wide settings (the flags, the scroll step, the data area, the time units
    // and metric) come from GetViewDisplaySettings; this sets them and lays the view out again.
    void SetViewDisplaySettings(const CViewDisplaySettings& s);
    bool IsTimePerDivEditShown() const;
    // 1 every trace as dots, 0 every trace as lines, -1 mixed.
    int GetTraceDrawModeState() const;
    void OnShowAxes();
    void OnShowGrid();
    void OnShowInactiveData();
    void SetDotSize(int size);
    void SetAllDots(bool dots);
    void SetSigFigs(int n);
    // Background of the view and every axis (white unless the trace format changes it).
    const QBrush& GetBackBrush() const { return m_BackBrush; }
    // f64 ms; negative only while the video export scrolls the data in from the right (the data
    // layers are then drawn shifted right and the slider is left out).
    double GetVideoLeadTime() const { return m_VideoLeadTime; }
    void SetVideoLeadTime(double ms) { m_VideoLeadTime = ms; }

    // Pane 1 of the status bar. The program installs where the text goes; without it the text goes
    // to the status bar of the view's main window, if any.
    static void SetStatusTextSink(std::function<void(const QString&)> sink);
    void ShowStatusText(const QString& text);
    // Brings the enabling of the program's commands up to date after a change of the view's state
    // that menus and toolbars show; the program installs it (nothing without it).
    static void SetCommandStateSink(std::function<void()> sink);
    // Something the commands' enabling depends on changed: the menus and toolbars follow at once.
    static void CommandStatesChanged();

    // ---- Commands by id (the view's table, ViewCommands.cpp) -----------------------------------
    // Runs the view's command id on this view, as its menu item, toolbar button or key does; its
    // state here. False when id is not one of the view's commands (or only shows a state).
    // A recording view adapts some of them to a running recording (overrides call these first).
    virtual bool OnCommand(int id);
    virtual bool GetCommandState(int id, CCmdState& state) const;
    // The rows of the view's command table (ViewCommands.h).
    static std::vector<SViewCommand> CommandRows();

    // ---- Broadcasts to the open analysis windows -----------------------------------------------
    // The time-window, vertical-display, activation and event-channel broadcasts, and the resize
    // notice (curve fit with two cursors).
    void UpdateEventWindows() override;
    virtual void BroadcastTimeWindow();
    virtual void BroadcastVertDisplay();
    virtual void BroadcastActivation();
    virtual void BroadcastResize();

    // ---- Mouse (SkelmoraMouse.cpp, the gestures in view/ViewGestures.h) ------------------------
    // The current mouse mode's number (0 none, 17 expand drag, 18 and 19 slider edges, the modes of
    // the event, marker and annotation commands).
    int GetMouseMode() const;
    // Arms a mode: the gesture takes the next press (and the moves before it), prompt goes to pane 1
    // of the status bar. A mode already armed is cancelled first.
    void BeginMouseMode(std::shared_ptr<CMouseGesture> mode, const QString& prompt);
    // Back to mouse mode 0: the mode dropped, arrow cursor, status pane emptied. A drag of mode 0
    // (a cursor line) is not a mode: it goes on to its release.
    void EndMouseMode();
    // Esc and the right button: the mode undoes what it showed, then EndMouseMode.
    void CancelMouseMode();
    // While set, a press on empty data area does not pan (the rhythm helper steps through outliers).
    void SetPanBlocked(bool blocked) { m_bPanBlocked = blocked ? 1 : 0; }
    bool IsPanBlocked() const { return m_bPanBlocked != 0; }
    // Client point of the last context menu.
    CPoint GetContextPoint() const { return m_ContextPoint; }
    // What lies under a client point: -1 (or null) when nothing. The trace test looks at the display
    // envelope around the pointer, never at the samples themselves.
    int TraceAtPoint(int x, int y) const;
    int EventChanLineAtPoint(int x, int y) const;
    int EventChanAtRow(int x, int y) const;
    CEventSK* EventAtPoint(int x, int y, int& chan, int& index) const;
    int MarkerAtPoint(int x, int y) const;
    CAnnotation* AnnotationAtPoint(int x, int y, int& trace, int& index) const;
    int HorzScaleBarAtPoint(int x, int y) const;
    int VertScaleBarAtPoint(int x, int y) const;
    std::string GetPointValuesText(int x, int y, bool tabbed) const;
    double PixelsPerMs() const;
    double PixelsPerSample() const;
    // Client row of event channel c's line.
    int GetEventChanY(int c) const;
    // Client rectangle of the text of annotation index of trace t, as it is drawn.
    CRect GetAnnotationRect(int t, int index) const;

    // ---- Cursors (SkelmoraCursors.cpp) ---------------------------------------------------------
    // The view's cursor lines and its side of them (what the lines ask of the view).
    CDatumLines& GetDatumLines() const { return *m_pDatumLines; }
    CDatumLinesHost& GetDatumHost() const;
    int GetNumVertCursors() const;
    double GetVertCursorTime(int i) const;
    void DeleteVertCursor(int i);
    void AddVertCursorAtTime(double t);
    bool HasVertCursors() const;
    bool HasHorzCursors() const;
    int GetNumHorzCursors() const;
    double GetHorzCursorValue(int p, int i) const;
    // A horizontal line at value on trace's axis; false (after string 944) when off the data area.
    bool AddHorzCursorAtValue(float value, int trace);
    bool PlaceHorzCursorAtValue(float value, int trace);
    void OnCursorAddVert();
    void OnCursorMultiAddVert();
    void OnCursorPlaceAtTime();
    void OnCursorAddHorz();
    void OnCursorMultiAddHorz();
    void OnCursorPlaceAtValue();
    void OnCursorAddHorzRelative();
    void OnCursorCouple();
    void OnCursorDelVert();
    void OnCursorDelHorz();
    void OnCursorDelAllVert();
    void OnCursorDelAllHorz();
    void OnCursorDelAll();
    void OnCursorNumericNone();
    void OnCursorNumericIDs();
    void OnCursorNumericTimes();
    void OnCursorNumericValues();
    void OnCursorResetLabels();
    void OnMsgADD_VERT_CUR();
    void OnMsgDEL_VERT_CUR();

    // ---- Jumps and the highlighted event (SkelmoraJumps.cpp) ---------------------------------
    int GetHighlightChan() const { return m_HighlightChan; }
    int GetHighlightEvent() const { return m_HighlightEvent; }
    void SetHighlightedEvent(int chan, int idx);
    bool CentreOnEvent(int chan, int idx);
    void CentreOnAndHighlightEvent(int chan, int idx);
    // kind 0 any event, 1 tagged, 2 labelled; chan -1: every channel in use. -1 when none.
    double GetTimeOfNextTypeEvent(double t, int kind, int chan) const;
    double GetTimeOfPrevTypeEvent(double t, int kind, int chan) const;
    void OnSelectNavChannel();
    void OnGoNextEvent();
    void OnGoPrevEvent();
    void OnGoNextTag();
    void OnGoPrevTag();
    void OnGoNextLabel();
    void OnGoPrevLabel();
    void OnGoNextMarker();
    void OnGoPrevMarker();
    void OnGoNextAnnot();
    void OnGoPrevAnnot();

    // ---- Context menu, keys and event edits (SkelmoraContext.cpp, SkelmoraEventEdits.cpp) -------
    // What lies under client point p for the context menu, and the menu's items there (none outside
    // the data area).
    SContextHit ContextHitAt(const CPoint& p) const;
    std::vector<SContextItem> ContextMenuItemsAt(const CPoint& p) const;
    // The context commands, at the point of the last context menu. False when id is not one.
    bool OnContextCommand(int id);
    // Whether context command id can act here (its window or dialog is in the program).
    static bool IsContextCommandAvailable(int id);
    // Shows the context menu at global (the program's menus; tests install their own runner).
    static void SetContextMenuRunner(std::function<void(QMenu& menu, const QPoint& global)> runner);
    // A character typed into the view (markers, annotations, cursors, zoom, gain, the insertion
    // channel in the insertion modes); true when taken.
    bool OnChar(const QString& text);
    // The right button's release: ends a highlight, a pending cursor mode or an insertion mode, or
    // edits the marker or annotation under point; true when it did, so that no menu opens.
    bool OnRButtonUp(CPoint point);
    void OnEventInsertFromCursors();
    void OnEventInsertDefaults();
    void OnEventInsertFromMouse();
    // Arms event-editing mouse mode mode (view/ViewEventModes.h) with its prompt.
    void BeginEventMode(int mode);
    void OnEventDistribute();
    void OnEventResetPositions();
    void OnEventDeleteAll();
    void OnEventDeleteByTag(bool tagged);
    void OnEventDeleteAllTags();
    void OnEventDeleteAllLabels();
    // Event > Delete > Channel a .. z (chan from 0).
    void OnEventDeleteChannel(int chan);
    // Events are shown and some shown channel holds events; the number of such channels (0 while
    // events are hidden).
    bool HasShownEvents() const { return CountShownEventChans() > 0; }
    int CountShownEventChans() const;
    // Completion of an event edit: the analysis windows, the other views, then the history line
    // (none when empty).
    void EventEditDone(const std::string& history);
    // ---- Markers, annotations and scale bars (SkelmoraAddIns.cpp) -----------------------------
    // The mouse mode of a wait for one click in the data area (the add commands).
    static constexpr int kClickWaitMode = 30;
    // Waits for one left click in the data area, then calls done with it; Esc or the right button
    // end the wait with nothing done.
    void WaitForClick(std::function<void(const CPoint& p)> done, const QString& prompt = QString());
    // The first shown axis position whose plotting rows (its margin inside) hold y; -1 when none.
    int GetNearestAxis(int y) const;
    void OnAddMarker();
    void OnAddAnnotation();
    void OnAddHorzScaleBar();
    void OnAddVertScaleBar();
    // The marker or annotation in its dialog; OK takes the values (a marker goes back in time order,
    // an annotation to the trace chosen).
    void EditMarker(int i);
    void EditAnnotation(int t, int i);
    // A new annotation offered in its dialog at time, on trace (zero-based) at value.
    void AddAnnotationAt(double time, int trace, float value);
    // The scale bar under p in its dialog (a double click); false when none is there.
    bool EditScaleBarAt(const CPoint& p);
    void BeginMarkerPick(bool edit);
    void BeginAnnotationPick(bool edit);
    void OnDeleteAllMarkers();
    void OnDeleteAllAnnotations();
    void OnDeleteHorzScaleBar();
    void OnDeleteVertScaleBars();

    // ---- Measurements and trace formats (SkelmoraMeasure.cpp, TraceFormat.cpp) -------------------------------------------------------
    static constexpr int kMeasureBoxMode = 31;
    // The measure box's text for a band of client pixels, and the box shown in the "Results" window.
    std::string MeasureBoxText(const CRect& band);
    void MeasureBox(const CRect& band);
    void OnMeasureBox();
    void OnMeasureAllCursors();
    void OnListValues();
    void OnExperimentalGain();
    // Traces > Format: the trace format dialog on the view (trace: the row shown first, -1 the first
    // page); its settings as the view and document hold them now, and written back.
    void OnTraceFormat(int trace = -1);
    STraceFormatSettings GetTraceFormat() const;
    void ApplyTraceFormat(const STraceFormatSettings& s);

    // Insertion settings (from cursors and from the mouse).
    int m_InsertUseDefaults = 0;
    int m_InsertStartCursor = 1;
    int m_InsertEndCursor = 2;
    int m_InsertTrace = 0;
    int m_InsertChan = 0;
    float m_InsertWidth = 10.0f;
    int m_InsertFixedWidth = 0;   // "Mouse Events": 0 draw box, 1 fixed width
    int m_InsertClickMid = 0;     // 0 click start, 1 click mid

protected:
    // A recording view's live time window: the members and the edits only; nothing is reloaded.
    void SetLiveTimeWindow(double start, double end);
    // Shows the window's times in the three edits; keepTyped leaves an edit whose text the user has
    // changed and not yet left (a live refresh must not overwrite what is being typed).
    void ShowTimeEditTexts(bool keepTyped);
    // A time edit lost the focus while a recording view draws live: true when it took the edits.
    virtual bool TimeEditsLostFocusLive() { return false; }
    // Forgets the loaded display envelope, so that the next time-range update reloads it.
    void ForgetEnvelope() { m_DatStartTime = m_DatEndTime = -1.0; }
    // The cursor-line set's area (the client rectangle after every resize and document update).
    virtual void SetCursorArea(const CRect& r);

    // Input hooks: points are client pixels.
    virtual void OnLButtonDown(Qt::KeyboardModifiers mods, CPoint point);
    virtual void OnLButtonUp(Qt::KeyboardModifiers mods, CPoint point);
    virtual void OnLButtonDblClk(Qt::KeyboardModifiers mods, CPoint point);
    virtual void OnRButtonDown(Qt::KeyboardModifiers mods, CPoint point);
    virtual void OnMouseMove(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, CPoint point);
    virtual void OnContextMenu(CPoint point);
    // A key the parts handle first (Esc ending a mouse mode ...); true when taken.
    virtual bool OnKeyDownPart(QKeyEvent* e);
    // Made at construction, freed at destruction (the cursor-line set and other part state).
    void CreateParts();
    void DestroyParts();

    // ---- Qt events -----------------------------------------------------------------------------
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // The wheel scrolls the time window as Left % and Right % do; with Ctrl it zooms as Expand and
    // Compress do. One step per notch (120 eighths of a degree), fine-grained wheels accumulate.
    void wheelEvent(QWheelEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // The gesture feedback over the cached picture (the current gesture's Paint).
    void DrawOverlay(QPainter& dc);
    // Mode 0 without a gesture: the cursor shape and the point values over what lies under p.
    void HoverAt(const CPoint& p);

    void CreateAxes();
    void EnsureEnvelopeBuffers();
    void ApplyWindowRounding();
    void CopyDisplayFromDocument();
    void CopyDisplayFromView(const CSkelmora& other);
    // The fifteen window-wide display settings (flags, scroll step, data area, time units, metric),
    // taken as they are (the callers lay the view out).
    void ApplyDisplaySettings(const CViewDisplaySettings& s);
    // Plain toggles: flag is one of the view's display flags, then a repaint.
    void ToggleDisplayFlag(int& flag);
    void PlaceEdits();
    void ShowTimeEdits();
    void SetTimebaseMetric(int metric);
    void SetTimeUnits(int units);
    void OnEditLostFocus(int id);
    void OnTabInEdit(int backwards, int id);
    void OnVertAxisClicked(CVertAxis* axis, bool ctrl);
    void OnVertAxisScaled(CVertAxis* axis);
    void OnVertAxisCommand(CVertAxis* axis, int action);
    int AxisPosition(const CVertAxis* axis) const;
    // One limit change (move up or down, gain up or down) of axis p when it is selected or force is
    // set; of every axis, forced while Ctrl is held.
    void ChangeAxisRange(int p, bool force, int change);
    void ChangeEveryAxisRange(int change);
    void ConnectActivation();

    CDataDoc& m_Doc;

    // Time window.
    double m_StartTime = 0.0;
    double m_EndTime = 0.0;
    double m_TimePerDiv = 0.0;
    int m_ZoomLevel = 0;
    double m_DatStartTime = -1.0;
    double m_DatEndTime = -1.0;
    int m_TimeUnits = 0;
    int m_TimebaseMetric = 0;

    // Display envelope: per trace 4,000 maxima and minima; validity only for documents with gaps.
    std::array<std::unique_ptr<float[]>, kViewMaxTraces> m_pEnvMax;
    std::array<std::unique_ptr<float[]>, kViewMaxTraces> m_pEnvMin;
    std::array<std::unique_ptr<bool[]>, kViewMaxTraces> m_pEnvValid;
    // A fill that shows progress writes here first, so that the shown envelope stays whole meanwhile
    // and after a cancel.
    std::array<std::unique_ptr<float[]>, kViewMaxTraces> m_ScratchMax;
    std::array<std::unique_ptr<float[]>, kViewMaxTraces> m_ScratchMin;
    std::array<std::unique_ptr<bool[]>, kViewMaxTraces> m_ScratchValid;

    // Axes and layout.
    std::array<CVertAxis*, kViewMaxTraces> m_pVertAxis{};   // child windows, owned by Qt parenting
    std::array<int, kViewMaxTraces> m_AxisVisible{};
    std::array<int, kViewMaxTraces> m_TraceAxis{};
    int m_NumVisibleAxes = 0;
    int m_AxisMargin = 10;
    int m_AxisColumnWidth = kAxisWindowWidth;
    bool m_bInAxisLayout = false;
    float m_DataAreaFraction = 1.0f;
    CRect m_rDrawArea;
    CRect m_rTraceArea;
    CRect m_rTimeAxisArea;
    CRect m_rSliderThumb;
    int m_ClientWidth = 0;
    int m_ClientHeight = 0;
    int m_WheelRest = 0;   // eighths of a degree not yet turned into a step

    // Time edits.
    CDoubleEdit* m_pStartEdit = nullptr;
    CDoubleEdit* m_pEndEdit = nullptr;
    CDoubleEdit* m_pTimePerDivEdit = nullptr;

    // Display options.
    int m_bShowEvents = 1;
    int m_bShowEventLabels = 1;
    int m_bShowEventChanLabels = 1;
    int m_bShowMarkers = 1;
    int m_bShowScaleBars = 1;
    int m_bShowTraceAnnotations = 1;
    int m_bShowTraceLabels = 1;
    int m_bShowTraceIDs = 1;
    int m_bShowGrid = 1;
    int m_bShowAxes = 1;
    int m_bShowSlider = 1;
    int m_ScrollPercent = 20;

    QBrush m_BackBrush{QColor(255, 255, 255)};
    int m_bInitialised = 0;
    double m_VideoLeadTime = 0.0;

    // Interaction. The current mouse mode: the gesture that takes the next press (a command's
    // mode), or that holds the mouse from its press to its release (modes 17 to 19); null in mode 0.
    std::shared_ptr<CMouseGesture> m_MouseMode;
    // A drag of mode 0 that holds the mouse from its press to its release (a cursor line).
    std::shared_ptr<CMouseGesture> m_pDrag;
    CPoint m_ContextPoint;
    int m_HighlightChan = -1;
    int m_HighlightEvent = -1;
    int m_ClickTrackX = -1;
    int m_bPanBlocked = 0;
    CDatumLines* m_pDatumLines = nullptr;   // owned; made by CreateParts, freed by DestroyParts
    CSkelmoraParts* m_pParts = nullptr;     // the view's side of the cursor lines

    // Set by a right-button press that ended a mode or edited an item: the context menu that follows
    // it is not shown.
    bool m_bRButtonTaken = false;

    // The screen's cached picture.
    QImage m_Picture;
    bool m_bPictureValid = false;
    bool m_bActivationConnected = false;
    bool m_bInitialUpdateDone = false;
    bool m_bActive = false;
    // Set while the envelope is being filled: a navigation that arrives meanwhile (the progress
    // window keeps events flowing) is ignored instead of starting a second fill.
    bool m_bLoadingEnvelope = false;
};

// The active view: the active document window's view when it is a CSkelmora, else null.
CSkelmora* GetActiveSkelmora();
// The "Select Axes" dialog the program installs: shows text (the selected axes, one-based) for
// editing; true on OK with the new text.
void SetSelectAxesDialog(std::function<bool(QWidget* parent, std::string& text)> dialog);
