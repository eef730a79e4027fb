#pragma once
// CPlaceHorzDatum ("Place Horizontal Cursor"): asks for a value and the trace (one-based, 1 to the
// number of traces, which the opener sets) relative to which a horizontal cursor line is placed.
#include "kit/ExTooltipDialog.h"

class CEditEnter;

class CPlaceHorzDatum : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CPlaceHorzDatum(QWidget* parent = nullptr);

    double m_Value = 0.0;
    int m_Trace = 1;
    int m_NumTraces = 1;
    CEditEnter* ValueEdit() const { return m_pValue; }
    CEditEnter* TraceEdit() const { return m_pTrace; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditEnter* m_pValue = nullptr;
    CEditEnter* m_pTrace = nullptr;
};
