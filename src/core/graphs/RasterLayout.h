#pragma once
// The raster plot's layout rules: which trials carry a number label beside the y axis, which carry
// an axis tick, and how tall an event tick is.
#include <vector>

#include "platform/Archive.h"
#include "platform/GdiTypes.h"

// One event of a trial: the owner's identifier, its latency (ms, the x position) and tick colour.
struct RasterEvent {
    int id = 0;
    float latency = 0.0f;
    COLORREF colour = 0;
};

// The zero-based trials that the (at most 10) number labels show for n trials: labels read
// 1, 1 + step, 1 + 2 step, ... up to n, step = ceiling(n / 10).
std::vector<int> RasterLabelTrials(int n);

// Whether trial t gets an axis tick when there are n trials: every trial up to 50 trials, then
// every 4th, 10th, 20th, 100th or 500th as n grows past 50, 200, 500, 1000 and 5000.
bool RasterTickTrial(int t, int n);

// Height of the event ticks in a plot of plotHeight pixels with n trials: 80 % of a row, at least 2.
int RasterTickHeight(int plotHeight, int n);
