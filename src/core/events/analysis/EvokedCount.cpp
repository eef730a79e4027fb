#include "events/analysis/EvokedCount.h"

#include <algorithm>

#include "doc/DataDoc.h"
#include "platform/Host.h"

std::vector<int> CountEvokedEvents(const CDataDoc& doc, int responseChan, int baseChan, double searchMs, bool truncate)
{
    const int n = doc.GetNumEvents(responseChan), m = doc.GetNumEvents(baseChan);
    std::vector<int> counts(std::size_t(m), 0);
    if (n == 0) return counts;
    int r = 0;   // shared by all stimuli: it never moves back
    for (int k = 0; k < m; ++k) {
        const double t = doc.GetEventStartTime(baseChan, k);
        double end = t + searchMs;
        if (truncate && k + 1 < m) end = std::min(end, doc.GetEventStartTime(baseChan, k + 1));
        while (r < n && doc.GetEventStartTime(responseChan, r) <= t) ++r;
        int count = 0;
        for (; r < n && doc.GetEventStartTime(responseChan, r) <= end; ++r) ++count;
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
