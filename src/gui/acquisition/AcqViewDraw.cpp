// CAcqView: the live drawing. Blocks are drawn straight into images the size of the data area,
// without the document, its cache or the display envelope: sweeps restart at the left edge (sweep
// modes 0 and 1), or the image scrolls left by each block (mode 2) and is laid over a grid image.
// Every pixel column shows the vertical extent of the samples that fall on it, joined to the
// previous column, so the trace stays faithful at any density. The paint copies the images over
// the picture of the trace view; traces are black on white, combined with what lies under them by a
// bitwise AND (black traces over the grid).
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqView.h"
#include "numerics/Rounding.h"
#include "view/TimeWindow.h"
#include "view/VertAxis.h"

namespace {

// Pixels between an axis window's edge and the rows of its limits.
constexpr int kLiveMargin = 10;

QImage WhiteImage(int w, int h)
{
    QImage image(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

}   // namespace

void CAcqView::ComputePixelsPerFrame()
{
    const double dt = m_AcqDoc.GetSampleInterval();
    m_nScreenFrames = dt > 0.0 ? numerics::RoundToInt(double(kTimeDivisions) * GetTimePerDiv() / dt) + 1 : 2;
    m_nScreenFrames = std::max(2, m_nScreenFrames);
    m_dPixelsPerFrame = double(GetDrawArea().Width()) / double(m_nScreenFrames - 1);
}

void CAcqView::ComputeChannelScales()
{
    const int n = std::min(m_AcqDoc.GetNumTraces(), kChans);
    for (int ch = 0; ch < n; ++ch) {
        const int p = GetTraceAxis(ch);
        CVertAxis* axis = GetAxis(p);
        if (!axis) continue;
        m_AcqDoc.SetTraceMax(ch, axis->m_Max);
        m_AcqDoc.SetTraceMin(ch, axis->m_Min);
        const CRect r = GetAxisRect(p);
        const std::size_t c = std::size_t(ch);
        m_nAxisTop[c] = r.top + kLiveMargin;
        m_dAxisMax[c] = axis->m_Max;
        const double range = axis->m_Max - axis->m_Min;
        m_dPixelsPerUnit[c] = range != 0.0 ? double(r.Height() - 2 * kLiveMargin) / range : 0.0;
    }
}

int CAcqView::SampleToY(const std::uint8_t* block, int ch, int frame) const
{
    const std::size_t c = std::size_t(ch);
    const float v = GetSampleValue(block, ch, frame);
    return numerics::RoundToInt((m_dAxisMax[c] - double(v)) * m_dPixelsPerUnit[c]) + m_nAxisTop[c];
}

void CAcqView::DrawSweepBlock(const std::uint8_t* block, int n)
{
    const CRect& area = GetDrawArea();
    const int width = area.Width(), top = area.top;
    if (m_bmpImage.size() != QSize(std::max(1, width), std::max(1, area.Height())))
        m_bmpImage = WhiteImage(width, area.Height());
    const auto addCounts = [&] {
        m_nFramesShown += std::uint64_t(n);
        m_nFramesSinceStart += std::uint64_t(n);
        m_nFramesDrawn += std::uint64_t(n);
        UpdateTimeDone();
        update();
    };
    if (m_nSweepFrame == 0) {
        // A new sweep: the data area is erased; after the first sweep the window moves on.
        m_bmpImage.fill(Qt::white);
        if (m_nFramesSinceStart > 0) {
            const double start = double(m_nFramesShown) * m_AcqDoc.GetSampleInterval();
            SetLiveTimeWindow(start, start + kTimeDivisions * GetTimePerDiv());
        }
        if (n < 2) {
            addCounts();
            return;
        }
    }
    QPainter dc(&m_bmpImage);
    dc.setPen(QPen(Qt::black, 0));
    const double ppf = m_dPixelsPerFrame;
    const int channels = std::min(m_AcqDoc.GetNumTraces(), kChans);
    bool wrapped = false;
    int x = 0;
    std::uint64_t f = 0;
    for (int ch = 0; ch < channels; ++ch) {
        f = m_nSweepFrame;
        int k = 0;
        QPoint pen;
        if (f > 0) {
            x = m_nSweepX;
            pen = QPoint(x, m_nLastY[std::size_t(ch)] - top);
        } else {
            x = 0;
            pen = QPoint(0, SampleToY(block, ch, 0) - top);
            k = 1;
            f = 1;
        }
        int ymin = INT_MAX, ymax = INT_MIN;
        bool pending = false;
        const auto column = [&] {   // the pending column at x: line to its minimum, then its maximum
            const QPoint lo(x, ymin - top), hi(x, ymax - top);
            dc.drawLine(pen, lo);
            dc.drawLine(lo, hi);
            pen = hi;
            ymin = INT_MAX;
            ymax = INT_MIN;
            pending = false;
        };
        for (;;) {
            const int xf = int(double(f) * ppf);
            if (xf > width) {   // the sweep is full: the rest of the block is not drawn
                if (pending) column();
                m_nLastY[std::size_t(ch)] = SampleToY(block, ch, n - 1);
                wrapped = true;
                break;
            }
            if (xf > x) {
                if (pending) column();
                x = xf;
            }
            const int y = SampleToY(block, ch, k);
            ymin = std::min(ymin, y);
            ymax = std::max(ymax, y);
            pending = true;
            ++k;
            ++f;
            if (k >= n) {
                column();
                m_nLastY[std::size_t(ch)] = y;
                break;
            }
        }
    }
    dc.end();
    if (wrapped) {
        m_nSweepFrame = 0;
    } else {
        m_nSweepX = x;
        m_nSweepFrame = f;
    }
    addCounts();
}

void CAcqView::DrawScrollBlock(const std::uint8_t* block, int n)
{
    const CRect& area = GetDrawArea();
    const int top = area.top;
    int first = 0;
    if (m_nFramesSinceStart == 0 || m_bmpImage.isNull()) {
        CreateMemoryBitmaps();
        for (int ch = 0; ch < std::min(m_AcqDoc.GetNumTraces(), kChans); ++ch)
            m_nLastY[std::size_t(ch)] = SampleToY(block, ch, 0);
        first = 1;
    }
    const double ppf = m_dPixelsPerFrame;
    const int width = m_bmpImage.width(), height = m_bmpImage.height();
    const int dx = std::clamp(int(std::ceil(double(n) * ppf)), 0, width);
    // Scroll the image left by dx pixels; the uncovered strip becomes white.
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(m_bmpImage.scanLine(y));
        std::memmove(row, row + dx, std::size_t(width - dx) * sizeof(QRgb));
        std::fill(row + (width - dx), row + width, qRgb(255, 255, 255));
    }
    const int x0 = width - dx - 1;
    QPainter dc(&m_bmpImage);
    dc.setPen(QPen(Qt::black, 0));
    for (int ch = 0; ch < std::min(m_AcqDoc.GetNumTraces(), kChans); ++ch) {
        QPoint pen(first ? x0 : x0 - numerics::RoundToInt(ppf), m_nLastY[std::size_t(ch)] - top);
        for (int f = first; f < n; ++f) {
            const int x = numerics::RoundToInt(double(f) * ppf) + x0;
            const int y = SampleToY(block, ch, f);
            m_nLastY[std::size_t(ch)] = y;
            const QPoint to(x, y - top);
            dc.drawLine(pen, to);
            pen = to;
        }
    }
    dc.end();
    m_nFramesShown += std::uint64_t(n);
    m_nFramesSinceStart += std::uint64_t(n);
    m_nFramesDrawn += std::uint64_t(n);
    UpdateTimeDone();
    // The window ends at the last frame shown; the edits and the time strip follow every 250 ms.
    const double dt = m_AcqDoc.GetSampleInterval();
    const double end = double(m_nFramesShown - 1) * dt;
    const double start = end - kTimeDivisions * GetTimePerDiv();
    if (std::fabs(start - m_dLastAxisTime) > 250.0) {
        m_dLastAxisTime = start;
        SetLiveTimeWindow(start, end);
        InvalidateView();
    }
    update();
}

void CAcqView::CreateMemoryBitmaps()
{
    const CRect& area = GetDrawArea();
    m_bmpImage = WhiteImage(area.Width(), area.Height());
    m_bmpGrid = WhiteImage(area.Width(), area.Height());
    DrawMemoryGrid(m_bmpGrid, std::min(m_AcqDoc.GetNumTraces(), kChans));
}

void CAcqView::DeleteMemoryBitmaps()
{
    m_bmpImage = QImage();
    m_bmpGrid = QImage();
}

void CAcqView::DrawMemoryGrid(QImage& grid, int channels)
{
    grid.fill(Qt::white);
    const int width = grid.width(), height = grid.height();
    QPainter dc(&grid);
    dc.setPen(QPen(QColor(128, 128, 128), 0, Qt::DotLine));
    for (int i = 1; i < kTimeDivisions; ++i) {
        const int x = width * i / kTimeDivisions;
        dc.drawLine(x, 0, x, height - 1);
    }
    if (channels < 1) return;
    const int band = height / channels;
    for (int i = 0; i < channels; ++i) {
        dc.drawLine(0, i * band + kLiveMargin, width - 1, i * band + kLiveMargin);
        dc.drawLine(0, (i + 1) * band - kLiveMargin, width - 1, (i + 1) * band - kLiveMargin);
    }
}

void CAcqView::ShowTimeRange()
{
    SetLiveTimeWindow(GetStartTime(), GetEndTime());
}

void CAcqView::paintEvent(QPaintEvent* e)
{
    CSkelmora::paintEvent(e);
    if (!IsRecordingLive() || m_bmpImage.isNull()) return;
    QPainter dc(this);
    const CRect& area = GetDrawArea();
    if (GetSweepMode() == 2 && !m_bmpGrid.isNull()) dc.drawImage(area.left, area.top, m_bmpGrid);
    dc.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    dc.drawImage(area.left, area.top, m_bmpImage);
}

void CAcqView::resizeEvent(QResizeEvent* e)
{
    CSkelmora::resizeEvent(e);
    if (!IsInitialised()) return;
    ComputeChannelScales();
    ComputePixelsPerFrame();
    const CRect& area = GetDrawArea();
    if (area.Width() > 0 && area.Height() > 0 && (g_eAcqState == eAcqRecording || g_eAcqState == eAcqEpisode) &&
        GetSweepMode() == 2)
        CreateMemoryBitmaps();
}
