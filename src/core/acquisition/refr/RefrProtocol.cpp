// CRefrProtocol: the stimulus, the sweep records, Try and Accept, and the auto search with its
// spike test.
#include "acquisition/refr/RefrProtocol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqState.h"
#include "acquisition/dt/DTThread.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"

// Times are in ms and the interval of 0.05 ms means 20 samples per ms, so the 40 ms sweep has 801
// samples.
void CAcqDoc::SetRefractoryDefaults()
{
    m_nTimeUnits = 0;
    m_nDACsInUse = std::clamp(1, 0, kDACs);
    SetSampleInterval(0.05);
    m_fSweepDur = 40.0f;
    m_fTrialDur = 0.5f;
    m_fPrePulseDur = 0.5f;
    m_fPrePulseAmp = 3.0f;
    m_fPrePulseDelay = 1.0f;
    m_fTrialAmpMax = m_fDACMax;
    m_fTrialAmpInit = 1.0f;
    m_fTrialAmpStep = 0.5f;
    m_nThresholdReps = 1;
    // An auto search goes from 15 ms down to 3 ms in steps of 1 ms, both ends tested: 13 delays.
    m_fTrialDelayInit = 15.0f;
    m_fTrialDelayMin = 3.0f;
    m_fTrialDelayStep = -1.0f;
    m_fTrialRate = 1.0f;
    m_fTrialRate2 = 1.0f;
    m_nMonitorTrace = 0;
    // The window begins at the initial trial delay; StepDelayLocked moves it along with the delay.
    m_fMonitorStart = 15.0f;
    m_fMonitorEnd = 20.0f;
    m_fDeltaThreshold = 4.0f;
    m_bAutoIncrement = 0;
}

// ---------------------------------------------------------------------------------------------------
// Pure functions

int CRefrProtocol::SweepSamples(double sampleIntervalMs, float sweepDurMs)
{
    // Written as a negation so that a NaN interval gives 0 as well.
    if (!(sampleIntervalMs > 0.0)) return 0;
    // Both end points are sampled: 40 ms at 0.05 ms gives 800 intervals and 801 samples.
    return numerics::RoundToInt(double(sweepDurMs) / sampleIntervalMs) + 1;
}

// Rounded up to an even count, so 801 samples of one channel need a buffer of 802. ProcessSweep
// ignores the extra sample.
unsigned CRefrProtocol::SweepBufferSamples(int sweepSamples, int channels)
{
    unsigned n = unsigned(std::max(sweepSamples, 0)) * unsigned(std::max(channels, 0));
    if (n % 2) ++n;
    return n;
}

// At 20 kHz a first pulse at 1 ms and a trial pulse at 15 ms, each 0.5 ms long, fill samples 20 to
// 29 and 300 to 309. The length is 310 + 1, made even: 312. With a trial amplitude of 0 the buffer
// ends after the first pulse, at 32 samples.
std::vector<float> CRefrProtocol::MakePulseBuffer(double rateHz, float preAmp, float preDur, float preDelay,
                                                  float trialAmp, float trialDur, float trialDelay)
{
    const auto samples = [rateHz](float ms) { return numerics::RoundToInt(double(ms) * rateHz / 1000.0); };
    const int preStart = samples(preDelay), preLen = samples(preDur);
    const int trialStart = samples(trialDelay), trialLen = samples(trialDur);
    // The extra sample makes the output end at 0 after the last pulse.
    int n = trialAmp == 0.0f ? preStart + preLen + 1 : std::max(preStart + preLen, trialStart + trialLen) + 1;
    n = std::max(n, 1);
    if (n % 2) ++n;
    std::vector<float> out(std::size_t(n), 0.0f);
    // A pulse is cut to the buffer: a delay stepped below 0 writes nothing before its start.
    const auto add = [&out, n](int start, int len, float amp) {
        // Overlapping pulses add up: 3 and 1 give 4 where they coincide.
        for (int i = std::max(start, 0); i < std::min(start + len, n); ++i) out[std::size_t(i)] += amp;
    };
    add(preStart, preLen, preAmp);
    if (trialAmp != 0.0f) add(trialStart, trialLen, trialAmp);
    return out;
}

// An empty window (n = 0) gives 0, which is one way TestSweepLocked comes to divide by 0.
float CRefrProtocol::SumAbsDiff(const float* a, const float* b, int n)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += std::fabs(a[i] - b[i]);
    return sum;
}

std::string CRefrProtocol::CountText(int n)
{
    return StrFormat("count: %d", n);
}

// ---------------------------------------------------------------------------------------------------
// Wiring and state

CRefrProtocol::CRefrProtocol(CAcqDoc& doc, CDTThread& board) : m_Doc(doc), m_Board(board)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    LoadSettingsLocked();
    // Amplitude and delay have their initial values from the start, so a snapshot taken before any
    // run shows them.
    m_fCurAmp = m_Set.m_fAmpInit;
    m_fCurDelay = m_Set.m_fDelayInit;
    m_fMonStart = m_Set.m_fMonStart;
    m_fMonEnd = m_Set.m_fMonEnd;
}

CRefrProtocol::~CRefrProtocol()
{
    // The board is stopped (every notice before the stop handled) and keeps no handler into a
    // protocol that is gone.
    m_Board.Request(CDTThread::kStop, 0);
    m_Board.GetHost().SetSweepHandler({});
}

void CRefrProtocol::SetNotice(NoticeFn fn)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Notice = std::move(fn);
}

void CRefrProtocol::SetBoardConfigure(std::function<bool()> fn)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Configure = std::move(fn);
}

// The handler captures this, which is why the destructor has to remove it. It is the way finished
// sweeps get to ProcessSweep.
void CRefrProtocol::Attach()
{
    CDTHost& host = m_Board.GetHost();
    host.SetDocument(&m_Doc);
    host.SetSweepHandler([this](unsigned count, const std::int16_t* samples) { return ProcessSweep(count, samples); });
}

// Call with the lock held. Copies the document's settings so that a run keeps the same values
// while the document is edited; a change takes effect at the next Try or StartAuto. Fire refreshes
// just the clock and the channel count.
void CRefrProtocol::LoadSettingsLocked()
{
    const CAcqDoc& d = m_Doc;
    cSettings& s = m_Set;
    s.m_fPreAmp = d.m_fPrePulseAmp;
    s.m_fPreDur = d.m_fPrePulseDur;
    s.m_fPreDelay = d.m_fPrePulseDelay;
    s.m_fTrialDur = d.m_fTrialDur;
    s.m_fAmpInit = d.m_fTrialAmpInit;
    s.m_fAmpMax = d.m_fTrialAmpMax;
    s.m_fAmpStep = d.m_fTrialAmpStep;
    s.m_fDelayMin = d.m_fTrialDelayMin;
    s.m_fDelayInit = d.m_fTrialDelayInit;
    s.m_fDelayStep = d.m_fTrialDelayStep;
    s.m_fRate = d.m_fTrialRate;
    s.m_fRate2 = d.m_fTrialRate2;
    s.m_nReps = d.m_nThresholdReps;
    s.m_fSweepDur = d.m_fSweepDur;
    s.m_bAutoIncrement = d.m_bAutoIncrement;
    s.m_fThreshold = d.m_fDeltaThreshold;
    s.m_fMonStart = d.m_fMonitorStart;
    s.m_fMonEnd = d.m_fMonitorEnd;
    s.m_nMonTrace = d.m_nMonitorTrace;
    s.m_SpikeColour = d.m_SpikeColour;
    // Samples per ms, the inverse of the interval: 0.05 ms gives 20. An interval of 0 or less
    // gives 0.
    s.m_dKHz = d.GetSampleInterval() > 0.0 ? 1.0 / d.GetSampleInterval() : 0.0;
    s.m_nChans = std::clamp(d.GetNumChanOn(), 1, kAcqChanSlots);
    s.m_bSigned = d.m_eADCEncoding == 1;
    m_bAuto = d.m_eInterface == eIfDTRefrAuto;
}

// Call with the lock held. Each snapshot takes the next sequence number under the lock, so a
// receiver can order notices even if two threads deliver them the other way round.
cRefrNotice CRefrProtocol::SnapshotLocked()
{
    cRefrNotice n;
    n.m_nState = m_nState;
    n.m_nSweeps = int(m_Sweeps.size());
    n.m_nAccepted = int(m_AcceptedSweeps.size());
    n.m_strCount = CountText(m_bAuto ? n.m_nSweeps : n.m_nAccepted);
    n.m_fCurAmp = m_fCurAmp;
    n.m_fCurDelay = m_fCurDelay;
    n.m_nSpikesAtDelay = m_nSpikesAtDelay;
    n.m_nTotalSpikes = m_nTotalSpikes;
    n.m_fMonStart = m_fMonStart;
    n.m_fMonEnd = m_fMonEnd;
    n.m_bHasAcqData = n.m_nSweeps + n.m_nAccepted > 0;
    n.m_nSeq = ++m_nSeq;
    return n;
}

cRefrNotice CRefrProtocol::Snapshot() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // SnapshotLocked advances the sequence number, hence the cast in a const method.
    return const_cast<CRefrProtocol*>(this)->SnapshotLocked();
}

// The callback is copied under the lock and called without it, so it may use the getters, which
// take the same mutex. Callers must not hold the lock either.
void CRefrProtocol::Notify(const cRefrNotice& n) const
{
    NoticeFn fn;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        fn = m_Notice;
    }
    if (fn) fn(n);
}

// Reads the document directly and takes no lock, so it can be called with the lock held, as
// HasUnsavedSweeps does. m_bAuto is the copy made with the settings.
bool CRefrProtocol::IsAutoSearch() const
{
    return m_Doc.m_eInterface == eIfDTRefrAuto;
}

float CRefrProtocol::GetCurAmp() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_fCurAmp;
}

float CRefrProtocol::GetCurDelay() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_fCurDelay;
}

int CRefrProtocol::GetState() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_nState;
}

int CRefrProtocol::GetSpikesAtDelay() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_nSpikesAtDelay;
}

int CRefrProtocol::GetTotalSpikes() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_nTotalSpikes;
}

void CRefrProtocol::ResetSpikeCounts()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_nSpikesAtDelay = m_nTotalSpikes = 0;
}

void CRefrProtocol::ResetTrialAmp()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_fCurAmp = m_Doc.m_fTrialAmpInit;
    // The next Try then uses the initial amplitude itself and not one step above it.
    m_bFirstTry = 1;
}

void CRefrProtocol::ResetTrialDelay()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_fCurDelay = m_Doc.m_fTrialDelayInit;
}

float CRefrProtocol::GetMonStart() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_fMonStart;
}

float CRefrProtocol::GetMonEnd() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_fMonEnd;
}

std::vector<float> CRefrProtocol::GetReferenceWindow() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_RefWin;
}

// ---------------------------------------------------------------------------------------------------
// The sweeps

void CRefrProtocol::ClearSweeps()
{
    cRefrNotice n;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Sweeps.clear();
        // The accepted sweeps still count as data, so the flag goes down only when they are empty
        // too.
        m_Doc.m_bHasAcqData = !m_AcceptedSweeps.empty();
        n = SnapshotLocked();
    }
    n.m_bRedraw = true;
    Notify(n);
}

void CRefrProtocol::ClearAcceptedSweeps()
{
    cRefrNotice n;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_AcceptedSweeps.clear();
        m_Doc.m_bHasAcqData = !m_Sweeps.empty();
        n = SnapshotLocked();
    }
    n.m_bRedraw = true;
    Notify(n);
}

// Unlike the two single clears, this drops the reference window of the spike test as well.
void CRefrProtocol::ClearAll()
{
    cRefrNotice n;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Sweeps.clear();
        m_AcceptedSweeps.clear();
        m_RefWin.clear();
        m_Doc.m_bHasAcqData = false;
        n = SnapshotLocked();
    }
    n.m_bRedraw = true;
    Notify(n);
}

int CRefrProtocol::GetNumSweeps() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return int(m_Sweeps.size());
}

int CRefrProtocol::GetNumAcceptedSweeps() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return int(m_AcceptedSweeps.size());
}

int CRefrProtocol::GetSweepSamples() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_nSweepSamples;
}

// fn runs with the lock held, so it must not call a method that takes it, and the references it
// gets are not to be kept. Accepted sweeps come first, marked true.
void CRefrProtocol::VisitSweeps(const std::function<void(const cSweep&, bool)>& fn) const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    for (const cSweep& s : m_AcceptedSweeps) fn(s, true);
    for (const cSweep& s : m_Sweeps) fn(s, false);
}

bool CRefrProtocol::GetSweep(int k, cSweep& out) const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    if (k < 0 || k >= int(m_Sweeps.size())) return false;
    // A copy, so it stays valid when the board thread adds sweeps. With k out of range out is left
    // as it was.
    out = m_Sweeps[std::size_t(k)];
    return true;
}

// ---------------------------------------------------------------------------------------------------
// One stimulus

bool CRefrProtocol::PrepareStimulusLocked(double rateHz)
{
    const cSettings& s = m_Set;
    // Uses the current amplitude and delay, so it has to be called after they have been stepped
    // for the next sweep.
    return m_Board.GetHost().BuildWaveOutput(
        MakePulseBuffer(rateHz, s.m_fPreAmp, s.m_fPreDur, s.m_fPreDelay, m_fCurAmp, s.m_fTrialDur, m_fCurDelay));
}

// The order matters: the configure callback may change the clock, the sweep's length follows from
// the interval, the buffer is sized by that length, and only then are the converters configured
// and the stimulus built. Any refusal before the start returns false.
bool CRefrProtocol::Fire()
{
    CDTHost& host = m_Board.GetHost();
    if (host.IsADCRunning()) return false;
    std::function<bool()> configure;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        // Copied so that it is called without the lock and may itself use this protocol.
        configure = m_Configure;
    }
    if (configure && !configure()) return false;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        // The clock may have moved the interval: the sweep's length follows it.
        m_Set.m_dKHz = m_Doc.GetSampleInterval() > 0.0 ? 1.0 / m_Doc.GetSampleInterval() : 0.0;
        m_Set.m_nChans = std::clamp(m_Doc.GetNumChanOn(), 1, kAcqChanSlots);
        m_nSweepSamples = SweepSamples(m_Doc.GetSampleInterval(), m_Set.m_fSweepDur);
        if (!host.SetADCBufferSize(SweepBufferSamples(m_nSweepSamples, m_Set.m_nChans))) return false;
    }
    host.SetPulseOnStart(m_Doc.m_bDigOutTrigger != 0);
    if (!host.ConfigureADC()) return false;
    // Read after ConfigureADC. The D/A is asked for this same rate at which the pulses are laid
    // out, so their durations in ms hold.
    double rate = m_Doc.GetSampleRateHz();
    host.SetDACFrequency(rate);
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        PrepareStimulusLocked(rate);
    }
    host.SetStreaming(false);
    m_Board.Request(CDTThread::kStart, 1);
    // A refused or failed start has been reported; the caller puts the state back.
    return !host.LastStartFailed();
}

// One manual sweep. A true result means it was started; the sweep itself arrives later in
// ProcessSweep, which sets the state back to idle.
bool CRefrProtocol::Try()
{
    if (m_Board.GetHost().IsADCRunning()) return false;
    cRefrNotice n;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (m_nState != eAcqIdle) return false;
        LoadSettingsLocked();
        // With an initial amplitude of 1.0 and a step of 0.5, successive tries use 1.0, 1.5 and
        // 2.0. Without auto increment the amplitude stays as it is.
        if (m_bFirstTry)
            m_bFirstTry = 0;
        else if (m_Set.m_bAutoIncrement)
            m_fCurAmp += m_Set.m_fAmpStep;
        // The state is set before firing because the sweep arrives on the board thread, and
        // ProcessSweep drops a sweep that finds the state idle.
        m_nState = eAcqRecording;
        n = SnapshotLocked();
    }
    Notify(n);
    if (Fire()) return true;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_nState = eAcqIdle;
        n = SnapshotLocked();
    }
    Notify(n);
    return false;
}

// Keeps the last sweep, taken as the threshold at this delay, drops the other tries and prepares
// the next delay. Refused while a sweep is awaited or when there is none.
bool CRefrProtocol::Accept()
{
    cRefrNotice n;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (m_Sweeps.empty() || m_nState != eAcqIdle) return false;
        m_fCurAmp = m_Doc.m_fTrialAmpInit;
        m_bFirstTry = 1;
        // The step is signed: with -1 a delay of 15 ms becomes 14 ms.
        if (m_Doc.m_bAutoIncrement) m_fCurDelay += m_Doc.m_fTrialDelayStep;
        // Copied before m_Sweeps is cleared below.
        cSweep kept = m_Sweeps.back();
        kept.m_Colour = kRefrAcceptedColour;
        m_AcceptedSweeps.push_back(std::move(kept));
        m_bAcceptedUnsaved = true;
        m_Sweeps.clear();
        m_Doc.m_bHasAcqData = true;
        n = SnapshotLocked();
    }
    n.m_bRedraw = true;
    Notify(n);
    return true;
}

int CRefrProtocol::TimerPeriodMs() const
{
    const float rate = m_Doc.m_fTrialRate;
    // The rate is in sweeps per second: 0.5 gives 2000 ms. A rate of 0 or less gives 1000 ms, and
    // a very high one still leaves 1 ms.
    return rate > 0.0f ? std::max(numerics::RoundFloatToInt(1000.0f / rate), 1) : 1000;
}

// Sets up the first delay and fires its first sweep. From then on ProcessSweep and OnTimerTick
// take turns: the first tests a sweep and builds the next stimulus, the second starts it.
bool CRefrProtocol::StartAuto(double displayedEndMs)
{
    cRefrNotice n;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (m_nState != eAcqIdle) return false;
        LoadSettingsLocked();
        m_Sweeps.clear();
        m_Doc.m_bHasAcqData = !m_AcceptedSweeps.empty();
        m_nTotalSpikes = m_nSpikesAtDelay = 0;
        n = SnapshotLocked();
    }
    n.m_bRedraw = true;
    Notify(n);
    const float rate = std::max(m_Set.m_fRate, m_Set.m_fRate2);
    // The faster of the two rates has to leave 5 ms after the displayed end. At 20 per second the
    // period is 50 ms: an end at 40 ms passes, one at 46 ms does not.
    if (!(rate > 0.0f) || displayedEndMs + 5.0 > 1000.0 / double(rate)) {
        Host().MessageBox("The sweep duration is too long for the search rate.", MB_ICONSTOP);
        return false;
    }
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_fMonStart = m_Set.m_fMonStart;
        m_fMonEnd = m_Set.m_fMonEnd;
        // The window in samples: 15 to 20 ms at 20 per ms starts at 300 and is 100 long, the end
        // sample not included.
        m_nWinStart = numerics::RoundToInt(double(m_Set.m_fMonStart) * m_Set.m_dKHz);
        m_nWinLen = numerics::RoundToInt(double(m_Set.m_fMonEnd) * m_Set.m_dKHz) - m_nWinStart;
        m_bSearching = true;
        m_RefWin.clear();
        m_fRefSumDiff = 0.0f;
        m_fCurAmp = m_Set.m_fAmpInit;
        m_fCurDelay = m_Set.m_fDelayInit;
        m_nSweepsAtDelay = 0;
        // Set before Fire so that the first sweep is tested as part of a run and not taken for a
        // manual try.
        m_bRunning = true;
        // The first stimulus is started by Fire itself; a tick must not start it a second time.
        m_bStimulusReady = false;
        m_nState = eAcqEpisode;
        n = SnapshotLocked();
    }
    Notify(n);
    if (Fire()) return true;
    // Nothing was fired: the run ends at once, and the window is told so.
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        EndRunLocked();
        n = SnapshotLocked();
    }
    n.m_bRunEnded = true;
    n.m_bRedraw = true;
    Notify(n);
    return false;
}

// Call with the lock held. The window goes back to its set position, since StepDelayLocked has
// moved it during the run.
void CRefrProtocol::EndRunLocked()
{
    m_bRunning = false;
    m_bStimulusReady = false;
    m_fMonStart = m_Set.m_fMonStart;
    m_fMonEnd = m_Set.m_fMonEnd;
    m_nState = eAcqIdle;
}

void CRefrProtocol::StopAuto()
{
    cRefrNotice n;
    {
        // The lock is released before the stop is requested, because ProcessSweep on the board
        // thread needs it to finish.
        std::lock_guard<std::mutex> hold(m_Lock);
        EndRunLocked();
        n = SnapshotLocked();
    }
    // A sweep still on its way finds the run ended and is dropped.
    m_Board.Request(CDTThread::kStop, 0);
    n.m_bRunEnded = true;
    n.m_bRedraw = true;
    Notify(n);
}

// Paces the run. A tick does nothing until the last sweep has been tested, so a sweep that comes
// late costs a tick and does not get a second start on top of it.
void CRefrProtocol::OnTimerTick()
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (!m_bRunning || !m_bStimulusReady) return;
        // Cleared before the start: the sweep may be processed on the board thread before this
        // thread goes on, and clearing the flag afterwards would wipe out the one set for the next
        // stimulus.
        m_bStimulusReady = false;
    }
    // The stimulus waits on the board; its sweep cannot come before this start.
    m_Board.Request(CDTThread::kStart, 1);
    if (!m_Board.GetHost().LastStartFailed()) return;
    // Not started (reported): the next tick tries the same stimulus again.
    std::lock_guard<std::mutex> hold(m_Lock);
    // The run may have been stopped in the meantime; then the flag stays down.
    if (m_bRunning) m_bStimulusReady = true;
}

// ---------------------------------------------------------------------------------------------------
// A finished sweep (board thread)

int CRefrProtocol::ProcessSweep(unsigned count, const std::int16_t* samples)
{
    cRefrNotice n;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        // A sweep nobody waits for (a run stopped while it was acquired) is dropped.
        if (m_nState == eAcqIdle) return 1;
        const cSettings& s = m_Set;
        const int chans = s.m_nChans;
        // Samples of all channels together: 801 for each of 2 channels need 1602. The buffer may
        // hold one more because of its even size.
        const std::uint64_t need = std::uint64_t(std::max(m_nSweepSamples, 0)) * std::uint64_t(chans);
        if (count == 0 || !samples || count < need || m_nSweepSamples <= 0) {
            // No record. A manual try ends; an auto run fires the same stimulus at the next tick.
            if (m_bRunning)
                m_bStimulusReady = true;
            else
                m_nState = eAcqIdle;
            n = SnapshotLocked();
            n.m_bSweepFailed = true;
        } else {
            cSweep sweep;
            sweep.m_Time = std::int64_t(std::time(nullptr));
            sweep.m_Colour = kRefrNewSweepColour;
            // Stored before the test steps the amplitude, so it is the one this sweep was
            // stimulated with.
            sweep.m_fTrialAmp = m_fCurAmp;
            for (int k = 0; k < chans; ++k) {
                std::vector<float>& out = sweep.m_pChan[std::size_t(k)];
                out.resize(std::size_t(m_nSweepSamples));
                for (int i = 0; i < m_nSweepSamples; ++i) {
                    // Samples are interleaved by channel: with 2 channels, sample 3 of channel 1
                    // is at 3 x 2 + 1 = 7.
                    const std::int16_t w = samples[std::size_t(i) * std::size_t(chans) + std::size_t(k)];
                    // The same 16 bits mean different codes: 0x8000 is -32768 signed and 32768
                    // unsigned.
                    const std::int64_t code = s.m_bSigned ? std::int64_t(w) : std::int64_t(std::uint16_t(w));
                    out[std::size_t(i)] = m_Doc.CodeToChanVolts(code, k) * 1000.0f;
                }
            }
            // Added before the test, which works on the last sweep of the list and the one before
            // it.
            m_Sweeps.push_back(std::move(sweep));
            m_bSweepsUnsaved = true;
            if (!m_bRunning) {
                m_nState = eAcqIdle;
                n = SnapshotLocked();
            } else {
                TestSweepLocked(n);
            }
            n.m_bRedraw = true;
        }
    }
    Notify(n);
    return 1;
}

// Call with the lock held. Begins the search anew at the next delay and returns false when that
// delay is below the minimum; the minimum itself is still tested. The spike count of the delay
// restarts, the total does not.
bool CRefrProtocol::StepDelayLocked()
{
    const cSettings& s = m_Set;
    m_fCurDelay += s.m_fDelayStep;
    if (m_fCurDelay < s.m_fDelayMin) return false;
    m_nSpikesAtDelay = 0;
    m_bSearching = true;
    m_fCurAmp = s.m_fAmpInit;
    m_nSweepsAtDelay = 0;
    // The window keeps its distance from the trial pulse: a step of -1 ms at 20 samples per ms
    // moves its start from 300 to 280.
    m_nWinStart += numerics::RoundToInt(double(s.m_fDelayStep) * s.m_dKHz);
    m_fMonStart += s.m_fDelayStep;
    m_fMonEnd += s.m_fDelayStep;
    return true;
}

// With the default settings: two sweeps at 1.0 differ by 10, the reference. At 1.5 the difference
// is 12, ratio 1.2, no spike; 12 becomes the reference. At 2.0 it is 60, ratio 5, a spike, so the
// amplitude goes back to 1.5. There 11 / 12 is below 4, and with one spike required the next delay
// follows.
void CRefrProtocol::TestSweepLocked(cRefrNotice& notice)
{
    const cSettings& s = m_Set;
    ++m_nSweepsAtDelay;
    cSweep& sweep = m_Sweeps.back();
    // The window is kept inside the sweep and the monitored trace among the recorded ones.
    const int trace = std::clamp(s.m_nMonTrace, 0, s.m_nChans - 1);
    const int start = std::clamp(m_nWinStart, 0, m_nSweepSamples);
    // What is cut off in front is taken from the length too: a start of -20 with length 100
    // becomes samples 0 to 79.
    const int len = std::clamp(m_nWinLen - (start - m_nWinStart), 0, m_nSweepSamples - start);
    const std::vector<float>& chan = sweep.m_pChan[std::size_t(trace)];
    const float* w = chan.data() + start;
    bool tested = false;
    float delta = 0.0f;
    bool stepDelay = false;
    // The first sweep at a delay is just recorded and leaves the amplitude alone, so the second
    // has the same stimulus and their difference measures the noise.
    if (m_nSweepsAtDelay == 2) {
        const cSweep& prev = m_Sweeps[m_Sweeps.size() - 2];
        const float* r = prev.m_pChan[std::size_t(trace)].data() + start;
        m_fRefSumDiff = SumAbsDiff(w, r, len);
        m_RefWin.assign(w, w + len);
        m_fCurAmp += s.m_fAmpStep;
        stepDelay = m_fCurAmp > s.m_fAmpMax;
    } else if (m_nSweepsAtDelay > 2) {
        const int n = std::min(len, int(m_RefWin.size()));
        const float d = SumAbsDiff(w, m_RefWin.data(), n);
        // Float division: a reference of 0 gives infinity, or NaN if d is 0 too. The comparisons
        // below are written with both in mind.
        const float e = d / m_fRefSumDiff;
        sweep.m_fDelta = e;
        tested = true;
        delta = e;
        if (m_bSearching) {
            if (e < s.m_fThreshold) {
                m_fCurAmp += s.m_fAmpStep;
                if (m_fCurAmp > s.m_fAmpMax) {
                    stepDelay = true;
                } else {
                    // The reference moves along, so on the way up a sweep is compared with the one
                    // just before it.
                    m_RefWin.assign(w, w + len);
                    m_fRefSumDiff = d;
                }
            } else {
                // A ratio at the threshold, an infinite one and 0/0 are spikes here.
                sweep.m_Colour = s.m_SpikeColour;
                // The reference window is left as it is, so the sweeps on the way down are
                // compared with the last one that had no spike.
                m_fCurAmp -= s.m_fAmpStep;
                m_bSearching = false;
                // Counts spikes found on the way up; those that persist on the way down are not
                // added.
                ++m_nSpikesAtDelay;
                ++m_nTotalSpikes;
            }
        } else if (e > s.m_fThreshold) {
            sweep.m_Colour = kRefrStillSpikeColour;
            m_fCurAmp -= s.m_fAmpStep;
            // Still a spike at the initial amplitude: there is nothing lower to try, so this delay
            // is finished.
            stepDelay = m_fCurAmp < s.m_fAmpInit;
        } else if (m_nSpikesAtDelay >= s.m_nReps) {
            // Dropped below the threshold (0/0 included) with enough spikes at this delay.
            stepDelay = true;
        } else {
            // More spikes are wanted at this delay: the search turns upwards again with this sweep
            // as the new reference.
            m_RefWin.assign(w, w + len);
            m_fRefSumDiff = d;
            m_fCurAmp += s.m_fAmpStep;
            m_bSearching = true;
        }
    }
    // The amplitude and delay shown are those of the sweep just taken.
    const float shownAmp = sweep.m_fTrialAmp, shownDelay = m_fCurDelay;
    bool ended = false;
    if (stepDelay && !StepDelayLocked()) {
        EndRunLocked();
        // Called on the host directly because this already runs on the board thread.
        m_Board.GetHost().Stop();
        ended = true;
    }
    if (!ended) {
        PrepareStimulusLocked(m_Board.GetHost().m_dDACRate);
        m_nState = eAcqWaitNext;
        // The stimulus is built and the flag raised under one lock, so a tick that sees the flag
        // finds the new stimulus in place.
        m_bStimulusReady = true;
    }
    // The assignment replaces the whole notice, so the fields particular to this sweep are set
    // after it.
    notice = SnapshotLocked();
    notice.m_fCurAmp = shownAmp;
    notice.m_fCurDelay = shownDelay;
    notice.m_bTested = tested;
    notice.m_bRunSweep = true;
    notice.m_fDelta = delta;
    notice.m_bRunEnded = ended;
}
