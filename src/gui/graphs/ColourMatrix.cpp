/*
 * Paints a matrix as a grid of coloured cells with optional diagonal lines, and gives out its
 * values as numbers, text or a vector picture. DrawMatrix() serves both the screen and the
 * pictures, and the cell geometry, scale and colour levels come from shared matrix helpers. The
 * matrix is reached through a pointer that may be null, which every reader checks.
 */
#include "graphs/ColourMatrix.h"

#include <QMouseEvent>
#include <QPainter>

#include "graphs/ColourMatrixData.h"
#include "graphs/GraphExportFiles.h"
#include "graphs/GraphPaint.h"

CColourMatrix::CColourMatrix(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and GraphMousePos would
    // not follow a hovering pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

static QColor MatrixQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

void CColourMatrix::DrawMatrix(QPainter& dc, int w, int h)
{
    dc.fillRect(0, 0, w, h, Qt::white);
    if (!m_pMatrix || m_pMatrix->GetNumRows() == 0) {
        dc.setPen(QColor(255, 0, 0));
        dc.drawText(QRect(0, h / 2, w, h / 2), Qt::AlignHCenter | Qt::AlignTop, m_EmptyText);
        return;
    }
    const int rows = int(m_pMatrix->GetNumRows()), cols = int(m_pMatrix->GetNumCols());
    // Rows without columns leave just the white background, without the empty-matrix message.
    if (cols == 0) return;
    float upper = 0, lower = 0;
    // Resolved once per drawing so that all cells are coloured against the same limits.
    ResolveMatrixScale(*m_pMatrix, m_UpperLimit, m_LowerLimit, upper, lower);
    const float range = upper - lower;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int level = MatrixColourLevel(m_pMatrix->At(std::uint32_t(r), std::uint32_t(c)), lower, range);
            const CRect rc = MatrixCellRect(r, c, rows, cols, w, h);
            dc.fillRect(QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top),
                        MatrixQColor(LevelColour(level, m_bGreyScale, m_bReversed)));
        }
    // Drawn after the cells, which would otherwise cover the lines.
    for (const auto& [colour, offset] : m_Diagonals) {
        CPoint a, b;
        MatrixDiagonalLine(offset, rows, cols, w, h, a, b);
        dc.setPen(QPen(MatrixQColor(colour), 0));
        dc.drawLine(a.x, a.y, b.x, b.y);
    }
}

void CColourMatrix::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    DrawMatrix(dc, width(), height());
}

void CColourMatrix::mouseMoveEvent(QMouseEvent* e)
{
    emit GraphMousePos(this, CPoint(e->position().toPoint().x(), e->position().toPoint().y()));
    QWidget::mouseMoveEvent(e);
}

float CColourMatrix::GetValueAt(int x, int y) const
{
    // Uses the same width and height as paintEvent(), so a position is looked up in the layout on
    // screen.
    return m_pMatrix ? MatrixValueAt(*m_pMatrix, x, y, width(), height()) : 0.0f;
}

std::string CColourMatrix::GetDataAsText() const
{
    return m_pMatrix ? MatrixAsText(*m_pMatrix) : std::string();
}

bool CColourMatrix::CopyAsMetafile(const QString& path)
{
    const GraphPictureDraw draw = [this](QPainter& dc) { DrawMatrix(dc, width(), height()); };
    return path.isEmpty() ? CopyPictureToClipboard(this, draw) : WritePictureFile(this, draw, path);
}
