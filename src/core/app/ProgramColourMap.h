#pragma once
// ProgramColourMap: the program-wide colour map, 256 colours (0x00BBGGRR) in program data, edited by
// the colour-map dialog. Wavemark events take entry 20 x unit code; the scope views take their
// sequence colours from it. It lives for one run and is never stored.
//
// At start it runs in five linear segments: from blue (entry 0) the green component rises to 0xFE
// at entry 48 (cyan); the blue component falls to 0 at entry 96 (green); the red component rises to
// 0xF9 at entry 143 (yellow); the green component falls from 0xFD at entry 144 to 0 at entry 240
// (red); the red component falls in steps of 8 to 0x87 at entry 255 (dark red).
#include <array>

#include "platform/GdiTypes.h"

constexpr int kProgramColourMapSize = 256;
using CProgramColourMap = std::array<COLORREF, kProgramColourMapSize>;

extern CProgramColourMap ProgramColourMap;

// The map as it is at start.
CProgramColourMap MakeDefaultProgramColourMap();
