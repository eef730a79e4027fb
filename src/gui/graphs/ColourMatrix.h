#pragma once
// CColourMatrix: a plain child window that paints a matrix of binned values as a grid of coloured
// cells (row 0 at the bottom), with optional lines parallel to its main diagonal. It draws no axes
// or key; its owner draws those and reads the value under the mouse.
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "numerics/SharedMatrix.h"
#include "platform/GdiTypes.h"
#include "platform/Geometry.h"

class QPainter;

class CColourMatrix : public QWidget {
    Q_OBJECT
public:
    explicit CColourMatrix(QWidget* parent = nullptr);

    // The matrix stays the caller's; it may point the window at another at any time.
    void SetMatrix(const CSharedFloatMatrix* matrix) { m_pMatrix = matrix; update(); }
    void AddDiagonal(int offset, COLORREF colour) { m_Diagonals.emplace_back(colour, offset); update(); }
    void ClearDiagonals() { m_Diagonals.clear(); update(); }
    // Colour scale from the matrix's own minimum to its maximum, or fixed limits.
    void SetAutoScale() { SetScaleLimits(0.0f, 0.0f); }
    void SetScaleLimits(float max, float min) { m_UpperLimit = max; m_LowerLimit = min; update(); }
    // The text shown while the matrix has no rows.
    void SetMessage(const QString& text) { m_EmptyText = text; update(); }
    float GetValueAt(int x, int y) const;
    std::string GetDataAsText() const;
    // The picture into a file (an enhanced metafile; SVG when the name ends ".svg"), or to the
    // clipboard with an empty path.
    bool CopyAsMetafile(const QString& path);
    virtual void DrawMatrix(QPainter& dc, int w, int h);

    bool m_bReversed = false;
    bool m_bGreyScale = false;
    QString m_EmptyText;
    float m_UpperLimit = 0.0f;   // both 0: automatic
    float m_LowerLimit = 0.0f;

signals:
    void GraphMousePos(CColourMatrix* window, CPoint p);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    const CSharedFloatMatrix* m_pMatrix = nullptr;
    std::vector<std::pair<COLORREF, int>> m_Diagonals;
};
