#pragma once
// CHistCursorsCurves: the histogram with cursors that also draws curves over the bars, typically a
// fitted mixture density and its components. Curve values are in count units and follow the draw
// style as the bars do.
#include <valarray>
#include <vector>

#include "platform/GdiTypes.h"
#include "graphs/HistWithCursors.h"

struct cHistCurve {
    std::valarray<float> m_Y;
    std::valarray<float> m_X;
    COLORREF m_Colour = 0;
    int m_nPenStyle = 0;
    int m_nPenWidth = 1;
    bool m_bVisible = true;
};

class CHistCursorsCurves : public CHistWithCursors {
    Q_OBJECT
public:
    explicit CHistCursorsCurves(QWidget* parent = nullptr);

    // Curve indexes outside the list throw std::out_of_range.
    void AddCurve(const std::valarray<float>& x, const std::valarray<float>& y, COLORREF colour, int penStyle, int penWidth,
                  bool visible);
    void SetCurveData(int i, const std::valarray<float>& x, const std::valarray<float>& y);
    void ClearCurveData(int i);
    void SetCurveVisible(int i, bool visible);
    // Sets the curve's colour and repaints.
    void SetCurveColour(int i, COLORREF colour);
    const cHistCurve& GetCurve(int i) const { return m_Curves.at(std::size_t(i)); }
    float GetCurveY(int curve, int i) const;
    void RemoveAllCurves();
    int GetNumCurves() const { return int(m_Curves.size()); }

    void DrawGraph(QPainter& dc) override;

private:
    cHistCurve& Curve(int i);

    std::vector<cHistCurve> m_Curves;
};
