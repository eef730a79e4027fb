#include "events/analysis/EvokedCount.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "doc/DataDoc.h"
#include "platform/Host.h"

std::vector<int> CountEvokedEvents(const CDataDoc& doc, int responseChan, int baseChan, double searchMs, bool truncate)
{
    const int n = doc.GetNumEvents(responseChan), m = doc.GetNumEvents(baseChan);
    std::vector<int> counts(std::size_t(m), 0);
    if (n == 0) return counts;
    // In samples: a response exactly the search time after its stimulus counts wherever the two lie
    // (their times in ms, summed with the search time, can differ in the last bit).
    const double limit = searchMs / doc.GetSampleInterval();
    const double tolerance = 1e-9 * std::max(1.0, std::fabs(limit));
    int r = 0;   // shared by all stimuli: it never moves back
    for (int k = 0; k < m; ++k) {
        const int t = doc.GetEventStart(baseChan, k);
        const int next = truncate && k + 1 < m ? doc.GetEventStart(baseChan, k + 1) : INT_MAX;
        while (r < n && doc.GetEventStart(responseChan, r) <= t) ++r;
        int count = 0;
        for (; r < n; ++r) {
            const int s = doc.GetEventStart(responseChan, r);
            if (s > next || double(s) - double(t) > limit + tolerance) break;
            ++count;
        }
        counts[std::size_t(k)] = count;
    }
    return counts;
}

std::string EvokedCountText(const CDataDoc& doc, int responseChan, int baseChan, double searchMs, bool truncate)
{
    const int n = doc.GetNumEvents(responseChan), m = doc.GetNumEvents(baseChan);
    std::string text;
    if (n == 0) text += "No events in selected event channel\r\n";
    if (m == 0) text += "No events in selected base channel\r\n";
    if (n == 0 || m == 0) return text;
    text += "Base ID\tCount\r\n";
    const std::vector<int> counts = CountEvokedEvents(doc, responseChan, baseChan, searchMs, truncate);
    for (int k = 0; k < m; ++k) text += StrFormat("%d\t%d\r\n", k + 1, counts[std::size_t(k)]);
    return text;
}
