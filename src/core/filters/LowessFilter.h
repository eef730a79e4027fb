#pragma once
// CLowessFilter: robust LOWESS smoothing over a moving window of 2h + 1 samples: each output is the
// robust locally weighted polynomial fit (degree d, rounds robustness rounds, outlier threshold t)
// of its centred window; the first and last h outputs are the first and last window's fits at their
// positions. Each output costs 1 + rounds small least-squares fits: the poll is called every 2,000
// outputs with the count (it may throw to stop the run).
#include <cstdint>
#include <functional>
#include <vector>

#include "transforms/StreamFilter.h"

class CLowessFilter final : public CStreamFilterOf<CLowessFilter> {
public:
    CLowessFilter(int halfWindow, int degree, int rounds, double threshold,
                  std::function<void(std::int64_t)> poll = {});
    void Reset() override;
    void Process(const float* x, std::size_t count, CFilterSink& out) override;
    void Finish(CFilterSink& out) override;

private:
    std::vector<double> Window() const;   // the last W samples, oldest first
    void Put(double v, CFilterSink& out);

    std::size_t m_Half, m_Window;
    int m_Degree, m_Rounds;
    double m_Threshold;
    std::function<void(std::int64_t)> m_Poll;
    std::vector<double> m_X;        // 0 .. W - 1
    std::vector<double> m_Buffer;   // circular
    std::size_t m_Pushed = 0;
    std::int64_t m_Outputs = 0;
};
