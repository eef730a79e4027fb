#pragma once
// CRefrProtocol: the refractory-period protocol on an acquisition board with an analog output. Each
// stimulus is a pre-pulse and, after a delay from the stimulus start, a trial pulse on output 0; the
// board records one short sweep per stimulus, which becomes a cSweep record kept in memory. The
// protocol looks, at a series of delays, for the trial amplitude at which the trial pulse evokes a
// spike: by hand (Try and Accept, interface eIfDTRefrManual) or by itself (Start/Stop and a timer,
// eIfDTRefrAuto), where a sweep counts as a spike when the waveform of the monitored window steps:
// the sum of absolute differences against a sub-threshold reference window, divided by the same
// sum between two sub-threshold sweeps (the delta ratio), reaches the document's threshold.
//
// Threads: the board hands each finished sweep to ProcessSweep on the board thread. The sweep
// lists and the whole run state live behind one lock (m_Lock); every public call takes it, so the
// window's thread (commands, timer ticks, drawing through VisitSweeps) and the board thread never
// share anything unlocked. The engine never touches a window and never writes g_eAcqState: after
// each sweep, and after each command that changes what the window shows, it calls the notice
// function with a snapshot (cRefrNotice), on the thread that made the change, outside the lock; the
// window marshals it to its own thread (CallOnGuiThread) and there updates g_eAcqState, the pages,
// the bar, the document's m_bHasAcqData and the drawing. The board thread reads only the engine's
// copy of the settings, taken by each Try and Start. A timer tick starts the board only while the run waits for it with a
// prepared stimulus, so a tick never overlaps the sweep before it and no tick starts the board
// outside a run.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "acquisition/AcqFileHeader.h"
#include "platform/GdiTypes.h"

class CAcqDoc;
class CDTThread;

// One acquired sweep: per recorded channel (in the order of the enabled slots) the sweep's samples
// in millivolts; the entries beyond the recorded channels are empty.
struct cSweep {
    std::array<std::vector<float>, kAcqChanSlots> m_pChan;
    std::int64_t m_Time = 0;    // made at (seconds since 1970)
    float m_fDelta = 0.0f;      // the delta ratio of the spike test; 0 until tested
    float m_fTrialAmp = 0.0f;   // the trial amplitude that evoked it
    COLORREF m_Colour = 0;
};

// Colours of the sweeps (0x00BBGGRR).
constexpr COLORREF kRefrNewSweepColour = 0xA0A0A0;
constexpr COLORREF kRefrAcceptedColour = 0xA0A0FF;
constexpr COLORREF kRefrStillSpikeColour = 0x0000FF;

// What the window shows after a step of the protocol.
struct cRefrNotice {
    int m_nState = 7;   // the recording state the window sets (EAcqState)
    int m_nSweeps = 0, m_nAccepted = 0;
    std::string m_strCount;   // "count: %d" for the bar's message field (empty: unchanged)
    float m_fCurAmp = 0.0f, m_fCurDelay = 0.0f;
    bool m_bTested = false;   // the last sweep was tested: m_fDelta is its delta ratio
    // A sweep of an auto run: m_fCurAmp and m_fCurDelay are that sweep's.
    bool m_bRunSweep = false;
    float m_fDelta = 0.0f;
    int m_nSpikesAtDelay = 0, m_nTotalSpikes = 0;
    float m_fMonStart = 0.0f, m_fMonEnd = 0.0f;   // the monitored window as drawn (ms)
    bool m_bRunEnded = false;                     // the auto search stopped (by itself or by Stop): stop the timer
    bool m_bSweepFailed = false;                  // the board failed the sweep; no record was made
    bool m_bRedraw = false;                       // the sweeps or the monitored window changed
    bool m_bHasAcqData = false;                   // sweeps are held: the window sets the document's m_bHasAcqData
    // Increases with every notice: a marshalled notice older than one already handled is stale.
    unsigned m_nSeq = 0;
};

class CRefrProtocol {
public:
    CRefrProtocol(CAcqDoc& doc, CDTThread& board);
    ~CRefrProtocol();
    CRefrProtocol(const CRefrProtocol&) = delete;
    CRefrProtocol& operator=(const CRefrProtocol&) = delete;

    // ---- Wiring ----
    using NoticeFn = std::function<void(const cRefrNotice&)>;
    // Called after every sweep (on the board thread) and every command (on the caller's thread),
    // never under the engine's lock. The window marshals it to its own thread.
    void SetNotice(NoticeFn fn);
    // The board view's steps before each stimulus: the input channel list, the sample clock and the
    // triggers (false: nothing is fired).
    void SetBoardConfigure(std::function<bool()> fn);
    // Makes the board host hand its sweeps to ProcessSweep (sweep mode).
    void Attach();

    // ---- The stimulus and the sweep (pure functions) ----
    // Samples per channel of a sweep: RoundToInt(duration / interval) + 1 (40 ms at 0.05 ms: 801).
    static int SweepSamples(double sampleIntervalMs, float sweepDurMs);
    // The input buffer of one sweep: samples x channels, made even.
    static unsigned SweepBufferSamples(int sweepSamples, int channels);
    // The output of one stimulus at rateHz (volts, output 0): the pre-pulse and the trial pulse
    // (none at amplitude 0.0) added onto zeros; its length is one past the later pulse's end,
    // made even (41 -> 42).
    static std::vector<float> MakePulseBuffer(double rateHz, float preAmp, float preDur, float preDelay, float trialAmp,
                                              float trialDur, float trialDelay);
    // Sum over i < n of |a[i] - b[i]| in float; 0 for n <= 0.
    static float SumAbsDiff(const float* a, const float* b, int n);
    // "count: %d".
    static std::string CountText(int n);

    // ---- Commands (the window's thread) ----
    bool IsAutoSearch() const;
    // Manual search, Try: the first Try after a reset keeps the amplitude, later ones add the step
    // when auto-increment is set; fires one stimulus (state eAcqRecording until its sweep). False
    // when the board runs or could not be set up.
    bool Try();
    // Manual search, Accept: keeps a copy of the last try (the others are dropped), resets the
    // amplitude and, with auto-increment, steps the delay. False when there is no try.
    bool Accept();
    // Auto search, Start: displayedEndMs is the end of the displayed time; refuses (with "The sweep
    // duration is too long for the search rate.") when it does not fit the stimulus period. Clears
    // the sweeps, sets the monitored window and fires the first stimulus (state eAcqEpisode); the
    // window then starts its trial timer with TimerPeriodMs. False when refused or the first
    // stimulus could not be fired.
    bool StartAuto(double displayedEndMs);
    // Auto search, Stop: stops the board and the run (state eAcqIdle).
    void StopAuto();
    // The trial timer's tick: starts the board with the stimulus prepared after the last sweep;
    // does nothing outside a run or while the last stimulus's sweep is still to come.
    void OnTimerTick();
    // The trial timer's period: RoundFloatToInt(1000 / m_fTrialRate) ms.
    int TimerPeriodMs() const;
    // The board's sweep (board thread): count samples, frame after frame, one word per recorded
    // channel; (0, null) for a sweep that failed. Returns 1.
    int ProcessSweep(unsigned count, const std::int16_t* samples);

    // ---- Amplitude and delay ----
    void ResetTrialAmp();     // amplitude = initial; the next Try keeps it
    void ResetTrialDelay();   // delay = initial
    float GetCurAmp() const;
    float GetCurDelay() const;
    int GetState() const;   // EAcqState of the protocol (eAcqIdle between trials and runs)
    int GetSpikesAtDelay() const;
    int GetTotalSpikes() const;
    void ResetSpikeCounts();
    cRefrNotice Snapshot() const;

    // ---- The sweeps ----
    void ClearSweeps();   // the current sweeps (tries of a manual search, the auto run's)
    void ClearAcceptedSweeps();
    void ClearAll();   // both
    int GetNumSweeps() const;
    int GetNumAcceptedSweeps() const;
    int GetSweepSamples() const;   // samples per channel of one sweep
    // Calls fn for every accepted sweep, then every current sweep (accepted true for the first),
    // under the lock: for drawing and hit-testing. fn must not call back into the engine.
    void VisitSweeps(const std::function<void(const cSweep&, bool accepted)>& fn) const;
    // A copy of current sweep k (review); false when there is none.
    bool GetSweep(int k, cSweep& out) const;
    // The monitored window as drawn (follows the delay steps during a run).
    float GetMonStart() const;
    float GetMonEnd() const;
    // The reference window of the spike test (monitored trace, from the window start; empty
    // outside a run).
    std::vector<float> GetReferenceWindow() const;

    // ---- Saving and loading ----
    // Writes the sweeps (auto search: all current sweeps; manual: the accepted ones) at path as a
    // recording file: the sweeps end to end, one episode event per sweep, comment the file comment.
    // The file replaces path only when all of it was written; false after a message.
    bool SaveSweeps(const std::string& path, const std::string& comment);
    // Takes the sweeps of a recording file written from an auto search (rec, opened from disk) as
    // the current sweeps; false (after the message) for another kind or a file without episodes.
    bool LoadSweeps(CAcqDoc& rec);
    // Reads the recording file at path (a document of its own, without a window) and LoadSweeps.
    bool LoadRecordingFile(const std::string& path);
    // Whether the sweeps a save would write (auto search: the current ones; manual: the accepted
    // ones) changed since the last save or load, and there are any.
    bool HasUnsavedSweeps() const;

    // ---- The window's Save and Load rec (questions and file dialogs through the host) ----
    // Asks for the file ("Save data to file") and the file comment, SaveSweeps, then opens the
    // saved file quietly as a document of its own. False when cancelled or not saved.
    bool SaveSweepsCommand();
    // Asks before dropping the current sweeps, asks for the file ("File to load") and
    // LoadRecordingFile. True when the current sweeps are the file's.
    bool LoadRecordingCommand();

private:
    // The settings of the current trial or run (read by the board thread).
    struct cSettings {
        float m_fPreAmp = 3.0f, m_fPreDur = 0.5f, m_fPreDelay = 1.0f, m_fTrialDur = 0.5f;
        float m_fAmpInit = 1.0f, m_fAmpMax = 10.0f, m_fAmpStep = 0.5f;
        float m_fDelayMin = 3.0f, m_fDelayInit = 15.0f, m_fDelayStep = -1.0f;
        float m_fRate = 1.0f, m_fRate2 = 1.0f;
        int m_nReps = 1;
        float m_fSweepDur = 40.0f;
        int m_bAutoIncrement = 0;
        float m_fThreshold = 4.0f, m_fMonStart = 15.0f, m_fMonEnd = 20.0f;
        int m_nMonTrace = 0;
        COLORREF m_SpikeColour = 0x0000FF;
        double m_dKHz = 20.0;   // input samples per ms
        int m_nChans = 1;
        int m_bSigned = 0;
    };
    void LoadSettingsLocked();
    cRefrNotice SnapshotLocked();
    void Notify(const cRefrNotice& n) const;
    // Sets the board up for one sweep and starts it (the window's thread, not under the lock).
    bool Fire();
    // Builds the next stimulus's output and hands it to the board host.
    bool PrepareStimulusLocked(double rateHz);
    // The auto-search step after the newest sweep (the lock held); sets notice's test fields.
    void TestSweepLocked(cRefrNotice& notice);
    // Steps the delay; false when the run ended (below the minimum).
    bool StepDelayLocked();
    void EndRunLocked();

    CAcqDoc& m_Doc;
    CDTThread& m_Board;
    mutable std::mutex m_Lock;
    NoticeFn m_Notice;
    std::function<bool()> m_Configure;
    std::vector<cSweep> m_Sweeps, m_AcceptedSweeps;
    bool m_bSweepsUnsaved = false, m_bAcceptedUnsaved = false;   // each list gained a sweep since saved
    int m_nSweepSamples = 0;
    int m_nState = 7;   // eAcqIdle
    // The spike test.
    bool m_bSearching = false;
    bool m_bRunning = false;         // an auto search runs
    bool m_bStimulusReady = false;   // the next stimulus waits for the timer
    int m_nWinStart = 0, m_nWinLen = 0;
    std::vector<float> m_RefWin;
    float m_fRefSumDiff = 0.0f;
    int m_nSpikesAtDelay = 0, m_nTotalSpikes = 0, m_nSweepsAtDelay = 0;
    float m_fMonStart = 15.0f, m_fMonEnd = 20.0f;
    float m_fCurAmp = 1.0f, m_fCurDelay = 15.0f;
    int m_bFirstTry = 1;
    cSettings m_Set;
    unsigned m_nSeq = 0;
    bool m_bAuto = false;   // the interface kind when the settings were taken
};
