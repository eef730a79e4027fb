// The general XY curve fit's loop when the equation's evaluation fails during an iteration (the
// window refuses equations that fail when typed, so only this loop meets such a failure).
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "fitting/GeneralCurveFit.h"

TEST(GeneralCurveFit, AModelErrorEndsItsIterationWithRmsZeroAndTheLoopGoesOn)
{
    // a + b x through (0, 1), (1, 3), (2, 5): one Gauss-Newton step lands on a = 1, b = 2 exactly
    // (by hand: the model is linear, so the forward differences are its derivatives).
    const std::vector<double> x{0, 1, 2}, y{1, 3, 5};
    SFitData data;
    data.x = x.data();
    data.yd = y.data();
    data.n = 3;
    int calls = 0;
    const FitModelFn model = [&calls](double t, const double* p) {
        // The second iteration's first evaluation fails (9 evaluations per iteration).
        if (++calls == 10) throw std::runtime_error("Unexpected token \"y\" found at position 8.");
        return p[0] + p[1] * t;
    };
    std::vector<std::string> errors;
    std::vector<double> rms;
    SFitState state;
    SGeneralFitControl control;
    control.maxIter = 10;
    control.modelError = [&errors](const std::string& m) { errors.push_back(m); };
    control.afterIteration = [&rms, &state](int, const std::vector<double>&) { rms.push_back(state.rms); };
    std::vector<double> p{0.5, 0.5};
    ASSERT_TRUE(RunGeneralCurveFit(model, data, p, control, state));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Unexpected token \"y\" found at position 8.");
    // Iteration 1 reports on the start (residuals 0.5, 2, 3.5: SSQ 16.5 over 1 degree of freedom);
    // iteration 2 failed with RMS 0 and no report, leaving the parameters where they were; 3 and 4
    // change nothing either, so the third iteration within the criterion (the fourth) ends the fit.
    ASSERT_EQ(rms.size(), 4u);
    EXPECT_NEAR(rms[0], std::sqrt(16.5), 1e-9);
    EXPECT_EQ(rms[1], 0.0);
    EXPECT_NEAR(rms[2], 0.0, 1e-9);
    EXPECT_EQ(state.iterDone, 4);
    EXPECT_NEAR(p[0], 1.0, 1e-9);
    EXPECT_NEAR(p[1], 2.0, 1e-9);
    EXPECT_FALSE(state.report.empty());
}
