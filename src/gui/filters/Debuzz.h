#pragma once
// CDebuzz: the "De-Buzz" dialog: one trace, the interference period (with 50 Hz and 60 Hz
// buttons), the cycles in the template average, and a graph of the trace's cycles superimposed
// with their average and two draggable limit levels. Cycles whose peak-to-peak range exceeds the
// levels' distance can be kept out of the template. A toolbar scales the trace in the main view
// (the graph follows its axis), and "Copy" puts the graph on the clipboard or into a file.
#include <QImage>
#include <QWidget>

#include "filters/DebuzzBlock.h"
#include "filters/DebuzzSettings.h"
#include "transforms/TransformTraceDlg.h"

class CDebuzz;
class CSkelmora;
class CSpinButton;
class QCheckBox;
class QMenu;
class QToolBar;
class QToolButton;

// The graph area: paints the dialog's graph and drags its limit levels.
class CDebuzzGraph : public QWidget {
    Q_OBJECT
public:
    explicit CDebuzzGraph(CDebuzz& dialog);
    QSize sizeHint() const override { return {360, 200}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    CDebuzz& m_Dialog;
};

class CDebuzz : public CTransformTraceDlg {
    Q_OBJECT
public:
    explicit CDebuzz(QWidget* parent = nullptr);

    // Maximum cycles from the chosen trace's shortest run; the counts lowered to fit.
    void UpdateMaxCycles();
    // Works out the graph (vertical scale from the view's axis of the trace, the limit values, the
    // sweeps) and repaints. The limit cursors are switched off, with a message, when the trace's
    // first value lies outside them or too many sweeps are rejected; without them, too few
    // sweeps lower the number to average.
    void RefreshGraph();
    // Draws the graph into rect (the screen, the pictures and the metafile share it).
    void DrawGraph(QPainter& p, const QRect& rect) const;
    // The graph as an enhanced metafile into path, or onto the clipboard when path is empty.
    void CopyGraphMetafile(const QString& path);
    // The graph area as pixels, two pixels wider and taller than the graph.
    QImage GrabGraph() const;

    // OK: the controls read and checked; the transform then processes the chosen trace.
    void accept() override;

    // Handlers (public for the tests, as the controls reach them).
    void OnTraceKillFocus();
    void OnTraceSpin(int delta);
    void OnIntervalKillFocus();
    void OnCountKillFocus();
    void OnBnClicked50Hz();
    void OnBnClicked60Hz();
    void OnBnClickedUseLimits();
    void OnViewCommand(int which);   // 0 move up, 1 move down, 2 increase gain, 3 decrease gain, 4 autoscale
    void OnCopyChoice(int choice);   // 0 copy metafile, 1 save bitmap, 2 save metafile, 3 copy bitmap

    CDebuzzSettings m_Settings;
    CEditEnter* m_pCyclesInAverage = nullptr;
    CEditEnter* m_pCyclesPerAverage = nullptr;
    CEditEnter* m_pMaxCycles = nullptr;
    CEditEnter* m_pNoiseInterval = nullptr;
    CEditEnter* m_pTrace = nullptr;
    CSpinButton* m_pTraceSpin = nullptr;
    QPushButton* m_p50Hz = nullptr;
    QPushButton* m_p60Hz = nullptr;
    QCheckBox* m_pUseLimits = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QToolButton* m_pCopy = nullptr;
    QMenu* m_pCopyMenu = nullptr;
    CDebuzzGraph* m_pGraph = nullptr;
    CSkelmora* m_pView = nullptr;   // the document's view (not owned)

    // The graph as last worked out.
    SDebuzzSweeps m_Sweeps;
    double m_Top = 1.0, m_Bottom = 0.0;
    int m_Dragging = 0;       // 1 upper, 2 lower level being dragged
    int m_DragY = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The trace number into the trace list, the counts into their edits; preview.
    void ShowTrace();
    void Changed(bool maxCycles);
};
