/*
 * Builds new float data files from clipboard contents or from an equation. The parsing functions
 * check their text and fill a plain structure, and the matching write functions turn it into
 * header, samples and tail in that order. CreateAndOpenNewDataFile wraps such a writer: it asks
 * for a name, writes through an atomic file and opens the document only after the commit.
 * NewFileFromContiguousText runs its whole path from text to open document, while the sparse
 * helpers leave the sequence to their caller. A refusal is reported where it is found, and callers
 * just pass the false on.
 */
#include "transforms/NewFileFromClipboard.h"

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <limits>
#include <vector>

#include "app/GeneralUtils.h"
#include "app/Globals.h"
#include "doc/FloatDoc.h"
#include "formats/AscDoc.h"
#include "formats/ReaderQuestions.h"
#include "numerics/EquationParser.h"
#include "numerics/Rounding.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/Document.h"
#include "platform/Host.h"
#include "platform/UiRequests.h"
#include "transforms/EquationCalculator.h"
#include "transforms/PasteSparseTraceSettings.h"
#include "transforms/TransformNewData.h"

bool ExtractClipboardFileImage(const std::vector<std::uint8_t>& block, std::vector<std::uint8_t>& payload)
{
    // Cleared first, so payload is empty after each refusal.
    payload.clear();
    if (block.size() < 4) {
        Host().MessageBox("The Clipboard does not contain data in the correct format.", MB_ICONEXCLAMATION);
        return false;
    }
    // Put together byte by byte, so the result does not depend on the machine's byte order: the
    // hex bytes 10 01 00 00 give 16 + 256 = 272.
    const std::uint32_t n = std::uint32_t(block[0]) | std::uint32_t(block[1]) << 8 | std::uint32_t(block[2]) << 16 |
                            std::uint32_t(block[3]) << 24;
    if (n > 0x7FFFFFFFu) {
        Host().MessageBox("file too large to open", MB_ICONSTOP);
        return false;
    }
    // The subtraction cannot wrap, because blocks under 4 bytes have already been refused. Bytes
    // beyond the stated length are accepted and ignored.
    if (std::uint64_t(n) > block.size() - 4) {   // the length is not believed before it is checked
        MessageBoxF(MB_ICONSTOP,
                    "The clipboard data are damaged: they give a length of %u bytes, but only %u bytes follow.", n,
                    unsigned(block.size() - 4));
        return false;
    }
    payload.assign(block.begin() + 4, block.begin() + 4 + n);
    return true;
}

bool ParseSparseNewFileText(const std::string& text, const std::string& decimalSeparator, SSparseNewFileData& out)
{
    SClipboardTableChecks checks;
    checks.m_FiniteTimes = true;
    checks.m_MaxDataColumns = 128;
    if (!ParseClipboardTable(text, decimalSeparator, checks, out)) return false;
    if (out.m_Times.size() < 3) {
        Host().MessageBox("Clipboard data must contain at least 3 valid time and data values. Abandoning paste.",
                          MB_ICONSTOP);
        return false;
    }
    return true;
}

bool SparseTimesFitInterval(double lastTime, double interval)
{
    // Compared as doubles, before anything is rounded to int. The limit leaves room for the + 1 in
    // SparseDefaultSampleCount, so the count still fits an int. A last time of 3,000,000 at an
    // interval of 0.001 gives 3e9 and is refused, as is the infinite or NaN quotient of a zero
    // interval.
    if (lastTime / interval < double(std::numeric_limits<int>::max() - 1)) return true;
    MessageBoxF(MB_ICONSTOP,
                "At a sample interval of %lf the last time (%.3lf) lies beyond the last sample a file can hold. "
                "Choose a larger sample interval.",
                interval, lastTime);
    return false;
}

int SparseDefaultSampleCount(double lastTime, double interval)
{
    // The + 1 counts the sample at time 0: a last time of 10 at an interval of 2.5 gives position
    // 4 and so 5 samples. Call SparseTimesFitInterval first, since the rounding to int relies on
    // its limit.
    return numerics::RoundToInt(lastTime / interval) + 1;
}

double SparseSmallestTimeStep(const std::vector<double>& times)
{
    // Expects ascending times: 0, 2 and 5 give 2. With fewer than two times the largest double
    // comes back, so the result is no usable interval then.
    double smallest = std::numeric_limits<double>::max();
    for (std::size_t i = 1; i < times.size(); ++i) smallest = std::min(smallest, times[i] - times[i - 1]);
    return smallest;
}

std::vector<std::string> SparseTraceLabels(const SSparseNewFileData& data)
{
    // The added tab ends the last field, which the loop would otherwise leave out, as it stores a
    // field only on meeting a separator. With tabs as separators, a row of Time, A, an empty cell
    // and B gives four fields, enough for three data columns.
    const std::string row = data.m_LabelRow + "\t";
    std::vector<std::string> fields;
    std::size_t p = 0;
    for (std::size_t q; (q = row.find_first_of(data.m_Separators, p)) != std::string::npos; p = q + 1)
        fields.push_back(row.substr(p, q - p));
    if (fields.size() != data.m_Columns.size() + 1) {
        Host().MessageBox("Number of trace labels in header line does not match number of data columns. Trace labels "
                          "will not be used.",
                          MB_ICONEXCLAMATION);
        return {};
    }
    return std::vector<std::string>(fields.begin() + 1, fields.end());
}

void WriteSparseNewFile(CFile& file, const SSparseNewFileData& data, const SSparseNewFileSettings& settings)
{
    const int n = settings.m_NumSamples;
    const int traces = int(data.m_Columns.size());
    // An out-of-range method is brought to the nearest valid one. Method 0 leaves gaps between the
    // points, so it also switches extrapolation off.
    const int method = std::clamp(settings.m_Method, 0, 6);
    const bool extrapolate = settings.m_Extrapolate != 0 && method != 0;
    const std::vector<std::string> labels = settings.m_UseLabels ? SparseTraceLabels(data) : std::vector<std::string>{};
    // The grid positions are worked out once and shared by all traces. At an interval of 1 the
    // times 0, 2.6 and 5 go to samples 0, 3 and 5, and times closer together than the interval can
    // share a position.
    std::vector<int> positions;
    for (double t : data.m_Times) positions.push_back(numerics::RoundToInt(t / settings.m_SampleInterval));

    CFloatDoc doc;
    doc.SetSampleInterval(settings.m_SampleInterval);
    doc.SetNumTraces(traces);
    // The number of samples to store per trace. With extrapolation the trace is one run of all n
    // samples; otherwise BuildSparseSegments works on the runs and returns the count. The same
    // count must reach WriteSparseSamples below, so that the stored samples agree with the
    // segments set here.
    std::vector<int> counts(std::size_t(traces), n);
    for (int t = 0; t < traces; ++t) {
        std::vector<int> runs{n};
        if (!extrapolate) counts[std::size_t(t)] = BuildSparseSegments(runs, positions, n, method);
        doc.SetTraceSegments(t, runs);
        doc.SetTraceFlag(t, 1);
        doc.SetTraceNumber(t, t);
        doc.SetTraceName(t, StrFormat("Ax %d", t + 1));
        if (!labels.empty()) doc.SetTraceInfo(t, labels[std::size_t(t)]);
        if (method == 0) doc.SetTraceDotMode(t, true);
    }
    doc.SetHasGaps(method == 0 ? 1 : 0);
    doc.SetDisplayEndTime((n - 1) * settings.m_SampleInterval);

    CArchive ar(file, CArchive::store, 4096);
    doc.WriteFloatHeader(ar);
    for (int t = 0; t < traces; ++t) {
        float maximum = -3.4028235e38f, minimum = 3.4028235e38f;
        WriteSparseSamples(ar, positions, data.m_Columns[std::size_t(t)], counts[std::size_t(t)], method, extrapolate,
                           maximum, minimum);
        // The extremes are known only once the samples of the trace have been written, so they are
        // set in the document between the header and the tail.
        WidenFlatRange(maximum, minimum, 20.0f);
        doc.SetTraceMax(t, maximum);
        doc.SetTraceMin(t, minimum);
    }
    std::string history = MakeLogStartText() + "File: New: From clipboard: Sparse data\r\n\tGap fill: " +
                          CPasteSparseTraceSettings::MethodText(method, extrapolate, true) + "\r\n";
    doc.SetHistoryText(history);
    doc.WriteFloatTail(ar, settings.m_Comment, -1, -1);
    ar.Close();
}

bool CreateAndOpenNewDataFile(const std::function<bool(CFile&)>& write, const std::string& sourcePath)
{
    FileDialogSpec spec;
    spec.title = "New file name";
    spec.filter = "Skelmora (*.skmr-dat)|*.skmr-dat||";
    spec.defaultExt = "skmr-dat";
    const auto chosen = Host().ChooseSaveFile(spec);
    if (!chosen || chosen->empty()) return false;
    std::string path = *chosen;
    // Looks for a dot only from the last slash on, so a dot in a folder name does not count:
    // /data.v2/run gets the extension, while /data/run.1 stays as typed.
    if (path.find('.', path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/')) == std::string::npos)
        path += ".skmr-dat";
    // The error code overload returns false instead of throwing when the chosen file does not
    // exist yet, so a new name passes. The test compares the files themselves, not the spelling of
    // their paths.
    std::error_code same;
    if (!sourcePath.empty() && std::filesystem::equivalent(path, sourcePath, same)) {
        MessageBoxF(MB_ICONSTOP, "The new file cannot replace %s, the recording it is made from: choose another name.",
                    sourcePath.c_str());
        return false;
    }
    // Opening, writing and committing share one handler, so an exception from any of them ends in
    // the same message. Without Commit the output does not take the chosen name.
    try {
        CAtomicFile file(path);
        if (!write(file)) return false;   // said why; the temporary file goes
        file.Commit();
    } catch (const std::exception& e) {
        MessageBoxF(MB_ICONSTOP, "Couldn't write the new file %s:\n%s", path.c_str(), e.what());
        return false;
    }
    // Runs after the try block, when the atomic file object has been destroyed and the complete
    // file is in place.
    DocShell().OpenDocumentFile(path);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Contiguous text

namespace {

std::string NewFileTrimRight(const std::string& s)
{
    // Only the end is trimmed. Leading tabs stay, so a label row that starts with an empty cell
    // still shows this to TokenizeLabels. A row of nothing but white space becomes empty.
    const std::size_t end = s.find_last_not_of(" \t\r\n\v\f");
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// The rows of text: split at line feeds, empty rows dropped (a row of only "\r" stays).
std::vector<std::string> NewFileRows(const std::string& text)
{
    std::vector<std::string> rows;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t q = text.find('\n', p);
        if (q == std::string::npos) q = text.size();
        // Dropped rows do not count in the row numbers used later. In "a\n\nb" the b is row 2, but
        // in "a\r\n\r\nb" the row holding only "\r" is kept and b is row 3.
        if (q > p) rows.push_back(text.substr(p, q - p));
        p = q + 1;
    }
    return rows;
}

// The cells of s between runs of the separator characters.
std::vector<std::string> NewFileCells(const std::string& s, const char* separators)
{
    std::vector<std::string> cells;
    std::size_t p = s.find_first_not_of(separators);
    while (p != std::string::npos) {
        std::size_t q = s.find_first_of(separators, p);
        cells.push_back(s.substr(p, q == std::string::npos ? std::string::npos : q - p));
        // A whole run of separators is skipped, so "1\t\t3" gives two cells, not three. An empty
        // cell thus shortens its row, which the column check in ParseContiguousNewFileText can
        // then refuse.
        p = q == std::string::npos ? q : s.find_first_not_of(separators, q);
    }
    return cells;
}

}  // namespace

bool ParseContiguousNewFileText(const std::string& text, int skipColumns, int nonDataRows, int labelRow,
                                SContiguousNewFileData& out)
{
    out = SContiguousNewFileData{};
    const std::vector<std::string> rows = NewFileRows(text);
    // At least one row must remain after the skipped ones, so empty text is refused here even with
    // nonDataRows 0.
    if (nonDataRows >= int(rows.size())) {
        Host().MessageBox("You have skipped all the data rows! Abandoning.", MB_ICONEXCLAMATION);
        return false;
    }
    std::vector<std::string> labels;
    out.m_Comment = "Data from clipboard.\r\n";
    for (int r = 0; r < nonDataRows; ++r) {
        // labelRow is one-based, and 0 means none. It matches only within the non-data rows; the
        // label row is kept out of the comment, which collects the other skipped rows.
        if (r + 1 == labelRow)
            labels = CAscDoc::TokenizeLabels(NewFileTrimRight(rows[std::size_t(r)]));
        else
            out.m_Comment += NewFileTrimRight(rows[std::size_t(r)]) + "\r\n";
    }
    std::size_t columns = 0;
    std::vector<double> v;
    for (std::size_t r = std::size_t(nonDataRows); r < rows.size(); ++r) {
        const int dataRow = int(r) - nonDataRows + 1;
        if (NewFileTrimRight(rows[r]).empty()) continue;   // a row of only a carriage return holds no values
        // This first split keeps a carriage return as part of a cell and the second one drops it:
        // "5\t\r" counts as two cells here but yields one below. With one column skipped, such a
        // row passes the check and gives no values.
        std::vector<std::string> cells = NewFileCells(rows[r], "\t\n");
        if (int(cells.size()) <= skipColumns) {
            Host().MessageBox("You have skipped all the data columns! Abandoning.", MB_ICONEXCLAMATION);
            return false;
        }
        cells = NewFileCells(rows[r], "\t\r\n");
        std::vector<float> values;
        for (std::size_t c = std::size_t(skipColumns); c < cells.size(); ++c) {
            SplitLineToDoubles(cells[c], "\t", v, DecimalSeparator);
            if (v.empty()) {
                MessageBoxF(MB_ICONSTOP, "Error reading datum as float: row %d, text: '%s'", dataRow, cells[c].c_str());
                return false;
            }
            values.push_back(float(v[0]));
        }
        if (values.size() > 128) {
            Host().MessageBox("There are more than 128 traces in the data. Abandoning.", MB_ICONSTOP);
            return false;
        }
        // Zero means that no row has given values yet. The first row that does fixes the number of
        // traces, and later rows must match it, so all traces end up equally long.
        if (columns == 0) {
            columns = values.size();
            out.m_Traces.resize(columns);
        } else if (values.size() != columns) {
            MessageBoxF(MB_ICONSTOP,
                        "Row %d has %d columns, previous rows had %d columns. Need same number in each row. Abandoning.",
                        dataRow, int(values.size()), int(columns));
            return false;
        }
        for (std::size_t c = 0; c < columns; ++c) out.m_Traces[c].push_back(values[c]);
    }
    // Still zero when each data row was blank or held no values after the skipped columns.
    if (columns == 0) {
        Host().MessageBox("No data were read from the clipboard.", MB_ICONSTOP);
        return false;
    }
    // One entry per trace even without labels, because WriteContiguousNewFile indexes the labels
    // by trace.
    out.m_Labels.assign(columns, std::string());
    if (labelRow > 0) {
        if (labels.size() != columns + std::size_t(skipColumns))
            Host().MessageBox("The number of trace labels read from the specified label row does not match the number "
                              "of data columns.\nCheck that there are no empty cells or separator tokens ('tab' or "
                              "',') within the labels.",
                              MB_ICONEXCLAMATION);
        // A wrong number of labels brings only the notice, and those present are still used. With
        // one column skipped, three traces and the labels T, A and B, the traces get A, B and
        // none.
        for (std::size_t t = 0; t < columns; ++t)
            if (t + std::size_t(skipColumns) < labels.size()) out.m_Labels[t] = labels[t + std::size_t(skipColumns)];
    }
    return true;
}

void WriteContiguousNewFile(CFile& file, const SContiguousNewFileData& data, double interval)
{
    const int traces = int(data.m_Traces.size());
    // The length of the first trace stands for all, which holds for data from
    // ParseContiguousNewFileText.
    const int n = traces ? int(data.m_Traces[0].size()) : 0;
    CFloatDoc doc;
    doc.SetSampleInterval(interval);
    doc.SetNumTraces(traces);
    for (int t = 0; t < traces; ++t) {
        doc.SetTraceSegments(t, {n});
        doc.SetTraceFlag(t, 1);
        doc.SetTraceNumber(t, t);
        doc.SetTraceName(t, StrFormat("Ax %d", t + 1));
        if (!data.m_Labels[std::size_t(t)].empty()) doc.SetTraceInfo(t, data.m_Labels[std::size_t(t)]);
    }
    doc.SetDisplayEndTime((n - 1) * interval);
    CArchive ar(file, CArchive::store, 4096);
    doc.WriteFloatHeader(ar);
    for (int t = 0; t < traces; ++t) {
        const std::vector<float>& v = data.m_Traces[std::size_t(t)];
        ar.Write(v.data(), v.size() * sizeof(float));
        float maximum = -3.4028235e38f, minimum = 3.4028235e38f;
        for (float x : v) {
            maximum = std::max(maximum, x);
            minimum = std::min(minimum, x);
        }
        WidenFlatRange(maximum, minimum, 20.0f);
        doc.SetTraceMax(t, maximum);
        doc.SetTraceMin(t, minimum);
    }
    doc.SetHistoryText(MakeLogStartText() + "File: New: From clipboard: Contiguous data\r\n\r\n");
    doc.WriteFloatTail(ar, data.m_Comment, -1, -1);
    ar.Close();
}

bool NewFileFromContiguousText(const std::string& text)
{
    CReadAscSettings layout;
    int shown = 0, suggested = 0;
    for (const std::string& row : NewFileRows(text)) {
        if (shown == 20) break;
        const std::string trimmed = NewFileTrimRight(row);
        layout.m_Preview += trimmed + "\r\n";
        ++shown;
        // Counts the rows among the first 20 with a character that plain numbers do not use.
        // "Time\tA", "ms\tmV" and "0\t1.5" suggest 2. A row with 1e-5 counts as well because of
        // its e, so the figure is just a starting value for the dialog.
        if (trimmed.find_first_not_of("0123456789.- \t\r\v\f,;") != std::string::npos) ++suggested;
    }
    layout.m_NonDataRows = std::min(suggested, CReadAscSettings::kMaxNonDataRows);
    layout.m_SampleInterval = 1.0f;
    if (!AskUser(layout)) return false;
    SContiguousNewFileData data;
    if (!ParseContiguousNewFileText(text, layout.m_SkipColumns, layout.m_NonDataRows, layout.m_LabelRow, data))
        return false;
    const double interval = double(layout.m_SampleInterval);
    // The text is parsed before a file name is asked for, so bad data never lead to the save
    // dialog. Capturing by reference works because the writer is called before
    // CreateAndOpenNewDataFile returns.
    return CreateAndOpenNewDataFile([&](CFile& file) {
        WriteContiguousNewFile(file, data, interval);
        return true;
    });
}

// ---------------------------------------------------------------------------------------------------
// User-defined

bool WriteUserDefinedNewFile(CFile& file, const SUserDefinedNewFile& settings)
{
    const int n = settings.m_NumSamples;
    const double interval = settings.m_SampleInterval;
    numerics::EquationParser parser(0, interval, "0");
    // The equation is checked before anything goes into the file. Dummy data skip this check,
    // though their equation text still becomes part of the trace information.
    if (!settings.m_Dummy && !parser.SetEquationText(settings.m_Equation)) {
        ReportEquationError(parser);
        return false;
    }
    CFloatDoc doc;
    doc.SetSampleInterval(interval);
    doc.SetNumTraces(1);
    if (settings.m_Dummy) {
        // A run of 0 valid samples followed by a gap of n. No samples are written for such a
        // trace, and its extremes are not set.
        doc.SetTraceSegments(0, {0, n});
        doc.SetHasGaps(1);
    } else {
        doc.SetTraceSegments(0, {n});
    }
    doc.SetTraceFlag(0, 1);
    doc.SetTraceNumber(0, 0);
    doc.SetTraceInfo(0, settings.m_Equation + "; ");
    doc.SetTraceName(0, "Ax 1");
    doc.SetDisplayEndTime((n - 1) * interval);
    CArchive ar(file, CArchive::store, 4096);
    doc.WriteFloatHeader(ar);
    if (!settings.m_Dummy) {
        float maximum = -3.4028235e38f, minimum = 3.4028235e38f;
        std::vector<float> chunk;
        chunk.reserve(8192);
        try {
            for (int i = 0; i < n; ++i) {
                // The time is computed from the index instead of being summed up, so rounding
                // errors do not build up over long traces.
                parser.m_Time = i * interval;
                const float y = float(parser.Evaluate());
                maximum = std::max(maximum, y);
                minimum = std::min(minimum, y);
                chunk.push_back(y);
                // The second condition writes the last, partly filled block: 10000 samples go out
                // as 8192 and then 1808.
                if (chunk.size() == 8192 || i == n - 1) {
                    ar.Write(chunk.data(), chunk.size() * sizeof(float));
                    chunk.clear();
                }
            }
        } catch (const mu::ParserError& e) {
            // Earlier blocks may already be written when the evaluation fails. Returning false
            // makes CreateAndOpenNewDataFile leave without a commit, so the partial output is not
            // kept.
            Host().MessageBox(e.GetMsg(), MB_OK);
            return false;
        }
        WidenFlatRange(maximum, minimum, 20.0f);
        doc.SetTraceMax(0, maximum);
        doc.SetTraceMin(0, minimum);
    }
    doc.SetHistoryText(MakeLogStartText() + "File: New: User defined\r\n\r\n");
    doc.WriteFloatTail(ar, settings.m_Comment, -1, -1);
    ar.Close();
    return true;
}
