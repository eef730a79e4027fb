#pragma once
// What the scope view keeps between paints of the same sweeps: the superimposed sweeps stepped into
// an image at the device's resolution (a redraw paints that image), and the range of values at every
// sample position (the hit test looks only where a point can be near). Each remembers what it was
// made from and is made anew when any of that changes.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

// How the sweeps of one trace reach the screen: its band's top, axis maximum and pixels per unit.
struct SSweepMapping {
    bool shown = false;
    int top = 0;
    float max = 0.0f, scale = 0.0f;
    bool operator==(const SSweepMapping&) const = default;
};

struct SSweepLayer {
    // Made from:
    unsigned generation = 0;
    QRect area;                // the plot's clip rectangle, device pixels
    QSize device;              // the paint device, pixels
    QPoint shift;              // plot to device
    int left = 0, width = 0;   // the plot's left edge and width (sample positions)
    std::vector<int> order;    // the sweeps in drawing order
    std::vector<SSweepMapping> mappings;
    std::vector<QRgb> colours;   // [drawing position x traces + trace]
    bool align = false;
    int alignSamples = 0;
    bool valid = false;
    // Made: the sweeps' pixels over a transparent device-sized image (its area part is used).
    QImage image;
};

struct SHitBounds {
    // Made from:
    unsigned generation = 0;
    bool align = false;
    int alignSamples = 0;
    std::vector<char> inLayers;   // per sweep
    bool valid = false;
    // Made: per sweep and trace the alignment shift; per trace and sample position the least and the
    // greatest shifted value (least > greatest: no value).
    std::vector<float> shift;   // [sweep x traces + trace]
    std::vector<std::vector<float>> lo, hi;
};
