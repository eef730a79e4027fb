#pragma once
// The film of the trace view scrolling through its recording: the settings of the "Make Video"
// dialog and the frames they give (where the window starts for each frame, how far the data is
// shifted in from the right, which stretch of the recording becomes the frame's sound).
#include <vector>

class CMakeVideoSettings {
public:
    float m_Duration = 2.0f;      // s of the recording to film (0.001 to 10000)
    int m_FrameRate = 30;         // frames per second (1 to 60)
    float m_ScrollStep = 33.0f;   // ms the display advances per frame (0.01 to 100000)
    float m_TapeSpeed = 1.0f;     // data seconds per second of film (0.001 to 1000)
    int m_Audio = 1;              // 0 none, 1 mono, 2 stereo
    int m_SampleDepth = 0;        // 0 "8 bit", 1 "16 bit"
    int m_Ch1 = 1;                // one-based traces of the sound (1 to 16)
    int m_Ch2 = 1;
    bool m_StartCleared = false;

    // The step the tape speed decides: factor x 1000 / frame rate (ms).
    double GetStep() const { return double(m_TapeSpeed) * 1000.0 / m_FrameRate; }
    // The dialog keeps step and factor consistent: after the frame rate or the factor changed,
    // the step follows; after the step changed, the factor follows.
    void StepFromFactor() { m_ScrollStep = float(GetStep()); }
    void FactorFromStep() { m_TapeSpeed = float(m_FrameRate * double(m_ScrollStep) / 1000.0); }
};

struct CVideoFrame {
    double startTime = 0.0;   // the window's start (ms)
    double leadTime = 0.0;    // negative while the data still scrolls in from the right, else 0
    bool silent = false;      // the frame carries silence (the first frame of a plain film)
    double soundStart = 0.0;  // ms: the stretch of the recording that becomes the frame's sound
};

// The frames of a film of span ms windows. A plain film has trunc(duration / step) frames starting
// at k x step, each sounding the data that entered at the right edge during the last step. A film
// that starts cleared first scrolls the window's data in from the right (lead time from -span up
// to 0), then goes on until the right edge reaches the duration.
std::vector<CVideoFrame> PlanVideoFrames(const CMakeVideoSettings& settings, double span);
