#pragma once
// The normalisation's block routine: the range choices in two passes over the block (the extremes,
// then the output), delta F/F0 with F0 from the block's samples, a moving percentile baseline or the
// lowest window. Data on which a division would be by (nearly) zero is refused with a message.
#include <valarray>

class CArchive;
class CDataTransform;
class CNormalizeSettings;

bool NormalizeTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CNormalizeSettings& s,
                             std::valarray<float> input, std::valarray<float>& output);
