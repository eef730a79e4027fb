#pragma once
// CDTAcqView: the base of the views that record from an acquisition board. It owns the board
// thread with its host, lets the user choose the board when the window is made, copies the board's
// converters into the recording document, runs the checks and board settings that precede every
// start, prepares the stimulus output and turns the board's raw words into millivolts.
//
// CDTGenAcqView: the general board recording window (File > Record/Stimulate > DT board): the
// recording view's start and stop with the board as device, the stimulus played on the outputs
// while recording, the pulses' sequence index advanced after each recording that stored data, and
// the save modes: manual saving, a manual append series, and the two automatic ones, which save
// each recording as it stops (appended to the series' file, or under the next automatic name). A
// failed automatic save keeps the recording and ends the series or the re-arming, so that no later
// recording replaces it.
#include <functional>
#include <optional>

#include "acquisition/AcqView.h"
#include "acquisition/dt/DTThread.h"

class CAcqPropPage16Chan;
class CAcqPropPageRecGen;
class CAcqPropPageStim;
class CAcqPropPageTrig;
class QTabWidget;
class QTimer;
class CPropSheetBar;

class CDTAcqView : public CAcqView {
public:
    explicit CDTAcqView(CAcqDoc& doc, QWidget* parent = nullptr);
    ~CDTAcqView() override;

    // Lets the user choose a board (false: none found or none chosen, or another window of this
    // program holds it, which is named), starts the board thread, copies the board's description
    // into the document and shows its capabilities. False when no board can be used.
    bool OpenBoard();
    // The board libraries offered (comedi's devices and the simulated board).
    static std::function<std::vector<IDTBoardLib*>()>& BoardLibs();

    IAcqDevice* GetDevice() override { return m_bBoardOpen ? &m_Device : nullptr; }
    float GetSampleValue(const std::uint8_t* block, int ch, int frame) const override;

    bool CheckBeforeStart();
    bool CheckChannelList();
    bool ConfigureBoard();
    bool SetChannelList();
    bool SetSampleClock();
    bool SetBufferSize();
    bool ConfigureTriggers(bool external);
    bool SetUpOutput();
    void OnHardwareCapabilities();

    CDTThread& GetThread() { return m_DTThread; }
    CDTHost& GetHost() { return m_DTThread.GetHost(); }
    const CDTHost& GetHost() const { return m_DTThread.GetHost(); }
    bool IsBoardOpen() const { return m_bBoardOpen; }

protected:
    // The traces follow the channel slots switched on.
    void SyncTracesToChannels();
    // Every trace of the document shown: the window's first layout needs a shown trace, or it
    // complains that no axes are displayed.
    void ShowEveryTrace();

    CDTThread m_DTThread;
    CDTDevice m_Device;
    bool m_bBoardOpen = false;
};

class CDTGenAcqView : public CDTAcqView {
public:
    explicit CDTGenAcqView(CAcqDoc& doc, QWidget* parent = nullptr);
    ~CDTGenAcqView() override;
    static constexpr const char* kRuntimeClassName = "CDTGenAcqView";
    const char* GetRuntimeClassName() const override { return kRuntimeClassName; }

    // The window of the general board recording for doc (the board chosen first); null when no
    // board can be used.
    static QWidget* CreateWindow(CDocument& doc, QWidget* parent);

    bool PrepareStart(bool monitor) override;
    void StopRecording() override;
    void ResetSequence();
    void UpdateSequenceDisplay();

    // Start, Stop and Arm of the bar: the timer series (trigger mode 1) and the external trigger
    // (mode 2, with its automatic re-arm); DTGenAcqSeries.cpp.
    void ConnectBar();
    void OnAcqStart();
    void OnAcqStop();
    void OnArm();
    // Monitor: a monitor run, or in trigger mode 1 a series whose episodes are shown, not stored.
    void OnMonitor();
    void AbortArm();
    // Done: the append series ends (the next recording goes to a new file); the pages come back.
    void OnDone();
    // The bar's Save/Append: the first recording of a series saved, each later one appended; true
    // when it was. A failed append ends the series; the recording stays either way.
    bool OnSaveAppend();
    // After a stop that stored frames: what the save mode does then (saving modes 2 and 3, the
    // closed append file of mode 1). False when an automatic save failed (the recording stays).
    bool SaveAfterRecording();
    // Whether the pages stay greyed after a recording until Done (an append series).
    bool ArePagesHeld() const { return m_bHoldPages; }
    // One tick of the series timer: every millisecond until the first episode starts, then every second.
    void OnSeriesTimer();
    // After the recording stopped: the save mode's saving, then the next step of a series or of the
    // external trigger; true when the view started again at once (nothing stored, automatic re-arm).
    bool AfterRecordingStopped(bool monitor);
    int GetEpisodesDone() const { return m_nEpisodesDone; }
    bool IsSeriesMonitored() const { return m_bSeries && m_bSeriesMonitor; }
    QTimer* GetSeriesTimer() const { return m_pSeriesTimer; }

    // The set-up pages are greyed while a recording runs; the bar follows the state.
    void OnAcqStateChanged() override;
    // The general recording page's "Time done (s)": 0 at the start, then the seconds shown.
    void OnRecordingStarted() override;
    void ShowTimeDone() override;
    // The scope dialog was closed: "Trig scope" is cleared.
    void OnScopeClosed() override;
    // A save from the bar or the File menu: the next automatic name is shown.
    void AfterSave() override;
    CAcqPropPageBase* GetActiveSetupPage() const override;

    CAcqPropPageRecGen* GetRecGenPage() const { return m_pPageRecGen; }
    CAcqPropPage16Chan* GetChanPage() const { return m_pPage16Chan; }
    CAcqPropPageStim* GetStimPage() const { return m_pPageStim; }
    CAcqPropPageTrig* GetTrigPage() const { return m_pPageTrig; }
    // The "Control" bar docked at the window's left: Acquisition, Input, Trigger, and Output when
    // the board has an analogue output.
    CPropSheetBar* GetSheetBar() const { return m_pSheetBar; }

private:
    CPropSheetBar* m_pSheetBar = nullptr;   // owned by the window
    CAcqPropPageRecGen* m_pPageRecGen = nullptr;
    CAcqPropPage16Chan* m_pPage16Chan = nullptr;
    CAcqPropPageTrig* m_pPageTrig = nullptr;
    QTimer* m_pSeriesTimer = nullptr;   // its own timer, apart from the sound cursor's
    int m_nEpisodesDone = 0;
    int m_nElapTime = -1;
    bool m_bSeries = false;          // a timer series is under way
    bool m_bSeriesMonitor = false;   // its episodes are monitored, not stored
    bool m_bHoldPages = false;       // an append series keeps the pages greyed until Done
    // Ends a timer series (the timer stopped, the status cleared) and the append series with it.
    void EndSeries();
    void StartSeriesOrRecording(bool monitor);
    CAcqPropPageStim* m_pPageStim = nullptr;
};
