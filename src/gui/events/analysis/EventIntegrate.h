#pragma once
// CEventIntegrate: the modal "Integrate Values in Events" dialog. Cuts a window of one trace around
// each of a run of consecutive events of a channel, averages these sweeps, draws sweeps and average
// with two blue cursors bounding the integration region and a green baseline (all three dragged
// with the mouse), and on "Integrate" sums the average minus the baseline between the cursors.
#include <QWidget>

#include "events/analysis/EventIntegrateCalc.h"
#include "kit/DlgForm.h"
#include "kit/ResizableDlg.h"

class CDataDoc;
class CEditEnter;
class CEventChanEdit;
class CIntEdit;
class CSkelmora;
class CTraceEdit;
class QLabel;
class QLineEdit;
class QToolButton;

class CEventIntegrate;

// The graph of the dialog: sweeps in grey, their average in red, the cursors and the baseline.
class CEventIntegrateGraph : public QWidget {
    Q_OBJECT
public:
    explicit CEventIntegrateGraph(CEventIntegrate& owner, QWidget* parent);
    void Draw(QPainter& p, const QRect& r) const;
    // Values of the vertical range (the view's axis widened by 1/15 each way).
    std::pair<double, double> YRange() const;
    int m_StartX = 0, m_EndX = 0, m_BaselineY = 0;   // positions of the last drawing
    int m_DragMode = 0;                              // 0 none, 1 start cursor, 2 end cursor, 3 baseline
    int m_TrackPos = -1;                             // the tracking line while dragging

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    CEventIntegrate& m_Owner;
};

class CEventIntegrate : public CResizableDlg {
    Q_OBJECT
public:
    explicit CEventIntegrate(CSkelmora& view, QWidget* parent = nullptr);

    void ReadSweeps();
    void OnBnClickedIntegrate();
    // Keeps the integration region inside the display window (rule A).
    void KeepRegionInWindow();
    // Dragging ended at x (cursors, modes 1 and 2) or y (baseline, mode 3) of the graph.
    void EndDrag(int mode, int pos);
    void ShiftDisplay(double startDelta, double durationFactor);
    void OnCopyCommand(int choice);
    void OnTraceButton(int which);

    CDataDoc& Doc() const;
    CSkelmora& View() const { return m_View; }
    int GetChan() const;
    int GetTrace() const;
    const cIntegrateSweeps& Sweeps() const { return m_Sweeps; }
    CEventIntegrateGraph* Graph() const { return m_pGraph; }
    QLineEdit* Result(int k) const { return m_pResults[k]; }

    int m_Count = 1;
    double m_DisplayStart = 0.0;   // ms re event
    double m_DisplayDuration = 10.0;
    double m_IntegStart = 1.0;   // ms re display start
    double m_IntegDuration = 8.0;
    float m_Baseline = 0.0f;
    int m_NumEvents = 0;

    CEventChanEdit* m_pChan = nullptr;
    CIntEdit* m_pFirst = nullptr;
    CTraceEdit* m_pTrace = nullptr;
    CEditEnter* m_pCount = nullptr;
    CEditEnter* m_pDisplayStart = nullptr;
    CEditEnter* m_pDisplayDuration = nullptr;
    CEditEnter* m_pIntegStart = nullptr;
    CEditEnter* m_pIntegDuration = nullptr;
    CEditEnter* m_pBaselineEdit = nullptr;
    QLineEdit* m_pEventCount = nullptr;
    QLineEdit* m_pResults[3] = {};   // ".bin", ".msec", ".sec"
    QLabel* m_pGapsNote = nullptr;
    QToolButton* m_pCopy = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ClearResults();
    CSkelmora& m_View;
    CEventIntegrateGraph* m_pGraph = nullptr;
    cIntegrateSweeps m_Sweeps;
    CFormExchange m_Form;
};
