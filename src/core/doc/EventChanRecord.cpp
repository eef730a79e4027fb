// The two stored forms of an event channel: the archive record (native tail, side-car header,
// event channel files) and the packed binary record of the event clipboard.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "app/Globals.h"
#include "doc/EventChan.h"
#include "doc/SampleReader.h"
#include "platform/Archive.h"
#include "platform/GdiTypes.h"
#include "platform/Host.h"

namespace {

// Types 1 to 3 share one template block in the archive record. Store and Load both branch on this
// test, so changing the range changes the stored layout of the types concerned.
bool IsTemplateType(int type) { return type >= 1 && type <= 3; }

// Smallest number of bytes one event takes in an archive record of this version.
std::uint64_t MinEventBytes(int version)
{
    // tag, end, start, two reserved floats, value, a string of at least one byte, colour from 16.
    return 4 + 4 + 4 + 8 + 4 + 1 + (version >= 16 ? 4 : 0);
}

// Checks a count before the caller sizes anything by it: a negative one throws badCount, and
// CheckAvailable gets the count with the smallest size of one element. For events of version 16 or
// later that size is 4+4+4+8+4+1+4 = 29 bytes, for older ones 25.
std::int32_t ReadCountField(CArchive& ar, std::uint64_t elementSize, const char* what)
{
    const std::int32_t n = ar.Get<std::int32_t>();
    if (n < 0)
        throw CArchiveException(CArchiveException::badCount, StrFormat("Negative %s in event channel record.", what));
    ar.CheckAvailable(std::uint64_t(n), elementSize);
    return n;
}

}  // namespace

void CEventChan::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        Store(ar, kCurrentFileVersion);
    else
        Load(ar, ar.GetLoadVersion());
}

void CEventChan::SerializeLegacy(CArchive& ar)
{
    // Compared with the current layout this leaves out the line width (41), the four template
    // capture fields (37) and the smallest peak-to-peak value (47). Load fills the capture fields
    // with substitutes when it reads such a record.
    Store(ar, 36);
}

// ---------------------------------------------------------------------------------------------------
// Archive record

void CEventChan::Store(CArchive& ar, int v) const
{
    // The record carries no field tags, so each version test here needs the same threshold at the
    // same place in Load; a mismatch would shift every field after it.
    if (v >= 34)
        ar << m_Locked;
    if (v >= 32)
        ar << std::int32_t(m_NumericDisplay);
    ar << std::int32_t(m_ParentTrace);
    ar.WriteString(m_Name);
    if (v >= 20)
        ar.WriteString(m_Description);
    if (v >= 21)
        ar << std::int32_t(m_Shown);
    ar << std::uint32_t(m_Colour) << std::uint32_t(m_Colour2) << std::int32_t(m_Type) << std::int32_t(m_Edited);
    if (v >= 14)
        ar << m_DisplayPos;
    if (v >= 41)
        ar << std::int32_t(m_LineWidth);
    // Load uses this count both for the event loop and for the number of extra rows, which are
    // stored without a count of their own.
    ar << std::int32_t(m_Events.size());
    // The events go through a buffer written in large pieces: a channel may hold millions, and one
    // archive call per field made the save of such a table slow.
    constexpr std::size_t kFlushBytes = std::size_t(1) << 16;
    std::vector<std::uint8_t> buf;
    // The size is tested only after an event has been appended, so the buffer can pass the flush
    // limit by one event; the extra 4096 bytes take that without growing, unless the label is very
    // long.
    buf.reserve(kFlushBytes + 4096);
    for (const auto& e : m_Events) {
        // The end comes before the start.
        const std::int32_t ints[3] = {std::int32_t(e->GetTag()), std::int32_t(e->GetEnd()), std::int32_t(e->GetStart())};
        // The two zeros are the reserved floats that Load passes over with Skip(8).
        const float floats[3] = {0.0f, 0.0f, e->GetValue()};
        const std::size_t at = buf.size();
        buf.resize(at + sizeof ints + sizeof floats);
        // Copied bytewise because the labels vary in length, so the next event can begin at an
        // unaligned offset.
        std::memcpy(buf.data() + at, ints, sizeof ints);
        std::memcpy(buf.data() + at + sizeof ints, floats, sizeof floats);
        CArchive::AppendStringBytes(buf, e->Label());
        if (v >= 16) {
            const std::uint32_t colour = std::uint32_t(e->GetColour());
            const std::size_t c = buf.size();
            buf.resize(c + 4);
            std::memcpy(buf.data() + c, &colour, 4);
        }
        if (buf.size() >= kFlushBytes) {
            ar.Write(buf.data(), buf.size());
            buf.clear();
        }
    }
    // Writes what is left since the last full piece; for a channel with few events this is the
    // only write.
    ar.Write(buf.data(), buf.size());
    if (v >= 15) {
        // Rows belong to events by index, so they are stored only when there is exactly one per
        // event. With 10 events and 9 rows the flag is 0 and no rows follow.
        const bool extra = m_HasExtra && m_Extra.size() == m_Events.size();
        ar << std::int32_t(extra ? 1 : 0);
        static_assert(sizeof(ExtraRow) == 3 * sizeof(float), "extra rows are three packed floats");
        if (extra)
            ar.Write(m_Extra.data(), m_Extra.size() * sizeof(ExtraRow));
    }
    // Reserved word, present in every version; Load skips these four bytes before the detection
    // block.
    ar << std::int32_t(0);

    const cDetection& d = m_Detect;
    if (IsTemplateType(m_Type)) {
        // Takes the smaller of the two lengths so that the loop cannot run past the samples: a
        // length of 200 with 150 samples stores 150. A negative length is stored as 0 and the loop
        // does not run.
        const int n = std::min<int>(m_TemplateLength, int(m_Template.size()));
        ar << std::int32_t(std::max(n, 0));
        for (int i = 0; i < n; ++i)
            ar << m_Template[std::size_t(i)];
        if (v >= 37)
            ar << std::int32_t(d.m_FreqMult) << std::int32_t(d.m_SpareBins) << std::int32_t(d.m_TemplateDefLength)
               << std::int32_t(d.m_TemplateStartPos);
        ar << std::int32_t(d.m_DetectionChan) << std::int32_t(d.m_DefCursorA) << std::int32_t(d.m_DefCursorB)
           << std::int32_t(d.m_AnalysisRegion) << d.m_RegionEnd << d.m_RegionStart;
        if (v >= 33)
            ar << std::int32_t(d.m_Reserved);
        ar << d.m_AllowedError << std::int32_t(d.m_TemplateMode);
        if (v >= 47)
            ar << d.m_MinPeakToPeak;
    } else if (m_Type == 4) {
        ar << std::int32_t(d.m_DetectionChan) << std::int32_t(d.m_AnalysisRegion) << d.m_RegionEnd << d.m_RegionStart;
        if (v >= 33)
            ar << std::int32_t(d.m_Reserved);
        // Settings 4 to 7 come before 1 to 3 in the record; Load reads them in this same order.
        ar << d.m_Thresh4 << d.m_Thresh5 << d.m_Thresh6;
        if (v >= 12)
            ar << std::int32_t(d.m_Thresh7);
        ar << d.m_Thresh1 << d.m_Thresh2 << std::int32_t(d.m_Thresh3);
    } else if (m_Type == 5) {
        ar << std::int32_t(d.m_AnalysisRegion) << d.m_RegionEnd << d.m_RegionStart;
        if (v >= 33)
            ar << std::int32_t(d.m_Reserved);
        // Before version 19 the channel is one letter: 2 is stored as "c", and Load turns that
        // back into 2. The clamp keeps the character within a to z.
        if (v >= 19)
            ar << std::int32_t(d.m_SourceChan);
        else
            ar.WriteString(std::string(1, char('a' + std::clamp(d.m_SourceChan, 0, 25))));
        ar << d.m_SurpriseThreshold;
    }
}

// Where a version lacks a field, the local mostly starts from the channel's present value and so
// keeps it; the lock (off) and the display position (0.1) have fixed substitutes instead. The
// events read are added to those already in the channel, while the properties replace the old
// ones.
void CEventChan::Load(CArchive& ar, int v)
{
    // Everything is read into locals first: a record that fails to read leaves the channel as it was.
    bool locked = false;
    if (v >= 34)
        ar >> locked;
    int numeric = m_NumericDisplay;
    if (v >= 32)
        numeric = ar.Get<std::int32_t>();
    const int parent = ar.Get<std::int32_t>();
    const std::string name = ar.ReadString();
    std::string description = m_Description;
    if (v >= 20)
        description = ar.ReadString();
    int shown = m_Shown;
    if (v >= 21)
        shown = ar.Get<std::int32_t>();
    const COLORREF colour = ar.Get<std::uint32_t>();
    const COLORREF colour2 = ar.Get<std::uint32_t>();
    const int type = ar.Get<std::int32_t>();
    const int edited = ar.Get<std::int32_t>();
    double displayPos = 0.1;
    if (v >= 14)
        ar >> displayPos;
    int lineWidth = m_LineWidth;
    if (v >= 41)
        lineWidth = ar.Get<std::int32_t>();

    const int k = ReadCountField(ar, MinEventBytes(v), "event count");
    double interval = 0.0;
    // An empty channel needs no conversion, so it loads even without a document.
    if (v < 9 && k > 0) {
        // Old files hold times in ms: the owning document's sample interval turns them into samples.
        interval = m_pDoc ? m_pDoc->GetSampleInterval() : 0.0;
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // intervals. An infinite interval would turn every time into sample 0.
        if (!(interval > 0.0) || !std::isfinite(interval))
            throw CArchiveException(CArchiveException::generic,
                                    "Event times of this file version need the document's sample interval.");
    }
    std::vector<std::unique_ptr<CEventSK>> events;
    events.reserve(std::size_t(k));
    for (int i = 0; i < k; ++i) {
        auto e = std::make_unique<CEventSK>();
        e->SetTag(ar.Get<std::int32_t>());
        if (v >= 9) {
            // The end is stored before the start, as Store writes it; swapping these two reads
            // would exchange them without any error.
            e->SetEnd(ar.Get<std::int32_t>());
            e->SetStart(ar.Get<std::int32_t>());
        } else {
            const float endMs = ar.Get<float>();
            const float startMs = ar.Get<float>();
            // Rounding matters because the times are floats: 0.7 ms at an interval of 0.1 ms gives
            // about 6.9999999, which truncation would make sample 6 instead of 7.
            e->SetEnd(numerics::RoundToInt(endMs / interval));
            e->SetStart(numerics::RoundToInt(startMs / interval));
        }
        ar.Skip(8);
        e->SetValue(ar.Get<float>());
        e->SetLabel(ar.ReadString());
        if (v >= 16)
            e->SetColour(ar.Get<std::uint32_t>());
        events.push_back(std::move(e));
    }
    bool hasExtra = false;
    std::vector<ExtraRow> extra;
    if (v >= 15) {
        hasExtra = ar.Get<std::int32_t>() != 0;
        if (hasExtra) {
            // Tested before the resize, with 12 bytes for the three floats of a row, so that a
            // damaged record fails before memory is taken for its rows.
            ar.CheckAvailable(std::uint64_t(k), 12);
            extra.resize(std::size_t(k));
            for (ExtraRow& row : extra)
                ar >> row[0] >> row[1] >> row[2];
        }
    }
    ar.Skip(4);   // reserved

    // Working copies: a type without a template block keeps the channel's present template, and
    // settings missing from the record keep their values.
    cDetection d = m_Detect;
    std::vector<float> templ = m_Template;
    int templLength = m_TemplateLength;
    if (IsTemplateType(type)) {
        const int n = ReadCountField(ar, 4, "template length");
        templ.resize(std::size_t(n));
        for (float& x : templ)
            ar >> x;
        templLength = n;
        if (v >= 37) {
            d.m_FreqMult = ar.Get<std::int32_t>();
            d.m_SpareBins = ar.Get<std::int32_t>();
            d.m_TemplateDefLength = ar.Get<std::int32_t>();
            d.m_TemplateStartPos = ar.Get<std::int32_t>();
        } else {
            // Without the capture fields the whole template counts as the defined part: 80 samples
            // give a definition length of 80 with no spare samples on either side.
            d.m_FreqMult = 1;
            d.m_SpareBins = 0;
            d.m_TemplateDefLength = n;
            d.m_TemplateStartPos = 0;
        }
        d.m_DetectionChan = ar.Get<std::int32_t>();
        d.m_DefCursorA = ar.Get<std::int32_t>();
        d.m_DefCursorB = ar.Get<std::int32_t>();
        d.m_AnalysisRegion = ar.Get<std::int32_t>();
        d.m_RegionEnd = ar.Get<float>();
        d.m_RegionStart = ar.Get<float>();
        // The reserved setting is passed over, so m_Reserved keeps the value the channel had.
        if (v >= 33)
            ar.Skip(4);
        d.m_AllowedError = ar.Get<float>();
        d.m_TemplateMode = ar.Get<std::int32_t>();
        if (v >= 47)
            d.m_MinPeakToPeak = ar.Get<float>();
    } else if (type == 4) {
        d.m_DetectionChan = ar.Get<std::int32_t>();
        d.m_AnalysisRegion = ar.Get<std::int32_t>();
        d.m_RegionEnd = ar.Get<float>();
        d.m_RegionStart = ar.Get<float>();
        if (v >= 33)
            ar.Skip(4);
        d.m_Thresh4 = ar.Get<float>();
        d.m_Thresh5 = ar.Get<float>();
        d.m_Thresh6 = ar.Get<float>();
        if (v >= 12)
            d.m_Thresh7 = ar.Get<std::int32_t>();
        d.m_Thresh1 = ar.Get<float>();
        d.m_Thresh2 = ar.Get<float>();
        d.m_Thresh3 = ar.Get<std::int32_t>();
    } else if (type == 5) {
        d.m_AnalysisRegion = ar.Get<std::int32_t>();
        d.m_RegionEnd = ar.Get<float>();
        d.m_RegionStart = ar.Get<float>();
        if (v >= 33)
            ar.Skip(4);
        if (v >= 19) {
            d.m_SourceChan = ar.Get<std::int32_t>();
        } else {
            // Older files name the source channel by its letter.
            const std::string letter = ar.ReadString();
            // "c" gives 2. An empty string leaves the source channel as it was, and the unsigned
            // cast keeps bytes above 127 from turning negative.
            if (!letter.empty())
                d.m_SourceChan = int(static_cast<unsigned char>(letter[0])) - 'a';
        }
        d.m_SurpriseThreshold = ar.Get<double>();
    }

    // The whole record has been read: take it over.
    m_NumericDisplay = numeric;
    m_ParentTrace = parent;
    m_Name = name;
    m_Description = description;
    m_Shown = shown;
    m_Colour = colour;
    m_Colour2 = colour2;
    m_Type = type;
    m_Edited = edited;
    m_DisplayPos = displayPos;
    m_LineWidth = lineWidth;
    m_Template = std::move(templ);
    m_TemplateLength = templLength;
    m_Detect = d;
    // Has to be noted before AddEvents fills the list. The rows match events by their index in the
    // record, so they are taken over only if the channel was empty and now holds exactly as many
    // events as there are rows.
    const bool wasEmpty = m_Events.empty();
    AddEvents(std::move(events));
    if (hasExtra && wasEmpty && m_Events.size() == extra.size()) {
        m_Extra = std::move(extra);
        m_HasExtra = true;
    }
    CheckLoadedOrder();
    // The lock comes last, so that a channel stored locked still takes its events.
    m_Locked = locked;
}

// Only reports: it shows at most one message, for the first problem met, and leaves the events as
// they are. Equal starts count as being in order.
void CEventChan::CheckLoadedOrder() const
{
    static const char* const head = "If you see this message please e-mail the author\n"
                                    "(the address is given in the About box),\n";
    for (std::size_t i = 1; i < m_Events.size(); ++i) {
        if (m_Events[i]->GetStart() < 0) {
            Host().MessageBox(std::string(head) + "reporting that events have negative positions. Thank you.",
                              MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (m_Events[i]->GetStart() < m_Events[i - 1]->GetStart()) {
            Host().MessageBox(std::string(head) + "reporting that events are out of order on loading. Thank you.",
                              MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Binary channel record

namespace {

// Stores the value in the machine's byte order and moves the caller's pointer on. memcpy is needed
// because a text with an odd number of units leaves the pointer off a four-byte boundary.
void Put32(std::uint8_t*& p, std::uint32_t v)
{
    std::memcpy(p, &v, 4);
    p += 4;
}

// The count is in UTF-16 units, not bytes, and no terminator follows: "ab" takes 4 + 4 = 8 bytes.
void PutText(std::uint8_t*& p, const std::u16string& s)
{
    Put32(p, std::uint32_t(s.size()));
    if (!s.empty())
        std::memcpy(p, s.data(), s.size() * 2);
    p += s.size() * 2;
}

// Reads from a buffer of known size; every read is checked against the bytes left.
class CBufferReader {
public:
    // Keeps only a pointer into the caller's buffer, which must outlive the reader.
    CBufferReader(const std::uint8_t* p, std::size_t size) : m_p(p), m_left(size) {}
    std::uint32_t U32()
    {
        Need(4);
        std::uint32_t v;
        std::memcpy(&v, m_p, 4);
        m_p += 4;
        m_left -= 4;
        return v;
    }
    std::int32_t I32() { return std::int32_t(U32()); }
    float F32()
    {
        const std::uint32_t u = U32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    // Character count (i32) then that many UTF-16 units.
    std::u16string Text()
    {
        const std::int32_t n = I32();
        // The sign is tested before the cast, which would turn -1 into an enormous size. Need then
        // runs before the string is created, so a false count allocates nothing.
        if (n < 0)
            Fail();
        Need(std::size_t(n) * 2);
        std::u16string s(std::size_t(n), u'\0');
        if (n > 0)
            std::memcpy(s.data(), m_p, std::size_t(n) * 2);
        m_p += std::size_t(n) * 2;
        m_left -= std::size_t(n) * 2;
        return s;
    }
    void Need(std::size_t n) const
    {
        // Compares with the bytes left instead of advancing the pointer first, so no pointer
        // beyond the buffer is ever formed.
        if (n > m_left)
            Fail();
    }
    std::size_t Left() const { return m_left; }
    [[noreturn]] static void Fail()
    {
        throw CArchiveException(CArchiveException::endOfFile, "The event channel data are incomplete or damaged.");
    }

private:
    const std::uint8_t* m_p;
    std::size_t m_left;
};

}  // namespace

std::size_t CEventChan::GetBinarySize() const
{
    // The 20 bytes are the two text counts, two colours and the event count; the 24 per event are
    // start, end, value, label count, tag and colour. Name "ab", no description and one event
    // labelled "x" give 20 + 4 + 24 + 2 = 50. A field added to WriteBinary must be added here too,
    // or the write overruns its buffer.
    std::size_t size = 20 + 2 * (skm::Utf8ToUtf16(m_Name).size() + skm::Utf8ToUtf16(m_Description).size());
    for (const auto& e : m_Events)
        size += 24 + 2 * skm::Utf8ToUtf16(e->Label()).size();
    return size;
}

// dest must have room for GetBinarySize() bytes, since nothing is checked while writing. Type,
// detection settings, template and extra values are not part of this record.
std::size_t CEventChan::WriteBinary(std::uint8_t* dest) const
{
    std::uint8_t* p = dest;
    PutText(p, skm::Utf8ToUtf16(m_Name));
    PutText(p, skm::Utf8ToUtf16(m_Description));
    Put32(p, m_Colour);
    Put32(p, m_Colour2);
    Put32(p, std::uint32_t(m_Events.size()));
    for (const auto& e : m_Events) {
        // Start comes before end here, the opposite of the archive record.
        Put32(p, std::uint32_t(e->GetStart()));
        Put32(p, std::uint32_t(e->GetEnd()));
        std::uint32_t value;
        const float f = e->GetValue();
        // Copies the bits of the float, so the value comes back exactly; a cast would store a
        // rounded integer.
        std::memcpy(&value, &f, 4);
        Put32(p, value);
        PutText(p, skm::Utf8ToUtf16(e->Label()));
        Put32(p, std::uint32_t(e->GetTag()));
        Put32(p, e->GetColour());
    }
    return std::size_t(p - dest);
}

std::size_t CEventChan::ReadBinary(const std::uint8_t* src, std::size_t size)
{
    CBufferReader in(src, size);
    const std::u16string name = in.Text();
    const std::u16string description = in.Text();
    const COLORREF colour = in.U32();
    const COLORREF colour2 = in.U32();
    const std::int32_t k = in.I32();
    // Every event takes at least 24 bytes, so with 100 bytes left a count above 4 cannot be true
    // and fails before the reserve. Dividing the bytes left avoids a product that could overflow.
    if (k < 0 || std::size_t(k) > in.Left() / 24)
        CBufferReader::Fail();
    std::vector<std::unique_ptr<CEventSK>> events;
    events.reserve(std::size_t(k));
    for (std::int32_t i = 0; i < k; ++i) {
        const int start = in.I32();
        const int end = in.I32();
        const float value = in.F32();
        const std::u16string label = in.Text();
        const int tag = in.I32();
        const COLORREF c = in.U32();
        auto e = std::make_unique<CEventSK>(start, end, value, tag, c);
        e->SetLabel(skm::Utf16ToUtf8(label));
        events.push_back(std::move(e));
    }
    // Nothing in the channel is touched until every read has succeeded. The texts are appended, so
    // "a" followed by a record named "b" becomes "ab"; a caller wanting a plain copy starts with
    // empty texts. The colours are replaced.
    m_Name += skm::Utf16ToUtf8(name);
    m_Description += skm::Utf16ToUtf8(description);
    m_Colour = colour;
    m_Colour2 = colour2;
    AddEvents(std::move(events));
    // Bytes after the record are allowed and not counted, so a caller can go on reading from src
    // plus this result.
    return size - in.Left();
}
