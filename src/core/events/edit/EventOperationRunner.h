#pragma once
// The event-operation runner: the one road by which a configured event operation (its settings, as
// its dialog or a batch list left them) is applied to one data file or to many.
//
// For each path it finds the open document (or opens the file without a window), points the
// operation at it, picks the operation by the settings' class in the dispatch table below, runs it,
// and in batch mode saves what changed (the native file in place, any other file's side-car header)
// and closes the documents it opened. Problems go to the process-error text, one entry per problem,
// and the run goes on with the next file; the caller shows the text afterwards (ShowProcessErrors).
//
// The dispatch table holds every row, in the order in which classes are tested; each subsystem
// binds its rows to its settings classes and routines when the program starts (CoreRegistry.cpp).
// A row that nothing has bound yet is still known by its class name: such an operation reports that
// it is not available.
#include <array>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/ProcessErrorReport.h"   // ShowProcessErrors, for the runner's callers

class CBatchBaseSettings;
class CDataDoc;
class CStdioFile;
class IDocView;
class IProgress;

// The rows of the dispatch table, in test order.
enum class EEventOpRow : int {
    AdjustTimes, DataAssoc, TimeFilter, Duration, ValueFilter, MakePointProcess, Logic, DelList,
    MergeChannels, Align, FreqFilter, BurstDetect, HillAnalysis, RhythmDetect, InsertPointProcess,
    LabelFilter, FromLabel, MarkersToEvents, EventList, Threshold, PatternRecognition,
    MultiTracePatternRecognition, Activity, Osc, Spectrum, MergeOverlap,
    Count
};

// What an event spectrum gives the runner for its side files.
struct cEventSpectrumResult {
    bool carrierOnly = false;      // one summary line per file into "carrier_freq.txt"
    double peakFrequency = -1.0;   // frequency of the highest power (-1 for an empty spectrum)
    double peakPower = -1.0;
    int segments = 0;              // FFT segments analysed
    int sourceChan = 0;            // names the per-file file: "_%c%d.txt"
    int trace = 0;
    struct cBin {
        double frequency, power, logPower;
    };
    std::vector<cBin> bins;        // the per-file file, one line each
};

class CEventOperationTable {
public:
    using Operation = std::function<bool(CDataDoc&, CBatchBaseSettings&)>;
    using Matcher = std::function<bool(const CBatchBaseSettings&)>;
    // Event list: true when it lists into its own window; otherwise the writer fills the file.
    using ListsToWindow = std::function<bool(const CBatchBaseSettings&)>;
    using ListWriter = std::function<bool(CDataDoc&, CBatchBaseSettings&, CStdioFile* file)>;
    using Spectrum = std::function<cEventSpectrumResult(CDataDoc&, CBatchBaseSettings&)>;
    // Runs before each file's operation (the analysis dialogs fill their event blocks here).
    using Prepare = std::function<void(CBatchBaseSettings&, CDataDoc&, IDocView* view)>;

    struct cRow {
        EEventOpRow row;
        const char* className;   // the settings' run-time class name
        Matcher matches;         // "is a kind of" the row's class; unset: the exact class name
        Operation run;
        ListsToWindow listsToWindow;
        ListWriter writeList;
        Spectrum spectrum;
        bool IsAvailable() const { return bool(run) || bool(writeList) || bool(spectrum); }
    };

    // The program's table.
    static CEventOperationTable& Instance();
    // Every row, none bound.
    CEventOperationTable();

    // Binds a row to settings class T (and the classes derived from it) and its routine.
    template <typename T> void Register(EEventOpRow row, std::function<bool(CDataDoc&, T&)> op)
    {
        cRow& r = Bind<T>(row);
        r.run = [op = std::move(op)](CDataDoc& doc, CBatchBaseSettings& s) { return op(doc, static_cast<T&>(s)); };
    }
    template <typename T>
    void RegisterEventList(std::function<bool(const T&)> toWindow, std::function<bool(CDataDoc&, T&, CStdioFile*)> write)
    {
        cRow& r = Bind<T>(EEventOpRow::EventList);
        r.listsToWindow = [f = std::move(toWindow)](const CBatchBaseSettings& s) { return f(static_cast<const T&>(s)); };
        r.writeList = [f = std::move(write)](CDataDoc& doc, CBatchBaseSettings& s, CStdioFile* file) {
            return f(doc, static_cast<T&>(s), file);
        };
    }
    template <typename T> void RegisterSpectrum(std::function<cEventSpectrumResult(CDataDoc&, T&)> analyse)
    {
        cRow& r = Bind<T>(EEventOpRow::Spectrum);
        r.spectrum = [f = std::move(analyse)](CDataDoc& doc, CBatchBaseSettings& s) { return f(doc, static_cast<T&>(s)); };
    }
    void AddPrepare(Prepare prepare) { m_Prepare.push_back(std::move(prepare)); }

    // The first row whose class the settings are a kind of, or null.
    const cRow* Find(const CBatchBaseSettings& settings) const;
    const cRow& GetRow(EEventOpRow row) const { return m_Rows[std::size_t(row)]; }
    const std::vector<Prepare>& GetPrepare() const { return m_Prepare; }

private:
    template <typename T> cRow& Bind(EEventOpRow row)
    {
        static_assert(std::is_base_of_v<CBatchBaseSettings, T>);
        cRow& r = m_Rows[std::size_t(row)];
        r.matches = [](const CBatchBaseSettings& s) { return dynamic_cast<const T*>(&s) != nullptr; };
        return r;
    }

    std::array<cRow, std::size_t(EEventOpRow::Count)> m_Rows;
    std::vector<Prepare> m_Prepare;
};

// How a run went.
struct cEventRunSummary {
    int files = 0;       // documents the operation was run on
    int changed = 0;     // of which it changed
    int saved = 0;       // saved after the change (batch mode)
    // Documents whose result is not all on disk: not opened, no such operation, the changes not saved
    // or a file the operation writes not written (each named in the process-error text).
    int failed = 0;
    bool cancelled = false;
};

// Runs settings' operation on each path in order (batch mode: with a progress window and saving).
// current is the document the caller works on: a path equal to its path, or an empty path, stands for
// it. Problems are appended to the process-error text. A caller that chains runs may hand its own
// progress, which is then polled for Cancel in place of a window of the run's own.
cEventRunSummary RunEventOperation(CBatchBaseSettings& settings, const std::vector<std::string>& paths,
                                   CDataDoc* current = nullptr,
                                   const CEventOperationTable& table = CEventOperationTable::Instance(),
                                   IProgress* progress = nullptr);

// The texts the runner reports.
extern const char* const kUnrecognisedOperationText;   // string 857
