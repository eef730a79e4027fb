#pragma once
// CPhasePlane: the phase plane of a trace, its time derivative (mV/ms) against its value (mV),
// one joined curve coloured by the relative time of its samples. Visible-data mode plots what the
// main view shows and carries a toolbar that scrolls and zooms the view; sweep modes plot one sweep
// around each event of a list, superimposed or averaged.
#include <vector>

#include "graphs/PhasePlaneData.h"
#include "graphs/TimeCurveDlg.h"

class CDataDoc;
class CTraceEdit;
class QCheckBox;
class QToolBar;

class CPhasePlane : public CTimeCurveDlg {
    Q_OBJECT
public:
    explicit CPhasePlane(QWidget* parent = nullptr);

    void SetTrace(int trace) { m_nTrace = trace; }
    void SetEventSweeps(int chan, const std::vector<int>& events, float offset, float length, bool average);

    void RetrieveData() override;
    // The navigation commands of the toolbar (the trace view's ids); false when refused.
    bool Navigate(int id);
    void OnShowZeroLine();
    void On3D() override;

    const SPhasePlanePoints& Points() const { return m_Points; }
    int NumPoints() const { return m_nPoints; }
    QToolBar* NavBar() const { return m_pNavBar; }
    QCheckBox* ZeroLineCheck() const { return m_pZeroCheck; }
    CTraceEdit* TraceEdit() const { return m_pTraceEdit; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnGraphLButtonDown(CPoint) override {}

private:
    int VisiblePointCount() const;

    int m_nTrace = 0;
    std::vector<int> m_SweepEvents;
    float m_fSweepOffset = 0.0f;
    float m_fSweepLength = 0.0f;
    int m_nEventChan = -1;
    int m_bAverage = 0;
    int m_bShowZeroLine = 1;
    int m_nPoints = 0;
    SPhasePlanePoints m_Points;
    CTraceEdit* m_pTraceEdit = nullptr;
    QCheckBox* m_pZeroCheck = nullptr;
    QToolBar* m_pNavBar = nullptr;
};
