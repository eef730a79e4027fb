// The runs of the template recognitions on a document: the single-trace run with its diagnostic
// and match-only files, and the multi-trace run with its secondary tests.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/SettingsRegistry.h"
#include "doc/DataDoc.h"
#include "doc/EventMeasures.h"
#include "doc/FloatDoc.h"
#include "events/detect/TemplateMatching.h"
#include "events/detect/UpsampledTraceReader.h"
#include "events/edit/EventOperationRunner.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/Document.h"
#include "platform/Host.h"

namespace {

// Most traces a diagnostic file may hold, the added goodness and template traces included.
constexpr int kTplMaxTraces = 128;

// Writes a new native file completely (or not at all); false after a message. The caller opens it
// once the run is over: opening it makes another view active, and the recognition's window follows
// the active view.
bool TplWriteFile(const std::string& path, const std::function<void(CArchive&)>& write)
{
    try {
        CAtomicFile file(path);
        {
            // The archive is closed and destroyed before the commit, so its buffered bytes have
            // reached the file by then. An exception from write skips the commit and ends in the
            // handler below.
            CArchive ar(file, CArchive::store, 32768);
            write(ar);
            ar.Close();
        }
        file.Commit();
    } catch (const std::exception& e) {
        Host().MessageBox("Couldn't write the file " + path + ":\n" + e.what(), MB_OK | MB_ICONSTOP);
        return false;
    }
    return true;
}

// Returns nothing when the dialog is cancelled or gives an empty name, and callers take that as
// "no file wanted".
std::optional<std::string> TplAskNativeFile(const std::string& title)
{
    FileDialogSpec spec;
    spec.title = title;
    spec.filter = "Skelmora (*.skmr-dat)|*.skmr-dat||";
    spec.defaultExt = "skmr-dat";
    std::optional<std::string> path = Host().ChooseSaveFile(spec);
    if (!path || path->empty()) return std::nullopt;
    // Only a name without an extension gets one: "cell" becomes "cell.skmr-dat", while "cell.v2"
    // already counts as having one and stays.
    if (std::filesystem::path(*path).extension().empty()) *path += ".skmr-dat";
    return path;
}

// One value per recording sample: zeros outside events, the template (one value per m) inside.
std::vector<float> TplTemplateTrace(const std::vector<cTemplateScanEvent>& events, const std::vector<float>& fixed,
                                    int type, int m, int total)
{
    std::vector<float> out(std::size_t(std::max(0, total)), 0.0f);
    std::vector<double> tNorm;
    if (type == CPatternRecognitionSettings::kScaled && !fixed.empty()) {
        const auto [lo, hi] = std::minmax_element(fixed.begin(), fixed.end());
        // Divides by the peak-to-peak height without removing the baseline; the event's scale and
        // offset then bring the shape to trace units. A template from 2 to 6 becomes 0.5 to 1.5,
        // and scale 10 with offset -3 draws it from 2 to 12.
        for (float v : fixed) tNorm.push_back(v / (double(*hi) - double(*lo)));
    }
    for (const cTemplateScanEvent& ev : events) {
        const std::vector<float>& t =
            type == CPatternRecognitionSettings::kAdaptive && !ev.templ.empty() ? ev.templ : fixed;
        // The template has m values per recording sample, so j steps by m while x steps by one: 20
        // values at m = 4 fill 5 samples. Samples before the recording are skipped with j still
        // advancing, which keeps the rest aligned. Where events overlap, the later one overwrites.
        int x = ev.start;
        for (std::size_t j = 0; j < t.size() && x < total; j += std::size_t(m), ++x) {
            if (x < 0) continue;
            out[std::size_t(x)] = tNorm.empty() ? t[j] : float(tNorm[j] * ev.scale + ev.offset);
        }
    }
    return out;
}

// Appends trace k as one unbroken segment. The trace count is set to k + 1, so traces have to be
// added in ascending order, with k the present count.
void TplAddTrace(CFloatDoc& out, int k, int number, int flag, const std::string& info, int samples)
{
    out.SetNumTraces(k + 1);
    out.SetTraceNumber(k, number);
    out.SetTraceFlag(k, flag);
    out.SetTraceInfo(k, info);
    out.SetTraceMax(k, 10.0);
    out.SetTraceMin(k, -1.0);
    out.SetTraceGain(k, 1.0);
    out.SetTraceSegments(k, CSegmentList{samples});
}

void TplWriteFloats(CArchive& ar, const std::vector<float>& v)
{
    for (float x : v) ar << x;
}

// The source's traces with the goodness and template traces after them, as a new file. The copy of
// the document carries its event channels, the ones just found included.
bool TplWriteDiagnosticFile(CDataDoc& doc, CPatternRecognitionSettings& s, const std::string& path,
                            const std::vector<float>* goodness, const std::vector<float>* templ)
{
    // Built from the document after the run has filled the destination channel, which is how the
    // new events get into the copy.
    auto out = std::make_unique<CFloatDoc>(doc);
    const int total = doc.GetNumSamples(0);
    int k = doc.GetNumTraces();
    if (goodness) {
        TplAddTrace(*out, k, k, 1, "goodness-of-fit", total);
        ++k;
    }
    // k has moved on by one if a goodness trace was added, so the template comes last. It takes
    // the trace number of the parent trace, whereas the goodness trace gets a number of its own.
    if (templ) TplAddTrace(*out, k, doc.GetTraceNumber(s.GetParentTrace()), 0, "template", total);
    s.m_strCaptureLog += "Source file: " + doc.GetPathName() + "\r\n";
    out->AppendHistory(s.GetLogHeader());
    return TplWriteFile(path, [&](CArchive& ar) {
        out->WriteFloatHeader(ar);
        // The samples must follow the order in which the traces were set up: the source's, then
        // goodness, then template.
        doc.WriteAllTraceSamples(ar);
        if (goodness) TplWriteFloats(ar, *goodness);
        if (templ) TplWriteFloats(ar, *templ);
        out->WriteFloatTailAll(ar);
    });
}

// Only the matched stretches, at the multiplied rate: data where a match is, gaps between.
bool TplWriteMatchOnlyFile(CDataDoc& doc, CPatternRecognitionSettings& s, const std::string& path, int first)
{
    const int m = s.m_nFreqMult, n = int(s.m_fTemplate.size());
    // Computed in 64 bits, because positions in the new file are ints at the multiplied rate:
    // 600,000,000 samples at a multiplier of 4 make 2,400,000,000 and are refused.
    const long long total = (long long)doc.GetNumSamples(0) * m;
    if (total > 0x7FFFFFFF) {
        AppendProcessError(doc, s.GetBatchName(), "The match-only file would be too long: not written.");
        return false;
    }
    // Match positions count from the start of the analysis region at the multiplied rate. Adding
    // origin makes them positions in the whole recording: region start 1000, multiplier 4 and
    // match position 10 give 4010.
    const int origin = first * m;
    auto out = std::make_unique<CFloatDoc>();
    s.m_strCaptureLog += "Write match-only file\r\nSource file: " + doc.GetPathName() + "\r\n";
    out->AppendHistory(s.GetLogHeader());
    out->SetSampleInterval(doc.GetSampleInterval() / m);
    out->SetNumTraces(1);
    out->SetTraceSegments(0, MatchOnlySegments(s.m_matches, origin, n, total));
    out->SetHasGaps(1);
    out->SetTraceFlag(0, 1);
    out->SetTraceNumber(0, 0);
    out->SetTraceInfo(0, "match to template");
    out->SetTraceName(0, "match");
    out->SetTraceGain(0, 1.0);
    CEventChan* chan = out->GetEventChan(0);
    for (const CTemplateMatch& r : s.m_matches)
        chan->AddEvent(std::make_unique<CEventSK>(r.m_Position + origin, r.m_Position + origin + n, r.m_Value, 0, 0));
    // Starts from the destination channel's detection parameters and changes those that would be
    // wrong in the new file. Its samples are already at the multiplied rate, so the multiplier
    // becomes 1 and the template length n, with no spare bins, and the only trace and channel are
    // number 0.
    CEventChan::cDetection d = doc.GetEventChan(s.GetDestChan())->GetDetection();
    d.m_FreqMult = 1;
    d.m_SpareBins = 0;
    d.m_TemplateDefLength = n;
    d.m_DetectionChan = 0;
    d.m_MinPeakToPeak = CEventChan::cDetection{}.m_MinPeakToPeak;
    chan->SetTemplateParams(s.m_fTemplate, d);
    // The run's template type (fixed, adaptive or scaled): a channel of another type keeps no template
    // in the file, and Retrieve on the reopened file would find none.
    chan->SetType(doc.GetEventChan(s.GetDestChan())->GetType());
    chan->SetParentTrace(0);
    return TplWriteFile(path, [&](CArchive& ar) {
        out->WriteFloatHeader(ar);
        long long written = 0;
        for (const CTemplateMatch& r : s.m_matches) {
            // With n = 20 and matches at 100 and 112, the first leaves written at 120, so the
            // second begins at i = 8 and adds 12 values. This relies on the matches being in
            // ascending order, and the number of samples written has to agree with the segments
            // set above.
            const long long start = (long long)r.m_Position + origin;
            // A match overlapping the one before adds only its new samples.
            for (long long i = std::max(0LL, written - start); i < n; ++i) ar << r.m_Samples[std::size_t(i)];
            written = start + n;
        }
        out->WriteFloatTail(ar, "Trace derived from matches to template", -1, -1);
    });
}

}   // namespace

// Runs one template over one trace: checks, clears and sets up the destination channel, scans,
// drops events that are too small, stores the rest, then writes and opens the files asked for.
// Returns false when a check fails or the scan is cancelled. A file that is not written does not
// make the run fail, since the events are already in the channel.
bool AnalysePatternRecognition(CDataDoc& doc, CPatternRecognitionSettings& s)
{
    using S = CPatternRecognitionSettings;
    const int dest = s.GetDestChan();
    const int trace = s.GetParentTrace();
    if (dest < 0 || dest >= kMaxEventChans || trace < 0 || trace >= doc.GetNumTraces()) return false;
    CEventChan* chan = doc.GetEventChan(dest);
    if (chan->IsLocked()) return false;
    s.m_pLogDoc = &doc;
    // The diagnostic traces need an interactive run outside a batch, while the match-only file
    // depends on the interactive flag alone.
    const bool interactive = s.m_bInteractive && !s.IsBatchMode();
    const bool goodnessTrace = interactive && s.m_bGoodnessTrace, templateTrace = interactive && s.m_bTemplateTrace;
    const bool matchFile = s.m_bInteractive && s.m_bMatchOnlyFile;
    // When an output file is asked for, the header text goes into that file's history instead,
    // through the two writers.
    if (!goodnessTrace && !templateTrace && !matchFile) doc.AppendHistory(s.GetLogHeader());
    if (s.m_fTemplate.size() < 5) {
        AppendProcessError(doc, s.GetBatchName(), kTemplateFewSamplesText);
        return false;
    }
    const int traces = doc.GetNumTraces();
    // One extra trace needs at most 127 present and two need at most 126, so that the sum stays
    // within 128.
    if ((goodnessTrace || templateTrace) &&
        (traces >= kTplMaxTraces || (goodnessTrace && templateTrace && traces >= kTplMaxTraces - 1))) {
        AppendProcessError(
            doc, s.GetBatchName(),
            StrFormat("You cannot have more than %d data channels, cancel \"Add error signal/template as "
                      "trace\".",
                      kTplMaxTraces));
        return false;
    }
    // Asked before the scan, so that the answer is known when the history is dealt with at the
    // end. Cancelling turns the option off and the recognition goes on without the file.
    std::optional<std::string> matchPath;
    if (matchFile) {
        matchPath = TplAskNativeFile("Template match file");
        if (!matchPath) s.m_bMatchOnlyFile = 0;
    }
    const int m = s.m_nFreqMult;
    const int n = int(s.m_fTemplate.size());
    // The refusals above leave the old events in place; from here on they are gone, even if the
    // scan is then cancelled.
    chan->DeleteAllEvents();
    chan->SetEdited(0);
    chan->SetParentTrace(trace);
    // An out-of-range type is brought to the nearest valid one, and this local value, not the
    // setting, is used from here on. The channel numbers its types 1, 2 and 3 for fixed, adaptive
    // and scaled.
    const int type = std::clamp(s.m_nTemplateType, int(S::kFixed), int(S::kScaled));
    chan->SetType(type == S::kFixed ? 1 : type == S::kAdaptive ? 2 : 3);
    // Changes a copy of the channel's present parameters, so a field not assigned below keeps its
    // value.
    CEventChan::cDetection d = chan->GetDetection();
    d.m_FreqMult = m;
    d.m_SpareBins = s.m_nSpareBins;
    d.m_TemplateDefLength = s.m_nTemplateLen;
    d.m_TemplateStartPos = s.m_nTemplateStart;
    d.m_DetectionChan = dest;
    d.m_DefCursorA = s.m_nStartCursor;
    d.m_DefCursorB = s.m_nEndCursor;
    d.m_AnalysisRegion = s.m_nAnalysisRgn;
    d.m_RegionEnd = float(s.m_dAnalEnd);
    d.m_RegionStart = float(s.m_dAnalStart);
    d.m_AllowedError = s.m_fAllowedError;
    d.m_TemplateMode = type;
    d.m_MinPeakToPeak = s.m_fMinPk2Pk;
    // The channel receives the template the scan starts with; an adaptive run replaces
    // s.m_fTemplate only afterwards.
    chan->SetTemplateParams(s.m_fTemplate, d);

    const std::pair<int, int> region = AnalysisRegionIn(doc, s);
    cTemplateScanSpec spec;
    spec.type = type;
    spec.allowedError = s.m_fAllowedError;
    spec.goodness = s.m_fGoodnessOfFit;
    spec.adaptiveAvg = std::clamp(s.m_nAdaptiveAvg, 1, 64);
    spec.mult = m;
    spec.eventLength = s.m_nTemplateLen;
    spec.templateStart = s.m_nTemplateStart;
    spec.patWin0 = s.m_fPatWin0;
    spec.patWin1 = s.m_fPatWin1;
    spec.markWindow = true;
    // A scaled scan asks for no error histogram, so the bins cleared after the scan stay at zero
    // for that type.
    spec.histogram = type != S::kScaled;
    spec.records = true;
    std::vector<float> goodness;
    std::unique_ptr<IProgress> progress = Host().BeginProgress("Template recognition", true);
    // Kept because an adaptive run overwrites s.m_fTemplate below, while the template trace still
    // needs the starting template for events that carry none of their own.
    const std::vector<float> usedTemplate = s.m_fTemplate;
    cTemplateScanResult r = ScanTemplate(doc, trace, region, s.m_fTemplate, spec, &s.m_Hooks,
                                         goodnessTrace ? &goodness : nullptr, progress.get());
    progress.reset();
    // Cleared before the cancel check, so that a cancelled run does not leave the matches and
    // histogram of an earlier one in the settings.
    s.m_matches.clear();
    s.m_nErrorHist.fill(0);
    if (r.cancelled) {
        // Nothing is kept of a cancelled scan but the history line: the channel stays empty.
        doc.OnEventChansChanged();
        return false;
    }
    if (!r.histogram.empty()) std::copy(r.histogram.begin(), r.histogram.end(), s.m_nErrorHist.begin());
    if (type == S::kAdaptive) s.m_fTemplate = r.finalTemplate;

    // Events too small from peak to peak go, with their records.
    if (s.m_fMinPk2Pk > 0.0f) {
        // Runs backwards so that erasing an event does not shift those still to be tested.
        for (int i = int(r.events.size()) - 1; i >= 0; --i) {
            bool small;
            // Scaled events get their records only after this step, so their height is measured on
            // the recording through a temporary channel holding just that event. The other types
            // are measured on the samples of their record, at the multiplied rate.
            if (type == S::kScaled) {
                CEventChan probe;
                probe.AddEvent(std::make_unique<CEventSK>(r.events[std::size_t(i)].start, r.events[std::size_t(i)].end,
                                                          0.0f, 0, 0));
                small = GetEventP2PAmp(doc, probe, 0, trace) < s.m_fMinPk2Pk;
            } else {
                const std::vector<float>& w = r.records[std::size_t(i)].m_Samples;
                const auto [lo, hi] = std::minmax_element(w.begin(), w.end());
                small = *hi - *lo < s.m_fMinPk2Pk;
            }
            // An event exactly at the minimum stays: with a minimum of 5, a height of 5 is kept
            // and 4.9 goes.
            if (!small) continue;
            r.events.erase(r.events.begin() + i);
            // Events and records are parallel lists, matched by index, and must shrink together.
            if (type != S::kScaled) r.records.erase(r.records.begin() + i);
        }
    }
    // Scaled records are made like the others: best position and the window at the multiplied rate.
    if (type == S::kScaled) {
        // The reader wants positions in the whole recording, so the region start is added in
        // multiplied samples. The record itself keeps the position relative to the region, which
        // is what the match-only writer expects.
        CUpsampledTraceReader reader(doc, trace, m, region.first);
        for (const cTemplateScanEvent& ev : r.events)
            r.records.push_back({ev.position, ev.value, reader.GetRange((long long)region.first * m + ev.position, n)});
    }
    std::vector<std::unique_ptr<CEventSK>> events;
    for (const cTemplateScanEvent& ev : r.events) {
        auto e = std::make_unique<CEventSK>(ev.start, ev.end, ev.value, ev.templateLabel ? 1 : 0, 0);
        if (ev.templateLabel) e->SetLabel("template");
        events.push_back(std::move(e));
    }
    chan->AddEvents(std::move(events));
    // The match-only writer reads s.m_matches, so the records have to be moved there before the
    // files are written.
    s.m_matches = std::move(r.records);

    // Both files are written before either opens.
    std::vector<std::string> written;
    if (goodnessTrace || templateTrace) {
        const std::optional<std::string> path = TplAskNativeFile("");
        std::vector<float> templ;
        // Uses the events that survived the size test, so a dropped event leaves zeros in the
        // template trace.
        if (templateTrace) templ = TplTemplateTrace(r.events, usedTemplate, type, m, doc.GetNumSamples(trace));
        if (path) {
            if (TplWriteDiagnosticFile(doc, s, *path, goodnessTrace ? &goodness : nullptr,
                                       templateTrace ? &templ : nullptr))
                written.push_back(*path);
        } else if (!matchPath) {
            doc.AppendHistory(s.GetLogHeader());   // the history is not lost with the file
        }
    }
    if (matchPath) {
        // A run without matches writes no match-only file, even though a name was chosen.
        if (!s.m_matches.empty() && TplWriteMatchOnlyFile(doc, s, *matchPath, region.first))
            written.push_back(*matchPath);
        // The option holds for one run: it is turned off whether or not the file was written.
        s.m_bMatchOnlyFile = 0;
    }
    s.UpdateDestChanText(doc);
    doc.OnEventChansChanged();
    for (const std::string& path : written) DocShell().OpenDocumentFile(path);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Multi-trace

namespace {

// What one further trace must show for a primary event to be kept. length and offset are in
// recording samples, templ is at the multiplied rate. offset runs from the start of the primary
// template to the start of this one: starts at 1200 and 1250 give 50, so a primary event at 5000
// is expected here at 5050.
struct cTplSecondary {
    int chan = -1, trace = -1, length = 0, offset = 0;
    std::vector<float> templ;
};

// The secondary test: does the secondary template match near the event's expected time?
bool TplSecondaryFixed(CDataDoc& doc, const cTplSecondary& c, int eventStart, int slack, int m, float allowed)
{
    const int q = int(c.templ.size());
    const auto [lo, hi] = std::minmax_element(c.templ.begin(), c.templ.end());
    // Makes the error a percentage of half the template's peak-to-peak height, averaged over its
    // points. With q = 100 and a height of 4 the scale is 2, so an error of 30 becomes 15, and
    // that is compared with allowed.
    const float scale = float(q) * (*hi - *lo) / 2.0f / 100.0f;
    const int x = eventStart + c.offset;
    // Near the beginning of the recording the search starts at sample 0 instead of being given up.
    const int a = std::max(0, x - slack);
    CUpsampledTraceReader reader(doc, c.trace, m, a);
    // Counts the places where the whole template fits in the window: length 50, slack 10, m = 4
    // and q = 200 give 280 - 200 + 1 = 81. At least one is tried, also without slack.
    const long long positions = 1 + std::max(0LL, (c.length + 2LL * slack) * m - q);
    // The positions a batch at a time, the first alone (most events match where expected); the
    // first that matches ends the search. w holds the values from position p on.
    constexpr int kBatch = 256;
    // count positions of a template of q values need count + q - 1 values, so this holds the
    // largest batch.
    std::vector<float> w(std::size_t(q - 1 + kBatch)), e(static_cast<std::size_t>(kBatch));
    int held = 0;
    for (long long p = 0; p < positions;) {
        const int count = int(std::min<long long>(p == 0 ? 1 : kBatch, positions - p));
        for (; held < count + q - 1; ++held) w[std::size_t(held)] = reader.GetNext();
        TemplateMatchErrors(w.data(), c.templ.data(), q, count, e.data());
        for (int k = 0; k < count; ++k)
            if (e[std::size_t(k)] / scale < allowed) return true;
        // The last q - 1 values also belong to the next positions, so they move to the front and
        // only new ones are read. The ranges may overlap, hence memmove.
        held -= count;
        std::memmove(w.data(), w.data() + count, sizeof(float) * std::size_t(held));
        p += count;
    }
    return false;
}

// The scaled counterpart: passes if the goodness exceeds the limit at one position or more within
// the slack.
bool TplSecondaryScaled(CDataDoc& doc, const cTplSecondary& c, int eventStart, int slack, int spare, int m,
                        float goodness, float minPk2Pk)
{
    // The window is widened by the slack on both sides, and again by the spare samples that
    // UpsampleTrimmed takes as its margin.
    const long long b0 = (long long)eventStart + c.offset - spare - slack;
    const long long count = c.length + 2LL * slack + 2LL * spare;
    // Unlike the fixed test, a window reaching past either end of the recording fails the event.
    if (b0 < 0 || b0 + count > doc.GetNumSamples(c.trace)) return false;
    std::valarray<float> raw(static_cast<std::size_t>(count));
    doc.ReadSamples(c.trace, int(b0), int(count), std::begin(raw));
    const std::valarray<float> yv = UpsampleTrimmed(raw, spare, m);
    const std::vector<float> y(std::begin(yv), std::end(yv));
    if (y.empty()) return false;
    const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
    // The height is taken over the whole window, slack included, not at the best match alone.
    if (minPk2Pk > 0.0f && *hi - *lo < minPk2Pk) return false;
    const int q = int(c.templ.size());
    // The series gets q + 2 * slack * m values, or as many as there are: q = 200, slack 10 and m =
    // 4 give 280, so the template can shift over the full slack in both directions.
    const std::vector<double> g = ScaledGoodnessSeries(
        std::vector<float>(y.begin(),
                           y.begin() + std::min<std::size_t>(y.size(), std::size_t(q) + 2 * std::size_t(slack) * m)),
        c.templ);
    return std::any_of(g.begin(), g.end(), [goodness](double v) { return v > goodness; });
}

}   // namespace

// Finds the primary template on its own trace, then keeps only the events whose secondary
// templates also match on theirs, near the expected time. The primary template comes from the
// settings, whereas the secondary ones are read again from the first event of each source channel.
// A refusal before the channel is cleared leaves its old events in place.
bool AnalyseMultiTracePattern(CDataDoc& doc, CMultiTracePatternSettings& s)
{
    const int dest = s.GetDestChan();
    if (dest < 0 || dest >= kMaxEventChans) return false;
    CEventChan* chan = doc.GetEventChan(dest);
    if (chan->IsLocked()) return false;
    s.m_pLogDoc = &doc;
    doc.AppendHistory(s.GetLogHeader());
    if (s.m_fTemplate.size() < 5) {
        AppendProcessError(doc, s.GetBatchName(), kTemplateFewSamplesText);
        return false;
    }
    // The source channels as they stand now: each needs its parent trace and a first event.
    const int primary = s.PrimaryChan();
    std::vector<cTplSecondary> secondaries;
    int primaryTrace = -1;
    for (std::size_t i = 0; i < s.m_sourceChans.size(); ++i) {
        const int c = s.m_sourceChans[i];
        const CEventChan* src = c >= 0 && c < kMaxEventChans ? doc.GetEventChan(c) : nullptr;
        const int p = src ? src->GetParentTrace() : -1;
        // The primary channel has to pass this check too, although only its parent trace is used.
        if (!src || p < 0 || p >= doc.GetNumTraces() || src->GetNumEvents() == 0) {
            AppendProcessError(
                doc, s.GetBatchName(),
                StrFormat("Source channel %s has no parent trace or no event: capture the templates again.",
                          c >= 0 && c < kMaxEventChans ? EventChanName(c).c_str() : "?"));
            return false;
        }
        // m_nPrimary is an index into the list of source channels, not a channel number.
        if (int(i) == s.m_nPrimary) {
            primaryTrace = p;
            continue;
        }
        cTplSecondary sec;
        sec.chan = c;
        sec.trace = p;
        sec.length = src->GetEventDuration(0);
        const int t2 = src->GetEventStart(0);
        sec.offset = t2 - s.m_nTemplateStart;
        // The spare samples in front of the template must exist in the recording, since the read
        // below starts that much earlier.
        if (t2 - s.m_nSpareBins < 0 || sec.length < 1) {
            AppendProcessError(doc, s.GetBatchName(),
                               StrFormat("The template of channel %s starts too early: capture the templates again.",
                                         EventChanName(c).c_str()));
            return false;
        }
        std::valarray<float> raw(static_cast<std::size_t>(sec.length + 2 * s.m_nSpareBins));
        doc.ReadSamples(p, t2 - s.m_nSpareBins, int(raw.size()), std::begin(raw));
        const std::valarray<float> up = UpsampleTrimmed(raw, s.m_nSpareBins, s.m_nFreqMult);
        sec.templ.assign(std::begin(up), std::end(up));
        secondaries.push_back(std::move(sec));
    }
    if (primary < 0 || primaryTrace < 0) return false;
    chan->DeleteAllEvents();
    chan->SetEdited(0);
    // The events rest on several traces, so no single parent is recorded.
    chan->SetParentTrace(-1);
    chan->SetType(s.m_bScaled ? 17 : 16);

    const std::pair<int, int> region = AnalysisRegionIn(doc, s);
    // Only fixed and scaled matching exist here, and neither histogram nor records are asked for.
    cTemplateScanSpec spec;
    spec.type = s.m_bScaled ? CPatternRecognitionSettings::kScaled : CPatternRecognitionSettings::kFixed;
    spec.allowedError = s.m_fAllowedError;
    spec.goodness = s.m_fGoodnessOfFit;
    spec.mult = s.m_nFreqMult;
    spec.eventLength = s.m_nTemplateLen;
    spec.templateStart = s.m_nTemplateStart;
    std::unique_ptr<IProgress> progress = Host().BeginProgress("Multi-Trace Template Recognition", true);
    cTemplateScanResult r =
        ScanTemplate(doc, primaryTrace, region, s.m_fTemplate, spec, &s.m_Hooks, nullptr, progress.get());
    progress.reset();
    if (r.cancelled) {
        doc.OnEventChansChanged();
        return false;
    }
    std::vector<cTemplateScanEvent>& ev = r.events;
    // In this run the minimum height applies to scaled matching only; the secondary scaled test
    // applies it again on its own trace.
    if (s.m_bScaled && s.m_fMinPk2Pk > 0.0f) {
        CEventChan probe;
        for (int i = int(ev.size()) - 1; i >= 0; --i) {
            probe.DeleteAllEvents();
            probe.AddEvent(std::make_unique<CEventSK>(ev[std::size_t(i)].start, ev[std::size_t(i)].end, 0.0f, 0, 0));
            if (GetEventP2PAmp(doc, probe, 0, primaryTrace) < s.m_fMinPk2Pk) ev.erase(ev.begin() + i);
        }
    }
    // Counts the primary matches before the secondary tests, so it can be larger than the number
    // of events stored.
    s.m_nPrimaryCount = int(ev.size());
    // A slack longer than the recording finds nothing that one of its length does not (and its
    // sample count would overflow).
    int longest = 0;
    for (int t = 0; t < doc.GetNumTraces(); ++t) longest = std::max(longest, doc.GetNumSamples(t));
    const double slackSamples = double(s.m_fSearchSlack) / doc.GetSampleInterval();
    // Written as a negated comparison so that a slack that is not a number also becomes 0, like
    // zero and negative ones. At an interval of 0.1 ms, a slack of 2 ms is about 20 samples.
    const int slack = !(slackSamples > 0.0)             ? 0
                      : slackSamples >= double(longest) ? longest
                                                        : std::max(0, doc.TimeToSample(s.m_fSearchSlack));
    // An event has to pass every secondary test. Each pass erases its failures, so later templates
    // are tried only on what is left.
    for (const cTplSecondary& sec : secondaries) {
        for (int i = int(ev.size()) - 1; i >= 0; --i) {
            const int start = ev[std::size_t(i)].start;
            bool keep;
            // In scaled matching, the event that starts exactly where the template was taken is
            // kept without a test; the fixed test makes no such exception.
            if (s.m_bScaled)
                keep =
                    start == s.m_nTemplateStart || TplSecondaryScaled(doc, sec, start, slack, s.m_nSpareBins,
                                                                      s.m_nFreqMult, s.m_fGoodnessOfFit, s.m_fMinPk2Pk);
            else
                keep = TplSecondaryFixed(doc, sec, start, slack, s.m_nFreqMult, s.m_fAllowedError);
            if (!keep) ev.erase(ev.begin() + i);
        }
    }
    std::vector<std::unique_ptr<CEventSK>> events;
    for (const cTemplateScanEvent& e : ev) {
        auto x = std::make_unique<CEventSK>(e.start, e.end, e.value, e.templateLabel ? 1 : 0, 0);
        if (e.templateLabel) x->SetLabel("template");
        events.push_back(std::move(x));
    }
    chan->AddEvents(std::move(events));
    s.UpdateDestChanText(doc);
    doc.OnEventChansChanged();
    return true;
}

// Each settings class is entered twice: in the registry, and in the operation table, which ties
// its row to the function that runs it.
void RegisterPatternRecognitionClasses(CSettingsRegistry& registry)
{
    registry.Add<CPatternRecognitionSettings>();
    registry.Add<CMultiTracePatternSettings>();
    CEventOperationTable& table = CEventOperationTable::Instance();
    table.Register<CPatternRecognitionSettings>(
        EEventOpRow::PatternRecognition,
        [](CDataDoc& doc, CPatternRecognitionSettings& s) { return AnalysePatternRecognition(doc, s); });
    table.Register<CMultiTracePatternSettings>(
        EEventOpRow::MultiTracePatternRecognition,
        [](CDataDoc& doc, CMultiTracePatternSettings& s) { return AnalyseMultiTracePattern(doc, s); });
}
