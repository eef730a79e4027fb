/*
 * Keeps a document's markers in time order, its annotations in one list per trace and its scale
 * bars in two sets, and moves them to and from an archive. Each Serialize method works both ways,
 * and when loading it follows the archive's version, so its reads must mirror the order of the
 * writes. Loading collects everything in local lists and changes the members only after the last
 * read, so an exception from a damaged file leaves them as they were. Loaded markers and
 * annotations join those already present, while loaded scale bars replace the old sets.
 */
#include "doc/DocMarks.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/Globals.h"
#include "doc/AnnotationOld.h"
#include "platform/Archive.h"
#include "platform/Host.h"

namespace {

// Smallest stored sizes, for checking counts against the bytes left.
constexpr std::uint64_t kMinMarker = 8 + 1;                       // time, shortest string
constexpr std::uint64_t kMinOldAnnotation = kMinMarker + 12 + 60;
// These sizes must stay lower bounds, or counts in good files would be refused. The shortest
// annotation comes to 9 + 8 + 60 = 77 bytes before version 35 and 109 from then on.
std::uint64_t MinAnnotation(int version) { return kMinMarker + 8 + (version >= 35 ? 92 : 60); }

std::int32_t ReadCount(CArchive& ar, std::uint64_t elementSize)
{
    const std::int32_t n = ar.Get<std::int32_t>();
    // Tested before the conversion to unsigned, which would turn -1 into an enormous count.
    if (n < 0)
        throw CArchiveException(CArchiveException::badCount, "Negative count in the file.");
    // Checked here so that callers can reserve memory and loop by the count without a damaged file
    // asking for more elements than its remaining bytes could hold.
    ar.CheckAvailable(std::uint64_t(n), elementSize);
    return n;
}

// Stored trace numbers start at 0 but the message counts from 1, so a stored 128 is refused and
// reported as trace 129. Callers use the number as an index, so the check has to come first.
void CheckTrace(int trace)
{
    if (trace < 0 || trace >= CDocMarks::kMaxTraces)
        throw CArchiveException(CArchiveException::badIndex,
                                StrFormat("Trace %d of a stored annotation or scale bar is outside 1 to 128.", trace + 1));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Markers and annotations

void CDocMarks::AddMarker(std::unique_ptr<CMarker> marker)
{
    if (!marker)
        return;
    const double t = marker->m_Time;
    // The new marker goes before the first later one, hence behind those of equal time: adding 3
    // to 1, 3, 3, 5 puts it just before the 5. A time that is not a number compares false with all
    // others and lands at the end.
    auto it = std::find_if(m_Markers.begin(), m_Markers.end(),
                           [t](const std::unique_ptr<CMarker>& m) { return m->m_Time > t; });
    m_Markers.insert(it, std::move(marker));
}

void CDocMarks::AddMarkers(std::vector<std::unique_ptr<CMarker>> markers)
{
    // Null entries go first because the comparisons below dereference each pointer.
    std::erase(markers, nullptr);
    const auto byTime = [](const std::unique_ptr<CMarker>& a, const std::unique_ptr<CMarker>& b) {
        return a->m_Time < b->m_Time;
    };
    const auto nan = [](const std::unique_ptr<CMarker>& m) { return std::isnan(m->m_Time); };
    // A list out of time order (or a time that is not a number) keeps the one-by-one rule exactly.
    if (!std::is_sorted(m_Markers.begin(), m_Markers.end(), byTime) || std::any_of(markers.begin(), markers.end(), nan) ||
        std::any_of(m_Markers.begin(), m_Markers.end(), nan)) {
        // NaN times break the ordering that stable_sort and merge require, and merge also needs
        // the present list sorted. The linear search in AddMarker needs neither, at the cost of a
        // scan per marker.
        for (auto& m : markers)
            AddMarker(std::move(m));
        return;
    }
    // Stable: markers of equal time keep their order, the ones already there first.
    std::stable_sort(markers.begin(), markers.end(), byTime);
    std::vector<std::unique_ptr<CMarker>> merged;
    merged.reserve(m_Markers.size() + markers.size());
    // The move iterators hand over ownership, as unique_ptr cannot be copied. On equal times merge
    // takes from the first range, so 1, 3 with new 3, 2 gives 1, 2, the old 3, then the new 3.
    std::merge(std::make_move_iterator(m_Markers.begin()), std::make_move_iterator(m_Markers.end()),
               std::make_move_iterator(markers.begin()), std::make_move_iterator(markers.end()),
               std::back_inserter(merged), byTime);
    m_Markers = std::move(merged);
}

std::unique_ptr<CMarker> CDocMarks::RemoveMarker(int i)
{
    if (i < 0 || i >= GetNumMarkers())
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the marker. The caller owns it
    // from here on.
    std::unique_ptr<CMarker> m = std::move(m_Markers[std::size_t(i)]);
    m_Markers.erase(m_Markers.begin() + i);
    return m;
}

void CDocMarks::AddTraceAnnotation(int trace, std::unique_ptr<CAnnotation> a)
{
    // An annotation for a trace out of range is not kept: it is destroyed when this call ends, and
    // the caller is not told.
    if (a && trace >= 0 && trace < kMaxTraces)
        m_Annotations[std::size_t(trace)].push_back(std::move(a));
}

bool CDocMarks::DeleteTraceAnnotation(int trace, int i)
{
    // The trace is tested first, so the count is asked only for a valid trace.
    if (trace < 0 || trace >= kMaxTraces || i < 0 || i >= GetNumTraceAnnotations(trace))
        return false;
    auto& list = m_Annotations[std::size_t(trace)];
    list.erase(list.begin() + i);
    return true;
}

void CDocMarks::DeleteAllAnnotations()
{
    for (auto& list : m_Annotations)
        list.clear();
}

bool CDocMarks::HasAnnotations() const
{
    return std::any_of(m_Annotations.begin(), m_Annotations.end(), [](const auto& l) { return !l.empty(); });
}

void CDocMarks::SerializeMarkers(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << std::int32_t(m_Markers.size());
        for (const auto& m : m_Markers)
            m->Serialize(ar);
        ar << m_MarkersLocked;
        return;
    }
    const int version = ar.GetLoadVersion();
    const std::int32_t n = ReadCount(ar, kMinMarker);
    std::vector<std::unique_ptr<CMarker>> read;
    read.reserve(std::size_t(n));
    for (std::int32_t i = 0; i < n; ++i) {
        auto m = std::make_unique<CMarker>();
        m->Serialize(ar);
        read.push_back(std::move(m));
    }
    // Starts from the present state because files before version 23 hold no lock flag and must
    // leave it unchanged.
    bool locked = m_MarkersLocked;
    if (version >= 23)
        ar >> locked;
    // Adding one by one restores time order whatever order the file had, and sorts the loaded
    // markers in among those already present.
    for (auto& m : read)
        AddMarker(std::move(m));
    m_MarkersLocked = locked;
}

void CDocMarks::WriteAnnotations(CArchive& ar) const
{
    // No trace number is written with a list; its place in the sequence tells the trace. Empty
    // lists must therefore still write their count of 0.
    for (const auto& list : m_Annotations) {
        ar << std::int32_t(list.size());
        for (const auto& a : list)
            a->Serialize(ar);
    }
    ar << m_AnnotationsLocked;
}

void CDocMarks::SerializeAnnotations(CArchive& ar)
{
    if (ar.IsStoring()) {
        WriteAnnotations(ar);
        return;
    }
    const int version = ar.GetLoadVersion();
    std::array<std::vector<std::unique_ptr<CAnnotation>>, kMaxTraces> read;
    // Before version 27 all annotations form one list and each record names its own trace. They
    // are sorted into the per-trace lists here and converted to the present type.
    if (version < 27) {
        const std::int32_t n = ReadCount(ar, kMinOldAnnotation);
        for (std::int32_t i = 0; i < n; ++i) {
            CAnnotationOld old;
            old.Serialize(ar);
            CheckTrace(old.m_Trace);
            read[std::size_t(old.m_Trace)].push_back(std::make_unique<CAnnotation>(old));
        }
    } else {
        // Versions 27 to 29 hold 16 lists. Asking them for kMaxTraces would read the data that
        // follows as further counts.
        const int traces = version >= 30 ? kMaxTraces : 16;
        for (int t = 0; t < traces; ++t) {
            const std::int32_t n = ReadCount(ar, MinAnnotation(version));
            for (std::int32_t i = 0; i < n; ++i) {
                auto a = std::make_unique<CAnnotation>();
                a->Serialize(ar);
                read[std::size_t(t)].push_back(std::move(a));
            }
        }
    }
    bool locked = m_AnnotationsLocked;
    if (version >= 23)
        ar >> locked;
    // Every read has succeeded by now, so the lists and the lock flag change together.
    for (int t = 0; t < kMaxTraces; ++t)
        for (auto& a : read[std::size_t(t)])
            m_Annotations[std::size_t(t)].push_back(std::move(a));
    m_AnnotationsLocked = locked;
}

// ---------------------------------------------------------------------------------------------------
// Scale bars

void CDocMarks::StoreScaleBars(CArchive& ar, int v) const
{
    // The version v selects the layout, and its steps at 40, 42 and 45 must match those in
    // SerializeScaleBars, or all later data would be read from the wrong place.
    for (const cBarSet& set : m_Bars) {
        if (const cHorzScaleBar* h = set.horz.get()) {
            // A thickness of 0 or below would read back as "no bar" with its fields left over.
            ar << std::int32_t(std::max(h->m_Thickness, 1)) << h->m_Duration << h->m_XFraction << h->m_YFraction;
            if (v >= 40)
                ar << std::int32_t(h->m_ShowValue);
            if (v >= 42) {
                ar << std::uint32_t(h->m_Colour);
                ar.WriteFont(h->m_Font);
            }
        } else {
            // A lone 0 marks the missing bar; loading then expects none of its other fields.
            ar << std::int32_t(0);
        }
        ar << std::int32_t(set.vert.size());
        for (const auto& b : set.vert) {
            // Vertical bars are counted, so their thickness does not mark presence and is written
            // as it is.
            ar << b->m_Amplitude << std::int32_t(b->m_Trace) << b->m_XFraction << b->m_YFraction
               << std::int32_t(b->m_Thickness);
            if (v >= 40)
                ar << std::int32_t(b->m_ShowValue);
            if (v >= 42) {
                ar << std::uint32_t(b->m_Colour);
                ar.WriteFont(b->m_Font);
            }
            if (v >= 45)
                ar.WriteString(b->m_Units);
        }
    }
}

void CDocMarks::WriteLegacyScaleBars(CArchive& ar) const
{
    // At 36 all the later additions drop out: the show-value setting, colour, font and units.
    StoreScaleBars(ar, 36);
}

void CDocMarks::SerializeScaleBars(CArchive& ar, const LOGFONTW& defaultFont)
{
    if (ar.IsStoring()) {
        StoreScaleBars(ar, kCurrentFileVersion);
        return;
    }
    const int v = ar.GetLoadVersion();
    // Files before version 24 hold no scale bars, so nothing is read and the present bars stay.
    if (v < 24)
        return;
    // Versions 24 and 25 hold one set. The second set then keeps its present bars, since the final
    // loop also runs only over the sets read.
    const int sets = v >= 26 ? 2 : 1;
    std::array<cBarSet, 2> read;
    for (int s = 0; s < sets; ++s) {
        cBarSet& set = read[std::size_t(s)];
        const std::int32_t thickness = ar.Get<std::int32_t>();
        if (thickness > 0) {
            auto h = std::make_unique<cHorzScaleBar>();
            h->m_Thickness = thickness;
            ar >> h->m_Duration >> h->m_XFraction >> h->m_YFraction;
            // Files older than a field get a fixed default: the value shown, colour 0 and the
            // caller's font.
            h->m_ShowValue = v >= 40 ? ar.Get<std::int32_t>() : 1;
            if (v >= 42) {
                h->m_Colour = ar.Get<std::uint32_t>();
                h->m_Font = ar.ReadFont();
            } else {
                h->m_Colour = 0;
                h->m_Font = defaultFont;
            }
            set.horz = std::move(h);
        }
        // The smallest vertical bar grows with the version: 24 bytes at version 41, and 20 + 4 +
        // 96 + 1 = 121 at version 45.
        const std::uint64_t minBar = 20 + (v >= 40 ? 4 : 0) + (v >= 42 ? 96 : 0) + (v >= 45 ? 1 : 0);
        const std::int32_t n = ReadCount(ar, minBar);
        for (std::int32_t i = 0; i < n; ++i) {
            auto b = std::make_unique<cVertScaleBar>();
            ar >> b->m_Amplitude;
            b->m_Trace = ar.Get<std::int32_t>();
            CheckTrace(b->m_Trace);
            ar >> b->m_XFraction >> b->m_YFraction;
            b->m_Thickness = ar.Get<std::int32_t>();
            b->m_ShowValue = v >= 40 ? ar.Get<std::int32_t>() : 1;
            if (v >= 42) {
                b->m_Colour = ar.Get<std::uint32_t>();
                b->m_Font = ar.ReadFont();
            } else {
                b->m_Colour = 0;
                b->m_Font = defaultFont;
            }
            if (v >= 45)
                b->m_Units = ar.ReadString();
            set.vert.push_back(std::move(b));
        }
    }
    // A set read without a horizontal bar carries a null pointer, so this also removes a bar that
    // was there before.
    for (int s = 0; s < sets; ++s)
        m_Bars[std::size_t(s)] = std::move(read[std::size_t(s)]);
}
