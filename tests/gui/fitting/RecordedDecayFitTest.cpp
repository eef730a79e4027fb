// One exponential fitted to a real decay: the capacitive current after the -10 mV step of the first
// sweep of an episodic voltage-clamp recording, against scipy.optimize.curve_fit on the same float32
// samples from the same start.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "doc/DataDoc.h"
#include "fitting/ExpFit.h"
#include "fitting/LeastSquaresFit.h"
#include "formats/FormatRegistry.h"
#include "support/Fixtures.h"

// abf/multichannelAbf1WithTags.abf, trace IN0 (pA), 20 kHz: the step comes at sample 624 of sweep 1
// and the current peaks at 630; the fit takes samples 640 to 1652 (the sweep's end), t = 0 at 640.
// References (scipy 1.10.1, scipy.optimize.curve_fit of vi + (v0 - vi) exp(-t / tau) with its default
// jacobian, ftol = xtol = gtol = 1e-15, from tau 2, v0 the first sample, vi -80; the samples read
// from the file's int16 values and scale factors and rounded to float32): parameters, their
// standard errors sqrt(diag(pcov)) and the residual sum of squares.
TEST(RecordedDecayFit, CapacitiveCurrentAgreesWithCurveFit)
{
    SKM_REQUIRE_FIXTURES();
    std::unique_ptr<CDataDoc> doc =
        OpenDataDocumentQuietly(skmtest::FixturesDir() + "/abf/multichannelAbf1WithTags.abf");
    ASSERT_NE(doc, nullptr);
    ASSERT_DOUBLE_EQ(doc->GetSampleInterval(), 0.05);
    const int first = 640, n = 1013;
    std::vector<float> y(static_cast<std::size_t>(n));
    doc->ReadSamples(0, first, n, y.data());
    // The same samples as the reference's.
    EXPECT_NEAR(y[0], -580.5664f, 1e-3f);
    EXPECT_NEAR(y[1], -554.5654f, 1e-3f);
    EXPECT_NEAR(y[std::size_t(n - 1)], -62.499996f, 1e-3f);

    const double refP[] = {2.7073092517283244, -480.96365174495605, -70.34804609472434};
    const double refSE[] = {0.027738431272385868, 2.788101324049096, 0.36723019517046307};
    const double refSSR = 108476.1823267579;

    SExpParams params;
    params.tau0 = 2.0f;
    params.v0 = y[0];
    params.vinf = -80.0f;
    SExpFitSettings s;
    s.maxIter = 200;
    s.convergencePct = 1e-6;
    s.step = 1.0;
    s.fitEnd = n * 0.05;
    SFitState state;
    const SFitOutcome out = FitExponential(params, {y.data(), n, 0.0, 0.05}, s, state);
    ASSERT_EQ(out.result, EFitResult::Converged) << out.error;
    const double p[] = {params.tau0, params.v0, params.vinf};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(p[k], refP[k], 1e-6 * std::fabs(refP[k])) << k;
        EXPECT_NEAR(std::sqrt(state.cov[std::size_t(k * 4 + k)]), refSE[k], 1e-6 * refSE[k]) << k;
    }
    EXPECT_NEAR(state.ssq, refSSR, 1e-6 * refSSR);
    EXPECT_NEAR(state.rms, std::sqrt(refSSR / (n - 3)), 1e-6 * std::sqrt(refSSR / (n - 3)));
}
