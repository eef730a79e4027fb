#pragma once
// CEventIntervalPredictor ("Interval Predictor"): the user brackets a run of events of a source
// channel with two vertical cursors of the view; Predict fits a strictly periodic train to them,
// writes it, twice as long as the run, into a destination channel and shows the timing table, so
// that the source events after the bracket can be compared with the prediction (was the oscillator
// reset?). The fit is core's (view/ViewAnalysisOps.h).
#include <QDialog>

class CEventChanEdit;
class CSkelmora;
class QPlainTextEdit;
class QSpinBox;

class CEventIntervalPredictor : public QDialog {
    Q_OBJECT
public:
    CEventIntervalPredictor(CSkelmora& view, QWidget* parent = nullptr);

    // Predict: the table shown (empty after a refusal, whose message the user has seen) and the
    // history entry written.
    void OnBnClickedPredict();
    QString ResultText() const;

    int m_StartCursor = 1;   // one-based
    int m_EndCursor = 2;
    int m_SourceChan = 0;
    int m_DestChan = 1;

    QSpinBox* StartCursorEdit() const { return m_pStart; }
    QSpinBox* EndCursorEdit() const { return m_pEnd; }
    CEventChanEdit* SourceEdit() const { return m_pSource; }
    CEventChanEdit* DestEdit() const { return m_pDest; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    CSkelmora& m_View;
    QSpinBox* m_pStart = nullptr;
    QSpinBox* m_pEnd = nullptr;
    CEventChanEdit* m_pSource = nullptr;
    CEventChanEdit* m_pDest = nullptr;
    QPlainTextEdit* m_pResult = nullptr;
    bool m_bInitDone = false;
};

// Event analyse > Interval predictor: the dialog on view, its destination the first free channel.
void RunIntervalPredictor(CSkelmora& view);
