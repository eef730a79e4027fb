#pragma once
// CDTHost: the connection to one acquisition board through its library (IDTBoardLib): the board,
// its A/D, D/A and digital-output subsystems, the A/D buffers and what the board can do. The board
// thread (CDTThread) runs the set-up and the library's notifications; in streaming mode each filled
// A/D buffer is copied into the recording's storage ring and then its display ring and announced
// with kDataReady; in sweep mode each buffer is one sweep handed to the sweep handler.
//
// Safety: the library's buffer queues are touched under m_csBuffers, whichever thread asks (the
// window's thread configures and builds outputs, the board thread handles notifications); every
// stop, abort and failed start puts the outputs back to their resting level (the channel's DC
// level, 0 V without a recording); an overrun is reported once and cleared by the next start.
// Messages raised on the board thread wait in a queue for the window's thread (TakeReports).
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/AcqMessages.h"
#include "acquisition/dt/DTBoardLib.h"

class CAcqDoc;
class CDataDoc;
class SampleRingBuffer;

class CDTHost {
public:
    static constexpr unsigned kADCBuffers = 20;
    static constexpr unsigned kOutputBufferSamples = 10000;

    CDTHost() = default;
    ~CDTHost();
    CDTHost(const CDTHost&) = delete;
    CDTHost& operator=(const CDTHost&) = delete;

    // ---- Choosing and opening a board ----
    using BoardChooser = std::function<std::optional<std::string>(const std::vector<std::string>& names)>;
    // Lists the boards of libs (in order) and lets choose pick one; false when there is none (after
    // noBoards is called) or the choice was cancelled.
    bool SelectBoard(const std::vector<IDTBoardLib*>& libs, const BoardChooser& choose,
                     const std::function<void()>& noBoards = {});
    // Uses this library and board name without asking.
    void SetBoard(IDTBoardLib* lib, const std::string& name)
    {
        m_pLib = lib;
        m_strBoardName = name;
    }
    bool InitBoard();

    // ---- Set-up ----
    bool SetADCFrequency(double& hz);
    bool SetDACFrequency(double& hz);
    bool SetADCBufferSize(unsigned samples);
    bool SetADCChannelList(unsigned count, const unsigned* channels, const double* gains);
    bool SetADCTrigger(bool external);
    bool SetDACTrigger(bool external);
    void SetInputMode(bool differential);
    bool IsDifferential() const;
    unsigned GetNumInputChannels() const;
    unsigned IsADCRunning() const;
    unsigned IsDACRunning() const;
    bool ConfigureADC();
    bool ConfigureDAC();

    // ---- Running (on the board thread) ----
    void StartADC();
    void StartADCandDAC();
    // Whether the last StartADCandDAC was refused or failed (read after its request was answered).
    bool LastStartFailed() const { return m_bStartFailed.load(); }
    void Stop();
    void PulseDigitalOut();
    // The recording that receives the blocks: rings (display may be null), the poster and the
    // document whose output converter and DC levels the outputs use (may be null).
    void SetRecording(SampleRingBuffer* storage, SampleRingBuffer* display, AcqPostFn post);
    void SetDocument(CAcqDoc* doc) { m_pDoc = doc; }
    // The sweep handler of sweep mode (count 0 and null: the sweep failed).
    void SetSweepHandler(std::function<int(unsigned, const std::int16_t*)> handler) { m_Sweep = std::move(handler); }
    bool TakeDisplayResync() { return m_bDisplayResync.exchange(false); }
    bool IsOverrun() const { return m_bOverrun.load(); }

    // ---- Notifications (board thread) ----
    void OnNotice(int notice, DTHandle subsystem);
    void OnBufferDone(DTHandle subsystem);
    void OnQueueDone();
    void OnOverrun();
    void OnUnderrun();
    // Where the library's notifications go (the board thread's queue); set before InitBoard.
    void SetNoticeSink(DTNotifyFn sink) { m_NoticeSink = std::move(sink); }
    // The thread whose messages are queued instead of shown.
    void SetBoardThread(std::thread::id id) { m_BoardThread = id; }
    // Messages raised on the board thread, in order, with their icons.
    std::vector<std::pair<std::string, unsigned>> TakeReports();

    // ---- Output buffers ----
    bool BuildPulseOutput();
    bool BuildWaveOutput(const std::vector<float>& volts);
    // The source document's traces played one per output (trace 1 on output 1, and so on up to the
    // board's outputs), their values taken as millivolts: the whole of it, or the span its first
    // view shows when the recording document asks for the visible data only.
    bool BuildFileOutput(CDataDoc& source);
    void FreeOutputBuffers();
    // An output stored in an archive (u32 sample count, then that many 16-bit codes, n channels
    // interleaved) queued as one buffer on outputs 1 to n; false after a message. The count is
    // checked against what the archive holds.
    bool LoadOutputBuffer(class CArchive& ar, int n);
    // The first queued output buffer's codes and valid count (null, valid 0, when there is none or
    // after a message); the queue stays as it was.
    const std::uint16_t* PeekOutputBuffer(unsigned& valid);
    float GetOutputValue(const std::vector<std::unique_ptr<class COutputPulse>>& copies, int ch, int s) const;
    // Puts every output at its resting level: the document's DC level, 0 V without a document.
    void SetOutputsToRest();

    // A trace line (dropped on the board thread).
    void Trace(const std::string& text) const;

    // ---- Library status ----
    // True (after the message) when status is a failure.
    bool CheckDTError(int status, int site);

    // ---- Accessors ----
    std::string GetBoardName() const { return m_strBoardName; }
    IDTBoardLib* GetLib() const { return m_pLib; }
    unsigned GetADCBufferBytes() const { return m_nADCBufferSamples * unsigned(m_nADCSampleBytes); }
    bool HasDAC() const { return m_nDACChannels > 0; }
    bool HasProgrammableGain() const { return m_Gains.size() > 1; }
    unsigned GetMaxInputChannels() const { return std::max(m_nMaxSEChannels, m_nMaxDIChannels); }
    bool CanTriggerADC() const { return m_bADCExtTrigCap || m_bADCAltTrigCap; }
    bool CanTriggerDAC() const { return m_bDACExtTrigCap || m_bDACAltTrigCap; }
    bool CanDigitalTrigger() const { return m_bDigitalOut && CanTriggerDAC(); }
    void SetPulseOnStart(bool on) { m_bPulseOnStart = on; }
    void SetStreaming(bool on) { m_bStreaming = on; }
    unsigned GetDACBufferCount() const { return m_nDACBuffers; }

    int m_nADCEncoding = 0, m_nDACEncoding = 0;
    int m_nADCEncodingIndex = 2, m_nDACEncodingIndex = 2;
    unsigned m_nADCResolution = 0;
    int m_nADCSampleBytes = 2;
    double m_dADCMaxRate = 0.0, m_dADCMinRate = 0.0;
    double m_dADCMaxVolts = 0.0, m_dADCMinVolts = 0.0;
    bool m_bADCExtTrigCap = false, m_bADCAltTrigCap = false;
    bool m_bADCGainCap = false;
    int m_nChanListKind = 0;
    std::vector<double> m_Gains;
    unsigned m_nMaxSEChannels = 0, m_nMaxDIChannels = 0;
    unsigned m_nDACChannels = 0;
    double m_dDACMaxRate = 0.0, m_dDACMinRate = 0.0, m_dDACMaxVolts = 0.0, m_dDACMinVolts = 0.0;
    unsigned m_nDACResolution = 0;
    bool m_bDACExtTrigCap = false, m_bDACAltTrigCap = false;
    double m_dDACRate = 0.0;
    bool m_bStreaming = true;
    bool m_bSimultaneousSH = false;
    bool m_bSimultaneousStart = false;
    bool m_bDigitalOut = false;
    unsigned m_nADCBufferSamples = 0;
    bool m_bPulseOnStart = false;
    int m_bDACTrigExternal = 0;

private:
    bool HasCapability(DTHandle ss, int code);
    unsigned GetCapability(DTHandle ss, int code);
    double GetCapabilityFloat(DTHandle ss, int code);
    void Report(const std::string& text, unsigned icon);
    bool SetFrequency(DTHandle ss, double minHz, double maxHz, double& hz);
    bool SetTrigger(DTHandle ss, bool external, bool ext, bool alt);
    // Takes every done buffer and puts it back on the ready queue.
    bool RequeueAll(DTHandle ss);
    // Queues total interleaved samples of n channels, sample (frame, ch) from value.
    bool QueueOutput(std::uint64_t total, int n, const std::function<int(std::uint64_t, int)>& code, bool askEvery500);
    bool SetDACChannelList(int n);
    // A new output buffer of samples 16-bit codes and its data (0 after the message); queued on the
    // D/A with its valid count (freed after the message when that fails). Under m_csBuffers.
    DTHandle NewOutputBuffer(unsigned samples, std::uint16_t*& data);
    bool QueueOutputBuffer(DTHandle b, unsigned valid);

    IDTBoardLib* m_pLib = nullptr;
    std::string m_strBoardName;
    DTHandle m_hBoard = 0, m_ADC = 0, m_DAC = 0, m_DOUT = 0;
    CAcqDoc* m_pDoc = nullptr;
    std::mutex m_csBuffers;
    SampleRingBuffer* m_pStorageRing = nullptr;
    SampleRingBuffer* m_pDisplayRing = nullptr;
    AcqPostFn m_Post;
    std::function<int(unsigned, const std::int16_t*)> m_Sweep;
    std::atomic<bool> m_bOverrun{false};
    std::atomic<bool> m_bDisplayResync{false};
    std::atomic<bool> m_bStartFailed{false};
    DTNotifyFn m_NoticeSink;
    std::atomic<std::thread::id> m_BoardThread{};
    std::mutex m_ReportLock;
    std::vector<std::pair<std::string, unsigned>> m_Reports;
    unsigned m_nDACBuffers = 0;
};
