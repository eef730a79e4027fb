#pragma once
// CSetValueWithinEventsSettings: Transform > Set data value in events ("CSetValueWithinEvents",
// batch name "Set data value in events"). Inside the events of the listed channels (overlapping
// events joined) the samples of each listed trace become a straight line between the event's first
// and last samples, their average, a constant, the sample plus an offset, an expression's value, the
// sample plus an external waveform, the waveform itself, or the sample minus the average event
// waveform of a source trace. Samples outside the events keep their values.
//
// Settings-file level after the single-trace level: int32 4, f32 constant, int32 mode, f32 offset,
// string expression, int32 event channel (0-based), u32 waveform count, f32 each, string channel
// list text (version 2), int32 source trace and int32 compensation (3), int32 use limits, f32 upper,
// f32 lower (4). The rolling count is not stored.
#include <string>
#include <vector>

#include "transforms/TransformTraceSettings.h"

class CSetValueWithinEventsSettings : public CTransformTraceSettings {
public:
    enum EMode {
        kInterpolate = 0, kAverage, kConstant, kOffset, kExpression, kAddWaveform, kReplaceWaveform, kSubtractAverage
    };

    CSetValueWithinEventsSettings();

    std::string GetRuntimeClassName() const override { return "CSetValueWithinEvents"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    void AppendParamText() override;
    bool IsKindOf(std::string_view dialogClass) const override;

    // The channel list as its edit shows it ("a b ").
    std::string GetChanListText() const;
    // True when the limits are off, or when values' smallest is at least the lower limit and its
    // largest at most the upper one.
    bool IsWithinLimits(const float* values, int count) const;

    float m_Constant = 0.0f;
    int m_Mode = kInterpolate;
    float m_Offset = 0.0f;
    std::string m_Expression = "0";
    int m_UseLimits = 0;
    float m_UpperLimit = 0.0f;
    float m_LowerLimit = 0.0f;
    int m_Compensate = 1;
    int m_EventChan = 0;                 // builds the template of the subtract mode
    std::vector<int> m_ChanList{0};      // the channels whose events are processed
    int m_SourceTrace = 0;               // the subtract mode's template trace (0-based)
    std::vector<float> m_Waveform;       // the external waveform of the add and replace modes
    int m_RollingCount = 0;              // > 0: the template is a rolling average of this many events

private:
    std::string ModeText(bool forDescription) const;
};

// The external waveform of a text file: one sample per line (blank lines skipped, a line that is no
// number gives 0), read with the program's decimal separator. With "," as separator and a "." in a
// line, asks once whether "." is the separator; No empties the waveform and gives false. False, with
// a message, when the file cannot be read.
bool ParseExternalWaveform(const std::string& text, std::vector<float>& out);
bool ReadExternalWaveformFile(const std::string& path, std::vector<float>& out);
