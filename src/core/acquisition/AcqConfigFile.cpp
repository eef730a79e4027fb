// CAcqDoc: the ADC-DAC configuration file (".skmr-cfg"), a whole recording set-up in the archive
// encoding: the magic, the file version, the interface kind, the protocol notes, the display ranges
// of traces 1-16, then the section of the interface kind.
//
// Loading is all or nothing: the set-up is first written to memory, and a file that ends early or
// holds a value no set-up can have (an output count beyond the two outputs, a resolution other than
// 8 or 16 bits ...) puts it back and says so. A configuration names files the recording later
// writes (the auto-save name) and opens (the waveform source); the user sees these and is asked.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "acquisition/AcqDoc.h"
#include "app/FileUtils.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "platform/UiRequests.h"

namespace {

constexpr int kCfgRangeTraces = 16;
constexpr const char* kCfgFilter = "config (*.skmr-cfg)|*.skmr-cfg||";

[[noreturn]] void CfgDamaged(const std::string& what)
{
    throw CArchiveException(CArchiveException::badIndex, what);
}

// An i32 that must lie in lo..hi.
int ReadCfgInt(CArchive& ar, int lo, int hi, const char* what)
{
    const auto v = ar.Get<std::int32_t>();
    if (v < lo || v > hi) CfgDamaged(StrFormat("%s %d is outside %d to %d.", what, int(v), lo, hi));
    return int(v);
}

// A positive, finite f64.
double ReadCfgPositive(CArchive& ar, const char* what)
{
    const auto v = ar.Get<double>();
    if (!std::isfinite(v) || v <= 0.0) CfgDamaged(StrFormat("%s %g is not a positive number.", what, v));
    return v;
}

}   // namespace

int CAcqDoc::CfgMessage(const std::string& text, unsigned type) const
{
    if (m_bCfgQuiet) return (type & MB_YESNO) ? IDYES : IDOK;
    return Host().MessageBox(text, type);
}

bool CAcqDoc::CheckCfgVersion(int v) const
{
    if (v >= 1 && v <= m_nCfgVersion) return true;
    MessageBoxF(MB_ICONERROR, "Unrecognized configuration file version %d.\nShould be between 1 and %d.", v,
                m_nCfgVersion);
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Saving

bool CAcqDoc::SaveAcqConfig()
{
    if (m_eInterface < eIfMicrophone || m_eInterface > eIfArduino) return false;
    FileDialogSpec spec;
    spec.title = "Save ADC-DAC configuration file";
    spec.filter = kCfgFilter;
    spec.defaultExt = "skmr-cfg";
    const auto chosen = Host().ChooseSaveFile(spec);
    if (!chosen || chosen->empty()) return false;
    GetDisplaySettingsFromView();
    TracesToChannels();
    cAcqFileCommentRequest notes;
    notes.m_strTitle = "Protocol notes";
    notes.m_strComment = m_strProtocolNotes;
    AskUser(notes);
    m_strProtocolNotes = notes.m_strComment;
    return WriteAcqConfig(*chosen, notes.m_strComment);
}

bool CAcqDoc::WriteAcqConfig(const std::string& path, const std::string& notes)
{
    try {
        CAtomicFile file(path);
        {
            CArchive ar(file, CArchive::store);
            WriteAcqConfigBody(ar, notes);
            ar.Close();
        }
        file.Commit();
        return true;
    } catch (const std::exception& e) {
        MessageBoxF(MB_ICONERROR, "Could not write the configuration file %s:\n%s", path.c_str(), e.what());
        return false;
    }
}

void CAcqDoc::WriteAcqConfigBody(CArchive& ar, const std::string& notes)
{
    ar << std::string(kCfgMagic) << std::int32_t(m_nCfgVersion) << std::int32_t(m_eInterface) << notes;
    for (int t = 0; t < kCfgRangeTraces; ++t) ar << GetTraceMax(t) << GetTraceMin(t);
    switch (m_eInterface) {
    case eIfDTGeneral: WriteCfgDTGen(ar); break;
    case eIfDTRefrManual:
    case eIfDTRefrAuto: WriteCfgRefr(ar); break;
    case eIfMicrophone: WriteCfgMic(ar); break;
    case eIfArduino: WriteCfgArd(ar); break;
    default: break;
    }
}

void CAcqDoc::WriteCfgChannels(CArchive& ar) const
{
    for (std::size_t i = 0; i < std::size_t(kSlots); ++i)
        ar << std::int32_t(m_bChanOn[i]) << m_dBoardChanGain[i] << m_dChanMax[i] << m_dChanMin[i] << m_strChanName[i]
           << std::uint32_t(m_ChanColour[i]) << m_strChanLabel[i];
}

bool CAcqDoc::WriteCfgDTGen(CArchive& ar)
{
    ar << std::int32_t(m_nCfgVersionDTGen) << m_strDeviceName << (GetDisplayEndTime() - GetDisplayStartTime())
       << std::int32_t(m_nBoardADCChans) << std::string("CAcqPropPageRecGen");
    ar << std::int32_t(m_nSweepMode) << m_dRecordSecs << std::int32_t(m_nSaveMode) << std::int32_t(m_bAutoLoad)
       << std::int32_t(m_bUsePresetName) << std::int32_t(m_bShowLatestEpisode) << m_strAutoSaveBase;
    ar << std::string("CAcqPropPage16Chan");
    WriteCfgChannels(ar);
    ar << GetSampleInterval() << std::int32_t(m_nAdcInputMode);
    ar << std::string("CAcqPropPageTrig") << std::int32_t(m_nTrigMode) << std::int32_t(m_nEpisodeInterval)
       << std::int32_t(m_nEpisodeCount) << std::uint8_t(m_bDigOutTrigger ? 1 : 0) << std::int32_t(m_bAutoRearm);
    ar << std::string("CAcqPropPageStim") << std::int32_t(m_nBoardDACChans);
    if (m_nBoardDACChans <= 0) return true;
    const int n = std::clamp(m_nDACsInUse, 0, kDACs);
    ar << std::int32_t(m_bSequencePaused) << std::int32_t(m_nTimeUnits) << m_dPreviewDuration << m_dOutputClockKHz
       << std::int32_t(n) << m_strOutputFile << std::int32_t(m_bOutputVisibleOnly);
    for (std::size_t k = 0; k < std::size_t(n); ++k) {
        ar << std::int32_t(m_arOutputPulses[k].size());
        for (const auto& p : m_arOutputPulses[k]) p->Write(ar);
    }
    ar << std::int32_t(m_nOutputType);
    for (std::size_t k = 0; k < std::size_t(n); ++k) ar << m_fDCLevel[k];
    return true;
}

bool CAcqDoc::WriteCfgRefr(CArchive& ar)
{
    ar << std::int32_t(m_nCfgVersionRefr) << m_strDeviceName << (GetDisplayEndTime() - GetDisplayStartTime())
       << std::int32_t(m_nBoardADCChans) << std::string("CAcqPropPage16Chan");
    WriteCfgChannels(ar);
    ar << GetSampleInterval() << std::string("CAcqPropPageRefrStim");
    ar << m_fPrePulseDur << m_fTrialDur << m_fPrePulseDelay << m_fPrePulseAmp << m_fTrialAmpInit << m_fTrialAmpMax
       << m_fTrialAmpStep << m_fTrialDelayMin << m_fTrialDelayInit << m_fTrialDelayStep << m_fTrialRate
       << std::int32_t(m_nThresholdReps) << m_fSweepDur << std::uint8_t(m_bDigOutTrigger ? 1 : 0)
       << std::int32_t(m_bAutoIncrement);
    if (m_eInterface != eIfDTRefrManual)
        ar << std::string("CAcqPropPageRefrAutoMon") << std::int32_t(m_nMonitorTrace) << m_fMonitorStart
           << m_fMonitorEnd << m_fDeltaThreshold;
    return true;
}

bool CAcqDoc::WriteCfgMic(CArchive& ar)
{
    ar << std::int32_t(m_nCfgVersionMic) << (GetDisplayEndTime() - GetDisplayStartTime()) << m_dRecordSecs
       << std::int32_t(m_nSweepMode) << std::int32_t(m_bAutoLoad) << GetSampleInterval() << std::int32_t(m_bChanOn[1])
       << std::int32_t(m_nADCBits);
    return true;
}

bool CAcqDoc::WriteCfgArd(CArchive& ar)
{
    ar << std::int32_t(m_nCfgVersionArd) << (GetDisplayEndTime() - GetDisplayStartTime()) << m_dRecordSecs
       << std::int32_t(m_nSweepMode) << std::int32_t(m_bAutoLoad) << std::int32_t(GetArduinoRateIndex())
       << std::int32_t(GetNumChanOn());
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Loading

bool CAcqDoc::LoadAcqConfig()
{
    if (m_strPendingConfig.empty()) {
        FileDialogSpec spec;
        spec.title = "Load ADC-DAC configuration file";
        spec.filter = kCfgFilter;
        spec.defaultExt = "skmr-cfg";
        const auto chosen = Host().ChooseOpenFiles(spec);
        if (!chosen || chosen->empty() || chosen->front().empty()) return false;
        m_strPendingConfig = chosen->front();
    }
    const std::string path = m_strPendingConfig;   // the reader empties it
    return ReadAcqConfig(path);
}

bool CAcqDoc::ReadAcqConfig(const std::string& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead)) {
        MessageBoxF(MB_ICONERROR, "Couldn't open file %s", path.c_str());
        return false;
    }
    m_strPendingConfig.clear();
    // The set-up as it is, to be put back when the file turns out damaged.
    CMemFile before;
    {
        CArchive ar(before, CArchive::store);
        WriteAcqConfigBody(ar, {});
        ar.Close();
    }
    const double start = GetDisplayStartTime(), end = GetDisplayEndTime();
    const int traces = GetNumTraces();
    struct cTraceLook {
        std::string m_name, m_info;
        COLORREF m_colour;
    };
    std::vector<cTraceLook> looks;
    for (int t = 0; t < traces; ++t) looks.push_back({GetTraceName(t), GetTraceInfo(t), GetTraceColour(t)});
    std::array<std::vector<COutputPulse>, kDACs> pulses;
    for (std::size_t k = 0; k < std::size_t(kDACs); ++k)
        for (const auto& p : m_arOutputPulses[k]) pulses[k].push_back(*p);
    const auto dcLevels = m_fDCLevel;
    try {
        CArchive ar(file, CArchive::load);
        return ReadAcqConfigBody(ar);
    } catch (const std::exception& e) {
        before.SeekToBegin();
        m_bCfgQuiet = true;
        try {
            CArchive ar(before, CArchive::load);
            ReadAcqConfigBody(ar);
        } catch (const std::exception&) {
            // Written by this program a moment ago: it reads back.
        }
        m_bCfgQuiet = false;
        SetDisplayStartTime(start);
        SetDisplayEndTime(end);
        SetNumTraces(traces);
        for (int t = 0; t < traces; ++t) {
            SetTraceName(t, looks[std::size_t(t)].m_name);
            SetTraceInfo(t, looks[std::size_t(t)].m_info);
            SetTraceColour(t, looks[std::size_t(t)].m_colour);
        }
        for (std::size_t k = 0; k < std::size_t(kDACs); ++k) {
            DeleteOutputPulses(int(k));
            for (const COutputPulse& p : pulses[k]) m_arOutputPulses[k].push_back(std::make_unique<COutputPulse>(p));
        }
        m_fDCLevel = dcLevels;
        MessageBoxF(MB_ICONERROR, "The configuration file %s is damaged and was not loaded:\n%s", path.c_str(),
                    e.what());
        return false;
    }
}

bool CAcqDoc::ReadAcqConfigBody(CArchive& ar)
{
    if (ar.ReadString() != kCfgMagic) {
        CfgMessage("You are not loading a Skelmora ADC-DAC Configuration file. Aborting.", MB_ICONERROR);
        return false;
    }
    const auto version = ar.Get<std::int32_t>();
    if (!m_bCfgQuiet && !CheckCfgVersion(version)) return false;
    const auto kind = ar.Get<std::int32_t>();
    if (kind != m_eInterface) {
        CfgMessage(StrFormat("You are trying to load a %s configuration file into a %s interface. Aborting.",
                             GetInterfaceName(kind).c_str(), GetInterfaceName(m_eInterface).c_str()),
                   MB_ICONERROR);
        return false;
    }
    const std::string notes = ar.ReadString();
    m_strProtocolNotes = notes;
    if (!notes.empty() && !m_bCfgQuiet) {
        cAcqFileCommentRequest show;
        show.m_strComment = notes;
        show.m_strTitle = "Protocol notes";
        show.m_bReadOnly = true;
        AskUser(show);
    }
    if (version > 1)
        for (int t = 0; t < kCfgRangeTraces; ++t) {
            const auto max = ar.Get<double>();
            const auto min = ar.Get<double>();
            SetTraceMax(t, max);
            SetTraceMin(t, min);
        }
    switch (kind) {
    case eIfDTGeneral: return ReadCfgDTGen(ar);
    case eIfDTRefrManual:
    case eIfDTRefrAuto: return ReadCfgRefr(ar);
    case eIfMicrophone: return ReadCfgMic(ar);
    case eIfArduino: return ReadCfgArd(ar);
    default: return false;
    }
}

void CAcqDoc::ReadCfgChannels(CArchive& ar)
{
    for (std::size_t i = 0; i < std::size_t(kSlots); ++i) {
        m_bChanOn[i] = ar.Get<std::int32_t>() == 1 ? 1 : 0;
        m_dBoardChanGain[i] = ar.Get<double>();
        m_dChanMax[i] = ar.Get<double>();
        m_dChanMin[i] = ar.Get<double>();
        m_strChanName[i] = ar.ReadString();
        m_ChanColour[i] = COLORREF(ar.Get<std::uint32_t>());
        m_strChanLabel[i] = ar.ReadString();
    }
}

// A section's version, refused with its message outside 1..maxVersion. Returns the version, or -1.
int CAcqDoc::ReadCfgSectionVersion(CArchive& ar, const char* section, int maxVersion)
{
    const auto version = ar.Get<std::int32_t>();
    if (version < 1 || version > maxVersion) {
        CfgMessage(StrFormat("Unrecognized configuration file for %s: version %d.\nShould be between 1 and %d.",
                             section, int(version), maxVersion),
                   MB_ICONERROR);
        return -1;
    }
    return int(version);
}

// The fields the microphone and Arduino sections open with: display duration, time limit, sweep mode, auto-load.
void CAcqDoc::ReadCfgStreamHead(CArchive& ar)
{
    SetDisplayStartTime(0.0);
    SetDisplayEndTime(ReadCfgPositive(ar, "The display duration"));
    m_dRecordSecs = ReadCfgPositive(ar, "The time limit");
    m_nSweepMode = ReadCfgInt(ar, 0, 2, "The sweep mode");
    m_bAutoLoad = ar.Get<std::int32_t>();
}

// The head both board sections share: the section's version (refused outside 1..maxVersion), the board it
// was saved with (a different board is warned of) and the display duration. Returns the version, or -1.
int CAcqDoc::ReadCfgBoardHead(CArchive& ar, const char* section, int maxVersion)
{
    const int version = ReadCfgSectionVersion(ar, section, maxVersion);
    if (version < 0) return -1;
    const std::string board = ar.ReadString();
    if (board != m_strDeviceName)
        CfgMessage(StrFormat("Configuration file was saved with a %s board, but you are currently running a %s "
                             "board.\nSome facilities may not operate correctly.",
                             board.c_str(), m_strDeviceName.c_str()),
                   MB_ICONEXCLAMATION);
    const double duration = ReadCfgPositive(ar, "The display duration");
    SetDisplayStartTime(0.0);
    SetDisplayEndTime(duration);
    return version;
}

bool CAcqDoc::ReadCfgDTGen(CArchive& ar)
{
    const int version = ReadCfgBoardHead(ar, "DT General recording", m_nCfgVersionDTGen);
    if (version < 0) return false;
    (void)ar.Get<std::int32_t>();   // the writer's input channels
    (void)ar.ReadString();
    m_nSweepMode = ReadCfgInt(ar, 0, 2, "The sweep mode");
    m_dRecordSecs = ReadCfgPositive(ar, "The time limit");
    m_nSaveMode = ReadCfgInt(ar, 0, 3, "The save mode");
    m_bAutoLoad = ar.Get<std::int32_t>();
    m_bUsePresetName = ar.Get<std::int32_t>();
    m_bShowLatestEpisode = ar.Get<std::int32_t>();
    m_strAutoSaveBase = ar.ReadString();
    CheckAutoSavePath();
    (void)ar.ReadString();
    ReadCfgChannels(ar);
    SetNumTraces(std::max(1, GetNumChanOn()));
    ChannelsToTraces();
    SetSampleInterval(ReadCfgPositive(ar, "The sample interval"));
    if (version > 2) m_nAdcInputMode = ReadCfgInt(ar, -1, 1, "The input mode");
    (void)ar.ReadString();
    m_nTrigMode = ReadCfgInt(ar, 0, 3, "The trigger mode");
    m_nEpisodeInterval = ar.Get<std::int32_t>();
    m_nEpisodeCount = ar.Get<std::int32_t>();
    m_bDigOutTrigger = ar.Get<std::uint8_t>() != 0 ? 1 : 0;
    m_bAutoRearm = ar.Get<std::int32_t>();
    if (m_bDigOutTrigger && !m_bBoardDigOut) {
        CfgMessage("Digital trigger out not supported by this board. Reverting to software simultaneous start.",
                   MB_ICONEXCLAMATION);
        m_bDigOutTrigger = 0;
    }
    (void)ar.ReadString();
    const auto fileDACs = ar.Get<std::int32_t>();
    if (fileDACs == 0) {
        ConfirmAutoSaveTarget();
        return true;
    }
    if (m_nBoardDACChans < fileDACs)
        CfgMessage(StrFormat("Config file was saved from board with %d DAC channels.\nThis board only has %d.",
                             int(fileDACs), m_nBoardDACChans),
                   MB_ICONEXCLAMATION);
    m_bSequencePaused = ar.Get<std::int32_t>();
    m_nTimeUnits = ReadCfgInt(ar, 0, 1, "The time unit");
    m_dPreviewDuration = ar.Get<double>();
    m_dOutputClockKHz = ReadCfgPositive(ar, "The output clock");
    // The outputs in use index the two pulse lists.
    const int n = ReadCfgInt(ar, 0, kDACs, "The number of outputs in use");
    m_nDACsInUse = std::min(n, std::max(m_nBoardDACChans, 0));
    m_strOutputFile = ar.ReadString();
    m_bOutputVisibleOnly = ar.Get<std::int32_t>();
    for (int k = 0; k < kDACs; ++k) DeleteOutputPulses(k);
    for (std::size_t k = 0; k < std::size_t(n); ++k) {
        const auto count = ar.Get<std::int32_t>();
        if (count < 0) CfgDamaged(StrFormat("Output %d has %d pulses.", int(k) + 1, int(count)));
        ar.CheckAvailable(std::uint64_t(count), COutputPulse::kRecordBytes);
        for (int i = 0; i < count; ++i) {
            auto pulse = std::make_unique<COutputPulse>();
            pulse->Read(ar);
            m_arOutputPulses[k].push_back(std::move(pulse));
        }
    }
    m_nOutputType = 1;
    if (version > 1) {
        m_nOutputType = ReadCfgInt(ar, 0, 2, "The output type");
        for (std::size_t k = 0; k < std::size_t(n); ++k) m_fDCLevel[k] = ar.Get<float>();
    }
    CheckLoadedOutputs();
    ConfirmAutoSaveTarget();
    return true;
}

bool CAcqDoc::ReadCfgRefr(CArchive& ar)
{
    if (ReadCfgBoardHead(ar, "DT Refractory protocol", m_nCfgVersionRefr) < 0) return false;
    const auto fileADCs = ar.Get<std::int32_t>();
    if (m_nBoardADCChans < fileADCs)
        CfgMessage(StrFormat("Config file was saved from board with %d ADC channels.\nThis board only has %d.",
                             int(fileADCs), m_nBoardADCChans),
                   MB_ICONEXCLAMATION);
    (void)ar.ReadString();
    ReadCfgChannels(ar);
    SetNumTraces(std::max(1, GetNumChanOn()));
    ChannelsToTraces();
    SetSampleInterval(ReadCfgPositive(ar, "The sample interval"));
    (void)ar.ReadString();
    // Times, amplitudes and rates are finite; the sweep duration and the rate above 0.
    const auto real = [&ar](const char* what) {
        const auto v = ar.Get<float>();
        if (!std::isfinite(v)) CfgDamaged(StrFormat("%s is not a number.", what));
        return v;
    };
    m_fPrePulseDur = real("The pre-pulse duration");
    m_fTrialDur = real("The trial pulse duration");
    m_fPrePulseDelay = real("The pre-pulse delay");
    m_fPrePulseAmp = real("The pre-pulse amplitude");
    m_fTrialAmpInit = real("The initial trial amplitude");
    m_fTrialAmpMax = real("The maximum trial amplitude");
    m_fTrialAmpStep = real("The amplitude step");
    m_fTrialDelayMin = real("The minimum delay");
    m_fTrialDelayInit = real("The initial delay");
    m_fTrialDelayStep = real("The delay step");
    m_fTrialRate = real("The trial rate");
    if (!(m_fTrialRate > 0.0f)) CfgDamaged(StrFormat("The trial rate %g Hz is not above 0.", double(m_fTrialRate)));
    m_nThresholdReps = ReadCfgInt(ar, 1, 1000000, "The threshold checks per delay");
    m_fSweepDur = real("The sweep duration");
    if (!(m_fSweepDur > 0.0f)) CfgDamaged(StrFormat("The sweep duration %g ms is not above 0.", double(m_fSweepDur)));
    m_bDigOutTrigger = ar.Get<std::uint8_t>() != 0 ? 1 : 0;
    m_bAutoIncrement = ar.Get<std::int32_t>();
    if (m_bDigOutTrigger && !m_bBoardDigOut) {
        CfgMessage("Digital trigger out not supported by this board. Reverting to software simultaneous start.",
                   MB_ICONEXCLAMATION);
        m_bDigOutTrigger = 0;
    }
    if (m_eInterface != eIfDTRefrManual) {
        (void)ar.ReadString();
        m_nMonitorTrace = ReadCfgInt(ar, 0, kSlots - 1, "The monitored trace");
        m_fMonitorStart = real("The monitor start");
        m_fMonitorEnd = real("The monitor end");
        m_fDeltaThreshold = real("The delta threshold");
    }
    return true;
}

bool CAcqDoc::ReadCfgMic(CArchive& ar)
{
    if (ReadCfgSectionVersion(ar, "Microphone recording", m_nCfgVersionMic) < 0) return false;
    ReadCfgStreamHead(ar);
    SetSampleInterval(ReadCfgPositive(ar, "The sample interval"));
    m_bChanOn[1] = ar.Get<std::int32_t>() != 0 ? 1 : 0;
    const int bits = ar.Get<std::int32_t>();
    if (bits != 8 && bits != 16) CfgDamaged(StrFormat("The resolution %d bits is neither 8 nor 16.", bits));
    m_nADCBits = bits;
    m_nBytesPerSample = std::uint16_t(bits / 8);
    return true;
}

bool CAcqDoc::ReadCfgArd(CArchive& ar)
{
    if (ReadCfgSectionVersion(ar, "Arduino recording", m_nCfgVersionArd) < 0) return false;
    ReadCfgStreamHead(ar);
    SetArduinoRateIndex(ReadCfgInt(ar, -1, kArduinoRates - 1, "The rate index"));
    const int n = ReadCfgInt(ar, 0, kSlots, "The number of channels");
    for (int k = 0; k < kSlots; ++k)
        if (k < n || k < m_nBoardADCChans) m_bChanOn[std::size_t(k)] = k < n ? 1 : 0;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// What a loaded configuration steers

void CAcqDoc::CheckAutoSavePath()
{
    if (m_bCfgQuiet || m_strAutoSaveBase.empty() || FileExists(GetPathFolder(m_strAutoSaveBase))) return;
    CfgMessage("The folder specified in the configuration Autosave path does not exist.\nDefaulting to the Desktop.",
               MB_ICONEXCLAMATION);
    const char* home = std::getenv("HOME");
    std::string desktop = std::string(home ? home : "") + "/Desktop";
    if (!FileExists(desktop)) desktop = home ? home : ".";
    m_strAutoSaveBase = desktop + "/" + GetPathFileName(m_strAutoSaveBase);
}

// The recordings will be saved under the loaded name without a further question: the user sees where,
// and which existing files that would replace, and may refuse (the saving then becomes manual).
void CAcqDoc::ConfirmAutoSaveTarget()
{
    if (m_bCfgQuiet || m_strAutoSaveBase.empty()) return;
    if (!m_bUsePresetName && m_nSaveMode != 2 && m_nSaveMode != 3) return;
    std::string text = "This configuration saves the next recordings as\n" + m_strAutoSaveBase + "\n";
    const std::string existing = ListAutoSaveCollisions();
    if (!existing.empty()) text += "\nThese files exist and would be overwritten:\n" + existing;
    text += "\nUse this file name?";
    if (Host().MessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES) return;
    m_strAutoSaveBase.clear();
    m_bUsePresetName = 0;
    if (m_nSaveMode == 2 || m_nSaveMode == 3) m_nSaveMode = 0;
}

void CAcqDoc::CheckLoadedOutputs()
{
    if (m_bCfgQuiet) return;
    // The waveform source is opened only when the user agrees.
    if (!m_strOutputFile.empty() && !Host().FindOpenDocument(m_strOutputFile)) {
        const bool open =
            FileExists(m_strOutputFile) &&
            MessageBoxF(MB_YESNO | MB_ICONQUESTION, "This configuration plays the waveform of\n%s\nOpen that file?",
                        m_strOutputFile.c_str()) == IDYES;
        bool opened = false;
        if (!open || !Host().FindOrCreateDocument(m_strOutputFile, &opened)) m_strOutputFile.clear();
    }
    // Amplitudes and levels outside the board's output range are brought into it, and the user told.
    std::string report;
    const float lo = m_fDACMin, hi = m_fDACMax;
    auto bound = [&](float& v, const std::string& what) {
        if (v >= lo && v <= hi) return;
        const float was = v;
        v = std::isnan(v) ? 0.0f : std::clamp(v, lo, hi);
        report += StrFormat("%s: %g V set to %g V\n", what.c_str(), double(was), double(v));
    };
    for (int k = 0; k < std::min(m_nDACsInUse, int(kDACs)); ++k) {
        bound(m_fDCLevel[std::size_t(k)], StrFormat("Output %d DC level", k + 1));
        int i = 0;
        for (auto& p : m_arOutputPulses[std::size_t(k)])
            bound(p->m_fAmplitude, StrFormat("Output %d pulse %d amplitude", k + 1, ++i));
    }
    if (!report.empty())
        MessageBoxF(MB_ICONEXCLAMATION, "Values of the configuration lie outside the output range %g to %g V:\n%s",
                    double(lo), double(hi), report.c_str());
}
