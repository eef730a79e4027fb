#include "formats/EdfFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <numeric>

#include "formats/ForeignText.h"
#include "platform/Host.h"

namespace {

constexpr char kTalEnd = '\0';
constexpr char kFieldEnd = '\x14';
constexpr char kDurationMark = '\x15';

std::string Field(const std::uint8_t* p, std::size_t width)
{
    return ForeignTextToUtf8(std::string_view(reinterpret_cast<const char*>(p), width));
}

std::string Upper(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A signal's label, trimmed, for messages.
std::string SignalName(const CEdfSignal& s) { return TrimRight(s.m_Label); }

[[noreturn]] void Fail(CEdfException::Cause cause, const std::string& text) { throw CEdfException(cause, text); }

} // namespace

// ---------------------------------------------------------------------------------------------------
// Numbers

std::int64_t CEdfFile::ReadInt(std::string_view field)
{
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    std::int64_t v = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        const int digit = field[i] - '0';
        v = v > (INT64_MAX - digit) / 10 ? INT64_MAX : v * 10 + digit;
    }
    return negative ? -v : v;
}

double CEdfFile::ReadReal(std::string_view field)
{
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    // A second sign is not a number.
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) return 0.0;
    double v = 0.0;
    const char* first = field.data() + i;
    const auto r = std::from_chars(first, field.data() + field.size(), v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return 0.0;
    if (r.ec == std::errc::result_out_of_range) v = HUGE_VAL;   // too small values come back as 0 anyway
    return negative ? -v : v;
}

// ---------------------------------------------------------------------------------------------------
// Header

void CEdfFile::ReadHeader(const ReadFn& read, std::uint64_t fileLength)
{
    *this = CEdfFile();
    using ull = unsigned long long;
    if (fileLength < std::uint64_t(kFixedHeaderBytes))
        Fail(CEdfException::sizeMismatch,
             StrFormat("The file is too short for an EDF file: %llu bytes found, at least %d expected.", ull(fileLength),
                       kFixedHeaderBytes));
    std::uint8_t fixed[kFixedHeaderBytes];
    if (read(0, fixed, sizeof fixed) != sizeof fixed)
        Fail(CEdfException::sizeMismatch, "The header of the EDF file could not be read.");

    m_Version = Field(fixed, 8);
    if (m_Version != "0       ")
        Fail(CEdfException::badVersion, StrFormat("Unrecognized EDF format version string: %s.", m_Version.c_str()));
    m_Patient = Field(fixed + 8, 80);
    m_Recording = Field(fixed + 88, 80);
    m_StartDate = Field(fixed + 168, 8);
    m_StartTime = Field(fixed + 176, 8);
    m_HeaderBytes = Field(fixed + 184, 8);
    m_ReservedField = Field(fixed + 192, 44);
    const std::string reserved = Upper(m_ReservedField);
    if (reserved.find("EDF+C") != std::string::npos)
        m_Kind = kEdfPlusContinuous;
    else if (reserved.find("EDF+D") != std::string::npos)
        m_Kind = kEdfPlusDiscontinuous;
    m_NumRecordsText = Field(fixed + 236, 8);
    m_RecordDurationText = Field(fixed + 244, 8);
    m_NumSignalsText = Field(fixed + 252, 4);
    const std::int64_t records = ReadInt(m_NumRecordsText);
    m_RecordDuration = ReadReal(m_RecordDurationText);
    const std::int64_t ns = ReadInt(m_NumSignalsText);

    // The signal headers must be in the file before they are read.
    if (ns < 1)
        Fail(CEdfException::badHeader,
             StrFormat("The EDF file gives %lld signals in its header; it must have at least one.", (long long)ns));
    const std::uint64_t headerBytes = std::uint64_t(kFixedHeaderBytes) + std::uint64_t(kSignalHeaderBytes) * std::uint64_t(ns);
    if (fileLength < headerBytes)
        Fail(CEdfException::sizeMismatch,
             StrFormat("The EDF file is shorter than its header: %llu bytes found, %llu expected.", ull(fileLength),
                       ull(headerBytes)));
    std::vector<std::uint8_t> block(std::size_t(headerBytes) - kFixedHeaderBytes);
    if (read(kFixedHeaderBytes, block.data(), block.size()) != block.size())
        Fail(CEdfException::sizeMismatch, "The signal headers of the EDF file could not be read.");

    // Field-major order: each field for all signals, then the next field.
    const std::size_t n = std::size_t(ns);
    m_Signals.resize(n);
    const std::uint8_t* p = block.data();
    const auto readField = [&](std::size_t width, std::string CEdfSignal::*member) {
        for (std::size_t s = 0; s < n; ++s, p += width) m_Signals[s].*member = Field(p, width);
    };
    readField(16, &CEdfSignal::m_Label);
    readField(80, &CEdfSignal::m_Transducer);
    readField(8, &CEdfSignal::m_PhysDim);
    readField(8, &CEdfSignal::m_PhysMinText);
    readField(8, &CEdfSignal::m_PhysMaxText);
    readField(8, &CEdfSignal::m_DigMinText);
    readField(8, &CEdfSignal::m_DigMaxText);
    readField(80, &CEdfSignal::m_Prefilter);
    readField(8, &CEdfSignal::m_SamplesText);
    readField(32, &CEdfSignal::m_Reserved);
    m_DataOffset = headerBytes;

    const auto clampInt = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); };
    for (std::size_t s = 0; s < n; ++s) {
        CEdfSignal& sig = m_Signals[s];
        sig.m_Annotation = sig.m_Label.find(kAnnotationLabel) != std::string::npos;
        sig.m_PhysMin = ReadReal(sig.m_PhysMinText);
        sig.m_PhysMax = ReadReal(sig.m_PhysMaxText);
        sig.m_DigMin = clampInt(ReadInt(sig.m_DigMinText));
        sig.m_DigMax = clampInt(ReadInt(sig.m_DigMaxText));
        const std::int64_t perRecord = ReadInt(sig.m_SamplesText);
        if (perRecord < (sig.m_Annotation ? 0 : 1) || perRecord > INT_MAX)
            Fail(CEdfException::badHeader,
                 StrFormat("Signal %d (\"%s\") of the EDF file gives %lld samples per data record; a data signal needs "
                           "at least one.",
                           int(s) + 1, SignalName(sig).c_str(), (long long)perRecord));
        sig.m_SamplesPerRecord = int(perRecord);
        // Data signals beyond the traces a document holds are left out (their samples stay in the
        // records, which keep their layout).
        if (sig.m_Annotation)
            m_AnnotationSignals.push_back(int(s));
        else if (m_DataSignals.size() < std::size_t(kMaxDataSignals))
            m_DataSignals.push_back(int(s));
        else
            ++m_OmittedDataSignals;
    }
    if (m_DataSignals.empty())
        Fail(CEdfException::noDataSignals,
             "The EDF file holds annotations only and no data signals, so there are no traces to show.");
    if (records < 1 || records > INT_MAX)
        Fail(CEdfException::badHeader,
             StrFormat("The EDF file gives %lld data records; it must hold at least one complete record.",
                       (long long)records));
    m_NumRecords = int(records);
    if (!(m_RecordDuration > 0.0) || !std::isfinite(m_RecordDuration))
        Fail(CEdfException::badHeader,
             StrFormat("The EDF file gives a data record duration of \"%s\" seconds; it must be more than 0.",
                       TrimRight(m_RecordDurationText).c_str()));

    // Offsets within a record, gains, and the common rate of the data signals.
    std::int64_t offset = 0;
    std::int64_t common = 1;
    for (std::size_t s = 0; s < n; ++s) {
        CEdfSignal& sig = m_Signals[s];
        sig.m_RecordOffset = offset;
        offset += sig.m_SamplesPerRecord;
        sig.m_SamplesInFile = std::int64_t(sig.m_SamplesPerRecord) * m_NumRecords;
        sig.m_Gain = (sig.m_PhysMax - sig.m_PhysMin) / (double(sig.m_DigMax) - double(sig.m_DigMin));
        if (sig.m_Annotation || !IsDataSignal(int(s))) continue;
        sig.m_SampleInterval = m_RecordDuration * 1000.0 / double(sig.m_SamplesPerRecord);
        if (!std::isfinite(sig.m_PhysMin) || !std::isfinite(sig.m_PhysMax))
            Fail(CEdfException::badHeader,
                 StrFormat("Signal %d (\"%s\") of the EDF file gives a physical range (\"%s\" to \"%s\") that is "
                           "not a finite number.",
                           int(s) + 1, SignalName(sig).c_str(), TrimRight(sig.m_PhysMinText).c_str(),
                           TrimRight(sig.m_PhysMaxText).c_str()));
        if (sig.m_DigMax == sig.m_DigMin)
            Fail(CEdfException::badHeader,
                 StrFormat("Signal %d (\"%s\") of the EDF file has the same digital minimum and maximum (%d), so its "
                           "values cannot be scaled.",
                           int(s) + 1, SignalName(sig).c_str(), sig.m_DigMin));
        common = common / std::gcd(common, std::int64_t(sig.m_SamplesPerRecord)) * sig.m_SamplesPerRecord;
        if (common > INT_MAX)
            Fail(CEdfException::badHeader,
                 "The sample rates of the EDF file's signals have no common rate that the program can hold.");
    }
    m_SamplesPerRecord = offset;
    m_CommonSamplesPerRecord = int(common);
    // A finite duration can still give no usable interval (1e308 s makes it infinite in ms).
    const double interval = GetSampleInterval();
    if (!(interval > 0.0) || !std::isfinite(interval))
        Fail(CEdfException::badHeader,
             StrFormat("The EDF file gives a data record duration of \"%s\" seconds, which makes a sample interval "
                       "of %g ms; the interval must be a finite number more than 0.",
                       TrimRight(m_RecordDurationText).c_str(), interval));
    for (int s : m_DataSignals) m_Signals[std::size_t(s)].m_StretchFactor = int(common / m_Signals[std::size_t(s)].m_SamplesPerRecord);

    // The data records must fill the rest of the file exactly. Record bytes <= 2 x 9,999 x INT_MAX
    // and records <= INT_MAX, so the product fits in 128 bits.
    const unsigned __int128 expected =
        (unsigned __int128)m_DataOffset + (unsigned __int128)GetRecordBytes() * (unsigned __int128)m_NumRecords;
    if (expected != fileLength) {
        const unsigned long long shown = expected > UINT64_MAX ? ULLONG_MAX : ull(expected);
        Fail(CEdfException::sizeMismatch,
             StrFormat("The size of the EDF file does not match its header: %llu bytes found, %llu expected.",
                       ull(fileLength), shown));
    }
}

std::uint64_t CEdfFile::RecordBytePos(int signal, std::int64_t record) const
{
    const CEdfSignal& s = m_Signals[std::size_t(signal)];
    return m_DataOffset + 2 * std::uint64_t(record * m_SamplesPerRecord + s.m_RecordOffset);
}

std::uint64_t CEdfFile::SampleBytePos(int signal, std::int64_t sample) const
{
    const CEdfSignal& s = m_Signals[std::size_t(signal)];
    const std::int64_t n = s.m_SamplesPerRecord;
    return RecordBytePos(signal, sample / n) + 2 * std::uint64_t(sample % n);
}

// ---------------------------------------------------------------------------------------------------
// Annotation lists

std::string_view CEdfFile::NextTal(std::string_view bytes, std::size_t& pos)
{
    if (bytes.empty() || pos >= bytes.size() - 1) return {};
    const std::size_t end = std::min(bytes.find(kTalEnd, pos), bytes.size());
    const std::string_view tal = bytes.substr(pos, end - pos);
    pos = end + 1;
    return tal;
}

CEdfFile::cTal CEdfFile::SplitTal(std::string_view tal)
{
    cTal out;
    std::size_t i = 0;
    while (i < tal.size() && tal[i] == kFieldEnd) ++i;   // leading field ends are skipped
    const std::size_t stampEnd = std::min(tal.find(kFieldEnd, i), tal.size());
    const std::string_view stamp = tal.substr(i, stampEnd - i);
    out.m_EmptyStamp = stamp.empty();
    const std::size_t mark = stamp.find(kDurationMark);
    out.m_Onset = ForeignTextToUtf8(stamp.substr(0, mark));
    if (mark != std::string_view::npos) out.m_Duration = ForeignTextToUtf8(stamp.substr(mark + 1));
    for (std::size_t from = stampEnd + 1; from < tal.size();) {
        const std::size_t to = std::min(tal.find(kFieldEnd, from), tal.size());
        if (to > from) out.m_Texts.push_back(ForeignTextToUtf8(tal.substr(from, to - from)));
        from = to + 1;
    }
    return out;
}
