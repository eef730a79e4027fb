#pragma once
// CAcqScope: the oscilloscope of a running recording. The recording scope dialog hands it every
// block as it arrives; it cuts the block into free-running sweeps, or keeps the latest sweep's worth
// of every trace and draws a sweep each time the trigger trace crosses the level at the pre-trigger
// position (scopes/AcqScopeSweeps.h). Sweeps are drawn black into an image over the draw area:
// without keep, each sweep erases the one before; with keep they pile up until Clear or a resize.
// Start, duration or a new view empty the buffers, so the next sweep needs a sweep of fresh frames.
#include <QImage>
#include <QPolygon>

#include "scopes/AcqScopeSweeps.h"
#include "scopes/ScopeBase.h"

class CAcqScope : public CScopeBase {
    Q_OBJECT
public:
    using SampleFn = CAcqScopeSweeps::SampleFn;

    explicit CAcqScope(QWidget* parent = nullptr);

    void SetSweepStart(float ms, bool notify) override;
    void SetSweepDuration(float ms, bool notify) override;
    // Empties the buffers for the view's traces and the current geometry.
    void ResetBuffers();

    // The free-running form; returns the sweeps drawn.
    int ProcessBuf(unsigned frames, const SampleFn& value, bool keep);
    // The triggered form (direction 0 rising, 1 falling); returns the sweeps drawn.
    int ProcessBuf(unsigned frames, const SampleFn& value, int trigTrace, float level, int direction, bool keep);
    // Erases the sweeps.
    void ClearSweeps();
    const QImage& GetSweepImage() const { return m_Sweeps; }

protected:
    void Draw(QPainter& dc) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    CAcqScopeSweeps::SSweepSink Sink(bool keep);

    CAcqScopeSweeps m_Engine;
    QImage m_Sweeps;   // black sweeps on white, the size of the draw area
    QPolygon m_Points;
};
