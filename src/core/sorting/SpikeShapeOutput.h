#pragma once
// What the spike-shape analysis gives back: the measures of every spike as events in output
// channels, the tab-separated table of every spike's measures, and the text of the spike display's
// data.
#include <string>

class CDataDoc;
class CSpikeShapeAnalysis;

// The curves shown besides the spike (the graph data text has a column for each).
struct SSpikeShapeShow {
    bool raw = false, d1 = false, d2 = false, d3 = false;
};

// Every ticked measure's output channel differs from the source channel and from every other
// ticked measure's ("Half ht" and "10-90 rise" count even while "Threshold" is off).
bool SpikeShapeOutputChannelsDiffer(const CSpikeShapeAnalysis& a);
// Measures every spike and adds one event per ticked measure to its output channel; then the
// channels' parent traces and descriptions. Leaves the analysis on the last spike; returns the
// number of events written.
int WriteSpikeShapeEvents(CSpikeShapeAnalysis& a, CDataDoc& doc);
// The results table (average mode: one row of the average). Empty when the average fails.
std::string SpikeShapeResultsTable(CSpikeShapeAnalysis& a);
// "t (ms)\tspike\t..." with one row per spike sample; empty without a spike.
std::string SpikeShapeGraphDataText(const CSpikeShapeAnalysis& a, const SSpikeShapeShow& show);
