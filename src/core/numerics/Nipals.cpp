#include "numerics/Nipals.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/Allocators.h"
#include "platform/Host.h"
#include "platform/UiRequests.h"

namespace numerics {

namespace {

const int kIterationsBeforeAsking = 500;

// Asked once the pass count has passed 500; true to go on.
bool AskToContinue(int component)
{
    cNipalsContinueQuestion question;
    question.m_Component = component;
    return AskUser(question);
}

void TraceStart(int rows, int cols)
{
    Host().Trace(StrFormat("in NIPALS_PCA, items (rows) = %d, dimensions (cols) = %d\n", rows, cols));
}

}  // namespace

CSharedFloatMatrix NIPALS_PCA(CSharedFloatMatrix& X, int nComp)
{
    if (nComp < 0) throw CNumericError("NIPALS_PCA needs a number of components of 0 or more");
    const std::uint32_t rows = X.GetNumRows();
    const std::uint32_t cols = X.GetNumCols();
    TraceStart(static_cast<int>(rows), static_cast<int>(cols));
    const float tolerance = 0.001f;

    CSharedFloatMatrix result(rows, static_cast<std::uint32_t>(nComp));
    result = 0.0f;
    if (rows == 0 || cols == 0) return result;

    // Centre every column (float sums).
    for (std::uint32_t j = 0; j < cols; ++j) {
        float sum = 0.0f;
        for (std::uint32_t i = 0; i < rows; ++i) sum += *X.GetElementPtr(i, j);
        const float mean = sum / static_cast<float>(rows);
        for (std::uint32_t i = 0; i < rows; ++i) X[i][j] -= mean;
    }

    std::vector<float> p(cols), bufA(rows), bufB(rows);
    // X p and X^T t, single precision, on the elements.
    auto timesP = [&](std::vector<float>& out) {
        for (std::uint32_t i = 0; i < rows; ++i) {
            const float* row = X.GetElementPtr(i, 0);
            float s = 0.0f;
            for (std::uint32_t j = 0; j < cols; ++j) s += row[j] * p[j];
            out[i] = s;
        }
    };
    auto transposeTimes = [&](const std::vector<float>& t) {
        for (std::uint32_t j = 0; j < cols; ++j) p[j] = 0.0f;
        for (std::uint32_t i = 0; i < rows; ++i) {
            const float* row = X.GetElementPtr(i, 0);
            for (std::uint32_t j = 0; j < cols; ++j) p[j] += row[j] * t[i];
        }
    };

    for (int c = 0; c < nComp; ++c) {
        p = static_cast<std::vector<float>>(X.GetRowRef(0));
        timesP(bufA);
        std::vector<float>* current = &bufA;
        std::vector<float>* other = &bufB;
        float diff = 1.0f;
        int count = 0;
        while (diff > tolerance) {
            transposeTimes(*current);
            float ss = 0.0f;
            for (float v : p) ss += v * v;
            const float len = std::sqrt(ss);
            for (float& v : p) v /= len;
            timesP(*other);
            diff = 0.0f;
            for (std::uint32_t i = 0; i < rows; ++i) {
                const float d = (*current)[i] - (*other)[i];
                diff += d * d;
            }
            std::swap(current, other);
            if (++count > kIterationsBeforeAsking && !AskToContinue(c)) {
                result = 0.0f;
                return result;
            }
        }
        // Deflate: X -= A p^T, by the matrix product of the column A and the row p.
        CSharedFloatMatrix outer(rows, 1);
        outer.Column(0) = bufA;
        CSharedFloatMatrix pRow(1, cols);
        pRow.GetRowRef(0) = p;
        outer *= pRow;
        X -= outer;
        // Buffer B holds the scores of the odd-numbered passes.
        std::vector<float> score(rows);
        for (std::uint32_t i = 0; i < rows; ++i) score[i] = -bufB[i];
        result.Column(static_cast<std::uint32_t>(c)) = score;
    }
    return result;
}

void NIPALS_PCA_Tol(CMatrix<float>& X, CMatrix<float>& scores, int nComp, double tolerance)
{
    if (nComp < 0) throw CNumericError("NIPALS_PCA needs a number of components of 0 or more");
    const int rows = X.GetNumRows();
    const int cols = X.GetNumCols();
    TraceStart(rows, cols);
    scores.Resize(rows, nComp);
    if (rows == 0 || cols == 0) return;

    X.CentreColumns();   // means summed in double, subtracted from the floats

    // X p and X^T t summed in double and kept as floats: a sum of floats over hundreds of samples
    // wanders by more than the tolerance allows once the scores are large.
    const auto timesP = [&X, rows, cols](const CVector<float>& p, CVector<float>& out) {
        out.Resize(rows);
        for (int i = 0; i < rows; ++i) {
            const float* row = X[i];
            double s = 0.0;
            for (int j = 0; j < cols; ++j) s += double(row[j]) * double(p[j]);
            out[i] = float(s);
        }
    };
    std::vector<double> sums(static_cast<std::size_t>(cols));
    const auto transposeTimes = [&X, &sums, rows, cols](const CVector<float>& t, CVector<float>& p) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (int i = 0; i < rows; ++i) {
            const float* row = X[i];
            const double ti = t[i];
            for (int j = 0; j < cols; ++j) sums[std::size_t(j)] += double(row[j]) * ti;
        }
        p.Resize(cols);
        for (int j = 0; j < cols; ++j) p[j] = float(sums[std::size_t(j)]);
    };

    CVector<float> p, bufA, bufB;
    CMatrix<float> outer;
    for (int c = 0; c < nComp; ++c) {
        p.Create(cols, X.GetRow(0));
        timesP(p, bufA);
        CVector<float>* current = &bufA;
        CVector<float>* other = &bufB;
        // The pass has converged when the scores moved by no more than the tolerance times their
        // length: the same recording in volts or in microvolts takes the same passes.
        double diff = 1.0, size = 0.0;
        int count = 0;
        while (diff > tolerance * tolerance * size) {
            transposeTimes(*current, p);
            const double len = p.Norm();
            for (int j = 0; j < cols; ++j) p[j] /= static_cast<float>(len);
            timesP(p, *other);
            diff = 0.0;
            size = 0.0;
            for (int i = 0; i < rows; ++i) {
                const double d = (*current)[i] - (*other)[i];
                diff += d * d;
                size += double((*other)[i]) * double((*other)[i]);
            }
            std::swap(current, other);
            if (++count > kIterationsBeforeAsking && !AskToContinue(c)) return;
        }
        Host().Trace(StrFormat("did %d iterations for PC %d\n", count, c));
        bufA.OuterProduct(p, outer);
        X -= outer;
        for (int i = 0; i < rows; ++i) scores[i][c] = -bufB[i];
    }
}

}  // namespace numerics
