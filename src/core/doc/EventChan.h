#pragma once
// CEventChan: one event channel: its events in order of start, display and detection settings and
// the per-event extra values (principal-component weights 1-3). The document holds 999 of them.
//
// The lock: a locked channel refuses every addition, deletion or reset of its events; each refusal
// shows string 943 and the operation returns false. Edits of one event's end, label, tag or colour
// and the clearing of tags and labels do not consult it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "doc/EventSK.h"
#include "platform/GdiTypes.h"

class CArchive;
class ISampleReader;
template <typename T> class CMatrix;

// Text of string 943, shown for every refused edit of a locked channel.
extern const char* const kLockedChannelText;

// "%c (%d)" for channels 0-25 ("a (1)"), else the one-based number.
std::string EventChanName(int chan);

class CEventChan {
public:
    using ExtraRow = std::array<float, 3>;

    // Detection settings kept with the channel and stored in its archive record.
    struct cDetection {
        int m_FreqMult = 0;             // template "Freq mult"
        int m_SpareBins = 0;            // samples kept on each side of the template
        int m_TemplateDefLength = 0;    // template length between the definition cursors
        int m_TemplateStartPos = 0;     // sample where the template was captured
        int m_DetectionChan = 0;        // channel the detector wrote
        int m_DefCursorA = 0, m_DefCursorB = 0;
        int m_AnalysisRegion = 0;       // 0 whole file, 1 visible screen, 2 user time
        float m_RegionEnd = 0.0f, m_RegionStart = 0.0f;   // ms
        int m_Reserved = 0;             // written in the detection blocks, skipped when read
        float m_AllowedError = 0.0f;
        int m_TemplateMode = 0;         // 0 fixed, 1 adaptive, 2 optimally scaled/offset
        float m_MinPeakToPeak = 0.0f;
        float m_Thresh1 = 0.0f, m_Thresh2 = 0.0f;   // threshold settings 1-7: carried, never used
        int m_Thresh3 = 0;
        float m_Thresh4 = 0.0f, m_Thresh5 = 0.0f, m_Thresh6 = 0.0f;
        int m_Thresh7 = 0;
        int m_SourceChan = 0;           // Poisson surprise: the analysed channel
        double m_SurpriseThreshold = 0.0;
        bool operator==(const cDetection&) const = default;
    };

    CEventChan() = default;
    ~CEventChan() = default;
    CEventChan(const CEventChan&) = delete;
    CEventChan& operator=(const CEventChan&) = delete;

    // The owning document: sample interval for old files and the event functions.
    void SetDocument(ISampleReader* doc) { m_pDoc = doc; }
    ISampleReader* GetDocument() const { return m_pDoc; }

    // ---- Event list (refused when locked: return false, nothing changed) ----
    bool AddEvent(std::unique_ptr<CEventSK> ev);
    // Adds many events with the same result as AddEvent one after the other, without its cost for
    // events in random order.
    bool AddEvents(std::vector<std::unique_ptr<CEventSK>> events);
    bool DeleteEvent(int index);
    bool DeleteAllEvents();
    bool DeleteEventsInRange(int from, int to);
    bool DeleteTagged();
    bool DeleteUntagged();
    // Stores ev at index; on success ev holds the record it replaced (the caller's to free).
    bool ReplaceEvent(int index, std::unique_ptr<CEventSK>& ev);
    bool SetEventEnd(int index, int end);
    // Moves the event's start in place (no re-sorting); refused when locked.
    bool SetEventStart(int index, int start);
    bool SortEvents();
    bool MergeOverlapping(int gap, int minDuration, int maxDuration);
    bool ShuffleIntervals(int recordingLength, bool replaceEnds, std::mt19937& engine);
    // The intervals drawn with replacement; events that their sum would take past the recording's
    // end are held back so that each ends within it, keeping the order of starts.
    bool ResampleIntervals(int recordingLength, std::mt19937& engine);
    // The same with the program-wide generator.
    bool ShuffleIntervals(int recordingLength, bool replaceEnds);
    bool ResampleIntervals(int recordingLength);
    // Deletes every event for which pred(index, event) holds, in one pass (refused when locked).
    bool DeleteEventsWhere(const std::function<bool(int, const CEventSK&)>& pred);

    // Not refused by the lock.
    void ClearTag(int index) { m_Events[std::size_t(index)]->SetTag(0); }
    void ClearAllTags();
    void ClearAllLabels();
    void SetEventLabelAndTag(int index, const std::string& label, int tag);
    void SetEventColour(int index, COLORREF colour) { m_Events[std::size_t(index)]->SetColour(colour); }
    void SetEventColours(const std::vector<COLORREF>& colours);

    // ---- Queries ----
    int GetNumEvents() const { return int(m_Events.size()); }
    CEventSK* GetEvent(int index) const;   // null past the last event (and for negative indices)
    int GetEventStart(int index) const { return m_Events[std::size_t(index)]->GetStart(); }
    int GetEventEnd(int index) const { return m_Events[std::size_t(index)]->GetEnd(); }
    int GetEventDuration(int index) const { return m_Events[std::size_t(index)]->GetDuration(); }
    int GetEventTag(int index) const { return m_Events[std::size_t(index)]->GetTag(); }
    COLORREF GetEventColour(int index) const { return m_Events[std::size_t(index)]->GetColour(); }
    // mode 0 all events, 1 tagged, 2 labelled.
    int CountEvents(int mode = 0) const;
    bool HasEvents(int mode = 0) const;
    int FindEventAtOrAfter(int pos, int from) const;
    int FindLastEventEndingBy(int pos, int from) const;
    int FindEventContaining(int pos) const;
    struct cBoundary {
        int index = -1;
        int position = -1;
        int isStart = 0;
    };
    cBoundary FindNextBoundary(int pos) const;
    std::pair<int, int> GetGapRange() const;        // (largest, smallest)
    std::pair<int, int> GetDurationRange() const;   // (largest, smallest)
    std::vector<COLORREF> GetColours() const;       // distinct, ascending
    int GetNumColours() const { return int(GetColours().size()); }
    std::vector<COLORREF> GetEventColours() const;
    int CountEventsWithColour(COLORREF colour) const;
    std::string GetTypeName() const;
    std::string GetValueName() const;
    static std::string GetTypeName(int type);

    // ---- Channel properties ----
    std::string GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    std::string GetDescription() const { return m_Description; }
    void SetDescription(const std::string& d) { m_Description = d; }
    COLORREF GetColour() const { return m_Colour; }
    void SetColour(COLORREF c) { m_Colour = c; }
    COLORREF GetSecondColour() const { return m_Colour2; }
    void SetSecondColour(COLORREF c) { m_Colour2 = c; }
    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    int GetEdited() const { return m_Edited; }
    void SetEdited(int edited) { m_Edited = edited; }
    int IsShown() const { return m_Shown; }
    void SetShown(int shown) { m_Shown = shown; }
    double GetDisplayPos() const { return m_DisplayPos; }
    void SetDisplayPos(double pos);   // >= 1 becomes 0.95, <= 0 becomes 0.05
    int GetLineWidth() const { return m_LineWidth; }
    void SetLineWidth(int w) { m_LineWidth = w; }
    int GetParentTrace() const { return m_ParentTrace; }
    void SetParentTrace(int trace) { m_ParentTrace = trace; }
    int GetNumericDisplay() const { return m_NumericDisplay; }
    void SetNumericDisplay(int measure) { m_NumericDisplay = measure; }
    void SetLocked(bool locked) { m_Locked = locked; }
    // The locked flag; when set, shows string 943 (every refusal goes through here).
    bool IsLocked() const;
    // The flag alone, without a message.
    bool GetLockedFlag() const { return m_Locked; }

    const std::vector<float>& GetTemplate() const { return m_Template; }
    int GetTemplateLength() const { return m_TemplateLength; }
    const cDetection& GetDetection() const { return m_Detect; }
    cDetection& Detection() { return m_Detect; }
    // The template detection's result: template samples and its dialog's settings (the lock is not
    // tested).
    void SetTemplateParams(const std::vector<float>& templ, const cDetection& settings);

    // ---- Whole channel ----
    bool Reset();
    bool CopyParamsFrom(const CEventChan& src);
    bool CopyEventsFrom(const CEventChan& src);
    bool CopyEventsTo(CEventChan& dest, int first) const;
    bool Copy(const CEventChan& src);
    // For a reset channel, Copy's result without copying: src's parameters, events and extra values
    // replace this channel's (src's events are moved, src is left without events). Refused when locked.
    bool MoveFrom(CEventChan& src);

    // Per-event extra values (principal-component weights 1-3), one row per event.
    bool HasExtraValues() const { return m_HasExtra; }
    float GetExtraValue(int index, int k) const { return m_Extra[std::size_t(index)][std::size_t(k)]; }
    void SetExtraValues(const double* const* rows);          // rows[i][0..2], one per event
    void SetExtraValues(const std::vector<ExtraRow>& rows);   // at least one row per event
    void SetExtraValues(const CMatrix<float>& m);              // columns 0-2 of one row per event
    void FreeExtraValues();

    // ---- Records ----
    // Archive record: stores the current layout, loads the layout of ar.GetLoadVersion().
    void Serialize(CArchive& ar);
    // The record in the layout of file version 36 (the legacy save).
    void SerializeLegacy(CArchive& ar);
    // Stores the record in the layout of the given file version (36 or later).
    void Store(CArchive& ar, int version) const;
    void Load(CArchive& ar, int version);

    // Binary channel record (clipboard): exact byte size, write, read. ReadBinary reads at most
    // size bytes, appends name and description, adds the events, and returns the bytes consumed;
    // a record that does not fit throws CArchiveException and changes nothing.
    std::size_t GetBinarySize() const;
    std::size_t WriteBinary(std::uint8_t* dest) const;
    std::size_t ReadBinary(const std::uint8_t* src, std::size_t size);

private:
    void InsertOrdered(std::unique_ptr<CEventSK> ev);
    void RemoveNulls();
    template <typename Pred> bool DeleteWhere(Pred pred);
    std::vector<int> GetStartIntervals() const;
    void CheckLoadedOrder() const;

    int m_Type = 0;
    bool m_Locked = false;
    std::string m_Name;
    std::string m_Description;
    COLORREF m_Colour = 0x0000FF;
    COLORREF m_Colour2 = 0xFF0000;
    int m_Edited = 0;
    int m_Shown = 1;
    std::vector<std::unique_ptr<CEventSK>> m_Events;
    double m_DisplayPos = 0.5;
    int m_LineWidth = 1;
    int m_NumericDisplay = 2;
    int m_ParentTrace = -1;
    std::vector<float> m_Template;
    int m_TemplateLength = 0;
    cDetection m_Detect;
    bool m_HasExtra = false;
    std::vector<ExtraRow> m_Extra;
    ISampleReader* m_pDoc = nullptr;
};
