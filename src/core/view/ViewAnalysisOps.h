#pragma once
// Operations the trace view carries out for analysis windows: the interval prediction of the
// interval predictor, the baseline alignment of the axes, and the cell layout of the matrix view.
#include <string>
#include <vector>

class CDataDoc;

// The periodic train fitted to the events of srcChan between two times (ms, either order): the
// events whose start sample lies after the earlier time's sample and whose end lies before the
// later's. Adds 2n events of the mean duration at the mean start-to-start interval, from the phase
// whose summed signed error is smallest, to destChan (its parent trace cleared) and returns the
// timing table. A refusal returns an empty table and its message in error; nothing changes then.
std::string PredictEventIntervals(CDataDoc& doc, int srcChan, int destChan, double timeA, double timeB,
                                  std::string& error);

// An axis' limits.
struct SAxisLimits {
    double min = 0.0;
    double max = 0.0;
};

// Baseline alignment of the display: master (one-based), the listed traces (zero-based), each
// trace's axis position, each trace's value at the cursor, and the limits of each axis position.
// Every listed trace's axis is moved (span kept) so that its value sits at the height the master's
// value has on its own axis. Returns the refusal message (limits unchanged), or "" when done.
std::string AlignTraceBaselines(int master, const std::vector<int>& listed, const std::vector<int>& traceAxis,
                                const std::vector<double>& values, std::vector<SAxisLimits>& limits);

// The matrix view's cells: rows x cols cells filled by rows (byColumns false) or by columns, skip
// cells left empty first, the three corners other than the top left left empty when blankCorners is
// set (each corner met is passed), then trace 0, 1, ... until the grid is full; -1 marks an empty
// cell.
std::vector<int> MatrixViewCells(int rows, int cols, bool byColumns, int skip, bool blankCorners, int numTraces);
// The rows and columns the layout dialog starts with: the stored ones, or ceil(sqrt(traces)) each
// when both stored are 1.
int MatrixViewStartSide(int storedRows, int storedCols, int numTraces, bool rows);
