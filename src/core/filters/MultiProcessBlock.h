#pragma once
// The de-mean, rectify and smooth transform's block routine, and its first stage as a streaming
// filter (x - datum, then rectified).
#include <valarray>

#include "transforms/StreamFilter.h"

class CArchive;
class CDataTransform;
class CMultiProcessSettings;

class CDatumRectifyFilter final : public CStreamFilterOf<CDatumRectifyFilter> {
public:
    // rectify: 0 none, 1 full wave, 2 half wave.
    CDatumRectifyFilter(float datum, int rectify) : m_Datum(datum), m_Rectify(rectify) {}
    void Reset() override {}
    void Process(const float* x, std::size_t count, CFilterSink& out) override;
    void Finish(CFilterSink&) override {}

private:
    float m_Datum;
    int m_Rectify;
};

bool MultiProcessTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CMultiProcessSettings& s,
                                std::valarray<float> input, std::valarray<float>& output);
