#pragma once
// Helpers of the document-model tests: a sample reader over plain arrays and a byte builder for
// hand-made archive fixtures.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "doc/EventChan.h"
#include "doc/SampleReader.h"

class CArrayReader : public ISampleReader {
public:
    explicit CArrayReader(double interval = 1.0, std::vector<std::vector<float>> traces = {})
        : m_interval(interval), m_traces(std::move(traces)) {}
    double GetSampleInterval() const override { return m_interval; }
    int GetNumTraces() const override { return int(m_traces.size()); }
    int GetNumSamples(int trace) const override
    {
        return trace >= 0 && trace < GetNumTraces() ? int(m_traces[std::size_t(trace)].size()) : 0;
    }
    void ReadSamples(int trace, int start, int count, float* out) override
    {
        for (int i = 0; i < count; ++i) {
            const long long p = (long long)start + i;
            out[i] = p >= 0 && p < GetNumSamples(trace) ? m_traces[std::size_t(trace)][std::size_t(p)] : NAN;
        }
    }
    double m_interval;
    std::vector<std::vector<float>> m_traces;
};

// Little-endian bytes as the archive stores them.
struct CBytes {
    std::vector<std::uint8_t> b;
    template <typename T> CBytes& raw(T v)
    {
        std::uint8_t tmp[sizeof(T)];
        std::memcpy(tmp, &v, sizeof(T));
        b.insert(b.end(), tmp, tmp + sizeof(T));
        return *this;
    }
    CBytes& i32(std::int32_t v) { return raw(v); }
    CBytes& u32(std::uint32_t v) { return raw(v); }
    CBytes& u16(std::uint16_t v) { return raw(v); }
    CBytes& u8(std::uint8_t v) { return raw(v); }
    CBytes& f32(float v) { return raw(v); }
    CBytes& f64(double v) { return raw(v); }
    // Archive string, UTF-16 form: 0xFF, 0xFFFE, u8 length, UTF-16LE units (ASCII text here).
    CBytes& str(const std::string& s)
    {
        u8(0xFF).u16(0xFFFE).u8(std::uint8_t(s.size()));
        for (char c : s)
            u16(std::uint16_t(static_cast<unsigned char>(c)));
        return *this;
    }
    // Archive string, 8-bit form: u8 length, then the characters.
    CBytes& str8(const std::string& s)
    {
        u8(std::uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    CBytes& bytes(const std::vector<std::uint8_t>& v)
    {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
};

using Spans_t = std::vector<std::pair<int, int>>;

// Adds plain events (value 0, tag 0, colour 0) in order of addition.
inline void FillSpans(CEventChan& ch, const Spans_t& spans)
{
    for (auto [s, e] : spans)
        ch.AddEvent(std::make_unique<CEventSK>(s, e, 0.0f, 0, 0));
}

inline Spans_t Spans(const CEventChan& ch)
{
    Spans_t out;
    for (int i = 0; i < ch.GetNumEvents(); ++i)
        out.emplace_back(ch.GetEventStart(i), ch.GetEventEnd(i));
    return out;
}
