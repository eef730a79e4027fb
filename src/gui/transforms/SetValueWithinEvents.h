#pragma once
// CSetValueWithinEvents: the "Set Data Value Within Events" dialog of Transform > Set data value in
// events: the mode (eight radios) and its value, expression or external waveform, the event channels
// whose events are processed, and for the subtracted average the source trace, the baseline
// compensation, a rolling count and draggable limit cursors over a drawing of the events' sweeps
// (grey within the limits, green outside, their average in red), with a small toolbar that moves
// and scales the source trace in the view the drawing follows. The settings and the block routine
// are in core (transforms/SetValueWithinEventsSettings.h, DataTransform.h).
#include <vector>
#include <QPointer>
#include <QWidget>

#include "transforms/SetValueWithinEventsSettings.h"
#include "transforms/TransformTraceDlg.h"

class CEventChan;
class CEditEnter;
class CEventChanEdit;
class CEventChanListEdit;
class CSetValueWithinEvents;
class CSkelmora;
class CTraceEdit;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QToolBar;

// The drawing area: paints through the dialog and drags its limit cursors.
class CSetValueEventArea : public QWidget {
    Q_OBJECT
public:
    explicit CSetValueEventArea(CSetValueWithinEvents& dlg, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    CSetValueWithinEvents& m_Dlg;
    int m_Dragging = 0;   // 1 upper, 2 lower
    int m_DragY = -1;
};

class CSetValueWithinEvents : public CTransformTraceDlg {
    Q_OBJECT
public:
    explicit CSetValueWithinEvents(QWidget* parent = nullptr, CSkelmora* view = nullptr);

    void accept() override;
    void UpdatePreview() override;
    void OnBnClickedTestCalc();
    // Asks for a text file and reads the external waveform from it (empty after Cancel or No).
    void LoadExternalWaveform();
    // The vertical span the drawing uses (the view's axis of the source trace, widened by 1/15 on
    // each side); false without a view.
    bool GetDrawingScale(double& top, double& bottom) const;
    // The limits from the cursor positions on the current scale.
    void UpdateLimitsFromCursors();
    // Checks what the drawing needs (equal event widths, the first sweep within the limits), then
    // redraws the area.
    void RedrawArea();
    void PaintArea(QPainter& p, const QRect& area);
    void SetCursorPosition(bool upper, float position);

    CSetValueWithinEventsSettings m_Settings;
    QButtonGroup* m_pMode = nullptr;
    CEditEnter* m_pConstant = nullptr;
    CEditEnter* m_pOffset = nullptr;
    CEditEnter* m_pExpression = nullptr;
    QPushButton* m_pTestCalc = nullptr;
    QCheckBox* m_pCompensate = nullptr;
    QCheckBox* m_pLimits = nullptr;
    CEditEnter* m_pRolling = nullptr;
    CEventChanEdit* m_pChan = nullptr;
    QLabel* m_pCount = nullptr;
    CEventChanListEdit* m_pChanList = nullptr;
    CTraceEdit* m_pSource = nullptr;
    CSetValueEventArea* m_pArea = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QPointer<CSkelmora> m_pView;
    // The events' samples the picture draws, read once per channel, source trace and event count
    // (the dialog is modal: the events do not change while it is open), not at every repaint.
    std::vector<std::vector<float>> m_Sweeps;
    const CEventChan* m_pSweepChan = nullptr;
    int m_SweepTrace = -1;
    const std::vector<std::vector<float>>& EventSweeps(CDataDoc& doc, const CEventChan& chan);
    float m_UpperPos = 0.05f;
    float m_LowerPos = 0.95f;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnableControls();
    void OnModeClicked(int mode);
    void OnChanChanged();
    void OnChanListChanged();
    void OnSourceTraceChanged();
    void RunViewCommand(void (CSkelmora::*command)());
    bool EventsHaveEqualWidths() const;
};
