#pragma once
// The program's 20 cluster colours: cluster or template label L (from 0) is drawn in entry L mod 20
// by the cluster dialog, the trace clustering, the spike sorter and the event partition.
#include "platform/GdiTypes.h"

inline constexpr COLORREF ClusterColours[20] = {
    RGB(255, 0, 0),   RGB(0, 255, 255), RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 128, 0),
    RGB(128, 0, 128), RGB(128, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 128),   RGB(255, 255, 0),
    RGB(0, 128, 128), RGB(128, 128, 0), RGB(255, 128, 0), RGB(255, 0, 128), RGB(128, 255, 0),
    RGB(0, 255, 128), RGB(0, 128, 255), RGB(128, 0, 255), RGB(255, 92, 0),  RGB(0, 92, 255),
};

inline COLORREF ClusterColour(int label)
{
    return ClusterColours[((label % 20) + 20) % 20];
}
