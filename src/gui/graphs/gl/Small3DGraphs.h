#pragma once
// The small 3-D point-graph dialogs over point sets their openers computed: the 3-D return plot,
// the 3-D phase plane (also trace versus trace, with its own caption) and the 3-D scope view (one
// line run per sweep). The arrays stay owned by the opener until DoModal returns.
#include "graphs/gl/Base3DSelGraphDlg.h"

class C3DPointSetDlg : public CBase3DSelGraphDlg {
    Q_OBJECT
public:
    const float* m_pX = nullptr;
    const float* m_pY = nullptr;
    const float* m_pZ = nullptr;
    const COLORREF* m_pColours = nullptr;
    int m_nCount = 0;
    // The event channel the points come from (-1: none, they come from traces alone): the channel
    // box shows it, with its event count, or stays empty, and cannot be changed, the points being fixed.
    int m_nEventChan = -1;

protected:
    C3DPointSetDlg(const QString& caption, const QString& legend, QWidget* parent);
    bool OnInitDialog() override;
    // Binds the arrays with lines and points as the dialog shows them.
    void BindPoints(bool lines, bool points, int runLength);

private:
    QString m_DefaultCaption;
};

class C3DLorenzPlot : public C3DPointSetDlg {
    Q_OBJECT
public:
    explicit C3DLorenzPlot(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};

class C3DPhasePlaneGraph : public C3DPointSetDlg {
    Q_OBJECT
public:
    explicit C3DPhasePlaneGraph(QWidget* parent = nullptr);
    QString m_Caption;   // empty keeps "3D Phase-Plane"

protected:
    bool OnInitDialog() override;
};

class C3DScopeView : public C3DPointSetDlg {
    Q_OBJECT
public:
    explicit C3DScopeView(QWidget* parent = nullptr);
    COLORREF* m_pSweepColours = nullptr;   // written: the last point of every sweep takes the background
    int m_nPointsPerSweep = 1;
    // The background colour chosen: the last point of each sweep takes it too.
    void ApplyBackground(COLORREF colour);

protected:
    bool OnInitDialog() override;
};
