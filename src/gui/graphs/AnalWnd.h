#pragma once
// cAnalWnd: the embedded "Analysis window" of an analysis dialog: whole file, visible screen or a
// user start and end time. Every change is reported as AnalWndChanged; the host then asks for the
// range in samples, event indices or ms (the rules are CAnalWndRange's).
#include "graphs/AnalysisTimeWindow.h"
#include "kit/ExTooltipDialog.h"

class CDataDoc;
class QLabel;
class QLineEdit;
class QRadioButton;

class CLinkedLimits;

class cAnalWnd : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit cAnalWnd(QWidget* parent = nullptr);

    // Stores the mode, shows it and enables the time edits; with notify reports the change.
    void SetMode(int mode, bool notify);
    int GetMode() const { return m_Range.m_nMode; }
    void SetTimes(float start, float end);
    std::pair<int, int> GetSampleRange() const;
    std::pair<int, int> GetDocEventRange(int chan) const;
    std::pair<int, int> GetEventRange(int chan) const;
    std::pair<float, float> GetTimeRange() const;
    const CAnalWndRange& Range() const { return m_Range; }
    CDataDoc* Doc() const { return m_pDoc; }
    // The document the window refers to; without one set before it is shown it takes the active one.
    void SetDoc(CDataDoc* doc) { m_pDoc = doc; }
    QRadioButton* ModeButton(int mode) const { return m_pMode[mode]; }
    QLineEdit* StartEdit() const { return m_pStart; }
    QLineEdit* EndEdit() const { return m_pEnd; }
    // Start and end typed crossed are kept, marked, and not taken; when the window is used they are
    // refused with a message that names the box to change (false).
    bool CheckTimes();

signals:
    void AnalWndChanged();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void accept() override {}
    void reject() override {}

private:
    void EnableTimes();
    void OnKillFocus(bool start);
    std::pair<double, double> ViewTimes() const;

    CAnalWndRange m_Range;
    CDataDoc* m_pDoc = nullptr;
    QRadioButton* m_pMode[3] = {};
    QLineEdit* m_pStart = nullptr;
    QLineEdit* m_pEnd = nullptr;
    QLabel* m_pStartLabel = nullptr;
    QLabel* m_pEndLabel = nullptr;
    CLinkedLimits* m_pTimes = nullptr;
};
