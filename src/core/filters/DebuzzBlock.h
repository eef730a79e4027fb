#pragma once
// De-buzz: periodic interference of a known period P removed from one trace by template
// subtraction. Each run is cut into cycles counted from its start (cycle k covers L samples from
// s(k) = TimeToSample(k P)); the average of N cycles is subtracted from every cycle and its mean
// added back, the template sliding along so that each cycle is corrected with the cycles around
// it. With the limit levels on, cycles whose peak-to-peak range exceeds their distance stay out of
// the average (they are still corrected).
#include <functional>
#include <valarray>
#include <vector>

class CArchive;
class CDataDoc;
class CDataTransform;
class CDebuzzSettings;

// L: trunc(P / dt), plus one when fmod(P, dt) exceeds the double epsilon (a cycle can then overlap
// the next by one sample; the later cycle's value stands).
int DebuzzCycleLength(double period, double interval);

// The shared engine of both block routines. fetch(start, count, out) delivers the run's samples
// start .. start + count - 1; write(out, count) takes the corrected samples in order. Returns the
// number of cycles the first template holds (0: nothing could be averaged, the run is copied).
// With requireAll, fewer than N cycles give -1 and nothing is written.
int DebuzzRun(int n, double interval, const CDebuzzSettings& s, bool requireAll,
              const std::function<void(int, int, float*)>& fetch, const std::function<void(const float*, int)>& write,
              const std::function<void(int)>& poll = {});

bool DebuzzTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CDebuzzSettings& s,
                          std::valarray<float> input, std::valarray<float>& output);
// In memory: fewer than N cycles are reported and the run corrected with those found.
bool DebuzzMemoryBlock(CDataTransform& t, int trace, int n, CDebuzzSettings& s, const std::valarray<float>& input,
                       std::valarray<float>& output);
// Streamed from the document's read position into ar: fewer than N cycles stop the run.
bool DebuzzStreamBlock(CDataTransform& t, int trace, CArchive& ar, int n, CDebuzzSettings& s);

// The superimposed cycles the de-buzz dialog draws: up to 4N sweeps of L samples read from times
// i P of the trace (ignoring runs), each shifted so that its first value equals the trace's first
// sample; with limits, a sweep going above upper or below lower is rejected. average is the mean
// of the accepted sweeps, shifted the same way (empty when none was accepted).
struct SDebuzzSweeps {
    int length = 0;                          // L
    float first = 0.0f;                      // the trace's first sample
    std::vector<std::vector<float>> sweeps;  // shifted
    std::vector<char> accepted;
    std::vector<float> average;
    int numAccepted = 0;
};
SDebuzzSweeps CollectDebuzzSweeps(CDataDoc& doc, int trace, const CDebuzzSettings& s, bool useLimits, float upper,
                                  float lower);
