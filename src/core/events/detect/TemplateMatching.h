#pragma once
// Template matching: a template slid along a trace at m times its sample rate, the positions where
// the data match it grouped into runs, the best position of each run accepted as an event, and
// overlapping events settled by their values. Three measures share the scan:
// - fixed: the error E = sum |data - template| / (n (max - min) / 2 / 100), a percentage of half the
//   template's range; a position matches while E < the allowed error;
// - adaptive: the same, with the template replaced by the mean of the last matched waveforms;
// - optimally scaled/offset: data = b T + a fitted by least squares at every position (T the template
//   over its range); the goodness G = b / sqrt(R / (n - 1)), R the residual sum of squares (at least
//   1e-6); a position matches while G > the goodness-of-fit.
//
// The fixed error is summed directly, many positions at once (one per vector lane, the widest the
// processor has; a long template's positions shared among the processor's threads); the scaled fit takes sum T y for a block of positions from one FFT correlation
// when the template is long, and directly otherwise.
#include <string>
#include <utility>
#include <vector>

#include "events/detect/PatternRecognitionSettings.h"

class CDataDoc;
class CFile;
class IProgress;

// The scan's settings.
struct cTemplateScanSpec {
    int type = CPatternRecognitionSettings::kFixed;
    float allowedError = 25.0f;
    float goodness = 4.0f;
    int adaptiveAvg = 8;
    int mult = 1;
    int eventLength = 0;                      // event duration, recording samples
    int templateStart = -1;                   // an event starting here is labelled "template" (fixed, adaptive)
    float patWin0 = -1.0f, patWin1 = -1.0f;   // ms; with markWindow, the 0.1 ms label test
    bool markWindow = false;
    bool histogram = false;   // fill the error histogram (fixed, adaptive)
    bool records = false;     // keep the matched waveforms
    int threads = 0;          // fixed errors of long templates: threads to share them (0 the processor's)
};

// One accepted event with what the diagnostic traces need of it.
struct cTemplateScanEvent {
    int start = 0, end = 0;
    float value = 0.0f;
    int position = 0;   // best position, multiplied-rate samples from the region start
    bool templateLabel = false;
    std::vector<float> templ;           // adaptive: the template in force when it was accepted
    double scale = 0.0, offset = 0.0;   // scaled: the fit at the best position
};

struct cTemplateScanResult {
    std::vector<cTemplateScanEvent> events;
    std::vector<CTemplateMatch> records;
    std::vector<int> histogram;   // 500 counts when asked for
    std::vector<float> finalTemplate;
    long long positions = 0;
    bool cancelled = false;
};

// The event start of best position q (multiplied-rate samples from region start first): first +
// q / m rounded, halves away from zero.
int TemplateEventStart(int first, long long q, int m);
// The overlap rule between the last accepted event and a candidate (events accepted in time order):
// no overlap adds it; an overlap keeps the better value (smaller error, larger goodness), the
// earlier event on a tie.
enum class ETplOverlap { Add, Replace, Drop };
ETplOverlap TemplateOverlap(int lastEnd, float lastValue, int start, float value, bool scaled);

// Measures of one window (exposed for the tests and the secondary searches).
// The match error sum |window[i] - templ[i]| in float: eight partial sums (of the terms i, i + 8,
// i + 16, ... for i < 8, over the first n - n mod 8 terms) added in order, then the last n mod 8 terms.
float TemplateMatchError(const float* window, const float* templ, int n);
// The match errors of count consecutive positions of y (which holds count + n - 1 values), each
// equal to TemplateMatchError of its window to the last bit. lanes > 0 limits the vector width
// (16, 8, 4 or 1 values at a time); by default the widest the processor has.
void TemplateMatchErrors(const float* y, const float* templ, int n, int count, float* out, int lanes = 0);
// The goodness of the scaled fit of y to the normalised template T (sums of T given).
double ScaledGoodness(double sumT, double sumT2, double sumTy, double sumY, double sumY2, int n, double* b = nullptr,
                      double* a = nullptr);
// The scaled goodness of every window position of data (data.size() - n + 1 values), as the scan
// computes it.
std::vector<double> ScaledGoodnessSeries(const std::vector<float>& data, const std::vector<float>& templ);

// The scan of trace over region [first, end) with template templ (n values at the multiplied
// rate); goodnessTrace, when given, receives the goodness trace (one value per recording sample from
// first: the best of each m positions). progress is polled for Cancel.
cTemplateScanResult ScanTemplate(CDataDoc& doc, int trace, std::pair<int, int> region, std::vector<float> templ,
                                 const cTemplateScanSpec& spec, const cTemplateRunHooks* hooks = nullptr,
                                 std::vector<float>* goodnessTrace = nullptr, IProgress* progress = nullptr);

// The recognition's run on doc (the event-operation runner's entry). False when it refused to run
// (locked channel, template shorter than 5 values, no room for the diagnostic traces) or was
// cancelled; the refusals are reported in the process-error text.
bool AnalysePatternRecognition(CDataDoc& doc, CPatternRecognitionSettings& s);
// The multi-trace recognition's run on doc.
bool AnalyseMultiTracePattern(CDataDoc& doc, CMultiTracePatternSettings& s);

// The match-only document's trace layout: data and gap lengths alternating, data first, in
// multiplied-rate samples; never a negative gap (a match overlapping the one before adds only its
// new samples). total: the source's sample count times m.
std::vector<int> MatchOnlySegments(const std::vector<CTemplateMatch>& records, int origin, int n, long long total);

extern const char* const kTemplateFewSamplesText;   // "Template contains fewer than 5 samples. ..."
