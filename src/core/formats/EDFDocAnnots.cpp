// The EDF+ annotation pass of CEDFDoc: the listing of every TAL and the events made from them.
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>

#include "app/Globals.h"
#include "formats/EDFDoc.h"
#include "formats/ReaderQuestions.h"
#include "platform/GdiTypes.h"
#include "platform/Host.h"

// Starts as shared channels. ProcessAnnots rewrites it from the user's choice or from the TAL
// count, so the value left by one file is the preselected layout for the next.
bool EDFSeparateAnnotChannels = false;
const char* const kEDFAnnotLayoutKey = "Show CEDFAnnotLayout";
const char* const kEDFHiddenAnnotsKey = "CEDFDoc::ProcessAnnots: bGotHiddenTAL";

namespace {

// With this many TALs or more the layout is not asked: all TALs of a signal share one channel.
constexpr std::int64_t kMaxTalsForSeparateChannels = 990;

const char* const kLayoutText =
    "This is an EDF+ file that contains one or more TALs (time-associated annotation lists).\n\nThe first TAL in "
    "each record marks the Start time of each record. This will be placed in Event channel a.";
const char* const kHiddenText =
    "Note: there are Annotations which cannot be displayed as events but which are shown in the Annotations list.";
const char* const kNegativeNote =
    "\t*** NOTE: This annotation has a negative start time and cannot be shown as an event in the Skelmora "
    "display. ***\r\n";
const char* const kBeforeFirstRecordNote =
    "\t*** NOTE: This annotation starts before the first data record and cannot be shown as an event in the "
    "Skelmora display. ***\r\n";
const char* const kGapNote =
    "\t*** NOTE: This annotation occurs within a gap in the recording and cannot be shown as an event in the "
    "Skelmora display. ***\r\n";

// COLORREF keeps red in its lowest byte, so 0x0000FF is pure red and not blue.
constexpr COLORREF kRed = 0x0000FF;

// Narrows an event end computed in 64 bits; a plain cast of a larger value would not keep it at
// the limit.
int ClampToInt(std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

} // namespace

// The samples of an annotation signal hold text, two bytes each, so 57 samples per record give a
// 114-byte string.
std::string CEDFDoc::ReadAnnotationBytes(int s, int r)
{
    std::string bytes(2 * std::size_t(m_Edf.GetSignal(s).m_SamplesPerRecord), '\0');
    ReadDataAt(m_Edf.RecordBytePos(s, r), bytes.data(), bytes.size());
    return bytes;
}

// Must run before OnsetToSample, which depends on the start times filled here. The count returned
// includes the time-keeping TALs, which ProcessAnnots takes off again.
std::int64_t CEDFDoc::CountTALs()
{
    const std::vector<int>& annots = m_Edf.GetAnnotationSignals();
    // NaN marks a record without a start, so that OnsetToSample can tell it from one starting at
    // 0.
    m_RecordStartTimes.assign(std::size_t(m_Edf.GetNumRecords()), std::numeric_limits<double>::quiet_NaN());
    std::int64_t count = 0;
    for (int r = 0; r < m_Edf.GetNumRecords(); ++r)
        for (std::size_t k = 0; k < annots.size(); ++k) {
            const std::string bytes = ReadAnnotationBytes(annots[k], r);
            std::size_t pos = 0;
            int t = 0;
            for (std::string_view tal; !(tal = CEdfFile::NextTal(bytes, pos)).empty(); ++t, ++count) {
                if (k == 0 && t == 0)   // the time-keeping TAL of the record
                    m_RecordStartTimes[std::size_t(r)] = CEdfFile::ReadReal(CEdfFile::SplitTal(tal).m_Onset);
            }
        }
    return count;
}

int CEDFDoc::OnsetToSample(const std::string& onset) const
{
    const double t = CEdfFile::ReadReal(onset);
    // Written as a negated test so that NaN is refused along with negative onsets.
    if (!(t >= 0.0)) return -1;
    if (m_Edf.GetKind() != CEdfFile::kEdfPlusDiscontinuous) {
        // Onsets count from the header's start time; the first sample is the first record's start,
        // which its time-keeping TAL gives (not always 0).
        const double first =
            m_RecordStartTimes.empty() || !std::isfinite(m_RecordStartTimes[0]) ? 0.0 : m_RecordStartTimes[0];
        if (t < first) return -1;
        // With a first record starting at 0.25 s, an onset of 1.25 s lies 1000 ms into the trace.
        const int s = TimeToSample((t - first) * 1000.0);
        return s == INT_MIN ? -1 : s;
    }
    // Records are shown back to back: find the record whose span holds the onset.
    const double d = m_Edf.GetRecordDuration();
    // The first record that has not ended before the onset decides the result, so the start times
    // must ascend with the record number.
    for (std::size_t k = 0; k < m_RecordStartTimes.size(); ++k) {
        const double start = m_RecordStartTimes[k];
        // Without the NaN test a record lacking a start would fail both comparisons and be taken
        // as the one holding the onset.
        if (std::isnan(start) || t > start + d) continue;
        if (start > t) return -1;   // in the gap before record k
        const int within = TimeToSample((t - start) * 1000.0);
        if (within == INT_MIN) return -1;
        // Whole records before this one plus the offset inside it: for k = 3, 256 common samples
        // per record and within = 128, this gives 896. The product is formed in 64 bits so that it
        // can be checked against INT_MAX before narrowing.
        const std::int64_t s = std::int64_t(k) * m_Edf.GetCommonSamplesPerRecord() + within;
        return s > INT_MAX ? -1 : int(s);
    }
    return -1;
}

void CEDFDoc::ShowAnnotations() const { Host().ShowReport("EDF Signal Annotations", m_AnnotListing); }

void CEDFDoc::AddAnnotEvent(int chan, int start, int end, const std::string& label, int tag)
{
    auto ev = std::make_unique<CEventSK>(start, end, 0.0f, tag, COLORREF(0));
    ev->SetLabel(label);
    // The block-start channel of a discontinuous file is locked against the user's edits, not ours.
    CEventChan* ch = GetEventChan(chan);
    // The earlier state is kept and put back, so a channel that was not locked stays unlocked.
    const bool locked = ch->GetLockedFlag();
    ch->SetLocked(false);
    ch->AddEvent(std::move(ev));
    ch->SetLocked(locked);
}

// Works in three steps whose order matters: counting the TALs also notes the record starts that
// placing them needs, and the channel colours depend on which channels the events have filled.
// With a side-car header the listing is still built, but events, names and colours are left alone.
void CEDFDoc::ProcessAnnots(bool headerRead)
{
    const std::vector<int>& annots = m_Edf.GetAnnotationSignals();
    const int records = m_Edf.GetNumRecords();
    const bool discontinuous = m_Edf.GetKind() == CEdfFile::kEdfPlusDiscontinuous;
    m_AnnotListing.clear();
    m_RecordStartTimes.clear();

    // 1. Where TALs other than the record starts go.
    if (!annots.empty()) {
        // One TAL per record is taken as its time-keeping one: 13 TALs in 10 records leave 3 to
        // place.
        const std::int64_t extra = CountTALs() - records;
        if (extra > 0 && extra < kMaxTalsForSeparateChannels) {
            CEDFAnnotLayoutSettings layout;
            layout.m_Text = kLayoutText;
            layout.m_TalCount = int(extra);
            // Choice 0 is a channel for each TAL, 1 is one channel per annotation signal.
            layout.m_Choice = EDFSeparateAnnotChannels ? 0 : 1;
            bool ok = true;
            if (!SuppressedNotices.count(kEDFAnnotLayoutKey)) {
                ok = AskUser(layout);
                if (layout.m_NoShowAgain) SuppressedNotices.insert(kEDFAnnotLayoutKey);
            }
            // When the question is silenced, ok stays true and the choice made from the current
            // setting writes the same value back. A declined question leaves the setting as it
            // was.
            if (ok) EDFSeparateAnnotChannels = layout.m_Choice == 0;
        } else if (extra >= kMaxTalsForSeparateChannels) {
            EDFSeparateAnnotChannels = false;
        }
    }

    // 2. The listing, and the events.
    const int commonPerRecord = m_Edf.GetCommonSamplesPerRecord();
    bool hidden = false;
    for (int r = 0; r < records; ++r)
        for (std::size_t k = 0; k < annots.size(); ++k) {
            const int s = annots[k];
            const std::string bytes = ReadAnnotationBytes(s, r);
            // Both numbers are 1-based, and the signal number is its position among all signals of
            // the file, not among the annotation signals.
            m_AnnotListing += StrFormat("Record: %d, Annotation Signal: %d\r\n", r + 1, s + 1);
            std::size_t pos = 0;
            int t = 0;
            for (std::string_view text; !(text = CEdfFile::NextTal(bytes, pos)).empty(); ++t) {
                m_AnnotListing += StrFormat("TAL: %d\r\n", t + 1);
                const CEdfFile::cTal tal = CEdfFile::SplitTal(text);
                if (tal.m_EmptyStamp) return;   // no time stamp: nothing further can be placed
                m_AnnotListing += "Start: " + tal.m_Onset + " s\r\n";
                const double onset = CEdfFile::ReadReal(tal.m_Onset);
                if (onset < 0.0) m_AnnotListing += kNegativeNote;
                const int sample = OnsetToSample(tal.m_Onset);
                if (discontinuous && sample == -1) m_AnnotListing += kGapNote;
                // A negative onset also yields -1 and has its own note already, hence the test on
                // onset.
                if (!discontinuous && onset >= 0.0 && sample == -1) m_AnnotListing += kBeforeFirstRecordNote;
                if (!tal.m_Duration.empty()) m_AnnotListing += "Duration: " + tal.m_Duration + " s\r\n";
                for (const std::string& line : tal.m_Texts) m_AnnotListing += line + "\r\n";
                m_AnnotListing += "\r\n";
                if (headerRead) continue;

                const std::string first = tal.m_Texts.empty() ? std::string() : tal.m_Texts.front();
                if (k == 0 && t == 0) {
                    // The time-keeping TAL: the start of the record, whatever its onset says.
                    const std::int64_t start = std::int64_t(r) * commonPerRecord;
                    // The bound keeps start + 1 from overflowing. With 256 samples per record, the
                    // third record (r = 2) gets an event from 512 to 513.
                    if (start < INT_MAX) AddAnnotEvent(0, int(start), int(start) + 1, tal.m_Onset + " s: " + first, 1);
                    continue;
                }
                if (sample == -1) {
                    hidden = true;
                    continue;
                }
                // Without a duration the event is one sample long.
                std::int64_t end = std::int64_t(sample) + 1;
                if (!tal.m_Duration.empty()) {
                    const int length = TimeToSample(CEdfFile::ReadReal(tal.m_Duration) * 1000.0);
                    // A duration that has no sample count runs to the largest index. Otherwise
                    // sample 1000 with length 50 ends at 1050; the 64-bit sum cannot overflow and
                    // is clamped when the event is added.
                    end = length == INT_MIN ? std::int64_t(INT_MAX) : std::int64_t(sample) + length;
                }
                // The free channel is looked up anew for each TAL, so each event must be added
                // before the next lookup. Shared channels start at 1 because channel 0 holds the
                // record starts.
                const int chan = EDFSeparateAnnotChannels ? EventChans().GetFirstFreeEventChan() : int(k) + 1;
                if (chan < 0 || chan >= kMaxEventChans) {
                    hidden = true;   // no channel left: the TAL stays in the listing only
                    continue;
                }
                AddAnnotEvent(chan, sample, ClampToInt(end), first, 0);
            }
            m_AnnotListing += "\r\n";
        }

    // 3. Names and colours of the channels, and the notice about annotations left out.
    if (headerRead) return;
    if (discontinuous) {
        SetEventChanName(0, "Sweep trigger point.");
        SetEventChanDescription(0, "trigger");
    }
    SetEventChanColour(0, kRed);
    const int firstFree = EventChans().GetFirstFreeEventChan();
    // A negative result means that no channel is free, so the colouring runs through the last one;
    // a first free channel of 4 gives channels 1 to 3.
    const int lastUsed = firstFree < 0 ? kMaxEventChans - 1 : firstFree - 1;
    for (int c = 1; c <= lastUsed; ++c) SetEventChanColour(c, 0);
    // Shown once after the loop, however many TALs were left out.
    if (hidden && !SuppressedNotices.count(kEDFHiddenAnnotsKey)) Host().ShowNotice(kEDFHiddenAnnotsKey, kHiddenText);
}
