#pragma once
// CEdfFile: the layout of a European Data Format file (plain EDF, and EDF+ continuous "EDF+C" or
// discontinuous "EDF+D"): the fixed 256-byte header, then 256 bytes per signal stored field by
// field for all signals, then the data records. A record holds, signal after signal in header
// order, that signal's samples for the record as 16-bit little-endian two's-complement integers.
//
// ReadHeader reads and checks the header through a byte source before anything is sized from it:
// the signal count against the file, at most 128 data signals, the record count, duration and
// per-signal sample counts, and the file's size against what the header declares (all sizes in 64
// bits). The class holds no samples; it says where each sample lies. Errors throw CEdfException
// with a text for the user.
//
// EDF+ annotation signals (label containing "EDF Annotations") carry time-stamped annotation lists
// (TALs) instead of samples: "onset [0x15 duration] 0x14 text 0x14 text 0x14 ... 0x00".
#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class CEdfException : public std::runtime_error {
public:
    enum Cause {
        badVersion,      // the version field is not "0       "
        badHeader,       // a header value is impossible
        noDataSignals,   // annotation signals only: nothing to show as traces
        sizeMismatch,    // the file is not as long as its header says
    };
    CEdfException(Cause cause, const std::string& text) : std::runtime_error(text), m_cause(cause) {}
    Cause m_cause;
};

// One signal of the file, with the values derived from its header fields.
struct CEdfSignal {
    // Header fields as read, padding included (widths 16, 80, 8, 8, 8, 8, 8, 80, 8, 32), as UTF-8.
    std::string m_Label, m_Transducer, m_PhysDim, m_PhysMinText, m_PhysMaxText, m_DigMinText, m_DigMaxText,
        m_Prefilter, m_SamplesText, m_Reserved;
    double m_PhysMin = 0.0;
    double m_PhysMax = 0.0;
    int m_DigMin = 0;
    int m_DigMax = 0;
    int m_SamplesPerRecord = 0;        // n
    std::int64_t m_SamplesInFile = 0;  // records x n
    int m_StretchFactor = 0;           // common samples per record / n (data signals only)
    double m_SampleInterval = 0.0;     // ms, at the signal's own rate
    std::int64_t m_RecordOffset = 0;   // samples of the signals before this one in a record
    double m_Gain = 0.0;               // (physical max - min) / (digital max - min)
    bool m_Annotation = false;         // label contains "EDF Annotations"

    // Physical value of a raw sample: (d - digital min) x gain + physical min, in double precision.
    float DigToPhys(std::int16_t raw) const { return float(double(int(raw) - m_DigMin) * m_Gain + m_PhysMin); }
    // Of an interpolated raw value: the subtraction in single precision, the rest in double.
    float DigToPhys(float raw) const { return float(double(raw - float(m_DigMin)) * m_Gain + m_PhysMin); }
};

class CEdfFile {
public:
    enum EKind : int { kPlainEdf = 0, kEdfPlusContinuous = 1, kEdfPlusDiscontinuous = 2 };
    static constexpr int kFixedHeaderBytes = 256;
    static constexpr int kSignalHeaderBytes = 256;
    static constexpr int kMaxDataSignals = 128;
    static constexpr const char* kAnnotationLabel = "EDF Annotations";

    // Reads bytes at a file position into dest; returns the bytes delivered.
    using ReadFn = std::function<std::size_t(std::uint64_t pos, void* dest, std::size_t bytes)>;

    // Reads and checks the header of a file of fileLength bytes. Throws CEdfException.
    void ReadHeader(const ReadFn& read, std::uint64_t fileLength);

    int GetKind() const { return m_Kind; }
    int GetNumSignals() const { return int(m_Signals.size()); }
    const CEdfSignal& GetSignal(int s) const { return m_Signals[std::size_t(s)]; }
    const std::vector<CEdfSignal>& GetSignals() const { return m_Signals; }
    // Signal indexes of the data signals shown as traces (the first 128 of the file, in file order)
    // and of the annotation signals; the data signals left out beyond the first 128.
    const std::vector<int>& GetDataSignals() const { return m_DataSignals; }
    int GetNumOmittedDataSignals() const { return m_OmittedDataSignals; }
    bool IsDataSignal(int s) const
    {
        return std::find(m_DataSignals.begin(), m_DataSignals.end(), s) != m_DataSignals.end();
    }
    const std::vector<int>& GetAnnotationSignals() const { return m_AnnotationSignals; }
    int GetNumRecords() const { return m_NumRecords; }
    double GetRecordDuration() const { return m_RecordDuration; }   // seconds
    // Samples of all signals in one record, annotation signals included, and its size in bytes.
    std::int64_t GetSamplesPerRecord() const { return m_SamplesPerRecord; }
    std::int64_t GetRecordBytes() const { return 2 * m_SamplesPerRecord; }
    // L: the least common multiple of the data signals' samples per record.
    int GetCommonSamplesPerRecord() const { return m_CommonSamplesPerRecord; }
    // The common sample interval, record duration x 1000 / L ms, and each trace's length, L x records.
    double GetSampleInterval() const { return m_RecordDuration * 1000.0 / double(m_CommonSamplesPerRecord); }
    std::int64_t GetSamplesPerTrace() const { return std::int64_t(m_CommonSamplesPerRecord) * m_NumRecords; }
    // File position of the first data record (256 + 256 x signals).
    std::uint64_t GetDataOffset() const { return m_DataOffset; }
    // File position of a signal's first sample in record r, and of its sample i (0-based, at its own rate).
    std::uint64_t RecordBytePos(int signal, std::int64_t record) const;
    std::uint64_t SampleBytePos(int signal, std::int64_t sample) const;

    // Fixed header fields as read (widths 8, 80, 80, 8, 8, 8, 44, 8, 8, 4), as UTF-8.
    std::string m_Version, m_Patient, m_Recording, m_StartDate, m_StartTime, m_HeaderBytes, m_ReservedField,
        m_NumRecordsText, m_RecordDurationText, m_NumSignalsText;

    // Numeric header fields, read the tolerant way: leading blanks and a sign allowed, reading stops
    // at the first character that is not part of the number, no number gives 0. Integers saturate.
    static std::int64_t ReadInt(std::string_view field);
    static double ReadReal(std::string_view field);

    // ---- Annotation lists ----
    struct cTal {
        bool m_EmptyStamp = true;          // the TAL has no time stamp (nothing before its first 0x14)
        std::string m_Onset;               // "+12.5"
        std::string m_Duration;            // empty when none is given
        std::vector<std::string> m_Texts;  // non-empty annotation texts, UTF-8
    };
    // The TAL that starts at pos of an annotation signal's bytes in one record: the bytes up to the
    // next byte 0 or the end. pos moves past it and its byte 0. Empty when none is left (the walk
    // ends at the first empty TAL or when pos reaches the last byte).
    static std::string_view NextTal(std::string_view bytes, std::size_t& pos);
    // Splits a TAL's text into onset, duration and texts.
    static cTal SplitTal(std::string_view tal);

private:
    int m_Kind = kPlainEdf;
    int m_NumRecords = 0;
    double m_RecordDuration = 0.0;
    std::vector<CEdfSignal> m_Signals;
    std::vector<int> m_DataSignals;
    std::vector<int> m_AnnotationSignals;
    int m_OmittedDataSignals = 0;
    std::int64_t m_SamplesPerRecord = 0;
    int m_CommonSamplesPerRecord = 1;
    std::uint64_t m_DataOffset = 0;
};
