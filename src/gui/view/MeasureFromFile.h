#pragma once
// CMeasureFromFile ("Measure"): values, averages, maxima and minima, differences and integrals of one
// trace of the active view between two markers (vertical cursors, typed times or the displayed
// window), appended press by press to a log that can be edited, copied and cleared. Modeless, at
// most one open (the frame's slot); each press finds the active view afresh. The texts are core's
// (view/MeasureTexts.h, CMeasureLog).
#include "kit/ResizableDlg.h"

#include "view/MeasureTexts.h"

class CSkelmora;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class CMeasureFromFile : public CResizableDlg {
    Q_OBJECT
public:
    explicit CMeasureFromFile(QWidget* parent = nullptr);

    // The Measure button: one press appended to the log.
    void OnMeasure();
    // Analyse > Integrate: the integral chosen, the controls enabled for it.
    void SetIntegrate();
    // Reads the controls into m_Settings and enables those of the chosen measure.
    void EnableControls();
    // Clear: an empty log, sequence 0, no header or document remembered.
    void OnClear();
    QString LogText() const;

    SMeasureSettings m_Settings;

    QButtonGroup* WhatGroup() const { return m_pWhat; }
    QButtonGroup* UsingGroup() const { return m_pUsing; }
    QButtonGroup* BaselineGroup() const { return m_pBaseline; }
    QSpinBox* CursorAEdit() const { return m_pCursorA; }
    QSpinBox* CursorBEdit() const { return m_pCursorB; }
    QDoubleSpinBox* TimeAEdit() const { return m_pTimeA; }
    QDoubleSpinBox* TimeBEdit() const { return m_pTimeB; }
    QDoubleSpinBox* AvgTimeEdit() const { return m_pAvgTime; }
    QCheckBox* OneRowBox() const { return m_pOneRow; }
    QCheckBox* SequenceBox() const { return m_pSequence; }
    QSpinBox* TraceEdit() const { return m_pTrace; }
    QSpinBox* BaselineCursorEdit() const { return m_pBaselineCursor; }
    QDoubleSpinBox* BaselineValueEdit() const { return m_pBaselineValue; }
    QPlainTextEdit* LogEdit() const { return m_pLog; }
    QPushButton* MeasureButton() const { return m_pMeasure; }

private:
    void WriteControls();
    void SetTabStop(int dialogUnits);

    CMeasureLog m_Log;
    QButtonGroup* m_pWhat = nullptr;
    QButtonGroup* m_pUsing = nullptr;
    QButtonGroup* m_pBaseline = nullptr;
    QSpinBox* m_pCursorA = nullptr;
    QSpinBox* m_pCursorB = nullptr;
    QDoubleSpinBox* m_pTimeA = nullptr;
    QDoubleSpinBox* m_pTimeB = nullptr;
    QDoubleSpinBox* m_pAvgTime = nullptr;
    QCheckBox* m_pOneRow = nullptr;
    QCheckBox* m_pSequence = nullptr;
    QSpinBox* m_pTrace = nullptr;
    QSpinBox* m_pBaselineCursor = nullptr;
    QDoubleSpinBox* m_pBaselineValue = nullptr;
    QPlainTextEdit* m_pLog = nullptr;
    QPushButton* m_pMeasure = nullptr;
    int m_TabStop = 48;
    bool m_bWriting = false;
};
