#pragma once
// CAcqDoc: the document of every recording window and of a recording file (".skmr-rec") opened from
// disk (file-type code 16). Its traces are the enabled channel slots of the recording set-up, in slot
// order; beside the trace model it holds the set-up (interface, 16 channel slots, sweep mode and time
// limit, converters, save settings).
//
// A recording document owns its temporary raw file: created once, exclusively, in the user's private
// folder for recordings in progress (TempFolder), and kept open by its descriptor for the document's
// life; each recording truncates and rewrites it, the storage thread appends to it, and it is
// removed with the document. A file opened from disk is the document's data file instead. The lock
// m_csFile guards every seek, read and write of either while the storage thread may write.
//
// Files: reading (AcqDocRead.cpp), writing, saving and appending (AcqDocSave.cpp); the layout is in
// acquisition/AcqFileHeader.h and the trailers in AcqDocSave.cpp.
#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "acquisition/AcqFileHeader.h"
#include "acquisition/AcqStorage.h"
#include "acquisition/stimulus/OutputPulse.h"
#include "app/FileTypes.h"
#include "formats/ReaderDialogs.h"
#include "formats/ReaderDoc.h"

class CAcqDoc;
class CRefrProtocol;

// The overwrite warning: the existing files that the next automatic saves would overwrite, one name
// per line ("\r\n"). Shown only when the list is not empty; the answer changes nothing.
struct cAcqOverwriteWarning {
    std::string m_strFiles;
};

// The file-comment dialog of a save: the comment the user typed (kept whatever button closed it).
struct cAcqFileCommentRequest {
    std::string m_strComment;
    std::string m_strTitle = "File comment";
    bool m_bReadOnly = false;   // shown only (the notes of a configuration being loaded)
};

// The details of a sound-card recording (File > Info, and on opening one): a WAV file's details with
// the time the recording started. Asked on its own, so that the recording windows answer it.
struct cRecMicDetails : cWavDetails {
    using UiRequest = cRecMicDetails;
    std::string m_strTimeStamp;   // local time, "%a %b %d %H:%M:%S %Y"
};

// Commands of the save: the displayed part, or all of the recording.
constexpr int kSaveVisibleCommand = 33566;
constexpr int kSaveAllCommand = 33565;

class CAcqDoc : public CReaderDoc {
public:
    static constexpr int kSlots = kAcqChanSlots;
    static constexpr int kArduinoRates = 12;
    static const std::array<double, kArduinoRates> kArduinoIntervals;   // ms: 1000 ... 0.2

    CAcqDoc();
    ~CAcqDoc() override;

    const char* GetRuntimeClassName() const override { return "CAcqDoc"; }
    int GetFileType() const override { return kFileTypeAcq; }
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;
    // A recording file from disk: File > Save writes a side-car header (the raw file does not hold
    // the settings one keeps). A recording window: File > Save saves the recording as the bar's
    // "Save all" does, while nothing records and something was recorded; so does the question on
    // closing it unsaved.
    bool CanFileSave() const override;
    bool OnFileSave() override;
    // A recording window's document (it has its temporary file).
    bool IsRecordingWindowDoc() const { return m_TempFile.IsOpen(); }
    // Recorded frames (what Save and Save Data save; an armed recording stopped before its trigger
    // has none).
    bool HasFramesToSave() const { return !HasNoData() && GetNumSamples(0) > 0; }
    // Recorded frames that no save holds yet (asked about before they are cleared).
    bool HoldsUnsavedData() const { return HasFramesToSave() && IsModified(); }
    // Closing a recording window asks only about frames (or refractory sweeps) that no save holds, and
    // offers to save them; a recording file from disk asks as any document does.
    bool SaveModified() override;

    // The folder for recordings in progress: "skelmora-<uid>" in the system's temporary folder, made
    // with access for the user only. Empty, with the reason in *why, when it cannot be made or is not
    // private (another owner, other users' access, a symbolic link).
    static std::string TempFolder(std::string* why = nullptr);

    // ---- The temporary raw file ----
    const std::string& GetTempFilePath() const { return m_strTempFile; }
    bool HasTempFile() const { return m_TempFile.IsOpen(); }
    // The file the samples are read from and written to: the temporary file of a recording window,
    // the data file of a recording file from disk.
    CFile& RecordingFile();
    cAcqStorageTarget GetStorageTarget();
    std::mutex m_csFile;

    // ---- Channel slots and traces ----
    int GetNumChanOn() const;
    int GetChanOfTrace(int i) const;
    void TracesToChannels();
    void ChannelsToTraces();
    static std::string GetInterfaceName(int kind);
    // Sets the number of traces (the cache follows on its next refill).
    void SetNumTracesAcq(int n) { SetNumTraces(n); }

    // ---- Converters (codes to volts and back) ----
    void SetADCConverter(double max, double min, int bits, int encoding, int boardChans, int inputMode);
    void SetDACConverter(double max, double min, int bits, int encoding, int boardChans);
    float ADCCodeToVolts(std::int64_t code) const;
    float CodeToChanVolts(std::int64_t code, int chan) const;
    int VoltsToDACCode(float volts) const;
    int CompactChannelGains();
    void SetTraceRangesFromADC();
    // Bytes of one sample as recorded: the sound card's 1 or 2, else what the converter needs.
    int RecordedBytesPerSample() const;
    int GetArduinoRateIndex() const;
    void SetArduinoRateIndex(int index);

    // ---- The recording file ----
    // Truncates the temporary file and writes the header with that count onto it; false after a
    // message when there is no temporary file or it cannot be written.
    bool StartRecordingFile(std::uint32_t initialCount);
    // The header of this set-up (kind, converter, channels, interval, gains) with count frames.
    cAcqFileHeader MakeHeader(std::uint32_t count) const;
    // Writes the header onto file at its position; sets m_nCountPos, m_nDataStart, m_nBytesPerFrame.
    void WriteAcqFileStart(CFile& file, std::uint32_t count);
    // Writes the board trailer (whole, or the displayed window moved to 0) and closes the archive.
    void WriteAcqFileEnd(CArchive& ar, bool windowed);
    // Saves a board or Arduino recording (command 33566: the displayed part); 0 when nothing was saved.
    int SaveRecording(int command);
    // Saves a sound-card recording (acquisition/sound/SoundSave.cpp): a recording file for the
    // recording extension, else a WAV file; chunks gets the sizes of the copied pieces. A whole
    // recording saved tells the views with kHintSoundSavedWhole: its window lets the recording go.
    int SaveSoundFile(int command, std::vector<std::uint32_t>* chunks = nullptr);
    static constexpr long kHintSoundSavedWhole = 2;
    // Each writes a new file beside path and puts it in path's place; false after a message, path
    // then as it was.
    bool SaveWholeRecording(const std::string& path);
    bool SaveVisibleRecording(const std::string& path);
    // Appends this recording to m_pAppendDoc's file; 0 when that document is gone, its set-up
    // differs or the file cannot be written (after a message).
    int AppendRecording();
    // The document later recordings are appended to (null: none), remembered with its path so that
    // a closed one is noticed without touching it.
    void SetAppendDoc(CAcqDoc* doc);
    // Whether the document recordings are appended to is still open (as the same document).
    bool IsAppendDocOpen() const;
    void ShowFromSample(int sample);
    // Writes a sound recording at path (a new file that replaces path when complete): the prefix,
    // the WAVE header and dataBytes of PCM data of file (a 44-byte WAVE header and its data), then
    // the sound trailer, whole or for the displayed window; asks for the comment. False after a
    // message.
    bool SaveSoundRecording(const std::string& path, CFile& file, bool windowed, std::uint32_t dataBytes);
    // Automatic names.
    int SetAutoSaveFileName();
    void WarnOverwriteAutoSave();
    std::string ListAutoSaveCollisions() const;

    // Adds an episode mark (start, start + 1, tag 1) to event channel 1, also while it is locked.
    void AddEpisodeEvent(int start, const std::string& label, float value, COLORREF colour = 0);
    // Removes the side-car header files of path (they describe the file a save replaced).
    static void RemoveSideCarHeaders(const std::string& path);
    // False after the overwrite message when path is a document open in the program: replacing its
    // file would leave its window showing a recording that is no longer there.
    static bool CanReplaceTarget(const std::string& path);

    // ---- Reading ----
    bool CheckFileVersion(std::uint16_t v) const;
    bool CheckRecordingVersion(std::uint16_t v) const;

    // ---- Set-up (public as the pages and views edit them) ----
    std::uint16_t m_wRecFileVersion = kRecFileVersion;
    std::uint16_t m_wRecFileVersionRead = 0;
    std::uint16_t m_nBytesPerSample = 2;
    int m_nSweepMode = 2;
    AcqInterface m_eInterface = eIfDTGeneral;
    std::int64_t m_RecStartTime = 0;   // seconds since 1970
    std::array<double, kSlots> m_dChanMax{}, m_dChanMin{};
    std::array<std::string, kSlots> m_strChanName, m_strChanLabel;
    std::array<COLORREF, kSlots> m_ChanColour{};
    double m_dRecordSecs = 60.0;
    std::array<int, kSlots> m_bChanOn{};
    int m_nComPort = 0;
    std::string m_strSerialDevice;   // the Arduino's serial device path (m_nComPort: its number)
    std::array<double, kSlots> m_dBoardChanGain{}, m_dChanGain{};
    // Input converter.
    float m_fADCMax = 10.0f, m_fADCMin = -10.0f, m_fADCSpan = 20.0f, m_fADCMid = 0.0f;
    int m_nADCBits = 16;
    std::int64_t m_nADCCodes = 65536;
    int m_eADCEncoding = 0;
    int m_nBoardADCChans = 16;
    int m_nAdcInputMode = -1;
    // Output converter.
    float m_fDACMax = 10.0f, m_fDACMin = -10.0f, m_fDACSpan = 20.0f, m_fDACMid = 0.0f;
    int m_nDACBits = 16;
    int m_nDACCodes = 65536;
    int m_eDACEncoding = 0;
    int m_nBoardDACChans = 2;
    int m_nArduinoRateIndex = 0;
    // Saving.
    int m_nSaveMode = 0;
    int m_bUsePresetName = 0;
    std::string m_strAutoSaveBase;
    int m_bAutoLoad = 1;
    int m_bShowLatestEpisode = 1;
    CAcqDoc* m_pAppendDoc = nullptr;
    std::string m_strAppendPath;
    int m_nAppendCount = 0;   // recordings saved into the current append series (general board)
    std::int64_t m_EpisodeTime = 0, m_FirstEpisodeTime = 0;
    int m_nTrigMode = 0;
    int m_nEpisodeInterval = 20;
    int m_nEpisodeCount = 5;
    int m_bAutoRearm = 0;
    int m_bDigOutTrigger = 0;   // a digital output line starts acquisition and stimulus together
    int m_bBoardDigOut = 0;     // the board can give that line
    std::string m_strDeviceName;

    // ---- Stimulus (the pulses of each output channel, owned here) ----
    static constexpr int kDACs = 2;
    std::array<std::vector<std::unique_ptr<COutputPulse>>, kDACs> m_arOutputPulses;
    std::array<float, kDACs> m_fDCLevel{};
    int m_nDACsInUse = 0;
    int m_nSequenceIndex = 0;
    int m_bSequencePaused = 1;
    double m_dOutputClockKHz = 10.0;
    int m_nTimeUnits = 0;    // of every pulse time: 0 ms, 1 s
    int m_nOutputType = 0;   // 0 simple train, 1 pulse sequences, 2 waveform from a document
    double m_dPreviewDuration = 100.0;
    std::string m_strOutputFile;   // the document played as a waveform (empty: the pulses)
    int m_bOutputVisibleOnly = 0;
    // Output samples per pulse time unit.
    double GetOutputSamplesPerUnit() const
    {
        return m_nTimeUnits == 1 ? m_dOutputClockKHz * 1000.0 : m_dOutputClockKHz;
    }
    void DeleteOutputPulses(int channel);
    void ClearPulseSequences();
    bool IsAnyPulseSequenced() const;
    // The longest pulse (delay + ramps + plateau + 1) at the current sequence index, in time units.
    float GetStimulusDuration() const;
    // ---- The refractory protocol (times in ms, amplitudes in output volts, rates in Hz) ----
    float m_fPrePulseAmp = 3.0f, m_fPrePulseDur = 0.5f, m_fPrePulseDelay = 1.0f;   // the conditioning pulse
    float m_fTrialDur = 0.5f;
    float m_fTrialAmpInit = 1.0f, m_fTrialAmpMax = 10.0f, m_fTrialAmpStep = 0.5f;          // maximum: auto search
    float m_fTrialDelayMin = 3.0f, m_fTrialDelayInit = 15.0f, m_fTrialDelayStep = -1.0f;   // minimum: auto search
    float m_fTrialRate = 1.0f, m_fTrialRate2 = 1.0f;   // stimuli per second of the auto search
    int m_nThresholdReps = 1;                          // spikes wanted at one delay before it steps
    float m_fSweepDur = 40.0f;
    int m_bAutoIncrement = 0;         // manual search: amplitude steps with each Try, delay with each Accept
    float m_fDeltaThreshold = 4.0f;   // the delta ratio that counts as a spike
    float m_fMonitorStart = 15.0f, m_fMonitorEnd = 20.0f;
    int m_nMonitorTrace = 0;   // among the recorded traces, from 0
    COLORREF m_SpikeColour = 0x0000FF;
    bool m_bHasAcqData = false;                 // the refractory window holds acquired sweeps
    CRefrProtocol* m_pRefrProtocol = nullptr;   // the refractory window's sweeps (set by its view)
    // The protocol's defaults, written each time a refractory window is made: the settings above,
    // time unit ms, one output in use, 0.05 ms sample interval, the maximum amplitude the D/A's.
    void SetRefractoryDefaults();

    // ---- The ADC-DAC configuration file (AcqConfigFile.cpp) ----
    static constexpr const char* kCfgMagic = "Skelmora ADC-DAC Configuration file";
    // The versions written; a file or section is read when its version lies in 1 .. these.
    int m_nCfgVersion = 2;
    int m_nCfgVersionDTGen = 3;
    int m_nCfgVersionRefr = 1;
    int m_nCfgVersionMic = 1;
    int m_nCfgVersionArd = 1;
    // A configuration file to load without asking (set by Record/Stimulate > Load from config).
    std::string m_strPendingConfig;
    // The protocol notes of the configuration loaded or saved last, offered again at the next save.
    std::string m_strProtocolNotes;
    // Asks for a file and the protocol notes and writes the set-up (the whole file or nothing).
    bool SaveAcqConfig();
    // Reads a configuration file (m_strPendingConfig, or one the user chooses) into the set-up; true
    // only when the whole file was read. A damaged file changes nothing.
    bool LoadAcqConfig();
    // The writing and reading themselves (notes: the protocol notes written).
    bool WriteAcqConfig(const std::string& path, const std::string& notes);
    bool ReadAcqConfig(const std::string& path);
    bool CheckCfgVersion(int v) const;
    // A missing auto-save folder moves the base name to the Desktop.
    void CheckAutoSavePath();

    // Positions of the recording's raw file (or of the file read).
    std::uint64_t m_nCountPos = 0;
    std::uint64_t m_nDataStart = 0;
    int m_nBytesPerFrame = 0;

    // File > Info: a sound-card recording shows its own details (cRecMicDetails), others the base's.
    void OnFileInfo() override;

protected:
    std::unique_ptr<cFileDetails> MakeFileDetails() override;

private:
    // The temporary file, open by its descriptor.
    class CTempRawFile : public CFile {
    public:
        void Adopt(int fd, const std::string& path)
        {
            m_fd = fd;
            m_path = path;
        }
    };
    void MakeTempFile();
    bool ReadRecording(CArchive& ar);
    void ReadBoardTrailer(CArchive& ar);
    // A recording never completed keeps no display ranges: each trace's axis spans the values
    // recorded, with a tenth to spare.
    void ScaleTracesToRecording();
    bool m_bScaleToData = false;   // set while opening such a recording
    // The ten display switches of the sound trailer, in their stored order.
    static std::array<int*, 10> SoundDisplaySwitches(CViewDisplaySettings& d);
    // Copies bytes [from, from + count) of src to out's position (the kernel's copy where it can).
    static void CopyBytes(CFile& src, std::uint64_t from, std::uint64_t count, CFile& out);
    // Writes a complete board file at path: header (count frames), the frames from each source,
    // then the trailer; the file replaces path only when all of it was written.
    struct cFramesFrom {
        CFile* m_pFile;
        std::uint64_t m_nFrom;
        std::uint64_t m_nBytes;
    };
    bool WriteBoardFile(const std::string& path, const std::vector<std::uint8_t>& headerBytes, std::uint32_t count,
                        const std::vector<cFramesFrom>& frames, CAcqDoc& trailerDoc, bool windowed);
    std::vector<std::uint8_t> ReadHeaderBytes(CFile& file, std::uint64_t countPos);

    // Sections of the configuration file by interface kind; the readers throw CArchiveException for
    // a file that ends early or holds a value no set-up can have.
    void WriteAcqConfigBody(CArchive& ar, const std::string& notes);
    bool ReadAcqConfigBody(CArchive& ar);
    void WriteCfgChannels(CArchive& ar) const;
    void ReadCfgChannels(CArchive& ar);
    bool WriteCfgDTGen(CArchive& ar);
    int ReadCfgSectionVersion(CArchive& ar, const char* section, int maxVersion);
    void ReadCfgStreamHead(CArchive& ar);
    int ReadCfgBoardHead(CArchive& ar, const char* section, int maxVersion);
    bool ReadCfgDTGen(CArchive& ar);
    bool WriteCfgMic(CArchive& ar);
    bool ReadCfgMic(CArchive& ar);
    bool WriteCfgArd(CArchive& ar);
    bool ReadCfgArd(CArchive& ar);
    bool WriteCfgRefr(CArchive& ar);
    bool ReadCfgRefr(CArchive& ar);
    // Messages and questions of the reader; none while a failed load puts the set-up back.
    int CfgMessage(const std::string& text, unsigned type) const;
    // The outputs read: the file's source document and the amplitudes against the output range.
    void CheckLoadedOutputs();
    void ConfirmAutoSaveTarget();
    bool m_bCfgQuiet = false;

    // The value of every 16-bit code of each trace (mV of the channel), made when the converter or
    // the channel gains change: a refill then takes one look-up a sample.
    void UpdateCodeTable();
    std::vector<float> m_CodeTable;
    std::vector<double> m_CodeTableKey;
    std::vector<std::uint8_t> m_RefillBytes;

    CTempRawFile m_TempFile;
    std::string m_strTempFile;
    cAcqFileHeader m_Header;   // as read from a file, or as written onto the temporary file
};

// Joins CAcqDoc to the readers of the document factory (once).
void RegisterAcquisitionReaders();
