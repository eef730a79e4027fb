#include "app/ProgramColourMap.h"

CProgramColourMap MakeDefaultProgramColourMap()
{
    CProgramColourMap map{};
    for (int i = 0; i < kProgramColourMapSize; ++i) {
        int r = 0, g = 0, b = 0;
        if (i <= 48) {            // blue to cyan
            g = int(float(i) * 5.3f);
            b = 255;
        } else if (i <= 96) {     // cyan to green
            g = 254;
            b = int(255.0f - float(i - 48) * 5.3f);
        } else if (i <= 143) {    // green to yellow
            r = int(float(i - 96) * 5.3f);
            g = 254;
        } else if (i <= 240) {    // yellow to red
            r = 255;
            g = int(float(240 - i) * 2.64f);
        } else {                  // red to dark red
            r = 255 - 8 * (i - 240);
        }
        map[std::size_t(i)] = RGB(r, g, b);
    }
    return map;
}

CProgramColourMap ProgramColourMap = MakeDefaultProgramColourMap();
