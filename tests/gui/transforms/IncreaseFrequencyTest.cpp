// Transform > Increase frequency, filter type, on a step: the output against the program's filter
// computed independently, how it differs from the 200-order FIR the filter type once ran, and the
// filter's parameters in the history.
#include <QRadioButton>
#include <algorithm>

#include "transforms/Interpolate.h"

#include "support/TransformShellFixture.h"

namespace {

// One trace of 2,000 samples at 0.1 ms: 0, then 1 from sample 1,000.
class IncreaseFrequencyTest : public TransformShellTest {
protected:
    int SourceTraces() const override { return 1; }
    float SourceSample(int, int i) const override { return i >= 1000 ? 1.0f : 0.0f; }
};

// Reference (numpy 1.24.2, scipy 1.10.1), M = 20: z = zeros(40000); z[::20] = 20 x; the program's
// filter h = scipy.signal.firwin(401, 0.96 / 20, window='blackman') (order 20 M = 400 above M = 10,
// gain 1 at 0 Hz), y = convolve(z, h)[200:40200]. The 200-order FIR of the Part's design,
// firwin(201, 0.96 / 20, window='blackman', scale=False) applied the same way with its last 100
// outputs written as 0, gives other values at the marked points:
//   index   program     200-order FIR
//   19990   0.5000057   0.4998287
//   20010   1.1289650   1.1099363   (the sharper cut rings more at the step)
//   20100   1.0047835   1.0000053
//   39900   0.9920610   0           (the FIR's last N/2 outputs of a stretch are 0)
//   peak-to-peak over samples 21000-22000: program 2.35e-5, 200-order FIR 3.48e-4 (images of the
//   source rate that its 10-source-sample span cannot stop)
TEST_F(IncreaseFrequencyTest, FilterOnAStepMatchesItsDesignAndTheHistoryRecordsIt)
{
    auto out = Run(ID_TRANSFORM_INCREASE_FREQUENCY, [](QWidget* w) {
        auto* d = qobject_cast<CInterpolate*>(w);
        d->m_pMultiplier->setText(QStringLiteral("20"));
        d->m_pFilter->setChecked(true);
    });
    ASSERT_TRUE(out);
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
    EXPECT_DOUBLE_EQ(out->GetSampleInterval(), 0.005);
    const auto v = ReadAllSamples(*out);
    ASSERT_EQ(v[0].size(), 40000u);
    const std::pair<int, double> program[] = {
        {19960, -0.0183107}, {19990, 0.5000057}, {20000, 0.9799899}, {20010, 1.1289650}, {20020, 1.0182985},
        {20100, 1.0047835},  {30000, 0.9999879}, {39899, 0.9941421}, {39900, 0.9920610}, {39999, 0.0559311}};
    for (const auto& [i, y] : program) EXPECT_NEAR(v[0][std::size_t(i)], y, 2e-5) << i;
    const auto [lo, hi] = std::minmax_element(v[0].begin() + 21000, v[0].begin() + 22000);
    EXPECT_LT(*hi - *lo, 1e-4f);   // the 200-order FIR: 3.48e-4

    const std::string history = out->GetHistoryText();
    EXPECT_NE(history.find("Frequency multiplier: 20\r\nType: Filter (specs in following transform)\r\n"
                           "FIR filter transform parameters\r\n"
                           "Band pass: lower cut 0.000000, upper cut 4800.000000, order 400\r\n"
                           "Window: Blackman\r\n"),
              std::string::npos)
        << history;
}

}   // namespace
