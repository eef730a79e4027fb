#pragma once
// CEventCorrelIdx ("Event Correlation Index"): for the channels of its source list, either the
// correlation index of every ordered pair (events of one channel inside windows around the events
// of the other, against chance, with a chi-squared test) or the spike time tiling coefficient of
// every pair as a triangular table, over the chosen analysis window; the result is text to copy.
#include "events/edit/EventBaseDlg.h"

class cAnalWnd;
class CEditEnter;
class QLabel;
class QPlainTextEdit;
class QRadioButton;

class CEventCorrelIdx : public CEventBaseDlg {
    Q_OBJECT
public:
    explicit CEventCorrelIdx(QWidget* parent = nullptr);

    // Recomputes the whole result text and shows it.
    void Calculate();
    QString ResultText() const { return m_ResultText; }
    cAnalWnd* AnalysisWindow() const { return m_pAnalWnd; }
    QRadioButton* MethodButton(int i) const { return m_pMethod[i]; }
    CEditEnter* HalfWindowEdit() const { return m_pHalfEdit; }
    CEditEnter* StartEdit() const { return m_pStartEdit; }
    CEditEnter* EndEdit() const { return m_pEndEdit; }

    int m_nMethod = 0;
    float m_fStart = -10.0f, m_fEnd = 10.0f, m_fHalfWindow = 10.0f;
    int m_nTabWidth = 32;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnEventChanChanged(int id, int chan) override;

private:
    void ShowMethodEdits();
    void OnEditKillFocus();

    QRadioButton* m_pMethod[2] = {};
    cAnalWnd* m_pAnalWnd = nullptr;
    CEditEnter* m_pStartEdit = nullptr;
    CEditEnter* m_pEndEdit = nullptr;
    CEditEnter* m_pHalfEdit = nullptr;
    QLabel* m_pStartLabel = nullptr;
    QLabel* m_pEndLabel = nullptr;
    QPlainTextEdit* m_pResult = nullptr;
    QString m_ResultText;
};
