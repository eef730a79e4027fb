#pragma once
// Shared by the filter tests. The signal they compare against scipy and numpy:
// x[i] = sin(2 pi i / 16) + (i >= 20) + 0.3 ((7 i mod 5) - 2) / 2 as float32, 40 samples (a sine,
// a step and a repeating ripple).
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <valarray>

#include "doc/DataDoc.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "transforms/DataTransform.h"
#include "transforms/TransformTraceSettings.h"

inline const std::vector<float> kFilterSignal = {
    -0.3f,       0.3826834f, 1.007107f,    0.7738795f,  1.15f,      0.6238796f,     0.7071068f, 0.6826834f,
    -0.15f,      -0.2326834f, -1.007107f,  -0.9238795f, -0.7f,      -1.073879f,     -0.5571068f, -0.6826834f,
    -2.449294e-16f, 0.6826834f, 0.5571068f, 1.073879f,  1.7f,       1.92388f,       2.007107f,  1.232683f,
    1.15f,       0.3173166f, 0.2928932f,   0.3761205f,  -0.15f,     0.2261205f,     -0.007106781f, 0.6173165f,
    1.3f,        1.232683f,  1.857107f,    1.62388f,    2.0f,       2.22388f,       1.557107f,  1.532683f};

// The f32 values a streamed block wrote into file.
inline std::vector<float> FloatsOf(const CMemFile& file)
{
    std::vector<float> v(file.Data().size() / sizeof(float));
    if (!v.empty()) std::memcpy(v.data(), file.Data().data(), v.size() * sizeof(float));
    return v;
}

// The first n samples of trace 0 filtered in memory (returned) and streamed (into *streamed).
inline std::vector<float> RunBoth(CDataDoc& doc, int n, CTransformTraceSettings& s, std::vector<float>* streamed)
{
    CDataTransform tr(doc);
    std::valarray<float> in, out;
    tr.SetReadPosition(0);
    tr.ReadTraceSamples(in, 0, n);
    tr.SetReadPosition(0);
    EXPECT_TRUE(tr.RunTraceFilter(nullptr, 0, n, s, in, out));
    CMemFile file;
    CArchive ar(file, CArchive::store);
    tr.SetReadPosition(0);
    std::valarray<float> none, unused;
    EXPECT_TRUE(tr.RunTraceFilter(&ar, 0, n, s, none, unused));
    EXPECT_EQ(tr.GetDoc().GetReadPosition(), n);
    ar.Close();
    *streamed = FloatsOf(file);
    return std::vector<float>(std::begin(out), std::end(out));
}
