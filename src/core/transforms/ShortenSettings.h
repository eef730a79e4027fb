#pragma once
// CShortenSettings: extract sub-files ("CShorten", batch name "Extract sub-files"): time windows of a
// document written as native files: a typed start and length, the visible screen, the stretch
// between the first two vertical cursors, one file per event of a channel (or per stretch between
// event starts), or one gap-free file of the data within the events. Settings-file level after the
// transform level: int32 3, f32 start time, f32 length, int32 timing source, int32 append label,
// int32 contiguous. The channel and the view's windows are not stored.
#include "transforms/TransformSettings.h"

class CShortenSettings : public CTransformSettings {
public:
    enum ETiming { kUser = 0, kScreen = 1, kCursors = 2, kSeparateFiles = 3, kSingleFile = 4 };

    CShortenSettings() { m_BatchName = "Extract sub-files"; }

    std::string GetRuntimeClassName() const override { return "CShorten"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;

    float m_StartTime = 0.0f;     // ms
    float m_Length = 100.0f;      // ms
    int m_TimingSource = kUser;
    int m_AppendLabel = 0;
    int m_Channel = 0;            // 0-based
    float m_ScreenStart = 0.0f, m_ScreenLength = 0.0f;
    float m_CursorStart = -1.0f, m_CursorLength = 0.0f;
    int m_Contiguous = 0;
};
