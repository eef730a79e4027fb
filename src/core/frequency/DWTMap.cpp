/*
 * Turns the 2^L coefficients of a wavelet transform into what a map display needs: labels, value
 * ranges, text tables, 3D columns and signal files. The functions share one array layout, in which
 * each level below L occupies the indices from 2^L >> level up to twice that, and level L holds
 * the first two values. DwtLevelRange gives this layout to the text functions, while
 * DwtColumnRecords works it out itself, so the two must agree. No state is kept between calls.
 */
#include "frequency/DWTMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/NumberText.h"
#include "doc/FloatDoc.h"
#include "frequency/WaveletTransform.h"
#include "platform/Archive.h"

// For L = 10, level 1 is 512 values from index 512, level 9 is 2 values from index 2, and level 10
// is the 2 values at index 0. Together the levels cover the array once, without gaps.
SDwtLevel DwtLevelRange(int L, int level)
{
    if (L < 1 || level < 1 || level > L) return {};
    if (level == L) return {0, 2};
    const int n = 1 << L;
    return {n >> level, n >> level};
}

// Finds the largest k for which 2^k samples fit in the window, both end samples included. From 100
// to 100.7 ms at 0.1 ms there are 7 + 1 = 8 samples, so k = 3; without the small tolerance it
// would be 7 samples and k = 2. The cap of 30 keeps 1 << k within an int.
int DwtLevelsFromWindow(double startMs, double endMs, double sampleInterval)
{
    if (!(sampleInterval > 0.0)) return 0;
    // A window of whole sample intervals counts all of them, also when its times are not exact
    // in binary (100.7 - 100 ms at 0.1 ms is 6.99999... intervals).
    const double samples = std::floor((endMs - startMs) / sampleInterval + 1e-6) + 1.0;
    int k = 0;
    while (k < 30 && std::ldexp(1.0, k + 1) <= samples) ++k;
    return samples < 2.0 ? 0 : k;
}

std::string DwtCoeffLabel(int level, int L, int position)
{
    return FormatCLocale(level < L ? "d%d,%d" : "r%d,%d", level, position);
}

namespace {

// The level's name and band: "d2" between "2500 - 5000" unit, or "r10" between "0 - 20"; 2 decimals
// below 1 Hz, 1 below 10.
std::string DwtBandText(int level, int L, double fs, const char* between, const char* detailUnit)
{
    // At 20000 samples per second, level 2 has its top at 5000 and its bottom at half of that. The
    // number of decimals follows the top and is used for both limits.
    const double f = fs / std::ldexp(1.0, level);   // the top of the band
    const int decimals = f < 1.0 ? 2 : f < 10.0 ? 1 : 0;
    if (level >= L) return FormatCLocale("r%d%s0 - %.*f", L, between, decimals, f);
    return FormatCLocale("d%d%s%.*f - %.*f%s", level, between, decimals, f / 2.0, decimals, f, detailUnit);
}

} // namespace

std::string DwtRowLabel(int level, int L, double fs) { return DwtBandText(level, L, fs, ": ", ""); }

// With no coefficients the range stays as it was. The power top is the largest square, and both
// ranges are kept from having zero height: all-zero input gives 0 to 1 for each.
void DwtAutoscaleColour(const float* coeffs, int n, SDwtColourRange& range)
{
    if (n < 1) return;
    float top = coeffs[0], bottom = coeffs[0], square = 0.0f;
    for (int i = 0; i < n; ++i) {
        top = std::max(top, coeffs[i]);
        bottom = std::min(bottom, coeffs[i]);
        square = std::max(square, coeffs[i] * coeffs[i]);
    }
    range.powerTop = square == 0.0f ? 1.0f : square;
    range.powerBottom = 0.0f;
    range.coeffTop = top == bottom ? bottom + 1.0f : top;
    range.coeffBottom = bottom;
}

void DwtAutoscaleGraph(const float* values, int n, float& top, float& bottom)
{
    if (n < 1) return;
    float hi = values[0], lo = values[0];
    for (int i = 1; i < n; ++i) {
        hi = std::max(hi, values[i]);
        lo = std::min(lo, values[i]);
    }
    // The margin is a fifteenth of the span: values from 0 to 15 give -1 to 16.
    const float margin = std::fabs(hi - lo) / 15.0f;
    top = hi + margin;
    bottom = lo - margin;
    // A flat curve has no span, so it gets one unit on each side: a constant 5 gives 4 to 6.
    if (!(bottom < top)) {
        top = bottom + 1.0f;
        bottom = top - 2.0f;
    }
}

std::string DwtLevelText(const float* coeffs, int L, int level, bool power, double fs, double startTime,
                         double duration)
{
    const SDwtLevel r = DwtLevelRange(L, level);
    if (r.count < 1) return {};
    std::string s = DwtBandText(level, L, fs, ": frequency range ", " Hz") + "\r\n";
    s += power ? "start time\tend time\tpower\r\n" : "start time\tend time\tcoefficient\r\n";
    // The coefficients of a level share the duration equally: 128 of them over 1024 ms cover 8 ms
    // each.
    const double span = duration / r.count;
    // snprintf writes the decimal separator of the current locale, so the scope has to last for
    // the whole loop.
    CCLocaleScope cLocale;
    char line[96];
    for (int i = 0; i < r.count; ++i) {
        const double v = coeffs[r.start + i];
        std::snprintf(line, sizeof line, "%.2f\t%.2f\t%f\r\n", startTime + i * span, startTime + (i + 1) * span,
                      power ? v * v : v);
        s += line;
    }
    return s;
}

std::string DwtMapText(const float* coeffs, int L, bool power, double fs, double startTime, double duration)
{
    std::string s;
    for (int level = 1; level <= L; ++level) s += DwtLevelText(coeffs, L, level, power, fs, startTime, duration);
    return s;
}

// Samples are numbered from 1 and the time uses that number: with a start of 0 and an interval of
// 0.5, the first row shows 0.50.
std::string DwtSignalText(const float* signal, int n, double startTime, double sampleInterval)
{
    std::string s = "sample\ttime\tvalue\r\n";
    CCLocaleScope cLocale;
    char line[96];
    for (int i = 1; i <= n; ++i) {
        std::snprintf(line, sizeof line, "%d\t%.2f\t%f\r\n", i, startTime + i * sampleInterval, double(signal[i - 1]));
        s += line;
    }
    return s;
}

// Lays the levels out as strips of equal depth on a unit square centred on 0, each strip divided
// equally among its coefficients. For L = 4, level 1 fills depths -0.5 to -0.25 with 8 columns
// 0.125 wide. The result has 2^L records, or none when L is below 2.
std::vector<C3DColumnRec> DwtColumnRecords(const float* coeffs, int L, bool power)
{
    std::vector<C3DColumnRec> recs;
    if (L < 2) return recs;
    const auto value = [&](int i) { return power ? coeffs[i] * coeffs[i] : coeffs[i]; };
    const int n = 1 << L;
    for (int j = 1; j < L; ++j) {
        const int count = n >> j;
        const float back = float(j - 1) / float(L) - 0.5f, front = float(j) / float(L) - 0.5f;
        // A detail level starts at the index equal to its count, hence count + k.
        for (int k = 0; k < count; ++k)
            recs.push_back({back, float(k) / float(count) - 0.5f, front, float(k + 1) / float(count) - 0.5f,
                            value(count + k)});
    }
    // The last strip, of depth 1 / L, holds the two values of level L, each half the width.
    const float back = 0.5f - 1.0f / float(L);
    recs.push_back({back, -0.5f, 0.5f, 0.0f, value(0)});
    recs.push_back({back, 0.0f, 0.5f, 0.5f, value(1)});
    return recs;
}

void WriteOneTraceFloatFile(CFile& file, const float* signal, int n, double sampleInterval, double displayMax,
                            double displayMin, const std::string& info, const std::string& comment)
{
    // The document only supplies the header and tail; the samples go straight from signal into the
    // archive between them. The segment length n must therefore match the number of floats
    // written.
    CFloatDoc doc;
    doc.SetSampleInterval(sampleInterval);
    doc.SetNumTraces(1);
    doc.SetTraceSegments(0, {n});
    doc.SetTraceFlag(0, 1);
    doc.SetTraceNumber(0, 0);
    doc.SetTraceName(0, "Ax 1");
    doc.SetTraceInfo(0, info);
    doc.SetTraceMax(0, displayMax);
    doc.SetTraceMin(0, displayMin);
    doc.SetDisplayStartTime(0.0);
    doc.SetDisplayEndTime(n * sampleInterval);
    CArchive ar(file, CArchive::store, 4096);
    doc.WriteFloatHeader(ar);
    ar.Write(signal, std::size_t(n) * sizeof(float));
    doc.WriteFloatTail(ar, comment, -1, -1);
    // Closing writes out what the archive still buffers, while the file is open.
    ar.Close();
}

void WriteDwtSignalFile(CFile& file, const float* signal, int n, double sampleInterval, double displayMax,
                        double displayMin, const std::string& waveletName, const std::string& sourceComment)
{
    WriteOneTraceFloatFile(file, signal, n, sampleInterval, displayMax, displayMin, waveletName,
                           "Modified with DWT " + waveletName + ": " + sourceComment);
}

// Uses each digit as a coefficient from 0 to 9 and runs the transform backwards to get the wave. A
// wrong length or a character that is not a digit returns false before any output is changed.
bool InverseWaveletPicture(const std::string& digits, int type, std::vector<float>& wave, float& yMax, float& yMin)
{
    if (digits.size() != std::size_t(kInverseWaveletLength)) return false;
    std::vector<float> w(digits.size());
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return false;
        w[i] = float(digits[i] - '0');
    }
    CWaveletTransform t;
    t.Set(type);
    t.Transform(w.data(), unsigned(w.size()), -1);
    yMax = *std::max_element(w.begin(), w.end());
    yMin = *std::min_element(w.begin(), w.end());
    // Each limit moves out by a tenth of its own size: 2 becomes 2.2 and -1 becomes -1.1, while a
    // limit of 0 stays put.
    yMax += std::fabs(yMax / 10.0f);
    yMin -= std::fabs(yMin / 10.0f);
    // An all-zero wave gets no margin from that, so its limits become 1 and -1.
    if (!(yMin < yMax)) {
        yMax = yMin + 1.0f;
        yMin = yMax - 2.0f;
    }
    wave = std::move(w);
    return true;
}
