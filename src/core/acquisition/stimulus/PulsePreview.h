#pragma once
// CPulsePreview: the drawing of one output channel's stimulus in a small preview strip. Each pixel
// column holds the screen y of the output at that column's time; the channel's DC level sits on a
// zero-volt line in the middle of the strip and each pulse is raised above it, kept 5 pixels inside
// the strip. The sequence editor draws the pulses as they are at the current repetition (ramps
// included) and keeps a hit region per pulse so that a click picks a pulse; the simple train draws
// the stored rectangles only.
#include <array>
#include <memory>
#include <vector>

class COutputPulse;

class CPulsePreview {
public:
    struct SPoint {
        int x = 0;
        int y = 0;
    };
    // A pulse's outline (left foot, top of the rise, end of the plateau, right foot) and its number
    // counted from 1.
    struct SRegion {
        std::array<SPoint, 4> m_Corners;
        int m_nPulse = 0;
        bool Contains(int x, int y) const;
    };

    // The strip: left, top, one column per pixel of width, bottom (exclusive), and the output's
    // largest voltage (the top of the band).
    void SetRect(int left, int top, int width, int bottom, float dacMax);

    // The editor's drawing: the pulses at repetition seqIndex, ramps included, with hit regions.
    void ComputeSequenced(const std::vector<std::unique_ptr<COutputPulse>>& pulses, float dcLevel,
                          double previewDuration, int seqIndex);
    // The train's drawing: the stored pulses as rectangles; drawing stops at the first pulse that
    // runs past the right edge.
    void ComputeSimple(const std::vector<std::unique_ptr<COutputPulse>>& pulses, float dcLevel, double previewDuration);
    // The number of the first pulse whose region holds (x, y); 0 when none does.
    int HitTest(int x, int y) const;
    // The column of time t (delay of a pulse) in the last computation's scale.
    int ColumnOf(float t, double previewDuration) const;

    int Left() const { return m_nLeft; }
    int Top() const { return m_nTop; }
    int Bottom() const { return m_nBottom; }
    int ZeroLine() const { return m_nZeroLine; }
    float PixelsPerVolt() const { return m_fPixelsPerVolt; }
    const std::vector<int>& Columns() const { return m_arColumns; }
    const std::vector<SRegion>& Regions() const { return m_Regions; }

private:
    void FillDC(float dcLevel);
    void Clamp();

    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nBottom = 0;
    int m_nZeroLine = 0;
    float m_fPixelsPerVolt = 0.0f;
    std::vector<int> m_arColumns;
    std::vector<SRegion> m_Regions;
};

class CAcqDoc;
// Every pulse of every output channel in use becomes a plain rectangle with the channel's first
// amplitude (what a switch of the stimulus kind leaves).
void MakePulsesPlain(CAcqDoc& doc);
