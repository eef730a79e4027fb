#pragma once
// CDocMarks: the marks a user places on a recording, as the document keeps them: markers in time
// order with their lock, annotations in one list per trace (128) with their lock, and two sets of
// scale bars (0: the main view, 1: the event-triggered scope view). It owns every record.
// The document owns one and forwards its members of the same names; marking itself modified when
// an annotation is added or deleted stays with the document.
#include <array>
#include <memory>
#include <vector>

#include "doc/Annotation.h"
#include "doc/Marker.h"
#include "doc/ScaleBar.h"
#include "platform/GdiTypes.h"

class CArchive;

class CDocMarks {
public:
    static constexpr int kMaxTraces = 128;

    CDocMarks() = default;
    CDocMarks(const CDocMarks&) = delete;
    CDocMarks& operator=(const CDocMarks&) = delete;

    // ---- Markers ----
    // Before the first marker whose time is strictly greater (after those of equal time).
    void AddMarker(std::unique_ptr<CMarker> marker);
    // As AddMarker for each in turn, in O(n log n) rather than one insertion each (a file's tags or
    // text marks may number millions).
    void AddMarkers(std::vector<std::unique_ptr<CMarker>> markers);
    int GetNumMarkers() const { return int(m_Markers.size()); }
    CMarker* GetMarker(int i) const { return m_Markers[std::size_t(i)].get(); }
    // Takes the marker out of the list (null for a bad index).
    std::unique_ptr<CMarker> RemoveMarker(int i);
    void DeleteAllMarkers() { m_Markers.clear(); }
    bool AreMarkersLocked() const { return m_MarkersLocked; }
    void SetMarkersLocked(bool locked) { m_MarkersLocked = locked; }

    // ---- Annotations (trace 0-127) ----
    int GetNumTraceAnnotations(int trace) const { return int(m_Annotations[std::size_t(trace)].size()); }
    CAnnotation* GetTraceAnnotation(int trace, int i) const { return m_Annotations[std::size_t(trace)][std::size_t(i)].get(); }
    void AddTraceAnnotation(int trace, std::unique_ptr<CAnnotation> a);
    bool DeleteTraceAnnotation(int trace, int i);
    void DeleteAllAnnotations();
    bool HasAnnotations() const;
    bool IsAnnotationsLocked() const { return m_AnnotationsLocked; }
    void SetAnnotationsLocked(bool locked) { m_AnnotationsLocked = locked; }

    // ---- Scale bars (set 0 main view, 1 scope view) ----
    cHorzScaleBar* GetHorzScaleBar(int set = 0) const { return m_Bars[std::size_t(set)].horz.get(); }
    void SetHorzScaleBar(std::unique_ptr<cHorzScaleBar> bar, int set = 0) { m_Bars[std::size_t(set)].horz = std::move(bar); }
    int GetNumVertScaleBars(int set = 0) const { return int(m_Bars[std::size_t(set)].vert.size()); }
    cVertScaleBar* GetVertScaleBar(int i, int set = 0) const { return m_Bars[std::size_t(set)].vert[std::size_t(i)].get(); }
    void AddVertScaleBar(std::unique_ptr<cVertScaleBar> bar, int set = 0) { m_Bars[std::size_t(set)].vert.push_back(std::move(bar)); }
    void DeleteAllVertScaleBars(int set = 0) { m_Bars[std::size_t(set)].vert.clear(); }

    // ---- Archive sections; loads take their layout from ar.GetLoadVersion() ----
    // i32 count, marker records, from version 23 the markers-locked bool. Loading appends.
    void SerializeMarkers(CArchive& ar);
    // Before 27: one list of old records, each going to the list of its trace; later one list per
    // trace (16 traces before 30, then 128); from 23 the annotations-locked bool. Loading appends.
    void SerializeAnnotations(CArchive& ar);
    void WriteAnnotations(CArchive& ar) const;
    // Both scale-bar sets (loaded from version 24, the second from 26). Bars of files before 42 take
    // colour 0 and defaultFont (the program's scale-bar font). Loading replaces the sets' bars.
    void SerializeScaleBars(CArchive& ar, const LOGFONTW& defaultFont);
    // The scale-bar sections in the layout of version 36 (the legacy save).
    void WriteLegacyScaleBars(CArchive& ar) const;

private:
    struct cBarSet {
        std::unique_ptr<cHorzScaleBar> horz;
        std::vector<std::unique_ptr<cVertScaleBar>> vert;
    };
    void StoreScaleBars(CArchive& ar, int version) const;

    std::vector<std::unique_ptr<CMarker>> m_Markers;
    bool m_MarkersLocked = false;
    std::array<std::vector<std::unique_ptr<CAnnotation>>, kMaxTraces> m_Annotations;
    bool m_AnnotationsLocked = false;
    std::array<cBarSet, 2> m_Bars;
};
