#pragma once
// Spike detection by peak-to-peak difference: a spike where the trace swings by more than a threshold
// within a duration window. The threshold is typed, or a whole multiple of the trace's median
// absolute deviation (median of |x - median|, over at most the first 2,000,000 samples). Each spike
// becomes an event from the earlier to the later of the window's two extremes (end exclusive); the
// search goes on a refractory period after it.
#include <string>

class CDataDoc;

struct cSpikePk2PkSettings {
    enum ESource : int { kUser = 0, kMAD = 1 };
    int m_DestChan = -1;
    int m_Trace = -1;
    std::string m_Label;         // "Label": the channel's description text
    std::string m_Description;   // "Description": the channel's name text
    int m_nMult = 6;             // 1 .. 100
    float m_fThreshold = 0.0f;   // trace units
    int m_nSource = kUser;
    float m_fDurationWindow = 1.0f;   // ms, 0.1 .. 100
    float m_fRefractory = 1.0f;       // ms, 1 .. 100
};

// The median absolute deviation of the trace (first 2,000,000 samples at most).
double TraceMAD(CDataDoc& doc, int trace);
// Runs the detection into the destination channel (emptied first, parent trace set, texts and
// history written, the document marked modified). -1 without a valid trace or channel, or after the
// locked channel's message (nothing changed); otherwise the number of spikes.
int DetectSpikesPk2Pk(CDataDoc& doc, const cSpikePk2PkSettings& s);
