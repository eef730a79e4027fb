/*
 * Finds the principal components of a set of equally long event waveforms and prints them as text.
 * CalcEventWaveformPCA checks its input, has ReadEventWaveforms build a table with a row per
 * sample and a column per event, hands that to CentredPCA and copies eigenvalues, weights and
 * basis waveforms into a cEventPCAResult. The formatting functions work from that result, so it
 * must be filled before they are called. When the whole channel was used, the first weights also
 * go back into the channel, so the calculation can change the document.
 */
#include "sorting/EventWaveformPCA.h"

#include <cmath>

#include "doc/DataDoc.h"
#include "numerics/PrincipalComponents.h"
#include "platform/Host.h"
#include "platform/ProgressPoll.h"

const char* const kPCANeedTwoEventsText = "Need at least 2 events to perform this operation.";
const char* const kPCANoTraceText = "You need to set a trace.";
const char* const kPCASubsetNoticeText =
    "You will only be able to cluster events by PCs if you calculate PCs for all events in the selected "
    "channel.\nIf you want to cluster and have a very large number of events, consider copying a subset to a new "
    "channel, and calculate PCs for that.";

std::vector<double> ReadEventWaveforms(CDataDoc& doc, int chan, int trace, int n, int& bins, IProgress* progress)
{
    // The first event's duration sets the number of rows for the whole table; a later event that
    // is longer or shorter still gives this many samples from its own start. A negative duration
    // counts as 0 and yields an empty table.
    bins = std::max(0, doc.GetEventDuration(chan, 0));
    std::vector<double> table(std::size_t(bins) * std::size_t(n));
    std::vector<float> wave(static_cast<std::size_t>(bins));
    CProgressPoll poll(progress);
    for (int i = 0; i < n; ++i) {
        // Cancel leaves by exception, before CalcEventWaveformPCA has filled its result or touched
        // the channel.
        if (poll.Poll(i)) throw CPcaCancelled();
        if (bins > 0) doc.ReadSamples(trace, doc.GetEventStart(chan, i), bins, wave.data());
        for (int j = 0; j < bins; ++j) {
            const float v = wave[std::size_t(j)];
            // One event fills one column: with 3 bins and 4 events, sample 2 of event 1 goes to 2
            // * 4 + 1 = 9. A NaN or infinity would spread through the sums into the components, so
            // it enters as 0.
            table[std::size_t(j) * std::size_t(n) + std::size_t(i)] = std::isfinite(v) ? v : 0.0;
        }
    }
    return table;
}

std::string CalcEventWaveformPCA(CDataDoc& doc, int chan, int trace, int n, int pcs, bool retainDC,
                                 cEventPCAResult& out, IProgress* progress)
{
    // Reset first, so that an error return or a cancel leaves an empty result and not the previous
    // one.
    out = cEventPCAResult();
    if (trace < 0 || trace >= doc.GetNumTraces()) return kPCANoTraceText;
    // A channel number out of range counts as having no events, so the document is not asked about
    // it.
    const int count = chan >= 0 && chan < kMaxEventChans ? doc.GetNumEvents(chan) : 0;
    if (count < 2 || n < 2) return kPCANeedTwoEventsText;
    n = std::min(n, count);
    // n is cut to the channel's events before pcs is cut to n: 80 events and 60 components asked
    // of a channel with 50 events become 50 and 50.
    pcs = std::clamp(pcs, 1, n);
    int bins = 0;
    if (progress) {
        progress->SetText("Reading the waveforms");
        progress->SetRange(0, n);
    }
    const std::vector<double> table = ReadEventWaveforms(doc, chan, trace, n, bins, progress);
    if (bins < 1) return kPCANeedTwoEventsText;
    // The events are the variables and the samples the observations: each waveform is centred on
    // its own mean. The components come from the smaller cross-product matrix, samples x samples for
    // the usual many short waveforms; the events' weights are the loadings, the basis waveforms the
    // samples' scores.
    if (progress) progress->SetText("Computing the components");
    const numerics::cCentredPCA pca = numerics::CentredPCA(table, bins, n, pcs, progress);
    out.m_N = n;
    out.m_B = bins;
    out.m_PCs = pcs;
    out.m_Notes = pca.notes;
    // The list has one entry per event; zeros fill the end if the solver returns fewer. It must
    // not return more than n, because the copy has no bound of its own.
    out.m_Eigen.assign(std::size_t(n), 0.0);
    std::copy(pca.eigen.begin(), pca.eigen.end(), out.m_Eigen.begin());
    out.m_Scores.resize(std::size_t(n) * std::size_t(pcs));
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < pcs; ++k)
            out.m_Scores[std::size_t(i) * std::size_t(pcs) + std::size_t(k)] = pca.Loading(i, k);
    // With the DC retained, each basis waveform is the projection of the uncentred waveforms: the
    // means' coordinate on the component is added to every sample.
    std::vector<double> dc(static_cast<std::size_t>(pcs), 0.0);
    // Events with means 2 and 4 and loadings 0.6 and 0.8 on a component give it a dc of 1.2 + 3.2
    // = 4.4. Without the DC the sums stay 0, so the loop that fills m_Basis serves both cases.
    if (retainDC)
        for (int k = 0; k < pcs; ++k)
            for (int i = 0; i < n; ++i) dc[std::size_t(k)] += pca.means[std::size_t(i)] * pca.Loading(i, k);
    out.m_Basis.resize(std::size_t(bins) * std::size_t(pcs));
    for (int j = 0; j < bins; ++j)
        for (int k = 0; k < pcs; ++k)
            out.m_Basis[std::size_t(j) * std::size_t(pcs) + std::size_t(k)] = pca.Score(j, k) + dc[std::size_t(k)];

    // The rows handed to the channel are matched to its events by position, so they are stored
    // when there is one for each event. With fewer than three components the unused weights stay
    // 0.
    if (n == count) {
        std::vector<CEventChan::ExtraRow> weights(std::size_t(n), CEventChan::ExtraRow{0.0f, 0.0f, 0.0f});
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < std::min(3, pcs); ++k) weights[std::size_t(i)][std::size_t(k)] = float(out.Score(i, k));
        doc.GetEventChan(chan)->SetExtraValues(weights);
    }
    return {};
}

std::string FormatEigenvalueTable(const std::vector<double>& eigen, int pcs)
{
    double sum = 0.0;
    for (double e : eigen) sum += e;
    std::string text;
    for (std::size_t k = 0; k < eigen.size(); ++k) {
        // The share is taken of the sum of the whole list, not of the first pcs rows: eigenvalues
        // 6, 3 and 1 give 60, 30 and 10 %. A zero sum prints 0 and avoids the division.
        const double p = sum != 0.0 ? 100.0 * eigen[k] / sum : 0.0;
        // With pcs 3, row 2 is printed however small its share, while row 4 at 0.0005 % ends the
        // table. This relies on descending order, as later rows are not looked at.
        if (int(k) + 1 > pcs && p < 0.001) break;
        text += StrFormat("%d\t%-18.3lf\t%.3lf\r\n", int(k) + 1, eigen[k], p);
    }
    return text;
}

namespace {

// The report; lineEnd ends the lines outside the eigenvalue table, basisFormat prints basis values.
std::string FormatReport(const cEventPCAResult& r, const char* lineEnd, const char* basisFormat, bool saveForm)
{
    const std::string e = lineEnd;
    std::string text = StrFormat("PCs for %d events were calculated, each with %d data points", r.m_N, r.m_B) + e + e;
    text += "#PC\tEigenvalue\t% (variance explained by #PC)\r\n";
    text += FormatEigenvalueTable(r.m_Eigen, r.m_PCs);
    text += e + e + "Scores: (Weighting Coefficients of basis waveforms for each event)" + (saveForm ? "" : e);
    text += "#event\t";
    for (int k = 1; k <= r.m_PCs; ++k) text += StrFormat("WC %d         \t", k);
    text += e;
    // Events, and the time bins further down, are numbered from 1 in the text but from 0 in Score
    // and Basis.
    for (int i = 0; i < r.m_N; ++i) {
        text += StrFormat("%d\t", i + 1);
        for (int k = 0; k < r.m_PCs; ++k) text += StrFormat("%-12.4lf\t", r.Score(i, k));
        text += e;
    }
    text += e + e + "Basis Waveforms" + e + "time bin\t";
    for (int k = 1; k <= r.m_PCs; ++k) text += StrFormat("BW %d         \t", k);
    text += e;
    for (int j = 0; j < r.m_B; ++j) {
        text += StrFormat("%d\t", j + 1);
        for (int k = 0; k < r.m_PCs; ++k) text += StrFormat(basisFormat, r.Basis(j, k));
        text += e;
    }
    return text;
}

}   // namespace

std::string FormatEventPCAReport(const cEventPCAResult& r)
{
    return FormatReport(r, "\r\n", "%-12.4lf\t", false);
}

std::string FormatEventPCASaveText(const cEventPCAResult& r)
{
    return FormatReport(r, "\n", "%-12.3lf\t", true);
}

std::string FormatEventPCAReconstruction(const cEventPCAResult& r)
{
    std::string text = "Reconstructed event waveforms (in rows)\n\t";
    for (int j = 1; j <= r.m_B; ++j) text += StrFormat("bin %-10d\t", j);
    text += "\n";
    for (int i = 0; i < r.m_N; ++i) {
        text += StrFormat("%d\t", i + 1);
        for (int j = 0; j < r.m_B; ++j) {
            double v = 0.0;
            // Each sample is the sum over the reported components of basis value times event
            // weight, so fewer components give a smoother approximation. The events' means come
            // back in so far as m_Basis was computed with the DC retained; otherwise the rows lie
            // around zero.
            for (int k = 0; k < r.m_PCs; ++k) v += r.Basis(j, k) * r.Score(i, k);
            text += StrFormat("%-12.3lf\t", v);
        }
        text += "\n";
    }
    return text;
}

std::string FormatEventPCAWeights(const cEventPCAResult& r)
{
    std::string text = "Scores: (Weighting Coefficients of basis waveforms for each event)\r\n";
    for (int i = 0; i < r.m_N; ++i) {
        for (int k = 0; k < r.m_PCs; ++k) text += StrFormat("%-12.4lf\t", r.Score(i, k));
        text += "\r\n";
    }
    return text;
}
