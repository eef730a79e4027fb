#pragma once
// CMultiProcessSettings: de-mean, rectify and smooth ("CMultiProcess", batch name "De-mean or median
// rectify smooth"): subtract the mean or median of a region (the whole block, the visible window,
// user times or an event), rectify about 0 (full or half wave), then a centred moving average
// (the window base's half-window time and iterations), always in this order. Settings-file level
// after the window level: int32 2, int32 de-mean, int32 smooth, int32 rectify, int32 datum kind,
// int32 rectify type, int32 datum source, f64 user start, f64 user end, int32 event channel, int32
// event id.
#include "transforms/TransformTraceWindowSettings.h"

class CDataDoc;

class CMultiProcessSettings : public CTransformTraceWindowSettings {
public:
    enum ESource { kWholeFile = 0, kVisibleScreen = 1, kUserTime = 2, kEvent = 3 };

    CMultiProcessSettings();

    std::string GetRuntimeClassName() const override { return "CMultiProcess"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    void AppendParamText() override;
    bool IsKindOf(std::string_view dialogClass) const override;

    // The datum region in samples of doc by the source (start, length; -1: the whole block). False,
    // with its message, when the region cannot be had.
    bool ComputeDatumWindow(const CDataDoc& doc);

    int m_DeMean = 0;
    int m_Smooth = 0;
    int m_Rectify = 0;
    int m_DatumKind = 0;     // 0 mean, 1 median
    int m_RectifyType = 0;   // 0 full wave, 1 half wave
    int m_DatumSource = kWholeFile;
    int m_DatumStart = 0;
    int m_DatumLength = -1;
    int m_EventChan = -1;
    int m_EventId = -1;
    double m_UserStart = 0.0;   // ms
    double m_UserEnd = 100.0;   // ms
};
