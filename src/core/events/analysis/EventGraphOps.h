#pragma once
// What the 2-D scatter graph of event measures does to the events behind its selected points, and
// its trend line. Point i of the graph is the i-th channel-1 event of the analysis region
// (CEventBlock::GetEvIdx1); selections are lists of point indices. Each edit returns its history
// line, or an empty text when nothing was changed (a locked channel refuses and says so itself).
#include <string>
#include <vector>

class CDataDoc;
class CEventBlock;

// The events of the selected points are deleted from channel chan.
std::string DeleteGraphEvents(CDataDoc& doc, int chan, const CEventBlock& block, const std::vector<int>& points,
                              int historyCount);
// Channel chan keeps only the events of the selected points (those outside the region go too).
std::string CropGraphEvents(CDataDoc& doc, int chan, const CEventBlock& block, const std::vector<int>& points);
// Tag 1 and an empty label for each selected point's event.
std::string TagGraphEvents(CDataDoc& doc, int chan, const CEventBlock& block, const std::vector<int>& points);
// The selected events copied to target: an empty target first takes chan's parameters; into one
// that holds events they are merged, overlapping events fusing. target == chan is refused by the
// caller.
std::string CopyGraphEventsTo(CDataDoc& doc, int chan, const CEventBlock& block, const std::vector<int>& points,
                              int target);
std::string ColourGraphEvents(CDataDoc& doc, int chan, const CEventBlock& block, const std::vector<int>& points,
                              unsigned colour);
// Every event of the whole channel of colour from takes colour to; count receives their number.
std::string SwapGraphEventColour(CDataDoc& doc, int chan, unsigned from, unsigned to, int& count);

// ---- Trend line ----
struct SEventTrendlineInput {
    int operation = 0;    // 0 robust polynomial, 1 robust smoothing (LOWESS)
    int degree = 2;       // 0 to 6
    int halfWindow = 3;   // smoothing window 2 h + 1 points
    int rounds = 3;       // robustness iterations
    double threshold = 6.0;
    bool onlyVisible = false;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;   // the graph's axes, for onlyVisible
    bool xInOrder = false;                                   // x already ascending (ID, times)
};
struct SEventTrendline {
    std::vector<double> coefficients;   // polynomial, constant first
    std::vector<double> x, smooth;      // smoothing: the fitted points in x order
    int fitted = 0;                     // points that were fitted
    bool tooFewForWindow = false;       // smoothing refused: n <= 2 h + 1
};
// NaN points are left out, and with onlyVisible those outside the axes.
SEventTrendline FitEventTrendline(const std::vector<float>& x, const std::vector<float>& y,
                                  const SEventTrendlineInput& in);
// "Copy text" of a fit over the owner's points; empty when there is no fit of that kind.
std::string EventTrendlineText(const SEventTrendline& fit, int operation, const std::vector<float>& x,
                               const std::vector<float>& y, bool fitOnly);
