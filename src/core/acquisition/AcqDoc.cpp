// CAcqDoc: construction, the temporary raw file, the channel slots and the converters.
#include "acquisition/AcqDoc.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Globals.h"
#include "formats/FormatRegistry.h"
#include "platform/Host.h"

// Sets up a recording document, gives it a raw file on disk, and converts between converter codes
// and volts. Channel settings live in fixed slots while traces number only the slots that are on;
// GetChanOfTrace is the map between them, and the copy methods in both directions go through it.
// SetADCConverter and SetDACConverter derive span, midpoint and code count from the range and bit
// width, and the conversions read those derived fields, so a new range has to go through the
// setters. The pulse methods look at the outputs in use, not at every output that may hold pulses.
const std::array<double, CAcqDoc::kArduinoRates> CAcqDoc::kArduinoIntervals = {1000.0, 500.0, 200.0, 100.0, 50.0, 20.0,
                                                                               10.0,   5.0,   2.0,   1.0,   0.5,  0.2};

void RegisterAcquisitionReaders()
{
    AddFormatReader("CAcqDoc", kFileTypeAcq, [] { return std::unique_ptr<CDataDoc>(new CAcqDoc); });
}

CAcqDoc::CAcqDoc()
{
    // The traces have to exist before the loop below copies their default ranges, names and
    // colours into the slots.
    SetNumTraces(kSlots);
    SetNumSamples(0);
    SetSampleInterval(0.05);
    SetDisplayStartTime(0.0);
    SetDisplayEndTime(2000.0);
    SetNoData(true);   // no acquired data yet: refills deliver nothing
    for (int i = 0; i < kSlots; ++i) {
        m_dChanMax[std::size_t(i)] = GetTraceMax(i);
        m_dChanMin[std::size_t(i)] = GetTraceMin(i);
        m_strChanName[std::size_t(i)] = GetTraceName(i);
        m_ChanColour[std::size_t(i)] = GetTraceColour(i);
        m_strChanLabel[std::size_t(i)] = GetTraceInfo(i);
    }
    // With slot 0 alone switched on, GetChanOfTrace(0) gives 0 and any higher trace gives -1.
    m_bChanOn[0] = 1;
    m_dBoardChanGain.fill(1.0);
    m_dChanGain.fill(1.0);
    ExpandContractFocus = 1;
}

CAcqDoc::~CAcqDoc()
{
    if (m_TempFile.IsOpen()) m_TempFile.Abort();
    // The path is kept apart from the descriptor, so the file is deleted whether it was made in
    // the private folder or chosen by the user.
    if (!m_strTempFile.empty()) ::unlink(m_strTempFile.c_str());
}

// ---------------------------------------------------------------------------------------------------
// The temporary raw file

std::string CAcqDoc::TempFolder(std::string* why)
{
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec || base.empty()) {
        if (why) *why = "there is no temporary folder";
        return {};
    }
    const std::string folder = (base / ("skelmora-" + std::to_string(::getuid()))).string();
    // An existing folder is accepted here because an earlier run may have made it; the lstat test
    // below then decides whether it may be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (why) *why = StrFormat("the folder %s cannot be made: %s", folder.c_str(), std::strerror(errno));
        return {};
    }
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link fails S_ISDIR even when it points to a
    // folder. The mask 077 refuses any group or other permission: mode 0750 leaves 050 and is
    // turned down.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
        if (why) *why = StrFormat("%s is not a folder private to this user", folder.c_str());
        return {};
    }
    return folder;
}

void CAcqDoc::MakeTempFile()
{
    // The name ends in the recording file's extension: what a killed recording leaves can be opened
    // like any recording. Where none can be made, the file is named as the user sees such files, with
    // the system's reason in brackets.
    constexpr const char* kShownName = "dat??????.skmr-rec";
    std::string why;
    std::string shown = kShownName;
    const std::string folder = TempFolder(&why);
    if (!folder.empty()) {
        std::string name = folder + "/datXXXXXX.skmr-rec";
        // The 9 is the length of ".skmr-rec", which must stay in step with the template. The call
        // replaces the X's inside name, so afterwards name holds the real path.
        const int fd = ::mkostemps(name.data(), 9, O_CLOEXEC);
        if (fd >= 0) {
            m_TempFile.Adopt(fd, name);
            m_strTempFile = name;
            return;
        }
        // errno is taken at once, before the string work below can change it.
        why = std::strerror(errno);
        shown = folder + "/" + kShownName;
    }
    MessageBoxF(MB_ICONEXCLAMATION,
                "Could not open allocated temporary storage file %s.\r\nPlease specify file explicitly. It will be "
                "used and deleted during acquisition.",
                (shown + " (" + why + ")").c_str());
    FileDialogSpec spec;
    spec.title = "Temporary file";
    spec.filter = "temporary (.dat)|*.dat|all files|*.*||";
    spec.defaultExt = "dat";
    const auto chosen = Host().ChooseSaveFile(spec);
    // Without a choice m_TempFile stays closed, so HasTempFile and IsRecordingWindowDoc answer
    // false.
    if (!chosen || chosen->empty()) {
        Host().MessageBox("You need a temporary file for data acquisition.", MB_ICONERROR);
        return;
    }
    // O_TRUNC empties a file that already exists, and O_NOFOLLOW makes the open fail when the last
    // part of the path is a symbolic link. The mode 0600 counts only for a newly created file.
    const int fd = ::open(chosen->c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;   // the start that needs it reports it
    m_TempFile.Adopt(fd, *chosen);
    m_strTempFile = *chosen;
}

CFile& CAcqDoc::RecordingFile()
{
    // The temporary file wins when it is open and is also the answer when neither file is open, so
    // a caller may receive a closed file.
    return m_TempFile.IsOpen() || !GetDataFile().IsOpen() ? m_TempFile : GetDataFile();
}

int CAcqDoc::RecordedBytesPerSample() const
{
    if (m_eInterface == eIfMicrophone) return m_nBytesPerSample;
    return cAcqFileHeader::BytesPerSample(m_eADCEncoding, m_nADCBits);
}

cAcqStorageTarget CAcqDoc::GetStorageTarget()
{
    cAcqStorageTarget t;
    // The target borrows the file and its lock from this document, which must therefore outlive
    // every use of it.
    t.m_pFile = &m_TempFile;
    t.m_pLock = &m_csFile;
    t.m_nCountPos = m_eInterface == eIfMicrophone ? 0 : m_nCountPos;
    // A negative size is raised to 0 first, since the cast would turn -1 into 4294967295.
    t.m_nBytesPerFrame = std::uint32_t(std::max(m_nBytesPerFrame, 0));
    return t;
}

// ---------------------------------------------------------------------------------------------------
// Channel slots

int CAcqDoc::GetNumChanOn() const
{
    return int(std::count_if(m_bChanOn.begin(), m_bChanOn.end(), [](int on) { return on != 0; }));
}

int CAcqDoc::GetChanOfTrace(int i) const
{
    // seen advances only on slots that are on, because && skips the increment for the others. With
    // slots 0, 3 and 5 on, trace 1 gives slot 3 and trace 3 gives -1.
    for (int k = 0, seen = 0; k < kSlots; ++k)
        if (m_bChanOn[std::size_t(k)] && seen++ == i) return k;
    return -1;
}

void CAcqDoc::TracesToChannels()
{
    // Slots that are off keep their stored settings. The map depends on m_bChanOn, so copy the
    // traces back before switching slots and call ChannelsToTraces afterwards; otherwise names
    // land in the wrong slots.
    for (int i = 0; i < GetNumTraces() && i < kSlots; ++i) {
        const int k = GetChanOfTrace(i);
        if (k < 0) break;
        m_strChanName[std::size_t(k)] = GetTraceName(i);
        m_ChanColour[std::size_t(k)] = GetTraceColour(i);
        m_strChanLabel[std::size_t(k)] = GetTraceInfo(i);
    }
}

void CAcqDoc::ChannelsToTraces()
{
    for (int i = 0; i < GetNumTraces() && i < kSlots; ++i) {
        const int k = GetChanOfTrace(i);
        if (k < 0) break;
        SetTraceName(i, m_strChanName[std::size_t(k)]);
        SetTraceColour(i, m_ChanColour[std::size_t(k)]);
        SetTraceInfo(i, m_strChanLabel[std::size_t(k)]);
    }
}

std::string CAcqDoc::GetInterfaceName(int kind)
{
    switch (kind) {
    case 0: return "Microphone: General Purpose";
    case 1: return "DataTranslation: General Purpose";
    case 2: return "DataTranslation: Refractory protocol: Manual search";
    case 3: return "DataTranslation: Refractory protocol: Auto search";
    default: return {};
    }
}

// ---------------------------------------------------------------------------------------------------
// Converters

void CAcqDoc::SetADCConverter(double max, double min, int bits, int encoding, int boardChans, int inputMode)
{
    m_fADCMax = float(max);
    m_fADCMin = float(min);
    m_fADCSpan = m_fADCMax - m_fADCMin;
    m_fADCMid = (m_fADCMax + m_fADCMin) / 2.0f;
    m_nADCBits = bits;
    // The shift is done in 64 bits so that 32 bits gives 4294967296. Any width outside 1 to 32
    // gives 0, which ADCCodeToVolts answers with 0 V.
    m_nADCCodes = bits >= 1 && bits <= 32 ? std::int64_t(1) << bits : 0;
    m_eADCEncoding = encoding;
    m_nBoardADCChans = boardChans;
    m_nAdcInputMode = inputMode;
}

void CAcqDoc::SetDACConverter(double max, double min, int bits, int encoding, int boardChans)
{
    m_fDACMax = float(max);
    m_fDACMin = float(min);
    m_fDACSpan = m_fDACMax - m_fDACMin;
    m_fDACMid = (m_fDACMax + m_fDACMin) / 2.0f;
    m_nDACBits = bits;
    // The count is an int, so 30 bits is the widest that fits as a power of two; other widths give
    // 0 and VoltsToDACCode then returns 0.
    m_nDACCodes = bits >= 1 && bits <= 30 ? 1 << bits : 0;
    m_eDACEncoding = encoding;
    m_nBoardDACChans = boardChans;
    // These globals are shared by all documents: the converter set last decides them.
    g_fDACOutMax = m_fDACMax;
    g_fDACOutMin = m_fDACMin;
}

void CAcqDoc::DeleteOutputPulses(int channel)
{
    // Clearing the vector destroys the pulses it owns, so no pointer to them may be used
    // afterwards.
    if (channel >= 0 && channel < kDACs) m_arOutputPulses[std::size_t(channel)].clear();
}

void CAcqDoc::ClearPulseSequences()
{
    for (int c = 0; c < std::min(m_nDACsInUse, kDACs); ++c)
        for (auto& p : m_arOutputPulses[std::size_t(c)]) p->ClearSequence();
}

bool CAcqDoc::IsAnyPulseSequenced() const
{
    for (int c = 0; c < std::min(m_nDACsInUse, kDACs); ++c)
        for (const auto& p : m_arOutputPulses[std::size_t(c)])
            if (p->IsSequenced()) return true;
    return false;
}

float CAcqDoc::GetStimulusDuration() const
{
    float longest = 0.0f;
    for (int c = 0; c < std::min(m_nDACsInUse, kDACs); ++c)
        for (const auto& p : m_arOutputPulses[std::size_t(c)]) {
            const COutputPulse q = p->GetSequencePulse(m_nSequenceIndex);
            // The extra 1 is one time unit after the pulse: delay 5, plateau 10 and no ramps give
            // 16. Without pulses the result is 0.
            longest = std::max(longest, q.m_fDelay + q.m_fRampOn + q.m_fPlateau + q.m_fRampOff + 1.0f);
        }
    return longest;
}

float CAcqDoc::ADCCodeToVolts(std::int64_t code) const
{
    if (m_nADCCodes <= 0) return 0.0f;
    if (m_eADCEncoding == 1) {
        // The mask needs a power of two and drops higher bits before the sign is restored. At 12
        // bits 0xFFFF becomes 4095, which is at least 2048, so the code is -1.
        code &= m_nADCCodes - 1;
        if (code >= m_nADCCodes / 2) code -= m_nADCCodes;
    }
    const float v = float(code) * m_fADCSpan / float(m_nADCCodes);
    // Signed codes count from the middle of the range, others from its bottom. For -10 to 10 V at
    // 16 bits, signed code 0 and unsigned code 32768 both give 0 V.
    return m_eADCEncoding == 1 ? v + m_fADCMid : v + m_fADCMin;
}

float CAcqDoc::CodeToChanVolts(std::int64_t code, int chan) const
{
    // chan is an index into the packed gains of CompactChannelGains, not a board slot, and must
    // lie within the slot count.
    return float(double(ADCCodeToVolts(code)) / m_dChanGain[std::size_t(chan)]);
}

int CAcqDoc::VoltsToDACCode(float v) const
{
    if (m_nDACCodes <= 0 || !(m_fDACSpan > 0.0f)) return 0;
    v = std::clamp(v, m_fDACMin, m_fDACMax);
    if (m_eDACEncoding == 1) {
        int code = int((v - m_fDACMid) * float(m_nDACCodes) / m_fDACSpan);
        // The top of the range would give one code too many: 10 V in -10 to 10 V at 16 bits
        // computes 32768, which is lowered to 32767.
        if (code == m_nDACCodes / 2) --code;
        return code;
    }
    int code = int((v - m_fDACMin) * float(m_nDACCodes) / m_fDACSpan);
    if (code == m_nDACCodes) --code;
    return code;
}

int CAcqDoc::CompactChannelGains()
{
    std::size_t next = 0;
    // With slots 0 and 3 on, their board gains go to entries 0 and 1, matching the trace numbers;
    // later entries keep their old values. The return value is the board's channel count, not the
    // number packed.
    for (int k = 0; k < m_nBoardADCChans && k < kSlots; ++k)
        if (m_bChanOn[std::size_t(k)]) m_dChanGain[next++] = m_dBoardChanGain[std::size_t(k)];
    return m_nBoardADCChans;
}

void CAcqDoc::SetTraceRangesFromADC()
{
    for (int t = 0; t < kSlots; ++t) {
        // Converter limits are in volts and trace ranges in millivolts, hence the factor 1000.
        SetTraceMax(t, double(m_fADCMax) * 1000.0);
        SetTraceMin(t, double(m_fADCMin) * 1000.0);
    }
}

int CAcqDoc::GetArduinoRateIndex() const
{
    // The tolerance accepts an interval that picked up rounding, for instance by way of a rate in
    // Hz; an interval not in the table gives -1.
    for (int i = 0; i < kArduinoRates; ++i)
        if (std::fabs(GetSampleInterval() - kArduinoIntervals[std::size_t(i)]) < 1e-7) return i;
    return -1;
}

void CAcqDoc::SetArduinoRateIndex(int index)
{
    m_nArduinoRateIndex = index;
    // An index outside the table is still remembered, but the sample interval stays as it was.
    if (index >= 0 && index < kArduinoRates) SetSampleInterval(kArduinoIntervals[std::size_t(index)]);
}
