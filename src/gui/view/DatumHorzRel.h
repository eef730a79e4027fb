#pragma once
// CDatumHorzRel ("Horizontal Datum Line (Relative)"): places a horizontal cursor line relative to the
// statistics of a trace between two vertical cursors: at mean + s.d. x factor 0, mean + (positive
// peak - mean) x factor 1, or mean + (negative peak - mean) x factor 2.
#include "kit/ExTooltipDialog.h"

class CEditEnter;
class QRadioButton;

class CDatumHorzRel : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CDatumHorzRel(QWidget* parent = nullptr);

    int m_TraceID = 1;
    int m_StartCursorID = 1;
    int m_EndCursorID = 2;
    int m_Choice = 0;   // 0 mean + s.d., 1 mean + positive peak, 2 mean + negative peak
    float m_Factor[3] = {5.0f, 1.5f, 1.5f};

    CEditEnter* TraceEdit() const { return m_pTrace; }
    CEditEnter* StartEdit() const { return m_pStart; }
    CEditEnter* EndEdit() const { return m_pEnd; }
    CEditEnter* FactorEdit(int i) const { return m_pFactor[i]; }
    QRadioButton* ChoiceButton(int i) const { return m_pChoice[i]; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditEnter* m_pTrace = nullptr;
    CEditEnter* m_pStart = nullptr;
    CEditEnter* m_pEnd = nullptr;
    QRadioButton* m_pChoice[3] = {};
    CEditEnter* m_pFactor[3] = {};
};
