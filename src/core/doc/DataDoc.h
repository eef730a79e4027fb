#pragma once
// CDataDoc: the document of every data file the program shows, and the base of one document class
// per file format (the native data file, the foreign-format readers, the recording documents).
//
// It holds one recording: up to 128 traces of f32 samples sharing one sample interval, each with a
// run list of valid and gap runs; the 999 event channels, markers, annotations and scale bars; the
// display settings the files store; the file comment and the history text. Samples are never held
// whole: every read goes through one sequential read position and a block cache of 32,768 samples
// per trace, which the format refills through FillCacheBlock when a sample outside the cached block
// is read. The cache keeps a few blocks (HeldBlockCount), so that a caller reading one trace after
// another over the same span gets each block refilled once per pass, not once per trace. A block
// left with traces nobody has read from it (a caller walking one trace through the file) is kept
// too, within a memory budget shared by all documents (GetCacheMemoryBudget), so that the next
// trace's pass finds it instead of refilling it.
//
// Units: times in ms (f64), sample positions as i32 indices from 0, samples as f32. Traces are
// indexed 0-127 (shown from 1), event channels 0-998 (shown 1-999, the first 26 also a-z).
// Accessors do not check indices: callers keep traces below 128 and channels below 999.
//
// Views subscribe as IDocView listeners (platform/Document.h) and are told of changes through
// UpdateAllViews(hint); hint 1 asks a view to reload its display envelope and lay itself out.
// Questions, notices and progress go through Host() (platform/Host.h).
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <valarray>
#include <vector>

#include "doc/DocMarks.h"
#include "doc/EventChans.h"
#include "doc/SampleReader.h"
#include "doc/ViewDisplaySettings.h"
#include "numerics/Matrix.h"
#include "platform/Archive.h"    // CArchive, COLORREF, LOGFONTW
#include "platform/Document.h"
#include "platform/File.h"
#include "platform/FileIdentity.h"
#include "platform/GdiTypes.h"
#include "platform/PageMemory.h"

class CProgressPoll;
class IProgress;
class ITraceView;

// Limits of the model.
constexpr int kMaxTraces = 128;
constexpr int kMaxEventChans = CEventChanSet::kNumEventChans;   // 999
constexpr int kCacheBlockSize = 32768;                          // samples per trace in the cache
constexpr int kMaxSamplesPerTrace = 2147483647;                 // 2^31 - 1

// A trace's run list: lengths in samples of consecutive runs, valid at even positions (0, 2, ...),
// gaps at odd positions. The trace's sample count is the sum of all runs.
using CSegmentList = std::vector<int>;

class CDataDoc : public CDocument, public ISampleReader {
public:
    // Scale-bar records (doc/ScaleBar.h); the view creates and draws them.
    using cHorzScaleBar = ::cHorzScaleBar;
    using cVertScaleBar = ::cVertScaleBar;

    CDataDoc();
    ~CDataDoc() override;

    CDataDoc* AsDataDoc() override { return this; }
    // Run-time class name, as settings and dispatch tables store it.
    virtual const char* GetRuntimeClassName() const { return "CDataDoc"; }

    // ======================================================================================
    // Virtual operations of the document
    // ======================================================================================
    // Writes one trace's samples into an archive as f32 (the cached values, divided by the gain):
    // without gaps every sample, with gaps only the samples of valid runs.
    virtual void WriteTraceSamples(CArchive& ar, int t);
    // File-type code (EFileType, app/FileTypes.h); the base returns kFileTypeDataDoc (0).
    virtual int GetFileType() const;
    // Refills the caches from the read position. Contract, which every format keeps:
    //  1. a read position outside the data (negative, or at or past the end) changes nothing;
    //  2. otherwise the block start becomes the read position;
    //  3. every trace's row holds the samples block start .. block start + 32,767; whatever the
    //     format did not read (gaps, beyond the end) holds 0, never what an earlier block left;
    //  4. with gaps, the validity rows are true exactly inside valid runs;
    //  5. last, ApplyGainsToCache: every format's values are divided by the experimental gains
    //     (a format whose conversion takes the gain in itself applies it there instead);
    //  6. a failed read is reported through NoteSampleReadFailure, which makes the block unread.
    // BeginCacheBlock and EndCacheBlock do 1-2, the clearing of 3, 4 and 5; a format reads between
    // them (a format that writes every sample it is given may spare the clearing, see
    // BeginCacheBlock). The base reads nothing (a document without sample data). The cache calls it
    // through FillBlockAtReadPosition only.
    virtual void FillCacheBlock();
    // (samples of trace 0 - 1) x sample interval, ms.
    virtual double GetDuration() const;

    // ======================================================================================
    // Life cycle (the platform's CDocument)
    // ======================================================================================
    bool OnNewDocument() override;
    // Base part of every format's open: reads through Serialize; false when that fails or the open
    // was aborted. Foreign formats get the default event-channel layout again.
    bool OnOpenDocument(const std::string& path) override;
    // Foreign formats write only their side-car header (WriteHeaderFile(false)); the native file
    // saves through the platform's whole-file save.
    bool OnSaveDocument(const std::string& path) override;
    // A modified document asks whether to close without saving (OK) or stay open (Cancel).
    bool SaveModified() override;
    // File > Save: a foreign format writes its side-car header beside its data file (the data file is
    // never written); the native file rewrites its own tail (CFloatDoc). False when nothing was saved
    // (a message said why, unless there was nothing to save to).
    virtual bool OnFileSave();
    // Whether File > Save has a file to write: the document was read from a data file.
    virtual bool CanFileSave() const { return !m_DataFilePath.empty(); }
    // What another program did to the file the samples are read from (the file the format really
    // reads, whatever its path names now) since it was opened here, when a copy would take its samples
    // from the changed bytes (it was changed in place); empty otherwise. A touch that left the content
    // as it was is no change (FileIdentity.h).
    virtual cFileChange DescribeSampleSourceChange() const { return {}; }
    // What happened since the open to the file the data file path names (the file a side-car header
    // belongs to): deleted and replaced by another file count too. Empty for a document that keeps
    // no record of its file.
    virtual cFileChange DescribeDataFileChange() const { return {}; }
    // For a copy of the samples that has read them all and is about to keep what it wrote: throws a
    // runtime error saying so when the file changed in place while they were read (the copy would mix
    // two files' samples).
    void CheckSampleSourceAfterCopy() const;
    // A format's read of samples failed for reason (what it missed reads as 0). Within a whole-file
    // pass (WholeFileReads.h) this throws CSampleReadError naming the file, so that the pass keeps
    // nothing; otherwise it returns true the first time for the document (the format then shows its
    // message, once) and false after.
    bool NoteSampleReadFailure(const std::string& reason);
    // Reads of samples that failed since the document was made, and the last one's text.
    std::int64_t GetSampleReadFailures() const { return m_ReadFailures; }
    const std::string& GetLastReadFailure() const { return m_LastReadFailure; }
    bool InWholeFilePass() const { return m_WholeFilePasses > 0; }

    // Views (listeners).
    using CDocument::UpdateAllViews;
    void UpdateAllViews(int hint = 0) { CDocument::UpdateAllViews(nullptr, hint); }
    IDocView* GetFirstView() const { return GetViews().empty() ? nullptr : GetViews().front(); }
    // The active main trace view when it shows this document, else null.
    ITraceView* GetActiveMainView() const;
    // That view's window (ms); -1.0 (both -1.0) without such a view.
    double GetActiveViewStartTime() const;
    double GetActiveViewEndTime() const;
    std::pair<double, double> GetActiveViewTimeRange() const;
    // The first view's window when it is a main trace view; (-1.0, -1.0) otherwise.
    std::pair<double, double> GetFirstViewTimeRange() const;

    // ======================================================================================
    // File version, open and save helpers
    // ======================================================================================
    // True for 0 <= version <= the current file version; otherwise shows why and returns false
    // (readers go on reading either way).
    static bool CheckFileVersion(int version);
    std::uint16_t GetFileVersion() const { return m_FileVersion; }
    void SetFileVersion(std::uint16_t v) { m_FileVersion = v; }
    // Every trace's samples as WriteTraceSamples writes them, trace 0 first. The base reads the
    // cache block by block, all traces of a block together, and places each trace's part at its
    // offset in the output (which must be seekable); formats that copy straight from their own
    // file trace by trace override it.
    virtual void WriteAllTraceSamples(CArchive& ar);
    // Copies trace traces[i] as WriteTraceSamples writes it into out from byte offsets[i]; out's
    // position afterwards is unspecified. The base reads the cache block by block, all listed traces
    // of a block together, and keeps no block it has passed (in a pass that visits every trace once,
    // a format that reads traces straight from its file gives each trace's part of a block on its
    // own); the native file copies straight from its file trace by trace.
    virtual void CopyTraceSamples(CFile& out, std::span<const int> traces, std::span<const std::uint64_t> offsets);
    // Called between the pieces of every copy of samples into a file (the three writers above): the
    // long work around a copy polls its progress for Cancel there (and may throw to stop the copy).
    // Returns the poll it replaces; a copied document has none.
    std::function<void()> SetCopyPoll(std::function<void()> poll);
    void PollCopy() const
    {
        if (m_CopyPoll.fn) m_CopyPoll.fn();
    }
    // A whole-file pass that visits every trace once (a transform writing a new file): while on, the
    // document keeps no blocks beyond its few for traces not yet read, and formats read long runs of
    // one trace straight from the file where they can, so that memory stays at what is in hand.
    // Returns the state it replaces.
    bool SetOneVisitPass(bool on)
    {
        std::swap(on, m_OneVisitPass);
        return on;
    }
    bool IsOneVisitPass() const { return m_OneVisitPass; }
    // Only the valid samples among the first count samples of trace t.
    void WriteTraceSamplesValidOnly(CArchive& ar, int t, int count);
    // Every trace's run list as a counted i32 list. Loading checks each list (no negative run, a
    // total below 2^31, every trace as long as trace 0) and throws CArchiveException when damaged.
    void SerializeTraceSegments(CArchive& ar);
    void SerializeSegmentLists(CArchive& ar) { SerializeTraceSegments(ar); }

    bool IsOpening() const { return m_Opening != 0; }
    void SetOpening(bool on) { m_Opening = on ? 1 : 0; }
    bool IsOpenAborted() const { return m_OpenAborted != 0; }
    void SetOpenAborted(bool on) { m_OpenAborted = on ? 1 : 0; }
    // The reads of an open (File.h, FailedReadsOnThread): BeginOpenReads notes where the failed reads
    // of this thread stand; OpenReadsFailed tells whether a read of any file (the recording, its
    // companions, its side-car header) failed since, outside the refills of the sample cache, even one
    // that a reader caught and read past. What the open read is then incomplete, and the open must
    // fail: EndOpenReads(true) then shows "Couldn't open file %s.\n%s" with the system's reason and
    // returns false. Either way it ends the watch.
    void BeginOpenReads();
    bool OpenReadsFailed() const;
    bool EndOpenReads(bool report);
    const std::string& GetDataFilePath() const { return m_DataFilePath; }
    void SetDataFilePath(const std::string& path) { m_DataFilePath = path; }
    // The data file a format keeps open for sample reads; closed by the destructor.
    CFile& GetDataFile() { return m_DataFile; }
    const CFile& GetDataFile() const { return m_DataFile; }
    const std::string& GetRewritePath() const { return m_RewritePath; }
    void SetRewritePath(const std::string& path) { m_RewritePath = path; }
    int GetDataStartOffset() const { return m_DataStartOffset; }
    void SetDataStartOffset(int offset) { m_DataStartOffset = offset; }
    int GetFrameSize() const { return m_FrameSize; }
    void SetFrameSize(int bytes) { m_FrameSize = bytes; }

    // ---- Defined with the native data file, the side-car header and the text export ----
    // Side-car header ".skmr-hdr" beside a foreign data file; window: only the displayed window.
    bool WriteHeaderFile(bool window);
    // False when there is no side-car header, or when it is damaged: then the user is told which file
    // was ignored and the document keeps the settings it had. A read of it that the system failed
    // throws that CFileException: the header may be whole, and the open must not go on without it.
    bool ReadHeaderFile();
    void SerializeScaleBars(CArchive& ar);
    // Native file: header, header with added traces, tail block, whole tail (start, end -1: whole
    // file), whole tail with the document's own comment.
    void WriteFloatHeader(CArchive& ar);
    void WriteFloatHeaderSubset(CArchive& ar, const int* added, int outCount);
    void WriteFltTailBlock(CArchive& ar, const std::string& comment);
    void WriteFloatTail(CArchive& ar, const std::string& comment, int start, int end);
    void WriteFloatTailAll(CArchive& ar);
    // Writes the whole document as a new native data file and opens it; false, after a message, when
    // nothing was written.
    bool SaveAsNativeFile(const std::string& path, const std::string& text);
    // All traces and event channels as tab-separated text; comment first becomes the file comment.
    // interactive asks about gaps and shows its own progress; a caller's progress (a batch) is polled
    // instead when given. True when the whole file was written (Cancel leaves no file behind).
    bool ExportText(const std::string& path, const std::string& comment, bool interactive,
                    IProgress* progress = nullptr);
    // Marker and annotation sections (loading appends; layouts by the archive's load version).
    void SerializeMarkers(CArchive& ar) { m_Marks.SerializeMarkers(ar); }
    void SerializeAnnotations(CArchive& ar) { m_Marks.SerializeAnnotations(ar); }
    void WriteMarkers(CArchive& ar) { m_Marks.SerializeMarkers(ar); }
    void WriteAnnotations(CArchive& ar) const { m_Marks.WriteAnnotations(ar); }

    // ======================================================================================
    // Traces
    // ======================================================================================
    int GetNumTraces() const override { return m_NumTraces; }
    // Changing the trace count, the gaps flag, a gain or a run list empties the cache; the next read
    // refills it.
    void SetNumTraces(int n) { m_NumTraces = n; InvalidateCache(); }
    double GetTraceMax(int t) const { return m_DisplayMax[t]; }
    double GetTraceMin(int t) const { return m_DisplayMin[t]; }
    void SetTraceMax(int t, double v) { m_DisplayMax[t] = v; }
    void SetTraceMin(int t, double v) { m_DisplayMin[t] = v; }
    int GetTraceNumber(int t) const { return m_TraceNumbers[t]; }
    void SetTraceNumber(int t, int n) { m_TraceNumbers[t] = n; }
    COLORREF GetTraceColour(int t) const { return m_Colours[t]; }
    void SetTraceColour(int t, COLORREF c) { m_Colours[t] = c; }
    std::string GetTraceName(int t) const { return m_AxisLabels[t]; }     // axis label
    void SetTraceName(int t, const std::string& s) { m_AxisLabels[t] = s; }
    std::string GetTraceInfo(int t) const { return m_TraceLabels[t]; }    // trace label
    void SetTraceInfo(int t, const std::string& s) { m_TraceLabels[t] = s; }
    std::string GetTraceText(int t) const { return m_InfoTexts[t]; }      // information text
    void SetTraceText(int t, const std::string& s) { m_InfoTexts[t] = s; }
    int GetTraceLineMode(int t) const { return m_LineModes[t]; }
    void SetTraceLineMode(int t, int mode) { m_LineModes[t] = mode; }
    void SetTraceDotMode(int t, bool dots) { m_LineModes[t] = dots ? 0 : 1; }
    int GetTraceLineWidth(int t) const { return m_LineWidths[t]; }
    void SetTraceLineWidth(int t, int w) { m_LineWidths[t] = w; }
    // The line width of trace 0 when every trace has the same one, else -1.
    int GetCommonLineWidth() const;
    void SetAllLineWidths(int w);
    float GetTraceGain(int t) const { return float(m_Gains[t]); }
    double GetTraceGainD(int t) const { return m_Gains[t]; }
    void SetTraceGain(int t, double gain) { m_Gains[t] = gain; InvalidateCache(); }
    int GetTraceFlag(int t) const { return m_TraceShown[t]; }
    void SetTraceFlag(int t, int shown) { m_TraceShown[t] = shown; }
    int GetTraceClip(int t) const { return m_ClipFlags[t]; }
    void SetTraceClip(int t, int clip) { m_ClipFlags[t] = clip; }
    int GetClipWithAxesGap() const { return m_ClipWithAxesGap; }
    void SetClipWithAxesGap(int on) { m_ClipWithAxesGap = on; }
    int GetAxisScaleFigures() const { return m_AxisScaleFigures; }
    void SetAxisScaleFigures(int n) { m_AxisScaleFigures = n; }
    int GetDotSize() const { return m_DotSize; }
    void SetDotSize(int size) { m_DotSize = size; }
    int GetShowGaps() const { return m_ShowGaps; }
    void SetShowGaps(int on) { m_ShowGaps = on; }
    // Makes room for a trace inserted at t: the settings of traces t..126 move up by one.
    void ShiftTraceSettingsUp(int t);

    // ======================================================================================
    // Sample interval and time
    // ======================================================================================
    double GetSampleInterval() const override { return m_SampleInterval; }
    void SetSampleInterval(double ms) { m_SampleInterval = ms; }
    float GetSampleIntervalF() const { return float(m_SampleInterval); }
    void SetSampleRateHz(double hz) { m_SampleInterval = 1000.0 / hz; }
    double GetSampleRate() const { return 1.0 / m_SampleInterval; }          // samples per ms
    double GetSampleRateHz() const { return GetSampleRate() * 1000.0; }
    double SampleToTime(int i) const { return i * m_SampleInterval; }
    double GetSampleTime(int i) const { return i * m_SampleInterval; }
    float SampleToTimeF(float x) const { return float(m_SampleInterval) * x; }
    // ms / interval rounded to the nearest sample, halves away from zero.
    int TimeToSample(double ms) const;
    // ms / interval truncated toward zero.
    int TimeToSampleTrunc(double ms) const;
    // Time of sample i within its episode (plain time when the data are not episodic).
    double SampleToElapsedTime(int i) const;

    // ======================================================================================
    // Flags and texts
    // ======================================================================================
    int IsEpisodic() const { return m_Episodic; }
    // Also locks event channel a while on, so that the episode starts cannot be edited.
    void SetEpisodic(int on);
    int HasGaps() const { return m_HasGaps; }
    void SetHasGaps(int on) { m_HasGaps = on; InvalidateCache(); }
    bool HasNoData() const { return m_NoData != 0; }
    void SetNoData(bool on) { m_NoData = on ? 1 : 0; }
    std::string GetFileComment() const { return m_FileComment; }
    // Marks the document modified when the text changes.
    void SetFileComment(const std::string& text);
    std::string GetHistoryText() const { return m_HistoryText; }
    void SetHistoryText(const std::string& text) { m_HistoryText = text; }
    void AppendHistory(const std::string& text) { m_HistoryText += text; }

    // ======================================================================================
    // Display settings of the main view, kept for the files that store them
    // ======================================================================================
    const CViewDisplaySettings& GetViewDisplay() const { return m_Display; }
    CViewDisplaySettings& ViewDisplay() { return m_Display; }
    double GetDisplayStartTime() const { return m_Display.m_StartTime; }
    double GetDisplayEndTime() const { return m_Display.m_EndTime; }
    void SetDisplayStartTime(double ms) { m_Display.m_StartTime = ms; }
    void SetDisplayEndTime(double ms) { m_Display.m_EndTime = ms; }
    int GetReserved() const { return m_Reserved; }
    void SetReserved(int v) { m_Reserved = v; }
    int GetInitialSpanExponent() const { return m_InitialSpanExponent; }
    void SetInitialSpanExponent(int k) { m_InitialSpanExponent = k; }
    // Refreshes the copy from view, or from the active main trace view when view is null (this
    // document's first view when the active one shows another document). Nothing without a view.
    void GetDisplaySettingsFromView(ITraceView* view = nullptr);
    // Applies the program-wide ViewTemplateSettings under RetainFlags (template open mode).
    void ApplyRetainedSettings();

    // Trace-matrix display layout.
    int GetMatrixRows() const { return m_MatrixRows; }
    int GetMatrixCols() const { return m_MatrixCols; }
    int GetMatrixFillOrder() const { return m_MatrixFillOrder; }
    int GetMatrixStartCell() const { return m_MatrixStartCell; }
    int GetMatrixBlankCorners() const { return m_MatrixBlankCorners; }
    const std::vector<int>& GetMatrixCells() const { return m_MatrixCells; }
    void SetMatrixLayout(int rows, int cols, int fillOrder, int startCell, int blankCorners, std::vector<int> cells);

    // ======================================================================================
    // Segments (run lists), per trace t
    // ======================================================================================
    // Sum of all runs (valid and gap); trace 0's count is the length of the recording.
    int GetNumSamples(int t) const override;
    int GetNumSegments(int t) const { return int(m_Segments[t].size()); }
    int GetNumValidSamples(int t) const;
    const CSegmentList& GetTraceSegments(int t) const { return m_Segments[t]; }
    void GetTraceSegmentLengths(int t, CSegmentList& out) const { if (&out != &m_Segments[t]) out = m_Segments[t]; }
    void SetTraceSegments(int t, const CSegmentList& runs);
    int AddTraceSegment(int t, int length);
    // Entry run of trace t's list; throws std::out_of_range outside it.
    int GetSegmentLength(int t, int run) const { return m_Segments[t].at(std::size_t(run)); }
    void SetSegmentLength(int t, int run, int length);
    // start = sum of the runs before run, end = start + its length; true for a valid (even) run;
    // false, start and end untouched, when run is past the last run.
    bool GetSegmentBounds(int t, int run, int& start, int& end) const;
    // Valid samples among positions from .. to - 1.
    int CountValidSamplesInRange(int t, int from, int to) const;
    int GetShortestRun(int t) const;
    // Every trace becomes one valid run of n samples; 2^31 or more is refused with a message and
    // clamped to 2^31 - 1.
    void SetNumSamples(std::int64_t n);

    // ======================================================================================
    // Sample reading through the cache
    // ======================================================================================
    // Stores p. Nothing is refilled until a sample outside the held blocks is read, so moving the
    // position (by a read past a block's end, or to save and restore it) costs nothing. A block whose
    // refill met a failed read (its samples read as NaN, unread) is given up here: the next read, the
    // next time the data are shown or measured, reads the file again.
    void SetReadPosition(int p)
    {
        m_ReadPosition = p;
        if (m_BlockUnread) ForgetUnreadBlock();
    }
    int GetReadPosition() const { return m_ReadPosition; }
    void AdvanceReadPosition(int n);
    void SetReadPositionTime(double ms) { SetReadPosition(TimeToSample(ms)); }
    // Start of the block the last read was served from.
    int GetCacheBlockStart() const { return m_BlockStart; }
    // Forgets every cached block (after the format's source changed).
    void InvalidateCache();
    // Blocks of all traces the cache always may keep: 2 to 8, as many as fit in 32 MB. More are kept
    // while the cache memory budget allows, for blocks left with traces not yet read.
    int HeldBlockCount() const;
    // Bytes of samples this document's cache keeps besides the current block.
    std::int64_t GetHeldBytes() const;
    // The bytes the held blocks of all documents together may take before a document stops keeping
    // more than its 2 to 8 blocks: an eighth of the machine's memory, 64 MiB to 1 GiB. Setting it
    // returns the former budget.
    static std::int64_t GetCacheMemoryBudget() noexcept;
    static std::int64_t SetCacheMemoryBudget(std::int64_t bytes) noexcept;
    // Bytes the held blocks of all documents take.
    static std::int64_t GetAllHeldBytes() noexcept;
    // Refills (calls of FillCacheBlock by the cache) since the document was made.
    std::int64_t GetRefillCount() const { return m_RefillCount; }

    // The sample of trace t at the read position, then one step on. Outside the data (past the end,
    // or before 0) NaN; without data 0. Validity is not consulted (gaps read as 0).
    float GetSample(int t)
    {
        const int p = m_ReadPosition;
        if (p >= 0 && p < m_NumSamples && !m_NoData) {
            const std::int64_t col = std::int64_t(p) - m_BlockStart;
            if (col >= 0 && col < kCacheBlockSize) {
                m_ReadPosition = p + 1;
                m_RowsRead[std::size_t(t)] = 1;
                return m_SampleCache[t][col];
            }
        }
        return GetSampleSlow(t, nullptr);
    }
    float GetSampleValid(int t, bool* valid) { return GetSampleSlow(t, valid); }
    // At p, leaving the read position where it was (it may refill back).
    float GetSampleValidAt(int t, int p, bool* valid);
    float GetSampleValue(int t, int p);

    // All traces at the read position, then one step on (arrays of at least the number of traces).
    // Returns the number of traces; 1 without data (values[0] = 0); 0 past the end (all NaN).
    int GetNextSampleAllTraces(float* values);
    // Values and validity; true when every trace is valid.
    bool GetAllTracesAtPosition(float* values, bool* valid);
    // Validity of every trace at the read position, without reading or moving.
    bool GetValidFlagsAtPosition(bool* valid);

    void GetNextSamples(int t, int count, float* out);
    void GetNextSamplesValarray(std::valarray<float>& v, int t) { GetNextSamples(t, int(v.size()), std::begin(v)); }
    void GetNextSamplesVector(std::vector<float>& v, int t) { GetNextSamples(t, int(v.size()), v.data()); }
    std::valarray<float> GetNextSamplesArray(int t, int count);
    // Unless skip is set, count consecutive samples of trace t from the read position into out (NaN
    // past the end), the position moving on as GetSample moves it.
    void GetSamplesToArray(int t, int count, double* out, bool skip)
    {
        if (skip) return;
        for (int i = 0; i < count; ++i) out[i] = GetSample(t);
    }
    void GetSamples(int t, std::valarray<double>& out, bool skip = false)
    {
        GetSamplesToArray(t, int(out.size()), std::begin(out), skip);
    }
    // The valid samples of the block of count samples from start (at most one cache block).
    std::valarray<float> GetValidDataFromFileBuf(int t, int start, int count);
    // ISampleReader: count samples from start (NaN outside the data); the read position ends after
    // the run.
    void ReadSamples(int trace, int start, int count, float* out) override;
    // Whole-file passes without a copy: makes the block that holds sample p current (refilled when
    // needed) and returns the index of its first sample; CachedRow(t) then points at trace t's samples
    // of that block (gains applied) until a read leaves it. INT_MIN when p lies outside the data,
    // without data or with gaps (read those through ReadSamples).
    int HoldBlockAt(int p);
    const float* CachedRow(int t) const { return m_SampleCache.GetRow(t); }
    // True where the format stores each trace apart and reads long runs of one trace straight from
    // the file: a pass over several traces is then faster trace by trace than through blocks of all.
    virtual bool StoresTracesApart() const { return false; }

    // ---- Statistics over a run of samples (the read position ends after the run) ----
    void GetSegmentMeanSD(int t, int start, int count, double& mean, double& sd);
    void GetSegmentMedianRobustSD(int t, int start, int count, double& median, double& robustSD);
    // (k1-th smallest, k2-th largest) of the run; k = max(1, round(count x fraction)).
    std::pair<float, float> GetSegmentExtremeLevels(int t, int start, int count, float lowFraction,
                                                    float highFraction);
    std::pair<float, float> GetPercentileRange(int t, int start, int count, float lowFraction, float highFraction)
    {
        return GetSegmentExtremeLevels(t, start, count, lowFraction, highFraction);
    }
    // Mean (and sd, count) over duration ms from start; count = 1 when duration <= 0.
    float GetMeanSDAtTime(float start, float duration, int t, float& sd, int& count);
    // (mean, sd) of count samples from start; sd 0 for fewer than 2.
    std::pair<float, float> GetMeanSDInWindow(int start, int count, int t);
    // Extremes of trace t over the sample nearest from and the trunc((to - from) / dt) samples after
    // it (the first sample to reach an extreme keeps it), with the times of their samples.
    void FindExtremesInTimeRange(double from, double to, double& max, double& min, double& maxTime, double& minTime,
                                 int t);

    // ---- Cache maintenance and display ----
    // Divides every cached value of a trace whose gain is not exactly 1.0 by the gain (f64, stored f32).
    void ApplyGainsToCache();
    // The display envelope from startTime: for each of 4,000 points and each trace the maximum
    // (rows[0][t]) and minimum (rows[1][t]) of 2^k samples (one when k <= 0). Points that reach past
    // the end hold NaN. With gaps validRows[t][i] says whether any valid sample was seen; invalid
    // points hold 0, and from the end of the data on every point is invalid with NaN extremes.
    // Above 256 samples per point a "Reading data" progress runs, polled every 25 ms; false when the
    // user cancelled.
    bool FillDisplayEnvelope(float* rows[2][kMaxTraces], bool* validRows[kMaxTraces], double startTime, int k,
                             bool showCancel);

    // ======================================================================================
    // Event channels (forwarded to the channel set)
    // ======================================================================================
    CEventChanSet& EventChans() { return m_EventChans; }
    const CEventChanSet& EventChans() const { return m_EventChans; }
    CEventChan* GetEventChan(int chan) { return &m_EventChans.GetEventChan(chan); }
    const CEventChan* GetEventChan(int chan) const { return &m_EventChans.GetEventChan(chan); }
    int GetNumEvents(int chan) const { return m_EventChans.GetNumEvents(chan); }
    CEventSK* GetEvent(int chan, int idx) const { return m_EventChans.GetEvent(chan, idx); }
    int GetEventStart(int chan, int idx) const { return m_EventChans.GetEventStart(chan, idx); }
    int GetEventEnd(int chan, int idx) const { return m_EventChans.GetEventEnd(chan, idx); }
    int GetEventDuration(int chan, int idx) const { return GetEventChan(chan)->GetEventDuration(idx); }
    double GetEventStartTime(int chan, int idx) const { return GetEventStart(chan, idx) * m_SampleInterval; }
    int GetEventTag(int chan, int idx) const { return GetEventChan(chan)->GetEventTag(idx); }
    float GetEventValue(int chan, int idx) const { return GetEvent(chan, idx)->GetValue(); }
    CEventSK* SetEventColour(int chan, int idx, COLORREF c);
    int FindEventAtOrAfter(int chan, int pos, int from) const { return m_EventChans.FindEventAtOrAfter(chan, pos, from); }
    // The first event from index from that starts strictly after pos; -1 when none does.
    int FindEventAfter(int chan, int pos, int from) const { return FindEventAtOrAfter(chan, pos + 1, from); }
    // One end of an event moved in place (no re-sorting); false, nothing changed, for a locked channel.
    bool SetEventStart(int chan, int idx, int sample) { return GetEventChan(chan)->SetEventStart(idx, sample); }
    bool SetEventEnd(int chan, int idx, int sample) { return GetEventChan(chan)->SetEventEnd(idx, sample); }
    // Copies of all of src's events appended to dest; false when dest is locked.
    bool CopyEvents(int src, int dest) { return GetEventChan(dest)->CopyEventsFrom(*GetEventChan(src)); }
    // (largest, smallest) gap between consecutive events and event duration, in samples; (0, INT_MAX)
    // when there is nothing to measure.
    std::pair<int, int> GetEventGapRange(int chan) const { return GetEventChan(chan)->GetGapRange(); }
    std::pair<int, int> GetEventDurationRange(int chan) const { return GetEventChan(chan)->GetDurationRange(); }
    int FindLastEventEndingBy(int chan, int pos, int from) const
    {
        return m_EventChans.FindLastEventEndingBy(chan, pos, from);
    }
    int FindLastEventEndingBefore(int chan, int pos, int from) const
    {
        return m_EventChans.FindLastEventEndingBefore(chan, pos, from);
    }
    int IsEventChanShown(int chan) const { return m_EventChans.IsEventChanShown(chan); }
    void SetEventChanShown(int chan, int shown) { m_EventChans.SetEventChanShown(chan, shown); }
    std::string GetEventChanName(int chan) const { return GetEventChan(chan)->GetName(); }
    std::string GetEventChanDescription(int chan) const { return GetEventChan(chan)->GetDescription(); }
    void SetEventChanName(int chan, const std::string& s) { m_EventChans.SetEventChanName(chan, s); }
    void SetEventChanDescription(int chan, const std::string& s) { GetEventChan(chan)->SetDescription(s); }
    COLORREF GetEventChanColour(int chan) const { return GetEventChan(chan)->GetColour(); }
    void SetEventChanColour(int chan, COLORREF c) { GetEventChan(chan)->SetColour(c); }
    int GetEventChanParentTrace(int chan) const { return m_EventChans.GetEventChanParentTrace(chan); }
    // Parent trace; also marks the document modified and redraws its views.
    void SetEventChanParent(int chan, int trace);
    double GetEventChanDisplayPos(int chan) const { return m_EventChans.GetEventChanDisplayPos(chan); }
    void SetEventChanDisplayPos(int chan, double pos) { m_EventChans.SetEventChanDisplayPos(chan, pos); }
    void SetDefaultEventChanPos(int chan) { m_EventChans.SetDefaultEventChanPos(chan); }
    void SetAllEventChanNumericDisplay(int measure);
    bool HasEvents() const { return m_EventChans.HasEvents(); }
    bool ResetAllEventChans() { return m_EventChans.ResetAllEventChans(); }
    // Default positions of all channels (0-25 stacked from the top, the rest at 0.5), then an update.
    void LayoutEventChannels();
    // After an edit of event channels: marks the document modified, lets the first view (when it is
    // a main trace view) tell the event windows, and updates all views.
    void OnEventChansChanged();

    // The data files an operation runs on: this document's own path, or in batch mode the files the
    // user picks ("Select ALL Files to Process"; none when cancelled).
    std::vector<std::string> GetFilesToProcess(int batchMode) const;

    // ======================================================================================
    // Markers, annotations and scale bars (owned, forwarded to the marks)
    // ======================================================================================
    CDocMarks& Marks() { return m_Marks; }
    const CDocMarks& Marks() const { return m_Marks; }
    int GetNumMarkers() const { return m_Marks.GetNumMarkers(); }
    CMarker* GetMarker(int idx) const { return m_Marks.GetMarker(idx); }
    // Inserted after every marker of the same or an earlier time; the document takes ownership.
    void AddMarker(CMarker* marker) { m_Marks.AddMarker(std::unique_ptr<CMarker>(marker)); }
    void DeleteAllMarkers() { m_Marks.DeleteAllMarkers(); }
    bool AreMarkersLocked() const { return m_Marks.AreMarkersLocked(); }
    void SetMarkersLocked(bool on) { m_Marks.SetMarkersLocked(on); }

    int GetNumTraceAnnotations(int t) const { return m_Marks.GetNumTraceAnnotations(t); }
    CAnnotation* GetTraceAnnotation(int t, int idx) const { return m_Marks.GetTraceAnnotation(t, idx); }
    // Appends; the document takes ownership.
    void AddTraceAnnotation(int t, CAnnotation* a) { m_Marks.AddTraceAnnotation(t, std::unique_ptr<CAnnotation>(a)); }
    int HasAnnotations() const { return m_Marks.HasAnnotations() ? 1 : 0; }
    // Annotations of the traces below the number of traces.
    int GetTotalAnnotations() const;
    // These three mark the document modified.
    void DeleteTraceAnnotation(int t, int idx);
    void DeleteTraceAnnotations(int t);
    void DeleteAllAnnotations();
    // The lists of traces t..126 move up by one; trace t's list becomes empty (127's is dropped).
    void ShiftTraceAnnotationsUp(int t);
    bool AreAnnotationsLocked() const { return m_Marks.IsAnnotationsLocked(); }
    bool IsAnnotationsLocked() const { return m_Marks.IsAnnotationsLocked(); }
    void SetAnnotationsLocked(bool on) { m_Marks.SetAnnotationsLocked(on); }

    // Scale bars; scope = the event-triggered scope view's set.
    cHorzScaleBar* GetHorzScaleBar(bool scope = false) const { return m_Marks.GetHorzScaleBar(scope ? 1 : 0); }
    void SetHorzScaleBar(std::unique_ptr<cHorzScaleBar> bar, bool scope = false)
    {
        m_Marks.SetHorzScaleBar(std::move(bar), scope ? 1 : 0);
    }
    int GetNumVertScaleBars(bool scope = false) const { return m_Marks.GetNumVertScaleBars(scope ? 1 : 0); }
    cVertScaleBar* GetVertScaleBar(int idx, bool scope = false) const
    {
        return m_Marks.GetVertScaleBar(idx, scope ? 1 : 0);
    }
    void AddVertScaleBar(std::unique_ptr<cVertScaleBar> bar, bool scope = false)
    {
        m_Marks.AddVertScaleBar(std::move(bar), scope ? 1 : 0);
    }
    void DeleteAllScaleBars();

protected:
    // ---- Refill helpers for the formats' FillCacheBlock ----
    struct cBlockRange {
        int start = 0;   // first sample of the block (the read position)
        int count = 0;   // samples of the block inside the data: min(32,768, samples - start)
    };
    // What the format writes between BeginCacheBlock and EndCacheBlock.
    enum class ERowFill {
        kSome,   // any part of the rows: every row is zeroed first
        kAll,    // columns 0 .. count - 1 of every trace's row, whatever the read gets (a short read
                 // writes 0s): only the columns past the end of the data are zeroed. With gaps
                 // every row is zeroed all the same, as formats write only the valid runs.
    };
    // Sizes the caches when needed (traces x 32,768; validity only with gaps), sets the block start
    // to the read position, zeroes the rows as fill says and sets the validity rows from the run
    // lists. False, nothing changed, when the read position lies outside the data.
    bool BeginCacheBlock(cBlockRange& range, ERowFill fill = ERowFill::kSome);
    // Zeroes every row: a format that promised ERowFill::kAll and whose read failed part way.
    void ClearCacheRows();
    // The format's FillCacheBlock from the read position, its failed reads left to the format to
    // report (once). A block whose refill met a failed read holds no values: its samples read as NaN
    // (not valid, with gaps) and it is read again once the read position is set anew, never kept
    // among the held blocks. Every refill of the cache, the first block of an open too, goes through
    // here.
    void FillBlockAtReadPosition();
    // Within FillCacheBlock, after a failed read: only trace t's row missed samples (the rows marked
    // so read as NaN; without a mark, every row does).
    void MarkRowUnread(int t)
    {
        if (t >= 0 && t < kMaxTraces) m_UnreadRows[std::size_t(t)] = 1;
    }
    // Last step of every refill: ApplyGainsToCache.
    void EndCacheBlock() { ApplyGainsToCache(); }
    // A long run of one trace read straight from the file into out, without the block cache of all
    // traces (before the gain, which the caller divides by). False when the format cannot (interleaved
    // samples, no open file): the run then goes through the cache.
    virtual bool ReadTraceRunDirect(int /*trace*/, int /*start*/, int /*count*/, float* /*out*/) { return false; }

public:
    // Whether the run of trace t from start, count samples long, as the next read of a pass that
    // visits every trace once takes it, can be read without waiting for the disk; when not, the system
    // is asked to read it. The run as long ahead samples on is asked for too, so that a pass reading
    // run after run rarely waits. Long work waits here, polling Cancel, rather than in the read.
    // Formats whose reads it cannot tell say true.
    virtual bool PrepareRunRead(int /*t*/, int /*start*/, int /*count*/, int /*ahead*/) { return true; }

protected:
    // The valid runs of trace t that meet the samples from..from+count-1, as (cache column, index of
    // the run's first sample there among the trace's valid samples, length). Formats that store only
    // valid samples read each piece from their stored-sample index.
    struct cValidPiece {
        int column = 0;
        std::int64_t validIndex = 0;
        int length = 0;
    };
    std::vector<cValidPiece> GetValidPieces(int t, int from, int count) const;
    float* CacheRow(int t) { return m_SampleCache[t]; }
    bool* ValidityRow(int t) { return m_ValidCache[t]; }

private:
    // Reads the side-car header at path into this document; throws when it is damaged.
    void LoadHeaderFile(const std::string& path);
    float GetSampleSlow(int t, bool* valid);
    // Makes the block holding p the current one: a held block when one holds p, else a refill from p
    // (which becomes the read position) into the least recently used place. False when the cache
    // still does not hold p.
    bool EnsureBlock(int p);
    void SelectBlock(int p);
    // Refills the current block from p; a refill that throws leaves no block current.
    void RefillAt(int p);
    // Forgets the current block when its refill failed (SetReadPosition).
    void ForgetUnreadBlock();
    // A long run of one trace read straight from the file (ReadTraceRunDirect), divided by the gain;
    // NaN when a read of it failed. False when the format cannot.
    bool ReadRunStraight(int t, int start, int count, float* out);
    // Every trace's row of a block has been read since its refill (rows: the marks; all: every row).
    bool RowsAllRead(const std::array<std::uint8_t, kMaxTraces>& rows, bool all) const;
    bool AllRowsRead() const { return RowsAllRead(m_RowsRead, m_AllRowsRead); }
    void MarkAllRowsRead() { m_AllRowsRead = true; }
    std::int64_t BlockBytes() const;
    bool HoldsAllRows(const CPageRows<float>& samples, const CPageRows<bool>& valid) const
    {
        return samples.GetNumRows() >= m_NumTraces && (!m_HasGaps || valid.GetNumRows() >= m_NumTraces);
    }
    void RecountSamples();
    bool InData(int p) const { return p >= 0 && p < m_NumSamples; }
    bool InBlock(int p) const
    {
        const std::int64_t col = std::int64_t(p) - m_BlockStart;
        return col >= 0 && col < kCacheBlockSize;
    }
    bool FillEnvelopeNoGaps(float* rows[2][kMaxTraces], std::int64_t first, std::int64_t n, CProgressPoll& poll,
                            bool cancellable);
    bool FillEnvelopeGaps(float* rows[2][kMaxTraces], bool* validRows[kMaxTraces], std::int64_t first, std::int64_t n,
                          CProgressPoll& poll, bool cancellable);
    static bool EnvelopeCancelled(CProgressPoll& poll, bool cancellable, int point);

    friend class CWholeFileReads;
    // Failed reads of samples, and the whole-file passes running (WholeFileReads.h).
    std::int64_t m_ReadFailures = 0;
    std::string m_LastReadFailure;
    int m_WholeFilePasses = 0;
    bool m_ReadFailureShown = false;

    // File and opening state.
    std::string m_DataFilePath;
    CFile m_DataFile;
    std::uint16_t m_FileVersion = 0;
    std::uint8_t m_Opening = 0;
    std::uint8_t m_OpenAborted = 0;
    std::uint64_t m_FailedReadsBeforeOpen = UINT64_MAX;   // none noted: no open in progress

    // Traces and samples.
    std::array<CSegmentList, kMaxTraces> m_Segments;
    int m_ShowGaps = 1;
    int m_Episodic = 0;
    int m_HasGaps = 0;
    std::uint8_t m_NoData = 0;
    // The current block (the one reads are served from and refills write into)...
    CPageRows<float> m_SampleCache;
    int m_BlockStart = std::numeric_limits<int>::min();   // nothing cached yet
    CPageRows<bool> m_ValidCache;
    std::uint64_t m_BlockUsed = 0;
    std::uint64_t m_BlockFilled = 0;
    bool m_BlockUnread = false;                            // its refill met a failed read (FillBlockAtReadPosition)
    std::array<std::uint8_t, kMaxTraces> m_UnreadRows{};   // MarkRowUnread during the refill
    // Which traces' rows of the current block have been read since its refill (all: m_AllRowsRead).
    std::array<std::uint8_t, kMaxTraces> m_RowsRead{};
    bool m_AllRowsRead = false;
    // ... and the other blocks held, swapped in when a read needs one of them.
    struct cHeldBlock {
        explicit cHeldBlock(std::int64_t bytes);
        ~cHeldBlock();
        cHeldBlock(const cHeldBlock&) = delete;
        cHeldBlock& operator=(const cHeldBlock&) = delete;
        CPageRows<float> samples;
        CPageRows<bool> valid;
        int start = std::numeric_limits<int>::min();
        std::uint64_t used = 0;     // m_UseClock when it was last current
        std::uint64_t filled = 0;   // m_UseClock when it was refilled
        std::array<std::uint8_t, kMaxTraces> rowsRead{};
        bool allRowsRead = false;
        bool unread = false;
        std::int64_t charged = 0;   // bytes counted against the shared budget
    };
    std::vector<std::unique_ptr<cHeldBlock>> m_HeldBlocks;
    // The held block that holds sample p, if any.
    cHeldBlock* HeldBlockFor(std::int64_t p) const;
    std::uint64_t m_UseClock = 0;
    std::int64_t m_RefillCount = 0;
    int m_ReadPosition = 0;
    int m_NumSamples = 0;            // samples of trace 0, kept with the run lists

    // Display settings.
    CViewDisplaySettings m_Display;
    int m_Reserved = 0;
    int m_InitialSpanExponent = 0;
    std::array<double, kMaxTraces> m_DisplayMax;
    std::array<double, kMaxTraces> m_DisplayMin;
    std::array<int, kMaxTraces> m_TraceShown;
    std::array<std::string, kMaxTraces> m_AxisLabels;
    int m_DotSize = 1;
    std::array<int, kMaxTraces> m_TraceNumbers;
    std::array<int, kMaxTraces> m_LineModes;
    std::array<COLORREF, kMaxTraces> m_Colours;
    std::array<std::string, kMaxTraces> m_TraceLabels;
    std::array<std::string, kMaxTraces> m_InfoTexts;
    std::array<double, kMaxTraces> m_Gains;
    std::array<int, kMaxTraces> m_ClipFlags;
    int m_ClipWithAxesGap = 1;
    std::array<int, kMaxTraces> m_LineWidths;
    int m_AxisScaleFigures = 3;

    // Markers, annotations, scale bars and event channels.
    CDocMarks m_Marks;
    CEventChanSet m_EventChans;

    // Trace-matrix layout.
    int m_MatrixRows = 1;
    int m_MatrixCols = 1;
    int m_MatrixFillOrder = 0;
    int m_MatrixStartCell = 0;
    int m_MatrixBlankCorners = 0;
    std::vector<int> m_MatrixCells{0};

    // Frame-reading formats.
    int m_DataStartOffset = 0;
    int m_FrameSize = 0;

    struct cCopyPoll {
        std::function<void()> fn;
        cCopyPoll() = default;
        cCopyPoll(const cCopyPoll&) {}
        cCopyPoll& operator=(const cCopyPoll&) { return *this; }
    } m_CopyPoll;
    bool m_OneVisitPass = false;

    std::string m_RewritePath;
    std::string m_FileComment;
    std::string m_HistoryText;
    double m_SampleInterval = 1.0;
    int m_NumTraces = 0;
};
