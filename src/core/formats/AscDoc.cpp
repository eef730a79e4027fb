/*
 * Turns a numeric text table into one temporary float file per column, then serves samples from
 * those files. OnOpenDocument drives the load: ReadTable probes the first lines, asks the user for
 * the layout, reopens the text and sends each row through the parser into the trace files. These
 * must be flushed before the cache starts, because FillCacheBlock later reads back only what has
 * reached the files. The layout the user accepts is kept in AscReadDefaults and offered for the
 * next table. A failed load drops the trace files, and destroying each one deletes its file.
 */
#include "formats/AscDoc.h"

#include <algorithm>
#include <bit>
#include <filesystem>

#include "app/FileUtils.h"
#include "app/Globals.h"
#include "app/StdioFile.h"
#include "formats/AscLineParser.h"
#include "formats/ForeignText.h"
#include "formats/ReaderQuestions.h"
#include "platform/Host.h"

// Flush writes the floats exactly as they lie in memory and FillCacheBlock reads the bytes
// straight back, with no byte swapping on either side.
static_assert(std::endian::native == std::endian::little, "trace files hold little-endian floats");

CAscReadDefaults AscReadDefaults;

namespace {

const char* const kNoDataText = "WARNING: no data channels read. Check skip rows or skip columns.";
constexpr std::size_t kWriteBufferValues = 16384;

} // namespace

// One trace's temporary file of 32-bit floats, written through a buffer while the table is read.
struct CAscDoc::cTraceFile {
    // Written during the open and kept open afterwards, since FillCacheBlock seeks and reads in
    // this same file.
    CFile file;
    std::vector<float> pending;

    // Writes only when the buffer is exactly full, so a remainder stays in memory until Flush is
    // called. With 20000 rows, 16384 values are written on the way and 3616 wait for the final
    // Flush.
    void Put(float v)
    {
        pending.push_back(v);
        if (pending.size() == kWriteBufferValues) Flush();
    }
    void Flush()
    {
        if (!pending.empty()) file.Write(pending.data(), pending.size() * sizeof(float));
        pending.clear();
    }
    ~cTraceFile()
    {
        // The path is copied before Abort, so the removal does not depend on what the file object
        // keeps afterwards. The error_code form of remove reports failure without throwing, which
        // matters inside a destructor.
        const std::string path = file.GetFilePath();
        file.Abort();
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove(path, ec);
    }
};

// Until a table is read the document has one trace but no trace file; FillCacheBlock checks both
// counts for this reason.
CAscDoc::CAscDoc()
{
    SetNumTraces(1);
    SetSampleInterval(1.0);
}

// Defined here rather than in the header because destroying the unique_ptr elements needs the
// complete cTraceFile type.
CAscDoc::~CAscDoc() { ReleaseTraceFiles(); }

void CAscDoc::ReleaseTraceFiles() { m_TraceFiles.clear(); }

std::vector<std::string> CAscDoc::TokenizeLabels(std::string_view line)
{
    return CAscLineParser(DecimalSeparator).TokenizeLabels(line);
}

// ---------------------------------------------------------------------------------------------------
// Opening

bool CAscDoc::OnOpenDocument(const std::string& path)
{
    if (!CDataDoc::OnOpenDocument(path)) return FailOpen();
    BeginOpen(path);
    bool ok = false;
    try {
        // ReadTable shows its own messages and returns false; only file exceptions, such as a
        // failed write to a trace file, are reported here. Both ways end in the release below, so
        // a half-written set of trace files does not outlive the open.
        ok = ReadTable(path);
    } catch (const CFileException& e) {
        MessageBoxF(MB_ICONERROR, "Couldn't read the text file %s.\n%s", path.c_str(), e.what());
    }
    if (!ok) {
        ReleaseTraceFiles();
        return FailOpen();
    }
    SetModifiedFlag(false);
    return EndOpen();
}

bool CAscDoc::ReadTable(const std::string& path)
{
    if (!ContainsNoCase(path, ".asc") && !ContainsNoCase(path, ".csv") && !ContainsNoCase(path, ".txt")) {
        Host().MessageBox("You must select a .asc, .csv or .txt file", MB_ICONERROR);
        return false;
    }
    CStdioFile text;
    if (!text.Open(path, CStdioFile::modeRead)) {
        Host().MessageBox("Couldn't open file", MB_OK);
        return false;
    }

    // The first lines: the preview, and how many of them look like a header.
    CReadAscSettings layout;
    int headerLines = 0;
    std::string line;
    for (int i = 0; i < kProbeLines && text.ReadString(line); ++i) {
        layout.m_Preview += ForeignTextToUtf8(TrimRight(line)) + "\r\n";
        if (CAscLineParser::IsNonDataLine(line)) ++headerLines;
    }
    // The stored default starts at -1, so the first file sets it even with no header lines. After
    // a file with 5 such lines, one with 2 is still offered 5 unless the user lowers it.
    if (AscReadDefaults.m_NonDataRows < headerLines) AscReadDefaults.m_NonDataRows = headerLines;
    layout.m_NonDataRows = AscReadDefaults.m_NonDataRows;
    layout.m_SkipColumns = AscReadDefaults.m_SkipColumns;
    layout.m_SampleInterval = AscReadDefaults.m_SampleInterval;

    text.Close();
    if (!AskUser(layout)) {
        SetOpenAborted(true);
        return false;
    }
    // The dialog keeps its values within these limits; a caller that did not is held to them.
    layout.m_SkipColumns = std::clamp(layout.m_SkipColumns, 0, CReadAscSettings::kMaxSkipColumns);
    // Must come before the label row is clamped, as it supplies that upper limit. A label row of 0
    // matches no row below, where counting starts at 1, and so means no labels.
    layout.m_NonDataRows = std::clamp(layout.m_NonDataRows, 0, CReadAscSettings::kMaxNonDataRows);
    layout.m_SampleInterval = std::clamp(layout.m_SampleInterval, CReadAscSettings::kMinSampleInterval,
                                         CReadAscSettings::kMaxSampleInterval);
    layout.m_LabelRow = std::clamp(layout.m_LabelRow, 0, layout.m_NonDataRows);
    AscReadDefaults.m_NonDataRows = layout.m_NonDataRows;
    AscReadDefaults.m_SkipColumns = layout.m_SkipColumns;
    AscReadDefaults.m_SampleInterval = layout.m_SampleInterval;
    SetSampleInterval(double(layout.m_SampleInterval));
    // The probe consumed lines, so the text is opened again to count rows from the first one under
    // the accepted layout.
    if (!text.Open(path, CStdioFile::modeRead)) {
        Host().MessageBox("Couldn't open file", MB_OK);
        return false;
    }

    // Header rows: the label row, and the rest into the file comment.
    CAscLineParser parser(DecimalSeparator);
    std::vector<std::string> labels;
    bool labelRowRead = false;
    std::string comment = GetFileComment();
    // Always returns false, so a caller can show the message, mark the open aborted and leave in
    // one statement.
    const auto fail = [this](const std::string& message, unsigned icon) {
        Host().MessageBox(message, icon);
        SetOpenAborted(true);
        return false;
    };
    // A NUL byte has no place in a text table: the file is binary or damaged, and no row is dropped
    // or read as something else without the user knowing.
    const auto nulRow = [&] {
        return fail(StrFormat("File row %lld holds a NUL byte: the file is not a text table, or it is damaged. "
                              "Aborting load.",
                              static_cast<long long>(text.GetLineNumber())),
                    MB_ICONERROR);
    };
    // The row count is tested before reading, so the first data row is not swallowed: with 2
    // header rows, k = 3 ends the loop and the next read gives row 3. If the text ends early, that
    // read fails and the no-data message follows.
    for (int k = 1; k <= layout.m_NonDataRows && text.ReadString(line); ++k) {
        if (line.find('\0') != std::string::npos) return nulRow();
        if (k == layout.m_LabelRow) {
            labels = parser.TokenizeLabels(line);
            labelRowRead = true;
        } else {
            comment += ForeignTextToUtf8(TrimRight(line)) + "\r\n";
        }
    }
    SetFileComment(comment);

    // The first data row sets the number of traces.
    if (!text.ReadString(line)) return fail(kNoDataText, MB_ICONERROR);
    if (line.find('\0') != std::string::npos) return nulRow();
    std::vector<float> values = parser.ParseNumbers(line);
    const int skip = layout.m_SkipColumns;
    // Signed arithmetic keeps a row shorter than the skipped columns negative: 2 values with 3
    // skipped give -1 and are refused, while 5 values with 2 skipped give 3 traces.
    const std::int64_t traces = std::int64_t(values.size()) - skip;
    if (traces < 1) return fail(kNoDataText, MB_ICONERROR);
    if (traces > kMaxTraces)
        return fail(StrFormat("WARNING: There appear to be %lld traces in this file, Skelmora cannot handle more than "
                              "128.\n(Make sure your traces are in column format, with each row a sample.)",
                              static_cast<long long>(traces)),
                    MB_ICONERROR);
    const int numTraces = int(traces);
    SetNumTraces(numTraces);
    for (int t = 0; t < numTraces; ++t) {
        auto f = std::make_unique<cTraceFile>();
        if (!OpenNewNativeDataFile(f->file)) return false;
        m_TraceFiles.push_back(std::move(f));
    }

    // Every row, written column by column into the trace files.
    const auto putRow = [&] {
        // Relies on values holding exactly skip + numTraces entries. The first row defines that
        // count and each later row is checked against it before this runs.
        for (int t = 0; t < numTraces; ++t) m_TraceFiles[std::size_t(t)]->Put(values[std::size_t(skip + t)]);
    };
    // The row that fixed the trace count is also the first sample, hence the row count starting at
    // 1.
    putRow();
    std::int64_t rows = 1;
    while (text.ReadString(line)) {
        if (line.find('\0') != std::string::npos) return nulRow();
        values = parser.ParseNumbers(line);
        if (values.size() != std::size_t(numTraces + skip))
            return fail(StrFormat("The number of samples in file row %lld is different from previous rows.\nAll rows "
                                  "must have the same number of samples. Aborting load.",
                                  static_cast<long long>(text.GetLineNumber())),
                        MB_ICONERROR);
        putRow();
        ++rows;
    }

    // A wrong number of labels only warns. Labels include the skipped columns: with 1 skipped,
    // "Time", "A", "B" name trace 0 "A" and trace 1 "B". If labels run out, the remaining traces
    // get no name from this row.
    if (labelRowRead) {
        if (labels.size() != std::size_t(numTraces + skip))
            Host().MessageBox("The number of trace labels read from the specified label row does not match the number "
                              "of data columns.\nCheck that there are no empty cells or separator tokens ('tab' or "
                              "',') within the labels.",
                              MB_ICONWARNING);
        for (int t = 0; t < numTraces && std::size_t(skip + t) < labels.size(); ++t)
            SetTraceInfo(t, labels[std::size_t(skip + t)]);
    }
    // Moves the last partly filled buffers to disk; without it the end of each trace would be
    // missing when the cache reads the files.
    for (auto& f : m_TraceFiles) f->Flush();
    SetNumSamples(rows);
    text.Close();

    SetFrameSize(4 * numTraces);
    for (int t = 0; t < numTraces; ++t) SetTraceFlag(t, 1);
    ReadHeaderIfWanted();
    ApplyTemplateIfWanted();
    StartCache();   // after the header's gains, which the cached samples are divided by
    UpdateAllViews();
    // A false result here still fails the open, and OnOpenDocument then discards the finished
    // trace files.
    return RunDetailsUnlessQuiet();
}

// ---------------------------------------------------------------------------------------------------
// Refill

void CAscDoc::FillCacheBlock()
{
    cBlockRange range;
    if (!BeginCacheBlock(range)) return;
    for (int t = 0; t < GetNumTraces() && std::size_t(t) < m_TraceFiles.size(); ++t) {
        CFile& file = m_TraceFiles[std::size_t(t)]->file;
        auto* row = reinterpret_cast<std::uint8_t*>(CacheRow(t));
        const std::size_t bytes = std::size_t(range.count) * sizeof(float);
        try {
            // Each file holds a single trace, so sample n lies at byte 4 * n: a block starting at
            // sample 1000 begins at byte 4000. The product is formed in 64 bits for long
            // recordings.
            file.Seek(std::int64_t(range.start) * std::int64_t(sizeof(float)), CFile::begin);
            // A read may return fewer bytes than asked, so it is repeated until the row is full or
            // the file ends.
            for (std::size_t got = 0; got < bytes;) {
                const std::size_t r = file.Read(row + got, bytes - got);
                if (r == 0) break;   // a short file leaves zeros after its data
                got += r;
            }
        } catch (const CFileException& e) {
            // The failure may come after part of the row was filled, so the whole row is zeroed.
            // The loop then goes on, and the other traces still get their samples.
            std::fill_n(CacheRow(t), range.count, 0.0f);
            if (NoteSampleReadFailure(e.what()))
                MessageBoxF(MB_ICONEXCLAMATION, "Couldn't read samples of trace %d.\n%s", t + 1, e.what());
        }
    }
    EndCacheBlock();   // divided by the experimental gains
}
