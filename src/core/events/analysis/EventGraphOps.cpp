/*
 * Applies edits to the events behind a scatter graph's selected points, and fits and prints the
 * graph's trend line. The edits of a selection first turn points into a sorted list of channel
 * indices through GraphOpEventIndices, then change the channel and return a history line. Events
 * that must outlive a deletion are copied beforehand with GraphOpCopies. FitEventTrendline fills
 * either the polynomial coefficients or the smoothed points, and EventTrendlineText must be given
 * the same operation to find them.
 */
#include "events/analysis/EventGraphOps.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "doc/DataDoc.h"
#include "doc/EventBlock.h"
#include "doc/EventChans.h"
#include "numerics/Lowess.h"
#include "platform/Host.h"

namespace {

// The channel indices of the selected points, ascending; points past the region are skipped.
std::vector<int> GraphOpEventIndices(const CEventBlock& block, const std::vector<int>& points)
{
    // Sorted and without repeats, which the binary search in DeleteGraphEvents relies on: points
    // that map to 7, 3, -1 and 7 give 3, 7.
    std::vector<int> idx;
    idx.reserve(points.size());
    for (const int p : points) {
        const int e = block.GetEvIdx1(p);
        if (e >= 0) idx.push_back(e);
    }
    std::sort(idx.begin(), idx.end());
    idx.erase(std::unique(idx.begin(), idx.end()), idx.end());
    return idx;
}

// Makes separately owned events, so the copies stay valid after the channel they came from is
// emptied. The indices must be valid for chan.
std::vector<std::unique_ptr<CEventSK>> GraphOpCopies(const CEventChan& chan, const std::vector<int>& idx)
{
    std::vector<std::unique_ptr<CEventSK>> copies;
    copies.reserve(idx.size());
    for (const int e : idx) copies.push_back(std::make_unique<CEventSK>(*chan.GetEvent(e)));
    return copies;
}

std::string GraphOpHistory(const char* what, int count, int chan)
{
    return StrFormat("2-D scatter graph: %d selected events %s channel %s\r\n", count, what,
                     EventChanName(chan).c_str());
}

}   // namespace

std::string DeleteGraphEvents(CDataDoc& doc, int chan, const CEventBlock& block, const std::vector<int>& points,
                              int historyCount)
{
    CEventChan& c = *doc.GetEventChan(chan);
    const std::vector<int> idx = GraphOpEventIndices(block, points);
    // An empty selection or a locked channel leaves before anything is touched, so the edited mark
    // is not set.
    if (idx.empty() || c.IsLocked()) return {};
    const std::vector<int> del = idx;
    c.DeleteEventsWhere([&del](int i, const CEventSK&) { return std::binary_search(del.begin(), del.end(), i); });
    c.SetEdited(1);
    // The number in the history comes from the caller here; the other selection edits report
    // points.size(), which can exceed the events changed when points are skipped or share an
    // event.
    return GraphOpHistory("deleted from", historyCount, chan);
}

std::string CropGraphEvents(CDataDoc& doc, int chan, const CEventBlock& block, const std::vector<int>& points)
{
    CEventChan& c = *doc.GetEventChan(chan);
    const std::vector<int> idx = GraphOpEventIndices(block, points);
    if (idx.empty() || c.IsLocked()) return {};
    // The copies must be taken before DeleteAllEvents, which removes the originals. A refused
    // deletion ends the statement below before anything is added.
    std::vector<std::unique_ptr<CEventSK>> keep = GraphOpCopies(c, idx);
    if (!c.DeleteAllEvents() || !c.AddEvents(std::move(keep))) return {};
    c.SetEdited(1);
    return GraphOpHistory("cropped from", int(points.size()), chan);
}

std::string TagGraphEvents(CDataDoc& doc, int chan, const CEventBlock& block, const std::vector<int>& points)
{
    CEventChan& c = *doc.GetEventChan(chan);
    const std::vector<int> idx = GraphOpEventIndices(block, points);
    if (idx.empty()) return {};
    for (auto it = idx.rbegin(); it != idx.rend(); ++it) c.SetEventLabelAndTag(*it, "", 1);
    c.SetEdited(1);
    return GraphOpHistory("tagged in", int(points.size()), chan);
}

std::string CopyGraphEventsTo(CDataDoc& doc, int chan, const CEventBlock& block, const std::vector<int>& points,
                              int target)
{
    // The range is tested before target is used to fetch a channel.
    if (target == chan || target < 0 || target >= kMaxEventChans) return {};
    const CEventChan& src = *doc.GetEventChan(chan);
    CEventChan& dest = *doc.GetEventChan(target);
    const std::vector<int> idx = GraphOpEventIndices(block, points);
    if (idx.empty() || dest.IsLocked()) return {};
    if (dest.GetNumEvents() == 0) {
        // Parameters go in before the events; if they can't be copied, no event is added.
        if (!dest.CopyParamsFrom(src) || !dest.AddEvents(GraphOpCopies(src, idx))) return {};
    } else {
        // Merged in two scratch channels: the selection and the target's events, overlaps fused.
        CEventChanSet scratch;
        // Scratch channel 0 holds the selection, 1 the target's present events and 2 the merged
        // result. The target itself is not touched until that result is complete.
        scratch.SetDocument(doc.EventChans().GetDocument());
        scratch.GetEventChan(0).AddEvents(GraphOpCopies(src, idx));
        scratch.GetEventChan(1).CopyEventsFrom(dest);
        scratch.MakeEventsFromPairs(0, 1, 2, 0);
        // The indices 0 to n - 1 make GraphOpCopies take the whole merged channel.
        std::vector<int> all(static_cast<std::size_t>(scratch.GetNumEvents(2)));
        std::iota(all.begin(), all.end(), 0);
        if (!dest.DeleteAllEvents() || !dest.AddEvents(GraphOpCopies(scratch.GetEventChan(2), all))) return {};
    }
    dest.SetEdited(1);
    return StrFormat("2-D scatter graph: %d selected events copied from channel %s to %s\r\n", int(points.size()),
                     EventChanName(chan).c_str(), EventChanName(target).c_str());
}

std::string ColourGraphEvents(CDataDoc& doc, int chan, const CEventBlock& block, const std::vector<int>& points,
                              unsigned colour)
{
    CEventChan& c = *doc.GetEventChan(chan);
    const std::vector<int> idx = GraphOpEventIndices(block, points);
    if (idx.empty()) return {};
    for (const int e : idx) c.SetEventColour(e, colour);
    return GraphOpHistory("coloured in", int(points.size()), chan);
}

std::string SwapGraphEventColour(CDataDoc& doc, int chan, unsigned from, unsigned to, int& count)
{
    CEventChan& c = *doc.GetEventChan(chan);
    // Reset here because the caller's variable may hold an earlier count.
    count = 0;
    for (int e = 0; e < c.GetNumEvents(); ++e)
        if (c.GetEventColour(e) == from) {
            c.SetEventColour(e, to);
            ++count;
        }
    return StrFormat("2-D scatter graph: swapped colours for %d events in channel %s\r\n", count,
                     EventChanName(chan).c_str());
}

SEventTrendline FitEventTrendline(const std::vector<float>& x, const std::vector<float>& y,
                                  const SEventTrendlineInput& in)
{
    SEventTrendline out;
    std::vector<double> px, py;
    // Points are pairs, so the surplus of the longer list is ignored.
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double xi = x[i], yi = y[i];
        // NaN has to be tested by itself: its comparisons are false, so it would pass the axis
        // test below as if it were inside.
        if (std::isnan(xi) || std::isnan(yi)) continue;
        if (in.onlyVisible && (xi < in.xmin || xi > in.xmax || yi < in.ymin || yi > in.ymax)) continue;
        px.push_back(xi);
        py.push_back(yi);
    }
    out.fitted = int(px.size());
    if (px.empty()) return out;
    if (in.operation == 1) {
        // The window must be smaller than the number of points. With halfWindow 3 it is 7 points
        // wide, so 7 points are refused and 8 are smoothed.
        if (out.fitted <= 2 * in.halfWindow + 1) {
            out.tooFewForWindow = true;
            return out;
        }
        if (!in.xInOrder) {
            // Sorts indices instead of values so that each y stays with its x; the stable sort
            // keeps points of equal x in their given order.
            std::vector<std::size_t> order(px.size());
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(), [&px](std::size_t a, std::size_t b) { return px[a] < px[b]; });
            std::vector<double> sx(px.size()), sy(py.size());
            for (std::size_t i = 0; i < order.size(); ++i) {
                sx[i] = px[order[i]];
                sy[i] = py[order[i]];
            }
            px.swap(sx);
            py.swap(sy);
        }
        out.smooth = numerics::LowessSmooth(px, py, 2 * in.halfWindow + 1, in.degree, in.rounds, in.threshold);
        // Moved only after the smoothing has read it, so that x[i] and smooth[i] describe the same
        // point.
        out.x = std::move(px);
    } else {
        std::vector<double> fit;
        // The fitted values in fit are dropped: EventTrendlineText works them out again from the
        // coefficients.
        out.coefficients = numerics::RobustPolyFit(px, py, fit, in.degree, in.rounds, in.threshold);
    }
    return out;
}

std::string EventTrendlineText(const SEventTrendline& fit, int operation, const std::vector<float>& x,
                               const std::vector<float>& y, bool fitOnly)
{
    std::string text;
    const std::size_t n = std::min(x.size(), y.size());
    if (operation == 0) {
        if (fit.coefficients.empty()) return {};
        text = fitOnly ? "time\tfit\r\n" : "time\traw\tfit\r\n";
        for (std::size_t i = 0; i < n; ++i) {
            // The curve is evaluated at each of the owner's x values, so points that onlyVisible
            // kept out of the fit still get a row.
            const double f = numerics::PolyEval(fit.coefficients, x[i]);
            if (std::isnan(x[i]) || std::isnan(y[i]) || std::isnan(f)) continue;
            text += fitOnly ? StrFormat("%f\t%lf\r\n", double(x[i]), f)
                            : StrFormat("%f\t%f\t%lf\t%lf\r\n", double(x[i]), double(y[i]), double(x[i]), f);
        }
        return text;
    }
    if (fit.smooth.empty()) return {};
    // The fit has a time column of its own because fit.x[i] need not equal x[i]: sorting and
    // left-out points change the positions.
    text = fitOnly ? "time\tfit\r\n" : "time\traw\ttime\tfit\r\n";
    // Only the fitted points have a smoothed value: the table stops at their count.
    for (std::size_t i = 0; i < n && i < fit.smooth.size(); ++i) {
        if (std::isnan(x[i]) || std::isnan(y[i]) || std::isnan(fit.x[i]) || std::isnan(fit.smooth[i])) continue;
        text += fitOnly ? StrFormat("%lf\t%lf\r\n", fit.x[i], fit.smooth[i])
                        : StrFormat("%f\t%f\t%lf\t%lf\r\n", double(x[i]), double(y[i]), fit.x[i], fit.smooth[i]);
    }
    return text;
}
