#pragma once
// CEventScopeVals ("Measure"): the scope view's measurement window. It shows the values of the drawn
// point nearest to the mouse in the scope view, appends them as a table line on a right click there,
// and on "Measure" reports every sweep (or every colour group's average) at the two cursor times,
// optionally averaged over a short time after each. The text collects in an output box from which
// it can be copied. Its "Time 1" and "Time 2" edits are the scope view's cursor times.
#include <QPointer>

#include "kit/EditEnter.h"
#include "kit/ResizableDlg.h"

class CDrawStack;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class CEventScopeVals : public CResizableDlg {
    Q_OBJECT
public:
    explicit CEventScopeVals(CDrawStack* scope);

    // The values of the nearest point, written by the scope view.
    float m_TimeReScope = 0.0f;
    float m_AbsTime = 0.0f;
    float m_TraceValue = 0.0f;
    float m_TraceSD = 0.0f;
    int m_TraceID = 0;
    int m_EventID = 0;
    float m_TimeToAvg = 0.0f;
    int m_TabStep = 16;
    int m_TabStop = 64;   // dialog units

    // Appends the current values as a line of the node table (its header first when due).
    void AddNodeLine();
    // Average (group) or sweep columns; the next node line writes the new header.
    void SetAverageMode(bool average);
    bool AverageMode() const { return m_bAverage; }
    // Shows the members in the controls.
    void ShowValues() { UpdateData(false); }
    // Zeroes the nearest-point values and shows them (the mouse left the plot).
    void ClearValues();
    // "Measure": the report at T1 and T2 appended to the output.
    void OnBnClickedMeasure();
    void OnClear();
    void OnTabStep(bool wider);

    const QString& OutputText() const { return m_Output; }
    QPlainTextEdit* OutputBox() const { return m_pOutput; }
    CEditEnter* TimeToAvgEdit() const { return m_pTimeToAvg; }
    QWidget* Field(int i) const { return m_pFields[i]; }   // 0 rel, 1 abs, 2 value, 3 SD, 4 trace, 5 event

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ShowOutput();

    QPointer<CDrawStack> m_pScope;
    bool m_bAverage = false;
    bool m_bHeaderWritten = false;
    QString m_Output;
    QPlainTextEdit* m_pOutput = nullptr;
    CEditEnter* m_pFields[6] = {};
    QLabel* m_pLabels[6] = {};
    CEditEnter* m_pT1 = nullptr;
    CEditEnter* m_pT2 = nullptr;
    CEditEnter* m_pTimeToAvg = nullptr;
};
