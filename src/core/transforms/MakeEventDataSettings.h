#pragma once
// CMakeEventDataSettings: Transform > Make events into data ("CMakeEventData", batch name "Make
// events into data"): one trace added after the others, 1 inside the events of a channel and 0
// elsewhere. Settings-file level after the transform level: int32 1, the channel (0-based).
#include "transforms/TransformSettings.h"

class CMakeEventDataSettings : public CTransformSettings {
public:
    CMakeEventDataSettings() { m_BatchName = "Make events into data"; }

    std::string GetRuntimeClassName() const override { return "CMakeEventData"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;
    // "a".."z" for the first 26 channels, else the one-based number.
    static std::string ChannelName(int channel);

    int m_Channel = 0;
};
