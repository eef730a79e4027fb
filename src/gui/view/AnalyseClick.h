#pragma once
// CAnalyseClick ("Measurements", click-and-list): while it is open each left press in a trace view
// appends a line to its log: the clicked time and the mean and s.d. of every shown trace over the
// 2n + 1 samples around it. It follows the active view; each new view starts a new header in the
// same log. Modeless, at most one open (the frame's slot); the view asks Instance() at every press
// and draws the guide lines while it is open. The texts are core's (view/MeasureTexts.h).
#include <QDialog>
#include <QPointer>
#include <string>

class CSkelmora;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class CAnalyseClick : public QDialog {
    Q_OBJECT
public:
    explicit CAnalyseClick(QWidget* parent = nullptr);
    ~CAnalyseClick() override;

    // The open window, or null.
    static CAnalyseClick* Instance();

    // Binds the window to view (a new view writes its header).
    void SetView(CSkelmora* view);
    CSkelmora* GetView() const;
    // The header of the bound view appended to the log.
    void WriteHeader();
    // A press at client x of view: its line appended (after the notice when too near the start).
    void OnClick(CSkelmora& view, int x);
    // Clear: an empty log, then the header.
    void OnClear();
    int GetHalfWidth() const { return m_HalfWidth; }
    void SetHalfWidth(int n);
    QString LogText() const;

    QSpinBox* HalfWidthEdit() const { return m_pHalfWidth; }
    QLabel* TimeLabel() const { return m_pLabel; }
    QPlainTextEdit* LogEdit() const { return m_pLog; }

private:
    void Append(const std::string& text);

    QPointer<CSkelmora> m_pView;
    int m_HalfWidth = 0;
    QSpinBox* m_pHalfWidth = nullptr;
    QLabel* m_pLabel = nullptr;
    QPlainTextEdit* m_pLog = nullptr;
};
