/*
 * Reduces the waveforms of a channel's events to principal-component weights and stores three per
 * event in the channel's table. GetEventPCWeight reads that table; when there is none, it asks the
 * user for settings and passes them through CheckPCASettings and CalcEventPCA. The check has to
 * come first, because it sets m_NumEvents, which the analysis takes as its row count. Components
 * are extracted in turn from one matrix, each subtracted before the next is sought.
 */
#include "events/edit/EventPCA.h"

#include <cfloat>
#include <cmath>

#include "doc/DataDoc.h"
#include "platform/Host.h"
#include "platform/UiRequests.h"

const char* const kPCATooFewEventsText = "Need at least 4 events to perform this operation.";
const char* const kPCANeedTraceText = "This analysis needs a parent trace for the event channel.";
const char* const kPCATooManyComponentsText =
    "You can't ask for more principal components than there are events. Resetting to event count.";
const char* const kPCANoConvergenceText = "Done 500 iterations without convergence in PCA. Continue?";

std::string CheckPCASettings(const CDataDoc& doc, cPCANipalsSettings& s, bool* componentsLowered)
{
    if (componentsLowered) *componentsLowered = false;
    if (s.m_Chan < 0 || s.m_Chan >= kMaxEventChans || doc.GetNumEvents(s.m_Chan) < 4) return kPCATooFewEventsText;
    if (s.m_Trace < 1 || s.m_Trace > doc.GetNumTraces()) return kPCANeedTraceText;
    s.m_NumEvents = doc.GetNumEvents(s.m_Chan);
    if (s.m_NumComponents > s.m_NumEvents) {
        s.m_NumComponents = s.m_NumEvents;
        if (componentsLowered) *componentsLowered = true;
    }
    return {};
}

bool CalcEventPCA(CDataDoc& doc, const cPCANipalsSettings& s, std::string* copyText)
{
    const int m = s.m_NumEvents;
    const int trace = s.m_Trace - 1;
    if (s.m_Chan < 0 || s.m_Chan >= kMaxEventChans || m < 4 || m > doc.GetNumEvents(s.m_Chan) || trace < 0 ||
        trace >= doc.GetNumTraces())
        return false;
    // Every row takes the length of event 0, whatever the other events' lengths, because the
    // matrix needs equal rows.
    const int n = doc.GetEventDuration(s.m_Chan, 0);
    if (n < 1) return false;
    // The table needs three components at most; a copy may ask for more, which reach only the
    // text. Asking for 6 from 5 events gives 5.
    const int components = s.m_Copy ? std::min(std::max(s.m_NumComponents, 1), m) : std::min(3, m);
    // X: m rows of n samples from each event's start.
    std::vector<float> X(std::size_t(m) * std::size_t(n));
    for (int i = 0; i < m; ++i)
        doc.ReadSamples(trace, doc.GetEventStart(s.m_Chan, i), n, &X[std::size_t(i) * std::size_t(n)]);
    // Samples past the recording's end or in a gap read as 0, as the settings dialog tells.
    for (float& v : X)
        if (!std::isfinite(v)) v = 0.0f;
    auto at = [&](int i, int j) -> float& { return X[std::size_t(i) * std::size_t(n) + std::size_t(j)]; };
    for (int j = 0; j < n; ++j) {
        double mean = 0.0;
        for (int i = 0; i < m; ++i) mean += at(i, j);
        mean /= m;
        double ss = 0.0;
        for (int i = 0; i < m; ++i) ss += (at(i, j) - mean) * (at(i, j) - mean);
        double sd = std::sqrt(ss / (m - 1));
        // A column without spread is already about zero once centred; dividing by 1 leaves it
        // there instead of computing 0/0.
        if (sd <= DBL_EPSILON) sd = 1.0;
        for (int i = 0; i < m; ++i) at(i, j) = float(s.m_Standardise ? (at(i, j) - mean) / sd : at(i, j) - mean);
    }
    std::vector<CEventChan::ExtraRow> weights(std::size_t(m), CEventChan::ExtraRow{0.0f, 0.0f, 0.0f});
    std::vector<std::vector<float>> allWeights(std::size_t(m), std::vector<float>(std::size_t(components), 0.0f));
    std::vector<double> p(static_cast<std::size_t>(n)), t(static_cast<std::size_t>(m)), t2(static_cast<std::size_t>(m));
    for (int c = 0; c < components; ++c) {
        for (int j = 0; j < n; ++j) p[std::size_t(j)] = at(0, j);
        for (int i = 0; i < m; ++i) {
            double sum = 0.0;
            for (int j = 0; j < n; ++j) sum += at(i, j) * p[std::size_t(j)];
            t[std::size_t(i)] = sum;
        }
        double diff = 1.0;
        int iterations = 0;
        // Each pass sets p to X-transposed times t, scales it to unit length and takes new scores
        // t2 = Xp. diff is the squared change of the scores summed over the events: 4 events that
        // each move by 0.01 give 0.0004, below the default tolerance of 0.001.
        while (diff > double(s.m_Tolerance)) {
            for (int j = 0; j < n; ++j) {
                double sum = 0.0;
                for (int i = 0; i < m; ++i) sum += at(i, j) * t[std::size_t(i)];
                p[std::size_t(j)] = sum;
            }
            double norm = 0.0;
            for (double x : p) norm += x * x;
            norm = std::sqrt(norm);
            // When nothing is left in the matrix p is all zeros, and dividing by its norm would
            // give NaN.
            if (norm > 0.0)
                for (double& x : p) x /= norm;
            diff = 0.0;
            for (int i = 0; i < m; ++i) {
                double sum = 0.0;
                for (int j = 0; j < n; ++j) sum += at(i, j) * p[std::size_t(j)];
                t2[std::size_t(i)] = sum;
                diff += (t[std::size_t(i)] - sum) * (t[std::size_t(i)] - sum);
            }
            t.swap(t2);
            // Past 500 passes, every pass that has not converged asks again, so a yes buys one
            // more pass.
            if (++iterations > 500 && diff > double(s.m_Tolerance) &&
                Host().MessageBox(kPCANoConvergenceText, MB_YESNO) != IDYES)
                return false;
        }
        for (int i = 0; i < m; ++i) {
            // Weights are stored with the sign of t reversed, but the subtraction below needs t
            // itself: t times p is this component's share of the matrix, and removing it lets the
            // next round find the next component.
            allWeights[std::size_t(i)][std::size_t(c)] = float(-t[std::size_t(i)]);
            if (c < 3) weights[std::size_t(i)][std::size_t(c)] = float(-t[std::size_t(i)]);
            for (int j = 0; j < n; ++j) at(i, j) = float(at(i, j) - t[std::size_t(i)] * p[std::size_t(j)]);
        }
    }
    if (s.m_Copy && copyText) {
        std::string text = "Weighting coefficients\r\n";
        for (const auto& row : allWeights) {
            for (float w : row) text += StrFormat("%f\t", double(w));
            text += "\r\n";
        }
        *copyText = std::move(text);
    }
    // Components not computed (a copy of fewer than three) hold 0.
    weights.resize(std::size_t(doc.GetNumEvents(s.m_Chan)), CEventChan::ExtraRow{0.0f, 0.0f, 0.0f});
    // The resize above gives events beyond m_NumEvents a row of zeros, so the table has one row
    // per event.
    doc.GetEventChan(s.m_Chan)->SetExtraValues(weights);
    return true;
}

int GetEventPCWeight(CDataDoc& doc, int chan, std::vector<float>& out, int k)
{
    CEventChan& c = *doc.GetEventChan(chan);
    const int count = c.GetNumEvents();
    if (!c.HasExtraValues()) {
        cPCANipalsRequest r;
        r.m_pDoc = &doc;
        r.m_Settings.m_Chan = chan;
        r.m_Settings.m_Trace = c.GetParentTrace() + 1;
        r.m_Settings.m_NumEvents = count;
        std::string text;
        if (AskUser(r) && CheckPCASettings(doc, r.m_Settings).empty() && CalcEventPCA(doc, r.m_Settings, &text) &&
            !text.empty()) {
            cPCAWeightsText copy{text};
            AskUser(copy);
        }
    }
    out.assign(std::size_t(count), 0.0f);
    // Tested again because the user may have cancelled or the analysis may have returned false;
    // the zeros then stand.
    if (c.HasExtraValues())
        for (int i = 0; i < count; ++i) out[std::size_t(i)] = c.GetExtraValue(i, k);
    return count;
}
