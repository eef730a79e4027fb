#pragma once
// COutputPulse: one trapezoidal stimulus pulse of an analogue output: a delay from the start of the
// stimulus, a rising ramp, a plateau and a falling ramp to an amplitude (V) added to the channel's DC
// level. Each of the five values has a step added once per acquisition; the end mode folds the
// repetition index into a cycle of m_nCycleCount acquisitions. Times are in the recording's time
// unit (ms or s); ToSamples turns them into sample indices at a given output rate.
//
// Stored as a 48-byte little-endian record: delay, rising ramp, falling ramp, plateau, amplitude,
// the five steps in the same order (f32 each), then cycle count and end mode (i32).
#include <memory>

class CArchive;

// The output range of the current board (V): a sequence never steps an amplitude beyond it.
extern float g_fDACOutMax;
extern float g_fDACOutMin;

enum EPulseSeqEnd : int {
    eSeqStick = 0,            // stay at the last step
    eSeqRecycle = 1,          // start the cycle again
    eSeqReverseStick = 2,     // step back to the start, then stay there
    eSeqReverseRecycle = 3,   // step back and forth
    eSeqResetStick = 4,       // back to the start after one cycle, and stay there
};

class COutputPulse {
public:
    static constexpr int kRecordBytes = 48;

    COutputPulse() = default;
    COutputPulse(float delay, float rampOn, float rampOff, float plateau, float amplitude)
        : m_fDelay(delay), m_fRampOn(rampOn), m_fRampOff(rampOff), m_fPlateau(plateau), m_fAmplitude(amplitude)
    {}
    // Copies the parameters, the sequence and the flag; the sample members are not copied (a copy
    // is converted again before ValueAt).
    COutputPulse(const COutputPulse& o);
    COutputPulse& operator=(const COutputPulse& o);

    // Computes the sample members at rate samples per time unit.
    void ToSamples(float rate);
    // The pulse's value (V) at output sample s counted from the start of the stimulus.
    float ValueAt(int s) const;
    // The step multiplier of repetition i under the end mode (0 when the cycle has no steps to take).
    int SequenceMultiplier(int i) const;
    // The pulse at repetition i: times stepped and kept >= 0, the amplitude kept in the output range.
    COutputPulse GetSequencePulse(int i) const;
    std::unique_ptr<COutputPulse> NewSequencePulse(int i) const
    {
        return std::make_unique<COutputPulse>(GetSequencePulse(i));
    }

    void Write(CArchive& ar) const;
    void Read(CArchive& ar);

    void SetDelayStep(float v) { m_fDelayStep = v, UpdateSequenced(); }
    void SetRampOnStep(float v) { m_fRampOnStep = v, UpdateSequenced(); }
    void SetPlateauStep(float v) { m_fPlateauStep = v, UpdateSequenced(); }
    void SetRampOffStep(float v) { m_fRampOffStep = v, UpdateSequenced(); }
    void SetAmplitudeStep(float v) { m_fAmplitudeStep = v, UpdateSequenced(); }
    float GetDelayStep() const { return m_fDelayStep; }
    float GetRampOnStep() const { return m_fRampOnStep; }
    float GetPlateauStep() const { return m_fPlateauStep; }
    float GetRampOffStep() const { return m_fRampOffStep; }
    float GetAmplitudeStep() const { return m_fAmplitudeStep; }
    void UpdateSequenced();
    bool IsSequenced() const { return m_bSequenced; }
    void ClearSequence();

    float m_fDelay = 0.0f;
    float m_fRampOn = 0.0f;
    float m_fRampOff = 0.0f;
    float m_fPlateau = 0.0f;
    float m_fAmplitude = 0.0f;
    int m_nCycleCount = 5;
    int m_nEndMode = eSeqStick;
    int m_nStartSample = 0;
    int m_nRampOnSamples = 0;
    int m_nRampOnEnd = 0;
    int m_nPlateauSamples = 0;
    int m_nPlateauEnd = 0;
    int m_nRampOffSamples = 0;
    int m_nEndSample = 0;
    float m_fRiseSlope = 0.0f;
    float m_fFallSlope = 0.0f;

private:
    float m_fDelayStep = 0.0f;
    float m_fRampOnStep = 0.0f;
    float m_fPlateauStep = 0.0f;
    float m_fRampOffStep = 0.0f;
    float m_fAmplitudeStep = 0.0f;
    bool m_bSequenced = false;
};
