/*
 * Puts a block of samples through the configured offset, scale and rectify steps, from input to
 * output in memory or, given an archive, from the transform's samples straight to the archive.
 */
#include "filters/UnitaryTransformBlock.h"

#include <algorithm>
#include <vector>

#include "filters/UnitaryTransformSettings.h"
#include "platform/Archive.h"
#include "transforms/DataTransform.h"

bool UnitaryTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CUnitaryTransformSettings& s,
                           std::valarray<float> input, std::valarray<float>& output)
{
    std::array<int, 3> steps{};
    // Built before any sample is read or written, so a refused order list leaves output and
    // archive untouched.
    if (!s.BuildStepList(steps)) return false;
    if (!ar) {
        output.resize(input.size());
        for (std::size_t i = 0; i < input.size(); ++i) output[i] = s.Apply(input[i], steps);
        return true;
    }
    // Streamed: the samples in pieces, each written as it is done.
    std::vector<float> piece(std::size_t(std::min(n, 16384)));
    // n = 40000 goes out as pieces of 16384, 16384 and 7232 samples.
    for (int done = 0; done < n;) {
        const int count = std::min(n - done, int(piece.size()));
        for (int k = 0; k < count; ++k) piece[std::size_t(k)] = s.Apply(t.GetSample(trace), steps);
        ar->Write(piece.data(), std::size_t(count) * sizeof(float));
        done += count;
    }
    return true;
}
