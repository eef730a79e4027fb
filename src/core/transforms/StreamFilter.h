#pragma once
// Streaming filters: small objects that turn one run of samples into exactly as many filtered
// samples, fed in pieces of any size. A run is Reset, then Process (any number of times, in order),
// then Finish, which gives the outputs still owed (a centred window owes its last half window).
// The same object filters a block of a trace written to a new file (CDataTransform::RunFilterPasses,
// in memory or streamed through the output archive and temporary files) or an array of a detector
// or an analysis (Apply), so that every form gives the same values; Clone gives an independent copy
// with the same settings.
//
// Outputs go to a CFilterSink, which takes one value at a time without a virtual call and hands
// full buffers on (into an array, an archive or a file).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class CFilterSink {
public:
    virtual ~CFilterSink() = default;
    void Put(float y)
    {
        if (m_Next == m_End) Spill();
        *m_Next++ = y;
    }
    // Values taken so far.
    std::int64_t Count() const { return m_Spilled + (m_Next - m_Begin); }

protected:
    // Makes room for at least one more value (writes the buffer out) or throws.
    virtual void Spill() = 0;

    float* m_Begin = nullptr;
    float* m_Next = nullptr;
    float* m_End = nullptr;
    std::int64_t m_Spilled = 0;
};

// Into an array of fixed size; one value more than it holds is a programming error (logic_error).
class CArraySink final : public CFilterSink {
public:
    explicit CArraySink(std::span<float> out);

protected:
    void Spill() override;
};

// Through a buffer to a writer of runs of floats (an archive, a file). Flush hands on what is
// buffered; the destructor does not (a run that failed writes nothing more).
class CBufferedSink final : public CFilterSink {
public:
    using Writer = std::function<void(const float* values, std::size_t count)>;
    explicit CBufferedSink(Writer writer, std::size_t bufferValues = 16384);
    void Flush();

protected:
    void Spill() override;

private:
    Writer m_Writer;
    std::vector<float> m_Buffer;
};

class CStreamFilter {
public:
    virtual ~CStreamFilter() = default;
    virtual std::unique_ptr<CStreamFilter> Clone() const = 0;
    // Forgets every sample: ready for a new run.
    virtual void Reset() = 0;
    // The next count samples of the run.
    virtual void Process(const float* x, std::size_t count, CFilterSink& out) = 0;
    // The run has ended: the outputs still owed, so that the run gives one output per sample.
    virtual void Finish(CFilterSink& out) = 0;

    // A whole run in memory (Reset, Process, Finish): out has as many values as x.
    std::vector<float> Apply(std::span<const float> x);
    void Apply(std::span<const float> x, std::span<float> out);
};

// Clone for a filter class that copies as a value.
template <class Derived> class CStreamFilterOf : public CStreamFilter {
public:
    std::unique_ptr<CStreamFilter> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};
