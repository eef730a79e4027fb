#pragma once
// CGraphPolyline: a polyline in one pen for the graphs' content. Runs of points go to the painter
// as one polyline, points repeating the previous pixel are dropped (they change nothing), and a
// segment reaching far outside the plot is clipped before it reaches the painter. Given a line
// raster, lines of a pen that fits it are drawn there instead (the same pixels, far quicker).
#include <QPainter>
#include <QPen>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "graphs/GraphPaint.h"
#include "graphs/LineRaster.h"
#include "platform/Geometry.h"

// Coordinates within this distance of the plot go to the painter as they are.
inline constexpr int kGraphNear = 32768;

// A polyline in one pen, flushed when the pen changes or a segment needs clipping.
class CGraphPolyline {
public:
    CGraphPolyline(QPainter& dc, const CRect& clip, int margin, CLineRaster* raster = nullptr)
        : m_dc(dc), m_Clip(clip), m_nMargin(margin), m_pRaster(raster && raster->Active() ? raster : nullptr)
    {
        m_Points.reserve(4096);
    }
    ~CGraphPolyline() { Flush(); }

    void SetPen(const QPen& pen)
    {
        if (m_bHasPen && pen == m_Pen) return;
        Flush();
        m_Pen = pen;
        m_bHasPen = true;
        m_bRaster = m_pRaster && CLineRaster::PenFits(pen);
        if (m_bRaster) {
            m_pRaster->SetColour(pen.color().rgb());
        } else {
            if (m_pRaster) m_pRaster->Flush();   // what the raster holds lies under what follows
            m_dc.setPen(pen);
        }
    }
    void MoveTo(int x, int y)
    {
        Flush();
        m_X = x;
        m_Y = y;
    }
    void LineTo(int x, int y)
    {
        if (x == m_X && y == m_Y) return;
        if (Near(m_X, m_Y) && Near(x, y)) {
            if (m_Points.empty()) m_Points.push_back(QPoint(m_X, m_Y));
            m_Points.push_back(QPoint(x, y));
            if (m_Points.size() >= 4096) {
                Flush();
                m_Points.push_back(QPoint(x, y));
            }
        } else {
            Flush();
            double ax = m_X, ay = m_Y, bx = x, by = y;
            if (ClipGraphSegment(ax, ay, bx, by, m_Clip, m_nMargin)) {
                const QPointF a(std::round(ax), std::round(ay)), b(std::round(bx), std::round(by));
                if (m_bRaster)
                    m_pRaster->Line(a, b);
                else
                    m_dc.drawLine(a, b);
            }
        }
        m_X = x;
        m_Y = y;
    }
    void Flush()
    {
        if (m_Points.size() >= 2) {
            if (m_bRaster)
                m_pRaster->Polyline(m_Points.data(), int(m_Points.size()));
            else
                m_dc.drawPolyline(m_Points.data(), int(m_Points.size()));
        }
        m_Points.clear();
    }

private:
    bool Near(int x, int y) const
    {
        return std::abs(x - m_Clip.left) < kGraphNear && std::abs(y - m_Clip.top) < kGraphNear;
    }

    QPainter& m_dc;
    CRect m_Clip;
    int m_nMargin;
    QPen m_Pen;
    bool m_bHasPen = false;
    CLineRaster* m_pRaster = nullptr;
    bool m_bRaster = false;   // the current pen's lines go to the raster
    std::vector<QPoint> m_Points;
    int m_X = 0, m_Y = 0;
};

