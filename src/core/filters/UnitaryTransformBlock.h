#pragma once
// The unitary transform's block routine: offset, scale and rectify sample by sample in the order the
// settings give.
#include <valarray>

class CArchive;
class CDataTransform;
class CUnitaryTransformSettings;

bool UnitaryTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CUnitaryTransformSettings& s,
                           std::valarray<float> input, std::valarray<float>& output);
