/*
 * Turns blocks of incoming samples into drawn sweeps. ProcessBuf passes each block to m_Engine
 * with a sink whose callbacks paint traces into m_Sweeps, and Draw lays that image over what the
 * base class drew. A change of start or duration resets the engine's geometry, while a resize
 * replaces the image and so drops kept sweeps.
 */
#include "scopes/AcqScope.h"

#include <QPainter>

#include "numerics/Rounding.h"
#include "view/Skelmora.h"

CAcqScope::CAcqScope(QWidget* parent) : CScopeBase(parent)
{
    ResetBuffers();
}

void CAcqScope::SetSweepStart(float ms, bool notify)
{
    CScopeBase::SetSweepStart(ms, notify);
    SetXScale();
    ResetBuffers();
}

void CAcqScope::SetSweepDuration(float ms, bool notify)
{
    CScopeBase::SetSweepDuration(ms, notify);
    SetXScale();
    ResetBuffers();
}

void CAcqScope::ResetBuffers()
{
    const int traces = GetView() ? GetView()->GetNumTraces() : 0;
    m_Engine.SetGeometry(traces, GetPreTrigger(), GetSweepLength());
}

void CAcqScope::ClearSweeps()
{
    const CRect& r = GetDrawArea();
    // At least one pixel each way, as a QPainter cannot paint on a null image.
    m_Sweeps = QImage(std::max(1, r.Width()), std::max(1, r.Height()), QImage::Format_RGB32);
    m_Sweeps.fill(Qt::white);
    update();
}

void CAcqScope::resizeEvent(QResizeEvent* e)
{
    CScopeBase::resizeEvent(e);
    SetXScale();
    ClearSweeps();
}

CAcqScopeSweeps::SSweepSink CAcqScope::Sink(bool keep)
{
    const CRect& r = GetDrawArea();
    if (m_Sweeps.size() != QSize(std::max(1, r.Width()), std::max(1, r.Height()))) ClearSweeps();
    CAcqScopeSweeps::SSweepSink sink;
    sink.begin = [this, keep] {
        if (!keep) m_Sweeps.fill(Qt::white);
    };
    sink.trace = [this](int t, const float* v, int n) {
        const CRect& area = GetDrawArea();
        m_Points.resize(n);
        // The image begins at the top of the draw area, so that offset is taken off y; x already
        // counts from the image's left edge. At a scale of 0.5, sample 10 lands on x = 5.
        for (int k = 0; k < n; ++k)
            m_Points[k] = QPoint(numerics::RoundToInt(k * GetXScale()), ValueToY(v[k], t) - area.top);
        QPainter dc(&m_Sweeps);
        dc.setPen(QPen(Qt::black, 0));
        dc.drawPolyline(m_Points);
    };
    return sink;
}

int CAcqScope::ProcessBuf(unsigned frames, const SampleFn& value, bool keep)
{
    SetXScale();
    const int sweeps = m_Engine.ProcessFree(frames, value, Sink(keep));
    if (sweeps > 0) update();
    return sweeps;
}

int CAcqScope::ProcessBuf(unsigned frames, const SampleFn& value, int trigTrace, float level, int direction, bool keep)
{
    SetXScale();
    const int sweeps = m_Engine.ProcessTriggered(frames, value, trigTrace, level, direction, Sink(keep));
    if (sweeps > 0) update();
    return sweeps;
}

void CAcqScope::Draw(QPainter& dc)
{
    CScopeBase::Draw(dc);
    if (GetAxisCount() == 0 || m_Sweeps.isNull()) return;
    const CRect& r = GetDrawArea();
    dc.save();
    // Combining with AND keeps the axes visible: white pixels leave what is beneath as it is,
    // black sweep pixels turn it black.
    dc.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    dc.drawImage(r.left, r.top, m_Sweeps);
    dc.restore();
}
