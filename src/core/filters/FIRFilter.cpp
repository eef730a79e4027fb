/*
 * Convolves a stream of samples with the taps, keeping past inputs in m_History so that a run may
 * arrive in pieces of any size. Reset starts a run, Process drops the first m_Delay results, and
 * Finish makes up the same number with zeros.
 */
#include "filters/FIRFilter.h"

#include <algorithm>

#include "filters/DigitalFIRSettings.h"
#include "platform/Archive.h"
#include "transforms/DataTransform.h"

// At least one tap is required, since size() - 1 is unsigned and would wrap for an empty vector.
CFIRFilter::CFIRFilter(std::vector<double> taps)
    : m_Taps(std::move(taps)), m_History(std::max<std::size_t>(1, m_Taps.size())), m_Delay((m_Taps.size() - 1) / 2)
{
}

void CFIRFilter::Reset()
{
    std::fill(m_History.begin(), m_History.end(), 0.0);
    m_Pushed = 0;
}

void CFIRFilter::Process(const float* x, std::size_t count, CFilterSink& out)
{
    const std::size_t order = m_Taps.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const double v = double(x[i]);
        double acc = v * m_Taps[0];
        // Runs from the oldest value down, so that each one is used and moved up a slot before its
        // own slot is overwritten.
        for (std::size_t j = order; j >= 1; --j) {
            acc += m_Taps[j] * m_History[j - 1];
            if (j < m_History.size()) m_History[j] = m_History[j - 1];
        }
        m_History[0] = v;
        // With 201 taps the delay is 100, so the first output appears at the 101st sample.
        if (m_Pushed++ >= m_Delay) out.Put(float(acc));
    }
}

void CFIRFilter::Finish(CFilterSink& out)
{
    // The last N/2 outputs are 0 (and all of a run no longer than N/2).
    const std::size_t written = m_Pushed > m_Delay ? m_Pushed - m_Delay : 0;
    for (std::size_t i = written; i < m_Pushed; ++i) out.Put(0.0f);
}

bool FIRTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CDigitalFIRSettings& s,
                       std::valarray<float> input, std::valarray<float>& output)
{
    // The sample interval is in milliseconds: 0.1 gives 10000 Hz.
    CFIRFilter filter(s.Design(1000.0 / t.GetSampleInterval()));
    CStreamFilter* passes[] = {&filter};
    return t.RunFilterPasses(trace, ar, n, input, output, passes);
}
