#pragma once
// CAcqView: the base of every recording view. A recording window is an ordinary trace view of its
// CAcqDoc with live behaviour added: it owns the recording run (CAcqRecorder: the rings, the storage
// thread, the device of the subclass), takes the display ring's blocks on the window's thread and
// draws them straight into its live images (AcqViewDraw.cpp), reacts to what the recording threads
// report, lets the user pause the live display and browse what is already stored, and adapts the
// main view's commands, the keyboard (markers) and the time edits to a running recording
// (AcqViewCommands.cpp).
//
// Threads: the device and storage threads only post messages to the recorder's queue; the view is
// woken through its event loop and handles them in order here (one block per kDataReady). Nothing
// another thread does touches the window. The view reads blocks in place in the display ring and
// never holds the file's lock while the storage thread writes, so drawing never delays the disk.
//
// The subclasses (one per device) give the device, the conversion of a raw sample to its value, and
// the time-done and scope-closed notices; the start and stop here follow the order every device
// needs: clear, counters, geometry, rings, temporary file (unless monitoring), storage thread,
// device; and device, storage thread, rings.
#include <QImage>
#include <QPointer>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "acquisition/AcqRecorder.h"
#include "acquisition/AcqState.h"
#include "view/Skelmora.h"

class CAcqDoc;
class CAcqGenDlgBar;
class CAcqPropPageBase;
class CAcqScopeDlg;
class IAcqDevice;

class CAcqView : public CSkelmora {
public:
    static constexpr int kChans = 16;
    // The Pause button's command (the dialog bar's check box).
    static constexpr int kPauseCommand = 3226;

    explicit CAcqView(CAcqDoc& doc, QWidget* parent = nullptr);
    ~CAcqView() override;

    static constexpr const char* kRuntimeClassName = "CAcqView";
    const char* GetRuntimeClassName() const override { return kRuntimeClassName; }
    static CAcqView* FromWidget(QWidget* w);
    // The recording window's content: the dialog bar across the top, the view (initialised) below.
    static QWidget* MakeWindow(CAcqView* view, QWidget* parent = nullptr);

    // ---- Overrides of the trace view ----
    void OnInitialUpdate() override;
    void ChangedVertDisp() override;
    bool IsAcqView() const override { return true; }
    bool VertAxisEditLostFocus(CVertAxis* axis) override;
    bool DrawsStoredTraces() const override;
    bool OnCommand(int id) override;
    bool GetCommandState(int id, CCmdState& state) const override;

    // ---- The operations the devices' views give ----
    // Stops the device, the storage thread and the display; nothing in eAcqIdle.
    virtual void StopRecording();
    // Shows the recorded time on the set-up page.
    virtual void ShowTimeDone() {}
    // The scope dialog was closed by the user.
    virtual void OnScopeClosed() {}
    // The value of one raw sample (block, channel, frame) in display units.
    virtual float GetSampleValue(const std::uint8_t* block, int ch, int frame) const;
    // Forgets everything recorded.
    virtual void ClearAcquiredData();
    virtual void OnConfigLoaded() {}
    // The recording started or stopped: the set-up pages follow (greyed while recording).
    virtual void OnAcqStateChanged() {}
    // The set-up page shown in the window's sheet, or null.
    virtual CAcqPropPageBase* GetActiveSetupPage() const { return nullptr; }
    // File > Load config: the document reads a configuration file (the pending one without asking);
    // on success the window shows it from time 0 with the loaded channels and ranges.
    bool OnFileLoadConfig();
    // File > Save config: the shown page is applied first; false when it refuses or nothing is saved.
    virtual bool OnFileSaveConfig();
    // After the channel slots changed: the document's traces are the slots switched on, and the
    // view shows an axis for each with its range and label.
    void ApplyChannelLayout();
    // Opens a just-saved recording quietly (no details dialog) in a window of its own.
    CDocument* OpenSavedFile(const std::string& path);
    // The device of this view (null: no device, nothing can start).
    virtual IAcqDevice* GetDevice() { return nullptr; }
    // The device's own checks and set-up before a start (after the channel check, before anything
    // is cleared); false (after its message) stops the start.
    virtual bool PrepareStart(bool monitor)
    {
        (void)monitor;
        return true;
    }
    // A recording has started (the state is set).
    virtual void OnRecordingStarted() {}
    // A save from the bar or the File menu succeeded.
    virtual void AfterSave() {}
    // Whether the recording that runs only monitors (stores nothing).
    bool IsMonitorRun() const { return m_bNoSave != 0; }
    // Brings this recording window to the front of the main window again (after a save opened the
    // saved file in a window of its own).
    void ActivateOwnFrame();
    // What the device reported beyond blocks and overruns (kOpenFailed, kStopped).
    virtual void OnAcqDeviceMessage(EAcqMessage m) { (void)m; }

    // ---- A recording ----
    // Starts a recording (monitor: display only, nothing stored); false after a message.
    bool StartRecording(bool monitor);
    CAcqDoc& GetAcqDocument() const { return m_AcqDoc; }
    int GetSweepMode() const;
    // How long the next recording lasts, in ms: the screen in single-sweep mode, else the time limit.
    double GetRecordingSpanMs() const;
    CAcqRecorder& GetRecorder() { return m_Recorder; }
    // Handles what the recording threads reported (the event loop calls it after a wake-up; tests
    // may call it after waiting).
    void HandleRecorderMessages();
    void OnAcqDataReady();
    void OnAcqOverrun();
    void OnAcqDone();
    void SetPaused(bool on);
    bool IsPaused() const { return m_bPaused != 0; }
    std::uint64_t UpdateTraceLengths();
    void UpdateTimeDone();
    void ResetDisplayCounters();
    void InvalidateDisplayCache();
    void EnsureEnvelope();
    // The live timebase of perDiv ms a division: sweeps keep their start, scrolling keeps its end
    // (the window not before 0).
    void ApplyLiveTimebase(double perDiv);
    void AddMarkerFromKey(char c);
    // The scope dialog: shown (created) or destroyed.
    void ShowScopeDlg(bool show);
    CAcqScopeDlg* GetScopeDlg() const { return m_pScopeDlg; }
    // The traces changed: the scope dialog, when open, takes the new traces and their axes.
    void ScopeFollowChannels();
    // Called by the scope dialog as it goes.
    void ScopeDlgGone() { m_pScopeDlg = nullptr; }
    CAcqGenDlgBar* GetDlgBar() const;

    // The bar's buttons follow the recording state (CAcqGenDlgBar::RefreshState), and so do the
    // menus' and toolbars' commands.
    void RefreshBarState();
    // Sets the recording state word; the commands follow a change at once.
    void SetAcqState(int state);
    // A window that goes while its recording runs leaves the state word idle (a recording of
    // another window keeps it).
    void ReleaseAcqState();
    // The state word describes a recording of another window.
    bool IsOtherWindowRecording() const;
    // The bar's Save (its drop-down's choice, or the face: all): the recording saved while idle;
    // "Could not save file." when it is not (the board and the Arduino); a whole save clears what
    // was recorded. True when saved.
    bool SaveFromBar(int command);
    // File > Save Data > All and Visible: the recording saved as the bar does, the data kept.
    bool SaveFromMenu(int command);
    // Whether the save commands can run: idle, with recorded data.
    bool CanSaveRecording() const;

    // ---- Live drawing (AcqViewDraw.cpp) ----
    void ComputePixelsPerFrame();
    void ComputeChannelScales();
    int SampleToY(const std::uint8_t* block, int ch, int frame) const;
    void DrawSweepBlock(const std::uint8_t* block, int n);
    void DrawScrollBlock(const std::uint8_t* block, int n);
    void CreateMemoryBitmaps();
    void DeleteMemoryBitmaps();
    // The grid of scroll mode for an image of its size and channels channels.
    static void DrawMemoryGrid(QImage& grid, int channels);
    void ShowTimeRange();
    // The live image (traces on white) and the grid image of scroll mode.
    const QImage& GetLiveImage() const { return m_bmpImage; }
    const QImage& GetGridImage() const { return m_bmpGrid; }

    // Counters (read by tests and the measurements).
    std::uint64_t GetFramesShown() const { return m_nFramesShown; }
    std::uint64_t GetBlocksShown() const { return m_nBlocksShown; }
    std::uint64_t GetWantedFrames() const { return m_nWantedFrames; }
    std::uint32_t GetBlockFrames() const { return m_nBlockFrames; }
    std::uint32_t GetFrameBytes() const { return m_nFrameBytes; }
    std::uint64_t GetFramesDrawn() const { return m_nFramesDrawn; }
    bool WasDataSkipped() const { return m_bDataSkipped != 0; }
    double GetPixelsPerFrame() const { return m_dPixelsPerFrame; }
    int GetAxisTop(int ch) const { return m_nAxisTop[std::size_t(ch)]; }
    double GetAxisMax(int ch) const { return m_dAxisMax[std::size_t(ch)]; }
    double GetPixelsPerUnit(int ch) const { return m_dPixelsPerUnit[std::size_t(ch)]; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool TimeEditsLostFocusLive() override;
    // The data window's mouse handling holds in browse mode only; a running recording ignores it.
    void OnLButtonDown(Qt::KeyboardModifiers mods, CPoint point) override;
    void OnLButtonDblClk(Qt::KeyboardModifiers mods, CPoint point) override;
    void OnMouseMove(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, CPoint point) override;
    // The wheel scrolls and zooms as the navigation commands do: in browse mode only.
    void wheelEvent(QWheelEvent* e) override;

private:
    bool IsRecordingLive() const;
    // Brings the commands' enabling up to date when what it depends on (the state word, whether
    // anything is stored) changed since the last time.
    void RefreshCommandStates();

    CAcqDoc& m_AcqDoc;
    CAcqRecorder m_Recorder;
    QPointer<CAcqGenDlgBar> m_pDlgBar;     // in the window beside the view (MakeWindow)
    CAcqScopeDlg* m_pScopeDlg = nullptr;   // modeless, deletes itself on close

    std::uint32_t m_nFrameBytes = 0;
    std::uint32_t m_nBlockBytes = 0;
    std::uint32_t m_nBlockFrames = 0;
    std::uint64_t m_nFramesShown = 0;
    std::uint64_t m_nFramesSinceStart = 0;
    std::uint64_t m_nWantedFrames = 0;
    std::uint64_t m_nSweepFrame = 0;
    std::uint64_t m_nFramesDrawn = 0;   // frames drawn live since the start (measurements)
    std::array<int, kChans> m_nLastY{};
    int m_nSweepX = 0;
    double m_dLiveTimePerDiv = 0.0;
    std::array<double, kChans> m_dPixelsPerUnit{};
    std::array<int, kChans> m_nAxisTop{};
    std::array<double, kChans> m_dAxisMax{};
    double m_dPixelsPerFrame = 1.0;
    int m_bPaused = 0;
    int m_nSecondsShown = 0;
    int m_nScreenFrames = 1;
    double m_dLastAxisTime = 0.0;
    std::uint64_t m_nBlocksShown = 0;
    QImage m_bmpImage, m_bmpGrid;
    int m_bDataSkipped = 0;
    bool m_bStoppingOnOverrun = false;
    int m_bNoSave = 0;
    double m_dSavedRecordSecs = 0.0;
    bool m_bSkipQueuedReady = false;
    int m_nCommandKey = -1;   // the state word and the stored flag the commands last followed

protected:
    // A monitored episode of a timed series keeps the time limit (a plain monitor run has a day).
    bool m_bMonitorKeepsLimit = false;
};
