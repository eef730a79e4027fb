/*
 * Stores the label texts of events in one process-wide table and builds the copying, moving,
 * comparing and labelling of events on it. A first non-empty label takes a slot, and clearing the
 * label or destroying the event gives the slot back for reuse. A copy gets a slot of its own while
 * a move hands the handle over, so two events do not share a slot. Formatted labels are built as
 * complete strings first and then go through SetLabel like plain ones.
 */
#include "doc/EventSK.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The label texts of all events, by handle (1-based). Events are made and dropped on worker threads
// too, so the table is locked; a text's address never changes while its handle is held.
class CEventLabelTable {
public:
    std::uint32_t Add(std::string text)
    {
        std::lock_guard lock(m_Mutex);
        std::uint32_t handle;
        if (!m_Free.empty()) {
            handle = m_Free.back();
            m_Free.pop_back();
        } else {
            // Slots come in blocks of 1,024 that are not resized, so growing the table leaves
            // existing texts where they are. Handles 1 to 1024 lie in block 0; with m_Count at
            // 1024 a second block is added, and handle 1025 becomes its slot 0.
            if (m_Count % kChunk == 0) m_Chunks.push_back(std::make_unique<std::string[]>(kChunk));
            handle = ++m_Count;
        }
        SlotLocked(handle) = std::move(text);
        return handle;
    }
    // The lock covers finding the slot, not the use of the returned reference, so callers must not
    // change one event's label from two threads at once.
    std::string& Text(std::uint32_t handle)
    {
        std::lock_guard lock(m_Mutex);
        return SlotLocked(handle);
    }
    void Drop(std::uint32_t handle)
    {
        std::lock_guard lock(m_Mutex);
        // Swapping with a temporary releases the text's memory, which clear() may keep.
        std::string().swap(SlotLocked(handle));
        m_Free.push_back(handle);
    }

private:
    static constexpr std::uint32_t kChunk = 1024;
    std::string& SlotLocked(std::uint32_t handle) { return m_Chunks[(handle - 1) / kChunk][(handle - 1) % kChunk]; }

    std::mutex m_Mutex;
    std::vector<std::unique_ptr<std::string[]>> m_Chunks;
    std::vector<std::uint32_t> m_Free;
    std::uint32_t m_Count = 0;
};

CEventLabelTable& LabelTable()
{
    static CEventLabelTable* table = new CEventLabelTable;   // never destroyed: events may outlive statics
    return *table;
}

const std::string& NoLabel()
{
    static const std::string empty;
    return empty;
}

// Formats into a 1,000-byte buffer; the text is cut to 999 bytes without splitting a UTF-8 sequence.
std::string FormatCut(const char* format, va_list args)
{
    char buf[1000];
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    if (n < 0)
        return {};
    std::size_t len = std::size_t(n) < sizeof buf ? std::size_t(n) : sizeof buf - 1;
    if (std::size_t(n) > len) {
        // Drop a multi-byte sequence left incomplete by the cut.
        std::size_t i = len;
        // With E2 82 of a three-byte character at the end of 999 bytes, i steps back over 82 to
        // 998, the lead E2 at index 997 needs 3 bytes but has 2, and len becomes 997.
        while (i > 0 && (static_cast<unsigned char>(buf[i - 1]) & 0xC0) == 0x80)
            --i;
        if (i > 0 && (static_cast<unsigned char>(buf[i - 1]) & 0x80)) {
            const unsigned char lead = static_cast<unsigned char>(buf[i - 1]);
            const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (len - (i - 1) < need)
                len = i - 1;
        }
    }
    return std::string(buf, len);
}

}  // namespace

CEventSK::CEventSK(const CEventSK& other)
    : m_Start(other.m_Start), m_End(other.m_End), m_Value(other.m_Value), m_Tag(other.m_Tag), m_Colour(other.m_Colour)
{
    if (other.m_Label) m_Label = LabelTable().Add(other.Label());
}

CEventSK::CEventSK(CEventSK&& other) noexcept
    : m_Start(other.m_Start), m_End(other.m_End), m_Value(other.m_Value), m_Tag(other.m_Tag), m_Colour(other.m_Colour),
      m_Label(other.m_Label)
{
    // The source must forget the handle, or its destructor would drop a slot that this event now
    // owns.
    other.m_Label = 0;
}

CEventSK& CEventSK::operator=(const CEventSK& other)
{
    if (this == &other) return *this;
    m_Start = other.m_Start;
    m_End = other.m_End;
    m_Value = other.m_Value;
    m_Tag = other.m_Tag;
    m_Colour = other.m_Colour;
    SetLabel(other.Label());
    return *this;
}

CEventSK& CEventSK::operator=(CEventSK&& other) noexcept
{
    if (this == &other) return *this;
    // The old slot is given back before the handle is overwritten; afterwards nothing would refer
    // to it.
    if (m_Label) LabelTable().Drop(m_Label);
    m_Start = other.m_Start;
    m_End = other.m_End;
    m_Value = other.m_Value;
    m_Tag = other.m_Tag;
    m_Colour = other.m_Colour;
    m_Label = other.m_Label;
    other.m_Label = 0;
    return *this;
}

CEventSK::~CEventSK()
{
    if (m_Label) LabelTable().Drop(m_Label);
}

const std::string& CEventSK::Label() const
{
    return m_Label ? LabelTable().Text(m_Label) : NoLabel();
}

void CEventSK::SetLabel(const std::string& label)
{
    if (label.empty()) {
        if (m_Label) LabelTable().Drop(m_Label);
        m_Label = 0;
    } else if (m_Label) {
        LabelTable().Text(m_Label) = label;
    } else {
        m_Label = LabelTable().Add(label);
    }
}

bool CEventSK::operator==(const CEventSK& other) const
{
    // Compares the texts, not the handles, because equal labels of two events lie in different
    // slots.
    return m_Start == other.m_Start && m_End == other.m_End && m_Value == other.m_Value && m_Tag == other.m_Tag &&
           m_Colour == other.m_Colour && Label() == other.Label();
}

void CEventSK::MoveTo(int newStart)
{
    // Read before m_Start changes, since the duration is derived from it: 100 to 130 moved to 50
    // becomes 50 to 80.
    const int duration = GetDuration();
    m_Start = newStart;
    m_End = WrapAdd(newStart, duration);
}

void CEventSK::FormatLabel(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SetLabel(FormatCut(format, args));
    va_end(args);
}

void CEventSK::AppendFormatLabel(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string more = FormatCut(format, args);
    // The cut applies to the added piece alone, so the joined label can be longer than 999 bytes.
    if (!more.empty()) SetLabel(Label() + more);
    va_end(args);
}
