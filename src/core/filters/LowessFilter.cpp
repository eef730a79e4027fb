/*
 * Turns a stream of samples into a smoothed stream of the same length, holding only one window of
 * W = 2h + 1 samples. Nothing comes out until the window is full; then the first h outputs and the
 * first centre fit come together, each later sample gives one more, and Finish gives the last h.
 * With h = 2 and 10 samples that is 2 + 6 + 2 = 10.
 */
#include "filters/LowessFilter.h"

#include <algorithm>
#include <stdexcept>

#include "numerics/Lowess.h"

CLowessFilter::CLowessFilter(int halfWindow, int degree, int rounds, double threshold, std::function<void(std::int64_t)> poll)
    : m_Half(std::size_t(std::max(0, halfWindow))), m_Window(2 * m_Half + 1), m_Degree(std::max(0, degree)),
      m_Rounds(std::max(0, rounds)), m_Threshold(threshold), m_Poll(std::move(poll)), m_X(m_Window), m_Buffer(m_Window)
{
    for (std::size_t i = 0; i < m_Window; ++i) m_X[i] = double(i);
}

void CLowessFilter::Reset()
{
    // The buffer needs no clearing, since it is not read until W new samples have overwritten it.
    m_Pushed = 0;
    m_Outputs = 0;
}

std::vector<double> CLowessFilter::Window() const
{
    std::vector<double> w(m_Window);
    // In a full buffer, slot m_Pushed % W holds the oldest sample. With W = 5 and 7 pushed,
    // reading starts at slot 2, which holds sample 2, and ends with sample 6.
    for (std::size_t j = 0; j < m_Window; ++j) w[j] = m_Buffer[(m_Pushed + j) % m_Window];
    return w;
}

void CLowessFilter::Put(double v, CFilterSink& out)
{
    out.Put(float(v));
    if (++m_Outputs % 2000 == 0 && m_Poll) m_Poll(m_Outputs);
}

void CLowessFilter::Process(const float* x, std::size_t count, CFilterSink& out)
{
    for (std::size_t i = 0; i < count; ++i) {
        m_Buffer[m_Pushed % m_Window] = double(x[i]);
        ++m_Pushed;
        if (m_Pushed < m_Window) continue;
        const std::vector<double> y = Window();
        if (m_Pushed == m_Window)
            for (double v : numerics::LowessHalfWindowFits(m_X, y, m_Degree, m_Rounds, false, m_Threshold)) Put(v, out);
        Put(numerics::LowessCentreFit(m_X, y, m_Degree, m_Rounds, m_Threshold), out);
    }
}

void CLowessFilter::Finish(CFilterSink& out)
{
    if (m_Pushed < m_Window) throw std::logic_error("The LOWESS window was run over fewer samples than it holds.");
    for (double v : numerics::LowessHalfWindowFits(m_X, Window(), m_Degree, m_Rounds, true, m_Threshold)) Put(v, out);
}
