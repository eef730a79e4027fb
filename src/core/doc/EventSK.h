#pragma once
// CEventSK: one event of an event channel. Positions are sample indices into the document's traces;
// the duration is end - start samples. Copied by value with its label.
// Channels hold millions of events and few have a label, so an event keeps only a 4-byte handle to
// its label text (0: none) and stays 24 bytes.
#include <cstdint>
#include <string>

#include "platform/GdiTypes.h"

// 32-bit position arithmetic that wraps instead of overflowing (positions read from damaged files
// may be anything; the results for sane positions are the plain sums).
inline int WrapAdd(int a, int b) { return int(std::uint32_t(a) + std::uint32_t(b)); }
inline int WrapSub(int a, int b) { return int(std::uint32_t(a) - std::uint32_t(b)); }

class CEventSK {
public:
    CEventSK() = default;
    CEventSK(int start, int end, float value, int tag, COLORREF colour)
        : m_Start(start), m_End(end), m_Value(value), m_Tag(tag), m_Colour(colour) {}
    CEventSK(const CEventSK& other);
    CEventSK(CEventSK&& other) noexcept;
    CEventSK& operator=(const CEventSK& other);
    CEventSK& operator=(CEventSK&& other) noexcept;
    ~CEventSK();

    int GetStart() const { return m_Start; }
    void SetStart(int start) { m_Start = start; }
    int GetEnd() const { return m_End; }
    void SetEnd(int end) { m_End = end; }
    int GetDuration() const { return WrapSub(m_End, m_Start); }

    // Start := newStart, end := newStart + old duration.
    void MoveTo(int newStart);
    void MoveBy(int offset) { m_Start = WrapAdd(m_Start, offset); m_End = WrapAdd(m_End, offset); }
    void MoveStartBy(int offset) { m_Start = WrapAdd(m_Start, offset); }
    void MoveEndBy(int offset) { m_End = WrapAdd(m_End, offset); }

    float GetValue() const { return m_Value; }
    void SetValue(float value) { m_Value = value; }

    std::string GetLabel() const { return Label(); }
    const std::string& Label() const;
    void SetLabel(const std::string& label);
    bool HasLabel() const { return m_Label != 0; }
    // printf-style label, formatted into 1,000 characters and cut to 999.
    void FormatLabel(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormatLabel(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int GetTag() const { return m_Tag; }
    void SetTag(int tag) { m_Tag = tag; }
    bool IsTagged() const { return m_Tag != 0; }

    COLORREF GetColour() const { return m_Colour; }
    void SetColour(COLORREF colour) { m_Colour = colour; }

    bool operator==(const CEventSK& other) const;

private:
    int m_Start = -1;
    int m_End = -1;
    float m_Value = 0.0f;
    int m_Tag = 0;
    COLORREF m_Colour = 0;
    std::uint32_t m_Label = 0;   // handle of a non-empty label text, 0 for none
};
static_assert(sizeof(CEventSK) == 24, "an event stays 24 bytes: channels hold millions");
