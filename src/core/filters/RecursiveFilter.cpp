/*
 * Runs recursive filters over one block, in a single forward pass or forward and then backward.
 * RCFilterTransformBlock and NarrowBandTransformBlock check the frequency, derive coefficients and
 * pass them to RecursiveFilterBlock, which drives CRecursiveFilter. The filter carries its history
 * from one Process call to the next, so a block may arrive in chunks, but it must be reset before
 * an unrelated run. A streamed backward pass goes through temporary files, because the filter must
 * then see the last sample first.
 */
#include "filters/RecursiveFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <type_traits>

#include "app/FileUtils.h"
#include "doc/DataDoc.h"
#include "filters/FilterRCSettings.h"
#include "filters/NarrowBandSettings.h"
#include "numerics/SignalHelpers.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "transforms/DataTransform.h"

namespace {

constexpr std::size_t kRecursiveChunk = 16384;

// A temporary file of the backward pass: closed and removed on every way out.
struct SRecursiveTempFile {
    CFile file;
    std::string path;
    SRecursiveTempFile() = default;
    SRecursiveTempFile(const SRecursiveTempFile&) = delete;
    SRecursiveTempFile& operator=(const SRecursiveTempFile&) = delete;
    // The file is closed before it is removed, since Windows normally refuses to delete an open
    // file. An empty path means that no file was made.
    ~SRecursiveTempFile()
    {
        if (file.IsOpen()) file.Abort();
        if (!path.empty()) std::remove(path.c_str());
    }
};

// Reads the n floats of file from the last to the first, chunk by chunk, into consume.
template <class F> void ReadFloatsBackward(CFile& file, std::int64_t n, std::vector<float>& buffer, F consume)
{
    // Chunks are taken from the end: 40000 floats with a 16384 buffer are read from 23616, then
    // 7232, then 0. The buffer must not be empty, or end would never fall.
    for (std::int64_t end = n; end > 0;) {
        const std::size_t c = std::size_t(std::min<std::int64_t>(end, std::int64_t(buffer.size())));
        end -= std::int64_t(c);
        file.Seek(end * std::int64_t(sizeof(float)), CFile::begin);
        if (file.Read(buffer.data(), c * sizeof(float)) != c * sizeof(float))
            throw CFileException(CFileException::endOfFile, file.GetFilePath(), "the temporary file ends early.");
        // Only the c values just read are reversed; a short last chunk leaves stale values behind
        // them.
        std::reverse(buffer.begin(), buffer.begin() + std::ptrdiff_t(c));
        consume(buffer.data(), c);
    }
}

constexpr const char* kNyquistText = "Centre frequency must be less than half sample frequency (Nyquist)";

}  // namespace

// The histories get at least one element even for empty coefficients, as they are built before the
// check in the body can throw.
CRecursiveFilter::CRecursiveFilter(std::vector<double> b, std::vector<double> a)
    : m_B(std::move(b)), m_A(std::move(a)), m_X(std::max<std::size_t>(1, m_B.size())), m_Y(std::max<std::size_t>(1, m_A.size()))
{
    if (m_B.empty() || m_B.size() > 201 || m_A.empty() || m_A.size() > 4)
        throw std::logic_error("Recursive filter orders out of range.");
}

void CRecursiveFilter::Reset()
{
    std::fill(m_X.begin(), m_X.end(), 0.0f);
    std::fill(m_Y.begin(), m_Y.end(), 0.0f);
}

// The result does not depend on how the input is split into calls, because the history is loaded
// from and saved to m_X and m_Y.
void CRecursiveFilter::Process(const float* x, std::size_t count, CFilterSink& out)
{
    const std::size_t nb = m_B.size() - 1, na = m_A.size() - 1;
    const float a0 = float(m_A[0]);
    if (na == 1 && nb <= 1 && count > 0) {
        // One pole (the RC filters): the same sums in the same order, the state in registers, and no
        // division by a leading 1 (exact either way).
        const double b0 = m_B[0], b1 = nb ? m_B[1] : 0.0, a1 = m_A[1];
        // With a single numerator coefficient m_X has one element, so the index wraps to 0; x2 is
        // then a mere placeholder and is not stored back. m_Y has two elements whenever na is 1.
        float x1 = m_X[0], x2 = m_X[1 % m_X.size()], y1 = m_Y[0], y2 = m_Y[1];
        // The two flags are types, so the choices are settled at compile time and cost nothing per
        // sample.
        const auto run = [&](auto withInput, auto divide) {
            for (std::size_t i = 0; i < count; ++i) {
                const float v = x[i];
                // Each product is rounded to float on its own. Gathering them in one double sum
                // would change the low bits of the output, and feedback would carry the change
                // onward.
                float acc = float(double(v) * b0);
                if constexpr (decltype(withInput)::value) acc += float(double(x1) * b1);
                acc += float(double(y1) * a1);
                if constexpr (decltype(divide)::value) acc = acc / a0;
                x2 = x1;
                x1 = v;
                y2 = y1;
                y1 = acc;
                out.Put(acc);
            }
        };
        using yes = std::true_type;
        using no = std::false_type;
        if (nb && a0 == 1.0f)
            run(yes(), no());
        else if (nb)
            run(yes(), yes());
        else if (a0 == 1.0f)
            run(no(), no());
        else
            run(no(), yes());
        m_X[0] = x1;
        if (m_X.size() > 1) m_X[1] = x2;
        m_Y[0] = y1;
        m_Y[1] = y2;
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const float v = x[i];
        float acc = float(double(v) * m_B[0]);
        // Runs from the oldest term down, so each value is used and moved up one place before a
        // newer one overwrites it. With nb = 2 it adds x[i-2] * b[2], then x[i-1] * b[1].
        for (std::size_t k = nb; k >= 1; --k) {
            acc += float(double(m_X[k - 1]) * m_B[k]);
            if (k < m_X.size()) m_X[k] = m_X[k - 1];
        }
        for (std::size_t k = na; k >= 1; --k) {
            acc += float(double(m_Y[k - 1]) * m_A[k]);
            if (k < m_Y.size()) m_Y[k] = m_Y[k - 1];
        }
        // The division comes before the store, as the feedback terms work on finished outputs.
        acc = acc / a0;
        m_Y[0] = acc;
        m_X[0] = v;
        out.Put(acc);
    }
}

bool RecursiveFilterBlock(CDataTransform& t, int trace, CArchive* ar, int n, const std::vector<double>& b,
                          const std::vector<double>& a, const std::valarray<float>& input, std::valarray<float>& output,
                          bool twoPass, CFile* source)
{
    CRecursiveFilter filter(b, a);
    CStreamFilter* passes[] = {&filter};
    if (!twoPass) return t.RunFilterPasses(trace, ar, n, input, output, passes, source);
    if (!ar) {
        std::vector<float> x(std::begin(input), std::end(input));
        std::vector<float> y = filter.Apply(x);
        // Reversing, filtering and reversing again applies the filter backward in time, which
        // cancels the phase shift of the forward pass.
        std::reverse(y.begin(), y.end());
        x = filter.Apply(y);
        std::reverse(x.begin(), x.end());
        output.resize(x.size());
        std::copy(x.begin(), x.end(), std::begin(output));
        return true;
    }
    // Streamed: forward into A; A backward through the filter into B; B backward to the output.
    SRecursiveTempFile first, second;
    if (!OpenNewNativeDataFile(first.file)) return false;
    first.path = first.file.GetFilePath();
    if (!OpenNewNativeDataFile(second.file)) return false;
    second.path = second.file.GetFilePath();
    {
        CArchive forward(first.file, CArchive::store);
        std::valarray<float> none, unused;
        if (!t.RunFilterPasses(trace, &forward, n, none, unused, passes, source)) return false;
        // Closing the archive gets its buffered samples into the file before that file is read
        // back.
        forward.Close();
    }
    std::vector<float> buffer(kRecursiveChunk);
    CBufferedSink toSecond([&](const float* v, std::size_t c) { second.file.Write(v, c * sizeof(float)); });
    // Clears the history so that the backward pass starts from zeros.
    filter.Reset();
    ReadFloatsBackward(first.file, n, buffer, [&](const float* v, std::size_t c) { filter.Process(v, c, toSecond); });
    toSecond.Flush();
    // The second file holds the result in reversed order, last sample first, so reading it
    // backward restores the order of time.
    ReadFloatsBackward(second.file, n, buffer, [&](const float* v, std::size_t c) { ar->Write(v, c * sizeof(float)); });
    return true;
}

void NarrowBandCoefficients(float frequency, float bandwidth, std::vector<double>& b, std::vector<double>& a, bool bandStop)
{
    // Both vectors need their three elements beforehand, because the design routine is given bare
    // pointers.
    b.assign(3, 0.0);
    a.assign(3, 0.0);
    numerics::DesignNarrowBand(frequency, bandwidth, b.data(), a.data(), bandStop);
}

bool RCFilterTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CFilterRCSettings& s,
                            const std::valarray<float>& input, std::valarray<float>& output, CFile* source)
{
    const double dt = t.GetSampleInterval();
    // The interval is in milliseconds: 0.1 ms gives 10000 Hz.
    const float fs = float(1000.0 / dt);
    if (s.m_CutOff > fs / 2.0f) {
        Host().MessageBox(kNyquistText, MB_ICONEXCLAMATION);
        return false;
    }
    // The pole depends on m_TimeConstant while the check above uses m_CutOff, so the two settings
    // must agree. For 0.1 ms and a time constant of 1 ms alpha is about 0.905. Low pass then has
    // b[0] of about 0.095, which gives a constant input gain 1; the two high-pass coefficients
    // cancel, so a constant settles to zero.
    const double alpha = std::exp(-dt / double(s.m_TimeConstant));
    const std::vector<double> a = {1.0, alpha};
    const std::vector<double> b = s.m_LowPass ? std::vector<double>{1.0 - alpha}
                                              : std::vector<double>{(1.0 + alpha) / 2.0, -(1.0 + alpha) / 2.0};
    return RecursiveFilterBlock(t, trace, ar, n, b, a, input, output, s.m_Bidirectional != 0, source);
}

bool NarrowBandTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CNarrowBandSettings& s,
                              std::valarray<float> input, std::valarray<float>& output)
{
    const float fs = float(1000.0 / t.GetSampleInterval());
    if (s.m_CentreFrequency > fs / 2.0f) {
        Host().MessageBox(kNyquistText, MB_ICONEXCLAMATION);
        return false;
    }
    std::vector<double> b, a;
    // The design takes fractions of the sample rate: 50 Hz at 10 kHz is 0.005, and the fixed width
    // of 0.0003 is 3 Hz there.
    NarrowBandCoefficients(s.m_CentreFrequency / fs, 0.0003f, b, a, s.m_BandType != 0);
    return RecursiveFilterBlock(t, trace, ar, n, b, a, input, output, false, nullptr);
}
