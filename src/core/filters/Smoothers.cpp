/*
 * Turns a run of samples, arriving in pieces, into an equally long run of windowed results handed
 * to a CFilterSink. A run takes Reset, then Process for each piece in order, then Finish. Output i
 * needs samples up to i + h, so results come out late and Finish supplies those still owed. A ring
 * buffer and a count of samples taken carry the state from piece to piece. The Savitzky-Golay
 * weights come from savgol, which solves a small linear system, and GaussianKernel builds an
 * odd-length kernel that suits CConvolutionFilter.
 */
#include "filters/Smoothers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/Host.h"

namespace {

[[noreturn]] void ThrowShortRun()
{
    throw std::logic_error("A smoothing window was run over fewer samples than it holds.");
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Moving average

CMovingAverageFilter::CMovingAverageFilter(int halfWindow)
    : m_Half(std::size_t(std::max(0, halfWindow))), m_Window(2 * m_Half + 1)
{
}

void CMovingAverageFilter::Reset()
{
    m_Oldest = m_Pushed = 0;
    m_Sum = 0.0f;
}

// A result is put out before the new sample enters the sum, so output i appears when sample i + h
// + 1 arrives. With h = 1 and samples 3, 5, 10, 6: the 10 releases (3 + 5) / 2 = 4, the 6 releases
// 18 / 3 = 6, and Finish gives 21 / 3 = 7 and 16 / 2 = 8.
void CMovingAverageFilter::Process(const float* x, std::size_t count, CFilterSink& out)
{
    for (std::size_t i = 0; i < count; ++i, ++m_Pushed) {
        const float v = x[i];
        if (m_Pushed < m_Window && m_Buffer.size() <= m_Pushed) m_Buffer.push_back(0.0f);   // filling up
        if (m_Pushed <= m_Half) {
            m_Buffer[m_Pushed] = v;
            m_Sum += v;
        } else if (m_Pushed < m_Window) {
            out.Put(m_Sum / float(m_Pushed));   // the shrinking windows at the start
            m_Buffer[m_Pushed] = v;
            m_Sum += v;
        } else {
            out.Put(m_Sum / float(m_Window));
            // The oldest value must leave the sum before its slot is overwritten. The sum is not
            // recomputed within a run, so float rounding errors carry on from sample to sample.
            m_Sum -= m_Buffer[m_Oldest];
            m_Buffer[m_Oldest] = v;
            m_Sum += v;
            if (++m_Oldest == m_Window) m_Oldest = 0;
        }
    }
}

void CMovingAverageFilter::Finish(CFilterSink& out)
{
    if (m_Pushed < m_Window) ThrowShortRun();
    out.Put(m_Sum / float(m_Window));
    for (std::size_t j = 0; j < m_Half; ++j) {   // the shrinking windows at the end
        m_Sum -= m_Buffer[(m_Oldest + j) % m_Window];
        out.Put(m_Sum / float(m_Window - 1 - j));
    }
}

// Each pass smooths the result of the one before; the swap puts the newest result in a, whatever
// the number of passes. Iterations below 1 count as one pass. The short-run branch must come
// before the filter, whose Finish would throw.
std::valarray<float> GetMovingAverageIter(int iterations, int halfWindow, const std::valarray<float>& values)
{
    const std::size_t n = values.size();
    const std::size_t window = 2 * std::size_t(std::max(0, halfWindow)) + 1;
    if (n == 0) return {};
    if (n < window) {
        float sum = 0.0f;
        for (float v : values) sum += v;
        return std::valarray<float>(sum / float(n), n);
    }
    std::vector<float> a(std::begin(values), std::end(values)), b(n);
    CMovingAverageFilter filter(halfWindow);
    for (int pass = 0; pass < std::max(1, iterations); ++pass) {
        filter.Apply(a, b);
        std::swap(a, b);
    }
    return std::valarray<float>(a.data(), n);
}

// ---------------------------------------------------------------------------------------------------
// Order statistic: position r = k - 1 is the root and holds the k-th largest value. Positions above
// it form a max-heap of the smaller values hanging from the root, positions below it a min-heap of
// the larger ones.

COrderStatWindow::COrderStatWindow(unsigned n, unsigned k, float initial)
    : m_N(std::max(1u, n)), m_K(std::clamp(k, 1u, m_N)), m_Root(int(m_K) - 1), m_Data(m_N, initial), m_Pos(m_N),
      m_Heap(m_N)
{
    for (unsigned i = 0; i < m_N; ++i) m_Pos[i] = m_Heap[i] = int(m_N - 1 - i);
}

// Moves heap positions, not data: m_Heap maps a position to a slot of m_Data and m_Pos maps the
// slot back. Both must change together, or Insert would start at the wrong position.
void COrderStatWindow::Swap(int a, int b)
{
    std::swap(m_Heap[std::size_t(a)], m_Heap[std::size_t(b)]);
    m_Pos[std::size_t(m_Heap[std::size_t(a)])] = a;
    m_Pos[std::size_t(m_Heap[std::size_t(b)])] = b;
}

// Overwrites the oldest value in its ring slot, then sifts from that slot's heap position, so
// nothing is ever removed. With n = 3, k = 2 and initial 0, inserting 5 carries it from position 2
// through the root to position 0 and returns 0; inserting 3 stops at the root and returns 3;
// inserting 4 pushes 3 off the root and returns 4, the second largest of 5, 3, 4.
float COrderStatWindow::Insert(float x)
{
    const int k = int(m_K), r = m_Root;
    m_Data[m_Idx] = x;
    int p = m_Pos[m_Idx];
    bool moved = false;
    // Toward the smaller side.
    while (Valid(p)) {
        int next = -1;
        if (p < r) {
            const int q = (p + k + 1) >> 1;
            if (Valid(q) && Value(q) > Value(p)) next = q;
        } else {
            const int c1 = 2 * p - k + 2, c2 = c1 + 1;
            int c = Valid(c1) ? c1 : -1;
            if (Valid(c2) && (c < 0 || Value(c2) > Value(c1))) c = c2;
            if (c >= 0 && Value(c) > Value(p)) next = c;
        }
        if (next < 0) break;
        Swap(p, next);
        p = next;
        // A value that moved toward the smaller side has found its place, so the second scan is
        // skipped.
        moved = true;
    }
    // Toward the larger side.
    while (!moved && Valid(p)) {
        int next = -1;
        if (p > r) {
            const int q = ((p + k) >> 1) - 1;
            if (Valid(q) && Value(p) > Value(q)) next = q;
        } else {
            // With k = 4 the root is 3: its children here are 1 and 2, and on the smaller side 4
            // and 5. Near the end of the array c1 can be negative, which Valid rejects through its
            // unsigned cast.
            const int c1 = 2 * p - k - 1, c2 = c1 + 1;
            int c = Valid(c1) ? c1 : -1;
            if (Valid(c2) && (c < 0 || Value(c2) < Value(c1))) c = c2;
            if (c >= 0 && Value(p) > Value(c)) next = c;
        }
        if (next < 0) break;
        Swap(p, next);
        p = next;
    }
    if (++m_Idx == m_N) m_Idx = 0;
    return Value(r);
}

COrderStatFilter::COrderStatFilter(int halfWindow, int k)
    : m_Half(std::size_t(std::max(0, halfWindow))), m_Window(2 * m_Half + 1),
      m_K(unsigned(std::clamp<long long>(k, 1, static_cast<long long>(m_Window)))),
      m_Stat(unsigned(m_Window), m_K, 0.0f)
{
}

void COrderStatFilter::Reset()
{
    // The first W inserts of a run replace every value the window holds.
    m_Pushed = 0;
    m_Last = 0.0f;
}

void COrderStatFilter::Process(const float* x, std::size_t count, CFilterSink& out)
{
    for (std::size_t i = 0; i < count; ++i) {
        m_Last = m_Stat.Insert(x[i]);
        ++m_Pushed;
        if (m_Pushed == m_Window) {
            for (std::size_t j = 0; j <= m_Half; ++j) out.Put(m_Last);   // the first full window's value
        } else if (m_Pushed > m_Window) {
            out.Put(m_Last);
        }
    }
}

void COrderStatFilter::Finish(CFilterSink& out)
{
    if (m_Pushed < m_Window) ThrowShortRun();
    for (std::size_t j = 0; j < m_Half; ++j) out.Put(m_Last);
}

// ---------------------------------------------------------------------------------------------------
// Selection in a mirrored window

CMirroredSelectFilter::CMirroredSelectFilter(int halfWindow, int index)
    : m_Half(std::size_t(std::max(0, halfWindow))), m_Window(2 * m_Half + 1),
      m_Index(std::size_t(std::clamp<long long>(index, 0, static_cast<long long>(m_Window) - 1))),
      m_Buffer(m_Window), m_Work(m_Window)
{
}

void CMirroredSelectFilter::Reset()
{
    std::fill(m_Buffer.begin(), m_Buffer.end(), 0.0f);
    // Must be emptied: its size reaching h is what triggers the mirrored start of a run.
    m_Head.clear();
    m_Next = m_Pushed = 0;
}

void CMirroredSelectFilter::Push(float x)
{
    m_Buffer[m_Next] = x;
    if (++m_Next == m_Window) m_Next = 0;
}

float CMirroredSelectFilter::Select()
{
    m_Work = m_Buffer;
    std::nth_element(m_Work.begin(), m_Work.begin() + std::ptrdiff_t(m_Index), m_Work.end());
    return m_Work[m_Index];
}

// With h = 2 and samples a, b, c, the window is preloaded with b, a, a, b; c completes it and
// gives output 0, centred on the second a. After that, sample i gives output i - h.
void CMirroredSelectFilter::Process(const float* x, std::size_t count, CFilterSink& out)
{
    for (std::size_t i = 0; i < count; ++i, ++m_Pushed) {
        if (m_Pushed < m_Half) {
            // The first h samples, mirrored: h - 1 .. 0, then 0 .. h - 1.
            m_Head.push_back(x[i]);
            if (m_Head.size() == m_Half) {
                for (auto it = m_Head.rbegin(); it != m_Head.rend(); ++it) Push(*it);
                for (float v : m_Head) Push(v);
            }
            continue;
        }
        Push(x[i]);
        out.Put(Select());
    }
}

void CMirroredSelectFilter::Finish(CFilterSink& out)
{
    if (m_Pushed < m_Window) ThrowShortRun();
    // The last h samples, newest first, extend the run past its end.
    std::vector<float> tail(m_Half);
    // The newest value lies just before m_Next; adding m_Window keeps the unsigned index from
    // going below zero. All h values are copied first because Push moves m_Next.
    for (std::size_t j = 0; j < m_Half; ++j) tail[j] = m_Buffer[(m_Next + m_Window - 1 - j) % m_Window];
    for (float v : tail) {
        Push(v);
        out.Put(Select());
    }
}

// ---------------------------------------------------------------------------------------------------
// Convolution

CConvolutionFilter::CConvolutionFilter(std::vector<float> kernel)
    : m_Kernel(std::move(kernel)), m_Half(m_Kernel.size() / 2), m_Buffer(2 * m_Kernel.size())
{
    if (m_Kernel.empty() || m_Kernel.size() % 2 == 0) throw std::logic_error("A convolution kernel must have an odd length.");
}

void CConvolutionFilter::Reset()
{
    // These zeros stand for the samples before the run; without them the first outputs would mix
    // in values of the previous run.
    std::fill(m_Buffer.begin(), m_Buffer.end(), 0.0f);
    m_Next = m_Pushed = 0;
}

void CConvolutionFilter::Push(float x, CFilterSink& out)
{
    const std::size_t length = m_Kernel.size();
    // Each value is stored twice, L slots apart, so the last L values can be read from m_Next in
    // one stretch. With L = 3, after the fourth push m_Next is 1 and slots 1, 2, 3 hold values 2,
    // 3, 4.
    m_Buffer[m_Next] = m_Buffer[m_Next + length] = x;
    if (++m_Next == length) m_Next = 0;
    if (++m_Pushed <= m_Half) return;
    const float* window = &m_Buffer[m_Next];   // oldest first
    float y = 0.0f;
    for (std::size_t i = 0; i < length; ++i) y += window[i] * m_Kernel[i];
    out.Put(y);
}

void CConvolutionFilter::Process(const float* x, std::size_t count, CFilterSink& out)
{
    for (std::size_t i = 0; i < count; ++i) Push(x[i], out);
}

void CConvolutionFilter::Finish(CFilterSink& out)
{
    if (m_Pushed < m_Half) ThrowShortRun();
    for (std::size_t j = 0; j < m_Half; ++j) Push(0.0f, out);
}

// The double result can hold the length for a very small fraction, where an int could not. The
// negated comparison also catches NaN. Fraction 0.1 gives sigma 1.325 and 4 sigma = 5.3, hence 2 *
// 5 + 1 = 11.
double GaussianKernelLength(float fraction)
{
    if (!(fraction > 0.0f) || !std::isfinite(fraction)) return 0.0;
    const float sigma = 0.132505f / fraction;
    if (sigma < 0.62f) return 3.0;
    return 2.0 * std::floor(double(4.0f * sigma)) + 1.0;
}

// Makes no checks: fraction must be positive and GaussianKernelLength must fit an int. Fraction
// 0.25 gives sigma 0.53 and the kernel 0.140, 0.719, 0.140.
std::vector<float> GaussianKernel(float fraction)
{
    const float sigma = 0.132505f / fraction;
    if (sigma < 0.62f) {
        const float a = sigma * sigma / 2.0f;
        return {a, 1.0f - 2.0f * a, a};
    }
    const int q = int((GaussianKernelLength(fraction) - 1.0) / 2.0);
    std::vector<float> g(std::size_t(2 * q + 1));
    float sum = 1.0f;
    g[std::size_t(q)] = 1.0f;
    for (int i = 1; i <= q; ++i) {
        const float v = std::exp(-float(i) * float(i) / (2.0f * sigma * sigma));
        g[std::size_t(q + i)] = g[std::size_t(q - i)] = v;
        sum += 2.0f * v;
    }
    for (float& v : g) v /= sum;
    return g;
}

// ---------------------------------------------------------------------------------------------------
// Savitzky-Golay

namespace {

// Solves a x = b in place of b (LU with implicit scaling and partial pivoting).
void SavgolSolve(std::vector<std::vector<double>> a, std::vector<double>& b)
{
    const std::size_t n = a.size();
    std::vector<double> scale(n);
    for (std::size_t i = 0; i < n; ++i) {
        double big = 0.0;
        for (double v : a[i]) big = std::max(big, std::fabs(v));
        if (big == 0.0) throw std::runtime_error("Singular matrix in LUdcmp");
        scale[i] = 1.0 / big;
    }
    std::vector<std::size_t> index(n);
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t pivot = k;
        double best = 0.0;
        for (std::size_t i = k; i < n; ++i) {
            // Entries are weighed against the largest of their own row, so a row of high powers
            // does not win the pivot by size alone.
            const double v = scale[i] * std::fabs(a[i][k]);
            if (v > best) best = v, pivot = i;
        }
        if (pivot != k) {
            std::swap(a[pivot], a[k]);
            scale[pivot] = scale[k];
        }
        index[k] = pivot;
        if (a[k][k] == 0.0) a[k][k] = 1e-40;
        for (std::size_t i = k + 1; i < n; ++i) {
            const double f = a[i][k] /= a[k][k];
            for (std::size_t j = k + 1; j < n; ++j) a[i][j] -= f * a[k][j];
        }
    }
    // The row swaps moved the stored multipliers too, so every exchange must reach b before the
    // forward substitution begins.
    for (std::size_t k = 0; k < n; ++k) std::swap(b[k], b[index[k]]);   // the row exchanges, in order
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j) b[i] -= a[i][j] * b[j];
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = i + 1; j < n; ++j) b[i] -= a[i][j] * b[j];
        b[i] /= a[i][i];
    }
}

}  // namespace

// Solves the least-squares normal equations for unit vector ld; the solution is a polynomial whose
// value at offset i is that point's weight. With nl = nr = 1, m = 1 and ld = 1 the matrix is
// diag(3, 2), b becomes 0, 0.5 and the weight is i / 2, stored as c = 0, -0.5, 0.5.
void savgol(std::vector<double>& c, int np, int nl, int nr, int ld, int m)
{
    if (np < nl + nr + 1 || nl < 0 || nr < 0 || ld > m || nl + nr < m) throw std::invalid_argument("bad args in savgol");
    const std::size_t order = std::size_t(m) + 1;
    std::vector<std::vector<double>> a(order, std::vector<double>(order, 0.0));
    for (int p = 0; p <= 2 * m; ++p) {
        double sum = p == 0 ? 1.0 : 0.0;
        for (int i = 1; i <= nr; ++i) sum += std::pow(double(i), p);
        for (int i = 1; i <= nl; ++i) sum += std::pow(-double(i), p);
        const int q = std::min(p, 2 * m - p);
        // Entry (i, j) depends only on i + j = p, so one sum fills a whole anti-diagonal: for m =
        // 2, p = 3 gives q = 1 and the entries (1, 2) and (2, 1).
        for (int r = -q; r <= q; r += 2) a[std::size_t((p + r) / 2)][std::size_t((p - r) / 2)] = sum;
    }
    std::vector<double> b(order, 0.0);
    b[std::size_t(ld)] = 1.0;
    SavgolSolve(std::move(a), b);
    c.assign(std::size_t(np), 0.0);
    for (int i = -nl; i <= nr; ++i) {
        double sum = b[0], power = 1.0;
        for (int p = 1; p <= m; ++p) sum += b[std::size_t(p)] * (power *= double(i));
        c[std::size_t(((np - i) % np + np) % np)] = sum;
    }
}

// Undoes the wrap-around order: i = j reads index 0, i = j - 1 index 1, and i = j + 1 index window
// - 1. The fit yields the coefficient of x^k, which is the derivative divided by k!, hence the
// factor.
void GetSavgolCoefficients(std::vector<double>& coefficients, int window, int j, int k, int degree)
{
    std::vector<double> wrapped;
    savgol(wrapped, window, j, window - j - 1, k, degree);
    coefficients.resize(std::size_t(window));
    const double factor = k == 2 ? 2.0 : k == 3 ? 6.0 : 1.0;
    for (int i = 0; i < window; ++i) coefficients[std::size_t(i)] = factor * wrapped[std::size_t((window + j - i) % window)];
}

CSavitzkyGolayFilter::CSavitzkyGolayFilter(int halfWindow, int degree, int derivative, float scale)
    : m_Half(std::size_t(std::max(0, halfWindow))), m_Window(2 * m_Half + 1), m_Degree(degree),
      m_Derivative(derivative), m_Scale(scale), m_Buffer(m_Window)
{
    GetSavgolCoefficients(m_Centre, int(m_Window), int(m_Half), derivative, degree);
}

// Solves a new system on each call, but a run needs only 2h + 1 calls, however long it is.
float CSavitzkyGolayFilter::EvaluateAt(std::size_t j)
{
    // The ends' coefficients are made when needed: W sets of W would not fit long windows.
    GetSavgolCoefficients(m_Edge, int(m_Window), int(j), m_Derivative, m_Degree);
    return Evaluate(m_Edge);
}

void CSavitzkyGolayFilter::Reset()
{
    m_Oldest = m_Pushed = 0;
}

float CSavitzkyGolayFilter::Evaluate(const std::vector<double>& coefficients) const
{
    double sum = 0.0;
    std::size_t i = 0;
    for (std::size_t s = m_Oldest; s < m_Window; ++s) sum += double(m_Buffer[s]) * coefficients[i++];
    for (std::size_t s = 0; s < m_Oldest; ++s) sum += double(m_Buffer[s]) * coefficients[i++];
    return m_Scale * float(sum);
}

void CSavitzkyGolayFilter::Process(const float* x, std::size_t count, CFilterSink& out)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (m_Pushed < m_Window) {
            m_Buffer[m_Pushed++] = x[i];
            if (m_Pushed == m_Window)
                for (std::size_t j = 0; j <= m_Half; ++j) out.Put(EvaluateAt(j));
            continue;
        }
        m_Buffer[m_Oldest] = x[i];
        if (++m_Oldest == m_Window) m_Oldest = 0;
        ++m_Pushed;
        out.Put(Evaluate(m_Centre));
    }
}

void CSavitzkyGolayFilter::Finish(CFilterSink& out)
{
    if (m_Pushed < m_Window) ThrowShortRun();
    for (std::size_t j = m_Half + 1; j < m_Window; ++j) out.Put(EvaluateAt(j));
}

std::string SmoothingWindowLongerText(std::int64_t window, std::int64_t n)
{
    return StrFormat("The smoothing window (%lld samples) is longer than the data (%lld samples).", (long long)window,
                     (long long)n);
}

// The first failed check is the one shown. For m = 5, n must reach 15 although the window holds
// 11; the 2m + 1 test decides only at m = 0, where it refuses an empty block.
bool SavitzkyGolayAllowed(std::int64_t m, int d, int k, std::int64_t n)
{
    if (m < d) {
        Host().MessageBox("The polynomial degree must be less than or equal to the half-window samples.", MB_ICONERROR);
        return false;
    }
    // m counts up to 2^53: 3m cannot overflow.
    if (n < 3 * m || n < 2 * m + 1) {
        Host().MessageBox("There are insufficient data to perform the transform with these parameters.", MB_ICONERROR);
        return false;
    }
    if (k > d) {
        Host().MessageBox("The requested derivative order cannot be higher than the polynomial degree.", MB_ICONERROR);
        return false;
    }
    return true;
}
