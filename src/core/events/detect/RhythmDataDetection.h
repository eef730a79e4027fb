#pragma once
// Rhythm in data (CEventOscSettings): stretches of one trace in which the signal oscillates. A window
// slides along the analysis region; the rhythmicity index of each window is half the rise of its
// autocorrelation from the first trough to the following peak, and the lag of that peak its period.
// Windows whose index reaches the threshold and whose period is not shorter than the minimum are
// rhythmic; consecutive rhythmic windows form one event (detection type 14), whose value may hold the
// period of the rhythm in it. Each window may first be rectified, smoothed by a 4-pass moving average
// and reduced in rate.
//
// Settings-file block, after the analysis region: i32 version 3, f32 window, step, threshold, maximum
// lag (ms), i32 data trace, coefficient type, store period, f32 minimum period (ms), i32 reserved,
// i32 rectify, f32 smoothing half-window (ms), i32 rate reduction (version 2 on), f32 minimum
// amplitude and duration (version 3 on).
#include <string>
#include <utility>
#include <valarray>
#include <vector>

#include "events/detect/EventWndBaseSettings.h"

class CDataDoc;
class CEventChan;
class CSettingsRegistry;
class ISampleReader;

class CEventOscSettings : public CEventWndBaseSettings {
public:
    enum ECoeffType : int { kAutocovariance = 0, kDSP = 1 };

    CEventOscSettings();
    std::string GetRuntimeClassName() const override { return "CEventOsc"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;

    float m_fMaxLag = 10.0f;     // ms
    float m_fMinPeriod = 0.0f;   // ms
    float m_fWindow = 30.0f;     // ms
    float m_fStep = 10.0f;       // ms
    float m_fThresh = 0.5f;
    int m_nCoeffType = kAutocovariance;
    int m_bStorePeriod = 1;
    int m_bRectify = 0;
    float m_fSmoothHalf = 0.0f;   // ms
    int m_nReduce = 1;
    float m_fMinAmp = 0.0f;
    float m_fMinDur = 0.0f;   // ms
    const CDataDoc* m_pLogDoc = nullptr;
};

// Rectify, smooth (4 passes, half-window h samples) and keep every r-th sample, in that order.
void PreprocessOsc(std::valarray<double>& x, const CEventOscSettings& s, int h);

// The sample counts the settings give in doc.
struct cOscCounts {
    int window = 0, step = 1, minPeriod = 0, half = 0, lags = 0, reduce = 1;
};
cOscCounts OscCounts(const ISampleReader& doc, const CEventOscSettings& s);

// One window analysed: its preprocessed samples, coefficients (lag k + 1 at k), first trough and next
// peak (-1 when none), index and period (lags); ok false with message when the coefficients failed.
struct cOscWindow {
    std::valarray<double> samples;
    std::valarray<float> acf;
    int trough = -1, peak = -1;
    float index = 0.0f;
    int period = -1;
    bool ok = false;
    std::string message;
};
cOscWindow AnalyseOscWindow(ISampleReader& doc, const CEventOscSettings& s, const cOscCounts& c, int start, int count);

// Events from the rhythmic flags of the windows start + k x step (each window samples long): a run of
// rhythmic windows from its first window's start to its last window's end (a run still open at the
// end reaches end), then overlapping runs merged: runs k non-rhythmic windows apart merge when
// (k + 1) x step <= window.
void OscEventsFromWindows(const std::vector<char>& rhythmic, int start, int step, int window, int end, CEventChan& out);

// The detection of the event-operation runner: true when the destination was written. A window whose
// coefficients cannot be computed (constant data) is reported in the process-error text and counts as
// not rhythmic; a window too short for any coefficients ends the run with nothing written.
bool AnalyseOsc(CDataDoc& doc, CEventOscSettings& s);

void RegisterEventOscClasses(CSettingsRegistry& registry);
