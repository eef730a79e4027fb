#pragma once
// Time constants of the relaxations that follow events: the stretch of a trace from a set offset
// after each event's start (or end), averaged over a run of events or fitted one event after another,
// with start values estimated from the averaged stretch.
#include <functional>
#include <string>
#include <vector>

#include "fitting/ExpFit.h"

class CDataDoc;

extern const char* const kRelaxationTooFewEventsText;   // "Insufficient events: reducing number to average"

// The average of count stretches of p samples of trace, each from an event's start sample ("On time")
// or end sample plus the offset startRel (ms, 0 or negative), events first .. first + count - 1 of
// chan. A stretch that would begin before the first sample begins there and moves startRel to that
// event's time; samples past the trace's end read as NaN.
std::vector<float> AverageAfterEvents(CDataDoc& doc, int trace, int chan, int first, int count, bool offTime,
                                      double& startRel, int p);

// The start values from an averaged stretch w (w[0] at startRel ms from the event): start level at the
// event (or the mean of avgTime ms from it), end level at the end (or the mean of the last avgTime
// ms), the data S.D. from the averaged ends (unless fixSD), tau 0 from the 63 % crossing (84 % for the
// error function), and, unless fixRegion, the fit region tau0 / 3 to 2 tau0 within the stretch.
struct SRelaxationGuess {
    bool avgStart = false, avgEnd = false, fixRegion = false, fixSD = false;
    double avgTime = 1.0;
};
void GuessRelaxation(const std::vector<float>& w, double dt, double startRel, const SRelaxationGuess& g,
                     SExpParams& params, SExpFitSettings& s);

// One row of a scan: "%d\t%.3f\t..." as the table of its model, or "%d failed to converge; skipping."
std::string RelaxationHeader(int model);
std::string RelaxationRow(int id, const SExpParams& params, double rms, int iterations);
std::string RelaxationFailedRow(int id);

// Fits the stretch after each of the events ids first .. last (one-based ids), each from the previous
// result; stretch(id, w, startRel) fills the stretch of an event. Returns the table (header and a row
// per event). stop, polled between events, ends the scan.
std::string ScanRelaxations(int first, int last, SExpParams& params, const SExpFitSettings& s,
                            const std::function<void(int id, std::vector<float>& w, double& startRel)>& stretch,
                            double dt, const std::function<bool()>& stop = {});
