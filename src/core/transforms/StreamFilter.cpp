/*
 * Carries filter outputs into an array or through a buffer to a writer, and runs a filter over a
 * whole array, checking that it gives one output per sample.
 */
#include "transforms/StreamFilter.h"

#include <stdexcept>

CArraySink::CArraySink(std::span<float> out)
{
    m_Begin = m_Next = out.data();
    m_End = out.data() + out.size();
}

void CArraySink::Spill()
{
    throw std::logic_error("A filter gave more outputs than it was given samples.");
}

// The buffer holds at least one value, because Put stores right after Spill without testing again.
CBufferedSink::CBufferedSink(Writer writer, std::size_t bufferValues)
    : m_Writer(std::move(writer)), m_Buffer(bufferValues ? bufferValues : 1)
{
    m_Begin = m_Next = m_Buffer.data();
    m_End = m_Begin + m_Buffer.size();
}

void CBufferedSink::Flush()
{
    const std::size_t n = std::size_t(m_Next - m_Begin);
    if (n) m_Writer(m_Begin, n);
    // Count stays right because m_Spilled grows by what m_Next gives back.
    m_Spilled += std::int64_t(n);
    m_Next = m_Begin;
}

void CBufferedSink::Spill() { Flush(); }

std::vector<float> CStreamFilter::Apply(std::span<const float> x)
{
    std::vector<float> out(x.size());
    Apply(x, out);
    return out;
}

void CStreamFilter::Apply(std::span<const float> x, std::span<float> out)
{
    if (out.size() != x.size()) throw std::logic_error("CStreamFilter::Apply: the output must be as long as the input.");
    CArraySink sink(out);
    // Clears what an earlier run left in the filter.
    Reset();
    Process(x.data(), x.size(), sink);
    Finish(sink);
    if (sink.Count() != std::int64_t(x.size()))
        throw std::logic_error("A filter gave fewer outputs than it was given samples.");
}
