#pragma once
// The numbers behind the wavelet classification of events: a fixed-length stretch of the parent
// trace cut at every event of a channel, its discrete wavelet transform (pyramid order: the two
// smooth coefficients, then the detail levels from the coarsest to the finest), the ranking of the
// coefficients by how far their distribution across the events departs from a normal one, and the
// text export of the coefficients.
#include <string>
#include <vector>

class CDataDoc;

// Rows of n values, one per event of chan: n samples of trace from the event's start + offset
// (clamped to sample 0; NaN past the end of the data, 0 in gaps), each transformed forward with
// wavelet type (n a power of two; rows of fewer than 4 values stay as read).
std::vector<float> EventDWTRows(CDataDoc& doc, int chan, int trace, int offset, int n, int type);
// The bins (1-based) in order of decreasing trimmed K-S score of their column (least normal first;
// equal scores: the higher bin first).
std::vector<int> RankDWTBins(const std::vector<float>& rows, int n);
// The smallest power of two at least length, and at least 2.
int DWTBinCountFor(int length);
// The exponent p of n = 2^p (n a power of two).
int DWTBinExponent(int n);
// The label of coefficient j of an n = 2^p transform: "r-(p-1),0", "r-(p-1),1", then "dL,k".
std::string DWTCoefficientLabel(int j, int n);
// The text export of all rows: a table (one line per event) or one long column.
std::string FormatEventDWTText(const std::vector<float>& rows, int n, bool table, int chanNumber,
                               const std::string& title);
